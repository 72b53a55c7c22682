#include "storage/cataloguesave.h"

#include "catalogue/support.h"
#include "storage/replacementfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {
std::filesystem::path fsPath(const QString &name)
{
    return std::filesystem::path(QFile::encodeName(name).toStdString());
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
        if (!failure && !syncToDisk(pending, false))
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

// The temporary files that earlier saves of this catalogue left when they were cut short, all but
// the one being written. The caller holds the catalogue's lock, so no other save of it is under way.
void removeLeftovers(const QString &target, const QString &written)
{
    const QFileInfo file(target);
    QString pattern = saveLeftoverPattern(file.fileName());
    pattern.replace(u"XXXXXX"_s, u"??????"_s);
    QDir folder = file.absoluteDir();
    const QString own = QFileInfo(written).fileName();
    for (const QString &leftover : folder.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover != own)
            folder.remove(leftover);
    }
}

} // namespace

void setHardLinksAvailable(bool available)
{
    hardLinksAvailable = available;
}

BackupOutcome saveCatalogueFile(const Catalogue &catalogue, const QString &fileName, CatalogueTotals &totals,
                                const ProgressReport &progress)
{
    ReplacementFile replacement(fileName);
    removeLeftovers(replacement.target(), replacement.temporaryName());
    writeCatalogueFile(catalogue, replacement.temporaryName(), totals, progress);
    replacement.finish();
    const BackupOutcome backup = makeBackup(replacement.target());
    replacement.commit();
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
