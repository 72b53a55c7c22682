#include "digest/digestqueue.h"

#include "catalogue/support.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// How far the worker is kept ahead of the results worked off: enough that it never waits for
// the window between small files, few enough that a cancelled run costs nothing.
constexpr size_t Lookahead = 64;
// How long one pump call works off results before it lets events run.
constexpr qint64 PumpSliceMs = 8;
// How often the pump looks for results while files are being read: often enough for the list to
// follow the digests, seldom enough to cost nothing.
constexpr int TickMs = 15;
} // namespace

DigestQueue::DigestQueue(Catalogue &catalogue, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_worker(new Md5Thread(this)), m_ticker(new QTimer(this))
{
    m_catalogue.addObserver(this);
    connect(m_worker, &Md5Thread::resultsReady, this, &DigestQueue::pump);
    m_ticker->setInterval(TickMs);
    connect(m_ticker, &QTimer::timeout, this, &DigestQueue::pump);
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
    if (m_shutDown)
        return;
    if (!m_running)
        m_progress.begin();
    m_running = true;
    QMetaObject::invokeMethod(this, &DigestQueue::pump, Qt::QueuedConnection);
}

std::vector<FileDat *> DigestQueue::entries() const
{
    std::vector<FileDat *> records;
    records.reserve(m_handedOver.size() + m_queue.size());
    for (const HandedOver &entry : m_handedOver) {
        if (entry.record != m_current)
            records.push_back(entry.record);
    }
    records.insert(records.end(), m_leftWaiting.begin(), m_leftWaiting.end());
    records.insert(records.end(), m_queue.begin(), m_queue.end());
    return records;
}

void DigestQueue::pump()
{
    if (m_shutDown || m_pumping)
        return; // the running call sees the new results too
    m_pumping = true;
    workOffResults();
    if (m_running)
        handOver();
    showCurrent();
    m_pumping = false;
    if (m_handedOver.empty())
        m_ticker->stop();
    else if (!m_ticker->isActive())
        m_ticker->start();
    if (!m_results.empty()) {
        QMetaObject::invokeMethod(this, &DigestQueue::pump, Qt::QueuedConnection);
    } else if (m_running && isEmpty()) {
        m_running = false;
        Q_EMIT drained();
    }
}

void DigestQueue::workOffResults()
{
    for (Md5Thread::Result &result : m_worker->takeResults())
        m_results.push_back(std::move(result));
    QElapsedTimer slice;
    slice.start();
    while (!m_results.empty() && slice.elapsed() < PumpSliceMs) {
        const Md5Thread::Result result = std::move(m_results.front());
        m_results.pop_front();
        if (m_handedOver.empty() || m_handedOver.front().ticket != result.ticket)
            continue; // a file given up after its result was taken
        // The entry leaves its list first: the signals apply() emits may change the queue.
        const HandedOver entry = std::move(m_handedOver.front());
        m_handedOver.pop_front();
        m_inHand.erase(entry.record);
        apply(entry, result);
    }
}

void DigestQueue::handOver()
{
    while (m_handedOver.size() < Lookahead && !m_queue.empty()) {
        FileDat *record = m_queue.front();
        m_queue.pop_front();
        if (!record || record->state != StatePending || m_inHand.count(record))
            continue; // settled meanwhile, or queued twice
        if (onLeftDisk(record)) {
            m_leftWaiting.push_back(record);
            continue;
        }
        QString path = record->filePath();
        const quint64 ticket = m_worker->submit(path);
        m_handedOver.push_back({ticket, record, std::move(path)});
        m_inHand.insert(record);
    }
}

// The oldest record handed over is the one the worker reads: it shows as computing. A file that
// is gone is not started; its result makes it missing.
void DigestQueue::showCurrent()
{
    if (m_current || m_handedOver.empty())
        return;
    const HandedOver &front = m_handedOver.front();
    FileDat *record = front.record;
    if (record->state != StatePending || record->filePath() != front.path || !fileExists(front.path))
        return;
    m_current = record;
    m_lastStarted = record;
    m_catalogue.setRecordState(record, StateComputing);
    // Told without letting events run: nothing can dispose of the record or its folder meanwhile.
    Q_EMIT started(record);
}

void DigestQueue::apply(const HandedOver &entry, const Md5Thread::Result &result)
{
    FileDat *record = entry.record;
    const bool shown = m_current == record; // computing, and started() told
    if (shown)
        m_current = nullptr;
    if (record->state != StatePending && record->state != StateComputing)
        return; // settled by a command meanwhile
    if (record->filePath() != entry.path) { // the record names another file now: its turn again
        if (shown)
            m_catalogue.setRecordState(record, StatePending);
        m_queue.push_front(record);
        return;
    }
    m_progress.fileDone(record->size);
    if (result.outcome == Md5Thread::Outcome::Missing) {
        m_catalogue.setRecordState(record, StateMissing);
        Q_EMIT failed(record, result.error);
        return;
    }
    if (!shown) {
        m_lastStarted = record;
        m_catalogue.setRecordState(record, StateComputing);
        Q_EMIT started(record);
    }
    if (result.outcome == Md5Thread::Outcome::Digest) {
        const RegularFileFacts read{result.read.size, fileDateOfSeconds(result.read.modifiedSeconds),
                                    result.read.exactTime};
        if (isDamage(*record, read, result.digest)) {
            m_catalogue.setRecordState(record, StateDone);
            Q_EMIT corrupted(record);
            return;
        }
        // The file may have changed since the record was made: size and date go with the digest.
        if (record->size != read.size || record->fileDate != read.date || record->exactTime != read.exactTime)
            m_catalogue.setRecordFile(record, read.size, read.date, read.exactTime);
        m_catalogue.setRecordDigest(record, result.digest, StateDone);
        Q_EMIT done(record);
    } else { // a file that cannot be read is as good as missing
        m_catalogue.setRecordState(record, StateMissing);
        Q_EMIT failed(record, result.error);
    }
}

// A record waiting for a new digest keeps the one it has until then. When the file still has the
// size and date the record knows and yet another digest, it was damaged where it lies: its digest
// is the one to restore it by, never to be replaced.
bool DigestQueue::isDamage(const FileDat &record, const RegularFileFacts &read, const QString &digest)
{
    return !record.md5.isEmpty() && isSameVersion(record.size, record.fileDate, record.exactTime, read)
        && record.md5.view().compare(digest, Qt::CaseInsensitive) != 0;
}

bool DigestQueue::giveUp(const std::function<bool(const FileDat *)> &which)
{
    bool any = false;
    for (auto entry = m_handedOver.begin(); entry != m_handedOver.end();) {
        if (!which(entry->record)) {
            ++entry;
            continue;
        }
        m_worker->forget(entry->ticket);
        if (entry->record == m_current) {
            m_catalogue.setRecordState(m_current, StatePending);
            m_current = nullptr;
        }
        m_inHand.erase(entry->record);
        entry = m_handedOver.erase(entry);
        any = true;
    }
    return any;
}

void DigestQueue::remove(const std::vector<FileDat *> &records)
{
    const std::unordered_set<const FileDat *> leaving(records.begin(), records.end());
    std::erase_if(m_queue, [&](const FileDat *record) { return leaving.count(record) > 0; });
    std::erase_if(m_leftWaiting, [&](const FileDat *record) { return leaving.count(record) > 0; });
    if (giveUp([&](const FileDat *record) { return leaving.count(record) > 0; }) && m_running)
        start(); // another record is the one being digested now
}

void DigestQueue::stopCurrent()
{
    FileDat *record = m_current;
    if (!record)
        return;
    giveUp([record](const FileDat *entry) { return entry == record; });
    m_catalogue.setRecordState(record, StatePending); // a digest it holds stays until a new one is known
}

void DigestQueue::skipCurrent()
{
    stopCurrent();
    start();
}

void DigestQueue::stop()
{
    m_running = false;
    if (FileDat *record = std::exchange(m_current, nullptr))
        m_catalogue.setRecordState(record, StatePending); // as stopCurrent()
    m_queue.clear();
    m_leftWaiting.clear();
    m_handedOver.clear();
    m_inHand.clear();
    m_results.clear();
    m_ticker->stop();
    m_worker->cancelAndWait();
}

void DigestQueue::leaveDisks(const std::set<DeviceId> &disks)
{
    if (disks == m_leftDisks)
        return;
    m_leftDisks = disks;
    m_diskOfFolder.clear();
    // Those waiting for a disk take their places at the front again, and everything is looked at
    // anew when handed over.
    m_queue.insert(m_queue.begin(), m_leftWaiting.begin(), m_leftWaiting.end());
    m_leftWaiting.clear();
    const bool onLeft = std::any_of(m_handedOver.begin(), m_handedOver.end(),
                                    [this](const HandedOver &entry) { return onLeftDisk(entry.record); });
    if (onLeft) {
        std::vector<FileDat *> unread;
        for (const HandedOver &entry : m_handedOver)
            unread.push_back(entry.record);
        giveUp([](const FileDat *) { return true; });
        m_queue.insert(m_queue.begin(), unread.begin(), unread.end());
        m_worker->cancelAndWait();
    }
    if (m_running)
        start();
}

bool DigestQueue::onLeftDisk(const FileDat *record)
{
    if (m_leftDisks.empty())
        return false;
    auto disk = m_diskOfFolder.constFind(record->realPath);
    if (disk == m_diskOfFolder.cend())
        disk = m_diskOfFolder.insert(record->realPath, deviceOf(record->realPath));
    return disk->has_value() && m_leftDisks.count(**disk) > 0;
}

void DigestQueue::shutDown()
{
    stop();
    m_shutDown = true;
}

qint64 DigestQueue::pendingCount() const
{
    const std::vector<FileDat *> waiting = entries();
    return std::count_if(waiting.begin(), waiting.end(),
                         [](const FileDat *record) { return record && record->state == StatePending; });
}

qint64 DigestQueue::pendingBytes() const
{
    qint64 bytes = 0;
    for (const FileDat *record : entries()) {
        if (record && record->state == StatePending && record->size > 0)
            bytes += record->size;
    }
    return bytes;
}

DigestProgress::Figures DigestQueue::progress() const
{
    const bool reading = m_current && m_current->state == StateComputing;
    return m_progress.figures(pendingCount() + (reading ? 1 : 0),
                              pendingBytes() + (reading ? std::max<qint64>(m_current->size, 0) : 0));
}

void DigestQueue::recordsAboutToBeRemoved(const std::vector<FileDat *> &records)
{
    if (std::find(records.begin(), records.end(), m_lastStarted) != records.end())
        m_lastStarted = nullptr;
    remove(records);
}

void DigestQueue::catalogueAboutToBeReset()
{
    m_worker->cancel();
    m_queue.clear();
    m_leftWaiting.clear();
    m_handedOver.clear();
    m_inHand.clear();
    m_results.clear();
    m_ticker->stop();
    m_current = nullptr;
    m_lastStarted = nullptr;
    m_running = false;
}
