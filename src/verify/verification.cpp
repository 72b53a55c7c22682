#include "verify/verification.h"

#include "catalogue/support.h"
#include "digest/filedigest.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Half a second in days: dates are stored at two-second precision, so equal ones are far closer.
constexpr double SameDate = 0.5 / 86400;

bool sameFacts(const RecordSnapshot &record, qint64 size, double date)
{
    return record.size == size && std::abs(record.date - date) < SameDate;
}

QString folderOf(const QString &filePath)
{
    return filePath.left(filePath.lastIndexOf(u'/') + 1);
}

void collectRecords(const Folder *folder, std::vector<RecordSnapshot> &snapshot)
{
    for (const auto &record : folder->records()) {
        snapshot.push_back({record.get(), record->name, record->realPath.isEmpty() ? QString() : record->filePath(),
                            record->size, record->fileDate, record->md5.toString().toLower()});
    }
}

} // namespace

// Thrown from within the work, also from a walk of the disk, when a stop was asked for.
class DiskReading::Stopped
{
};

std::vector<RecordSnapshot> snapshotRecords(const Catalogue &catalogue, const Folder *top)
{
    std::vector<RecordSnapshot> snapshot;
    catalogue.forEachFolder([&](const Folder *folder) {
        if (!top || folder == top || Catalogue::isBelow(folder, top))
            collectRecords(folder, snapshot);
    });
    return snapshot;
}

QStringList topmostFolders(const QStringList &filePaths)
{
    QStringList folders;
    for (const QString &path : filePaths)
        folders.append(QDir::cleanPath(folderOf(path)) + u'/');
    folders.sort();
    folders.removeDuplicates();
    QStringList roots;
    for (const QString &folder : folders) {
        // Sorted, a folder comes right after the topmost folder above it or its own kind.
        if (roots.isEmpty() || !folder.startsWith(roots.last()))
            roots.append(folder);
    }
    return roots;
}

bool DiskReading::run(const Hooks &hooks, const std::atomic<bool> &stopRequested)
{
    m_hooks = hooks;
    m_stop = &stopRequested;
    try {
        read();
        return true;
    } catch (const Stopped &) {
        return false;
    }
}

void DiskReading::checkStop() const
{
    if (m_stop->load(std::memory_order_relaxed))
        throw Stopped();
}

void DiskReading::tellProgress()
{
    if (m_hooks.advanced)
        m_hooks.advanced(m_progress);
}

void DiskReading::advance(qint64 bytes)
{
    ++m_progress.filesDone;
    m_progress.bytesDone += bytes;
    tellProgress();
}

VerifyResult DiskReading::readFile(const QString &path, qint64 expectedBytes)
{
    checkStop();
    VerifyResult result;
    result.path = path;
    DigestedFile read;
    try {
        result.digest = digestFile(path, *m_stop, &read).toLower();
        checkStop(); // a digest cut short by the stop is empty
        result.size = read.size;
        result.date = fileDateOfSeconds(read.modifiedSeconds);
    } catch (const MissingFileError &) {
        result.outcome = VerifyOutcome::Missing;
    } catch (const FileError &error) {
        result.outcome = VerifyOutcome::Unreadable;
        result.reason = error.message();
    }
    advance(result.size >= 0 ? result.size : expectedBytes);
    return result;
}

QStringList DiskReading::readTree(const QString &root)
{
    ProgressReport walk;
    walk.step = [this](qint64) { checkStop(); };
    walk.pulse = [this] { checkStop(); };
    return readDiskFolder(root, walk, &m_problems);
}

Verification::Verification(std::vector<RecordSnapshot> records, VerifyMode mode)
    : m_records(std::move(records)), m_mode(mode)
{
}

void Verification::read()
{
    // One look at every file first: quick mode needs no more, and the full one learns its bytes.
    std::vector<Present> present;
    std::vector<const RecordSnapshot *> missing;
    for (const RecordSnapshot &record : m_records) {
        if (record.filePath.isEmpty()) {
            ++m_skipped;
            continue;
        }
        ++m_progress.filesTotal;
        checkStop();
        const std::optional<RegularFileFacts> facts = regularFileFacts(record.filePath);
        if (!facts)
            missing.push_back(&record);
        else
            present.push_back({&record, facts->size});
        if (facts && m_mode == VerifyMode::Quick) {
            const VerifyOutcome outcome = sameFacts(record, facts->size, facts->date) ? VerifyOutcome::Unchanged
                                                                                      : VerifyOutcome::Modified;
            tell({outcome, record.record, record.filePath, facts->size, facts->date, {}, {}, {}});
        }
    }
    // A missing file is done with once it is looked at; in quick mode, every file is.
    m_progress.filesDone = qint64(missing.size()) + (m_mode == VerifyMode::Quick ? qint64(present.size()) : 0);
    tellProgress();
    if (m_mode == VerifyMode::Full) {
        for (const Present &file : present)
            m_progress.bytesTotal += file.size;
        for (const Present &file : present)
            tell(readRecord(*file.record));
    }
    findNewAndMoved(missing);
}

VerifyResult Verification::readRecord(const RecordSnapshot &record)
{
    VerifyResult result = readFile(record.filePath, record.size);
    result.record = record.record;
    if (result.outcome != VerifyOutcome::Ok)
        return result; // missing or unreadable
    if (record.md5.isEmpty())
        result.outcome = VerifyOutcome::Digested;
    else if (record.md5 == result.digest)
        result.outcome = VerifyOutcome::Ok;
    else if (sameFacts(record, result.size, result.date))
        result.outcome = VerifyOutcome::Corrupted;
    else
        result.outcome = VerifyOutcome::Modified;
    return result;
}

void Verification::findNewAndMoved(const std::vector<const RecordSnapshot *> &missing)
{
    QStringList known;
    for (const RecordSnapshot &record : m_records) {
        if (!record.filePath.isEmpty())
            known.append(QDir::cleanPath(record.filePath));
    }
    const QSet<QString> knownFiles(known.begin(), known.end());

    // Only missing records with a digest can be found again, and only among files of their size.
    std::multimap<qint64, const RecordSnapshot *> lost;
    if (m_mode == VerifyMode::Full) {
        for (const RecordSnapshot *record : missing) {
            if (!record->md5.isEmpty())
                lost.emplace(record->size, record);
        }
    }
    QSet<const RecordSnapshot *> found;
    for (const QString &root : topmostFolders(known)) {
        for (const QString &file : readTree(root)) {
            if (knownFiles.contains(QDir::cleanPath(file)))
                continue;
            checkStop();
            const std::optional<RegularFileFacts> facts = regularFileFacts(file);
            if (!facts)
                continue; // gone since the folder was read
            VerifyResult result{VerifyOutcome::New, nullptr, file, facts->size, facts->date, {}, {}, {}};
            auto [first, last] = lost.equal_range(facts->size);
            if (first != last) {
                ++m_progress.filesTotal;
                m_progress.bytesTotal += facts->size;
                VerifyResult read = readFile(file, facts->size);
                result.digest = read.digest;
                const auto match = std::find_if(first, last, [&](const auto &entry) {
                    return !read.digest.isEmpty() && entry.second->md5 == read.digest;
                });
                if (match != last) {
                    result.outcome = VerifyOutcome::Moved;
                    result.record = match->second->record;
                    found.insert(match->second);
                    lost.erase(match);
                }
            }
            tell(std::move(result));
        }
    }
    for (const RecordSnapshot *record : missing) {
        if (!found.contains(record))
            tell({VerifyOutcome::Missing, record->record, record->filePath, -1, -1, {}, {}, {}});
    }
}
