// sumvane-cli copies: what exists on one disk only, and whether a disk can be retired.

#include "catalogue/support.h"
#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "copies/contentcopies.h"
#include "copies/diskrisk.h"
#include "storage/cataloguedocument.h"
#include "workspace/workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Stands for Disk::None in both outputs; in JSON the "number" field of that row is null instead.
const QString NoDiskName = u"(no disk)"_s;

// Gives the name shown for a disk number in the table, the JSON and the messages.
QString diskName(const DiskShelf &shelf, Disk::Number number)
{
    if (number == Disk::None)
        return NoDiskName;
    const Disk *disk = shelf.find(number);
    // A number the shelf does not know (a catalogue edited by hand) is shown as it is.
    QString name = disk ? disk->displayName() : u"#%1"_s.arg(number);
    // QString::replace works in place and returns the same string, so both replacements apply to
    // name. Tabs and line breaks become spaces, so that a disk name can neither add a column to a
    // tab-separated line nor add a line to the output.
    return name.replace(u'\t', u' ').replace(u'\n', u' ');
}

// name, files only here, bytes only here, bytes safe elsewhere, bytes duplicated within, files
// and bytes without a digest.
QString diskLine(const QString &name, const CopyFigures &figures)
{
    // The columns must stay in the order given above, since scripts read them by position. files,
    // bytes and safeFiles appear only in the JSON.
    return QStringList{name,
                       QString::number(figures.onlyHereFiles),
                       QString::number(figures.onlyHereBytes),
                       QString::number(figures.safeBytes),
                       QString::number(figures.withinBytes),
                       QString::number(figures.unknownFiles),
                       QString::number(figures.unknownBytes)}
        .join(u'\t');
}

// JSON carries every figure the text line has, plus files, bytes and safeFiles. "number" is null
// for the row of files on no disk.
QJsonObject diskObject(Disk::Number number, const QString &name, const CopyFigures &figures)
{
    return {{u"number"_s, number == Disk::None ? QJsonValue() : QJsonValue(number)},
            {u"name"_s, name},
            {u"files"_s, figures.files},
            {u"bytes"_s, figures.bytes},
            {u"onlyHereFiles"_s, figures.onlyHereFiles},
            {u"onlyHereBytes"_s, figures.onlyHereBytes},
            {u"safeElsewhereFiles"_s, figures.safeFiles},
            {u"safeElsewhereBytes"_s, figures.safeBytes},
            {u"duplicatedWithinBytes"_s, figures.withinBytes},
            {u"unknownFiles"_s, figures.unknownFiles},
            {u"unknownBytes"_s, figures.unknownBytes}};
}

// Prints one row per disk that ContentCopies counted, in the order copies.disks() gives.
ExitStatus printTable(const ContentCopies &copies, const DiskShelf &shelf, bool json, Console &console)
{
    const std::vector<ContentCopies::DiskRow> &rows = copies.disks();
    if (json) {
        QJsonArray disks;
        for (const ContentCopies::DiskRow &row : rows)
            disks.append(diskObject(row.disk, diskName(shelf, row.disk), row.figures));
        // Qt's indented JSON ends with a newline; trimming it leaves the line ending to the
        // console.
        console.printBytes(QJsonDocument(disks).toJson(QJsonDocument::Indented).trimmed());
    } else {
        for (const ContentCopies::DiskRow &row : rows)
            console.print(diskLine(diskName(shelf, row.disk), row.figures));
    }
    // An empty catalogue gives ExitNothingFound in both forms, even though JSON still prints "[]".
    return rows.empty() ? ExitNothingFound : ExitSuccess;
}

void printRecords(const RetireCost &cost, Console &console)
{
    // Prints each record that retiring would cost, in the order cost.records holds them, before
    // any summary on standard error.
    for (const FileDat *record : cost.records)
        console.print(recordLine(*record));
}

QString filesText(const RetireCost &cost)
{
    // The count is the number of records and the size is cost.bytes, which formatSize turns into
    // text.
    return u"%1 files (%2)"_s.arg(cost.records.size()).arg(formatSize(cost.bytes, true));
}

QString unknownText(const RetireCost &cost)
{
    // Empty when every such file has a digest, so it can always be appended as the last argument
    // of a message.
    return cost.unknownFiles > 0 ? u" (%1 of them without a digest)"_s.arg(cost.unknownFiles) : QString();
}

} // namespace

ExitStatus copiesCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    // A bare call prints the table of disks. --only-here or --retire name one disk and print its
    // records instead. --to narrows --retire to one target disk.
    const std::optional<QString> onlyHere = input.option(u"--only-here"_s);
    const std::optional<QString> retired = input.option(u"--retire"_s);
    const std::optional<QString> target = input.option(u"--to"_s);
    const bool json = input.has(u"--json"_s);
    if (target && !retired)
        throw UsageError(u"--to goes with --retire"_s);
    if (json && (onlyHere || retired))
        throw UsageError(u"--json goes with the table of disks"_s);

    CatalogueDocument &document = workspace.document();
    loadCatalogue(input.operands[0], document);
    const Catalogue &catalogue = document.catalogue();
    // The disks named are checked before the counting, which takes a while on a large catalogue.
    const Disk::Number disk = onlyHere || retired ? namedDisk(catalogue, onlyHere ? *onlyHere : *retired).number : Disk::None;
    const Disk::Number targetDisk = target ? namedDisk(catalogue, *target).number : Disk::None;
    // Reached with a target only when --retire also named a disk, so both numbers here are real
    // disks.
    if (target && targetDisk == disk)
        throw UsageError(u"the disk to retire cannot be its own target"_s);

    // Kept in a variable because the --to form of retireCost needs the counted input as well as
    // the counts.
    CopiesInput counted = copiesInput(catalogue);
    const ContentCopies copies = ContentCopies::count(counted);
    if (!onlyHere && !retired)
        return printTable(copies, catalogue.shelf(), json, console);

    const RetireCost cost = target ? retireCost(copies, counted, disk, targetDisk) : retireCost(copies, disk);
    printRecords(cost, console);
    const QString name = diskName(catalogue.shelf(), disk);
    // For --only-here, no such files is "nothing found" and is told on standard error; otherwise
    // the records listed are the result.
    if (onlyHere) {
        if (cost.isFree())
            console.complain(u"every file of \"%1\" has a copy on another disk"_s.arg(name));
        return cost.isFree() ? ExitNothingFound : ExitSuccess;
    }
    // A disk that costs nothing to retire is a success, with no records printed.
    if (cost.isFree()) {
        console.complain(target ? u"every file of \"%1\" has a copy on \"%2\""_s.arg(name, diskName(catalogue.shelf(), targetDisk))
                                : u"\"%1\" can be retired: every file has a copy on another disk"_s.arg(name));
        return ExitSuccess;
    }
    // With records to save, the status is ExitNothingFound. For example, 12 records, 2 of them
    // without a digest, give "12 files (…) would be lost with "Backup" (2 of them without a
    // digest)".
    console.complain(target ? u"%1 must be copied to \"%2\" before \"%3\" is retired%4"_s.arg(
                                  filesText(cost), diskName(catalogue.shelf(), targetDisk), name, unknownText(cost))
                            : u"%1 would be lost with \"%2\"%3"_s.arg(filesText(cost), name, unknownText(cost)));
    return ExitNothingFound;
}
