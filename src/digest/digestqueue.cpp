#include "digest/digestqueue.h"

#include "catalogue/support.h"

#include <QElapsedTimer>

#include <cerrno>

#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {
// A small file is digested in well under this; waiting for it spares a trip through the event
// loop per file and never holds the window noticeably.
constexpr std::chrono::microseconds SmallFileWait(250);
// How long one pump call works off small files before it lets events run.
constexpr qint64 PumpSliceMs = 8;
} // namespace

DigestQueue::DigestQueue(Catalogue &catalogue, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_worker(new Md5Thread(this))
{
    m_catalogue.addObserver(this);
    connect(m_worker, &Md5Thread::finished, this, &DigestQueue::workerFinished);
}

DigestQueue::~DigestQueue()
{
    m_catalogue.removeObserver(this);
}

void DigestQueue::enqueue(FileDat *record)
{
    m_queue.push_back(record);
}

void DigestQueue::start()
{
    if (!m_shutDown)
        QMetaObject::invokeMethod(this, &DigestQueue::pump, Qt::QueuedConnection);
}

void DigestQueue::pump()
{
    if (m_shutDown || m_current || m_pumping)
        return; // the running digest's end calls again
    m_pumping = true;
    QElapsedTimer slice;
    slice.start();
    bool held = false;
    while (!held && !m_queue.empty() && slice.elapsed() < PumpSliceMs)
        held = startNext();
    m_pumping = false;
    if (held || m_shutDown)
        return;
    if (m_queue.empty())
        Q_EMIT drained();
    else
        start();
}

bool DigestQueue::startNext()
{
    FileDat *record = m_queue.front();
    m_queue.pop_front();
    if (!record || record->state != StatePending)
        return false;
    const QString path = record->filePath();
    if (!fileExists(path)) {
        m_catalogue.setRecordState(record, StateMissing);
        Q_EMIT failed(record, u"Cannot open file \"%1\": %2"_s.arg(path, qt_error_string(ENOENT)));
        return false;
    }
    m_current = record;
    m_catalogue.setRecordState(record, StateComputing);
    // Told before the worker starts, and without letting events run: nothing can dispose of the
    // record or its folder meanwhile.
    Q_EMIT started(record);
    m_worker->start(path);
    m_worker->finishIfDoneWithin(SmallFileWait);
    return m_current != nullptr;
}

void DigestQueue::workerFinished(Md5Thread::Outcome outcome, const QString &digest, const QString &error,
                                 const DigestedFile &read)
{
    FileDat *record = std::exchange(m_current, nullptr);
    if (!record)
        return;
    if (outcome == Md5Thread::Outcome::Digest) {
        // The file may have changed since the record was made: size and date go with the digest.
        const double date = fileDateOfSeconds(read.modifiedSeconds);
        if (record->size != read.size || record->fileDate != date)
            m_catalogue.setRecordFile(record, read.size, date);
        m_catalogue.setRecordDigest(record, digest, StateDone);
        Q_EMIT done(record);
    } else { // a file that cannot be read is as good as missing
        m_catalogue.setRecordState(record, StateMissing);
        Q_EMIT failed(record, error);
    }
    if (!m_pumping)
        start();
}

void DigestQueue::remove(const std::vector<FileDat *> &records)
{
    const std::unordered_set<const FileDat *> leaving(records.begin(), records.end());
    std::erase_if(m_queue, [&](const FileDat *record) { return leaving.count(record) > 0; });
    if (m_current && leaving.count(m_current)) {
        m_worker->cancel();
        m_catalogue.setRecordState(std::exchange(m_current, nullptr), StatePending);
        start();
    }
}

void DigestQueue::stopCurrent()
{
    if (!m_current)
        return;
    FileDat *record = m_current;
    m_catalogue.setRecordDigest(record, QString(), StatePending);
    m_worker->stopAndWait();
    if (m_current == record) // unless something that ran meanwhile let go of it already
        m_current = nullptr;
}

void DigestQueue::skipCurrent()
{
    stopCurrent();
    start();
}

void DigestQueue::stop()
{
    m_queue.clear();
    stopCurrent();
}

void DigestQueue::shutDown()
{
    stop();
    m_shutDown = true;
}

qint64 DigestQueue::pendingBytes() const
{
    qint64 bytes = 0;
    for (const FileDat *record : m_queue) {
        if (record->state == StatePending && record->size > 0)
            bytes += record->size;
    }
    return bytes;
}

void DigestQueue::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    remove(records);
}

void DigestQueue::catalogueAboutToBeReset()
{
    m_queue.clear();
    if (m_current) {
        m_worker->cancel();
        m_current = nullptr;
    }
}
