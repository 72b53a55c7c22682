#include "catalogue/diskfolder.h"

#include "catalogue/catalogue.h"
#include "catalogue/filenames.h"
#include "catalogue/support.h"


#include <cerrno>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QString withSeparator(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

enum class EntryKind { Folder, File, Other };

// The entry's kind, never following a link: a link is neither a folder nor a file, so that no
// file is catalogued twice (once through a link) and no link is offered for deletion.
EntryKind kindOf(int folderFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat status;
    if (fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Other;
    if (S_ISDIR(status.st_mode))
        return EntryKind::Folder;
    return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
}

// Names in the order the user expects to see them: ignoring letter case, then with it.
bool inNameOrder(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

void tellUnreadable(const QString &path, int error, DiskReadProblems *problems)
{
    if (problems)
        problems->unreadableFolders << path + u": "_s + qt_error_string(error);
}

} // namespace

bool scanDiskFolder(const QString &path, bool subfolders, QStringList &list, DiskReadProblems *problems,
                    const SkipList &skip)
{
    const QString folder = withSeparator(path);
    DIR *directory = opendir(fileSystemName(folder).constData());
    if (!directory) {
        tellUnreadable(path, errno, problems);
        return false;
    }
    const int folderFd = dirfd(directory);
    const EntryKind wanted = subfolders ? EntryKind::Folder : EntryKind::File;
    QStringList names;
    for (;;) {
        errno = 0; // the end of the entries and a failure both give none: errno tells which
        const dirent *entry = readdir(directory);
        if (!entry)
            break;
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        if (kindOf(folderFd, entry) != wanted || isCatalogueWorkFile(entry->d_name))
            continue;
        const QString name = fromFileSystemName(entry->d_name);
        // A file keeps its name's bytes beside their reading, so any name reaches it again; a
        // folder's name becomes the real path of its files and must be UTF-8. A name whose
        // reading holds a character the catalogue file cannot carry would come back as another.
        const bool foreign = holdsForeignBytes(name);
        if ((subfolders && foreign) || !catalogueCanCarry(foreign ? readableFileName(entry->d_name) : name)) {
            if (problems)
                problems->skippedNames << readablePath(folder + name);
            continue;
        }
        if (subfolders ? skip.skipsFolder(name) : skip.skipsFile(name)) {
            if (problems)
                ++problems->passedOver;
            continue;
        }
        names << name;
    }
    const int readError = errno;
    closedir(directory);
    if (readError != 0) {
        tellUnreadable(path, readError, problems);
        return false;
    }
    std::sort(names.begin(), names.end(), inNameOrder);
    for (const QString &name : std::as_const(names))
        list << folder + name;
    return true;
}

QStringList readDiskFolder(const QString &root, const ProgressReport &progress, DiskReadProblems *problems,
                           const SkipList &skip)
{
    QStringList folders{root};
    // By position in folders: a folder that cannot be read is told once, and then left alone.
    std::vector<bool> unreadable{!scanDiskFolder(root, true, folders, problems, skip)};
    for (qsizetype i = 1; i < folders.size();) {
        unreadable.push_back(!scanDiskFolder(folders[i], true, folders, problems, skip));
        ++i;
        progress.setTotal(folders.size());
        progress.advance(i);
    }

    QStringList files;
    progress.setTotal(folders.size() - 1);
    for (qsizetype j = 0; j < folders.size(); ++j) {
        if (!unreadable[size_t(j)])
            scanDiskFolder(folders[j], false, files, problems, skip);
        progress.advance(j);
    }
    return files;
}

QString diskFolderName(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == u"/")
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

DiskReadProblems addDiskFolderRecords(Catalogue &catalogue, Folder *base, const QString &path, RecordQueue &queue,
                                      const ProgressReport &progress, const SkipList &skip)
{
    const QString root = withSeparator(path);
    const QString rootName = diskFolderName(path);
    DiskReadProblems problems;
    const QStringList files = readDiskFolder(root, progress, &problems, skip);
    progress.setTotal(files.size());

    Folder *rootFolder = nullptr;
    QString lastFolderPath;
    Folder *lastFolder = nullptr;
    FileDat record;
    for (qsizetype j = 0; j < files.size(); ++j) {
        const QString &file = files[j];
        const qsizetype slash = file.lastIndexOf(u'/');
        const QString folderPath = file.left(slash + 1);
        // Files come folder by folder, so the folder of the previous file is usually this one's.
        if (!lastFolder || folderPath != lastFolderPath) {
            if (!rootFolder)
                rootFolder = catalogue.findOrAddFolder(base, rootName);
            lastFolder = rootFolder;
            for (const QString &name : folderPath.mid(root.size()).split(u'/', Qt::SkipEmptyParts))
                lastFolder = catalogue.findOrAddFolder(lastFolder, name);
            lastFolderPath = folderPath;
        }
        record.setNameFromDisk(file.mid(slash + 1));
        const std::optional<RegularFileFacts> facts = regularFileFacts(file);
        record.size = facts ? facts->size : -1;
        record.fileDate = facts ? facts->date : -1;
        record.exactTime = facts ? facts->exactTime : NoExactTime;
        record.realPath = folderPath;
        record.state = StatePending;
        catalogue.addRecord(lastFolder, record, queue);
        progress.advance(j);
    }
    return problems;
}
