#pragma once

#include "catalogue/filedat.h"
#include "catalogue/progress.h"
#include "catalogue/support.h"
#include "workspace/job.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// Why the file of a duplicate stayed where it is; None when it went.
enum class CopyRefusal {
    None,
    BeingDigested,  // the digest worker reads it: left alone, as every command leaves it
    Gone,           // no regular file stands at its place any more
    SharedDiskFile, // another member's real file is the same disk file: a link, a second name
    SizeChanged,    // its size is no longer the recorded one
    ContentChanged, // its bytes no longer give the recorded digest
    Unreadable,     // it could not be read
    NoOtherCopy,    // no other member of its set holds the content on disk now
    NoTrash,        // to the trash: the desktop has no trash to take it
    NotMoved,       // to the trash: the system refused to move it
    Stopped,        // the run was stopped before the file was decided
};

// A duplicate as the check sees it: what it needs of the record, taken on the catalogue's
// thread, so that the check reads the disk and these facts only and may run on any thread.
struct DuplicateCopy
{
    FileDat *record = nullptr; // the record it stands for: names it, never read through
    QString path;              // its real file, as filePath() gives it; empty without a real path
    qint64 size = 0;
    QString md5;               // the recorded digest

    static DuplicateCopy of(FileDat *record);
};
using DuplicateMembers = std::vector<DuplicateCopy>;

// Decides, right before the file of a duplicate goes, whether its content stays on disk: the file
// must still be there with its recorded size and digest, and the real file of another member of
// its set must have that size and a digest read now that equals it, and be certainly another
// file: not the same disk file (a hard link is no second copy), nor the same file seen through a
// bind, overlay, FUSE or network mount, nor one the mount table cannot tell apart from it. So the last copy of a content never goes, however stale the
// catalogue. Digests read are remembered with the size and date of the version read: a copy
// confirmed once is not read again while it stays as it was, and a file that left or changed no
// longer counts.
class LastCopyCheck
{
public:
    // stopRequested is polled while files are read; progress.beat() follows every block read.
    explicit LastCopyCheck(const std::atomic<bool> &stopRequested, ProgressReport progress = {});

    // members: the file's set, the file among them.
    CopyRefusal check(const DuplicateCopy &file, const DuplicateMembers &members);
    // Why the last file found unreadable could not be read.
    const QString &reason() const { return m_reason; }

private:
    struct Digest
    {
        qint64 size;
        double date;
        QString digest;
    };

    // The file's digest as it is now; none when it cannot be read or the check was stopped.
    std::optional<QString> digestOf(const QString &path, const RegularFileFacts &facts);
    // The other members, those whose files were read already first: they cost nothing to ask.
    std::vector<const DuplicateCopy *> otherMembers(const DuplicateCopy &file, const DuplicateMembers &members) const;

    const std::atomic<bool> &m_stop;
    ProgressReport m_progress;
    QHash<QString, Digest> m_read; // by path
    QString m_reason;
};

// How a duplicate's file leaves the disk.
enum class RemovalMethod {
    Delete,
    Trash, // into the desktop's trash, where the user can still restore it
};

// Whether the desktop has a trash to take files: the home trash ($XDG_DATA_HOME/Trash), made when
// missing, as the desktop's rules allow.
bool hasDesktopTrash();
// Moves a file into that trash (a name that is not UTF-8 keeps its bytes there): None, NoTrash, or
// NotMoved with the system's reason.
CopyRefusal moveToTrash(const QString &path, QString &reason);

// A file to remove, with the members of its set (the file among them).
struct DuplicateRemoval
{
    DuplicateCopy file;
    std::shared_ptr<const DuplicateMembers> members;
    bool beingDigested = false; // the digest worker was reading it when the removal was asked for
};

struct RemovalResult
{
    DuplicateCopy file;
    CopyRefusal refusal;
    QString reason; // the system's words, when a file could not be read or moved
};

// Removes the files in order, each right after LastCopyCheck let it go, so a file removed earlier
// in the run no longer counts as a copy of a later one. A deletion counts whether or not the
// system deleted the file, as every deletion does; the trash keeps out a file it did not take.
// A file being digested stays. After a stop the rest are Stopped. The progress total is the
// number of files; each file steps before it is looked at, and every block read beats.
std::vector<RemovalResult> removeDuplicateFiles(const std::vector<DuplicateRemoval> &removals, RemovalMethod method,
                                                const std::atomic<bool> &stopRequested,
                                                const ProgressReport &progress = {});

// The removal of duplicates' files as a job: it waits for its turn on the disks of every file of
// the sets concerned, since it may read any of them; it leaves the files no longer there and those
// that are the same disk file as another member's real file (deleting one would take that
// member's only copy or leave it pointing nowhere), then checks and removes the others with
// removeDuplicateFiles(). Its results come whole, once the run ended, also after a stop.
class DuplicateRemovalJob : public Job
{
public:
    DuplicateRemovalJob(std::vector<DuplicateRemoval> removals, RemovalMethod method);

    bool run(JobControl &control) override;
    bool hasResults() const override { return false; }

    // After the run: every file's outcome, those left before the check first.
    const std::vector<RemovalResult> &results() const { return m_results; }

private:
    // The removals left for the check; the outcomes of the others go to the results.
    std::vector<DuplicateRemoval> filesToCheck(const std::atomic<bool> &stopRequested);
    ProgressReport progressTo(JobControl &control, const std::vector<DuplicateRemoval> &toCheck);
    // The folders of every file the run may read or remove: its own, and the other members'.
    QStringList foldersToRead() const;

    const std::vector<DuplicateRemoval> m_removals;
    const RemovalMethod m_method;
    std::vector<RemovalResult> m_results;
    JobProgress m_progress;
    qint64 m_fileEnd = 0; // where the bytes stand once the file at hand is done
};
