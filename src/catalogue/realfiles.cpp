/*
 * Sorts records by whether their real file is on disk, updates record states from that, and
 * deletes real files while holding back any that another member reaches as the same disk file. A
 * disk file is known by the device and inode that stat reports, so hard links and link names count
 * as one file. sortByRealFile is the first pass; checkExistence applies its result to the
 * catalogue, and sortForDeletion and deleteRealFiles add the sharing check to it. Walks of the
 * folder tree use an explicit stack, and the disk-folder helpers work on cleaned paths.
 */
#include "catalogue/realfiles.h"

#include "catalogue/catalogue.h"
#include "catalogue/filenames.h"
#include "catalogue/support.h"

#include <QDir>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

RealFileSorting sortByRealFile(const std::vector<FileDat *> &records, const ProgressReport &progress,
                               const RealFileExists &exists)
{
    const RealFileExists onDisk = [](const FileDat &record) { return fileExists(record.filePath()); };
    // Without a callback the disk is asked through fileExists, which counts only a regular file as
    // there.
    const RealFileExists &isThere = exists ? exists : onDisk;
    RealFileSorting sorting;
    for (size_t step = 0; step < records.size(); ++step) {
        FileDat *record = records[step];
        // A record in StateComputing lands in no group, so withoutPath plus the sizes of missing
        // and present can come to fewer than the records given.
        if (record->state == StateComputing) {
            // left as it is: the worker reads it
        } else if (record->realPath.isEmpty()) {
            ++sorting.withoutPath;
        } else if (!isThere(*record)) {
            sorting.missing.push_back(record);
        } else {
            sorting.present.push_back(record);
        }
        // The step is the index, so for 5 records the steps reported are 0 through 4.
        progress.advance(qint64(step));
    }
    return sorting;
}

RealFileSorting checkExistence(Catalogue &catalogue, const std::vector<FileDat *> &records,
                               const RealFileExists &exists)
{
    const RealFileSorting sorting = sortByRealFile(records, {}, exists);
    for (FileDat *record : sorting.missing)
        catalogue.setRecordState(record, StateMissing);
    for (FileDat *record : sorting.present)
        catalogue.setRecordState(record, record->md5.isEmpty() ? StatePending : StateDone);
    return sorting;
}

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// None for an empty path or a failed stat. stat follows symbolic links, so a link and its target
// get one identity.
std::optional<FileIdentity> identityOf(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat status;
    if (::stat(fileSystemName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

QString realFileOf(const FileDat &record)
{
    // An empty path here makes identityOf give none, so a record without a real path never counts
    // as shared.
    return record.realPath.isEmpty() ? QString() : record.filePath();
}

std::vector<RealFileRef> realFilesOf(const std::vector<FileDat *> &records)
{
    std::vector<RealFileRef> files;
    files.reserve(records.size());
    for (const FileDat *record : records)
        files.push_back({record, realFileOf(*record)});
    return files;
}

// Takes out of present the records whose disk file another member reaches too.
void refuseSharedFiles(RealFileSorting &sorting, const std::vector<FileDat *> &members)
{
    // shared runs parallel to present, entry by entry, which lets one index split present into
    // shared and deletable.
    const std::vector<bool> shared = sharedDiskFiles(realFilesOf(sorting.present), realFilesOf(members));
    std::vector<FileDat *> deletable;
    for (size_t i = 0; i < sorting.present.size(); ++i)
        (shared[i] ? sorting.shared : deletable).push_back(sorting.present[i]);
    sorting.present = std::move(deletable);
}

} // namespace

size_t qHash(const DiskFileKey &key, size_t seed)
{
    return qHashMulti(seed, key.device, key.inode, key.missingPath);
}

std::vector<bool> sharedDiskFiles(const std::vector<RealFileRef> &files, const std::vector<RealFileRef> &members)
{
    // A set of member ids per identity, so a member listed twice still counts as one reacher.
    std::map<FileIdentity, std::set<const void *>> reachedBy;
    for (const RealFileRef &member : members) {
        if (const auto identity = identityOf(member.path))
            reachedBy[*identity].insert(member.id);
    }
    std::vector<bool> shared;
    shared.reserve(files.size());
    for (const RealFileRef &file : files) {
        const auto identity = identityOf(file.path);
        const auto reached = identity ? reachedBy.find(*identity) : reachedBy.end();
        // A file is shared only when a member other than itself reaches the same identity. For
        // example, file A with members {A} is not shared, but with members {A, B} on one inode it
        // is. A file whose stat fails is never shared.
        shared.push_back(reached != reachedBy.end()
                         && std::any_of(reached->second.begin(), reached->second.end(),
                                        [&](const void *member) { return member != file.id; }));
    }
    return shared;
}

std::optional<DiskFileKey> diskFileKey(const FileDat &record)
{
    if (record.realPath.isEmpty())
        return std::nullopt;
    if (const auto identity = identityOf(record.filePath()))
        return DiskFileKey{quint64(identity->first), quint64(identity->second), {}};
    // A missing file gets zero device and inode, so two missing files match only by clean path,
    // and never a file that is there.
    return DiskFileKey{0, 0, QDir::cleanPath(record.filePath())};
}

std::vector<FileDat *> possibleSharers(const Catalogue &catalogue, const std::vector<FileDat *> &records)
{
    // Only sizes are compared: every link to one disk file has the same size, so this cheaply
    // narrows the candidates before any stat is made.
    std::unordered_set<qint64> sizes;
    for (const FileDat *record : records)
        sizes.insert(record->size);
    std::vector<FileDat *> sharers;
    catalogue.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            // The result can hold the given records themselves; sharedDiskFiles tells them apart
            // by id.
            if (!record->realPath.isEmpty() && sizes.count(record->size))
                sharers.push_back(record.get());
        }
    });
    return sharers;
}

RealFileSorting sortForDeletion(const std::vector<FileDat *> &records, const std::vector<FileDat *> &members)
{
    RealFileSorting sorting = sortByRealFile(records);
    refuseSharedFiles(sorting, members);
    return sorting;
}

RealFileSorting deleteRealFiles(const std::vector<FileDat *> &records, const std::vector<FileDat *> &members,
                                const ProgressReport &progress)
{
    RealFileSorting sorting = sortForDeletion(records, members);
    // The total counts only the files to delete, not every record examined.
    progress.setTotal(qint64(sorting.present.size()));
    for (size_t step = 0; step < sorting.present.size(); ++step) {
        ::unlink(fileSystemName(sorting.present[step]->filePath()).constData());
        progress.advance(qint64(step));
    }
    return sorting;
}

void forgetRealPaths(Catalogue &catalogue, const std::vector<FileDat *> &records)
{
    for (FileDat *record : records) {
        // The record being digested keeps its path, because the worker still reads its file.
        if (record->state != StateComputing)
            catalogue.setRecordRealPath(record, QString());
    }
}

namespace {

// Whether path is folder or lies below it; both clean, without a trailing separator but "/".
bool isWithin(QStringView path, QStringView folder)
{
    if (!path.startsWith(folder))
        return false;
    // A plain prefix would put "/a/bc" inside "/a/b"; the next character must be a separator. With
    // folder "/", every absolute path passes.
    return path.size() == folder.size() || folder.endsWith(u'/') || path[folder.size()] == u'/';
}

QString parentFolder(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(u'/');
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/"; a name with no slash also gives
    // "/".
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

// Visits top and every folder below it.
template <typename Visit>
void forEachFolderFrom(const Folder &top, Visit visit)
{
    std::vector<const Folder *> stack{&top};
    while (!stack.empty()) {
        const Folder *folder = stack.back();
        stack.pop_back();
        visit(folder);
        for (const auto &child : folder->children())
            stack.push_back(child.get());
    }
}

} // namespace

QString commonDiskFolder(const Catalogue &catalogue, const Folder *top)
{
    QString common;
    const auto visit = [&](const Folder *folder) {
        for (const auto &record : folder->records()) {
            if (record->md5.isEmpty() || record->realPath.isEmpty())
                continue;
            const QString place = QDir::cleanPath(record->realPath);
            // isNull rather than isEmpty: the first qualifying record seeds the folder.
            if (common.isNull()) {
                common = place;
                continue;
            }
            // Climbs until the place lies within. For common "/m/x/y" and place "/m/z", it goes to
            // "/m/x" and then "/m". For absolute paths the climb stops at "/" at the latest.
            while (!isWithin(place, common))
                common = parentFolder(common);
        }
    };
    if (top)
        forEachFolderFrom(*top, visit);
    else
        catalogue.forEachFolder(visit);
    return common;
}

bool holdsRealFilesWithin(const Folder &top, const QString &diskFolder)
{
    const QString folder = QDir::cleanPath(diskFolder);
    bool holds = false;
    forEachFolderFrom(top, [&](const Folder *each) {
        for (const auto &record : each->records())
            holds = holds || (!record->realPath.isEmpty() && isWithin(QDir::cleanPath(record->realPath), folder));
    });
    return holds;
}
