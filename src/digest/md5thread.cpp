#include "digest/md5thread.h"

#include "catalogue/errors.h"
#include "digest/filedigest.h"

#include <QCoreApplication>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// A little below the window's threads, and batch scheduled: the window's thread preempts it
// whenever it wakes, yet on a machine busy with other programs it keeps a fair share, so a
// queue of files is not starved by whatever else runs.
constexpr int WorkerNice = 1;
// Results are announced a handful at a time, or as soon as the thread runs out of files: waking
// the owner for every small file would cost more than digesting it. The owner also looks on its
// own while files are being read, so that results never wait long behind a large file.
constexpr size_t AnnounceEvery = 16;

Md5Thread::Result digestPath(const QString &path, const std::atomic<bool> &stopRequested)
{
    Md5Thread::Result result;
    try {
        result.digest = digestFile(path, stopRequested, &result.read);
        result.outcome = Md5Thread::Outcome::Digest;
    } catch (const MissingFileError &missing) {
        result.outcome = Md5Thread::Outcome::Missing;
        result.error = missing.message();
    } catch (const Error &failure) {
        result.error = failure.message();
    }
    return result;
}
} // namespace

class Md5Thread::Runner : public QThread
{
public:
    explicit Runner(Md5Thread &owner) : m_owner(owner) { setObjectName(QStringLiteral("Md5Thread")); }

protected:
    void run() override
    {
        // Below the window's threads, as background work: Linux ignores QThread's priorities
        // for ordinary threads but honours a thread's own policy and nice value.
        const sched_param parameters{};
        ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &parameters);
        ::setpriority(PRIO_PROCESS, pid_t(::gettid()), WorkerNice);
        Gate gate;
        while (const std::optional<Submitted> file = m_owner.waitForPath(gate)) {
            if (gate)
                gate(m_owner.m_stopReading);
            Result result = digestPath(file->path, m_owner.m_stopReading);
            result.ticket = file->ticket;
            m_owner.finishPath(std::move(result));
        }
    }

private:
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
        m_stopReading = true;
        m_quit = true;
        m_wake.wakeOne();
    }
    m_runner->wait();
}

void Md5Thread::setGate(Gate gate)
{
    QMutexLocker lock(&m_mutex);
    m_gate = std::move(gate);
}

quint64 Md5Thread::submit(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_paths.push_back({++m_lastTicket, path});
    m_wake.wakeOne();
    return m_lastTicket;
}

std::vector<Md5Thread::Result> Md5Thread::takeResults()
{
    QMutexLocker lock(&m_mutex);
    m_announced = false;
    return std::exchange(m_results, {});
}

void Md5Thread::forget(quint64 ticket)
{
    QMutexLocker lock(&m_mutex);
    if (m_reading == ticket)
        m_stopReading = true;
    std::erase_if(m_paths, [ticket](const Submitted &file) { return file.ticket == ticket; });
    std::erase_if(m_results, [ticket](const Result &result) { return result.ticket == ticket; });
}

void Md5Thread::cancel()
{
    QMutexLocker lock(&m_mutex);
    if (m_reading != 0)
        m_stopReading = true;
    m_paths.clear();
    m_results.clear();
}

void Md5Thread::cancelAndWait()
{
    cancel();
    QMutexLocker lock(&m_mutex);
    while (m_reading != 0) {
        if (m_released.wait(&m_mutex, 50))
            continue;
        lock.unlock();
        QCoreApplication::processEvents();
        lock.relock();
    }
}

std::optional<Md5Thread::Submitted> Md5Thread::waitForPath(Gate &gate)
{
    QMutexLocker lock(&m_mutex);
    while (m_paths.empty() && !m_quit)
        m_wake.wait(&m_mutex);
    if (m_quit)
        return std::nullopt;
    Submitted file = std::move(m_paths.front());
    m_paths.pop_front();
    m_reading = file.ticket;
    m_stopReading = false;
    gate = m_gate;
    return file;
}

void Md5Thread::finishPath(Result result)
{
    QMutexLocker lock(&m_mutex);
    m_reading = 0;
    m_released.wakeAll();
    if (m_stopReading)
        return; // given up meanwhile: nobody waits for it
    m_results.push_back(std::move(result));
    if (!m_announced && (m_results.size() >= AnnounceEvery || m_paths.empty())) {
        m_announced = true;
        QMetaObject::invokeMethod(this, &Md5Thread::announce, Qt::QueuedConnection);
    }
}

void Md5Thread::announce()
{
    Q_EMIT resultsReady();
}
