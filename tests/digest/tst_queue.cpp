// The digest queue on its own, over a catalogue, without a window.

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "digest/digestqueue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>

#include <sched.h>

using namespace Qt::StringLiterals;

namespace {

QString md5Of(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// A catalogue, its queue, and a folder of real files. Every digest waits at a gate until the
// test admits it, so the queue can be caught with a record in the worker's hands.
struct Fixture
{
    QTemporaryDir dir;
    Catalogue catalogue;
    DigestQueue queue{catalogue};
    std::atomic<int> entered{0};
    std::atomic<int> admitted{1000000};
    QStringList events;

    Fixture()
    {
        queue.worker().setGate([this](const std::atomic<bool> &stop) {
            const int number = ++entered;
            while (number > admitted && !stop)
                QThread::msleep(1);
        });
        QObject::connect(&queue, &DigestQueue::started, [this](FileDat *r) { events << u"started "_s + r->name; });
        QObject::connect(&queue, &DigestQueue::done, [this](FileDat *r) { events << u"done "_s + r->name; });
        QObject::connect(&queue, &DigestQueue::failed, [this](FileDat *r, const QString &) { events << u"failed "_s + r->name; });
        QObject::connect(&queue, &DigestQueue::drained, [this] { events << u"drained"_s; });
    }
    ~Fixture() { admitted = 1000000; }

    // A pending record for a file in the fixture's folder, or in diskFolder; content null: no file.
    FileDat *add(const QString &folderPath, const QString &name, const QByteArray &content = "x",
                 const QString &diskFolder = {})
    {
        const QString folder = diskFolder.isEmpty() ? dir.path() : diskFolder;
        FileDat record;
        record.name = name;
        record.size = content.size();
        record.realPath = folder + u'/';
        record.state = StatePending;
        if (!content.isNull()) {
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                qFatal("cannot write the fixture file");
        }
        return catalogue.addRecordAtPath(folderPath, record, queue)->records().back().get();
    }
    bool drained() const { return events.contains(u"drained"_s); }
};

// A field of /proc's stat line of this process's thread of the given name (by its number in
// proc(5): 19 is the nice value, 41 the scheduling policy), or none.
std::optional<int> statOfThread(const QByteArray &name, int field)
{
    for (const QString &task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(u"/proc/self/task/%1/comm"_s.arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(u"/proc/self/task/%1/stat"_s.arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray line = stat.readAll();
        // After the name in parentheses: state is the third field.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > field - 3 ? std::optional<int>(fields[field - 3].toInt()) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

class TestQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void digestsInQueueOrder()
    {
        Fixture f;
        FileDat *a = f.add(u"A\\"_s, u"a"_s, "abc");
        FileDat *gone = f.add(u"A\\"_s, u"gone"_s, QByteArray());
        FileDat *b = f.add(u"B\\"_s, u"b"_s, QByteArray(100000, 'y'));
        QCOMPARE(f.queue.pendingBytes(), qint64(3 + 100000));
        f.queue.enqueue(a); // a second entry for a record done by then is passed over
        QSignalSpy failed(&f.queue, &DigestQueue::failed);
        f.queue.start();
        QTRY_VERIFY(f.drained());
        QCOMPARE(f.events, (QStringList{u"started a"_s, u"done a"_s, u"failed gone"_s, u"started b"_s,
                                        u"done b"_s, u"drained"_s}));
        QCOMPARE(a->md5.toString(), md5Of("abc"));
        QCOMPARE(b->md5.toString(), md5Of(QByteArray(100000, 'y')));
        QCOMPARE(a->state, quint8(StateDone));
        QCOMPARE(gone->state, quint8(StateMissing));
        QVERIFY(failed.first().at(1).toString().contains(gone->filePath()));
        QVERIFY(f.queue.isEmpty());
        QCOMPARE(f.queue.pendingBytes(), 0);
    }

    // A disk left to another reader: the file handed over on it goes back, its records wait in
    // their order, and the files on another disk are digested meanwhile; once the disk is free
    // again they follow.
    void leavingADisk()
    {
        Fixture f;
        QTemporaryDir other(u"/dev/shm/tst_queue-XXXXXX"_s);
        if (!other.isValid() || deviceOf(other.path()) == deviceOf(f.dir.path()))
            QSKIP("needs a second file system: /dev/shm on a device of its own");
        f.admitted = 0;
        FileDat *a = f.add(u"A\\"_s, u"a"_s, "abc");
        FileDat *b = f.add(u"A\\"_s, u"b"_s, "def");
        FileDat *elsewhere = f.add(u"A\\"_s, u"c"_s, "ghi", other.path());
        f.queue.start();
        QTRY_COMPARE(f.entered.load(), 1);
        QCOMPARE(a->state, quint8(StateComputing));

        f.queue.leaveDisks({*deviceOf(f.dir.path())});
        QCOMPARE(a->state, quint8(StatePending));
        f.admitted = 1000000;
        QTRY_COMPARE(elsewhere->state, quint8(StateDone));
        QCOMPARE(elsewhere->md5.toString(), md5Of("ghi"));
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(a->state, quint8(StatePending));
        QCOMPARE(b->state, quint8(StatePending));
        QCOMPARE(f.queue.entries(), (std::vector<FileDat *>{a, b}));
        QVERIFY(!f.drained());

        f.queue.leaveDisks({});
        QTRY_VERIFY(f.drained());
        QCOMPARE(f.events, (QStringList{u"started a"_s, u"started c"_s, u"done c"_s, u"started a"_s, u"done a"_s,
                                        u"started b"_s, u"done b"_s, u"drained"_s}));
        QCOMPARE(b->md5.toString(), md5Of("def"));
    }

    // However a record leaves while the worker holds it, its digest is cancelled: the worker
    // lets go of it at once and the queue goes on with the next record.
    void recordLeavingTheWorker_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("removed from the queue") << 0;
        QTest::newRow("disposed of") << 1;
        QTest::newRow("its folder removed") << 2;
        QTest::newRow("catalogue cleared") << 3;
    }
    void recordLeavingTheWorker()
    {
        QFETCH(int, how);
        Fixture f;
        f.admitted = 0;
        FileDat *held = f.add(u"A\\"_s, u"held"_s);
        FileDat *next = f.add(u"B\\"_s, u"next"_s, "abc");
        f.queue.start();
        QTRY_COMPARE(f.entered.load(), 1);
        QCOMPARE(f.queue.current(), held);
        QCOMPARE(held->state, quint8(StateComputing));

        switch (how) {
        case 0:
            f.queue.remove({held});
            QCOMPARE(held->state, quint8(StatePending));
            break;
        case 1:
            f.catalogue.disposeRecords({held});
            break;
        case 2:
            f.catalogue.removeFolder(held->folder);
            break;
        case 3:
            f.catalogue.clearCatalogue();
            break;
        }
        QCOMPARE(f.queue.current(), nullptr);
        f.admitted = 1000000;
        if (how == 3) { // nothing is left to digest
            QTest::qWait(20);
            QCOMPARE(f.events, QStringList{u"started held"_s});
            return;
        }
        QTRY_VERIFY(f.drained());
        QCOMPARE(f.events, (QStringList{u"started held"_s, u"started next"_s, u"done next"_s, u"drained"_s}));
        QCOMPARE(next->md5.toString(), md5Of("abc"));
        // The cancelled digest reported nothing, also later.
        QTest::qWait(20);
        QCOMPARE(f.events.count(u"drained"_s), 1);
    }

    // The worker runs below the window's threads, as Linux reckons priority: a higher nice
    // value, batch scheduled.
    void workerRunsBelowTheWindow()
    {
        constexpr int Nice = 19;
        constexpr int Policy = 41;
        Fixture f;
        QTRY_VERIFY(statOfThread("Md5Thread", Nice).value_or(0) > 0);
        QCOMPARE(statOfThread("Md5Thread", Policy), std::optional<int>(SCHED_BATCH));
        const QByteArray mainThread = QCoreApplication::applicationName().left(15).toUtf8();
        QCOMPARE(statOfThread(mainThread, Nice), std::optional<int>(0));
        QCOMPARE(statOfThread(mainThread, Policy), std::optional<int>(SCHED_OTHER));
    }

    // A file that changed since its record was made: the record gets the size and date of the
    // version whose digest it gets.
    void sizeAndDateFollowTheDigest()
    {
        Fixture f;
        FileDat *record = f.add(u"A\\"_s, u"grown"_s, "abc");
        QFile file(f.dir.filePath(u"grown"_s));
        QVERIFY(file.open(QIODevice::Append));
        file.write("def");
        file.flush();
        QVERIFY(file.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)), QFileDevice::FileModificationTime));
        file.close();
        f.queue.start();
        QTRY_VERIFY(f.drained());
        QCOMPARE(record->md5.toString(), md5Of("abcdef"));
        QCOMPARE(record->size, 6);
        QCOMPARE(fromDayCount(record->fileDate), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)));
    }

    void recordsLeavingTheQueueAreNeverStarted()
    {
        Fixture f;
        FileDat *a = f.add(u"A\\"_s, u"a"_s);
        FileDat *b = f.add(u"A\\"_s, u"b"_s);
        FileDat *c = f.add(u"B\\"_s, u"c"_s);
        f.catalogue.disposeRecords({a, c});
        QCOMPARE(f.queue.entries().size(), size_t(1));
        QCOMPARE(f.queue.entries().front(), b);
        f.queue.start();
        QTRY_VERIFY(f.drained());
        QCOMPARE(f.events, (QStringList{u"started b"_s, u"done b"_s, u"drained"_s}));
    }

    void skipAndStop()
    {
        Fixture f;
        f.admitted = 0;
        FileDat *a = f.add(u"A\\"_s, u"a"_s);
        FileDat *b = f.add(u"A\\"_s, u"b"_s);
        FileDat *c = f.add(u"A\\"_s, u"c"_s);
        f.queue.start();
        QTRY_COMPARE(f.queue.current(), a);

        f.queue.skipCurrent(); // a waits again, unqueued; b starts
        QCOMPARE(a->state, quint8(StatePending));
        QVERIFY(a->md5.isEmpty());
        QTRY_COMPARE(f.queue.current(), b);

        f.queue.stop(); // b waits again, c leaves the queue
        QCOMPARE(f.queue.current(), nullptr);
        QVERIFY(f.queue.isEmpty());
        for (const FileDat *record : {a, b, c})
            QCOMPARE(record->state, quint8(StatePending));

        f.queue.shutDown();
        f.queue.enqueue(c);
        f.queue.start();
        QTest::qWait(20);
        QCOMPARE(c->state, quint8(StatePending)); // nothing starts after the shutdown
    }

    // The worker is handed several files at once. A record of the batch that leaves while an
    // earlier one is read is passed over; the others keep their order and their digests.
    void aRecordLeavingABatch_data()
    {
        QTest::addColumn<bool>("disposed");
        QTest::newRow("removed from the queue") << false;
        QTest::newRow("disposed of") << true;
    }
    void aRecordLeavingABatch()
    {
        QFETCH(bool, disposed);
        Fixture f;
        f.admitted = 0;
        f.add(u"A\\"_s, u"held"_s, "h");
        FileDat *a = f.add(u"A\\"_s, u"a"_s, "a");
        FileDat *leaving = f.add(u"A\\"_s, u"leaving"_s, "l");
        FileDat *c = f.add(u"B\\"_s, u"c"_s, "c");
        f.queue.start();
        QTRY_COMPARE(f.entered.load(), 1);
        QCOMPARE(f.queue.entries(), (std::vector<FileDat *>{a, leaving, c})); // all handed over
        if (disposed)
            f.catalogue.disposeRecords({leaving});
        else
            f.queue.remove({leaving});
        f.admitted = 1000000;
        QTRY_VERIFY(f.drained());
        QCOMPARE(f.events, (QStringList{u"started held"_s, u"done held"_s, u"started a"_s, u"done a"_s,
                                        u"started c"_s, u"done c"_s, u"drained"_s}));
        QCOMPARE(f.entered.load(), 3); // the file of the record that left was never read
        QCOMPARE(c->md5.toString(), md5Of("c"));
        if (!disposed)
            QCOMPARE(leaving->state, quint8(StatePending));
    }

    // Stopping in the middle of a batch: what was digested stays, the record being digested and
    // those after it wait again, and nothing of the batch is reported later.
    void stopInTheMiddleOfABatch()
    {
        Fixture f;
        f.admitted = 2;
        QList<FileDat *> records;
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
            records << f.add(u"A\\"_s, name, name.toLatin1());
        f.queue.start();
        QTRY_COMPARE(f.queue.current(), records[2]);
        f.queue.stop();
        f.admitted = 1000000;
        QTest::qWait(50); // a stray result would show itself now
        QCOMPARE(f.events, (QStringList{u"started a"_s, u"done a"_s, u"started b"_s, u"done b"_s, u"started c"_s}));
        QCOMPARE(records[1]->md5.toString(), md5Of("b"));
        for (const FileDat *record : {records[2], records[3]}) {
            QCOMPARE(record->state, quint8(StatePending));
            QVERIFY(record->md5.isEmpty());
        }
        QCOMPARE(f.entered.load(), 3);
        QVERIFY(f.queue.isEmpty());
    }

    // A file of a batch that is gone when its turn comes, or cannot be read, makes its record
    // missing; the batch goes on.
    void aFileFailingInsideABatch()
    {
        Fixture f;
        f.admitted = 0;
        FileDat *held = f.add(u"A\\"_s, u"held"_s, "h");
        FileDat *gone = f.add(u"A\\"_s, u"gone"_s, "g");
        FileDat *folder = f.add(u"A\\"_s, u"folder"_s, "f");
        FileDat *last = f.add(u"A\\"_s, u"last"_s, "z");
        f.queue.start();
        QTRY_COMPARE(f.entered.load(), 1);
        QVERIFY(QFile::remove(f.dir.filePath(u"gone"_s)));
        QVERIFY(QFile::remove(f.dir.filePath(u"folder"_s)));
        QVERIFY(QDir(f.dir.path()).mkdir(u"folder"_s));
        QSignalSpy failed(&f.queue, &DigestQueue::failed);
        f.admitted = 1000000;
        QTRY_VERIFY(f.drained());
        QCOMPARE(f.events, (QStringList{u"started held"_s, u"done held"_s, u"failed gone"_s, u"failed folder"_s,
                                        u"started last"_s, u"done last"_s, u"drained"_s}));
        QCOMPARE(gone->state, quint8(StateMissing));
        QCOMPARE(folder->state, quint8(StateMissing));
        QVERIFY(failed.first().at(1).toString().contains(u"No such file or directory"_s));
        QCOMPARE(last->md5.toString(), md5Of("z"));
        QCOMPARE(held->state, quint8(StateDone));
    }

    // The progress of a run: what is left shrinks to nothing, and the share done reaches all.
    void progressOfARun()
    {
        Fixture f;
        f.admitted = 0;
        f.add(u"A\\"_s, u"a"_s, QByteArray(300, 'a'));
        f.add(u"A\\"_s, u"b"_s, QByteArray(100, 'b'));
        f.queue.start();
        QTRY_COMPARE(f.entered.load(), 1);
        DigestProgress::Figures figures = f.queue.progress();
        QCOMPARE(figures.filesLeft, 2);
        QCOMPARE(figures.bytesLeft, 400);
        QCOMPARE(figures.percentDone, 0);
        f.admitted = 1;
        QTRY_COMPARE(f.queue.progress().filesLeft, 1);
        figures = f.queue.progress();
        QCOMPARE(figures.bytesLeft, 100);
        QCOMPARE(figures.percentDone, 75);
        f.admitted = 1000000;
        QTRY_VERIFY(f.drained());
        QCOMPARE(f.queue.progress().filesLeft, 0);
        QCOMPARE(f.queue.progress().percentDone, 100);
    }

    // Speed and time left are measured over the run, once there is something to measure.
    void progressFigures()
    {
        DigestProgress progress;
        progress.begin();
        progress.fileDone(4'000'000);
        const DigestProgress::Figures early = progress.figuresAfter(500, 3, 6'000'000);
        QCOMPARE(early.bytesPerSecond, 0.0);
        QVERIFY(!early.secondsLeft);
        QCOMPARE(early.percentDone, 40);
        const DigestProgress::Figures later = progress.figuresAfter(2000, 3, 6'000'000);
        QCOMPARE(later.bytesPerSecond, 2'000'000.0);
        QCOMPARE(later.secondsLeft, std::optional<qint64>(3));

        const DigestProgress::Wording english{u"%1 files (%2) left"_s, u", %1/s, about %2 left"_s, u"h"_s, u"min"_s, u"s"_s};
        QCOMPARE(DigestProgress::describe(early, english), u"3 files (%1) left"_s.arg(formatSize(6'000'000)));
        QCOMPARE(DigestProgress::describe(later, english),
                 u"3 files (%1) left, %2/s, about 3 s left"_s.arg(formatSize(6'000'000), formatSize(2'000'000)));
        DigestProgress::Figures slow = later;
        for (const auto &[seconds, text] : {std::pair{qint64(200), u"3 min 20 s"_s}, std::pair{qint64(3900), u"1 h 5 min"_s}}) {
            slow.secondsLeft = seconds;
            QVERIFY(DigestProgress::describe(slow, english).endsWith(u"about "_s + text + u" left"_s));
        }
    }
};

QTEST_MAIN(TestQueue)
#include "tst_queue.moc"
