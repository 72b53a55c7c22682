// The check that keeps the last copy of a duplicate's content on disk, and the removals it guards.

#include "catalogue/filenames.h"
#include "digest/filedigest.h"
#include "verify/lastcopy.h"
#include "workspace/diskarbiter.h"
#include "workspace/jobrunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Content = "the content every member of the set holds";
// Content is the bytes each Fixture member gets, and its md5 goes into each record. Other keeps
// the size, so only reading the bytes shows the change.
const QByteArray Other = "THE CONTENT EVERY MEMBER OF THE SET HOLDS"; // same size, other bytes

// Each change is applied after the Fixture writes its files and before the removal runs. "a"
// stands as the other copy and "b" is the file to be removed.
enum class Change {
    None,
    OtherRewritten,   // a: the same size, other bytes
    OtherGrown,       // a: another size
    OtherDeleted,     // a is gone
    OtherHardLink,    // a is a second name of b's disk file
    OtherWithoutPath, // a's record lost its real path
    OwnResized,       // b: another size
    OwnRewritten,     // b: the same size, other bytes
    OwnDeleted,       // b is gone
    OwnBeingDigested, // the digest worker reads b
};

// Gives the short words that the outcome rows compare against. CopyRefusal::None shows as
// "removed".
QString refusalName(CopyRefusal refusal)
{
    switch (refusal) {
    case CopyRefusal::None: return u"removed"_s;
    case CopyRefusal::BeingDigested: return u"being digested"_s;
    case CopyRefusal::Gone: return u"gone"_s;
    case CopyRefusal::SharedDiskFile: return u"shared disk file"_s;
    case CopyRefusal::SizeChanged: return u"size changed"_s;
    case CopyRefusal::ContentChanged: return u"content changed"_s;
    case CopyRefusal::Unreadable: return u"unreadable"_s;
    case CopyRefusal::NoOtherCopy: return u"no other copy"_s;
    case CopyRefusal::NoTrash: return u"no trash"_s;
    case CopyRefusal::NotMoved: return u"not moved"_s;
    case CopyRefusal::Stopped: return u"stopped"_s;
    }
    // Reached only by a value outside the enum's listed cases.
    return {};
}

// path: in the lossless form, so that names that are not UTF-8 can be made too.
void writeFile(const QString &path, const QByteArray &content)
{
    // The lossless name becomes the exact bytes on disk through fileSystemName. An existing file
    // is truncated.
    const int descriptor = ::open(fileSystemName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // A short write counts as a failure. A failed open leaves descriptor -1, whose close fails
    // too, so every failure reaches qFatal and ends the run.
    const bool written = descriptor >= 0 && ::write(descriptor, content.constData(), size_t(content.size())) == content.size();
    if (::close(descriptor) != 0 || !written)
        qFatal("cannot write %s", qPrintable(path));
}

// Snapshots every record through DuplicateCopy::of, in member order.
DuplicateMembers copiesOf(const std::vector<FileDat *> &records)
{
    DuplicateMembers copies;
    for (FileDat *record : records)
        copies.push_back(DuplicateCopy::of(record));
    return copies;
}

// A duplicate set whose members' files lie in one temporary folder under the members' names.
struct Fixture
{
    QTemporaryDir dir;
    // owned keeps the records alive. members holds plain pointers to them in creation order, valid
    // only while the Fixture lives.
    std::vector<std::unique_ptr<FileDat>> owned;
    std::vector<FileDat *> members;

    // Each name gets a file with the content and a record like a finished digest: the same size,
    // md5 hex, the folder with a trailing slash, and StateDone.
    explicit Fixture(const QStringList &names, const QByteArray &content = Content)
    {
        for (const QString &name : names) {
            writeFile(path(name), content);
            auto record = std::make_unique<FileDat>();
            record->setNameFromDisk(name);
            record->size = content.size();
            record->realPath = dir.path() + u'/';
            record->md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
            record->state = StateDone;
            members.push_back(record.get());
            owned.push_back(std::move(record));
        }
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Finds a record by its disk name. An unknown name ends the run, so rows can only name members
    // they made.
    FileDat *member(const QString &name) const
    {
        for (FileDat *record : members) {
            if (record->diskName() == name)
                return record;
        }
        qFatal("no member %s", qPrintable(name));
    }
    void change(Change change)
    {
        switch (change) {
        case Change::None: break;
        case Change::OtherRewritten: writeFile(path(u"a"_s), Other); break;
        case Change::OtherGrown: writeFile(path(u"a"_s), Content + "!"); break;
        case Change::OtherDeleted: QFile::remove(path(u"a"_s)); break;
        case Change::OtherHardLink:
            QFile::remove(path(u"a"_s));
            // a becomes a second name of b's inode. A failing QCOMPARE here returns from change
            // alone, and the test goes on.
            QCOMPARE(::link(QFile::encodeName(path(u"b"_s)).constData(), QFile::encodeName(path(u"a"_s)).constData()), 0);
            break;
        // Only the record changes; a's file stays on disk.
        case Change::OtherWithoutPath: member(u"a"_s)->realPath.clear(); break;
        case Change::OwnResized: writeFile(path(u"b"_s), Content.left(5)); break;
        case Change::OwnRewritten: writeFile(path(u"b"_s), Other); break;
        case Change::OwnDeleted: QFile::remove(path(u"b"_s)); break;
        // Only the record's state changes. removals() passes it on as the third field.
        case Change::OwnBeingDigested: member(u"b"_s)->state = StateComputing; break;
        }
    }
    // The set as the check sees it now.
    DuplicateMembers copies() const { return copiesOf(members); }
    DuplicateCopy copy(const QString &name) const { return DuplicateCopy::of(member(name)); }
    // All removals share one immutable snapshot of the whole set, taken at call time, so it sees
    // any change made before. Each removal carries whether its own record is being digested.
    std::vector<DuplicateRemoval> removals(const QStringList &names) const
    {
        const auto set = std::make_shared<const DuplicateMembers>(copies());
        std::vector<DuplicateRemoval> list;
        for (const QString &name : names)
            list.push_back({copy(name), set, member(name)->state == StateComputing});
        return list;
    }
    // Regular files only, sorted by name, so a folder left in a member's place does not show.
    QStringList onDisk() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

// Lists results as "name: outcome", using the record's displayed name rather than its disk bytes.
QStringList outcomes(const std::vector<RemovalResult> &results)
{
    QStringList names;
    for (const RemovalResult &result : results)
        names << result.file.record->name + u": "_s + refusalName(result.refusal);
    return names;
}

// True only when the program exits normally with code 0 within 60 seconds. A program that fails to
// start makes waitForFinished false.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Filesystems mounted for the life of the object, unmounted in the reverse order.
struct Mounts
{
    QStringList points;
    // Unmounting in reverse order takes a bind or overlay down before the filesystem under it.
    ~Mounts()
    {
        for (auto point = points.crbegin(); point != points.crend(); ++point)
            run(u"umount"_s, {*point});
    }
    // The last argument is the mount point, created first. It is recorded only when the mount
    // succeeds, so the destructor unmounts only what was mounted.
    bool mount(const QStringList &arguments)
    {
        if (!QDir().mkpath(arguments.last()) || !run(u"mount"_s, arguments))
            return false;
        points << arguments.last();
        return true;
    }
    // A small ext4 filesystem in an image file, through a loop device.
    bool mountImage(const QString &image, const QString &point)
    {
        {
            QFile file(image);
            // Makes an 8 MiB file (8 << 20 bytes). The inner scope closes it before mkfs.ext4
            // formats it.
            if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20))
                return false;
        }
        return run(u"mkfs.ext4"_s, {u"-q"_s, u"-F"_s, image}) && mount({u"-o"_s, u"loop"_s, image, point});
    }
};

// Like a Fixture member, but built from a full path. The name comes from fileName and the folder
// keeps a trailing slash. The file is assumed to hold Content.
FileDat *addMember(std::vector<std::unique_ptr<FileDat>> &owned, std::vector<FileDat *> &members, const QString &path)
{
    const QFileInfo file(path);
    auto record = std::make_unique<FileDat>();
    record->name = file.fileName();
    record->size = Content.size();
    record->realPath = file.path() + u'/';
    record->md5 = QString::fromLatin1(QCryptographicHash::hash(Content, QCryptographicHash::Md5).toHex());
    record->state = StateDone;
    members.push_back(record.get());
    owned.push_back(std::move(record));
    return members.back();
}

} // namespace

class TestLastCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows: the set's members, one change, the names to remove in order, each removal's outcome,
    // and the files left.
    void removals_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("remove");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QStringList>("onDisk");

        const QStringList ab{u"a"_s, u"b"_s};
        QTest::newRow("another copy stands: removed")
            << ab << Change::None << QStringList{u"b"_s} << QStringList{u"b: removed"_s} << QStringList{u"a"_s};
        QTest::newRow("the other copy changed, same size")
            << ab << Change::OtherRewritten << QStringList{u"b"_s} << QStringList{u"b: no other copy"_s} << ab;
        QTest::newRow("the other copy has another size")
            << ab << Change::OtherGrown << QStringList{u"b"_s} << QStringList{u"b: no other copy"_s} << ab;
        // The refused file stays, and only the deleted copy is missing.
        QTest::newRow("the other copy is gone")
            << ab << Change::OtherDeleted << QStringList{u"b"_s} << QStringList{u"b: no other copy"_s}
            << QStringList{u"b"_s};
        QTest::newRow("a hard link is no second copy")
            << ab << Change::OtherHardLink << QStringList{u"b"_s} << QStringList{u"b: no other copy"_s} << ab;
        QTest::newRow("a member without a real file is no copy")
            << ab << Change::OtherWithoutPath << QStringList{u"b"_s} << QStringList{u"b: no other copy"_s} << ab;
        QTest::newRow("the file has another size now")
            << ab << Change::OwnResized << QStringList{u"b"_s} << QStringList{u"b: size changed"_s} << ab;
        QTest::newRow("the file changed, same size")
            << ab << Change::OwnRewritten << QStringList{u"b"_s} << QStringList{u"b: content changed"_s} << ab;
        // A vanished file is reported gone; it is not counted as removed.
        QTest::newRow("the file is gone")
            << ab << Change::OwnDeleted << QStringList{u"b"_s} << QStringList{u"b: gone"_s} << QStringList{u"a"_s};
        QTest::newRow("the file is being digested")
            << ab << Change::OwnBeingDigested << QStringList{u"b"_s} << QStringList{u"b: being digested"_s} << ab;
        // Removals run in the given order and see earlier ones. Once a is deleted, b has no other
        // copy.
        QTest::newRow("both selected: the second is the last copy once the first is gone")
            << ab << Change::None << ab << QStringList{u"a: removed"_s, u"b: no other copy"_s} << QStringList{u"b"_s};
        QTest::newRow("a third member is the copy when the other changed")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << Change::OtherRewritten << QStringList{u"b"_s}
            << QStringList{u"b: removed"_s} << QStringList{u"a"_s, u"c"_s};
        // The order c, a, b: c goes while a and b stand, a goes while b stands, and b is then the
        // last.
        QTest::newRow("all three selected: the last stays")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << Change::None << QStringList{u"c"_s, u"a"_s, u"b"_s}
            << QStringList{u"c: removed"_s, u"a: removed"_s, u"b: no other copy"_s} << QStringList{u"b"_s};
    }
    // Builds the set, applies the change, deletes the named files with no stop, then compares
    // outcomes and what remains.
    void removals()
    {
        QFETCH(QStringList, members);
        QFETCH(Change, change);
        QFETCH(QStringList, remove);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, onDisk);
        Fixture f(members);
        f.change(change);
        const std::atomic<bool> noStop{false};
        QCOMPARE(::outcomes(removeDuplicateFiles(f.removals(remove), RemovalMethod::Delete, noStop)), outcomes);
        QCOMPARE(f.onDisk(), onDisk);
    }

    // Each file is read once in a run: a copy confirmed for one file serves the next without
    // being read again.
    void aConfirmedCopyIsReadOnce()
    {
        // Three blocks per file. pulse counts blocks as they are read.
        const QByteArray large = QByteArray(3 * DigestBlockSize, 'x');
        Fixture f({u"a"_s, u"b"_s, u"c"_s}, large);
        int blocks = 0;
        ProgressReport progress;
        progress.pulse = [&] { ++blocks; };
        const std::atomic<bool> noStop{false};
        const auto results = removeDuplicateFiles(f.removals({u"b"_s, u"c"_s}), RemovalMethod::Delete, noStop, progress);
        QCOMPARE(outcomes(results), (QStringList{u"b: removed"_s, u"c: removed"_s}));
        QCOMPARE(blocks, 3 * 3); // b, a (the copy), c; not a again
        QCOMPARE(f.onDisk(), QStringList{u"a"_s});
    }

    // A confirmed copy that changes afterwards is read again, and then no longer counts.
    void aCopyThatChangedSinceIsReadAgain()
    {
        // The first check confirms a as b's copy.
        Fixture f({u"a"_s, u"b"_s});
        const std::atomic<bool> noStop{false};
        LastCopyCheck check(noStop);
        QCOMPARE(check.check(f.copy(u"b"_s), f.copies()), CopyRefusal::None);
        // a's content changes at the same size. Moving its modification time a minute ahead makes
        // the change show in the file's metadata as well as its bytes. The second check must read
        // a again and refuse.
        writeFile(f.path(u"a"_s), Other);
        QFile a(f.path(u"a"_s));
        QVERIFY(a.open(QIODevice::ReadWrite));
        QVERIFY(a.setFileTime(QFileInfo(a).lastModified().addSecs(60), QFileDevice::FileModificationTime));
        a.close();
        QCOMPARE(check.check(f.copy(u"b"_s), f.copies()), CopyRefusal::NoOtherCopy);
    }

    void aStopLeavesTheRest_data()
    {
        QTest::addColumn<bool>("whileReading"); // else before the run
        QTest::newRow("before the first file") << false;
        QTest::newRow("while a file is read") << true;
    }
    void aStopLeavesTheRest()
    {
        QFETCH(bool, whileReading);
        // Two blocks per file, so a pulse comes while the first file is still being read.
        Fixture f({u"a"_s, u"b"_s, u"c"_s}, QByteArray(2 * DigestBlockSize, 'x'));
        // Without whileReading, the stop is set before the run. Otherwise the first pulse sets it.
        // Either way every removal is stopped and all files stay.
        std::atomic<bool> stop{!whileReading};
        ProgressReport progress;
        progress.pulse = [&] { stop = true; };
        const auto results = removeDuplicateFiles(f.removals({u"b"_s, u"c"_s}), RemovalMethod::Delete, stop, progress);
        QCOMPARE(outcomes(results), (QStringList{u"b: stopped"_s, u"c: stopped"_s}));
        QCOMPARE(f.onDisk(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    }

    // The home trash takes the file; where none can be made, the file stays where it is and
    // nothing lands anywhere else.
    void trash_data()
    {
        QTest::addColumn<bool>("hasTrash");
        QTest::newRow("a trash") << true;
        QTest::newRow("no trash") << false;
    }
    void trash()
    {
        QFETCH(bool, hasTrash);
        // The trash goes under XDG_DATA_HOME at home/data. Without a trash, a plain file takes
        // that path, so no Trash folder can be made there. HOME and the current folder move into
        // home too, so any trash made elsewhere would show in the final listing.
        QTemporaryDir home;
        const QString data = home.filePath(u"data"_s);
        if (!hasTrash)
            writeFile(data, "a file where the data folder would be");
        const QByteArray wasData = qgetenv("XDG_DATA_HOME");
        const QByteArray wasHome = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString wasCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home.path()));
        // Puts the environment and the current folder back even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", wasData);
            qputenv("HOME", wasHome);
            QDir::setCurrent(wasCurrent);
        });
        Fixture f({u"a"_s, u"b"_s});
        QCOMPARE(hasDesktopTrash(), hasTrash);
        const std::atomic<bool> noStop{false};
        const auto results = removeDuplicateFiles(f.removals({u"b"_s}), RemovalMethod::Trash, noStop);
        QCOMPARE(outcomes(results), QStringList{hasTrash ? u"b: removed"_s : u"b: no trash"_s});
        QCOMPARE(f.onDisk(), hasTrash ? QStringList{u"a"_s} : (QStringList{u"a"_s, u"b"_s}));
        // The trash keeps the file under Trash/files with its own name.
        QCOMPARE(QFile::exists(data + u"/Trash/files/b"_s), hasTrash);
        // Home holds only data: no trash or file appeared beside it.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"data"_s});
    }

    // A name that is not UTF-8 (here GBK) is read, deleted and moved to the trash like any
    // other. The trash files it under its reading, and its trash record names its own bytes, so
    // that restoring it gives it back its name.
    void namesThatAreNotUtf8_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("delete") << false;
        QTest::newRow("trash") << true;
    }
    void namesThatAreNotUtf8()
    {
        QFETCH(bool, trash);
        const RemovalMethod method = trash ? RemovalMethod::Trash : RemovalMethod::Delete;
        QTemporaryDir home;
        const QString data = home.filePath(u"data"_s);
        const QByteArray wasData = qgetenv("XDG_DATA_HOME");
        const QByteArray wasHome = qgetenv("HOME");
        // The trash lands in this temporary home, not the user's.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", wasData);
            qputenv("HOME", wasHome);
        });
        const auto readFile = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString gbk = fromFileSystemName("\xB2\xE2\xCA\xD4"); // 测试
        Fixture f({u"a"_s, gbk});
        // QTemporaryDir cannot remove names that are not UTF-8.
        const auto removeForeignNames = qScopeGuard([&] { std::filesystem::remove_all(QFile::encodeName(f.dir.path()).toStdString()); });
        // The record is found by its lossless disk name, but shows the decoded name.
        QCOMPARE(f.member(gbk)->name, u"测试"_s);
        const std::atomic<bool> noStop{false};
        const auto results = removeDuplicateFiles(f.removals({gbk}), method, noStop);
        QCOMPARE(outcomes(results), QStringList{u"测试: removed"_s});
        QCOMPARE(f.onDisk(), QStringList{u"a"_s});
        if (trash) {
            QCOMPARE(readFile(data + u"/Trash/files/测试"_s), Content);
            const QByteArray info = readFile(data + u"/Trash/info/测试.trashinfo"_s);
            // The trashinfo Path is the folder's encoded bytes followed by the name's own bytes,
            // percent-encoded, not its decoded reading.
            QVERIFY2(info.contains("\nPath=" + QFile::encodeName(f.dir.path()) + "/%B2%E2%CA%D4\n"), info.constData());
        }
    }

    // A file and its view through a bind or an overlay mount are one file, whatever device and
    // inode each reports: no view is a second copy, so the content is never removed. A real
    // second copy, on another filesystem or under another inode of the same, still lets it go.
    void viewsThroughMountsAreNoSecondCopy()
    {
        // Loop, overlay and bind mounts need root; other users skip.
        if (::geteuid() != 0)
            QSKIP("mounting filesystems needs root");
        QTemporaryDir dir;
        Mounts mounts;
        const QString disk = dir.filePath(u"disk"_s);
        if (!mounts.mountImage(dir.filePath(u"disk.img"_s), disk))
            QSKIP("no loop device or no mkfs.ext4 to make a filesystem on");
        // The overlay's lower, upper and work folders go on the first image.
        for (const char *folder : {"lower", "upper", "work"})
            QVERIFY(QDir(disk).mkdir(QLatin1StringView(folder)));
        const QString overlay = dir.filePath(u"overlay"_s);
        if (!mounts.mount({u"-t"_s, u"overlay"_s, u"overlay"_s, u"-o"_s,
                           u"lowerdir=%1/lower,upperdir=%1/upper,workdir=%1/work"_s.arg(disk), overlay}))
            QSKIP("this system cannot mount an overlay");
        const QString bind = dir.filePath(u"bind"_s);
        // The bind mount shows disk/lower, the folder the overlay also uses as its lower layer.
        QVERIFY(mounts.mount({u"--bind"_s, disk + u"/lower"_s, bind}));
        const QString other = dir.filePath(u"other"_s);
        // A second ext4 image gives a filesystem holding none of these views.
        QVERIFY(mounts.mountImage(dir.filePath(u"other.img"_s), other));

        const QString original = disk + u"/lower/f"_s;
        writeFile(original, Content);
        const std::atomic<bool> noStop{false};
        // The overlay's view reports another device with the same inode: what fooled the check.
        QVERIFY(QFileInfo(overlay + u"/f"_s).exists());
        struct
        {
            const char *name;
            // The first member is the one removed; the rest stand as its possible copies.
            QStringList members; // the first is removed
            CopyRefusal refusal;
        } const cases[] = {
            {"the original, its overlay view standing", {original, overlay + u"/f"_s}, CopyRefusal::NoOtherCopy},
            {"the overlay view, the original standing", {overlay + u"/f"_s, original}, CopyRefusal::NoOtherCopy},
            {"the original, its bind view standing", {original, bind + u"/f"_s}, CopyRefusal::NoOtherCopy},
            {"the bind view, both views standing", {bind + u"/f"_s, original, overlay + u"/f"_s}, CopyRefusal::NoOtherCopy},
            {"a view, a copy on another filesystem standing", {overlay + u"/f"_s, other + u"/g"_s}, CopyRefusal::None},
            {"the original, a copy on its own filesystem standing", {original, disk + u"/g"_s}, CopyRefusal::None},
        };
        for (const auto &c : cases) {
            // Files are rewritten for each case, since an earlier case may have deleted them. The
            // records are rebuilt so none carry over.
            writeFile(original, Content);
            writeFile(other + u"/g"_s, Content);
            writeFile(disk + u"/g"_s, Content);
            std::vector<std::unique_ptr<FileDat>> owned;
            std::vector<FileDat *> members;
            for (const QString &path : c.members)
                addMember(owned, members, path);
            // One removal of the first member, against a snapshot of the whole set.
            const std::vector<RemovalResult> results =
                removeDuplicateFiles({{DuplicateCopy::of(members.front()), std::make_shared<const DuplicateMembers>(copiesOf(members))}},
                                     RemovalMethod::Delete, noStop);
            QVERIFY2(results.front().refusal == c.refusal, c.name);
            const QString removed = c.members.front();
            // The removed path still exists exactly when the removal was refused.
            QVERIFY2(QFileInfo::exists(removed) == (c.refusal != CopyRefusal::None), c.name);
            // Whatever went, the content is still on disk under a name the set knows.
            QVERIFY2(std::any_of(c.members.begin(), c.members.end(), [](const QString &path) { return QFileInfo::exists(path); }), c.name);
        }
    }

    // As a job, the removal waits for its turn on the disks of its sets before it reads, then
    // tells its progress in files and bytes; a stop while it waits leaves every file.
    void theJobTakesItsTurnOnTheDisk_data()
    {
        QTest::addColumn<bool>("stopWhileWaiting");
        QTest::newRow("its turn comes") << false;
        QTest::newRow("stopped while waiting") << true;
    }
    void theJobTakesItsTurnOnTheDisk()
    {
        QFETCH(bool, stopWhileWaiting);
        Fixture f({u"a"_s, u"b"_s, u"c"_s});
        DiskArbiter arbiter;
        // The address of a local int keys a second reader. Its request holds the temporary
        // folder's device, so the job must wait.
        const int otherReader = 0;
        arbiter.request(&otherReader, {*deviceOf(f.dir.path())}, {});
        JobRunner runner(std::make_unique<DuplicateRemovalJob>(f.removals({u"b"_s, u"c"_s}), RemovalMethod::Delete),
                         &arbiter);
        std::optional<bool> completed;
        connect(&runner, &JobRunner::finished, this, [&](bool done) { completed = done; });
        runner.start();
        // Waits until the job has queued behind the other reader.
        QTRY_VERIFY(arbiter.isWaiting(&runner));
        // Nothing is removed while the job waits.
        QCOMPARE(f.onDisk(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        // Either stop the waiting job, or free the disk so its turn comes.
        if (stopWhileWaiting)
            runner.stop();
        else
            arbiter.release(&otherReader);
        QTRY_VERIFY(completed.has_value());
        QCOMPARE(*completed, !stopWhileWaiting);
        // The runner holds the job as its base type; cast it back to read its results.
        const auto &results = static_cast<DuplicateRemovalJob &>(runner.job()).results();
        if (stopWhileWaiting) {
            QCOMPARE(outcomes(results), (QStringList{u"b: stopped"_s, u"c: stopped"_s}));
            QCOMPARE(f.onDisk(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
            return;
        }
        QCOMPARE(outcomes(results), (QStringList{u"b: removed"_s, u"c: removed"_s}));
        QCOMPARE(f.onDisk(), QStringList{u"a"_s});
        // Progress counts the two removed files and their bytes only; reading the confirming copy
        // a is not counted.
        const JobProgress progress = runner.progress();
        QCOMPARE(progress.filesDone, qint64(2));
        QCOMPARE(progress.filesTotal, qint64(2));
        QCOMPARE(progress.bytesDone, qint64(2 * Content.size()));
        QCOMPARE(progress.bytesTotal, qint64(2 * Content.size()));
    }

    void unreadableFilesSayWhy()
    {
        Fixture f({u"a"_s, u"b"_s});
        // A folder where the file was: no regular file, so it is gone; a file that cannot be
        // opened is unreadable with the system's reason.
        QFile::remove(f.path(u"b"_s));
        // A folder in b's place is no regular file, so b counts as gone.
        QVERIFY(QDir(f.dir.path()).mkdir(u"b"_s));
        const std::atomic<bool> noStop{false};
        LastCopyCheck check(noStop);
        QCOMPARE(check.check(f.copy(u"b"_s), f.copies()), CopyRefusal::Gone);
        // Root ignores file permissions, so the unreadable case cannot be made.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(QDir(f.dir.path()).rmdir(u"b"_s));
        writeFile(f.path(u"b"_s), Content);
        // Owner write only, no read permission: opening b for reading fails.
        QVERIFY(QFile::setPermissions(f.path(u"b"_s), QFileDevice::WriteOwner));
        const auto results = removeDuplicateFiles(f.removals({u"b"_s}), RemovalMethod::Delete, noStop);
        QCOMPARE(outcomes(results), QStringList{u"b: unreadable"_s});
        // The refusal carries the system's reason text.
        QVERIFY(!results.front().reason.isEmpty());
        QCOMPARE(f.onDisk(), (QStringList{u"a"_s, u"b"_s}));
    }
};

QTEST_GUILESS_MAIN(TestLastCopy)
#include "tst_lastcopy.moc"
