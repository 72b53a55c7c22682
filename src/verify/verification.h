#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/diskfolder.h"
#include "catalogue/support.h"
#include "disks/disklocator.h"
#include "workspace/job.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// What the shelf knew of a record's disk when the snapshot was taken, and where that disk is now.
// The records of one folder share it.
struct SnapshotDisk
{
    Disk disk; // as the shelf had it
    FileReach::Kind reach = FileReach::Kind::AsRecorded;
    QString folderNow;  // Elsewhere: the record's real folder as the disk shows it now, ending in '/'
    QString mountPoint; // where the disk is mounted now; empty while it is not connected
};

// What verification keeps of a record when it starts: it never looks at the record again, so
// records removed or changed while it runs can't trouble it. record is an identity only. Taking
// one copies no text (the strings share the record's), so a large catalogue's is quick to take.
struct RecordSnapshot
{
    const FileDat *record = nullptr;
    QString name;     // the name on disk
    QString realPath; // empty when the record has no real file
    qint64 size = 0;
    double date = 0;
    qint64 exactTime = NoExactTime;
    Md5Code md5; // as stored: lower case, or empty
    // None for a record without a disk, or when the snapshot was taken without looking disks up.
    std::shared_ptr<const SnapshotDisk> disk;
    quint32 confirmedAt = 0; // what verification knew of it, as FileDat keeps it
    quint8 finding = FindingNone;
    quint32 findingSince = 0;

    bool hasFile() const { return !realPath.isEmpty(); }
    // The real file, as FileDat::filePath() names it; empty when there is none.
    QString filePath() const;
    // Whether its disk is known and not connected: its file cannot be looked at now.
    bool isOffline() const { return disk && disk->reach == FileReach::Kind::DiskOffline; }
    // Whether its disk is connected at another place than its real path says.
    bool isElsewhere() const { return disk && disk->reach == FileReach::Kind::Elsewhere; }
    // The folder and the file to look at: the real ones, or where the disk holds them now.
    const QString &folderToRead() const { return isElsewhere() ? disk->folderNow : realPath; }
    QString pathToRead() const;
    // Whether the digest read equals the stored one (case does not count).
    bool digestIs(QStringView digest) const;
    // Whether a file found with these facts is the version the record describes.
    bool isVersion(const RegularFileFacts &found) const { return isSameVersion(size, date, exactTime, found); }
};

// Now, in seconds since 1970 UTC; tests set their own.
using SecondsClock = std::function<qint64()>;
qint64 secondsNow();

// A snapshot is shared by the work that reads the disk, the results kept for applying and the
// front end's table, rather than copied for each.
using SharedSnapshot = std::shared_ptr<const std::vector<RecordSnapshot>>;

// The records of top and every folder below it, or of the whole catalogue when top is null. With
// a locator, each record's disk is looked up on the catalogue's shelf and found among the disks
// connected now (once per folder); without, every file is looked for at its real path.
SharedSnapshot snapshotRecords(const Catalogue &catalogue, const Folder *top, const DiskLocator *locator = nullptr);
// Those of the snapshot's records that are on the disk (a snapshot taken with a locator).
SharedSnapshot recordsOnDisk(const SharedSnapshot &snapshot, Disk::Number disk);

enum class VerifyMode {
    Quick, // size and date only; of the content, only new files that may be a missing record's are read
    Full,
};

enum class VerifyOutcome {
    Ok,         // the digest equals the stored one
    Corrupted,  // same size and date (by isSameVersion), another digest
    Modified,   // size or date differ (full mode: with the new digest)
    Missing,    // no regular file at the place
    Offline,    // its disk is known and not connected: not looked at, nothing to apply
    Unreadable, // there, but it cannot be read: reason says why
    Digested,   // the record had no digest: it has one now
    Unchanged,  // quick mode: same size and date
    New,        // a file below the roots that no verified record points at
    Moved,      // a missing record's content found as a new file
    Catalogued, // a disk file checked against the catalogue: records hold its content
};

struct VerifyResult
{
    VerifyOutcome outcome = VerifyOutcome::Ok;
    const FileDat *record = nullptr; // the record's identity; null for a new file
    QString path;                    // the file looked at; for a moved record, its new place
    qint64 size = -1;                // as found on disk; -1 when nothing is there
    double date = -1;
    qint64 exactTime = NoExactTime;
    QString digest; // lower case; empty when the content was not read
    QString reason; // why an unreadable file could not be read
    std::vector<const FileDat *> holders; // catalogued: every record holding the content
};

// What a run found of the records of one disk.
struct DiskTally
{
    SnapshotDisk disk;
    qint64 records = 0;   // with a result
    qint64 offline = 0;   // not looked at: the disk is not connected
    qint64 elsewhere = 0; // looked at where the disk is mounted now, not at their real path
    // A full run's outcomes: ok (digests computed count too), corrupted, modified, and missing
    // (moved away and unreadable ones count too: none was found readable at its place).
    DiskVerification outcome;
};

// How far a run has come. The totals grow when the new files to read are known.
using VerifyProgress = JobProgress;

// The topmost disk folders among those holding the given files: none lies below another.
QStringList topmostFolders(const QStringList &filePaths);

// Work that reads the disk, run synchronously on the calling thread, or as a job: then it waits
// for its turn on the disks it reads and delivers its results to the job's owner. Results are
// told as they are found. The stop flag is polled between blocks and between files.
class DiskReading : public ResultsJob<VerifyResult>
{
public:
    struct Hooks
    {
        std::function<void(VerifyResult &&result)> found;
        std::function<void(const VerifyProgress &progress)> advanced;
    };

    // Returns false when stopped before the end.
    bool run(const Hooks &hooks, const std::atomic<bool> &stopRequested);
    bool run(JobControl &control) override;
    // Folders that could not be read, names left out, and how many the skip list passed over.
    const DiskReadProblems &problems() const { return m_problems; }
    // What walking disk folders passes over; the system names unless told otherwise. Set it
    // before the run.
    void setSkipList(const SkipList &skip) { m_skip = skip; }

protected:
    virtual void read() = 0;
    // The files and folders it reads, for its turn on their disks.
    virtual QStringList places() const = 0;
    // Ends the work from within when a stop was asked for.
    void checkStop() const;
    void tell(VerifyResult &&result) { m_hooks.found(std::move(result)); }
    void tellProgress();
    // One more file looked at, with the bytes it took.
    void advance(qint64 bytes);
    // Reads a file to its digest (Ok), or says why not (Missing, Unreadable); size and date are
    // those of the version read. expectedBytes: what the file counts for in the progress's total,
    // which follows the size read; they count as done when nothing was read.
    VerifyResult readFile(const QString &path, qint64 expectedBytes);
    // Every file below root, by the rules of adding a disk folder.
    QStringList readTree(const QString &root);

    VerifyProgress m_progress;
    DiskReadProblems m_problems;

private:
    SkipList m_skip;
    class Stopped;
    Hooks m_hooks;
    const std::atomic<bool> *m_stop = nullptr;
};

// How much of its records a run reads: all of them, or a slice, so that runs repeated within a
// budget come round to every file.
struct VerifySlice
{
    bool oldestFirst = false; // never confirmed first, then confirmed longest ago; ties in catalogue order
    qint64 bytes = -1;        // records of at most this many bytes, one at least; -1: no bound
    qint64 seconds = -1;      // no record begun once this long has passed; -1: no bound
    SecondsClock clock = secondsNow;
};

// A budget as people write it: bytes as a whole number with K, M, G or T (KiB to TiB, "50G"), or
// time with s, m or min, h or d ("90m", "2h"); none for anything else, zero included.
std::optional<VerifySlice> budgetOf(const QString &text);

// Verifies records against their files. Every record with a real file gets exactly one result;
// missing records come last, since a new file may turn one of them into a moved one.
class Verification : public DiskReading
{
public:
    Verification(SharedSnapshot records, VerifyMode mode);

    VerifyMode mode() const { return m_mode; }
    // Set before the run. A run cut short by its budget searches no new files: missing records
    // stay missing, not moved.
    void setSlice(const VerifySlice &slice) { m_slice = slice; }
    // Records with a file that the budget left for another run; read once the run ended.
    qint64 notReached() const { return m_notReached; }
    // Records without a real file, which have no result.
    qint64 skipped() const { return m_skipped; }
    // The disks of the records that have one, by number; read once the run ended.
    const std::map<Disk::Number, DiskTally> &disks() const { return m_disks; }

private:
    void read() override;
    QStringList places() const override;
    static qint64 expectedBytes(const RecordSnapshot &record);
    // Quick mode: size and date.
    VerifyResult lookAt(const RecordSnapshot &record);
    VerifyResult readRecord(const RecordSnapshot &record);
    void findNewAndMoved(const std::vector<const RecordSnapshot *> &missing);
    // In the order the slice reads them, and within its bytes.
    void orderAndCut(std::vector<const RecordSnapshot *> &records);
    // Whether the slice's time is up before the next record.
    bool timeIsUp(qint64 started) const;
    void tellMissing(const RecordSnapshot &record);
    // Tells a record's result, counted for its disk.
    void tellOf(const RecordSnapshot &record, VerifyResult &&result);

    SharedSnapshot m_snapshot;
    const std::vector<RecordSnapshot> &m_records;
    VerifyMode m_mode;
    VerifySlice m_slice;
    qint64 m_notReached = 0;
    qint64 m_skipped = 0;
    std::map<Disk::Number, DiskTally> m_disks;
};
