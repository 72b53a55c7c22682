#include "storage/cataloguesave.h"

#include "catalogue/support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
std::filesystem::path fsPath(const QString &name)
{
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// The mode the saved catalogue gets: that of the file it replaces, or for a new one what a newly
// created file gets (everything the umask lets through of read and write).
mode_t catalogueMode(const QString &fileName)
{
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) == 0)
        return status.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

QString backupName(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot > slash ? fileName.left(dot) : fileName) + u".bak"_s;
}

namespace {

bool hardLinksAvailable = true;

[[noreturn]] void failWriting(const QString &fileName, const QString &reason)
{
    throw FileError(u"Cannot write file \"%1\": %2"_s.arg(fileName, reason));
}

// The file a save replaces: the target of a symbolic link (so the link stays one), or the name
// itself. Anything but a regular file there is refused.
QString fileToReplace(const QString &fileName)
{
    const QFileInfo info(fileName);
    QString target = fileName;
    if (info.isSymLink())
        target = info.canonicalFilePath().isEmpty() ? info.symLinkTarget() : info.canonicalFilePath();
    struct stat status;
    if (::stat(QFile::encodeName(target).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        failWriting(fileName, u"it is not a regular file"_s);
    return target;
}

// Makes sure what was written reached the disk; a folder, that the names in it did.
bool sync(const QString &path, bool folder)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// Gives the file that stands under target the backup name as well. The backup is made under a
// name of its own first, so that the previous backup makes way only for a complete one.
BackupOutcome makeBackup(const QString &target)
{
    if (!fileExists(target))
        return {BackupOutcome::NoPrevious, {}};
    const QString backup = backupName(target);
    if (backup == target)
        return {BackupOutcome::SameName, {}};
    const QString pending = backup + u".partial"_s;
    std::error_code failure;
    std::filesystem::remove(fsPath(pending), failure);
    failure.clear();
    if (hardLinksAvailable)
        std::filesystem::create_hard_link(fsPath(target), fsPath(pending), failure);
    if (!hardLinksAvailable || failure) {
        failure.clear();
        std::filesystem::copy_file(fsPath(target), fsPath(pending), failure);
        if (!failure && !sync(pending, false))
            failure = std::error_code(errno, std::generic_category());
    }
    if (!failure)
        std::filesystem::rename(fsPath(pending), fsPath(backup), failure);
    if (failure) {
        std::error_code ignored;
        std::filesystem::remove(fsPath(pending), ignored);
        return {BackupOutcome::Failed, qt_error_string(failure.value())};
    }
    return {BackupOutcome::Made, {}};
}

// The temporary files that earlier saves of this catalogue left when they were cut short. The
// caller holds the catalogue's lock, so no other save of it is under way.
void removeLeftovers(const QString &target)
{
    const QFileInfo file(target);
    QString pattern = saveLeftoverPattern(file.fileName());
    pattern.replace(u"XXXXXX"_s, u"??????"_s);
    QDir folder = file.absoluteDir();
    for (const QString &leftover : folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(leftover);
}

} // namespace

void setHardLinksAvailable(bool available)
{
    hardLinksAvailable = available;
}

BackupOutcome saveCatalogueFile(const Catalogue &catalogue, const QString &fileName, CatalogueTotals &totals,
                                const ProgressReport &progress)
{
    const QString target = fileToReplace(fileName);
    const QString folder = QFileInfo(target).absolutePath();
    removeLeftovers(target);
    QTemporaryFile temporary(folder + u'/' + saveLeftoverPattern(QFileInfo(target).fileName()));
    if (!temporary.open())
        throw FileError(u"Cannot create a file in \"%1\": %2"_s.arg(folder, temporary.errorString()));
    temporary.close();

    writeCatalogueFile(catalogue, temporary.fileName(), totals, progress);
    // The temporary file was made private; the catalogue is not.
    if (::chmod(QFile::encodeName(temporary.fileName()).constData(), catalogueMode(target)) != 0)
        failWriting(fileName, qt_error_string(errno));
    if (!sync(temporary.fileName(), false))
        failWriting(fileName, qt_error_string(errno));

    const BackupOutcome backup = makeBackup(target);
    std::error_code failure;
    std::filesystem::rename(fsPath(temporary.fileName()), fsPath(target), failure);
    if (failure)
        failWriting(fileName, qt_error_string(failure.value()));
    temporary.setAutoRemove(false); // it has become the catalogue
    sync(folder, true);             // the new name reaches the disk; the file is in place either way
    return backup;
}

void moveToBackup(const QString &fileName)
{
    const QString backup = backupName(fileName);
    if (!fileExists(fileName) || backup == fileName)
        return;
    QFile::remove(backup);
    QFile::rename(fileName, backup);
    QFile::remove(fileName);
}
