#pragma once

#include "catalogue/catalogue.h"
#include "digest/md5thread.h"

#include <QObject>
#include <QString>

#include <deque>

// The digest queue: records waiting for their digest, oldest first, the worker that digests
// them one at a time, and the record being digested.
//
// How a record travels:
//   enqueue      the record joins the end of the queue (it may be there twice; a record that is
//                no longer pending when its turn comes is passed over).
//   pump         runs from the event loop after start(). It takes the oldest entry: a pending
//                record whose file is gone becomes missing (failed); otherwise it becomes
//                computing, started() is emitted and the worker gets a copy of its path. A
//                small file's digest is collected at once and the pump goes on with the next
//                entry for a few milliseconds before it lets events run again.
//   worker       digests on its own thread; the result comes back on this object's thread,
//                where the record becomes done (done()) or, when the file could not be read,
//                missing (failed()); then the pump runs again.
//   drained      the pump found the queue empty with nothing being digested.
// Only this object's thread writes records. The worker never touches a record: the catalogue
// tells this queue before records go, and a record that goes while it is digested has its
// digest cancelled, so no result can reach a disposed record.
class DigestQueue : public QObject, public RecordQueue, private CatalogueObserver
{
    Q_OBJECT

public:
    explicit DigestQueue(Catalogue &catalogue, QObject *parent = nullptr);
    ~DigestQueue() override;

    // Appends a record; the pump is not started.
    void enqueue(FileDat *record) override;
    // Lets the pump take the next entry from the event loop.
    void start();
    // Takes records out of the queue; one of them being digested has its digest cancelled and
    // becomes pending, and the pump goes on with the next.
    void remove(const std::vector<FileDat *> &records);
    // Stops the running digest and waits for it; its record becomes pending again, unqueued.
    void stopCurrent();
    // Stops the running digest, as stopCurrent, and goes on with the next entry.
    void skipCurrent();
    // Empties the queue and stops the running digest.
    void stop();
    // Stops everything for good: later starts do nothing.
    void shutDown();

    bool isWorking() const { return m_current != nullptr; }
    // The record being digested, or none.
    FileDat *current() const { return m_current; }
    const std::deque<FileDat *> &entries() const { return m_queue; }
    bool isEmpty() const { return m_queue.empty(); }
    bool isShutDown() const { return m_shutDown; }
    // The bytes of the pending records waiting in the queue.
    qint64 pendingBytes() const;

    // The worker, for tests that hold a digest at a known point.
    Md5Thread &worker() { return *m_worker; }

Q_SIGNALS:
    void started(FileDat *record);
    void done(FileDat *record);
    // The record became missing: its file is gone or could not be read, for the reason given.
    void failed(FileDat *record, const QString &reason);
    void drained();

private:
    void pump();
    // Starts the oldest pending entry; returns whether the worker holds it still.
    bool startNext();
    void workerFinished(Md5Thread::Outcome outcome, const QString &digest, const QString &error,
                        const DigestedFile &read);
    void recordsAboutToBeRemoved(const std::vector<FileDat *> &records) override;
    void catalogueAboutToBeReset() override;

    Catalogue &m_catalogue;
    Md5Thread *m_worker;
    std::deque<FileDat *> m_queue;
    FileDat *m_current = nullptr;
    bool m_pumping = false; // a pump call is working off entries right now
    bool m_shutDown = false;
};
