#include "cli/catalogueaccess.h"

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "storage/cataloguedocument.h"

using namespace Qt::StringLiterals;

CatalogueTotals loadCatalogue(const QString &fileName, CatalogueDocument &document)
{
    if (!fileExists(fileName))
        throw FileError(u"no catalogue file \"%1\""_s.arg(fileName));
    TerminalProgress progress(u"reading"_s);
    try {
        return document.load(fileName, progress.report());
    } catch (const Error &failure) {
        throw FileError(u"cannot read the catalogue \"%1\": %2"_s.arg(fileName, failure.message()));
    }
}

Folder *existingFolder(const Catalogue &catalogue, const QString &path)
{
    Folder *folder = findFolderAtPath(catalogue, folderPathNames(path));
    if (!folder)
        throw UsageError(u"the catalogue has no folder \"%1\""_s.arg(path));
    return folder;
}

void saveCatalogue(CatalogueDocument &document, const QString &catalogueFile, Console &console)
{
    // A catalogue without folders is never written: the file that stood there becomes the backup.
    TerminalProgress progress(u"saving"_s);
    const BackupOutcome backup = document.save(catalogueFile, progress.report()).backup;
    if (backup.kind == BackupOutcome::SameName)
        console.complain(u"no backup is kept: \"%1\" is its own backup name"_s.arg(catalogueFile));
    else if (backup.kind == BackupOutcome::Failed)
        console.complain(u"saved, but no new backup could be made (%1); the previous backup is unchanged"_s.arg(backup.reason));
}

qsizetype reportReadProblems(const DiskReadProblems &problems, Console &console)
{
    for (const QString &path : problems.skippedNames)
        console.complain(u"skipped \"%1\": its name is not valid UTF-8 or holds control characters"_s.arg(path));
    for (const QString &folder : problems.unreadableFolders)
        console.complain(u"cannot read folder %1"_s.arg(folder));
    return problems.skippedNames.size() + problems.unreadableFolders.size();
}

void openForChange(const QString &catalogueFile, CatalogueDocument &document)
{
    document.holdFile(catalogueFile); // no other writer between reading and saving
    if (fileExists(catalogueFile))
        loadCatalogue(catalogueFile, document);
}
