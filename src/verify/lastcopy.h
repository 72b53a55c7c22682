#pragma once

#include "catalogue/filedat.h"
#include "catalogue/progress.h"
#include "catalogue/support.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

// Why the file of a duplicate stayed where it is; None when it went.
enum class CopyRefusal {
    None,
    BeingDigested,  // the digest worker reads it: left alone, as every command leaves it
    Gone,           // no regular file stands at its place any more
    SizeChanged,    // its size is no longer the recorded one
    ContentChanged, // its bytes no longer give the recorded digest
    Unreadable,     // it could not be read
    NoOtherCopy,    // no other member of its set holds the content on disk now
    NoTrash,        // to the trash: the desktop has no trash to take it
    NotMoved,       // to the trash: the system refused to move it
    Stopped,        // the run was stopped before the file was decided
};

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

    // members: the record's set, the record among them.
    CopyRefusal check(const FileDat &record, const std::vector<FileDat *> &members);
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
    std::vector<const FileDat *> otherMembers(const FileDat &record, const std::vector<FileDat *> &members) const;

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

// A file to remove, with the members of its set (the record among them).
struct DuplicateRemoval
{
    FileDat *record;
    const std::vector<FileDat *> *members;
};

struct RemovalResult
{
    FileDat *record;
    CopyRefusal refusal;
    QString reason; // the system's words, when a file could not be read or moved
};

// Removes the files in order, each right after LastCopyCheck let it go, so a file removed earlier
// in the run no longer counts as a copy of a later one. A deletion counts whether or not the
// system deleted the file, as every deletion does; the trash keeps out a file it did not take.
// After a stop the rest are Stopped. The progress total is the number of files; each file steps
// before it is looked at, and every block read beats.
std::vector<RemovalResult> removeDuplicateFiles(const std::vector<DuplicateRemoval> &removals, RemovalMethod method,
                                                const std::atomic<bool> &stopRequested,
                                                const ProgressReport &progress = {});
