#include "catalogue/diskfolder.h"

#include "catalogue/catalogue.h"
#include "catalogue/support.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString withSeparator(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

enum class EntryKind { Folder, File, Other };

// The entry's kind without following a link to a folder; a link to a regular file is a file.
EntryKind kindOf(int folderFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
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
    if (S_ISLNK(status.st_mode)) {
        if (fstatat(folderFd, entry->d_name, &status, 0) != 0)
            return EntryKind::Other;
        return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
    }
    return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
}

} // namespace

void scanDiskFolder(const QString &path, bool subfolders, QStringList &list)
{
    const QString folder = withSeparator(path);
    DIR *directory = opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return;
    const int folderFd = dirfd(directory);
    const EntryKind wanted = subfolders ? EntryKind::Folder : EntryKind::File;
    while (const dirent *entry = readdir(directory)) {
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        if (kindOf(folderFd, entry) == wanted)
            list << folder + QFile::decodeName(entry->d_name);
    }
    closedir(directory);
}

QStringList readDiskFolder(const QString &root, const ProgressReport &progress)
{
    QStringList folders{root};
    scanDiskFolder(root, true, folders);
    for (qsizetype i = 1; i < folders.size();) {
        scanDiskFolder(folders[i], true, folders);
        ++i;
        progress.setTotal(folders.size());
        progress.advance(i);
    }

    QStringList files;
    progress.setTotal(folders.size() - 1);
    for (qsizetype j = 0; j < folders.size(); ++j) {
        scanDiskFolder(folders[j], false, files);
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

void addDiskFolderRecords(Catalogue &catalogue, Folder *base, const QString &path, RecordQueue &queue,
                          const ProgressReport &progress)
{
    const QString root = withSeparator(path);
    const QString rootName = diskFolderName(path);
    const QStringList files = readDiskFolder(root, progress);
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
        record.name = file.mid(slash + 1);
        record.size = getFileSizeOf(file);
        record.fileDate = getFileDateOf(file);
        record.realPath = folderPath;
        record.state = StatePending;
        catalogue.addRecord(lastFolder, record, queue);
        progress.advance(j);
    }
}
