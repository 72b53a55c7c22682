#include "catalogue/diskfolder.h"
#include "catalogue/support.h"
#include "digest/md5thread.h"
#include "formfixture.h"
#include "testfiles.h"
#include "ui/foldertreemodel.h"

#include <QAction>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Fixture : FormFixture
{
    QTemporaryDir disk;
    DigestGate gate; // digests wait, so the queue can be looked at as the command left it

    Fixture() { gate.install(form.get()); }

    QString make(const QString &relative, const QByteArray &content = "x")
    {
        return writeTestFile(disk.filePath(relative), content);
    }
    QString folder(const QString &relative)
    {
        QDir().mkpath(disk.filePath(relative));
        return disk.filePath(relative);
    }
    // Every catalogue folder with its records, in tree order.
    QStringList listing() const
    {
        QStringList lines;
        form->catalogue().forEachFolder([&](Folder *each) {
            QStringList names;
            for (const auto &record : each->records())
                names << record->name;
            lines << Catalogue::folderPath(each) + u": "_s + names.join(u',');
        });
        return lines;
    }
    void add(const QStringList &chosen)
    {
        prompts.answerChoice(chosen);
        button(u"AddFoldersBt"_s)->click();
    }
};

} // namespace

class TestAddFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // the skip setting goes to a test folder
        QCoreApplication::setOrganizationName(u"Sumvane"_s);
        QCoreApplication::setApplicationName(u"tst_addfolders"_s);
        QSettings().clear();
    }

    void cleanup() { QSettings().clear(); }

    void workedExample()
    {
        Fixture f;
        const QString a = f.make(u"Music/a.mp3"_s, "abc");
        f.make(u"Music/Rock/b.mp3"_s);
        f.folder(u"Music/Empty"_s);
        Folder *cd1 = f.form->catalogue().addFolder(f.form->catalogue().addFolder(nullptr, u"Backup"_s), u"CD1"_s);
        f.selectFolder(cd1);
        f.add({f.disk.filePath(u"Music"_s)});

        QCOMPARE(f.listing(), (QStringList{u"Backup\\: "_s, u"Backup\\CD1\\: "_s, u"Backup\\CD1\\Music\\: a.mp3"_s,
                                           u"Backup\\CD1\\Music\\Rock\\: b.mp3"_s}));
        Folder *music = cd1->child(0);
        const FileDat *record = music->records().front().get();
        QCOMPARE(record->realPath, f.disk.filePath(u"Music/"_s));
        QCOMPARE(record->size, 3);
        QCOMPARE(record->fileDate, getFileDateOf(a));
        QTRY_COMPARE(record->state, quint8(StateComputing)); // first in the queue, now being digested
        const FileDat *rock = music->child(0)->records().front().get();
        QCOMPARE(rock->state, quint8(StatePending));
        QCOMPARE(f.form->digestQueue().entries().size(), size_t(1));
        QCOMPARE(f.form->digestQueue().entries().front(), rock);
        QCOMPARE(f.form->currentFolder(), music); // the digest shows its folder
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        QVERIFY(!f.form->isBusy());
    }

    void withoutACurrentFolderDiskFoldersBecomeRoots()
    {
        Fixture f;
        f.make(u"one/Data/a"_s);
        f.make(u"two/Data/b"_s);
        f.make(u"three/data/c"_s);
        f.add({f.disk.filePath(u"one/Data"_s), f.disk.filePath(u"two/Data/"_s), f.disk.filePath(u"three/data"_s)});
        QCOMPARE(f.listing(), (QStringList{u"Data\\: a,b"_s, u"data\\: c"_s}));
        QCOMPARE(f.status(), u"读取 3 文件夹，请等待..."_s);
    }

    void aFolderWithoutFilesAddsNothing()
    {
        Fixture f;
        f.folder(u"empty/sub"_s);
        f.add({f.disk.filePath(u"empty"_s)});
        QVERIFY(!f.form->catalogue().hasFolders());
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        QCOMPARE(f.status(), u"读取 1 文件夹，请等待..."_s);
    }

    void cancelledPickerChangesNothing()
    {
        Fixture f;
        f.add({});
        QVERIFY(!f.form->catalogue().hasFolders());
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled());
    }

    void whatCountsAsAFile()
    {
        Fixture f;
        f.make(u"root/.hidden"_s);
        f.make(u"root/.secret/inside"_s);
        f.make(u"root/plain"_s);
        f.make(u"elsewhere/target"_s);
        QVERIFY(QFile::link(f.disk.filePath(u"elsewhere/target"_s), f.disk.filePath(u"root/link-to-file"_s)));
        QVERIFY(QFile::link(f.disk.filePath(u"elsewhere"_s), f.disk.filePath(u"root/link-to-folder"_s)));
        QVERIFY(mkfifo(QFile::encodeName(f.disk.filePath(u"root/pipe"_s)).constData(), 0600) == 0);
        const QStringList files = readDiskFolder(f.disk.filePath(u"root"_s));
        QStringList names;
        for (const QString &file : files)
            names << QDir(f.disk.filePath(u"root"_s)).relativeFilePath(file);
        names.sort();
        // Links are never listed: a file would otherwise be catalogued twice, and the link and
        // its target offered as duplicates of each other.
        QCOMPARE(names, (QStringList{u".hidden"_s, u".secret/inside"_s, u"plain"_s}));
    }

    // Each folder's entries come in name order, ignoring letter case first, whatever order the
    // file system keeps them in.
    void entriesComeInNameOrder()
    {
        Fixture f;
        for (const QString &name : {u"IMG_0010"_s, u"img_0003"_s, u"b"_s, u"IMG_0011"_s, u"a"_s, u"A"_s,
                                   u"Sub/z"_s, u"sub/y"_s, u"Sub/Y"_s})
            f.make(u"r/"_s + name);
        QStringList names;
        for (const QString &file : readDiskFolder(f.disk.filePath(u"r"_s)))
            names << QDir(f.disk.filePath(u"r"_s)).relativeFilePath(file);
        QCOMPARE(names, (QStringList{u"A"_s, u"a"_s, u"b"_s, u"img_0003"_s, u"IMG_0010"_s, u"IMG_0011"_s,
                                     u"Sub/Y"_s, u"Sub/z"_s, u"sub/y"_s}));
    }

    // Names that are not UTF-8 (GBK from Chinese Windows, Latin-1, a stray byte) are catalogued
    // under their best reading and digested from the real file. A folder whose name is not UTF-8
    // is left out and told, and the end of the digests does not hide that.
    void namesThatAreNotUtf8()
    {
        Fixture f;
        f.make(u"r/good"_s);
        const QByteArray root = QFile::encodeName(f.disk.filePath(u"r/"_s));
        const auto makeRaw = [](const QByteArray &path, bool folder) {
            if (folder)
                return ::mkdir(path.constData(), 0755) == 0;
            const int descriptor = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
            return descriptor >= 0 && ::write(descriptor, "x", 1) == 1 && ::close(descriptor) == 0;
        };
        QVERIFY(makeRaw(root + "\xB2\xE2\xCA\xD4.txt", false)); // 测试.txt in GBK
        QVERIFY(makeRaw(root + "caf\xE9.txt", false));
        QVERIFY(makeRaw(root + "bad\xFF", false));
        QVERIFY(makeRaw(root + "\xD5\xD5\xC6\xAC", true)); // 照片 in GBK, a folder
        QVERIFY(makeRaw(root + "\xD5\xD5\xC6\xAC/inside", false));

        const auto removeForeignNames = qScopeGuard([&] { std::filesystem::remove_all(root.toStdString()); });

        f.add({f.disk.filePath(u"r"_s)});
        const QString notice = u"已跳过 1 个名称无效的文件, 例如 "_s + f.disk.filePath(u"r/照片"_s);
        QCOMPARE(f.status(), notice);
        QCOMPARE(f.listing(), QStringList{u"r\\: badÿ,café.txt,good,测试.txt"_s});
        QTRY_VERIFY(f.form->digestQueue().isWorking());
        f.gate.released = true;
        QTRY_VERIFY(!f.form->digestQueue().isWorking());
        QCOMPARE(f.status(), u"操作完成; "_s + notice);
        const QString digestOfX = u"9dd4e461268c8034f5c8564e155c67a6"_s;
        f.form->catalogue().forEachFolder([&](Folder *folder) {
            for (const auto &record : folder->records())
                QCOMPARE(record->md5.toString(), digestOfX);
        });
    }

    // Nor are names the catalogue file cannot carry: control characters would come back as
    // other characters after a save. Tabs and line breaks it carries.
    void namesTheCatalogueCannotCarryAreSkipped()
    {
        Fixture f;
        f.make(u"r/tab\there"_s);
        f.make(u"r/bell\aname"_s);
        f.make(u"r/sub\x01folder/inside"_s);
        DiskReadProblems problems;
        const QStringList files = readDiskFolder(f.disk.filePath(u"r"_s), {}, &problems);
        const QStringList &skipped = problems.skippedNames;
        QCOMPARE(files, QStringList{f.disk.filePath(u"r/tab\there"_s)});
        QCOMPARE(skipped.size(), 2);
    }

    // The temporary files of saves cut short and the locks of held catalogues are no files of
    // the disk folder; names merely like them are.
    void workFilesOfCataloguesAreNotRead()
    {
        Fixture f;
        f.make(u"r/.cat.dat.sumvane-AbC123.tmp"_s);
        f.make(u"r/.cat.dat.sumvane.lock"_s);
        f.make(u"r/.hidden.tmp"_s);
        f.make(u"r/cat.dat.lock"_s);
        QStringList files = readDiskFolder(f.disk.filePath(u"r"_s));
        files.sort();
        QCOMPARE(files, (QStringList{f.disk.filePath(u"r/.hidden.tmp"_s), f.disk.filePath(u"r/cat.dat.lock"_s)}));
    }

    void breadthFirstOrder()
    {
        Fixture f;
        f.make(u"r/a/deep/x"_s);
        f.make(u"r/top"_s);
        f.make(u"r/b/y"_s);
        const QStringList files = readDiskFolder(f.disk.filePath(u"r"_s));
        QCOMPARE(files.size(), 3);
        QCOMPARE(files[0], f.disk.filePath(u"r/top"_s));
        QCOMPARE(files[2], f.disk.filePath(u"r/a/deep/x"_s));
    }

    void theSameFolderTwice()
    {
        Fixture f;
        f.make(u"d/a"_s);
        f.add({f.disk.filePath(u"d"_s), f.disk.filePath(u"d"_s)});
        QCOMPARE(f.listing(), QStringList{u"d\\: a,a"_s});
    }

    void namesHoldingBackslashesStayWhole()
    {
        Fixture f;
        f.make(u"x\\y/a"_s);
        Folder *base = f.form->catalogue().addFolder(nullptr, u"C:\\Backup"_s);
        f.selectFolder(base);
        f.add({f.disk.filePath(u"x\\y"_s)});
        QCOMPARE(base->childCount(), 1);
        QCOMPARE(base->child(0)->name(), u"x\\y"_s);
        QCOMPARE(base->child(0)->records().size(), size_t(1));
    }

    // What a disk keeps for itself is passed over, deep folders too, and counted in the status
    // line; with the option in the menu turned off everything is read, and that is remembered.
    void whatDisksKeepIsPassedOver_data()
    {
        QTest::addColumn<bool>("skipping");
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QString>("status");
        QTest::newRow("passed over") << true << QStringList{u"r\\: a.jpg"_s, u"r\\photos\\: b.jpg"_s}
                                     << u"已跳过 3 个系统文件或文件夹 (回收站、lost+found、Thumbs.db 等, 见选项菜单)"_s;
        QTest::newRow("turned off")
            << false
            << QStringList{u"r\\: a.jpg"_s, u"r\\photos\\: b.jpg,Thumbs.db"_s, u"r\\.Trash-1000\\: "_s,
                           u"r\\.Trash-1000\\files\\: old.jpg"_s}
            << u"读取 1 文件夹，请等待..."_s;
    }
    void whatDisksKeepIsPassedOver()
    {
        QFETCH(bool, skipping);
        QFETCH(QStringList, listing);
        QFETCH(QString, status);
        Fixture f;
        f.make(u"r/a.jpg"_s);
        f.make(u"r/photos/b.jpg"_s);
        f.make(u"r/photos/Thumbs.db"_s);
        f.make(u"r/.Trash-1000/files/old.jpg"_s);
        f.folder(u"r/lost+found"_s);
        auto *option = f.form->findChild<QAction *>(u"MorSkipsystem"_s);
        QVERIFY(option && option->isChecked());
        if (!skipping)
            option->trigger();
        f.add({f.disk.filePath(u"r"_s)});
        QCOMPARE(f.listing(), listing);
        QCOMPARE(f.status(), status);

        FormFixture next; // the next run of the program
        QCOMPARE(next.form->findChild<QAction *>(u"MorSkipsystem"_s)->isChecked(), skipping);
    }

    // The list is edited a pattern per line; a cancel keeps it, and an empty list brings the
    // system names back.
    void theSkipListIsEdited()
    {
        Fixture f;
        f.make(u"r/a.tmp"_s);
        f.make(u"r/Thumbs.db"_s);
        f.make(u"r/keep.txt"_s);
        auto *edit = f.form->findChild<QAction *>(u"MorEditskiplist"_s);
        QVERIFY(edit);
        f.prompts.answerInput(u"  *.TMP\n\n"_s);
        edit->trigger();
        f.prompts.answerInput(std::nullopt);
        edit->trigger();
        f.add({f.disk.filePath(u"r"_s)});
        QCOMPARE(f.listing(), QStringList{u"r\\: keep.txt,Thumbs.db"_s});
        QCOMPARE(f.status(), u"已跳过 1 个系统文件或文件夹 (回收站、lost+found、Thumbs.db 等, 见选项菜单)"_s);
        f.prompts.answerInput(QString());
        edit->trigger();
        const QString system = SkipList::systemPatterns().join(u'\n');
        QCOMPARE(f.prompts.initialTexts, (QStringList{system, u"*.TMP"_s, u"*.TMP"_s}));
        QCOMPARE(f.prompts.messages.last().kind, ScriptedPrompts::Kind::InputLines);
        f.prompts.answerInput(std::nullopt);
        edit->trigger();
        QCOMPARE(f.prompts.initialTexts.last(), system);
    }

    void chosenFolderNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"/media/Photos/2004"_s << u"2004"_s;
        QTest::newRow("trailing separator") << u"/media/Photos/2004/"_s << u"2004"_s;
        QTest::newRow("the root") << u"/"_s << u"/"_s;
    }
    void chosenFolderNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(diskFolderName(path), name);
    }
};

QTEST_MAIN(TestAddFolders)
#include "tst_addfolders.moc"
