#pragma once

#include "catalogue/filedat.h"
#include "catalogue/progress.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Catalogue;
class Folder;

// The rules for the real files behind records, which every window that acts on them follows.
// The record being digested is always left alone: the worker still reads its file.

struct RealFileSorting
{
    int withoutPath = 0;             // records whose real path was removed
    std::vector<FileDat *> missing;  // no regular file at the place
    std::vector<FileDat *> present;  // a regular file is there
    std::vector<FileDat *> shared;   // deleting only: the same disk file as another member's
};

// Which disk file a record's real file is: device and inode of a file that is there, so that hard
// links and second names are one file; else the clean path, so that one path twice is one file.
struct DiskFileKey
{
    quint64 device = 0;
    quint64 inode = 0;
    QString missingPath; // empty for a file that is there

    friend bool operator==(const DiskFileKey &, const DiskFileKey &) = default;
};
size_t qHash(const DiskFileKey &key, size_t seed = 0);
// None for a record without a real file.
std::optional<DiskFileKey> diskFileKey(const FileDat &record);

// Whether a record's real file is there; by default, as the disk says now.
using RealFileExists = std::function<bool(const FileDat &record)>;

// Sorts records by their real file, passing over the record being digested. The progress step
// follows each record examined.
RealFileSorting sortByRealFile(const std::vector<FileDat *> &records, const ProgressReport &progress = {},
                               const RealFileExists &exists = {});

// Checks that the records' files exist: a missing one becomes missing, a present one pending or
// done as its digest says. Returns the sorting.
RealFileSorting checkExistence(Catalogue &catalogue, const std::vector<FileDat *> &records,
                               const RealFileExists &exists = {});

// Sorts records that are to be deleted: as sortByRealFile does, but a record whose real file is the
// same disk file (device and inode, through a link or a second name) as the real file of another
// of the members is refused and listed in shared instead of present: deleting it would take the
// other member's only copy or leave it pointing nowhere.
RealFileSorting sortForDeletion(const std::vector<FileDat *> &records, const std::vector<FileDat *> &members);

// A real file among others: the path filePath() gives, empty for none; id tells their records apart.
struct RealFileRef
{
    const void *id;
    QString path;
};
// Which of the files are the same disk file as the real file of another of the members, as
// sortForDeletion refuses them; in the files' order.
std::vector<bool> sharedDiskFiles(const std::vector<RealFileRef> &files, const std::vector<RealFileRef> &members);

// Deletes the present files from disk, sorted as sortForDeletion does. Every record whose file was
// there is listed in present, whether or not the deletion succeeded: its entry leaves the
// catalogue all the same.
RealFileSorting deleteRealFiles(const std::vector<FileDat *> &records, const std::vector<FileDat *> &members,
                                const ProgressReport &progress = {});

// The records of the catalogue that could share a disk file with one of the given records: those
// of the same size with a real path.
std::vector<FileDat *> possibleSharers(const Catalogue &catalogue, const std::vector<FileDat *> &records);

// Removes the real path of each record but the one being digested.
void forgetRealPaths(Catalogue &catalogue, const std::vector<FileDat *> &records);

// Whether a record of top or of a folder below it has its real file in the disk folder or below.
bool holdsRealFilesWithin(const Folder &top, const QString &diskFolder);

// The deepest disk folder that holds the real file of every record with a digest among those of
// top and every folder below it (of the whole catalogue when top is null): where a checksum list
// of them naming the files relative to itself belongs. Empty when no such record has a real file.
QString commonDiskFolder(const Catalogue &catalogue, const Folder *top);
