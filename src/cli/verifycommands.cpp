// Commands that compare the catalogue with the disk: relocating real paths and checking disk
// files against the catalogue.

#include "cli/commands.h"

#include "catalogue/catalogue.h"
#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/console.h"
#include "storage/cataloguedocument.h"
#include "verify/cataloguecheck.h"
#include "verify/relocation.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

using namespace Qt::StringLiterals;

ExitStatus relocateCommand(const CommandInput &input, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    CatalogueDocument document;
    document.holdFile(catalogueFile); // no other writer between reading and saving
    loadCatalogue(catalogueFile, document);
    Catalogue &catalogue = document.catalogue();
    const std::optional<QString> folder = input.option(u"--folder"_s);
    const Folder *top = folder ? existingFolder(catalogue, *folder) : nullptr;

    const Relocation relocation(top, input.operands[1], input.operands[2]);
    const Relocation::Preview preview = relocation.preview(catalogue);
    if (preview.changing == 0) {
        console.complain(u"no record has its real file in \"%1\""_s.arg(input.operands[1]));
        return ExitNothingFound;
    }
    relocation.apply(catalogue);
    saveCatalogue(document, catalogueFile, console);
    console.print(u"relocated: %1 records, %2 of them to existing files"_s.arg(preview.changing).arg(preview.existing));
    return ExitSuccess;
}

ExitStatus checkCommand(const CommandInput &input, Console &console)
{
    CatalogueDocument document;
    loadCatalogue(input.operands[0], document);
    QStringList folders;
    for (const QString &operand : input.operands.mid(1)) {
        if (!QFileInfo(operand).isDir())
            throw UsageError(u"\"%1\" is not a folder"_s.arg(operand));
        folders << QDir(operand).absolutePath();
    }

    CatalogueCheck check(snapshotRecords(document.catalogue(), nullptr), folders);
    DiskReading::Hooks hooks;
    hooks.found = [&](VerifyResult &&result) {
        switch (result.outcome) {
        case VerifyOutcome::Catalogued: {
            const FileDat *first = result.holders.front();
            console.print(u"catalogued\t"_s + result.path + u'\t' + Catalogue::folderPath(first->folder) + first->name);
            break;
        }
        case VerifyOutcome::New:
            console.print(u"new\t"_s + result.path);
            break;
        default:
            console.complain(u"cannot read \"%1\": %2"_s.arg(result.path, result.reason));
            break;
        }
    };
    const std::atomic<bool> never{false};
    check.run(hooks, never);
    const DiskReadProblems &problems = check.problems();
    reportReadProblems(problems, console);

    const CatalogueCheck::Summary &summary = check.summary();
    console.complain(u"checked: %1 files catalogued (%2 bytes), %3 new (%4 bytes), %5 unreadable"_s
                         .arg(summary.cataloguedFiles)
                         .arg(summary.cataloguedBytes)
                         .arg(summary.newFiles)
                         .arg(summary.newBytes)
                         .arg(summary.unreadableFiles));
    if (summary.unreadableFiles > 0 || !problems.isEmpty())
        return ExitFailure;
    return summary.newFiles == 0 ? ExitSuccess : ExitNothingFound;
}
