/*
 * Tests the main form's MD5 commands: searching the catalogue for a typed digest, restarting
 * digests for every record, recalculating selected rows, and naming disks that are not connected
 * in the status line. The fixture writes records into a temporary directory, with a real file only
 * when content is given, and builds a shelf of disks whose connected ones are mounted at that
 * directory through a TableDiskSystem. Tests call the form's command handlers directly, then
 * compare the scripted prompt texts, record states, selection and status. A prompt's answer must
 * be queued before the command that asks for it.
 */
#include "formfixture.h"
#include "tablediskssystem.h"
#include "ui/filelistmodel.h"

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The digest the searched-for records hold; searchInput derives its 31- and 33-character inputs
// from it.
const QString EmptyMd5 = u"d41d8cd98f00b204e9800998ecf8427e"_s;

struct Fixture : FormFixture
{
    // Every record's realPath and every shelved disk's mountPoint point here, so a connected disk
    // is mounted exactly where the written files are.
    QTemporaryDir dir;

    // A record in the folder of the catalogue path; its real file exists when content is given.
    FileDat *addRecord(const QString &folderPath, const QString &name, const QString &md5,
                       std::optional<QByteArray> content = std::nullopt, bool withPath = true)
    {
        // Without content no file is written, so a record with a path but no file is one the
        // commands mark StateMissing.
        if (content) {
            QFile file(dir.filePath(name));
            // A short or failed write aborts the whole run rather than letting a test read a
            // half-made file.
            if (!file.open(QIODevice::WriteOnly) || file.write(*content) != content->size())
                qFatal("cannot write the fixture");
        }
        FileDat record;
        record.name = name;
        // With withPath false the path stays empty; restartAllReportsWhatItCouldNotQueue expects
        // such a record to stay StatePending and be counted as having no real path.
        record.realPath = withPath ? dir.path() + u'/' : QString();
        record.md5 = md5;
        // An empty digest makes the record pending, which is what restart-all looks for; a given
        // digest makes it done.
        record.state = md5.isEmpty() ? StatePending : StateDone;
        // Takes the last of the returned folder's records as the one just added.
        return form->addRecordAtPath(folderPath, record)->records().back().get();
    }
    // Queues the answer to the next input prompt; std::nullopt stands for cancelling it, as
    // searchCancelled uses.
    void answerSearch(std::optional<QString> code) { prompts.answerInput(std::move(code)); }

    // A disk of the shelf, and whether it is connected: then it is mounted where the files are.
    Disk::Number shelve(const QString &name, bool connected)
    {
        Disk disk;
        // The uuid is the name plus a suffix, and the mounted entry repeats it so the disk system
        // can match the shelved disk.
        disk.identity = {name + u"-UUID"_s, QString(), u"vfat"_s};
        disk.name = name;
        disk.mountPoint = dir.path();
        // Only connected disks get an entry; the list keeps growing, so the disk system rebuilt on
        // the next line holds every disk connected so far.
        if (connected)
            mounted.push_back({dir.path(), u"/dev/sdb1"_s, u"vfat"_s, disk.identity.uuid, QString()});
        workspace.setDiskSystem(std::make_unique<TableDiskSystem>(mounted));
        // The number the catalogue gives the disk, which the tests put on records.
        return form->catalogue().addDisk(disk);
    }
    std::vector<Mounted> mounted;
};

} // namespace

class TestDigestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchNeedsFolders()
    {
        Fixture f;
        f.form->morSearchmd5Click();
        QCOMPARE(f.prompts.messages,
                 (QList<ScriptedPrompts::Message>{{ScriptedPrompts::Kind::Error, u"无文件继续进行"_s}}));
    }

    void searchInput_data()
    {
        QTest::addColumn<QString>("input");
        // An empty message means the search is expected to find the record.
        QTest::addColumn<QString>("message"); // empty: found
        // Upper-case hex split by spaces is expected to match, so the input is normalised before
        // comparing.
        QTest::newRow("upper case in groups") << u"D41D8CD9 8F00B204 E9800998 ECF8427E"_s << QString();
        // Passes the length check yet matches nothing, so the not-found message follows the
        // prompt.
        QTest::newRow("32 characters, not hex") << u"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"_s << u"MD5 代码无法在效验值中找到."_s;
        QTest::newRow("31 characters") << EmptyMd5.left(31) << u"输入的代码不是 MD5 有效代码，请重试"_s;
        QTest::newRow("33 characters") << EmptyMd5 + u'0' << u"输入的代码不是 MD5 有效代码，请重试"_s;
    }
    void searchInput()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        Fixture f;
        // A record with another digest, so the match has to pick the target.
        f.addRecord(u"A\\"_s, u"other"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        FileDat *target = f.addRecord(u"B\\C\\"_s, u"empty"_s, EmptyMd5);
        f.answerSearch(input);
        f.form->morSearchmd5Click();

        // The code prompt always comes first; a failure adds exactly one message after it.
        QStringList expected{u"输入第一次查找的代码(32 十六进制代码)"_s};
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(f.prompts.texts(), expected);
        if (message.isEmpty()) {
            QCOMPARE(f.form->currentFolder(), target->folder);
            QVERIFY(f.tree()->isExpanded(f.tree()->currentIndex().parent()));
            const QModelIndexList rows = f.list()->selectionModel()->selectedRows();
            QCOMPARE(rows.size(), 1);
            QCOMPARE(f.listModel()->recordAt(rows.first().row()), target);
            QCOMPARE(f.list()->currentIndex().row(), rows.first().row());
            QVERIFY(f.list()->hasFocus());
        }
        // Whatever the outcome, the form must not be left busy with its buttons disabled.
        QVERIFY(!f.form->isBusy());
        QVERIFY(f.button(u"LoadMdRegBt"_s)->isEnabled());
    }

    // The found folder is shown, its ancestors opened; the folder itself stays as it was.
    void searchOpensOnlyTheAncestors()
    {
        Fixture f;
        FileDat *target = f.addRecord(u"B\\C\\"_s, u"empty"_s, EmptyMd5);
        f.addRecord(u"B\\C\\D\\"_s, u"below"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        // Everything is collapsed first so any expansion seen afterwards comes from the search.
        f.tree()->collapseAll();
        f.answerSearch(EmptyMd5);
        f.form->morSearchmd5Click();
        const QModelIndex found = f.tree()->currentIndex();
        QCOMPARE(f.form->currentFolder(), target->folder);
        QVERIFY(f.tree()->isExpanded(found.parent()));
        // The found folder has a subfolder, yet stays collapsed.
        QVERIFY(!f.tree()->isExpanded(found));
    }

    // Three records share the digest; the first in catalogue order wins over a later one in the
    // same folder and one in a later folder.
    void searchShowsTheFirstMatchInCatalogueOrder()
    {
        Fixture f;
        f.addRecord(u"A\\"_s, u"x"_s, u"900150983cd24fb0d6963f7d28e17f72"_s);
        FileDat *first = f.addRecord(u"A\\B\\"_s, u"first"_s, EmptyMd5);
        f.addRecord(u"A\\B\\"_s, u"second"_s, EmptyMd5);
        f.addRecord(u"C\\"_s, u"third"_s, EmptyMd5);
        f.answerSearch(EmptyMd5);
        f.form->morSearchmd5Click();
        QCOMPARE(f.listModel()->recordAt(f.list()->selectionModel()->selectedRows().first().row()), first);
    }

    void searchCancelled()
    {
        Fixture f;
        f.addRecord(u"A\\"_s, u"x"_s, EmptyMd5);
        f.answerSearch(std::nullopt);
        f.form->morSearchmd5Click();
        QCOMPARE(f.prompts.texts(), QStringList{u"输入第一次查找的代码(32 十六进制代码)"_s});
        // Cancelling selects no folder and shows no further message.
        QCOMPARE(f.form->currentFolder(), nullptr);
    }

    void restartAllWithoutRecords()
    {
        Fixture f;
        // A folder without records is not enough to run the command.
        f.form->catalogue().addFolder(nullptr, u"A"_s);
        f.form->morRestartallmd5Click();
        QCOMPARE(f.prompts.messages,
                 (QList<ScriptedPrompts::Message>{{ScriptedPrompts::Kind::Error, u"无文件进行"_s}}));
    }

    void restartAllWhenEverythingHasADigest()
    {
        Fixture f;
        f.addRecord(u"A\\"_s, u"x"_s, EmptyMd5);
        f.addRecord(u"A\\B\\"_s, u"y"_s, EmptyMd5);
        // The document is marked saved so a disabled Save button shows that nothing changed it.
        f.form->document().setModified(false); // as a saved catalogue
        f.form->morRestartallmd5Click();
        QCOMPARE(f.prompts.texts(), QStringList{u"MD5 代码一直在所有文件中计算 (2) 于效验值中."_s});
        // Lets any posted events run before the check.
        QTest::qWait(20);
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled()); // nothing was posted
    }

    void restartAllReportsWhatItCouldNotQueue()
    {
        Fixture f;
        f.addRecord(u"A\\"_s, u"done"_s, EmptyMd5);
        // Only this record has both a path and a real file, so only it can be digested.
        FileDat *pending = f.addRecord(u"A\\"_s, u"here"_s, QString(), QByteArray("abc"));
        FileDat *pathless = f.addRecord(u"A\\"_s, u"pathless"_s, QString(), std::nullopt, false);
        FileDat *gone = f.addRecord(u"B\\"_s, u"gone"_s, QString());
        f.form->digestQueue().stop(); // nothing runs yet: the queue empties
        f.form->morRestartallmd5Click();
        QCOMPARE(f.prompts.texts(),
                 QStringList{u"结果4 分析文件:\n\n1 由于没有真实文件路径，文件无法进行\n1 由于不存在而无法运行的文件做红色标记"_s});
        QCOMPARE(gone->state, quint8(StateMissing));
        QCOMPARE(pathless->state, quint8(StatePending));
        // Polled because the digest is computed after the command returns.
        QTRY_COMPARE(pending->state, quint8(StateDone));
        QCOMPARE(pending->md5.toString(), u"900150983cd24fb0d6963f7d28e17f72"_s);
    }

    // Files the digest commands miss on disks that are not connected are told once, when the
    // digests end: which disks to connect, each once, after what the commands always say. A disk
    // that is connected is not named.
    void theDigestCommandsNameTheDisksToConnectOnce()
    {
        Fixture f;
        // Three disks on the shelf, only Stick connected: Photos holds two missed files yet must
        // be named once, and Stick is never named though its lost file is missing.
        const Disk::Number photos = f.shelve(u"Photos 2019"_s, false);
        const Disk::Number scans = f.shelve(u"Scans"_s, false);
        const Disk::Number stick = f.shelve(u"Stick"_s, true);
        f.addRecord(u"A\\"_s, u"p1"_s, QString())->disk = photos;
        f.addRecord(u"A\\"_s, u"p2"_s, QString())->disk = photos;
        f.addRecord(u"A\\"_s, u"s1"_s, QString())->disk = scans;
        f.addRecord(u"A\\"_s, u"lost"_s, QString())->disk = stick;
        FileDat *here = f.addRecord(u"A\\"_s, u"here"_s, QString(), QByteArray("abc"));
        here->disk = stick;
        f.form->digestQueue().stop(); // nothing runs yet: the queue empties
        f.form->morRestartallmd5Click();
        // Four of the five records are missed; only here is queued.
        QCOMPARE(f.prompts.texts(), QStringList{u"结果5 分析文件:\n\n4 由于不存在而无法运行的文件做红色标记"_s});
        QTRY_COMPARE(here->state, quint8(StateDone));
        QTRY_COMPARE(f.status(), u"操作完成; 磁盘“Photos 2019”未连接; 磁盘“Scans”未连接"_s);

        // Told once: the next digests that miss nothing say only that they are done.
        f.selectFolder(here->folder);
        // Row 4 is here, the fifth record added to the folder.
        f.selectRows({4});
        f.form->morRecalculatemd5Click();
        QTRY_COMPARE(f.status(), u"操作完成"_s);
    }

    // When every file left to digest is missed, no digest runs to tell the disks at its end: they
    // are told at once.
    void restartingAllWithNothingToDigestNamesTheDisksAtOnce()
    {
        Fixture f;
        const Disk::Number photos = f.shelve(u"Photos 2019"_s, false);
        f.addRecord(u"A\\"_s, u"p1"_s, QString())->disk = photos;
        f.form->digestQueue().stop();
        f.form->morRestartallmd5Click();
        // Every pending record is missed, so the command reports all digests as done, and the
        // status names the disk at once.
        QCOMPARE(f.prompts.texts(), QStringList{u"MD5 代码一直在所有文件中计算 (1) 于效验值中."_s});
        QCOMPARE(f.status(), u"磁盘“Photos 2019”未连接"_s);
    }

    // A pending record whose file the queue finds missing names its disk when the digests end.
    void theQueueNamesTheDiskOfAFileItMissed()
    {
        Fixture f;
        const Disk::Number photos = f.shelve(u"Photos 2019"_s, false);
        FileDat *gone = f.addRecord(u"A\\"_s, u"gone"_s, QString());
        gone->disk = photos;
        // Starting the queue directly, with no command, still marks the file missing and names its
        // disk, without any prompt.
        f.form->digestQueue().start();
        QTRY_COMPARE(gone->state, quint8(StateMissing));
        QTRY_COMPARE(f.status(), u"操作完成; 磁盘“Photos 2019”未连接"_s);
        QCOMPARE(f.prompts.texts(), QStringList());
    }

    void recalculateNeedsFolderAndSelection()
    {
        Fixture f;
        // First no folder is chosen, then a folder but no rows, and each gives its own message.
        f.form->morRecalculatemd5Click();
        f.selectFolderWithRecords(1);
        f.form->morRecalculatemd5Click();
        QCOMPARE(f.prompts.texts(), (QStringList{u"请选择文件夹并重试"_s, u"请选择文件并重试"_s}));
    }

    void recalculateSelectedRows()
    {
        Fixture f;
        FileDat *pathless = f.addRecord(u"A\\"_s, u"pathless"_s, EmptyMd5, std::nullopt, false);
        FileDat *gone = f.addRecord(u"A\\"_s, u"gone"_s, EmptyMd5);
        // A stale digest that recalculation has to replace.
        FileDat *present = f.addRecord(u"A\\"_s, u"here"_s, u"00000000000000000000000000000000"_s, QByteArray("abc"));
        f.selectFolder(pathless->folder);
        // Rows 0 and 1 are the pathless and the gone record.
        f.selectRows({0, 1});
        f.form->morRecalculatemd5Click();
        QCOMPARE(f.prompts.texts(),
                 QStringList{u"结果2 分析文件:\n\n1 由于没有真实文件路径，文件无法进行\n1 由于不存在而无法运行的文件做红色标记"_s});
        QVERIFY(!f.list()->selectionModel()->hasSelection());
        QCOMPARE(gone->state, quint8(StateMissing));
        // The record without a path keeps its digest untouched.
        QCOMPARE(pathless->md5.toString(), EmptyMd5); // left as it was
        // Nothing was queued, yet the pump still runs and reports completion.
        QTRY_COMPARE(f.status(), u"操作完成"_s);

        f.selectRows({2});
        f.form->morRecalculatemd5Click();
        QTRY_COMPARE(present->state, quint8(StateDone));
        QCOMPARE(present->md5.toString(), u"900150983cd24fb0d6963f7d28e17f72"_s);
        // The single text is the earlier report; this run, queuing everything, added none.
        QCOMPARE(f.prompts.texts().size(), 1); // no report when everything could be queued
    }
};

QTEST_MAIN(TestDigestCommands)
#include "tst_digestcommands.moc"
