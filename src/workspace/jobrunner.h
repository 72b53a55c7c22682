#pragma once

#include "digest/digestprogress.h"
#include "workspace/job.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class DiskArbiter;
class QThread;

// Runs one job on a thread of its own, so that the thread that owns the runner (the window's, or
// the command's) stays free. The job waits for its turn on the disks it reads with the arbiter
// given (which must outlive the run, or be none: then no one else reads).
//
// Results are pulled: resultsReady() is told on the owner's thread, a few times a second, while
// results wait; the owner takes them from its job. finished() follows
// the last result, also after a stop.
class JobRunner : public QObject, private JobControl
{
    Q_OBJECT

public:
    explicit JobRunner(std::unique_ptr<Job> job, DiskArbiter *arbiter = nullptr, QObject *parent = nullptr);
    // Stops the run, waits for its thread and gives its disks back.
    ~JobRunner() override;

    void start();
    // Asks the run to stop; it does within a block of reading. finished(false) follows.
    void stop();

    Job &job() { return *m_job; }
    JobProgress progress() const;
    // Speed and time left, for a front end.
    DigestProgress::Figures figures() const;

    // Runs on the job's thread each time the job has told its progress, with the progress and the
    // stop request; tests use it to hold the work at a known point. Set it before start().
    using Gate = std::function<void(const JobProgress &progress, const std::atomic<bool> &stopRequested)>;
    void setGate(Gate gate) { m_gate = std::move(gate); }

Q_SIGNALS:
    void resultsReady();
    void finished(bool completed);

private:
    const std::atomic<bool> &stopRequested() const override { return m_stop; }
    bool claimDisks(const QStringList &paths) override;
    void advanced(const JobProgress &progress) override;

    void takeTurn();
    void end(bool completed);
    void announce();
    void releaseDisks();

    static constexpr int PulseMs = 40; // how often waiting results are told
    QTimer m_pulse;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<Job> m_job;
    QPointer<DiskArbiter> m_arbiter; // only on the owner's thread
    const bool m_takesTurns;         // the job's thread asks this instead
    std::unique_ptr<QThread> m_thread;
    Gate m_gate;

    mutable QMutex m_mutex; // guards what follows
    QWaitCondition m_turnCame;
    bool m_hasTurn = false;
    JobProgress m_progress;
    DigestProgress m_speed;
};
