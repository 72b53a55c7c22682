#include "digest/md5thread.h"

#include "catalogue/errors.h"
#include "digest/filedigest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>

#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// How long the worker looks for the next file before it sleeps: long enough to cover the round
// trip through the owner's event loop, short enough to cost nothing when the queue is empty.
constexpr std::chrono::microseconds NextFileWait(300);
constexpr int WorkerNice = 10;

} // namespace

struct Md5Thread::Job
{
    QString path;
    Gate gate;
    std::atomic<bool> stopRequested{false};
    QSemaphore ended;
    // Who reports the result: the worker posts it unless the owner is waiting for it right then.
    enum Report { Unclaimed, OwnerWaiting, Done };
    std::atomic<int> report{Unclaimed};
    Outcome outcome = Outcome::Failed;
    DigestedFile read;
    QString digest;
    QString error;

    void run()
    {
        if (gate)
            gate(stopRequested);
        try {
            digest = digestFile(path, stopRequested, &read);
            outcome = Outcome::Digest;
        } catch (const Error &failure) {
            error = failure.message();
        }
    }
};

class Md5Thread::Runner : public QThread
{
public:
    explicit Runner(Md5Thread &owner) : m_owner(owner) { setObjectName(QStringLiteral("Md5Thread")); }

protected:
    void run() override
    {
        // Below the window's threads, as background work: Linux ignores QThread's priorities
        // for ordinary threads but honours a thread's own nice value.
        ::setpriority(PRIO_PROCESS, pid_t(::gettid()), WorkerNice);
        while (std::shared_ptr<Job> job = nextJob()) {
            job->run();
            job->ended.release();
            if (job->report.exchange(Job::Done) == Job::Unclaimed && !job->stopRequested)
                QMetaObject::invokeMethod(&m_owner, [owner = &m_owner, job] { owner->jobDone(job); },
                                          Qt::QueuedConnection);
        }
    }

private:
    std::shared_ptr<Job> nextJob()
    {
        const auto deadline = std::chrono::steady_clock::now() + NextFileWait;
        while (!m_owner.m_jobWaiting.load(std::memory_order_acquire)
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        QMutexLocker lock(&m_owner.m_mutex);
        while (!m_owner.m_handedOver && !m_owner.m_quit)
            m_owner.m_wake.wait(&m_owner.m_mutex);
        m_owner.m_jobWaiting.store(false, std::memory_order_relaxed);
        return std::exchange(m_owner.m_handedOver, nullptr);
    }

    Md5Thread &m_owner;
};

Md5Thread::Md5Thread(QObject *parent) : QObject(parent), m_runner(std::make_unique<Runner>(*this))
{
    m_runner->start();
}

Md5Thread::~Md5Thread()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_job)
            m_job->stopRequested = true;
        m_quit = true;
        m_handedOver.reset();
        m_wake.wakeOne();
    }
    m_runner->wait();
}

void Md5Thread::start(const QString &path)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    job->gate = m_gate;
    m_job = job;
    QMutexLocker lock(&m_mutex);
    m_handedOver = std::move(job);
    m_jobWaiting.store(true, std::memory_order_release);
    m_wake.wakeOne();
}

bool Md5Thread::finishIfDoneWithin(std::chrono::microseconds wait)
{
    const std::shared_ptr<Job> job = m_job;
    if (!job)
        return false;
    job->report = Job::OwnerWaiting;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (job->report.load() != Job::Done) {
        if (std::chrono::steady_clock::now() >= deadline) {
            int waiting = Job::OwnerWaiting;
            if (job->report.compare_exchange_strong(waiting, Job::Unclaimed))
                return false; // the worker reports it when it ends
            break;            // it ended just now
        }
        std::this_thread::yield();
    }
    jobDone(job);
    return true;
}

void Md5Thread::jobDone(const std::shared_ptr<Job> &job)
{
    if (job != m_job || job->stopRequested)
        return; // stopped meanwhile: nothing to report
    m_job.reset();
    Q_EMIT finished(job->outcome, job->digest, job->error, job->read);
}

void Md5Thread::stopAndWait()
{
    const std::shared_ptr<Job> job = m_job;
    if (!job)
        return;
    job->stopRequested = true;
    while (!job->ended.tryAcquire(1, 50))
        QCoreApplication::processEvents();
    job->ended.release(); // a stop begun by one of those events waits for the same end
    if (m_job == job)
        m_job.reset();
}

void Md5Thread::cancel()
{
    if (const std::shared_ptr<Job> job = std::exchange(m_job, nullptr))
        job->stopRequested = true;
}
