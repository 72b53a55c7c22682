/*
 * Restores corrupted files from good copies that other records point at. restore checks that the
 * file is still the verified version, then tries the copies in order through isReadableCopy and
 * writeGoodCopy into a ReplacementFile. It sets the replacement's date and owner, keeps the
 * corrupted file aside by a hard link or a rename, and commits the replacement; checkRestored then
 * reads the file back. A stop, thrown as Stopped from the copy loop, and a FileError from writing
 * both end in a result rather than an exception. RepairJob calls restore for each candidate after
 * claiming the disks of the files and their copies.
 */
#include "verify/repair.h"

#include "catalogue/errors.h"
#include "catalogue/filenames.h"
#include "digest/filedigest.h"
#include "digest/md5engine.h"
#include "storage/replacementfile.h"
#include "verify/lastcopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Thrown by writeGoodCopy between blocks when a stop is asked for; restore catches it and reports
// the Stopped outcome.
class Stopped
{
};

bool sameFacts(const RegularFileFacts &a, const RegularFileFacts &b)
{
    // Size, date and exact time together stand for one version of a file; content is not compared.
    return a.size == b.size && a.date == b.date && a.exactTime == b.exactTime;
}

// Whether the file is still the version verification found corrupted.
bool isAsVerified(const QString &path, const RegularFileFacts &verified)
{
    const std::optional<RegularFileFacts> now = regularFileFacts(path);
    return now && sameFacts(*now, verified);
}

bool setModificationTime(const QString &path, qint64 exactTime)
{
    if (exactTime == NoExactTime)
        return true; // beyond what a time of the file system holds: the time of writing stays
    constexpr qint64 Billion = 1'000'000'000;
    // exactTime is in nanoseconds. Before the epoch the remainder is negative and is moved into
    // range: -1 ns gives seconds -1 and 999999999 nanoseconds.
    qint64 seconds = exactTime / Billion;
    qint64 nanoseconds = exactTime % Billion;
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += Billion;
    }
    // UTIME_OMIT leaves the access time as it is; only the modification time is set.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(nanoseconds)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Gives the file a second name beside it, name.corrupt (or name.corrupt.N when that is taken),
// without touching the file: it outlives the rename over its name. Empty when it cannot.
QString linkAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    // At most 100 names are tried: name.corrupt, then name.corrupt.1 to name.corrupt.99. Only a
    // taken name moves on to the next one; any other error gives up at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = path + u".corrupt"_s + (attempt == 0 ? QString() : u'.' + QString::number(attempt));
        if (::link(from.constData(), QFile::encodeName(aside).constData()) == 0)
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Moves the file aside where the file system has no second names, never over another file.
QString renameAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString aside = path + u".corrupt"_s + (attempt == 0 ? QString() : u'.' + QString::number(attempt));
        // RENAME_NOREPLACE makes the rename fail with EEXIST rather than replace a file already at
        // that name.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(aside).constData(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// The restored file belongs to whoever owned the corrupted one, also when root restores it.
void keepOwner(const QString &written, const QString &target)
{
    struct stat status;
    // Only a process running as root changes the owner; the owner and group are taken from the
    // file at the target name.
    if (::geteuid() == 0 && ::stat(QFile::encodeName(target).constData(), &status) == 0)
        ::chown(QFile::encodeName(written).constData(), status.st_uid, status.st_gid);
}

// Undoes renameAside when the commit fails, giving the corrupted file its name back.
void putBack(const QString &aside, const QString &path)
{
    ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData());
}

} // namespace

Repair::Repair(const RepairOptions &options, const std::atomic<bool> &stopRequested)
    : m_options(options), m_stop(stopRequested)
{
}

RepairResult Repair::restore(const RepairCandidate &candidate)
{
    RepairResult result;
    result.record = candidate.target.record;
    result.path = candidate.path;
    // A stop before this file began leaves the default outcome, Stopped, with nothing touched.
    if (m_stop)
        return result;
    if (!isAsVerified(candidate.path, candidate.verified)) {
        result.outcome = RepairOutcome::TargetChanged;
        return result;
    }
    try {
        ReplacementFile replacement(candidate.path);
        const RecordSnapshot *good = nullptr;
        // Copies are tried in their order. A copy that fails its check or its read leaves the next
        // one to write into the same temporary file.
        for (const RecordSnapshot &copy : candidate.copies) {
            if (isReadableCopy(copy, candidate) && writeGoodCopy(copy, replacement, candidate, result)) {
                good = &copy;
                break;
            }
        }
        if (!good) {
            result.outcome = RepairOutcome::NoGoodCopy;
            return result;
        }
        result.copyPath = good->pathToRead();
        // For OfCopy, result.restored was filled by writeGoodCopy with the copy's facts as read.
        const qint64 time = m_options.date == RestoredDate::OfCopy ? result.restored.exactTime : candidate.verified.exactTime;
        if (!setModificationTime(replacement.temporaryName(), time))
            throw FileError(u"Cannot set the date of \"%1\": %2"_s.arg(replacement.temporaryName(), qt_error_string(errno)));
        keepOwner(replacement.temporaryName(), replacement.target());
        replacement.finish(); // after the owner: a change of owner clears set-user-ID bits
        // The last look before its name changes hands: a file written meanwhile stays.
        if (!isAsVerified(candidate.path, candidate.verified)) {
            result.outcome = RepairOutcome::TargetChanged;
            return result;
        }
        const QString target = replacement.target();
        // A hard link keeps the corrupted file's inode under name.corrupt, so committing the
        // replacement over the name leaves it reachable there; the rename is used only when
        // linking fails.
        result.keptAs = linkAside(target);
        const bool linked = !result.keptAs.isEmpty();
        if (!linked)
            result.keptAs = renameAside(target);
        if (result.keptAs.isEmpty())
            throw FileError(u"Cannot keep \"%1\" aside: %2"_s.arg(readablePath(target), qt_error_string(errno)));
        try {
            replacement.commit();
        } catch (const FileError &) {
            if (linked)
                ::unlink(QFile::encodeName(result.keptAs).constData());
            else
                putBack(result.keptAs, target);
            result.keptAs.clear();
            throw;
        }
    } catch (const Stopped &) {
        result.outcome = RepairOutcome::Stopped;
        return result;
    } catch (const FileError &error) {
        result.outcome = RepairOutcome::WriteFailed;
        result.reason = error.message();
        return result;
    }
    // Reached only after a commit; every path that gives up returns or throws before this point.
    checkRestored(candidate, result);
    return result;
}

void Repair::checkRestored(const RepairCandidate &candidate, RepairResult &result)
{
    const std::atomic<bool> noStop{false}; // the file is in place: its check is part of it
    try {
        DigestedFile version;
        // The read-back replaces the copy's facts in result.restored with those of the file now at
        // the path.
        const QString digest = digestFile(candidate.path, noStop, &version);
        result.restored = {version.size, fileDateOfSeconds(version.modifiedSeconds), version.exactTime};
        // A read-back that fails or differs keeps the corrupted file aside; only a Restored file
        // may send it to the trash.
        if (!candidate.target.digestIs(digest)) {
            result.outcome = RepairOutcome::ResultDiffers;
            return;
        }
    } catch (const FileError &error) {
        result.outcome = RepairOutcome::ResultDiffers;
        result.reason = error.message();
        return;
    }
    result.outcome = RepairOutcome::Restored;
    // keptAs stays set when the trash refuses, so it still names where the corrupted file is.
    if (m_options.badFile == BadFileKeeping::Trash && moveToTrash(result.keptAs, result.reason) == CopyRefusal::None)
        result.keptAs.clear();
}

bool Repair::isReadableCopy(const RecordSnapshot &copy, const RepairCandidate &candidate) const
{
    // A copy counts only when it is another record, its file is reachable now, and its recorded
    // size and digest equal the target's.
    return copy.record != candidate.target.record && copy.hasFile() && !copy.isOffline() && copy.size == candidate.target.size
        && copy.md5 == candidate.target.md5;
}

bool Repair::writeGoodCopy(const RecordSnapshot &copy, const ReplacementFile &replacement,
                           const RepairCandidate &candidate, RepairResult &result)
{
    const QString path = copy.pathToRead();
    const std::optional<RegularFileFacts> before = regularFileFacts(path);
    // The copy's current size must already match before any byte is written.
    if (!before || before->size != candidate.target.size)
        return false;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false; // an unreadable copy is no copy
    QFile written(replacement.temporaryName());
    // A failure on the temporary file throws, so no later copy is tried; a failing source only
    // skips this copy.
    if (!written.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(writeFailure(written, written.errorString()));
    Md5Context context;
    md5Init(context);
    // Bytes are digested as they are written, so the digest checked is that of exactly the bytes
    // in the temporary file.
    const auto buffer = std::make_unique<char[]>(size_t(DigestBlockSize));
    qint64 total = 0;
    for (;;) {
        if (m_stop)
            throw Stopped();
        const qint64 count = source.read(buffer.get(), DigestBlockSize);
        // A read error makes the copy no good copy. The next copy's open truncates the partial
        // temporary file.
        if (count < 0)
            return false;
        if (count == 0)
            break;
        md5UpdateBuffer(context, reinterpret_cast<const unsigned char *>(buffer.get()), size_t(count));
        writeAll(written, buffer.get(), count);
        total += count;
        if (m_afterBlock)
            m_afterBlock(path);
    }
    if (!written.flush())
        throw FileError(writeFailure(written, written.errorString()));
    written.close();
    const std::array<unsigned char, 16> digest = md5Final(context);
    const QString text = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest.data()), 16).toHex());
    // A copy written to while it was read gave no one version: it is no good copy.
    const std::optional<RegularFileFacts> after = regularFileFacts(path);
    // Three checks: the facts before and after reading agree, the bytes read equal the size first
    // seen, and their digest is the target's.
    if (!after || !sameFacts(*before, *after) || total != before->size || !candidate.target.digestIs(text))
        return false;
    result.restored = *before;
    return true;
}

RepairJob::RepairJob(std::vector<RepairCandidate> candidates, const RepairOptions &options)
    : m_candidates(std::move(candidates)), m_options(options)
{
}

bool RepairJob::run(JobControl &control)
{
    const std::atomic<bool> &stop = control.stopRequested();
    const bool claimed = control.claimDisks(places());
    Repair repair(m_options, stop);
    JobProgress progress;
    progress.filesTotal = qint64(m_candidates.size());
    // Each candidate gets a result, in order, also after a stop, so results line up one for one
    // with candidates.
    for (const RepairCandidate &candidate : m_candidates) {
        progress.currentFile = candidate.path;
        control.advanced(progress);
        m_results.push_back(repair.restore(candidate)); // Stopped when the turn never came: a stop came first
        ++progress.filesDone;
    }
    // A final report after the last file shows filesDone equal to filesTotal.
    control.advanced(progress);
    // True only when the disks were claimed and no stop came.
    return claimed && !stop;
}

QStringList RepairJob::places() const
{
    // Folders are kept in first-seen order, each once: the folder of each corrupted file, with a
    // trailing '/', then the folders of its online copies that have files.
    QStringList folders;
    QSet<QString> seen;
    const auto add = [&](const QString &folder) {
        if (!folder.isEmpty() && !seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    };
    for (const RepairCandidate &candidate : m_candidates) {
        add(QFileInfo(candidate.path).path() + u'/');
        for (const RecordSnapshot &copy : candidate.copies) {
            if (!copy.isOffline() && copy.hasFile())
                add(copy.folderToRead());
        }
    }
    return folders;
}
