/*
 * Tests the digest queue through the main window, against real files in a temporary folder. Each
 * test builds a Fixture, adds pending records, calls start() and waits with QTRY until the status
 * line reads completion or until a DigestGate shows that the worker has entered a file. A record
 * goes from pending to computing to done or missing. The tests check states and digests, the done
 * and started signals, how the tree and list follow the digest, the progress hint, and the skip,
 * stop, restart and close commands. The gate holds the worker so that in-between states can be
 * seen; setting released or admitted lets it go on.
 */
#include "digest/digestqueue.h"
#include "digest/md5thread.h"
#include "catalogue/support.h"
#include "filetimes.h"
#include "formfixture.h"
#include "storage/cataloguedocument.h"
#include "testfiles.h"
#include "ui/filelistmodel.h"
#include "ui/foldertreemodel.h"
#include "ui/longoperation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the hex MD5 as a Latin-1 string, so it can be compared with a record's md5.toString() when
// the content is too long to write out.
QString md5Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// A main window and a folder of real files to catalogue.
struct Fixture : FormFixture
{
    // Holds the real files; it goes when the fixture goes. Records get its path plus '/' as their
    // real path unless the test gives another.
    QTemporaryDir dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        return writeTestFile(dir.filePath(name), content);
    }
    // Builds a pending record and files it under folderPath, whose parts end in backslashes, as in
    // "Disk\\One\\". A null realPath means the fixture's folder. An empty one is kept as it is,
    // which is how the "no real path" row gets a record without a path.
    FileDat *addRecord(const QString &name, const QString &folderPath = u"Disk\\"_s,
                       const QString &realPath = QString())
    {
        FileDat record;
        record.name = name;
        record.realPath = realPath.isNull() ? dir.path() + u'/' : realPath;
        record.state = StatePending;
        Folder *folder = form->addRecordAtPath(folderPath, record);
        // Returns the record the folder now holds, not the local copy, so the test sees what the
        // worker writes into it.
        return folder->records().back().get();
    }
    // findChild returns nullptr when the queue has no Md5Thread child.
    Md5Thread *worker() const { return form->digestQueue().findChild<Md5Thread *>(); }
    // The static_cast takes it for granted that the tree's model is a FolderTreeModel.
    FolderTreeModel *treeModel() const { return static_cast<FolderTreeModel *>(tree()->model()); }
};

} // namespace

// QTest runs each private slot as a separate test, and every test builds its own Fixture.
class TestDigestQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Even with nothing queued, start() must report completion and enable the save button.
    void emptyQueueReportsCompletion()
    {
        Fixture f;
        f.form->digestQueue().start();
        // QTRY keeps spinning the event loop until the condition holds, because completion is
        // reported later, not inside start().
        QTRY_VERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        QCOMPARE(f.status(), u"操作完成"_s);
    }

    void pendingRecordsGetTheirDigests()
    {
        Fixture f;
        f.writeFile(u"a.txt"_s, "abc");
        f.writeFile(u"empty"_s, {});
        f.writeFile(u"b.bin"_s, QByteArray(100000, 'x'));
        FileDat *a = f.addRecord(u"a.txt"_s, u"Disk\\One\\"_s);
        FileDat *empty = f.addRecord(u"empty"_s, u"Disk\\One\\"_s);
        FileDat *b = f.addRecord(u"b.bin"_s, u"Disk\\Two\\"_s);
        // Adding pending records queues them by itself, so three entries wait before start().
        QCOMPARE(f.form->digestQueue().entries().size(), size_t(3));
        // The spy is created before start() so that every done emission is counted.
        QSignalSpy finished(&f.form->digestQueue(), &DigestQueue::done);

        f.form->digestQueue().start();
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        // These are the standard MD5 values for "abc" and for empty input; the empty file must
        // still get a digest.
        QCOMPARE(a->md5.toString(), u"900150983cd24fb0d6963f7d28e17f72"_s);
        QCOMPARE(empty->md5.toString(), u"d41d8cd98f00b204e9800998ecf8427e"_s);
        QCOMPARE(b->md5.toString(), md5Of(QByteArray(100000, 'x')));
        for (const FileDat *record : {a, empty, b})
            QCOMPARE(record->state, quint8(StateDone));
        // The empty file counts too: one done per record, three in all.
        QCOMPARE(finished.count(), 3);
        QVERIFY(f.form->digestQueue().entries().empty());
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        // The tree followed the records; the list shows the last one's digest.
        QCOMPARE(f.form->currentFolder(), b->folder);
        QCOMPARE(f.listModel()->index(0, FileListModel::Md5Column).data().toString(), b->md5.toString());
    }

    // While a long operation holds the current folder, the folder being digested is still
    // revealed and expanded; only the selection stays.
    void duringALongOperationTheTreeStillShowsTheDigest()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a.txt"_s, "abc");
        Folder *other = f.form->catalogue().addFolder(nullptr, u"Other"_s);
        FileDat *a = f.addRecord(u"a.txt"_s, u"Disk\\Deep\\Er\\"_s);
        // With everything collapsed, any expansion checked below must come from the queue
        // revealing the folder.
        f.tree()->collapseAll();
        // The selection rests on "Other", so the last check shows that the long operation kept the
        // current folder.
        f.selectFolder(other);
        {
            // The operation holds the window until the end of this block; the gate stays shut past
            // it, so completion can only come afterwards.
            LongOperation operation(*f.form);
            f.form->digestQueue().start();
            QTRY_COMPARE(f.form->digestQueue().current(), a);
            // For "Disk\\Deep\\Er\\" the record's folder is "Er" and its parent is "Deep"; both
            // must be expanded.
            const QModelIndex shown = f.treeModel()->indexOf(a->folder);
            QVERIFY(f.tree()->isExpanded(shown.parent()));
            QVERIFY(f.tree()->isExpanded(shown));
            QCOMPARE(f.form->currentFolder(), other);
        }
        gate.released = true;
        QTRY_COMPARE(f.status(), u"操作完成"_s);
    }

    // The window follows a record once, when its digest starts: during a long digest the user
    // scrolls the list and moves to another folder, and the commands act there.
    void aLongDigestIsFollowedOnce()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a.txt"_s, "abc");
        // 200 finished records make the list longer than its viewport, so it can scroll. Being
        // done, they are not queued. Zero-padded names such as "done007" keep them in the order of
        // i.
        for (int i = 0; i < 200; ++i) {
            FileDat done;
            done.name = u"done%1"_s.arg(i, 3, 10, QChar(u'0'));
            done.md5 = u"900150983cd24fb0d6963f7d28e17f72"_s;
            done.state = StateDone;
            f.form->addRecordAtPath(u"Disk\\"_s, done);
        }
        FileDat *a = f.addRecord(u"a.txt"_s);
        FileDat other;
        other.name = u"o"_s;
        Folder *otherFolder = f.form->addRecordAtPath(u"Other\\"_s, other);
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);
        QCOMPARE(f.form->currentFolder(), a->folder);
        const int row = f.form->findListIndexOfRecord(a);
        // The window must have scrolled a's row into view once its digest began.
        QTRY_VERIFY(f.list()->viewport()->rect().contains(f.list()->visualRect(f.listModel()->index(row, 0))));

        QScrollBar *bar = f.list()->verticalScrollBar();
        // Scrolls to the end farthest from a's row, so the row leaves the view. For example, with
        // 201 rows and row 200 past the middle, the bar goes to 0.
        const int away = row > f.listModel()->rowCount() / 2 ? 0 : bar->maximum();
        bar->setValue(away);
        // If the window kept following the digest, the bar would move back during this wait.
        QTest::qWait(300); // many times as long as the window takes to follow a digest
        QCOMPARE(bar->value(), away);

        const QRect label = f.tree()->visualRect(f.treeModel()->indexOf(otherFolder));
        // The click lands inside the folder's label at its vertical centre, so it selects "Other"
        // rather than hitting the indentation.
        QTest::mouseClick(f.tree()->viewport(), Qt::LeftButton, {}, QPoint(label.left() + 20, label.center().y()));
        QCOMPARE(f.form->currentFolder(), otherFolder);
        QTest::qWait(300);
        QCOMPARE(f.form->currentFolder(), otherFolder);
        // The Delete key must act on the folder the user moved to, so the question names "Other";
        // answering No keeps it.
        f.prompts.answer(Prompts::Answer::No);
        QTest::keyClick(f.tree(), Qt::Key_Delete);
        QCOMPARE(f.prompts.texts(), QStringList{u"文件夹 \"Other\" 将从列表中移除，是否继续?"_s});

        gate.released = true;
        QTRY_COMPARE(a->state, quint8(StateDone));
        // Finishing a's digest must not bring the window back to a's folder.
        QCOMPARE(f.form->currentFolder(), otherFolder);
    }

    // Two calls to start() and a second enqueue of the same record must still give one queue entry
    // and one digest.
    void recordQueuedTwiceIsDigestedOnce()
    {
        Fixture f;
        f.writeFile(u"a.txt"_s, "abc");
        FileDat *a = f.addRecord(u"a.txt"_s);
        f.form->digestQueue().start();
        f.form->digestQueue().start();
        f.form->digestQueue().enqueue(a);
        // The spy comes after the calls but before the event loop runs, so the single done of the
        // worker is still counted.
        QSignalSpy finished(&f.form->digestQueue(), &DigestQueue::done);
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(a->state, quint8(StateDone));
    }

    void missingFilesAreMarked_data()
    {
        // QString() and an empty string are kept apart here, because addRecord tests isNull.
        QTest::addColumn<QString>("realPath"); // null: the fixture's folder
        QTest::addColumn<QString>("name");
        QTest::newRow("gone") << QString() << u"gone.txt"_s;
        // "sub" is made as a directory at the start of the test: it exists, but it is not a
        // regular file.
        QTest::newRow("folder, not a file") << QString() << u"sub"_s;
        QTest::newRow("no real path") << u""_s << u"a.txt"_s;
    }
    void missingFilesAreMarked()
    {
        QFETCH(QString, realPath);
        QFETCH(QString, name);
        Fixture f;
        f.writeFile(u"a.txt"_s, "abc");
        QDir(f.dir.path()).mkdir(u"sub"_s);
        FileDat *record = f.addRecord(name, u"Disk\\"_s, realPath);
        QSignalSpy started(&f.form->digestQueue(), &DigestQueue::started);
        f.form->digestQueue().start();
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        // Each case must end as missing, and the queue must still report completion.
        QCOMPARE(record->state, quint8(StateMissing));
        QCOMPARE(started.count(), 0); // a file that is not there is never shown as computing
    }

    // A file the worker cannot read makes its record missing instead of leaving it computing.
    void unreadableFileBecomesMissing()
    {
        Fixture f;
        QString realPath = f.dir.path() + u'/';
        QString name = u"locked"_s;
        // Permission bits do not stop root, so an empty mode cannot lock a file; the test uses a
        // write-only kernel entry instead.
        if (geteuid() == 0) { // root reads anything but the write-only entries of /proc/sys
            realPath = u"/proc/sys/vm/"_s;
            name = u"compact_memory"_s;
            QFile probe(realPath + name);
            // If that entry is absent or opens for reading anyway, nothing here can be made
            // unreadable, and the test is skipped.
            if (!probe.exists() || probe.open(QIODevice::ReadOnly))
                QSKIP("no unreadable file is available to this user");
        } else {
            f.writeFile(name, "secret");
            // Empty permission flags take away every right, so the worker's open fails.
            QFile::setPermissions(f.dir.filePath(name), {});
        }
        FileDat *record = f.addRecord(name, u"Disk\\"_s, realPath);
        f.form->digestQueue().start();
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        QCOMPARE(record->state, quint8(StateMissing));
        // A failed read must not leave a partial digest behind.
        QVERIFY(record->md5.isEmpty());
    }

    void theRowShowsTheDigestInProgress()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a.txt"_s, "abc");
        FileDat *a = f.addRecord(u"a.txt"_s);
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);
        // The gate holds the worker inside the file, so the queue reports working and the record
        // shows as computing.
        QVERIFY(f.form->digestQueue().isWorking());
        QCOMPARE(a->state, quint8(StateComputing));
        QCOMPARE(f.form->currentFolder(), a->folder);
        const QModelIndex row = f.listModel()->index(f.form->findListIndexOfRecord(a), 0);
        // A computing record's row is painted blue.
        QCOMPARE(row.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
        f.form->digestQueue().start(); // a call while the worker runs changes nothing
        QTest::qWait(20);
        QCOMPARE(a->state, quint8(StateComputing));
        gate.released = true;
        QTRY_COMPARE(a->state, quint8(StateDone));
    }

    // While the queue works, the progress bar's hint tells what is left; the status line keeps
    // its own texts. When the queue is done the hint goes and the bar is empty.
    void theProgressBarTellsWhatIsLeft()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a.txt"_s, QByteArray(1000, 'a'));
        f.writeFile(u"b.txt"_s, QByteArray(2000, 'b'));
        FileDat *a = f.addRecord(u"a.txt"_s);
        // addRecord sets no size, and the hint adds up the recorded sizes: 1000 + 2000 = 3000
        // bytes, shown as 2.93KB (3000/1024).
        a->size = 1000;
        f.addRecord(u"b.txt"_s)->size = 2000;
        QWidget *bar = f.form->findChild<QWidget *>(u"ProgressBar"_s);
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);
        // While a is still held, the file being computed counts as left: two files.
        QTRY_VERIFY2(bar->toolTip().startsWith(u"剩余 2 个文件 (2.93KB)"_s), qPrintable(bar->toolTip()));
        gate.admitted = 1;
        // With one file admitted through the gate, only b's 2000 bytes are left, shown as 1.95KB.
        QTRY_VERIFY2(bar->toolTip().startsWith(u"剩余 1 个文件 (1.95KB)"_s), qPrintable(bar->toolTip()));
        QVERIFY(f.status() != u"操作完成"_s);
        gate.released = true;
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        // Once done, the hint is cleared to an empty string.
        QCOMPARE(bar->toolTip(), QString());
    }

    void restartAllDuringADigest()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a.txt"_s, "abc");
        FileDat *a = f.addRecord(u"a.txt"_s);
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);

        // Restarting while a is held puts it back to pending and queues it again beside the digest
        // that is still running.
        f.form->morRestartallmd5Click(); // the computing record has no digest yet: queued again
        QCOMPARE(a->state, quint8(StatePending));
        QCOMPARE(f.form->digestQueue().entries().size(), size_t(1));
        QVERIFY(f.prompts.messages.isEmpty());
        gate.released = true;
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        QCOMPARE(a->state, quint8(StateDone));
        QCOMPARE(gate.entered.load(), 1); // the second entry found it done
        QCOMPARE(a->md5.toString(), u"900150983cd24fb0d6963f7d28e17f72"_s);
    }

    void skipWithAnEmptyQueue()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a.txt"_s, "abc");
        FileDat *a = f.addRecord(u"a.txt"_s);
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);

        // Skipping the only file leaves it pending with no digest. With the queue empty, the
        // worker stops and completion is still reported.
        f.form->morSkipfilecalculatedClick();
        QCOMPARE(a->state, quint8(StatePending));
        QVERIFY(a->md5.isEmpty());
        QVERIFY(!f.form->digestQueue().isWorking());
        QVERIFY(f.form->digestQueue().entries().empty());
        QTRY_COMPARE(f.status(), u"操作完成"_s);
        QVERIFY(f.button(u"SaveMdBt"_s)->isEnabled());
        QCOMPARE(a->state, quint8(StatePending));
    }

    void skipStartsTheNextRecord()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a.txt"_s, "abc");
        f.writeFile(u"b.txt"_s, "b");
        FileDat *a = f.addRecord(u"a.txt"_s);
        FileDat *b = f.addRecord(u"b.txt"_s);
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);
        f.form->morSkipfilecalculatedClick();
        // The second entry of the gate means the worker moved straight on to b.
        QTRY_COMPARE(gate.entered.load(), 2);
        QCOMPARE(b->state, quint8(StateComputing));
        gate.released = true;
        QTRY_COMPARE(b->state, quint8(StateDone));
        // The skipped record is not queued again: it stays pending after b is done.
        QCOMPARE(a->state, quint8(StatePending));
    }

    // Stopping empties the queue and stops the worker while it is held in the first of three
    // files.
    void stopAll()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        QList<FileDat *> records;
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s}) {
            f.writeFile(name, name.toLatin1());
            records << f.addRecord(name);
        }
        f.form->document().setModified(false); // as a saved catalogue
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);
        f.form->morStopmd5calculationClick();
        QVERIFY(f.form->digestQueue().entries().empty());
        QVERIFY(!f.form->digestQueue().isWorking());
        QTest::qWait(50); // give a stray call the chance to show itself
        for (const FileDat *record : records)
            QCOMPARE(record->state, quint8(StatePending));
        QVERIFY(f.status() != u"操作完成"_s);
        // Stopping does not report completion, and with the document unmodified the save button
        // stays disabled.
        QVERIFY(!f.button(u"SaveMdBt"_s)->isEnabled());
        // No later file was started after the stop.
        QCOMPARE(gate.entered.load(), 1);
    }

    // addRecord queued the record, but no worker was started, so both commands report that no
    // digest is running.
    void skipOrStopWithoutAWorker()
    {
        Fixture f;
        f.writeFile(u"a"_s, "a");
        f.addRecord(u"a"_s);
        f.form->morSkipfilecalculatedClick();
        f.form->morStopmd5calculationClick();
        QCOMPARE(f.prompts.texts(), (QStringList{u"无 MD5 计算进行."_s, u"无 MD5 计算进行."_s}));
        // Neither command touches the queue when no worker runs.
        QCOMPARE(f.form->digestQueue().entries().size(), size_t(1));
    }

    void closingDuringADigest()
    {
        Fixture f;
        DigestGate gate;
        gate.install(f.form.get());
        f.writeFile(u"a"_s, "a");
        f.addRecord(u"a"_s);
        f.form->digestQueue().start();
        QTRY_COMPARE(gate.entered.load(), 1);
        f.prompts.answer(Prompts::Answer::No); // the catalogue changed: it asks first
        f.form->document().setModified(true);
        // The No answer goes to the question about the changed catalogue, and the window still
        // closes. Closing stops the worker, empties the catalogue and shuts the queue down.
        QVERIFY(f.form->close());
        QVERIFY(!f.form->digestQueue().isWorking());
        QVERIFY(!f.form->catalogue().hasFolders());
        QVERIFY(f.form->digestQueue().isShutDown());
        QTest::qWait(50); // a call still queued finds no queue
    }

    // A file whose size and date are as recorded but whose content is not is damaged: the record
    // keeps its digest, and the user is told which file to restore once the queue is done.
    void damageFoundIsTold()
    {
        Fixture f;
        const QString path = f.writeFile(u"photo.jpg"_s, "the picture as it was taken");
        const QString good = md5Of("the picture as it was taken");
        // The helper changes the file's bytes while keeping its size and time, so only the digest
        // can tell the difference.
        QVERIFY(damageKeepingSizeAndTime(path));
        const std::optional<RegularFileFacts> facts = regularFileFacts(path);
        QVERIFY(facts);
        FileDat record;
        record.name = u"photo.jpg"_s;
        record.realPath = f.dir.path() + u'/';
        record.size = facts->size;
        record.fileDate = facts->date;
        record.exactTime = facts->exactTime;
        record.md5 = Md5Code(good);
        record.state = StatePending;
        // The record is added directly because addRecord sets no size, date or digest; these must
        // match the file's facts so that only the content differs.
        FileDat *kept = f.form->addRecordAtPath(u"Disk\\"_s, record)->records().back().get();
        f.form->digestQueue().start();
        // The error comes once, after the queue is done, and names the damaged file's full path.
        QTRY_COMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages.first().kind, ScriptedPrompts::Kind::Error);
        QCOMPARE(f.prompts.messages.first().text,
                 u"1 个文件的大小和日期与记录相同, 内容却不同: 文件已损坏。目录保留了原来的 MD5 码, 请从副本恢复:\n"_s + path);
        // The record keeps the good digest and counts as done, so a copy can be checked against
        // it.
        QCOMPARE(kept->md5.toString(), good);
        QCOMPARE(kept->state, quint8(StateDone));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the test slots. The moc
// include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestDigestQueue)
#include "tst_digestqueue.moc"
