/*
 * Removes duplicate files only after proving again, at the moment of removal, that another
 * separate file on disk still holds the same content. DuplicateRemovalJob claims the folders of
 * every file in the sets concerned and sets aside the files that are gone or that share a disk
 * file with another member. It passes the rest to removeDuplicateFiles(), which runs one
 * LastCopyCheck over them in order, so digests read for one file serve later ones. Each file the
 * check lets go is unlinked or moved to the desktop trash, and a name that is not UTF-8 takes a
 * rename first.
 */
#include "verify/lastcopy.h"

#include "catalogue/errors.h"
#include "catalogue/filenames.h"
#include "catalogue/realfiles.h"
#include "digest/filedigest.h"
#include "verify/filesystemviews.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>
#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool holdsRecordedContent(const DuplicateCopy &file, QStringView digest)
{
    // An empty recorded digest never matches, so a record without a digest is never confirmed; the
    // comparison ignores the case of the hexadecimal letters.
    return !file.md5.isEmpty() && QStringView(file.md5).compare(digest, Qt::CaseInsensitive) == 0;
}

// Renames a file within its folder, never over another file.
bool renameWithin(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL) // EINVAL: a file system that cannot promise it; look first there
        return false;
    struct stat status;
    // lstat looks at the name itself, so even a dangling symbolic link at the target counts as
    // taken and stops the rename.
    return ::lstat(to.constData(), &status) != 0 && errno == ENOENT && ::rename(from.constData(), to.constData()) == 0;
}

// Qt's trash takes names in UTF-8 only. A name that is not goes there under its reading, and its
// trash record then names the original bytes, so that restoring it gives the file its own name.
bool moveForeignNameToTrash(const QString &path, QString &reason)
{
    // With no slash, lastIndexOf gives -1, so the folder is empty and the whole path is the name.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QByteArray original = fileSystemName(path);
    const QByteArray folder = fileSystemName(QStringView(path).left(slash + 1));
    const QString reading = readableFileName(fileSystemName(QStringView(path).mid(slash + 1)));
    QString stand = QString::fromUtf8(folder) + reading;
    if (!renameWithin(original, stand.toUtf8())) {
        // If the readable name is taken, a name made from the process id is tried once; neither
        // rename replaces an existing file.
        stand = QString::fromUtf8(folder) + u".sumvane-trash-"_s + QString::number(::getpid());
        if (!renameWithin(original, stand.toUtf8())) {
            reason = qt_error_string(errno);
            return false;
        }
    }
    QFile file(stand);
    if (!file.moveToTrash()) {
        reason = file.errorString();
        ::rename(stand.toUtf8().constData(), original.constData());
        return false;
    }
    // The trash record lies in the trash's "info" folder beside "files": its Path line ends with
    // the stand-in's name, percent-encoded, which the original bytes replace.
    const QFileInfo trashed(file.fileName());
    // The record's path is built from where Qt put the file: <trash>/files/<name> gives
    // <trash>/files/../info/<name>.trashinfo.
    const QString info = trashed.absolutePath() + u"/../info/"_s + trashed.fileName() + u".trashinfo"_s;
    QFile record(info);
    if (!record.open(QIODevice::ReadOnly))
        return true;
    QByteArray text = record.readAll();
    record.close();
    const qsizetype line = text.indexOf("\nPath=");
    const qsizetype end = line < 0 ? -1 : text.indexOf('\n', line + 1);
    if (end < 0)
        return true;
    const QByteArray standName = QFileInfo(stand).fileName().toUtf8();
    // The original bytes go in percent-encoded, so a byte that is not UTF-8 is kept as %XX in the
    // text record.
    const QByteArray originalName = original.mid(original.lastIndexOf('/') + 1).toPercentEncoding();
    // The name as written, escaped or not; the original bytes go in escaped, as the format wants.
    for (const QByteArray &written : {standName, standName.toPercentEncoding()}) {
        const qsizetype at = end - written.size();
        if (at > line && text.mid(at, written.size()) == written) {
            text.replace(at, written.size(), originalName);
            if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
                record.write(text);
            break;
        }
    }
    return true;
}

CopyRefusal removeFile(const QString &path, RemovalMethod method, QString &reason)
{
    if (method == RemovalMethod::Trash)
        return moveToTrash(path, reason);
    ::unlink(fileSystemName(path).constData());
    return CopyRefusal::None;
}

} // namespace

CopyRefusal moveToTrash(const QString &path, QString &reason)
{
    // Qt files a file under the working folder when it cannot make the home trash.
    if (!hasDesktopTrash())
        return CopyRefusal::NoTrash;
    // A name holding bytes that are not UTF-8 goes through the rename and the fix of its record;
    // any other name goes to Qt directly.
    if (holdsForeignBytes(path))
        return moveForeignNameToTrash(path, reason) ? CopyRefusal::None : CopyRefusal::NotMoved;
    QFile file(path);
    if (file.moveToTrash())
        return CopyRefusal::None;
    reason = file.errorString();
    return CopyRefusal::NotMoved;
}

bool hasDesktopTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return false;
    const QString trash = QDir(dataHome).filePath(u"Trash"_s);
    // Made for the owner only; the result is not checked, since the isDir test below decides
    // either way, also when the folder already exists.
    QDir().mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(trash).isDir();
}

LastCopyCheck::LastCopyCheck(const std::atomic<bool> &stopRequested, ProgressReport progress)
    : m_stop(stopRequested), m_progress(std::move(progress))
{
}

CopyRefusal LastCopyCheck::check(const DuplicateCopy &file, const DuplicateMembers &members)
{
    // The steps go cheapest first: presence and size from the file's facts, then a full digest of
    // the file itself, then the other members.
    const std::optional<RegularFileFacts> facts = regularFileFacts(file.path);
    if (!facts)
        return CopyRefusal::Gone;
    if (facts->size != file.size)
        return CopyRefusal::SizeChanged;
    const std::optional<QString> own = digestOf(file.path, *facts);
    // digestOf() also gives none after a stop, so a missing digest counts as Stopped when a stop
    // was asked and as Unreadable otherwise.
    if (!own)
        return m_stop ? CopyRefusal::Stopped : CopyRefusal::Unreadable;
    if (!holdsRecordedContent(file, *own))
        return CopyRefusal::ContentChanged;

    const std::optional<FileIdentity> identity = fileIdentity(file.path);
    if (!identity)
        return CopyRefusal::Gone;
    const MountTable mounts = MountTable::current(); // as it is now: mounts come and go
    for (const DuplicateCopy *other : otherMembers(file, members)) {
        const std::optional<RegularFileFacts> otherFacts = regularFileFacts(other->path);
        if (!otherFacts || otherFacts->size != file.size)
            continue;
        const std::optional<FileIdentity> otherIdentity = fileIdentity(other->path);
        // Identity comes before the digest: a file that is not certainly separate is skipped
        // unread, so a hard link or a bind-mounted view never confirms itself.
        if (!otherIdentity || !areSeparateFiles(*identity, *otherIdentity, mounts))
            continue;
        const std::optional<QString> digest = digestOf(other->path, *otherFacts);
        // A failed read of another member ends the check only when a stop was asked; otherwise the
        // next member is tried.
        if (!digest && m_stop)
            return CopyRefusal::Stopped;
        if (digest && holdsRecordedContent(file, *digest))
            return CopyRefusal::None;
    }
    return CopyRefusal::NoOtherCopy; // an unreadable copy is no copy either
}

std::optional<QString> LastCopyCheck::digestOf(const QString &path, const RegularFileFacts &facts)
{
    const auto known = m_read.constFind(path);
    // A remembered digest holds only while the size and date match the facts just taken; a file
    // changed since is read again.
    if (known != m_read.cend() && known->size == facts.size && known->date == facts.date)
        return known->digest;
    try {
        DigestedFile version;
        // The cache entry takes its size and date from the version digestFile reports, so it
        // describes the bytes actually read.
        const QString digest = digestFile(path, m_stop, [this](qint64) { m_progress.beat(); }, &version);
        if (digest.isEmpty())
            return std::nullopt; // stopped
        m_read.insert(path, {version.size, fileDateOfSeconds(version.modifiedSeconds), digest});
        return digest;
    } catch (const Error &error) {
        m_reason = error.message();
        return std::nullopt;
    }
}

std::vector<const DuplicateCopy *> LastCopyCheck::otherMembers(const DuplicateCopy &file,
                                                               const DuplicateMembers &members) const
{
    std::vector<const DuplicateCopy *> others;
    for (const DuplicateCopy &member : members) {
        if (member.record != file.record && !member.path.isEmpty())
            others.push_back(&member);
    }
    // Members already in the cache move to the front in their own order, so a match from the cache
    // is found before any new read.
    std::stable_partition(others.begin(), others.end(),
                          [this](const DuplicateCopy *member) { return m_read.contains(member->path); });
    return others;
}

std::vector<RemovalResult> removeDuplicateFiles(const std::vector<DuplicateRemoval> &removals, RemovalMethod method,
                                                const std::atomic<bool> &stopRequested, const ProgressReport &progress)
{
    LastCopyCheck check(stopRequested, progress);
    std::vector<RemovalResult> results;
    results.reserve(removals.size());
    progress.setTotal(qint64(removals.size()));
    for (size_t step = 0; step < removals.size(); ++step) {
        progress.advance(qint64(step));
        const DuplicateRemoval &removal = removals[step];
        // Starts as Stopped and stays so when a stop came before this file: with five files and a
        // stop during the third, the fourth and fifth keep Stopped.
        RemovalResult result{removal.file, CopyRefusal::Stopped, {}};
        if (!stopRequested) {
            result.refusal = removal.beingDigested ? CopyRefusal::BeingDigested : check.check(removal.file, *removal.members);
            if (result.refusal == CopyRefusal::Unreadable)
                result.reason = check.reason();
            else if (result.refusal == CopyRefusal::None)
                result.refusal = removeFile(removal.file.path, method, result.reason);
        }
        results.push_back(std::move(result));
    }
    progress.advance(qint64(removals.size()));
    return results;
}

DuplicateCopy DuplicateCopy::of(FileDat *record)
{
    // A record without a real path gets an empty path, which otherMembers() skips as no copy.
    return {record, record->realPath.isEmpty() ? QString() : record->filePath(), record->size, record->md5.toString()};
}

DuplicateRemovalJob::DuplicateRemovalJob(std::vector<DuplicateRemoval> removals, RemovalMethod method)
    : m_removals(std::move(removals)), m_method(method)
{
}

bool DuplicateRemovalJob::run(JobControl &control)
{
    // When the disks cannot be claimed, every removal is reported as Stopped, so the results still
    // cover each file.
    if (!control.claimDisks(foldersToRead())) {
        for (const DuplicateRemoval &removal : m_removals)
            m_results.push_back({removal.file, CopyRefusal::Stopped, {}});
        return false;
    }
    const std::vector<DuplicateRemoval> toCheck = filesToCheck(control.stopRequested());
    for (const DuplicateRemoval &removal : toCheck)
        m_progress.bytesTotal += std::max<qint64>(removal.file.size, 0);
    std::vector<RemovalResult> checked =
        removeDuplicateFiles(toCheck, m_method, control.stopRequested(), progressTo(control, toCheck));
    std::move(checked.begin(), checked.end(), std::back_inserter(m_results));
    return !control.stopRequested();
}

std::vector<DuplicateRemoval> DuplicateRemovalJob::filesToCheck(const std::atomic<bool> &stopRequested)
{
    std::vector<DuplicateRemoval> toCheck;
    std::vector<const DuplicateRemoval *> there;
    std::vector<RealFileRef> files;   // of those there
    std::vector<RealFileRef> members; // of every set concerned
    QSet<const DuplicateMembers *> sets;
    for (const DuplicateRemoval &removal : m_removals) {
        if (!sets.contains(removal.members.get())) {
            sets.insert(removal.members.get());
            for (const DuplicateCopy &member : *removal.members)
                members.push_back({member.record, member.path});
        }
        // Being-digested and stopped removals go on unexamined; removeDuplicateFiles() then gives
        // them BeingDigested or Stopped.
        if (removal.beingDigested || stopRequested) {
            toCheck.push_back(removal); // which leaves it as it is
        } else if (!fileExists(removal.file.path)) {
            m_results.push_back({removal.file, CopyRefusal::Gone, {}});
        } else {
            there.push_back(&removal);
            files.push_back({removal.file.record, removal.file.path});
        }
    }
    // The answers are read by index in step with there, since files was filled alongside it.
    const std::vector<bool> shared = sharedDiskFiles(files, members);
    for (size_t i = 0; i < there.size(); ++i) {
        if (shared[i])
            m_results.push_back({there[i]->file, CopyRefusal::SharedDiskFile, {}});
        else
            toCheck.push_back(*there[i]);
    }
    return toCheck;
}

// Files step the count; the bytes count the files to check, each block read moving them on
// within the file at hand.
ProgressReport DuplicateRemovalJob::progressTo(JobControl &control, const std::vector<DuplicateRemoval> &toCheck)
{
    ProgressReport progress;
    progress.total = [this](qint64 total) { m_progress.filesTotal = total; };
    progress.step = [this, &control, &toCheck](qint64 step) {
        m_progress.filesDone = step;
        // bytesDone moves to the end of the previous file, then m_fileEnd moves past the file now
        // starting: sizes 100 and 50 give bytesDone 0 then 100, and m_fileEnd 100 then 150.
        m_progress.bytesDone = m_fileEnd;
        if (size_t(step) < toCheck.size()) {
            const DuplicateCopy &file = toCheck[size_t(step)].file;
            m_progress.currentFile = file.path;
            m_fileEnd += std::max<qint64>(file.size, 0);
        }
        control.advanced(m_progress);
    };
    // Each block read moves bytesDone on by DigestBlockSize but never past the current file's end,
    // so reading other members' copies cannot push it further.
    progress.pulse = [this, &control] {
        m_progress.bytesDone = std::min(m_progress.bytesDone + DigestBlockSize, m_fileEnd);
        control.advanced(m_progress);
    };
    return progress;
}

QStringList DuplicateRemovalJob::foldersToRead() const
{
    QStringList folders;
    QSet<QString> seen;
    const auto add = [&](const QString &file) {
        // The folder keeps its trailing slash; a path with no slash, including a member's empty
        // path, yields nothing.
        const QString folder = file.left(file.lastIndexOf(u'/') + 1);
        if (!folder.isEmpty() && !seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    };
    QSet<const DuplicateMembers *> sets;
    for (const DuplicateRemoval &removal : m_removals) {
        add(removal.file.path);
        if (sets.contains(removal.members.get()))
            continue;
        sets.insert(removal.members.get());
        for (const DuplicateCopy &member : *removal.members)
            add(member.path);
    }
    return folders;
}
