/*
 * Runs one DiskReading on a low-priority QThread and pauses the given digest queue for as long as
 * it runs. The reading thread hands each result to found() and each progress report to advanced(),
 * which store them behind the mutex. A QTimer on the job's own thread calls announce() every
 * PulseMs to emit resultsReady() for the waiting results. When run() returns, end() is queued back
 * to the job's thread, where it joins the thread, announces what is left, resumes the queue and
 * emits finished().
 */
#include "verify/diskreadingjob.h"

#include "digest/digestqueue.h"

#include <QMutexLocker>
#include <QThread>

DiskReadingJob::DiskReadingJob(std::unique_ptr<DiskReading> work, DigestQueue *digestQueue, QObject *parent)
    : QObject(parent), m_work(std::move(work)), m_digestQueue(digestQueue)
{
    m_pulse.setInterval(PulseMs);
    connect(&m_pulse, &QTimer::timeout, this, &DiskReadingJob::announce);
}

DiskReadingJob::~DiskReadingJob()
{
    // Set before waiting, so a run that is still reading sees the request and returns; otherwise
    // the wait would last the whole run.
    m_stop = true;
    if (m_thread)
        m_thread->wait();
    // Covers a job destroyed before its queued end() ran: the queue is resumed here instead.
    if (m_holdsDisk)
        m_digestQueue->resume();
}

void DiskReadingJob::start()
{
    if (m_thread)
        return;
    if (m_digestQueue) {
        m_digestQueue->pause();
        m_holdsDisk = true;
    }
    m_speed.begin();
    m_pulse.start();
    m_thread.reset(QThread::create([this] {
        DiskReading::Hooks hooks;
        hooks.found = [this](VerifyResult &&result) { found(std::move(result)); };
        hooks.advanced = [this](const VerifyProgress &progress) { advanced(progress); };
        const bool completed = m_work->run(hooks, m_stop);
        // Queued: the job's thread lets go of the disk and tells the owner.
        QMetaObject::invokeMethod(this, [this, completed] { end(completed); }, Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
}

void DiskReadingJob::stop()
{
    m_stop = true;
}

bool DiskReadingJob::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void DiskReadingJob::found(VerifyResult &&result)
{
    // Told by the pulse: a wake-up of the job's thread for every file would cost more than the
    // reading of a small file.
    QMutexLocker lock(&m_mutex);
    m_results.push_back(std::move(result));
}

void DiskReadingJob::announce()
{
    QMutexLocker lock(&m_mutex);
    // std::exchange tests and sets the flag in one step, so there is one resultsReady() per batch
    // until takeResults() resets it, however many pulses pass.
    if (m_results.empty() || std::exchange(m_announced, true))
        return;
    lock.unlock();
    Q_EMIT resultsReady();
}

void DiskReadingJob::advanced(const VerifyProgress &progress)
{
    if (m_gate)
        m_gate(progress, m_stop);
    QMutexLocker lock(&m_mutex);
    // The speed gets the bytes read since the last report: reports of 4096 and then 10240 bytes
    // done add 6144.
    m_speed.fileDone(progress.bytesDone - m_progress.bytesDone);
    m_progress = progress;
}

void DiskReadingJob::end(bool completed)
{
    m_thread->wait();
    m_pulse.stop();
    announce();
    if (std::exchange(m_holdsDisk, false))
        m_digestQueue->resume();
    Q_EMIT finished(completed);
}

std::vector<VerifyResult> DiskReadingJob::takeResults()
{
    QMutexLocker lock(&m_mutex);
    m_announced = false;
    return std::exchange(m_results, {});
}

VerifyProgress DiskReadingJob::progress() const
{
    QMutexLocker lock(&m_mutex);
    return m_progress;
}

DigestProgress::Figures DiskReadingJob::figures() const
{
    QMutexLocker lock(&m_mutex);
    return m_speed.figures(m_progress.filesTotal - m_progress.filesDone, m_progress.bytesTotal - m_progress.bytesDone);
}
