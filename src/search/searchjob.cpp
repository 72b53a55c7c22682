#include "search/searchjob.h"

#include <QMutexLocker>
#include <QThread>

SearchJob::SearchJob(RecordSearch search, std::vector<SearchedRecord> records, QObject *parent)
    : QObject(parent), m_search(std::move(search)), m_records(std::move(records))
{
    m_pulse.setInterval(PulseMs);
    connect(&m_pulse, &QTimer::timeout, this, &SearchJob::announce);
}

SearchJob::~SearchJob()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

void SearchJob::start()
{
    if (m_thread)
        return;
    m_pulse.start();
    m_thread.reset(QThread::create([this] {
        const bool completed = run();
        QMetaObject::invokeMethod(this, [this, completed] { end(completed); }, Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
}

void SearchJob::stop()
{
    m_stop = true;
}

bool SearchJob::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

bool SearchJob::run()
{
    // A name pattern may spend up to its match limit on one record, so the stop is read before
    // every record.
    for (const SearchedRecord &record : m_records) {
        if (m_gate)
            m_gate(examined(), m_stop);
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        try {
            const bool found = m_search.matches(record);
            m_examined.fetch_add(1, std::memory_order_relaxed);
            if (found) {
                QMutexLocker lock(&m_mutex);
                m_found.push_back(record.record);
            }
        } catch (const NamePatternTooComplex &error) {
            m_undecided = Undecided{error.record(), error.place()};
            return false;
        }
    }
    return true;
}

void SearchJob::announce()
{
    QMutexLocker lock(&m_mutex);
    if (m_found.empty() || std::exchange(m_announced, true))
        return;
    lock.unlock();
    Q_EMIT foundReady();
}

void SearchJob::end(bool completed)
{
    m_thread->wait();
    m_pulse.stop();
    m_records = {}; // the copies' memory goes back at once
    announce();
    Q_EMIT finished(completed);
}

std::vector<FileDat *> SearchJob::takeFound()
{
    QMutexLocker lock(&m_mutex);
    m_announced = false;
    return std::exchange(m_found, {});
}
