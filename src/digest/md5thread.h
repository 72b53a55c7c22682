#pragma once

#include "digest/filedigest.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Digests files one after another on a thread of its own, below the window's priority.
//
// The owner hands over files with submit() and may hand over more while earlier ones are still
// being read, so the thread goes from one file to the next without waiting for the owner. Each
// file gets a ticket, and its result, carrying the ticket, joins a list in the order the files
// were given; resultsReady() tells the owner when a handful have gathered or the thread has run
// out of files (once, until it takes them), and takeResults() hands them over at any time. forget() gives up one file: unread, it is passed over; being read, the reading stops
// after its current block; read, its result is taken back. cancel() forgets them all. The thread
// only ever sees its own copies of the paths: it never refers to a record.
//
// Hand-over: the paths, the results and the ticket of the file being read live under one mutex;
// the thread sleeps on a wait condition while it has no path. The stop request of the file being
// read is an atomic flag, polled between blocks. A result already taken by the owner when its
// file is forgotten is the owner's to pass over: its ticket no longer matches a file it waits for.
class Md5Thread : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Digest,  // digest holds the code of the version described by read
        Missing, // no regular file stands at the path
        Failed,  // the file could not be read; error says why
    };
    struct Result
    {
        quint64 ticket = 0;
        Outcome outcome = Outcome::Failed;
        QString digest; // 32 upper-case hex digits
        QString error;
        DigestedFile read;
    };

    explicit Md5Thread(QObject *parent = nullptr);
    ~Md5Thread() override;

    // Appends a file to those to read; the thread starts on it when it is done with the files
    // before it. Returns the file's ticket.
    quint64 submit(const QString &path);
    // The results finished since the last call, in the order the files were submitted.
    std::vector<Result> takeResults();
    // Gives up one file, without waiting for the thread: see above.
    void forget(quint64 ticket);
    // Gives up every file.
    void cancel();
    // Gives up every file and waits until the thread has let go of the one it reads, letting
    // pending events run every 50 ms meanwhile.
    void cancelAndWait();

    // Runs on the worker thread before each file, with the file's stop request; tests use it to
    // hold a digest at a known point.
    using Gate = std::function<void(const std::atomic<bool> &stopRequested)>;
    void setGate(Gate gate);

Q_SIGNALS:
    // Results are waiting to be taken; emitted again only after they were taken.
    void resultsReady();

private:
    class Runner;
    struct Submitted
    {
        quint64 ticket;
        QString path;
    };
    // The next file to read, or none when the thread is to quit.
    std::optional<Submitted> waitForPath(Gate &gate);
    void finishPath(Result result);
    void announce();

    QMutex m_mutex;
    QWaitCondition m_wake;     // a path was submitted, or the thread is to quit
    QWaitCondition m_released; // the thread let go of its file
    std::deque<Submitted> m_paths;
    std::vector<Result> m_results;
    quint64 m_lastTicket = 0;
    quint64 m_reading = 0;                // the ticket of the file being read, 0 for none
    std::atomic<bool> m_stopReading{false}; // the file being read was given up
    bool m_announced = false;             // resultsReady is on its way or not yet answered
    bool m_quit = false;
    Gate m_gate;
    std::unique_ptr<Runner> m_runner;
};
