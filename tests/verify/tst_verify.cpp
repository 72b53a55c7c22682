// Verifying catalogue records against the disk, without a window.

#include "catalogue/catalogue.h"
#include "catalogue/diskfolder.h"
#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "digest/filedigest.h"
#include "verify/verificationsession.h"
#include "verify/cataloguecheck.h"
#include "verify/relocation.h"
#include "verify/verification.h"
#include "verify/verificationreport.h"
#include "workspace/diskarbiter.h"
#include "workspace/jobrunner.h"

#include "filetimes.h"
#include "tablediskssystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QThread>

#include <ctime>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Each value names one alteration that Fixture::change makes after every record was digested.
// outcomes_data pairs each value with the lines a full run and a quick run must report. Most
// values alter sub/target.txt or its folder on disk. ClearDigest and ForgetRealPath alter only the
// catalogue record and leave the file as it was.
enum class Change {
    None,
    Rewrite,         // new content, a later date
    FlipBytes,       // other bytes, size and exact time restored
    Delete,
    Rename,          // to sub/renamed.txt
    MoveAway,        // to other/target.txt
    AddFile,         // sub/fresh.txt
    SameSizeStranger, // deleted, and a new file of its size but other bytes
    Unreadable,
    ClearDigest,
    ForgetRealPath,
};

// Instead of digesting, it only remembers each record handed to it, in order. A test can then
// compare exactly which records an apply step queued; for example, addNew must queue just the
// fresh record.
class NoQueue : public RecordQueue
{
public:
    void enqueue(FileDat *record) override { queued.push_back(record); }
    std::vector<FileDat *> queued;
};

// Gives the hex MD5 of the bytes in lower case, as QByteArray::toHex writes it, so it can be
// compared with a record's stored digest string.
QString md5Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// Missing parent folders are made first, so a path such as sub/new/fresh.txt can be written
// directly. Any failure aborts the whole test program through qFatal rather than failing a single
// test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture file");
}

// The file is opened read-write because QFileDevice::setFileTime works only on an open file.
// Change::Rewrite uses this to date the file later, so a quick run sees both another size and
// another date.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the fixture file's time");
}

// A disk tree added to a catalogue as adding a disk folder does, every record digested.
struct Fixture
{
    // The temporary directory is removed with the fixture. Its "tree" subfolder is the top
    // catalogue folder, which is why catalogue folder paths read "tree\\sub\\" and so on.
    QTemporaryDir dir;
    QString root = dir.filePath(u"tree"_s);
    Catalogue catalogue;
    NoQueue noQueue;

    // Three files in three folders (the top, sub and other) let a rename within sub be told apart
    // from a move to another folder. Digests are computed after addDiskFolderRecords, so every
    // record starts in StateDone with a real digest before any change is made.
    Fixture()
    {
        writeFile(root + u"/keep.txt"_s, "kept as it was");
        writeFile(root + u"/sub/target.txt"_s, "the file each case changes");
        writeFile(root + u"/other/x.txt"_s, "another folder's file");
        addDiskFolderRecords(catalogue, nullptr, root, noQueue);
        const std::atomic<bool> noStop{false};
        for (FileDat *record : records())
            catalogue.setRecordDigest(record, digestFile(record->filePath(), noStop), StateDone);
    }

    // Collects every folder's records as raw pointers. The catalogue still owns them, so a pointer
    // stays valid only until its record is disposed of.
    std::vector<FileDat *> records() const
    {
        std::vector<FileDat *> all;
        catalogue.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                all.push_back(record.get());
        });
        return all;
    }
    // Looks a record up by its bare name, not by its path. Names are unique in this fixture. After
    // moveMoved the old name no longer exists, so a null result shows that the record was renamed,
    // which applyingEachKind checks.
    FileDat *record(const QString &name) const
    {
        return catalogue.findFirstRecord([&](const FileDat &r) { return r.name == name; });
    }
    QString target() const { return root + u"/sub/target.txt"_s; }

    // The old date is read before the switch so that Rewrite can date the file one hour after it.
    // If a QVERIFY inside this helper fails, the failure is recorded and only change returns; the
    // calling test goes on running.
    void change(Change change)
    {
        const QDateTime was = QFileInfo(target()).lastModified();
        switch (change) {
        case Change::None: break;
        case Change::Rewrite:
            // The new text is longer than the old one, so the size changes as well as the date.
            writeFile(target(), "rewritten, longer than before");
            setModified(target(), was.addSecs(3600));
            break;
        // Size and exact time are restored, so only a run that reads the content can tell that
        // anything changed.
        case Change::FlipBytes: QVERIFY(damageKeepingSizeAndTime(target())); break;
        case Change::Delete: QVERIFY(QFile::remove(target())); break;
        case Change::Rename: QVERIFY(QFile::rename(target(), root + u"/sub/renamed.txt"_s)); break;
        case Change::MoveAway: QVERIFY(QFile::rename(target(), root + u"/other/target.txt"_s)); break;
        case Change::AddFile: writeFile(root + u"/sub/fresh.txt"_s, "new"); break;
        // The size is read before the file is removed. The stranger file has the same size but
        // other bytes and another name. A size match alone must not make it a move: the expected
        // lines are a missing record plus a new file.
        case Change::SameSizeStranger: {
            const qint64 size = QFileInfo(target()).size();
            QVERIFY(QFile::remove(target()));
            writeFile(root + u"/sub/stranger.txt"_s, QByteArray(size, 'z'));
            break;
        }
        // Empty permissions deny reading to everyone but root, which is why outcomes skips this
        // case when run as root.
        case Change::Unreadable: QVERIFY(QFile::setPermissions(target(), {})); break;
        // An empty digest with StatePending makes a full run compute the digest and report
        // "digested". A quick run, which reads no content, still reports the record unchanged.
        case Change::ClearDigest: catalogue.setRecordDigest(record(u"target.txt"_s), QString(), StatePending); break;
        // With no real path the record points at no file, so the run skips it (skipped is 1). The
        // file at its old place then belongs to no record and is reported new.
        case Change::ForgetRealPath: catalogue.setRecordRealPath(record(u"target.txt"_s), QString()); break;
        }
    }

    // "outcome path", the path relative to the tree, "old -> new" for a moved record.
    QString describe(const VerifyResult &result) const
    {
        // Paths are made relative to the tree. For a moved result the record's own old path comes
        // first, then " -> ", then result.path, which is where the file now is; for example "moved
        // sub/target.txt -> sub/renamed.txt".
        const QDir tree(root);
        QString text = verifyOutcomeName(result.outcome) + u' ';
        if (result.outcome == VerifyOutcome::Moved)
            text += tree.relativeFilePath(static_cast<const FileDat *>(result.record)->filePath()) + u" -> "_s;
        return text + tree.relativeFilePath(result.path);
    }
    // The lines are sorted, so the comparison does not depend on the order in which the reading
    // delivered its results.
    QStringList describe(const std::vector<VerifyResult> &results) const
    {
        QStringList lines;
        for (const VerifyResult &result : results)
            lines << describe(result);
        lines.sort();
        return lines;
    }
};

// Collects everything one run delivered: each result passed to found, each progress report, the
// count of skipped records (filled only by verify), and the run's return value, which is false
// when the run stopped.
struct Run
{
    std::vector<VerifyResult> results;
    std::vector<VerifyProgress> progress;
    qint64 skipped = 0;
    bool completed = false;
};

// The process's local time zone, for as long as it lives.
class LocalZone
{
public:
    // Both the old value of TZ and whether it was set at all are saved, because an empty TZ and an
    // unset TZ differ. The constructor switches the zone at once and the destructor undoes it, so
    // the zone lasts as long as the object's scope.
    explicit LocalZone(const QByteArray &zone) : m_saved(qgetenv("TZ")), m_wasSet(qEnvironmentVariableIsSet("TZ"))
    {
        use(zone);
    }
    ~LocalZone()
    {
        if (m_wasSet)
            use(m_saved);
        else {
            qunsetenv("TZ");
            ::tzset();
        }
    }
    // tzset makes the C library read TZ again, so local-time conversions made right afterwards
    // follow the new zone.
    static void use(const QByteArray &zone)
    {
        qputenv("TZ", zone);
        ::tzset();
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

// What a catalogue keeps of a file's time.
enum class StoredTime {
    Exact,       // the exact time beside the date, as this program writes it now
    Seconds,     // the date alone, to the even second: a catalogue written before exact times
    Minutes,     // the date to the minute, as the original program writes it
};

// Runs any DiskReading (a Verification or a CatalogueCheck) to its end on the calling thread, with
// a stop flag that is never set. Results and progress are gathered through the hooks, and
// completed holds what run returned.
Run runToEnd(DiskReading &work)
{
    const std::atomic<bool> noStop{false};
    Run run;
    DiskReading::Hooks hooks;
    hooks.found = [&](VerifyResult &&result) { run.results.push_back(std::move(result)); };
    hooks.advanced = [&](const VerifyProgress &progress) { run.progress.push_back(progress); };
    run.completed = work.run(hooks, noStop);
    return run;
}

// The snapshot is taken here, so changes made to the catalogue afterwards are not seen by this
// run. A non-null top limits the run to that folder and the folders below it. skipped is read only
// after run returns.
Run verify(const Catalogue &catalogue, VerifyMode mode, const Folder *top = nullptr)
{
    Verification verification(snapshotRecords(catalogue, top), mode);
    Run run = runToEnd(verification);
    run.skipped = verification.skipped();
    return run;
}

// A mounted root filesystem that every disk table in these tests lists. The tables therefore hold
// more than the rows that stand for the catalogued stick.
const Mounted systemDisk{u"/"_s, u"/dev/vda1"_s, u"ext4"_s, u"root-uuid"_s, QString()};

// Puts every record of the fixture on a disk of the shelf last seen mounted at lastSeen: their
// real paths lie below it as they lay below the tree.
Disk::Number putOnDisk(Fixture &f, const QString &uuid, const QString &lastSeen)
{
    // The disk gets a fixed identity and label, and its mount point is set to lastSeen. Each
    // record's part below the tree is kept and moved below lastSeen: with root /tmp/x/tree and
    // real path /tmp/x/tree/sub/, mid(root.size()) gives "/sub/", so the new path is lastSeen +
    // "/sub/".
    Disk disk;
    disk.identity = {uuid, u"/dev/sdx1"_s, u"ext4"_s};
    disk.label = u"STICK"_s;
    disk.mountPoint = lastSeen;
    const Disk::Number number = f.catalogue.addDisk(disk);
    for (FileDat *record : f.records()) {
        f.catalogue.setRecordRealPath(record, lastSeen + record->realPath.mid(f.root.size()));
        f.catalogue.setRecordDisk(record, number);
    }
    return number;
}

// Runs the session's reading to its end and returns what it found.
std::vector<VerifyResult> readToEnd(VerificationSession &session)
{
    // The spy is made before start so the finished signal cannot be missed. Its first argument is
    // true only for a reading that ended without a stop. A timeout or a stopped reading aborts the
    // whole program, because callers rely on a complete reading.
    QSignalSpy finished(&session.runner(), &JobRunner::finished);
    session.runner().start();
    if (!finished.wait(60000) || !finished.first().first().toBool())
        qFatal("the reading did not end");
    return session.takeFound();
}

// "outcome path", the path relative to the tree: where the file was looked at.
QStringList whereLookedAt(const Fixture &f, const std::vector<VerifyResult> &results)
{
    // Unlike Fixture::describe, a moved result shows only where its file was found, with no "old
    // -> new" part.
    QStringList lines;
    for (const VerifyResult &result : results)
        lines << verifyOutcomeName(result.outcome) + u' ' + QDir(f.root).relativeFilePath(result.path);
    lines.sort();
    return lines;
}

// Appends the job's current results to those passed in and returns them all. jobOnItsThread calls
// it for each resultsReady batch and once more after finished, moving the vector through each
// time. The cast assumes that the runner holds a DiskReading.
std::vector<VerifyResult> takeAll(JobRunner &job, std::vector<VerifyResult> results = {})
{
    for (VerifyResult &result : static_cast<DiskReading &>(job.job()).takeResults())
        results.push_back(std::move(result));
    return results;
}

} // namespace

// These declarations let the enums be used as QTest::addColumn column types and read back with
// QFETCH.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(VerifyMode)
Q_DECLARE_METATYPE(StoredTime)

class TestVerify : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each call of row adds two rows with the same change and skip count: one for a full run and
    // one for a quick run. Each row gets its own expected lines.
    void outcomes_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<VerifyMode>("mode");
        QTest::addColumn<QStringList>("expected"); // besides the two files left alone
        QTest::addColumn<qint64>("skipped");

        const auto row = [](const char *name, Change change, const QStringList &full, const QStringList &quick,
                            qint64 skipped = 0) {
            QTest::newRow(qPrintable(u"full: "_s + QLatin1StringView(name))) << change << VerifyMode::Full << full << skipped;
            QTest::newRow(qPrintable(u"quick: "_s + QLatin1StringView(name))) << change << VerifyMode::Quick << quick << skipped;
        };
        // Untouched, a full run confirms the content ("ok"), while a quick run, which reads no
        // bytes, can only say "unchanged".
        row("untouched", Change::None, {u"ok sub/target.txt"_s}, {u"unchanged sub/target.txt"_s});
        row("rewritten with a new date", Change::Rewrite, {u"modified sub/target.txt"_s}, {u"modified sub/target.txt"_s});
        // Size and date are as recorded, so only the full run, which reads the bytes, finds the
        // damage.
        row("bytes flipped, size and date restored", Change::FlipBytes, {u"corrupted sub/target.txt"_s},
            {u"unchanged sub/target.txt"_s});
        row("deleted", Change::Delete, {u"missing sub/target.txt"_s}, {u"missing sub/target.txt"_s});
        // Quick mode reads a new file only when its size is a missing record's.
        row("renamed", Change::Rename, {u"moved sub/target.txt -> sub/renamed.txt"_s},
            {u"moved sub/target.txt -> sub/renamed.txt"_s});
        row("moved to another folder", Change::MoveAway, {u"moved sub/target.txt -> other/target.txt"_s},
            {u"moved sub/target.txt -> other/target.txt"_s});
        // The new file is reported beside the untouched target in both modes.
        row("a new file", Change::AddFile, {u"new sub/fresh.txt"_s, u"ok sub/target.txt"_s},
            {u"new sub/fresh.txt"_s, u"unchanged sub/target.txt"_s});
        row("deleted, another file of its size", Change::SameSizeStranger,
            {u"missing sub/target.txt"_s, u"new sub/stranger.txt"_s},
            {u"missing sub/target.txt"_s, u"new sub/stranger.txt"_s});
        // A quick run does not open the file, so it reports the record unchanged. A full run fails
        // to read it and reports it unreadable.
        row("unreadable", Change::Unreadable, {u"unreadable sub/target.txt"_s}, {u"unchanged sub/target.txt"_s});
        // A full run computes the missing digest and reports "digested". A quick run compares only
        // size and date.
        row("without digest", Change::ClearDigest, {u"digested sub/target.txt"_s}, {u"unchanged sub/target.txt"_s});
        // Its file is no longer any verified record's.
        row("without real file", Change::ForgetRealPath, {u"new sub/target.txt"_s}, {u"new sub/target.txt"_s}, 1);
    }
    // The two files left alone are added to the expected lines with the mode's own word, then the
    // whole list is sorted to match describe's order.
    void outcomes()
    {
        QFETCH(Change, change);
        QFETCH(VerifyMode, mode);
        QFETCH(QStringList, expected);
        QFETCH(qint64, skipped);
        // geteuid 0 is root, which reads the file whatever its permissions, so the unreadable case
        // cannot be produced.
        if (change == Change::Unreadable && geteuid() == 0)
            QSKIP("root reads a file whatever its permissions: run as another user to see it unreadable");
        Fixture f;
        f.change(change);
        const Run run = verify(f.catalogue, mode);
        QVERIFY(run.completed);
        // The word a run uses for a file left alone depends on the mode: "ok" in full mode,
        // "unchanged" in quick mode.
        const QString alone = QLatin1StringView(mode == VerifyMode::Full ? "ok " : "unchanged ");
        expected << alone + u"keep.txt"_s << alone + u"other/x.txt"_s;
        expected.sort();
        QCOMPARE(f.describe(run.results), expected);
        QCOMPARE(run.skipped, skipped);
        // An unreadable result must carry a reason that names the file's full path.
        for (const VerifyResult &result : run.results) {
            if (result.outcome == VerifyOutcome::Unreadable)
                QVERIFY(result.reason.contains(f.target()));
        }
        // The last progress report must show every file and byte as done, so progress reached the
        // totals it announced.
        QVERIFY(!run.progress.empty());
        const VerifyProgress &last = run.progress.back();
        QCOMPARE(last.filesDone, last.filesTotal);
        QCOMPARE(last.bytesDone, last.bytesTotal);
    }

    // A catalogue made in one time zone and verified in another, or one whose dates have only the
    // minute: a file damaged in place (size and exact time restored) is corrupted, not modified,
    // and quick check finds every untouched file unchanged; a file really touched is modified.
    void timeZonesAndMinuteDates_data()
    {
        // madeIn is the zone in force while records are added; verifiedIn is the zone in force
        // while both runs read.
        QTest::addColumn<QByteArray>("madeIn");
        QTest::addColumn<QByteArray>("verifiedIn");
        QTest::addColumn<StoredTime>("stored");
        QTest::addColumn<qint64>("touchedBy"); // nanoseconds, the content kept; 0: damaged in place instead
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("quick");
        const QByteArray shanghai = "Asia/Shanghai";
        const QByteArray london = "Europe/London";
        // Every stored-time kind gets the same four rows: damage in three zone situations, and one
        // real touch two minutes later.
        for (const auto &[name, stored] : {std::pair{"exact", StoredTime::Exact}, std::pair{"seconds", StoredTime::Seconds},
                                           std::pair{"minutes", StoredTime::Minutes}}) {
            const auto row = [&](const char *what) { return QByteArray(name) + ", " + what; };
            // Shanghai's and London's clocks are hours apart. Damage that kept size and exact time
            // must still look unchanged by date in quick mode and corrupted in full mode, so the
            // zone difference must not pass for a change of date.
            QTest::newRow(row("Shanghai to London, damaged").constData()) << shanghai << london << stored << qint64(0)
                                                               << u"corrupted"_s << u"unchanged"_s;
            QTest::newRow(row("London, damaged").constData()) << london << london << stored << qint64(0) << u"corrupted"_s
                                                  << u"unchanged"_s;
            // Kathmandu's offset from UTC is not a whole number of hours, so this row checks that
            // date comparison does not assume whole-hour zone differences.
            QTest::newRow(row("Kathmandu to London, damaged").constData()) << QByteArray("Asia/Kathmandu") << london << stored
                                                               << qint64(0) << u"corrupted"_s << u"unchanged"_s;
            // 120'000'000'000 nanoseconds is two minutes, more than a minute apart, so even a date
            // kept only to the minute shows the change.
            QTest::newRow(row("Shanghai to London, touched 2 minutes later").constData())
                << shanghai << london << stored << qint64(120'000'000'000) << u"ok"_s << u"modified"_s;
        }
        // A one-nanosecond touch can only be seen when the exact time is stored, so this row
        // exists for Exact alone.
        QTest::newRow("exact, touched a nanosecond later")
            << london << london << StoredTime::Exact << qint64(1) << u"ok"_s << u"modified"_s;
        // 51'300'000'000'000 nanoseconds is 51,300 seconds, or 14 hours 15 minutes. A date kept to
        // the second must still show a touch this far away as modified.
        QTest::newRow("seconds, touched 14 hours and a quarter later")
            << london << london << StoredTime::Seconds << qint64(51'300'000'000'000) << u"ok"_s << u"modified"_s;
    }
    // Builds its own flat tree instead of using Fixture, because records must be added while
    // madeIn is in force. Both runs below use the same catalogue and the same files.
    void timeZonesAndMinuteDates()
    {
        QFETCH(QByteArray, madeIn);
        QFETCH(QByteArray, verifiedIn);
        QFETCH(StoredTime, stored);
        QFETCH(qint64, touchedBy);
        QFETCH(QString, full);
        QFETCH(QString, quick);
        QTemporaryDir dir;
        const QString root = dir.filePath(u"tree"_s);
        // One file dated in London's summer time, one in its winter time, to the nanosecond.
        constexpr qint64 July2023 = 1'689'000'000; // 10 July 2023
        constexpr qint64 January2024 = 1'705'000'000; // 11 January 2024
        writeFile(root + u"/summer.txt"_s, "written in summer");
        writeFile(root + u"/winter.txt"_s, "written in winter, the file each case changes");
        // Odd seconds and nanoseconds make sure the files' times have parts below the minute and
        // below the second, which the Seconds and Minutes cases throw away.
        QVERIFY(setExactModificationTime(root + u"/summer.txt"_s, July2023 + 37, 123'456'789));
        QVERIFY(setExactModificationTime(root + u"/winter.txt"_s, January2024 + 11, 987'654'321));

        Catalogue catalogue;
        {
            const LocalZone zone(madeIn);
            NoQueue noQueue;
            addDiskFolderRecords(catalogue, nullptr, root, noQueue);
        }
        const std::atomic<bool> noStop{false};
        catalogue.forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records()) {
                // Adding a disk folder must record the exact time of every file; the Seconds and
                // Minutes cases then clear it on purpose.
                QVERIFY(record->exactTime != NoExactTime);
                catalogue.setRecordDigest(record.get(), digestFile(record->filePath(), noStop), StateDone);
                // The date text of the catalogue file keeps the local time; read elsewhere, it
                // names the same hour of another zone's day.
                if (stored != StoredTime::Exact)
                    record->exactTime = NoExactTime;
                // Only the first 16 characters of the date text are kept and read back, which is
                // how the Minutes case stores a date to the minute.
                if (stored == StoredTime::Minutes)
                    record->fileDate = textToDate(dateToText(record->fileDate).left(16));
            }
        });
        const QString target = root + u"/winter.txt"_s;
        // touchedBy 0 means damage in place. Otherwise the new time is the original one in
        // nanoseconds plus touchedBy, split again into seconds and nanoseconds. For example,
        // touchedBy 1 gives the same second with 987'654'322 nanoseconds.
        if (touchedBy == 0) {
            QVERIFY(damageKeepingSizeAndTime(target));
        } else {
            const qint64 time = (January2024 + 11) * 1'000'000'000 + 987'654'321 + touchedBy;
            QVERIFY(setExactModificationTime(target, time / 1'000'000'000, long(time % 1'000'000'000)));
        }

        // verifiedIn stays in force until the function returns, covering both runs.
        const LocalZone zone(verifiedIn);
        // The tree is flat, so the file name alone identifies each result.
        const auto outcomes = [&](VerifyMode mode) {
            QStringList lines;
            for (const VerifyResult &result : verify(catalogue, mode).results)
                lines << verifyOutcomeName(result.outcome) + u' ' + QFileInfo(result.path).fileName();
            lines.sort();
            return lines;
        };
        const auto sorted = [](QStringList lines) {
            lines.sort();
            return lines;
        };
        QCOMPARE(outcomes(VerifyMode::Full), sorted({u"ok summer.txt"_s, full + u" winter.txt"_s}));
        QCOMPARE(outcomes(VerifyMode::Quick), sorted({u"unchanged summer.txt"_s, quick + u" winter.txt"_s}));
    }

    // The digests reported are md5sum's, and the verification of one folder covers that folder
    // and those below it.
    // A file moved to the disk's trash is missing, not moved there, and what the disk keeps for
    // itself is no new file; with an empty list both are seen again. Checking disk files against
    // the catalogue passes over the same names.
    void newFilesLeaveOutWhatDisksKeep_data()
    {
        // skipping chooses between the default SkipList and one built from an empty list, which
        // passes over nothing. passedOver is the count that both the verification and the check
        // must report.
        QTest::addColumn<bool>("skipping");
        QTest::addColumn<QStringList>("verified");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<qsizetype>("passedOver");
        // With the default list, the trash folder and Thumbs.db are passed over: the trashed
        // target is only missing, and the check finds just the two catalogued files still in
        // place.
        QTest::newRow("the system names passed over")
            << true << QStringList{u"missing sub/target.txt"_s} << QStringList{u"catalogued keep.txt"_s, u"catalogued other/x.txt"_s}
            << qsizetype(2);
        // With nothing passed over, the trashed file is found by its content as the target moved
        // into the trash, and Thumbs.db is a new file in both readings.
        QTest::newRow("an empty list")
            << false
            << QStringList{u"moved sub/target.txt -> .Trash-1000/files/target.txt"_s, u"new sub/Thumbs.db"_s}
            << QStringList{u"catalogued .Trash-1000/files/target.txt"_s, u"catalogued keep.txt"_s,
                           u"catalogued other/x.txt"_s, u"new sub/Thumbs.db"_s}
            << qsizetype(0);
    }
    void newFilesLeaveOutWhatDisksKeep()
    {
        QFETCH(bool, skipping);
        QFETCH(QStringList, verified);
        QFETCH(QStringList, checked);
        QFETCH(qsizetype, passedOver);
        Fixture f;
        // A trash folder at the top of the tree, named as a disk's per-user trash folder is named,
        // holds the target under its own name.
        QDir().mkpath(f.root + u"/.Trash-1000/files"_s);
        QVERIFY(QFile::rename(f.target(), f.root + u"/.Trash-1000/files/target.txt"_s));
        writeFile(f.root + u"/sub/Thumbs.db"_s, "thumbnails");
        // The same list is given to both the Verification and the CatalogueCheck below, so they
        // pass over the same names.
        const SkipList skip = skipping ? SkipList() : SkipList(QStringList());

        Verification verification(snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        verification.setSkipList(skip);
        const Run run = runToEnd(verification);
        QVERIFY(run.completed);
        verified << u"ok keep.txt"_s << u"ok other/x.txt"_s;
        verified.sort();
        QCOMPARE(f.describe(run.results), verified);
        QCOMPARE(verification.problems().passedOver, passedOver);

        // Checks the files below the tree by content against the whole catalogue, using the same
        // skip list.
        CatalogueCheck check(f.catalogue, {f.root});
        check.setSkipList(skip);
        const Run checkRun = runToEnd(check);
        QVERIFY(checkRun.completed);
        QCOMPARE(f.describe(checkRun.results), checked);
        QCOMPARE(check.problems().passedOver, passedOver);
    }

    // big.bin is more than three blocks long, so its digest is computed over several blocks. It is
    // added by hand below sub without a digest. The run is limited to sub and its subfolders, so
    // only target.txt and big.bin are reported.
    void digestsAreMd5sums()
    {
        Fixture f;
        writeFile(f.root + u"/sub/deeper/big.bin"_s, QByteArray(3 * DigestBlockSize + 17, 'q'));
        Catalogue &c = f.catalogue;
        NoQueue noQueue;
        Folder *sub = c.findChildFolder(c.rootFolders().front().get(), u"sub");
        FileDat record;
        record.name = u"big.bin"_s;
        record.realPath = f.root + u"/sub/deeper/"_s;
        record.size = QFileInfo(record.filePath()).size();
        // Catalogue folder paths use backslashes and end in one, so "deeper\\" names a folder
        // below sub, as the folder paths compared later also show.
        c.addRecordAtPath(Catalogue::folderPath(sub) + u"deeper\\"_s, record, noQueue);

        const Run run = verify(c, VerifyMode::Full, sub);
        QStringList reported;
        QStringList files;
        for (const VerifyResult &result : run.results) {
            reported << result.digest + u"  "_s + result.path;
            files << result.path;
        }
        QCOMPARE(files.size(), 2);
        QProcess md5sum;
        // The paths are passed in the order of the run's results, and md5sum prints "digest, two
        // blanks, path" for each, so its lines must equal the reported lines in that same order.
        md5sum.start(u"md5sum"_s, files);
        QVERIFY(md5sum.waitForFinished(60000));
        QCOMPARE(md5sum.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(md5sum.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), reported);
        // big.bin had no digest in its record, so the full run computes one and reports it
        // "digested".
        QCOMPARE(f.describe(run.results), (QStringList{u"digested sub/deeper/big.bin"_s, u"ok sub/target.txt"_s}));
    }

    // A stop asked for while a file's result is told ends the run before the next file.
    void stopsBetweenFiles()
    {
        // The found hook sets the stop flag while the first result is delivered. run must return
        // false, and no second file may be read.
        Fixture f;
        std::atomic<bool> stop{false};
        Verification verification(snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        int found = 0;
        DiskReading::Hooks hooks;
        hooks.found = [&](VerifyResult &&) {
            ++found;
            stop = true;
        };
        QVERIFY(!verification.run(hooks, stop));
        QCOMPARE(found, 1);
    }

    // Keeps the folders of the paths that no other listed folder contains, each with a trailing
    // slash. "/ab/" is kept beside "/a/" because whole folder names are compared, not text
    // prefixes, and "/d/e/f/" falls under "/d/e/".
    void topmostFoldersOnly()
    {
        QCOMPARE(topmostFolders({u"/a/b/c.txt"_s, u"/a/x.txt"_s, u"/ab/y.txt"_s, u"/d/e/f/g"_s, u"/d/e/h"_s}),
                 (QStringList{u"/a/"_s, u"/ab/"_s, u"/d/e/"_s}));
    }

    // The job delivers what a run on the caller's thread finds; while it reads, the digest queue
    // leaves the disk it reads.
    void jobOnItsThread()
    {
        // The gate holds the worker thread while reading is true, so the test thread can look at
        // the disks while a file is being read. QTRY_VERIFY keeps the event loop running until the
        // worker reaches the gate.
        Fixture f;
        f.change(Change::Rename);
        DigestQueue queue(f.catalogue);
        DiskArbiter disks(&queue);
        JobRunner job(std::make_unique<Verification>(snapshotRecords(f.catalogue, nullptr), VerifyMode::Full), &disks);
        std::atomic<bool> reading{false};
        std::atomic<bool> released{false};
        job.setGate([&](const VerifyProgress &, const std::atomic<bool> &) {
            reading = true;
            while (!released)
                QThread::msleep(1);
        });
        std::vector<VerifyResult> results;
        // Results come in batches on the test's thread through resultsReady; each batch is moved
        // into results.
        connect(&job, &JobRunner::resultsReady, this, [&] { results = takeAll(job, std::move(results)); });
        QSignalSpy finished(&job, &JobRunner::finished);
        job.start();
        QTRY_VERIFY(reading);
        // While the job reads, the device holding the tree must be both held by the arbiter and
        // left by the digest queue. Both must be empty again once the job has finished.
        QCOMPARE(queue.leftDisks(), DiskArbiter::Disks{*deviceOf(f.root)});
        QCOMPARE(disks.heldDisks(), DiskArbiter::Disks{*deviceOf(f.root)});
        released = true;
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(queue.leftDisks().empty());
        QVERIFY(disks.heldDisks().empty());
        results = takeAll(job, std::move(results));
        // The job's results must equal those of a fresh run on this thread over the same
        // catalogue.
        QCOMPARE(f.describe(results), f.describe(verify(f.catalogue, VerifyMode::Full).results));
        QCOMPARE(job.progress().filesDone, job.progress().filesTotal);
        QCOMPARE(job.figures().filesLeft, 0);
    }

    // A stop asked for before start makes the job end at once: finished reports false and it
    // delivers no results.
    void jobStoppedBeforeReading()
    {
        Fixture f;
        JobRunner job(std::make_unique<Verification>(snapshotRecords(f.catalogue, nullptr), VerifyMode::Full));
        QSignalSpy finished(&job, &JobRunner::finished);
        job.stop();
        job.start();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(takeAll(job).empty());
    }

    // Each kind is applied on its own request, through the catalogue, and only to its records.
    void applyingEachKind()
    {
        // Sets up four differences at once: keep.txt grows to 21 bytes, x.txt is deleted,
        // target.txt is renamed while carrying a comment, and a file appears in a new folder
        // sub/new. Each apply call below must change exactly one record.
        Fixture f;
        FileDat *keep = f.record(u"keep.txt"_s);
        FileDat *x = f.record(u"x.txt"_s);
        FileDat *target = f.record(u"target.txt"_s);
        const QString targetDigest = target->md5.toString();
        f.catalogue.setRecordComment(target, u"kept along"_s);
        writeFile(f.root + u"/keep.txt"_s, "kept no longer, grown");
        QVERIFY(QFile::remove(f.root + u"/other/x.txt"_s));
        f.change(Change::Rename);
        writeFile(f.root + u"/sub/new/fresh.txt"_s, "fresh");

        const SharedSnapshot snapshot = snapshotRecords(f.catalogue, nullptr);
        VerificationSession results(f.catalogue, snapshot, VerifyMode::Full);
        results.add(verify(f.catalogue, VerifyMode::Full).results);
        QCOMPARE(results.results().size(), size_t(4));
        QCOMPARE(keep->md5.toString(), md5Of("kept as it was")); // nothing changes unasked

        NoQueue queue;
        // A full run read the new content, so the modified record takes its new digest and size at
        // once and stays StateDone.
        QCOMPARE(results.updateModified(queue).changed, 1);
        QCOMPARE(keep->md5.toString(), md5Of("kept no longer, grown"));
        QCOMPARE(keep->size, qint64(21));
        QCOMPARE(keep->state, quint8(StateDone));
        QCOMPARE(x->state, quint8(StateDone));

        QCOMPARE(results.markMissing().changed, 1);
        QCOMPARE(x->state, quint8(StateMissing));

        // The renamed record replaces the old one: it is found under its new name in the same
        // catalogue folder and keeps its digest and its comment.
        QCOMPARE(results.moveMoved(queue).changed, 1);
        FileDat *renamed = f.record(u"renamed.txt"_s);
        QVERIFY(renamed);
        QVERIFY(!f.record(u"target.txt"_s));
        QCOMPARE(renamed->filePath(), f.root + u"/sub/renamed.txt"_s);
        QCOMPARE(Catalogue::folderPath(renamed->folder), u"tree\\sub\\"_s);
        QCOMPARE(renamed->md5.toString(), targetDigest);
        QCOMPARE(renamed->comment, u"kept along"_s);

        // The new record gets a folder created for it, waits for a digest in StatePending, and is
        // the only record handed to the queue.
        QCOMPARE(results.addNew(queue).changed, 1);
        FileDat *fresh = f.record(u"fresh.txt"_s);
        QVERIFY(fresh);
        QCOMPARE(Catalogue::folderPath(fresh->folder), u"tree\\sub\\new\\"_s);
        QCOMPARE(fresh->state, quint8(StatePending));
        QCOMPARE(queue.queued, std::vector<FileDat *>{fresh});
        // Once every kind has been applied, no result is left waiting.
        QVERIFY(results.results().empty());
        // A fresh run finds the applied catalogue in line with the disk, except for two things.
        // The missing record is still missing, because marking does not remove it. The fresh
        // record still has no digest, so it is reported "digested".
        QCOMPARE(f.describe(verify(f.catalogue, VerifyMode::Full).results),
                 (QStringList{u"digested sub/new/fresh.txt"_s, u"missing other/x.txt"_s, u"ok keep.txt"_s,
                              u"ok sub/renamed.txt"_s}));
    }

    // A digest computed for a record without one is stored on request; a record found modified
    // by a quick run, which reads no content, waits for its digest keeping its size, date and
    // digest, and takes the new ones together from the digest queue.
    void applyingWithoutContentOrDigest()
    {
        // The record's digest is cleared before the full run, so storeDigests has a computed
        // digest to store.
        Fixture f;
        FileDat *target = f.record(u"target.txt"_s);
        f.change(Change::ClearDigest);
        VerificationSession digested(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        digested.add(verify(f.catalogue, VerifyMode::Full).results);
        QCOMPARE(digested.storeDigests().changed, 1);
        QCOMPARE(target->md5.toString(), md5Of("the file each case changes"));
        QCOMPARE(target->state, quint8(StateDone));

        f.change(Change::Rewrite);
        VerificationSession quick(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Quick);
        quick.add(verify(f.catalogue, VerifyMode::Quick).results);
        // The record's size, date and exact time are saved before the quick update, to show that
        // it changes none of them.
        const qint64 size = target->size;
        const double date = target->fileDate;
        const qint64 exactTime = target->exactTime;
        NoQueue queue;
        const VerificationSession::Applied applied = quick.updateModified(queue);
        QCOMPARE(applied.changed, 0);
        // A quick run read no content, so updateModified changes no record. It queues the record
        // instead, marking it StatePending but keeping its old digest.
        QCOMPARE(applied.queued, 1);
        QCOMPARE(target->size, size);
        QCOMPARE(target->fileDate, date);
        QCOMPARE(target->exactTime, exactTime);
        QCOMPARE(target->md5.toString(), md5Of("the file each case changes"));
        QCOMPARE(target->state, quint8(StatePending));
        QCOMPARE(queue.queued, std::vector<FileDat *>{target});

        // A real DigestQueue reads the file and stores size, date, exact time and digest together.
        // The 29 bytes are the length of "rewritten, longer than before".
        DigestQueue digests(f.catalogue);
        QSignalSpy drained(&digests, &DigestQueue::drained);
        digests.enqueue(target);
        digests.start();
        QVERIFY(drained.wait(60000));
        const std::optional<RegularFileFacts> facts = regularFileFacts(f.target());
        QCOMPARE(target->size, qint64(29));
        QCOMPARE(target->fileDate, facts->date);
        QCOMPARE(target->exactTime, facts->exactTime);
        QCOMPARE(target->md5.toString(), md5Of("rewritten, longer than before"));
        QCOMPARE(target->state, quint8(StateDone));
    }

    // An update stopped before its digest came keeps the record as it was: its digest is never
    // cleared ahead of the new one, whether the digest being read or one still waiting stops.
    void anUpdateStoppedKeepsTheDigests()
    {
        // Two files are rewritten, so the quick update queues two records.
        Fixture f;
        writeFile(f.root + u"/keep.txt"_s, "kept no longer, grown");
        f.change(Change::Rewrite);
        VerificationSession quick(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Quick);
        quick.add(verify(f.catalogue, VerifyMode::Quick).results);
        DigestQueue digests(f.catalogue);
        // The first digest is held at its start until the queue gives it up.
        digests.worker().setGate([](const std::atomic<bool> &stopRequested) {
            while (!stopRequested)
                QThread::msleep(1);
        });
        QCOMPARE(quick.updateModified(digests).queued, 2);
        QSignalSpy started(&digests, &DigestQueue::started);
        digests.start();
        QVERIFY(started.wait(60000));
        // The started signal carries the record now being digested, which must be in
        // StateComputing.
        FileDat *reading = started.first().first().value<FileDat *>();
        QCOMPARE(reading->state, quint8(StateComputing));
        // Stops the digest being read first, then the queue, so both the digest in progress and
        // the one still waiting are given up.
        digests.stopCurrent();
        digests.stop();
        const std::atomic<bool> noStop{false};
        for (FileDat *record : {f.record(u"keep.txt"_s), f.record(u"target.txt"_s)}) {
            QCOMPARE(record->state, quint8(StatePending));
            QVERIFY(!record->md5.isEmpty());
        }
        QCOMPARE(f.record(u"keep.txt"_s)->md5.toString(), md5Of("kept as it was"));
        QCOMPARE(f.record(u"target.txt"_s)->md5.toString(), md5Of("the file each case changes"));
    }

    // A record that waits for a new digest keeps its own when its file, of the size and date it
    // knows, has another: damage in place never replaces the digest it is to be restored by.
    void theDigestQueueNeverStoresDamage_data()
    {
        // The row without an exact time leaves the queue only the date to judge by.
        QTest::addColumn<bool>("exactTimeKnown");
        QTest::newRow("exact time") << true;
        QTest::newRow("an older catalogue's date alone") << false;
    }
    void theDigestQueueNeverStoresDamage()
    {
        QFETCH(bool, exactTimeKnown);
        Fixture f;
        FileDat *target = f.record(u"target.txt"_s);
        FileDat *keep = f.record(u"keep.txt"_s);
        // NoExactTime is set directly on the record, so the queue sees only the record's date.
        if (!exactTimeKnown)
            target->exactTime = NoExactTime;
        const QString good = target->md5.toString();
        QVERIFY(damageKeepingSizeAndTime(f.target()));
        DigestQueue digests(f.catalogue);
        QSignalSpy corrupted(&digests, &DigestQueue::corrupted);
        QSignalSpy drained(&digests, &DigestQueue::drained);
        // Both records wait for a new digest. keep.txt is untouched and must come back with the
        // same digest; target.txt must keep its own digest, and the corrupted signal must name
        // only target.txt.
        for (FileDat *record : {target, keep}) {
            f.catalogue.setRecordState(record, StatePending);
            digests.enqueue(record);
        }
        digests.start();
        QVERIFY(drained.wait(60000));
        QCOMPARE(target->md5.toString(), good);
        QCOMPARE(target->state, quint8(StateDone));
        QCOMPARE(corrupted.size(), 1);
        QCOMPARE(corrupted.first().first().value<FileDat *>(), target);
        QCOMPARE(keep->md5.toString(), md5Of("kept as it was"));
        QCOMPARE(keep->state, quint8(StateDone));
    }

    // A record that was not found corrupted is not changed by acceptCorrupted. Accepting the named
    // corrupted record replaces its digest with that of the file's current bytes.
    void corruptedAcceptedOnlyWhenNamed()
    {
        Fixture f;
        f.change(Change::FlipBytes);
        FileDat *target = f.record(u"target.txt"_s);
        const QString stored = target->md5.toString();
        VerificationSession results(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        results.add(verify(f.catalogue, VerifyMode::Full).results);
        QCOMPARE(results.acceptCorrupted(f.record(u"keep.txt"_s)).changed, 0);
        QCOMPARE(target->md5.toString(), stored);
        QCOMPARE(results.acceptCorrupted(target).changed, 1);
        QFile file(f.target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(target->md5.toString(), md5Of(file.readAll()));
    }

    // A record disposed of while the job runs loses its results; one changed meanwhile is left alone.
    void recordsGoneOrChangedMeanwhile()
    {
        // The snapshot is taken before the changes made while the job runs. The target is disposed
        // of and keep.txt's digest is cleared after the job has started.
        Fixture f;
        f.change(Change::Delete);
        writeFile(f.root + u"/keep.txt"_s, "kept no longer, grown");
        const SharedSnapshot snapshot = snapshotRecords(f.catalogue, nullptr);
        VerificationSession results(f.catalogue, snapshot, VerifyMode::Full);
        JobRunner job(std::make_unique<Verification>(snapshot, VerifyMode::Full));
        QSignalSpy finished(&job, &JobRunner::finished);
        job.start();
        f.catalogue.disposeRecords({f.record(u"target.txt"_s)});
        FileDat *keep = f.record(u"keep.txt"_s);
        f.catalogue.setRecordDigest(keep, QString(), StatePending);
        QVERIFY(finished.wait(60000));
        results.add(takeAll(job));
        // The disposed target's missing result is dropped, while keep.txt's modified result is
        // kept.
        QCOMPARE(f.describe(results.results()), (QStringList{u"modified keep.txt"_s, u"ok other/x.txt"_s}));
        NoQueue queue;
        // keep.txt has changed since the snapshot, so the update leaves it alone. It keeps the
        // empty digest and the 14-byte size of "kept as it was".
        const VerificationSession::Applied applied = results.updateModified(queue);
        QCOMPARE(applied.changed, 0);
        QCOMPARE(applied.leftAlone, 1);
        QVERIFY(keep->md5.isEmpty());
        QCOMPARE(keep->size, qint64(14));
        QCOMPARE(results.markMissing().changed, 0);
    }

    // A session reads on a thread of its own: what it finds is handed out and kept to apply, each
    // result names the record as the snapshot saw it, even once it is gone, and a record disposed
    // of meanwhile takes its results along. A check of disk files keeps nothing to apply.
    void aSessionKeepsWhatItFoundToApply()
    {
        // Deleting the target gives the session a missing result to keep and later to lose.
        Fixture f;
        f.change(Change::Delete);
        FileDat *target = f.record(u"target.txt"_s);
        VerificationSession session(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        QSignalSpy finished(&session.runner(), &JobRunner::finished);
        session.runner().start();
        QVERIFY(finished.wait(60000));
        const std::vector<VerifyResult> found = session.takeFound();
        QCOMPARE(f.describe(found), (QStringList{u"missing sub/target.txt"_s, u"ok keep.txt"_s, u"ok other/x.txt"_s}));
        QCOMPARE(f.describe(session.results()), f.describe(found));
        QCOMPARE(session.pending(VerifyOutcome::Missing), 1);
        // isGone is false while the record still exists in the catalogue.
        QVERIFY(!session.isGone(target));

        f.catalogue.disposeRecords({target});
        QVERIFY(session.isGone(target));
        QCOMPARE(session.pending(VerifyOutcome::Missing), 0);
        // storedOf still gives the record as the snapshot saw it after the record itself is gone.
        QCOMPARE(session.storedOf(target)->name, u"target.txt"_s);
        QCOMPARE(session.markMissing().changed, 0);

        // A session built from a list of folders checks disk files against the catalogue. It finds
        // the two catalogued files still on disk but keeps nothing to apply.
        VerificationSession check(f.catalogue, QStringList{f.root});
        QSignalSpy checked(&check.runner(), &JobRunner::finished);
        check.runner().start();
        QVERIFY(checked.wait(60000));
        QCOMPARE(check.takeFound().size(), size_t(2));
        QVERIFY(check.results().empty());
        QCOMPARE(check.pending(VerifyOutcome::Catalogued), 0);
    }

    // A record whose disk is known and not connected is not looked at, whatever its disk's mount
    // point holds now (nothing, or another disk with the same label): never missing, no new files
    // found there, nothing applied to it, and no complete verification noted for its disk.
    void offlineRecordsAreNeverMissing_data()
    {
        QTest::addColumn<VerifyMode>("mode");
        QTest::addColumn<bool>("otherDiskThere");
        QTest::newRow("full, nothing mounted") << VerifyMode::Full << false;
        QTest::newRow("full, another disk at its mount point") << VerifyMode::Full << true;
        QTest::newRow("quick, nothing mounted") << VerifyMode::Quick << false;
        QTest::newRow("quick, another disk at its mount point") << VerifyMode::Quick << true;
    }
    // putOnDisk gives the stick the tree itself as its last mount point. The table never lists its
    // identity; one row may list another disk with the same label at that place. The target is
    // deleted and a file added beforehand, yet the run must report nothing but "offline".
    void offlineRecordsAreNeverMissing()
    {
        QFETCH(VerifyMode, mode);
        QFETCH(bool, otherDiskThere);
        Fixture f;
        const Disk::Number stick = putOnDisk(f, u"AAAA"_s, f.root);
        f.change(Change::Delete);
        f.change(Change::AddFile);
        std::vector<Mounted> table{systemDisk};
        if (otherDiskThere)
            table.push_back({f.root, u"/dev/sdy1"_s, u"ext4"_s, u"BBBB"_s, u"STICK"_s});
        const TableDiskSystem system(table);
        const DiskLocator locator(system);

        VerificationSession session(f.catalogue, snapshotRecords(f.catalogue, nullptr, &locator), mode);
        const std::vector<VerifyResult> found = readToEnd(session);
        QCOMPARE(whereLookedAt(f, found).join(u"|"_s),
                 (QStringList{u"offline keep.txt"_s, u"offline other/x.txt"_s, u"offline sub/target.txt"_s}).join(u"|"_s));
        const DiskTally &tally = session.verification()->disks().at(stick);
        QCOMPARE(tally.offline, 3);
        QCOMPARE(tally.disk.disk.displayName(), u"STICK"_s);
        // The total counts only files that will be read, so every record being offline gives zero.
        QCOMPARE(session.runner().progress().filesTotal, 0); // nothing to read

        NoQueue queue;
        QCOMPARE(session.markMissing().changed, 0);
        QCOMPARE(session.updateModified(queue).changed, 0);
        QCOMPARE(session.moveMoved(queue).changed, 0);
        QCOMPARE(session.addNew(queue).changed, 0);
        // The offline results are kept as found, but none of the apply commands acts on them.
        QCOMPARE(session.pending(VerifyOutcome::Offline), 3); // kept, but no command takes them
        for (FileDat *record : f.records())
            QCOMPARE(record->state, quint8(StateDone));
        QCOMPARE(f.records().size(), size_t(3));
        QCOMPARE(session.noteCompleteDiskVerifications(QDateTime::currentDateTimeUtc()), 0);
        QVERIFY(!f.catalogue.shelf().find(stick)->lastVerification.when.isValid());

        // The report doubles each quotation mark inside a quoted field, so the label appears
        // between doubled quotes.
        const QString report = QString::fromUtf8(verificationReport({reportRowOf(found.front(), session.storedOf(found.front().record), {})}));
        QVERIFY2(report.contains(u"disk \"\"STICK\"\" is not connected"_s), qPrintable(report));
    }

    // A disk mounted at another place than its records' real paths say is read there: its files,
    // its new and moved files; new files join the catalogue folders of their neighbours; a full
    // run over every record of the disk is noted as its last complete verification.
    void aDiskMountedElsewhereIsReadThere_data()
    {
        QTest::addColumn<VerifyMode>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("full") << VerifyMode::Full
                              << QStringList{u"moved sub/renamed.txt"_s, u"new sub/fresh.txt"_s, u"ok keep.txt"_s,
                                             u"ok other/x.txt"_s};
        QTest::newRow("quick") << VerifyMode::Quick
                               << QStringList{u"moved sub/renamed.txt"_s, u"new sub/fresh.txt"_s,
                                              u"unchanged keep.txt"_s, u"unchanged other/x.txt"_s};
    }
    void aDiskMountedElsewhereIsReadThere()
    {
        QFETCH(VerifyMode, mode);
        QFETCH(QStringList, expected);
        Fixture f;
        // A last mount point where nothing is mounted, so the disk can only be found by its
        // identity in the table, mounted at the tree.
        const QString lastSeen = u"/media/sumvane-test-stick-gone"_s;
        const Disk::Number stick = putOnDisk(f, u"AAAA"_s, lastSeen);
        f.change(Change::Rename);
        f.change(Change::AddFile);
        const TableDiskSystem system({systemDisk, {f.root, u"/dev/sdx1"_s, u"ext4"_s, u"AAAA"_s, u"STICK"_s}});
        const DiskLocator locator(system);

        VerificationSession session(f.catalogue, snapshotRecords(f.catalogue, nullptr, &locator), mode);
        const std::vector<VerifyResult> found = readToEnd(session);
        QCOMPARE(whereLookedAt(f, found).join(u"|"_s), expected.join(u"|"_s));
        const DiskTally &tally = session.verification()->disks().at(stick);
        // All three records count as read elsewhere than their real paths say, none as offline,
        // and the tally gives the mount point where the disk was actually found.
        QCOMPARE(tally.elsewhere, 3);
        QCOMPARE(tally.offline, 0);
        QCOMPARE(tally.disk.mountPoint, f.root);
        const auto ok = std::find_if(found.begin(), found.end(),
                                     [](const VerifyResult &r) { return r.path.endsWith(u"/keep.txt"_s); });
        const ReportRow row = reportRowOf(*ok, session.storedOf(ok->record), {});
        // The report row still shows the record's own real path below lastSeen, while the report
        // text names the place where it was read.
        QCOMPARE(row.realFile, lastSeen + u"/keep.txt"_s); // what the record says
        QVERIFY(QString::fromUtf8(verificationReport({row})).contains(u"read on disk \"\"STICK\"\" at "_s + f.root));

        // Only a full run over every record of the disk is noted. The renamed record counts as
        // missing at its own place, which gives 2 ok and 1 missing.
        const int noted = session.noteCompleteDiskVerifications(QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
        const DiskVerification &verified = f.catalogue.shelf().find(stick)->lastVerification;
        if (mode == VerifyMode::Full) {
            QCOMPARE(noted, 1);
            QCOMPARE(verified.when, QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
            QCOMPARE(verified.ok, 2);
            QCOMPARE(verified.missing, 1); // not at its place: it moved
            QCOMPARE(verified.corrupted + verified.modified, 0);
        } else {
            QCOMPARE(noted, 0); // a quick check reads no content
            QVERIFY(!verified.when.isValid());
        }

        NoQueue queue;
        // Applying works on the paths where the disk was read: the moved record gets the path
        // below the tree, and the new file joins its neighbour's sub folder.
        QCOMPARE(session.moveMoved(queue).changed, 1);
        QCOMPARE(f.record(u"renamed.txt"_s)->filePath(), f.root + u"/sub/renamed.txt"_s);
        QCOMPARE(session.addNew(queue).changed, 1);
        QCOMPARE(Catalogue::folderPath(f.record(u"fresh.txt"_s)->folder), u"tree\\sub\\"_s);
    }

    // Only a run over every record of a disk is its complete verification.
    void aPartOfADiskIsNoCompleteVerification()
    {
        // The first session reads only the sub folder's one record of the disk, which is not a
        // complete verification.
        Fixture f;
        const Disk::Number stick = putOnDisk(f, u"AAAA"_s, f.root);
        const TableDiskSystem system({systemDisk, {f.root, u"/dev/sdx1"_s, u"ext4"_s, u"AAAA"_s, u"STICK"_s}});
        const DiskLocator locator(system);
        const Folder *sub = f.record(u"target.txt"_s)->folder;
        VerificationSession part(f.catalogue, snapshotRecords(f.catalogue, sub, &locator), VerifyMode::Full);
        QCOMPARE(whereLookedAt(f, readToEnd(part)), QStringList{u"ok sub/target.txt"_s});
        QCOMPARE(part.noteCompleteDiskVerifications(QDateTime::currentDateTimeUtc()), 0);
        QVERIFY(!f.catalogue.shelf().find(stick)->lastVerification.when.isValid());

        // recordsOnDisk keeps from a whole snapshot only the records of one disk number; a number
        // that no record has gives an empty list.
        const SharedSnapshot whole = snapshotRecords(f.catalogue, nullptr, &locator);
        QCOMPARE(recordsOnDisk(whole, stick)->size(), size_t(3));
        QVERIFY(recordsOnDisk(whole, Disk::Number(stick + 1))->empty());
        VerificationSession all(f.catalogue, recordsOnDisk(whole, stick), VerifyMode::Full);
        QCOMPARE(readToEnd(all).size(), size_t(3));
        QCOMPARE(all.noteCompleteDiskVerifications(QDateTime::currentDateTimeUtc()), 1);
        QCOMPARE(f.catalogue.shelf().find(stick)->lastVerification.ok, 3);
    }

    // Each run leaves in the record when its file was last found good, and what was found wrong
    // since the first run that found it so, applied or not; what tells nothing keeps what was known.
    void recordsRememberWhatWasFound_data()
    {
        QTest::addColumn<Change>("change");
        // findingBefore is set with findingSince 300 when it is not FindingNone and 0 otherwise;
        // confirmedAt is always 500.
        QTest::addColumn<int>("findingBefore"); // of an earlier run, since 300; confirmed at 500
        QTest::addColumn<QString>("afterFirst"); // "confirmed finding since", the first run at 1000
        QTest::addColumn<QString>("afterSecond"); // the second run at 2000
        // The memory string reads "confirmedAt finding findingSince". Going by the rows, finding 1
        // is missing and 2 is corrupted.
        QTest::newRow("ok") << Change::None << int(FindingNone) << u"1000 0 0"_s << u"2000 0 0"_s;
        QTest::newRow("ok again") << Change::None << int(FindingMissing) << u"1000 0 0"_s << u"2000 0 0"_s;
        QTest::newRow("corrupted") << Change::FlipBytes << int(FindingNone) << u"500 2 1000"_s << u"500 2 1000"_s;
        QTest::newRow("missing") << Change::Delete << int(FindingNone) << u"500 1 1000"_s << u"500 1 1000"_s;
        // A missing record found missing again keeps the earlier findingSince of 300, not the
        // run's own time.
        QTest::newRow("missing still") << Change::Delete << int(FindingMissing) << u"500 1 300"_s << u"500 1 300"_s;
        // Missing before and corrupted now is another finding, so findingSince starts again at
        // this run's time.
        QTest::newRow("missing, now corrupted") << Change::FlipBytes << int(FindingMissing) << u"500 2 1000"_s
                                                << u"500 2 1000"_s;
        QTest::newRow("moved away") << Change::MoveAway << int(FindingNone) << u"500 1 1000"_s << u"500 1 1000"_s;
        // Modified is not found good, so confirmedAt stays 500, and the earlier missing finding is
        // cleared.
        QTest::newRow("missing, now modified") << Change::Rewrite << int(FindingMissing) << u"500 0 0"_s
                                               << u"500 0 0"_s;
        // "digested" tells nothing about the content being wrong, so the earlier corrupted finding
        // and its time are kept.
        QTest::newRow("digest cleared") << Change::ClearDigest << int(FindingCorrupted) << u"500 2 300"_s
                                        << u"500 2 300"_s;
    }
    void recordsRememberWhatWasFound()
    {
        QFETCH(Change, change);
        QFETCH(int, findingBefore);
        QFETCH(QString, afterFirst);
        QFETCH(QString, afterSecond);
        Fixture f;
        FileDat *target = f.record(u"target.txt"_s);
        f.catalogue.setRecordVerification(target, 500, quint8(findingBefore), findingBefore ? 300 : 0);
        f.change(change);
        const auto memory = [&] {
            return u"%1 %2 %3"_s.arg(target->confirmedAt).arg(target->finding).arg(target->findingSince);
        };
        // Each pass uses a new session whose clock says now. A finding that holds must keep the
        // time of the first run that found it, while keep.txt is confirmed at each run's time.
        for (const auto &[now, expected] : {std::pair{1000, afterFirst}, std::pair{2000, afterSecond}}) {
            VerificationSession session(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
            session.setClock([now] { return qint64(now); });
            readToEnd(session);
            QCOMPARE(memory(), expected);
            QCOMPARE(f.record(u"keep.txt"_s)->confirmedAt, quint32(now));
        }
    }

    // Applying what was found leaves the record confirmed when its digest is what its file holds.
    void applyingConfirms()
    {
        // The run at 1000 records the corrupted finding. Accepting it at 1500 confirms the record
        // at that time and clears both the finding and findingSince.
        Fixture f;
        f.change(Change::FlipBytes);
        FileDat *target = f.record(u"target.txt"_s);
        VerificationSession session(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        session.setClock([] { return qint64(1000); });
        readToEnd(session);
        QCOMPARE(target->finding, quint8(FindingCorrupted));
        session.setClock([] { return qint64(1500); });
        QCOMPARE(session.acceptAllCorrupted().changed, 1);
        QCOMPARE(target->confirmedAt, quint32(1500));
        QCOMPARE(target->finding, quint8(FindingNone));
        QCOMPARE(target->findingSince, quint32(0));
    }

    // A stopped run keeps in the records what it confirmed before the stop, and nothing more.
    void aStoppedRunKeepsItsConfirmations()
    {
        // The gate sees progress after each file and asks for a stop once one file is done. The
        // stop comes between files, so exactly one record is confirmed.
        Fixture f;
        VerificationSession session(f.catalogue, snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        session.setClock([] { return qint64(1000); });
        session.runner().setGate([&](const VerifyProgress &progress, const std::atomic<bool> &) {
            if (progress.filesDone == 1)
                session.runner().stop();
        });
        QSignalSpy finished(&session.runner(), &JobRunner::finished);
        session.runner().start();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        const std::vector<VerifyResult> found = session.takeFound();
        QCOMPARE(found.size(), size_t(1));
        QStringList confirmed;
        for (const FileDat *record : f.records())
            confirmed << record->name + u' ' + QString::number(record->confirmedAt);
        confirmed.sort();
        const QString first = static_cast<const FileDat *>(found.front().record)->name;
        QStringList expected;
        // Only the record whose result came first carries the clock's 1000; the other two stay at
        // 0.
        for (const QString &name : {u"keep.txt"_s, u"target.txt"_s, u"x.txt"_s})
            expected << name + (name == first ? u" 1000"_s : u" 0"_s);
        QCOMPARE(confirmed, expected);
    }

    // Which records a slice reads, in which order, and how many it leaves: with a clock that
    // runs a minute for every file read.
    void slicesReadOldestFirstWithinTheirBudget_data()
    {
        // bytes and seconds of -1 mean no limit of that kind. Oldest first orders by confirmation
        // time, with 0 (never) first and ties in catalogue order.
        QTest::addColumn<QString>("confirmed"); // when each record was last confirmed; 0 never
        QTest::addColumn<bool>("oldestFirst");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<qint64>("left");
        // The files hold 14 (keep), 21 (x) and 26 (target) bytes.
        const QString dates = u"keep=300 x=0 target=100"_s;
        QTest::newRow("whole, catalogue order") << dates << false << qint64(-1) << qint64(-1)
                                                << QStringList{u"keep.txt"_s, u"x.txt"_s, u"target.txt"_s} << qint64(0);
        QTest::newRow("whole, oldest first") << dates << true << qint64(-1) << qint64(-1)
                                             << QStringList{u"x.txt"_s, u"target.txt"_s, u"keep.txt"_s} << qint64(0);
        QTest::newRow("ties in catalogue order") << u"keep=100 x=0 target=0"_s << true << qint64(-1) << qint64(-1)
                                                 << QStringList{u"x.txt"_s, u"target.txt"_s, u"keep.txt"_s} << qint64(0);
        // Oldest first reads x (21) then target (26): 47 bytes fit exactly, and keep (14) would go
        // beyond.
        QTest::newRow("bytes: two fit exactly") << dates << true << qint64(47) << qint64(-1)
                                                << QStringList{u"x.txt"_s, u"target.txt"_s} << qint64(1);
        // 46 leaves no room for target after x's 21 bytes, so reading stops there.
        QTest::newRow("bytes: one short of two") << dates << true << qint64(46) << qint64(-1)
                                                 << QStringList{u"x.txt"_s} << qint64(2);
        // The first record is read even when it alone is larger than the budget.
        QTest::newRow("bytes: the first is larger") << dates << true << qint64(5) << qint64(-1)
                                                    << QStringList{u"x.txt"_s} << qint64(2);
        // In catalogue order keep's 14 bytes fit, but x's 21 would make 35, which is more than 30,
        // so reading stops. target is not tried although it comes later.
        QTest::newRow("bytes: stops at the first that does not fit") << dates << false << qint64(30) << qint64(-1)
                                                                     << QStringList{u"keep.txt"_s} << qint64(2);
        QTest::newRow("bytes: all fit") << dates << true << qint64(1000) << qint64(-1)
                                        << QStringList{u"x.txt"_s, u"target.txt"_s, u"keep.txt"_s} << qint64(0);
        // The clock moves 60 seconds per file. After two files 120 seconds have passed, which is
        // not less than a 120-second budget, so reading stops.
        QTest::newRow("time: two minutes") << dates << true << qint64(-1) << qint64(120)
                                           << QStringList{u"x.txt"_s, u"target.txt"_s} << qint64(1);
        // After two files 120 of 121 seconds are used, so the third file is still begun.
        QTest::newRow("time: just over two minutes") << dates << true << qint64(-1) << qint64(121)
                                                     << QStringList{u"x.txt"_s, u"target.txt"_s, u"keep.txt"_s}
                                                     << qint64(0);
        // The first file is read at 0 seconds used; after it 60 seconds have passed, more than the
        // budget of 1.
        QTest::newRow("time: a second") << dates << false << qint64(-1) << qint64(1)
                                        << QStringList{u"keep.txt"_s} << qint64(2);
    }
    void slicesReadOldestFirstWithinTheirBudget()
    {
        QFETCH(QString, confirmed);
        QFETCH(bool, oldestFirst);
        QFETCH(qint64, bytes);
        QFETCH(qint64, seconds);
        QFETCH(QStringList, read);
        QFETCH(qint64, left);
        Fixture f;
        // Each item "name=time" sets that record's confirmation time; ".txt" is added to the name.
        for (const QString &item : confirmed.split(u' ')) {
            const QStringList parts = item.split(u'=');
            f.catalogue.setRecordVerification(f.record(parts[0] + u".txt"_s), parts[1].toUInt(), FindingNone, 0);
        }
        qint64 now = 5000;
        Verification verification(snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
        // The slice is given in order: oldest first, bytes, seconds, then the clock. The clock
        // reads now, which the found hook advances.
        verification.setSlice({oldestFirst, bytes, seconds, [&] { return now; }});
        QStringList names;
        DiskReading::Hooks hooks;
        hooks.found = [&](VerifyResult &&result) {
            // Nothing on disk changed, so every record read must be ok.
            QCOMPARE(result.outcome, VerifyOutcome::Ok);
            names << static_cast<const FileDat *>(result.record)->name;
            now += 60;
        };
        const std::atomic<bool> noStop{false};
        QVERIFY(verification.run(hooks, noStop));
        QCOMPARE(names, read);
        QCOMPARE(verification.notReached(), left);
    }

    // A slice that its budget ends looks for no new files: the record whose file moved away is
    // missing; one that reached every record finds it moved, and the new file.
    void aSliceCutShortLooksForNoNewFiles()
    {
        // keep and x were confirmed at 100 and target never, so target comes first. With 30 bytes,
        // the missing target's 26 leave no room for keep's 14, the slice ends, and no new files
        // are looked for. With 1000 bytes every record is reached.
        for (const auto &[bytes, expected] :
             {std::pair{qint64(30), QStringList{u"missing sub/target.txt"_s}},
              std::pair{qint64(1000), QStringList{u"moved sub/target.txt -> other/target.txt"_s, u"new sub/fresh.txt"_s,
                                                  u"ok keep.txt"_s, u"ok other/x.txt"_s}}}) {
            Fixture f;
            f.change(Change::MoveAway);
            f.change(Change::AddFile);
            f.catalogue.setRecordVerification(f.record(u"keep.txt"_s), 100, FindingNone, 0);
            f.catalogue.setRecordVerification(f.record(u"x.txt"_s), 100, FindingNone, 0);
            Verification verification(snapshotRecords(f.catalogue, nullptr), VerifyMode::Full);
            VerifySlice slice;
            slice.oldestFirst = true;
            slice.bytes = bytes;
            verification.setSlice(slice);
            QCOMPARE(f.describe(runToEnd(verification).results), expected);
        }
    }

    void budgets_data()
    {
        QTest::addColumn<QString>("text");
        // -1 in a column means that kind of limit is not set.
        QTest::addColumn<qint64>("bytes"); // -2: no budget at all
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("bytes") << u"700"_s << qint64(700) << qint64(-1);
        QTest::newRow("KiB") << u"3K"_s << qint64(3072) << qint64(-1);
        QTest::newRow("MiB") << u"2M"_s << qint64(2) * 1024 * 1024 << qint64(-1);
        // Size units count in powers of 1024: G is 2 to the 30th, T is 2 to the 40th.
        QTest::newRow("GiB") << u"50G"_s << (qint64(50) << 30) << qint64(-1);
        QTest::newRow("TiB, a blank between") << u"1 T"_s << (qint64(1) << 40) << qint64(-1);
        QTest::newRow("seconds") << u"45s"_s << qint64(-1) << qint64(45);
        QTest::newRow("minutes") << u"90m"_s << qint64(-1) << qint64(5400);
        QTest::newRow("minutes, long") << u"5min"_s << qint64(-1) << qint64(300);
        QTest::newRow("hours") << u"2h"_s << qint64(-1) << qint64(7200);
        QTest::newRow("days, blanks around") << u" 1d "_s << qint64(-1) << qint64(86400);
        QTest::newRow("zero") << u"0G"_s << qint64(-2) << qint64(-2);
        QTest::newRow("no number") << u"G"_s << qint64(-2) << qint64(-2);
        // A fraction, a negative number, an unknown unit, a lower-case size unit and a zero budget
        // are all refused.
        QTest::newRow("fraction") << u"1.5h"_s << qint64(-2) << qint64(-2);
        QTest::newRow("negative") << u"-5h"_s << qint64(-2) << qint64(-2);
        QTest::newRow("unknown unit") << u"3w"_s << qint64(-2) << qint64(-2);
        QTest::newRow("lower-case size") << u"3g"_s << qint64(-2) << qint64(-2);
        // 9'000'000'000 times 2 to the 40th is about 9.9e21, more than a signed 64-bit number
        // holds, so the text is refused.
        QTest::newRow("beyond 64 bits") << u"9000000000T"_s << qint64(-2) << qint64(-2);
    }
    void budgets()
    {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        QFETCH(qint64, seconds);
        const std::optional<VerifySlice> slice = budgetOf(text);
        QCOMPARE(slice.has_value(), bytes != -2);
        if (!slice)
            return;
        QCOMPARE(slice->bytes, bytes);
        QCOMPARE(slice->seconds, seconds);
        // A parsed budget never asks for oldest first by itself.
        QVERIFY(!slice->oldestFirst);
    }

    // The tree is renamed as a whole and keep.txt then removed. The relocation from ".../su"
    // changes nothing, because "su" is not a whole folder name of "sub". The one to moved with a
    // trailing slash changes all three records, two of which exist at their new place.
    void relocating()
    {
        Fixture f;
        const QString moved = f.dir.filePath(u"elsewhere"_s);
        QVERIFY(QDir().rename(f.root, moved));
        QVERIFY(QFile::remove(moved + u"/keep.txt"_s));
        Folder *top = f.catalogue.rootFolders().front().get();
        QCOMPARE(Relocation(top, f.root + u"/su"_s, moved).preview(f.catalogue).changing, 0);
        const Relocation relocation(top, f.root, moved + u'/');
        const Relocation::Preview preview = relocation.preview(f.catalogue);
        QCOMPARE(preview.changing, 3);
        QCOMPARE(preview.existing, 2);
        // A preview changes nothing, so x.txt still has its old path until apply.
        QCOMPARE(f.record(u"x.txt"_s)->realPath, f.root + u"/other/"_s); // a preview changes nothing
        QCOMPARE(relocation.apply(f.catalogue), 3);
        QCOMPARE(f.record(u"x.txt"_s)->filePath(), moved + u"/other/x.txt"_s);
        // Updating root makes describe give paths relative to the new place.
        f.root = moved;
        QCOMPARE(f.describe(verify(f.catalogue, VerifyMode::Full).results),
                 (QStringList{u"missing keep.txt"_s, u"ok other/x.txt"_s, u"ok sub/target.txt"_s}));
    }
    // Limited to one disk, a relocation leaves the records of another disk that was mounted at
    // the same place as they are.
    void relocatingOneDisk()
    {
        // A null folder means the whole catalogue, and the disk number limits the relocation to
        // the first disk's two records. target.txt, on the second disk, keeps its old path.
        Fixture f;
        Disk stick;
        stick.identity.uuid = u"AAAA"_s;
        const Disk::Number first = f.catalogue.addDisk(stick);
        stick.identity.uuid = u"BBBB"_s;
        const Disk::Number second = f.catalogue.addDisk(stick);
        f.catalogue.setRecordDisk(f.record(u"x.txt"_s), first);
        f.catalogue.setRecordDisk(f.record(u"keep.txt"_s), first);
        f.catalogue.setRecordDisk(f.record(u"target.txt"_s), second);
        const QString moved = f.dir.filePath(u"elsewhere"_s);
        const Relocation relocation(nullptr, f.root, moved, first);
        QCOMPARE(relocation.preview(f.catalogue).changing, 2);
        QCOMPARE(relocation.apply(f.catalogue), 2);
        QCOMPARE(f.record(u"x.txt"_s)->realPath, moved + u"/other/"_s);
        // keep.txt lies in the top folder, so its new real path is the new place with a trailing
        // slash.
        QCOMPARE(f.record(u"keep.txt"_s)->realPath, moved + u'/');
        QCOMPARE(f.record(u"target.txt"_s)->realPath, f.root + u"/sub/"_s);
    }
    // Files checked against the whole catalogue by content, whatever their names.
    void checkingDiskFiles()
    {
        // A second record holds the same content as keep.txt under another name, so each copy
        // found lists both records as holders. "same size.txt" differs by one byte and is new;
        // "odd size.txt" matches no catalogued size.
        Fixture f;
        const QString elsewhere = f.dir.filePath(u"elsewhere"_s);
        writeFile(elsewhere + u"/copy of keep.txt"_s, "kept as it was");
        writeFile(elsewhere + u"/deep/twin.txt"_s, "kept as it was");
        writeFile(elsewhere + u"/same size.txt"_s, "kept as it wa!");
        writeFile(elsewhere + u"/odd size.txt"_s, "nothing like it");
        FileDat *keep = f.record(u"keep.txt"_s);
        NoQueue noQueue;
        FileDat second = *keep;
        second.name = u"second.txt"_s;
        f.catalogue.addRecord(keep->folder, second, noQueue);

        CatalogueCheck check(f.catalogue, {elsewhere});
        const Run run = runToEnd(check);
        QVERIFY(run.completed);
        QStringList lines;
        for (const VerifyResult &result : run.results) {
            QStringList holders;
            for (const FileDat *holder : result.holders)
                holders << holder->name;
            holders.sort();
            lines << QDir(elsewhere).relativeFilePath(result.path) + u": "_s
                    + verifyOutcomeName(result.outcome) + u' ' + holders.join(u',');
        }
        lines.sort();
        QCOMPARE(lines, (QStringList{u"copy of keep.txt: catalogued keep.txt,second.txt"_s,
                                     u"deep/twin.txt: catalogued keep.txt,second.txt"_s,
                                     u"odd size.txt: new "_s, u"same size.txt: new "_s}));
        QCOMPARE(check.summary().cataloguedFiles, 2);
        // 28 is twice the 14 bytes of "kept as it was". 29 is the 14 bytes of "same size.txt" plus
        // the 15 of "nothing like it".
        QCOMPARE(check.summary().cataloguedBytes, 28);
        QCOMPARE(check.summary().newFiles, 2);
        QCOMPARE(check.summary().newBytes, 29);
        // Only the three files of a catalogued size were read.
        QCOMPARE(run.progress.back().bytesTotal, 42);
        // All four files count as done, though only the three with a catalogued size (3 times 14,
        // which is 42 bytes) were read.
        QCOMPARE(run.progress.back().filesDone, 4);
    }

    // A report opened in a spreadsheet shows names that start like a formula as text.
    void reportShowsFormulasAsText()
    {
        // Fields that start with "=", "@" or "-" come out quoted with a leading apostrophe.
        // Quotation marks inside them are doubled, lines end in CR LF, and the empty columns
        // between realFile and reason stay empty.
        ReportRow row;
        row.outcome = VerifyOutcome::Missing;
        row.place = u"=HYPERLINK(\"x\")\\a"_s;
        row.realFile = u"@SUM(A1)"_s;
        row.reason = u"-1"_s;
        const QByteArray report = verificationReport({row});
        QVERIFY(report.endsWith("\r\nmissing,\"'=HYPERLINK(\"\"x\"\")\\a\",\"'@SUM(A1)\",,,,,,,,\"'-1\"\r\n"));
    }
};

// A main without a GUI application, since nothing here needs a window.
QTEST_GUILESS_MAIN(TestVerify)
#include "tst_verify.moc"
