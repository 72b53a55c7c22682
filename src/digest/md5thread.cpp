#include "md5thread.h"

#include "errors.h"
#include "filedigest.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <atomic>

struct Md5Thread::Job
{
    QString path;
    std::atomic<bool> stopRequested{false};
    QSemaphore ended;
    Outcome outcome = Outcome::Failed;
    QString digest;
    QString error;
};

Md5Thread::Md5Thread(QObject *parent) : QObject(parent), m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("Md5Thread"));
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);
}

Md5Thread::~Md5Thread()
{
    if (m_job)
        m_job->stopRequested = true;
    m_thread.quit();
    m_thread.wait();
}

void Md5Thread::start(const QString &path)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    m_job = job;
    m_thread.setPriority(QThread::LowPriority);
    QMetaObject::invokeMethod(m_context, [this, job, gate = m_gate] {
        if (gate)
            gate(job->stopRequested);
        try {
            job->digest = digestFile(job->path, job->stopRequested);
            job->outcome = Outcome::Digest;
        } catch (const Error &error) {
            job->error = error.message();
        }
        job->ended.release();
        if (!job->stopRequested)
            QMetaObject::invokeMethod(this, [this, job] { jobDone(job); }, Qt::QueuedConnection);
    });
}

void Md5Thread::jobDone(const std::shared_ptr<Job> &job)
{
    if (job != m_job || job->stopRequested)
        return; // stopped meanwhile: nothing to report
    m_job.reset();
    Q_EMIT finished(job->outcome, job->digest, job->error);
}

void Md5Thread::stopAndWait()
{
    const std::shared_ptr<Job> job = m_job;
    if (!job)
        return;
    m_thread.setPriority(QThread::NormalPriority);
    job->stopRequested = true;
    while (!job->ended.tryAcquire(1, 50))
        QCoreApplication::processEvents();
    if (m_job == job)
        m_job.reset();
}
