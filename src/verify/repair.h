#pragma once

#include "verify/verification.h"
#include "workspace/job.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

class ReplacementFile;

// A corrupted record to restore, with what its repair needs, taken on the catalogue's thread so
// that the repair reads the disk and these facts only.
struct RepairCandidate
{
    RecordSnapshot target;      // the corrupted record as it was verified
    QString path;               // its file, where verification read it
    RegularFileFacts verified;  // size and times of the file verification found corrupted
    std::vector<RecordSnapshot> copies; // other records with the same digest and size
};

// Where the corrupted file goes once its good content stands at its name.
enum class BadFileKeeping {
    Trash,       // into the desktop's trash; kept beside as name.corrupt when there is none
    KeepCorrupt, // beside it, as name.corrupt
};

// Which modification date the restored file takes.
enum class RestoredDate {
    OfCopy,   // the good copy's
    Recorded, // the one the record keeps
};

struct RepairOptions
{
    BadFileKeeping badFile = BadFileKeeping::Trash;
    RestoredDate date = RestoredDate::OfCopy;
};

enum class RepairOutcome {
    Restored,      // the file holds the recorded content again
    NoGoodCopy,    // no other copy is reachable now and reads equal to the digest
    TargetChanged, // the file is no longer the version verification found corrupted
    WriteFailed,   // the good content could not take the file's place: reason says why
    ResultDiffers, // written, but read back it does not give the digest (the bad file is kept)
    Stopped,       // the run was stopped before the file was decided
};

struct RepairResult
{
    const FileDat *record = nullptr; // the identity of the record restored
    QString path;                    // its file
    RepairOutcome outcome = RepairOutcome::Stopped;
    QString reason;   // why it failed, in the system's words
    QString copyPath; // the good copy used
    QString keptAs;   // where the corrupted file stays beside; empty when it went to the trash
    RegularFileFacts restored{-1, -1}; // the restored file's size and times
};

// Restores each corrupted file from the first of its copies whose file, read now, gives the
// recorded digest: the bytes read are those written, beside the file, synced, then renamed over
// it, so the name holds either the corrupted file or the complete good one. The corrupted file is
// linked aside first (name.corrupt) and never lost. A file that changed since it was verified is
// left alone; a failure leaves both files as they were. The result is read back before it counts.
// stopRequested is polled between blocks and between files.
class Repair
{
public:
    Repair(const RepairOptions &options, const std::atomic<bool> &stopRequested);

    RepairResult restore(const RepairCandidate &candidate);
    // Called with the copy's path after each block of it was read and written: lets tests act at
    // an exact point of the reading.
    void setAfterBlock(std::function<void(const QString &copyPath)> afterBlock) { m_afterBlock = std::move(afterBlock); }

private:
    // Writes the copy into the replacement while digesting what it writes. True when the copy,
    // unchanged while it was read, gave the digest; result then holds its size and times.
    bool writeGoodCopy(const RecordSnapshot &copy, const ReplacementFile &replacement, const RepairCandidate &candidate,
                       RepairResult &result);
    bool isReadableCopy(const RecordSnapshot &copy, const RepairCandidate &candidate) const;
    // Reads the file in place back: restored only when it gives the digest; then the corrupted
    // file goes to the trash when asked.
    void checkRestored(const RepairCandidate &candidate, RepairResult &result);

    RepairOptions m_options;
    const std::atomic<bool> &m_stop;
    std::function<void(const QString &copyPath)> m_afterBlock;
};

// The repair of corrupted files as a job: it waits for its turn on the disks of every file and
// copy, restores them in order, and keeps the results, which come whole once the run ended.
class RepairJob : public Job
{
public:
    RepairJob(std::vector<RepairCandidate> candidates, const RepairOptions &options);

    bool run(JobControl &control) override;
    bool hasResults() const override { return false; }
    const std::vector<RepairResult> &results() const { return m_results; }

private:
    QStringList places() const;

    const std::vector<RepairCandidate> m_candidates;
    const RepairOptions m_options;
    std::vector<RepairResult> m_results;
};
