#include "commands.h"

#include "catalogue.h"
#include "cataloguefile.h"
#include "cataloguesave.h"
#include "commandline.h"
#include "console.h"
#include "csvexport.h"
#include "diskfolder.h"
#include "duplicates.h"
#include "filedigest.h"
#include "support.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Reads an existing catalogue file; a missing or damaged one ends the command.
CatalogueTotals loadCatalogue(const QString &fileName, Catalogue &catalogue)
{
    if (!fileExists(fileName))
        throw FileError(u"no catalogue file \"%1\""_s.arg(fileName));
    CatalogueTotals totals;
    TerminalProgress progress(u"reading"_s);
    try {
        readCatalogueFile(fileName, catalogue, totals, progress.report());
    } catch (const Error &failure) {
        throw FileError(u"cannot read the catalogue \"%1\": %2"_s.arg(fileName, failure.message()));
    }
    return totals;
}

// A record as one line: its catalogue folder path and name, a tab, its real file.
QString recordLine(const FileDat &record)
{
    const QString realFile = record.realPath.isEmpty() ? QString() : record.filePath();
    return Catalogue::folderPath(record.folder) + record.name + u'\t' + realFile;
}

Folder *existingFolder(const Catalogue &catalogue, const QString &path)
{
    Folder *folder = findFolderAtPath(catalogue, folderPathNames(path));
    if (!folder)
        throw UsageError(u"the catalogue has no folder \"%1\""_s.arg(path));
    return folder;
}

// md5sum's line: a file name holding a backslash or a line break is written with escapes, and
// the line then begins with a backslash, so that every name reads back unchanged.
QString md5sumLine(const QString &code, const QString &fileName)
{
    QString escaped;
    escaped.reserve(fileName.size());
    for (const QChar c : fileName) {
        if (c == u'\\')
            escaped += u"\\\\"_s;
        else if (c == u'\n')
            escaped += u"\\n"_s;
        else if (c == u'\r')
            escaped += u"\\r"_s;
        else
            escaped += c;
    }
    const QString prefix = escaped.size() != fileName.size() ? u"\\"_s : QString();
    return prefix + code + u"  "_s + escaped;
}

struct DigestCounts
{
    qint64 digested = 0;
    qint64 unreadable = 0;
};

// Digests the queued records one after the other. As in the window, a record whose file is gone
// or cannot be read becomes missing; here the reason is told. digestFile itself refuses what is
// not a regular file, so no separate existence check costs a further look-up per file.
DigestCounts digestQueued(const DigestQueue &queue, Console &console)
{
    const std::atomic<bool> neverStopped{false};
    TerminalProgress progress(u"digesting"_s);
    progress.setTotal(qint64(queue.size()));
    DigestCounts counts;
    qint64 position = 0;
    for (FileDat *record : queue) {
        progress.advance(position++);
        try {
            record->md5 = digestFile(record->filePath(), neverStopped).toLower();
            record->state = StateDone;
            ++counts.digested;
        } catch (const FileError &failure) {
            record->state = StateMissing;
            ++counts.unreadable;
            console.complain(failure.message());
        }
    }
    return counts;
}

} // namespace

ExitStatus infoCommand(const CommandInput &input, Console &console)
{
    Catalogue catalogue;
    const CatalogueTotals totals = loadCatalogue(input.operands[0], catalogue);
    qint64 withDigest = 0;
    catalogue.forEachFolder([&](const Folder *folder) {
        for (const auto &record : folder->records())
            withDigest += record->md5.isEmpty() ? 0 : 1;
    });
    console.print(u"folders: "_s + QString::number(catalogue.folderCount()));
    console.print(u"records: "_s + QString::number(totals.records));
    console.print(u"size: "_s + formatSize(totals.size, true));
    console.print(u"with digest: "_s + QString::number(withDigest));
    console.print(u"without digest: "_s + QString::number(totals.records - withDigest));
    return ExitSuccess;
}

ExitStatus exportCommand(const CommandInput &input, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const QString &csvFile = input.operands[1];
    if (QFileInfo::exists(csvFile) && QFileInfo(csvFile) == QFileInfo(catalogueFile))
        throw UsageError(u"the CSV file would replace the catalogue \"%1\""_s.arg(catalogueFile));
    Catalogue catalogue;
    loadCatalogue(catalogueFile, catalogue);
    TerminalProgress progress(u"exporting"_s);
    progress.setTotal(catalogue.folderCount());
    const qint64 records = exportCsv(catalogue, csvFile, [&](qint64 folder) { progress.advance(folder); });
    console.print(u"exported: %1 records to %2"_s.arg(records).arg(csvFile));
    return ExitSuccess;
}

ExitStatus dupsCommand(const CommandInput &input, Console &console)
{
    Catalogue catalogue;
    loadCatalogue(input.operands[0], catalogue);
    std::vector<FileDat *> candidates;
    if (input.option)
        gatherDuplicateCandidates(*existingFolder(catalogue, *input.option), candidates);
    else
        gatherDuplicateCandidates(catalogue, candidates);

    const std::vector<DuplicateSet> sets = findDuplicateSets(candidates);
    if (sets.empty()) {
        console.complain(u"no duplicate files found"_s);
        return ExitNothingFound;
    }
    for (size_t i = 0; i < sets.size(); ++i) {
        if (i > 0)
            console.print(QString());
        console.print(sets[i].records.front()->md5.toString());
        for (const FileDat *record : sets[i].records)
            console.print(recordLine(*record));
    }
    return ExitSuccess;
}

ExitStatus findCommand(const CommandInput &input, Console &console)
{
    // The window's search: blanks are dropped and case does not count; only the length is checked.
    const QString code = QString(input.operands[1]).remove(u' ').toLower();
    if (code.size() != Md5Code::Capacity)
        throw UsageError(u"\"%1\" is not an MD5 code of 32 hexadecimal digits"_s.arg(input.operands[1]));
    Catalogue catalogue;
    loadCatalogue(input.operands[0], catalogue);
    const FileDat *found = catalogue.findFirstRecord([&](const FileDat &record) { return record.md5.view() == code; });
    if (!found) {
        console.complain(u"the MD5 code %1 is not in the catalogue"_s.arg(code));
        return ExitNothingFound;
    }
    console.print(recordLine(*found));
    return ExitSuccess;
}

ExitStatus addCommand(const CommandInput &input, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const QStringList base = input.option ? folderPathNames(*input.option) : QStringList();
    QStringList diskFolders;
    for (const QString &operand : input.operands.mid(1)) {
        const QFileInfo folder(operand);
        if (!folder.isDir())
            throw UsageError(u"\"%1\" is not a folder"_s.arg(operand));
        // Records keep the absolute folder, so that their real files are found from anywhere.
        diskFolders << QDir::cleanPath(folder.absoluteFilePath());
    }

    Catalogue catalogue;
    if (fileExists(catalogueFile))
        loadCatalogue(catalogueFile, catalogue);
    Folder *baseFolder = input.option ? addFolderPath(catalogue, base) : nullptr;
    DigestQueue queue;
    for (const QString &diskFolder : diskFolders) {
        TerminalProgress progress(u"reading "_s + diskFolder);
        addDiskFolderRecords(catalogue, baseFolder, diskFolder, queue, progress.report());
    }
    const DigestCounts counts = digestQueued(queue, console);

    // A catalogue without folders is never written: the file that stood there becomes the backup.
    if (catalogue.hasFolders()) {
        CatalogueTotals totals;
        TerminalProgress progress(u"saving"_s);
        saveCatalogueFile(catalogue, catalogueFile, totals, progress.report());
    } else {
        moveToBackup(catalogueFile);
    }
    console.print(u"added: %1 records, %2 digested, %3 missing"_s.arg(qint64(queue.size()))
                      .arg(counts.digested)
                      .arg(counts.unreadable));
    return counts.unreadable > 0 ? ExitFailure : ExitSuccess;
}

ExitStatus md5Command(const CommandInput &input, Console &console)
{
    const std::atomic<bool> neverStopped{false};
    ExitStatus status = ExitSuccess;
    for (const QString &file : input.operands) {
        try {
            console.print(md5sumLine(digestFile(file, neverStopped).toLower(), file));
        } catch (const FileError &failure) {
            console.complain(failure.message());
            status = ExitFailure;
        }
    }
    return status;
}
