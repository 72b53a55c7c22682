#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <atomic>
#include <utility>
#include <vector>

// How far a job has come. The totals may grow as the job learns what there is to do.
struct JobProgress
{
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    QString currentFile; // the file being worked on; the last one once the work ended
};

// What a job's thread sees of the run it belongs to.
class JobControl
{
public:
    // Polled by the work between files and between blocks of a file.
    virtual const std::atomic<bool> &stopRequested() const = 0;
    // Waits for the job's turn on the disks that hold these files and folders: no other job
    // reads them meanwhile, and the digest queue leaves them. Returns false when a stop came first.
    // A job claims once, before it reads, every disk it will read: asking again while holding
    // disks could wait for a job that waits for it.
    virtual bool claimDisks(const QStringList &paths) = 0;
    virtual void advanced(const JobProgress &progress) = 0;

protected:
    ~JobControl() = default;
};

// Long work run by a JobRunner off the window thread. It never touches the catalogue: what it
// needs of it is taken before it starts, and its results go back to the window thread, which
// applies them.
class Job
{
public:
    virtual ~Job() = default;
    // Runs on the job's thread. Returns false when stopped before the end.
    virtual bool run(JobControl &control) = 0;
    // Whether results wait to be taken; asked on the owner's thread.
    virtual bool hasResults() const = 0;
};

// A job whose results are handed over as they are found: the job's thread delivers them, the
// owner's thread takes those delivered so far.
template <typename Result>
class ResultsJob : public Job
{
public:
    bool hasResults() const override
    {
        QMutexLocker lock(&m_mutex);
        return !m_results.empty();
    }
    std::vector<Result> takeResults()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_results, {});
    }

protected:
    void deliver(Result &&result)
    {
        QMutexLocker lock(&m_mutex);
        m_results.push_back(std::move(result));
    }

private:
    mutable QMutex m_mutex;
    std::vector<Result> m_results;
};
