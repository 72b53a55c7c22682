#include "workspace/jobrunner.h"

#include "workspace/diskarbiter.h"

#include <QMutexLocker>
#include <QThread>

JobRunner::JobRunner(std::unique_ptr<Job> job, DiskArbiter *arbiter, QObject *parent)
    : QObject(parent), m_job(std::move(job)), m_arbiter(arbiter), m_takesTurns(arbiter != nullptr)
{
    m_pulse.setInterval(PulseMs);
    connect(&m_pulse, &QTimer::timeout, this, &JobRunner::announce);
}

JobRunner::~JobRunner()
{
    stop();
    if (m_thread)
        m_thread->wait();
    releaseDisks();
}

void JobRunner::start()
{
    if (m_thread)
        return;
    m_speed.begin();
    m_pulse.start();
    m_thread.reset(QThread::create([this] {
        const bool completed = m_job->run(*this);
        // Queued: the owner's thread gives the disks back and tells of the end.
        QMetaObject::invokeMethod(this, [this, completed] { end(completed); }, Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
}

void JobRunner::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_turnCame.wakeAll();
}

bool JobRunner::claimDisks(const QStringList &paths)
{
    if (m_stop)
        return false;
    if (!m_takesTurns)
        return true;
    DiskArbiter::Disks disks;
    for (const QString &path : paths) {
        if (m_stop)
            return false;
        if (const std::optional<DeviceId> disk = deviceOf(path))
            disks.insert(*disk);
    }
    if (disks.empty())
        return true;
    // The arbiter lives on the owner's thread. Events reach this object in the order sent, so the
    // request comes before the end of the run gives the disks back.
    QMetaObject::invokeMethod(this, [this, disks] {
        if (m_arbiter)
            m_arbiter->request(this, disks, [this] { takeTurn(); });
        else
            takeTurn();
    }, Qt::QueuedConnection);
    QMutexLocker lock(&m_mutex);
    while (!m_hasTurn && !m_stop)
        m_turnCame.wait(&m_mutex);
    return !m_stop;
}

void JobRunner::takeTurn()
{
    QMutexLocker lock(&m_mutex);
    m_hasTurn = true;
    m_turnCame.wakeAll();
}

void JobRunner::releaseDisks()
{
    if (m_arbiter)
        m_arbiter->release(this);
}

void JobRunner::advanced(const JobProgress &progress)
{
    {
        QMutexLocker lock(&m_mutex);
        m_speed.fileDone(progress.bytesDone - m_progress.bytesDone);
        m_progress = progress;
    }
    // After the progress is known: the owner sees where a held job stands.
    if (m_gate)
        m_gate(progress, m_stop);
}

// Told by the pulse: a wake-up of the owner's thread for every result would cost more than the
// reading of a small file.
void JobRunner::announce()
{
    if (m_job->hasResults())
        Q_EMIT resultsReady();
}

void JobRunner::end(bool completed)
{
    m_thread->wait();
    m_pulse.stop();
    announce();
    releaseDisks();
    Q_EMIT finished(completed);
}

JobProgress JobRunner::progress() const
{
    QMutexLocker lock(&m_mutex);
    return m_progress;
}

DigestProgress::Figures JobRunner::figures() const
{
    QMutexLocker lock(&m_mutex);
    return m_speed.figures(m_progress.filesTotal - m_progress.filesDone, m_progress.bytesTotal - m_progress.bytesDone);
}
