#pragma once

#include "digest/filedigest.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// Digests one file at a time on a thread of its own, below the window's priority. The thread
// is kept from file to file and waits a moment for the next one before it sleeps, so a stream of
// small files costs little each. The result comes back as the finished signal on the thread
// that owns this object; a digest that was stopped reports nothing.
//
// The hand-over: each digest is a job shared by both threads. start() puts it in the hand-over
// slot under the mutex and wakes the thread; the thread takes it, runs it and then claims the
// report: a job still Unclaimed is posted to the owner's event loop, while one whose owner is
// waiting for it (finishIfDoneWithin, OwnerWaiting) is reported by the owner at once (Done). A
// stop request is an atomic flag on the job, polled between blocks; a stopped or cancelled job,
// or one the owner no longer holds, reports nothing. The job never refers to a record.
class Md5Thread : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Digest, Failed };

    explicit Md5Thread(QObject *parent = nullptr);
    ~Md5Thread() override;

    bool isRunning() const { return m_job != nullptr; }
    // Starts digesting the file at path; only one digest runs at a time.
    void start(const QString &path);
    // Waits up to the given time for the running digest and reports it at once if it ended: a
    // small file is done sooner than the owner's event loop could hear of it. Returns whether
    // it was reported.
    bool finishIfDoneWithin(std::chrono::microseconds wait);
    // Asks the running digest to stop and waits for its end, letting pending events run every
    // 50 ms meanwhile. Its finished signal is never emitted.
    void stopAndWait();
    // Asks the running digest to stop and forgets it at once, without waiting: the thread
    // reads only its own copy of the path, and a forgotten digest reports nothing. The next
    // start waits on the thread until the forgotten one has ended.
    void cancel();

    // Runs on the worker thread before each digest, with the digest's stop request; tests use it
    // to hold a digest at a known point.
    using Gate = std::function<void(const std::atomic<bool> &stopRequested)>;
    void setGate(Gate gate) { m_gate = std::move(gate); }

Q_SIGNALS:
    // digest: 32 upper-case hex digits, of the version of the file that read describes; error:
    // why the file could not be digested.
    void finished(Md5Thread::Outcome outcome, const QString &digest, const QString &error,
                  const DigestedFile &read);

private:
    struct Job;
    class Runner;
    void jobDone(const std::shared_ptr<Job> &job);

    std::shared_ptr<Job> m_job; // the running digest, as the owner's thread sees it
    Gate m_gate;

    // Hand-over to the worker thread.
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::shared_ptr<Job> m_handedOver;
    std::atomic<bool> m_jobWaiting{false};
    bool m_quit = false;
    std::unique_ptr<Runner> m_runner;
};
