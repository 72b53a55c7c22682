// The commands of checksum lists: export (also the window's CSV), export-media and import.

#include "cli/commands.h"

#include "disks/diskcapture.h"
#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "storage/cataloguedocument.h"
#include "storage/checksumlists.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Names the formats in error messages; it must list the same names that exportFormat accepts.
const QString FormatNames = u"csv-gbk, csv, md5sum, bsd or hashdeep"_s;

// The format --format names; none for the window's CSV in GBK, the default.
std::optional<ChecksumFormat> exportFormat(const CommandInput &input)
{
    // Without --format the window's CSV in GBK is written; that case returns none and goes through
    // exportWindowsCsv.
    const QString name = input.option(u"--format"_s).value_or(u"csv-gbk"_s);
    if (name == u"csv-gbk")
        return std::nullopt;
    // Built once and shared by every call.
    static const QHash<QString, ChecksumFormat> formats{{u"csv"_s, ChecksumFormat::Utf8Csv},
                                                        {u"md5sum"_s, ChecksumFormat::Md5sum},
                                                        {u"bsd"_s, ChecksumFormat::Bsd},
                                                        {u"hashdeep"_s, ChecksumFormat::Hashdeep}};
    const auto found = formats.constFind(name);
    if (found == formats.cend())
        throw UsageError(u"unknown format \"%1\": the formats are %2"_s.arg(name, FormatNames));
    return *found;
}

// The options of an export, checked against its format before anything is read.
ChecksumExportOptions exportOptions(ChecksumFormat format, const CommandInput &input)
{
    ChecksumExportOptions options;
    options.format = format;
    const std::optional<QString> base = input.option(u"--relative-to"_s);
    options.absolutePaths = input.has(u"--absolute"_s);
    // Refused before the catalogue is read, since the CSV always names every real file by its full
    // path.
    if (format == ChecksumFormat::Utf8Csv && (base || options.absolutePaths))
        throw UsageError(u"--relative-to and --absolute apply to the md5sum, bsd and hashdeep lists: the CSV names "
                         u"every real file by its full path"_s);
    // A relative --relative-to is taken against the current directory.
    if (base)
        options.base = QFileInfo(*base).absoluteFilePath();
    // The program's name followed by its arguments, joined by spaces, so that the list can record
    // the command that wrote it.
    QStringList words = QCoreApplication::arguments().mid(1);
    words.prepend(QCoreApplication::applicationName());
    options.invocation = words.join(u' ');
    return options;
}

// The summary's tail: what the list left out.
QString leftOut(const ChecksumExportResult &result)
{
    // Each part starts with ", " so that the text can follow the record count directly. It is
    // empty when nothing was left out.
    QString text;
    if (!result.base.isEmpty())
        text += u", paths relative to %1"_s.arg(result.base);
    if (result.withoutDigest > 0)
        text += u", %1 without a digest"_s.arg(result.withoutDigest);
    if (result.withoutRealFile > 0)
        text += u", %1 without a real file"_s.arg(result.withoutRealFile);
    if (result.withUnwritableName > 0)
        text += u", %1 left out: hashdeep cannot hold a line break in a name"_s.arg(result.withUnwritableName);
    return text;
}

// The summary of an export, with what it left out: on standard output, or on standard error
// when the export itself went there.
void tellExported(qint64 records, const QString &outFile, const QString &tail, Console &console)
{
    // When the export itself went to standard output, the summary goes to standard error so that
    // it does not mix into the list.
    const bool toStandardOutput = namesStandardOutput(outFile);
    const QString summary = u"exported: %1 records to %2"_s.arg(records).arg(
                                toStandardOutput ? u"standard output"_s : outFile) + tail;
    if (toStandardOutput)
        console.complain(summary);
    else
        console.print(summary);
}

// Reads the catalogue an export writes out; an output (what it is: "list") that would replace
// the catalogue or its backup ends the command before anything is written.
void loadForExport(const CommandInput &input, Workspace &workspace, const QString &what)
{
    loadCatalogue(input.operands[0], workspace.document());
    const QString &outFile = input.operands[1];
    // Standard output cannot be the catalogue, so only a file name is checked.
    if (!namesStandardOutput(outFile))
        refuseToReplaceCatalogue(workspace, outFile, what);
}

ExitStatus exportWindowsCsv(const CommandInput &input, Workspace &workspace, Console &console)
{
    // The window's CSV always covers the whole catalogue with full paths, so these options are
    // refused rather than ignored.
    for (const QString &option : {u"--folder"_s, u"--relative-to"_s, u"--absolute"_s}) {
        if (input.has(option))
            throw UsageError(u"%1 needs another format than csv-gbk, the window's CSV of the whole catalogue"_s.arg(option));
    }
    const QString &csvFile = input.operands[1];
    loadForExport(input, workspace, u"CSV file"_s);
    CatalogueDocument &document = workspace.document();
    TerminalProgress progress(u"exporting"_s);
    // Standard output goes through the same buffer Console uses, so the CSV and any results keep
    // their order.
    const qint64 records = namesStandardOutput(csvFile) ? document.exportCsv(standardOutputFile(), progress.report())
                                                        : document.exportCsv(csvFile, progress.report());
    tellExported(records, csvFile, QString(), console);
    return ExitSuccess;
}

// Every list read before the catalogue is touched; the problems of all of them told. None when
// a list has problems: then nothing is imported.
std::optional<std::vector<ChecksumList>> readLists(const QStringList &fileNames, const QString &catalogueFile,
                                                   Console &console)
{
    // Refuses a list that names the catalogue file itself before anything is read.
    if (const std::optional<QString> list = inputReplacedBy(catalogueFile, fileNames))
        throw UsageError(u"\"%1\" is the catalogue, not a checksum list"_s.arg(*list));
    std::vector<ChecksumList> lists;
    qsizetype problems = 0;
    // Each list is read in full even after an earlier one had problems, so that one run tells
    // every bad line as "file:line: reason".
    for (const QString &fileName : fileNames) {
        TerminalProgress progress(u"reading "_s + fileName);
        lists.push_back(readChecksumList(fileName, progress.report()));
        for (const ChecksumListProblem &problem : std::as_const(lists.back().problems))
            console.complain(u"%1:%2: %3"_s.arg(fileName).arg(problem.line).arg(problem.reason));
        problems += lists.back().problems.size();
    }
    // Nothing is imported unless all the lists read without a single problem.
    if (problems == 0)
        return lists;
    console.complain(u"nothing imported: %1 lines cannot be read"_s.arg(problems));
    return std::nullopt;
}

} // namespace

ExitStatus exportCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const QString &outFile = input.operands[1];
    const std::optional<ChecksumFormat> format = exportFormat(input);
    if (!format)
        return exportWindowsCsv(input, workspace, console);

    const ChecksumExportOptions options = exportOptions(*format, input);
    // Here the format is never the GBK CSV, so the output is called "list" unless it is the UTF-8
    // CSV.
    loadForExport(input, workspace, *format != ChecksumFormat::Utf8Csv ? u"list"_s : u"CSV file"_s);
    CatalogueDocument &document = workspace.document();
    const std::optional<QString> folder = input.option(u"--folder"_s);
    // --folder limits the export to that folder; null means the whole catalogue.
    const Folder *top = folder ? existingFolder(document.catalogue(), *folder) : nullptr;
    TerminalProgress progress(u"exporting"_s);
    const ChecksumExportResult result =
        namesStandardOutput(outFile)
            ? exportChecksumList(document.catalogue(), top, standardOutputFile(), options, progress.report())
            : exportChecksumList(document.catalogue(), top, outFile, options, progress.report());
    tellExported(result.written, outFile, leftOut(result), console);
    // Printed after the summary, only for a hashdeep list written inside the folder its paths are
    // relative to.
    if (result.hashdeepListInBase) {
        console.complain(u"note: %1 lies in %2, where hashdeep's audit counts it as a new file: audit a list written "
                         u"outside it, with 'cd %2 && hashdeep -c md5 -a -l -k LIST -r .'"_s.arg(outFile, result.base));
    }
    // A line break in a name leaves that record out of a hashdeep list; the status tells it even
    // though the rest was written.
    return result.withUnwritableName > 0 ? ExitLeftOut : ExitSuccess;
}

ExitStatus exportMediaCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    // The lists are written under this name, so it must be a bare file name: not empty, without a
    // slash, and neither "." nor "..".
    const QString name = input.option(u"--name"_s).value_or(u"MD5SUMS"_s);
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        throw UsageError(u"\"%1\" is no file name for the lists"_s.arg(name));
    CatalogueDocument &document = workspace.document();
    loadCatalogue(catalogueFile, document);
    const Catalogue &catalogue = document.catalogue();
    const std::optional<QString> folder = input.option(u"--folder"_s);
    const Folder *top = folder ? existingFolder(catalogue, *folder) : nullptr;

    const MediaPlan plan = planMediaLists(catalogue, top, name);
    // Records left out are told but do not change the status.
    if (plan.withoutDigest > 0 || plan.withoutRealFile > 0) {
        console.complain(u"in no list: %1 records without a digest, %2 without a real file"_s.arg(plan.withoutDigest)
                             .arg(plan.withoutRealFile));
    }
    if (plan.lists.empty()) {
        console.complain(u"no record has both a digest and a real file: no list to write"_s);
        return ExitNothingFound;
    }
    // Every path is checked before the first list is written, so a clash with the catalogue writes
    // nothing at all.
    for (const MediaList &list : plan.lists)
        refuseToReplaceCatalogue(workspace, list.path, u"list \"%1\""_s.arg(list.path));
    ExitStatus status = ExitSuccess;
    // An existing list is kept unless --replace is given. std::max keeps the highest status met,
    // so a later list cannot lower an earlier outcome.
    for (const MediaList &list : plan.lists) {
        if (list.exists && !input.has(u"--replace"_s)) {
            console.complain(u"\"%1\" exists: left as it is (--replace replaces it)"_s.arg(list.path));
            status = std::max(status, ExitLeftOut);
        } else {
            try {
                TerminalProgress progress(u"writing "_s + list.path);
                const qint64 written = writeMediaList(catalogue, top, list, progress.report());
                console.print(list.path + u'\t' + QString::number(written));
            } catch (const FileError &failure) {
                console.complain(failure.message());
                status = ExitFailure;
            }
        }
    }
    return status;
}

ExitStatus importCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const std::optional<QString> under = input.option(u"--under"_s);
    // The --under path is split into folder names here, before any list is read.
    const QStringList base = under ? folderPathNames(*under) : QStringList();
    // The lists are read before the catalogue is opened for change, so bad lists leave it
    // untouched.
    const std::optional<std::vector<ChecksumList>> lists = readLists(input.operands.mid(1), catalogueFile, console);
    if (!lists)
        return ExitFailure;

    CatalogueDocument &document = workspace.document();
    openForChange(catalogueFile, document);
    Catalogue &catalogue = document.catalogue();
    const qint64 foldersBefore = catalogue.folderCount();
    // Creates the folders of --under when they are missing, which the folder count below detects.
    Folder *target = under ? addFolderPath(catalogue, base) : nullptr;
    ChecksumImportResult total;
    qint64 onNoDisk = 0;
    {
        // The capture lives while the lists are imported, and its count of files on no known disk
        // is read before it ends.
        const DiskCapture capture(catalogue, workspace.diskSystem());
        for (const ChecksumList &list : *lists) {
            TerminalProgress progress(u"importing "_s + list.fileName);
            const ChecksumImportResult result = importChecksumList(catalogue, target, list, progress.report());
            // The totals of every list are summed into one summary.
            total.imported += result.imported;
            total.present += result.present;
            total.missing += result.missing;
            total.alreadyThere += result.alreadyThere;
        }
        onNoDisk = capture.unidentified();
    }
    // Nothing new: the file and its backup stay as they are.
    if (total.imported > 0 || catalogue.folderCount() != foldersBefore)
        saveCatalogue(document, catalogueFile, console);
    QString summary = u"imported: %1 records, %2 present, %3 missing, %4 already there"_s.arg(total.imported)
                          .arg(total.present)
                          .arg(total.missing)
                          .arg(total.alreadyThere);
    if (onNoDisk > 0)
        summary += u", %1 on no known disk"_s.arg(onNoDisk);
    console.print(summary);
    // Ends with ExitSuccess even when every record was already there.
    return ExitSuccess;
}
