/*
 * Gives every command the same way to check, read and save the catalogue file and to turn option
 * values and typed names into catalogue objects, failing with FileError for file trouble and
 * UsageError for bad input. catalogueFileExists tells a missing file apart from one that cannot be
 * looked at, and both loadCatalogue and openForChange depend on that answer. openForChange takes
 * hold of the file before reading it, so the same hold covers the later saveCatalogue; the report
 * functions only write to the Console and return counts.
 */
#include "cli/catalogueaccess.h"

#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "disks/shelfrows.h"
#include "storage/cataloguedocument.h"
#include "workspace/workspace.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

bool catalogueFileExists(const QString &fileName)
{
    struct stat status;
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0) {
        // Only ENOENT counts as no catalogue; any other stat failure, such as EACCES or EIO, is
        // thrown rather than read as absence.
        if (errno == ENOENT)
            return false;
        throw FileError(u"cannot look at the catalogue \"%1\": %2"_s.arg(fileName, qt_error_string(errno)));
    }
    // stat follows symbolic links, so a link to a regular file passes; a folder gets its own
    // wording in the message, and every other kind shares the second one.
    if (!S_ISREG(status.st_mode))
        throw FileError(u"\"%1\" is not a catalogue file: %2"_s.arg(
            fileName, S_ISDIR(status.st_mode) ? u"it is a folder"_s : u"it is no regular file"_s));
    return true;
}

CatalogueTotals loadCatalogue(const QString &fileName, CatalogueDocument &document)
{
    if (!catalogueFileExists(fileName))
        throw FileError(u"no catalogue file \"%1\""_s.arg(fileName));
    TerminalProgress progress(u"reading"_s);
    try {
        return document.load(fileName, progress.report());
    } catch (const Error &failure) {
        throw FileError(u"cannot read the catalogue \"%1\": %2"_s.arg(fileName, failure.message()));
    }
}

void refuseToReplaceCatalogue(const Workspace &workspace, const QString &output, const QString &what)
{
    if (workspace.wouldReplaceCatalogue(output)) {
        throw UsageError(u"the %1 would replace the catalogue \"%2\": nothing written"_s.arg(
            what, workspace.document().fileName()));
    }
}

Folder *existingFolder(const Catalogue &catalogue, const QString &path)
{
    Folder *folder = findFolderAtPath(catalogue, folderPathNames(path));
    if (!folder)
        throw UsageError(u"the catalogue has no folder \"%1\""_s.arg(path));
    return folder;
}

const Disk &namedDisk(const Catalogue &catalogue, const QString &text)
{
    std::vector<const Disk *> matches;
    // When no single disk comes back, matches tells the two failures apart: empty means nothing
    // matched, otherwise it holds the candidates, e.g. "(3, 7)" in the message.
    if (const Disk *disk = diskNamed(catalogue.shelf(), text, &matches))
        return *disk;
    if (matches.empty())
        throw UsageError(u"no disk of the catalogue is called \"%1\""_s.arg(text));
    QStringList numbers;
    for (const Disk *disk : matches)
        numbers << QString::number(disk->number);
    throw UsageError(u"\"%1\" names several disks (%2): give the number"_s.arg(text, numbers.join(u", "_s)));
}

void saveCatalogue(CatalogueDocument &document, const QString &catalogueFile, Console &console)
{
    // A catalogue without folders is never written: the file that stood there becomes the backup.
    TerminalProgress progress(u"saving"_s);
    // Only the backup part of the save result is looked at; SameName and Failed are complaints,
    // not errors, since the catalogue itself has been written.
    const BackupOutcome backup = document.save(catalogueFile, progress.report()).backup;
    if (backup.kind == BackupOutcome::SameName)
        console.complain(u"no backup is kept: \"%1\" is its own backup name"_s.arg(catalogueFile));
    else if (backup.kind == BackupOutcome::Failed)
        console.complain(u"saved, but no new backup could be made (%1); the previous backup is unchanged"_s.arg(backup.reason));
}

qsizetype reportReadProblems(const DiskReadProblems &problems, Console &console)
{
    for (const QString &path : problems.skippedNames)
        console.complain(u"skipped \"%1\": a folder whose name is not UTF-8, or a name that holds control characters"_s.arg(path));
    for (const QString &folder : problems.unreadableFolders)
        console.complain(u"cannot read folder %1"_s.arg(folder));
    // The count is the sum of both lists, so a caller can tell whether anything at all was left
    // out.
    return problems.skippedNames.size() + problems.unreadableFolders.size();
}

SkipList skipListOption(const CommandInput &input)
{
    // --all is checked before --skip-list and yields an explicit empty pattern list, unlike the
    // default SkipList, which keeps the system names.
    if (input.has(u"--all"_s))
        return SkipList(QStringList());
    const std::optional<QString> listFile = input.option(u"--skip-list"_s);
    if (!listFile)
        return SkipList();
    QFile file(*listFile);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(u"cannot read the skip list \"%1\": %2"_s.arg(*listFile, file.errorString()));
    // The whole file is read at once and decoded as UTF-8 before SkipList::patternsOfText splits
    // it.
    return SkipList(SkipList::patternsOfText(QString::fromUtf8(file.readAll())));
}

void reportPassedOver(qsizetype count, Console &console)
{
    if (count > 0)
        console.complain(u"passed over %1 files and folders of the skip list (by default what disks keep for "
                         u"themselves: trash, lost+found, Thumbs.db ...); --all reads everything"_s.arg(count));
}

void openForChange(const QString &catalogueFile, CatalogueDocument &document)
{
    // The hold comes before the existence check; when no file exists nothing is loaded and no
    // error is raised.
    document.holdFile(catalogueFile); // no other writer between reading and saving
    if (catalogueFileExists(catalogueFile))
        loadCatalogue(catalogueFile, document);
}
