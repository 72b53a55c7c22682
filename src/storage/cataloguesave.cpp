#include "storage/cataloguesave.h"

#include "catalogue/support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

void saveCatalogueFile(const Catalogue &catalogue, const QString &fileName, CatalogueTotals &totals,
                       const ProgressReport &progress)
{
    const QFileInfo target(fileName);
    QTemporaryFile temporary(target.absolutePath() + u"/.sumvane-XXXXXX.tmp"_s);
    if (!temporary.open())
        throw FileError(u"Cannot create a file in \"%1\": %2"_s.arg(target.absolutePath(), temporary.errorString()));
    temporary.close();

    writeCatalogueFile(catalogue, temporary.fileName(), totals, progress);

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
