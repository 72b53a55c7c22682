#pragma once

#include "search/recordsearch.h"

#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

// Runs a search on a thread of its own over records copied beforehand (searchedRecords()), so
// that the catalogue's thread goes on working and changing the catalogue meanwhile.
//
// Matches are pulled: foundReady() is told on the owner's thread, a few times a second, when
// matches wait and takeFound() took those told before. finished() follows the last match, also
// after a stop or when the name pattern gave up on a record. The records it tells are those of
// the copies: whoever shows them drops those the catalogue disposed of since.
class SearchJob : public QObject
{
    Q_OBJECT

public:
    SearchJob(RecordSearch search, std::vector<SearchedRecord> records, QObject *parent = nullptr);
    // Stops the run and waits for its thread, which lets go within one record.
    ~SearchJob() override;

    void start();
    // Asks the run to stop; it does before the next record. finished(false) follows.
    void stop();
    bool isRunning() const;

    std::vector<FileDat *> takeFound();
    // The records looked at so far.
    qint64 examined() const { return m_examined.load(std::memory_order_relaxed); }

    // The record whose name the pattern gave up on, which ended the run; read once finished()
    // was told.
    struct Undecided
    {
        FileDat *record; // who it was: it may have left the catalogue since
        QString place;   // its catalogue path when the search began
    };
    const std::optional<Undecided> &undecided() const { return m_undecided; }

    // Runs on the search's thread before each record, with the records looked at so far and the
    // stop request; tests use it to hold the search at a known point. Set it before start().
    using Gate = std::function<void(qint64 examined, const std::atomic<bool> &stopRequested)>;
    void setGate(Gate gate) { m_gate = std::move(gate); }

Q_SIGNALS:
    void foundReady();
    void finished(bool completed);

private:
    bool run();
    void announce();
    void end(bool completed);

    static constexpr int PulseMs = 200; // how often waiting matches are told
    QTimer m_pulse;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_examined{0};
    const RecordSearch m_search;
    std::vector<SearchedRecord> m_records;
    std::unique_ptr<QThread> m_thread;
    Gate m_gate;
    std::optional<Undecided> m_undecided; // written by the run, read once it ended

    QMutex m_mutex; // guards what follows
    std::vector<FileDat *> m_found;
    bool m_announced = false;
};
