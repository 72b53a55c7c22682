// The job runner and the arbiter of the disks, with jobs of the tests' own.

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "digest/digestqueue.h"
#include "workspace/diskarbiter.h"
#include "workspace/jobrunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int TimeoutMs = 60000;

// A job that claims the disk of one place, then works until the test lets it end, and delivers
// the place.
class HeldJob : public ResultsJob<QString>
{
public:
    explicit HeldJob(const QString &place) : m_place(place) {}

    bool run(JobControl &control) override
    {
        if (!control.claimDisks({m_place}))
            return false;
        working = true;
        while (!released && !control.stopRequested())
            QThread::msleep(1);
        control.advanced({1, 1, 10, 10, m_place});
        deliver(QString(m_place));
        return !control.stopRequested();
    }

    std::atomic<bool> working{false};
    std::atomic<bool> released{false};

private:
    QString m_place;
};

struct Run
{
    HeldJob *job;
    std::unique_ptr<JobRunner> runner;
    std::unique_ptr<QSignalSpy> finished;

    Run(const QString &place, DiskArbiter *arbiter)
    {
        auto owned = std::make_unique<HeldJob>(place);
        job = owned.get();
        runner = std::make_unique<JobRunner>(std::move(owned), arbiter);
        finished = std::make_unique<QSignalSpy>(runner.get(), &JobRunner::finished);
        runner->start();
    }
    bool finishes()
    {
        job->released = true;
        return !finished->isEmpty() || finished->wait(TimeoutMs);
    }
};

// Lets events run a while, so that a job that could start would.
void letEventsRun()
{
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

} // namespace

class TestJobs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Requests with made-up disks, one step after another: which holders have their disks after
    // each step (a step: +holder:disks asks, -holder gives back or withdraws).
    void arbiterTurns_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("holding");
        QTest::newRow("one disk, two readers")
            << QStringList{u"+a:1"_s, u"+b:1"_s, u"-a"_s} << QStringList{u"a"_s, u"a"_s, u"b"_s};
        QTest::newRow("two disks at once") << QStringList{u"+a:1"_s, u"+b:2"_s} << QStringList{u"a"_s, u"ab"_s};
        QTest::newRow("a waiting request keeps its disks from later ones")
            << QStringList{u"+a:1"_s, u"+b:1,2"_s, u"+c:2"_s, u"-a"_s, u"-b"_s}
            << QStringList{u"a"_s, u"a"_s, u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("a withdrawn request lets later ones go")
            << QStringList{u"+a:1"_s, u"+b:1,2"_s, u"+c:2"_s, u"-b"_s} << QStringList{u"a"_s, u"a"_s, u"a"_s, u"ac"_s};
        QTest::newRow("no disks: at once") << QStringList{u"+a:1"_s, u"+b:"_s} << QStringList{u"a"_s, u"ab"_s};
    }
    void arbiterTurns()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, holding);
        DiskArbiter arbiter;
        const QString holders = u"abc"_s;
        QString granted;
        QStringList seen;
        for (const QString &step : steps) {
            const void *holder = &holders.constData()[holders.indexOf(step.at(1))];
            if (step.startsWith(u'+')) {
                DiskArbiter::Disks disks;
                for (const QString &disk : step.mid(3).split(u',', Qt::SkipEmptyParts))
                    disks.insert(disk.toULongLong());
                const QChar name = step.at(1);
                arbiter.request(holder, disks, [&granted, name] { granted += name; });
            } else {
                arbiter.release(holder);
                granted.remove(step.at(1));
            }
            QString now;
            for (const QChar name : holders) {
                if (granted.contains(name))
                    now += name;
            }
            seen << now;
        }
        QCOMPARE(seen, holding);
    }

    // The digest queue has left a disk before the job granted it reads, and has it back once the
    // job gives it back.
    void queueLeavesBeforeTheGrant()
    {
        Catalogue catalogue;
        DigestQueue queue(catalogue);
        DiskArbiter arbiter(&queue);
        DiskArbiter::Disks leftWhenGranted;
        int a = 0;
        arbiter.request(&a, {7}, [&] { leftWhenGranted = queue.leftDisks(); });
        QCOMPARE(leftWhenGranted, DiskArbiter::Disks{7});
        arbiter.release(&a);
        QVERIFY(queue.leftDisks().empty());
    }

    // Two jobs on one disk take turns; a job on another disk runs meanwhile. Results come on the
    // owner's thread, and finished() follows the last.
    void jobsOnDisksTakeTurns()
    {
        QTemporaryDir here;
        QTemporaryDir other(u"/dev/shm/tst_jobs-XXXXXX"_s);
        if (!other.isValid() || deviceOf(other.path()) == deviceOf(here.path()))
            QSKIP("needs a second file system: /dev/shm on a device of its own");
        DiskArbiter arbiter;
        Run first(here.path(), &arbiter);
        QTRY_VERIFY_WITH_TIMEOUT(first.job->working, TimeoutMs);
        Run second(here.path() + u"/below/not-yet"_s, &arbiter);
        Run elsewhere(other.path(), &arbiter);
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere.job->working, TimeoutMs);
        letEventsRun();
        QVERIFY(!second.job->working);
        QVERIFY(arbiter.isWaiting(second.runner.get()));

        QVERIFY(first.finishes());
        QCOMPARE(first.finished->first().first().toBool(), true);
        QCOMPARE(first.job->takeResults(), std::vector<QString>{here.path()});
        QTRY_VERIFY_WITH_TIMEOUT(second.job->working, TimeoutMs);
        QVERIFY(second.finishes());
        QVERIFY(elsewhere.finishes());
        QCOMPARE(elsewhere.runner->progress().filesDone, 1);
        QVERIFY(arbiter.heldDisks().empty());
    }

    // A job stopped while it waits for its turn never runs, and its request goes.
    void stoppedWhileWaiting()
    {
        QTemporaryDir here;
        DiskArbiter arbiter;
        Run first(here.path(), &arbiter);
        QTRY_VERIFY_WITH_TIMEOUT(first.job->working, TimeoutMs);
        Run second(here.path(), &arbiter);
        QTRY_VERIFY_WITH_TIMEOUT(arbiter.isWaiting(second.runner.get()), TimeoutMs);
        second.runner->stop();
        QVERIFY(second.finished->wait(TimeoutMs));
        QCOMPARE(second.finished->first().first().toBool(), false);
        QVERIFY(!second.job->working);
        QVERIFY(!arbiter.isWaiting(second.runner.get()));
        QVERIFY(first.finishes());
    }

    // A runner destroyed while its job reads stops it and gives the disk back.
    void destroyedWhileReading()
    {
        QTemporaryDir here;
        DiskArbiter arbiter;
        auto first = std::make_unique<Run>(here.path(), &arbiter);
        QTRY_VERIFY_WITH_TIMEOUT(first->job->working, TimeoutMs);
        first.reset();
        QVERIFY(arbiter.heldDisks().empty());
        Run second(here.path(), &arbiter);
        QTRY_VERIFY_WITH_TIMEOUT(second.job->working, TimeoutMs);
        QVERIFY(second.finishes());
    }
};

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
