#pragma once

#include "digest/digestprogress.h"
#include "verify/verification.h"

#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class DigestQueue;
class QThread;

// Runs work that reads the disk (a verification, a check of disk files against the catalogue) on
// a thread of its own, the only reader of the disk while it reads: the digest queue given is
// paused from start() until the job ends (it must outlive the job).
//
// Results are pulled: resultsReady() is told on the job's thread, a few times a second, when
// results wait and takeResults() took those told before. finished() follows the last result,
// also after a stop. The job never touches the catalogue; its results name records by identity
// only, for an apply to check against the catalogue.
class DiskReadingJob : public QObject
{
    Q_OBJECT

public:
    explicit DiskReadingJob(std::unique_ptr<DiskReading> work, DigestQueue *digestQueue = nullptr,
                            QObject *parent = nullptr);
    // Stops the run and waits for its thread.
    ~DiskReadingJob() override;

    void start();
    // Asks the run to stop; it does within a block of reading. finished(false) follows.
    void stop();
    bool isRunning() const;

    std::vector<VerifyResult> takeResults();
    VerifyProgress progress() const;
    // Speed and time left, for a front end.
    DigestProgress::Figures figures() const;
    // The work, for what it tells once finished() was emitted (problems, counts).
    const DiskReading &work() const { return *m_work; }

    // Runs on the reading thread each time the work tells its progress, with the progress and the
    // stop request; tests use it to hold the reading at a known point. Set it before start().
    using Gate = std::function<void(const VerifyProgress &progress, const std::atomic<bool> &stopRequested)>;
    void setGate(Gate gate) { m_gate = std::move(gate); }

Q_SIGNALS:
    void resultsReady();
    void finished(bool completed);

private:
    void found(VerifyResult &&result);
    void advanced(const VerifyProgress &progress);
    void end(bool completed);

    void announce();

    static constexpr int PulseMs = 40; // how often waiting results are told
    QTimer m_pulse;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<DiskReading> m_work;
    DigestQueue *m_digestQueue;
    std::unique_ptr<QThread> m_thread;
    bool m_holdsDisk = false;
    Gate m_gate;

    mutable QMutex m_mutex; // guards what follows
    std::vector<VerifyResult> m_results;
    bool m_announced = false;
    VerifyProgress m_progress;
    DigestProgress m_speed;
};
