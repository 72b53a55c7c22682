#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "digest/digestprogress.h"
#include "digest/md5thread.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QString>

#include <deque>
#include <set>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

struct RegularFileFacts;

// The digest queue: records waiting for their digest, oldest first, the worker that digests
// them one after another, and the record being digested.
//
// How a record travels:
//   enqueue      the record joins the end of the queue (it may be there twice; a record that is
//                no longer pending when its turn comes is passed over).
//   hand-over    after start(), the pump keeps the worker a few dozen files ahead: it takes
//                pending records from the front of the queue and submits their paths. The
//                oldest record handed over is the one being digested: it shows as computing
//                and started() is emitted for it.
//   results      come back in the order the files were submitted. The pump works them off for a
//                few milliseconds per trip through the event loop, each with the steps a record
//                takes one at a time: computing (started()), then done (done()), or missing when
//                the file is gone or cannot be read (failed(); a file that is gone is not
//                started). A result counts only for the record and the path it was computed for.
//   drained      the pump found nothing left to hand over or to work off.
// Only this object's thread writes records. The worker never touches a record: the catalogue
// tells this queue before records go, and the worker is told to give up the files of records
// handed over that go, or whose digest is stopped or skipped; a result is taken only for the
// file the queue still waits for under its ticket, so none can reach a disposed record.
class DigestQueue : public QObject, public RecordQueue, private CatalogueObserver
{
    Q_OBJECT

public:
    explicit DigestQueue(Catalogue &catalogue, QObject *parent = nullptr);
    ~DigestQueue() override;

    // Appends a record; the pump is not started.
    void enqueue(FileDat *record) override;
    // Lets the pump run from the event loop.
    void start();
    // Takes records out of the queue; one of them being digested has its digest cancelled and
    // becomes pending, and the pump goes on with the next.
    void remove(const std::vector<FileDat *> &records);
    // Stops the running digest; its record becomes pending again, unqueued. The worker goes on
    // with the next record handed over, as soon as the pump lets it be shown.
    void stopCurrent();
    // Stops the running digest, as stopCurrent, and goes on with the next entry.
    void skipCurrent();
    // Empties the queue, stops the running digest and waits until the worker has let go of it.
    void stop();
    // Stops everything for good: later starts do nothing.
    void shutDown();
    // Leaves these disks to other readers until told otherwise: the files handed over that lie on
    // them go back to the front of the queue, still pending, and this returns once the worker let
    // go of its file; records on these disks wait, in their order, while those on other disks go on.
    void leaveDisks(const std::set<DeviceId> &disks);
    const std::set<DeviceId> &leftDisks() const { return m_leftDisks; }

    bool isWorking() const { return !m_handedOver.empty(); }
    // The record being digested, or none.
    FileDat *current() const { return m_current; }
    // The record started last, as long as it stays in the catalogue; none before the first.
    FileDat *lastStarted() const { return m_lastStarted; }
    // The records waiting, in order, the one being digested not among them: those handed over
    // to the worker first, then those waiting for a disk left to others, then the rest of the queue.
    std::vector<FileDat *> entries() const;
    bool isEmpty() const { return m_queue.empty() && m_handedOver.empty() && m_leftWaiting.empty(); }
    bool isShutDown() const { return m_shutDown; }
    // The number and the bytes of the pending records waiting.
    qint64 pendingCount() const;
    qint64 pendingBytes() const;
    // How far the work has come since start() set the queue going, the file being digested
    // counting as left.
    DigestProgress::Figures progress() const;

    // The worker, for tests that hold a digest at a known point.
    Md5Thread &worker() { return *m_worker; }

Q_SIGNALS:
    void started(FileDat *record);
    void done(FileDat *record);
    // The record became missing: its file is gone or could not be read, for the reason given.
    void failed(FileDat *record, const QString &reason);
    // The record held a digest, and its file, with the size and date the record knows, has
    // another: the file is damaged. The record keeps its digest and is done.
    void corrupted(FileDat *record);
    void drained();

private:
    struct HandedOver
    {
        quint64 ticket;
        FileDat *record;
        QString path;
    };

    void pump();
    void workOffResults();
    void handOver();
    void showCurrent();
    void apply(const HandedOver &entry, const Md5Thread::Result &result);
    static bool isDamage(const FileDat &record, const RegularFileFacts &read, const QString &digest);
    // Gives up the records handed over that the predicate names; the one being digested among
    // them becomes pending. Returns whether any was given up.
    bool giveUp(const std::function<bool(const FileDat *)> &which);
    bool onLeftDisk(const FileDat *record);
    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void catalogueAboutToBeReset() override;

    Catalogue &m_catalogue;
    Md5Thread *m_worker;
    std::deque<FileDat *> m_queue;
    std::deque<HandedOver> m_handedOver;          // submitted to the worker, oldest first
    std::unordered_set<const FileDat *> m_inHand; // the records of m_handedOver
    std::deque<Md5Thread::Result> m_results;      // taken from the worker, not yet worked off
    FileDat *m_current = nullptr;
    FileDat *m_lastStarted = nullptr;
    DigestProgress m_progress;
    QTimer *m_ticker; // looks for results while files are being read
    bool m_running = false; // started and not yet drained or stopped
    bool m_pumping = false; // a pump call is working off results right now
    bool m_shutDown = false;
    std::set<DeviceId> m_leftDisks;
    std::deque<FileDat *> m_leftWaiting; // records on a disk left to others, in queue order
    QHash<QString, std::optional<DeviceId>> m_diskOfFolder; // while disks are left: looked up once a folder
};
