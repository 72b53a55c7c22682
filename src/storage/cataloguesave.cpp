#include "storage/cataloguesave.h"

#include "catalogue/support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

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

void saveCatalogueFile(const Catalogue &catalogue, const QString &fileName, CatalogueTotals &totals,
                       const ProgressReport &progress)
{
    const QFileInfo target(fileName);
    QTemporaryFile temporary(target.absolutePath() + u"/.sumvane-XXXXXX.tmp"_s);
    if (!temporary.open())
        throw FileError(u"Cannot create a file in \"%1\": %2"_s.arg(target.absolutePath(), temporary.errorString()));
    temporary.close();

    writeCatalogueFile(catalogue, temporary.fileName(), totals, progress);
    // The temporary file was made private; the catalogue is not.
    if (::chmod(QFile::encodeName(temporary.fileName()).constData(), catalogueMode(fileName)) != 0)
        throw FileError(u"Cannot write file \"%1\": %2"_s.arg(fileName, qt_error_string(errno)));

    std::error_code failure;
    if (fileExists(fileName)) {
        const QString backup = backupName(fileName);
        std::filesystem::remove(fsPath(backup), failure);
        // A second name for the previous file: the backup appears before the name changes hands.
        std::filesystem::create_hard_link(fsPath(fileName), fsPath(backup), failure);
        if (failure)
            std::filesystem::copy_file(fsPath(fileName), fsPath(backup),
                                       std::filesystem::copy_options::overwrite_existing, failure);
    }
    std::filesystem::rename(fsPath(temporary.fileName()), fsPath(fileName), failure);
    if (failure)
        throw FileError(u"Cannot write file \"%1\": %2"_s.arg(fileName, QString::fromStdString(failure.message())));
    temporary.setAutoRemove(false); // it has become the catalogue
}

void moveToBackup(const QString &fileName)
{
    if (!fileExists(fileName))
        return;
    const QString backup = backupName(fileName);
    QFile::remove(backup);
    QFile::rename(fileName, backup);
    QFile::remove(fileName);
}
