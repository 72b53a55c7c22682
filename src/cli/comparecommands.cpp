// sumvane-cli compare and merge: two catalogues (or two folders of one) side by side, and one
// catalogue taken into another.

#include "catalogue/support.h"
#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "copies/cataloguecompare.h"
#include "copies/cataloguemerge.h"
#include "storage/cataloguedocument.h"
#include "workspace/workspace.h"

using namespace Qt::StringLiterals;

namespace {

// The side a catalogue and a folder option give: the folder, or the whole catalogue.
ComparedSide sideOf(const Catalogue &catalogue, const std::optional<QString> &folder)
{
    // A null folder means the whole catalogue is compared; existingFolder resolves the option's
    // path text.
    return {&catalogue, folder ? existingFolder(catalogue, *folder) : nullptr};
}

// "<kind>\t<md5>  <place>": after the tab, a line as md5sum writes it.
QString contentLine(const QString &kind, const FileDat &record, const Folder *top)
{
    // Two spaces separate digest and place, as md5sum writes a line; the place is relative to the
    // side's top folder.
    return kind + u'\t' + record.md5.toString() + u"  "_s + comparedPlace(record, top);
}

void printComparison(const CatalogueComparison &result, const ComparedSide &a, const ComparedSide &b, Console &console)
{
    // The groups always come in this order: only-a, only-b, differs, unknown-a, unknown-b.
    for (const FileDat *record : result.onlyInA)
        console.print(contentLine(u"only-a"_s, *record, a.top));
    for (const FileDat *record : result.onlyInB)
        console.print(contentLine(u"only-b"_s, *record, b.top));
    for (const DifferingPair &pair : result.differing)
        console.print(contentLine(u"differs"_s, *pair.a, a.top) + u'\t' + pair.b->md5.toString());
    for (const FileDat *record : result.unknownInA)
        console.print(u"unknown-a\t"_s + comparedPlace(*record, a.top));
    for (const FileDat *record : result.unknownInB)
        console.print(u"unknown-b\t"_s + comparedPlace(*record, b.top));
}

} // namespace

ExitStatus compareCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const bool oneCatalogue = input.operands.size() == 1;
    const std::optional<QString> folder = input.option(u"--folder"_s);
    const std::optional<QString> otherFolder = input.option(u"--other-folder"_s);
    // With one catalogue both folder options are required: one with only --folder is refused; with
    // two catalogues each option is optional and applies to its own side.
    if (oneCatalogue && !(folder && otherFolder))
        throw UsageError(u"compare takes two catalogues, or one with --folder and --other-folder"_s);
    CatalogueDocument &document = workspace.document();
    loadCatalogue(input.operands[0], document);
    CatalogueDocument otherDocument;
    if (!oneCatalogue)
        loadCatalogue(input.operands[1], otherDocument);
    // With one catalogue both sides are taken from the same document.
    const Catalogue &other = oneCatalogue ? document.catalogue() : otherDocument.catalogue();
    const ComparedSide a = sideOf(document.catalogue(), folder);
    const ComparedSide b = sideOf(other, otherFolder);

    const CatalogueComparison result = compareCatalogues(a, b);
    printComparison(result, a, b, console);
    // The counts go to standard error through complain, so standard output holds only result
    // lines.
    console.complain(u"%1 only in A, %2 only in B, %3 differ at the same place, %4 in A and %5 in B without a "
                     u"digest; %6 records in both (%7 contents)"_s.arg(result.onlyInA.size())
                         .arg(result.onlyInB.size())
                         .arg(result.differing.size())
                         .arg(result.unknownInA.size())
                         .arg(result.unknownInB.size())
                         .arg(result.recordsInBoth)
                         .arg(result.contentsInBoth));
    // Equal content ends with 0, any difference with ExitNothingFound.
    return result.isEqualInContent() ? ExitSuccess : ExitNothingFound;
}

ExitStatus mergeCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    const QString &catalogueFile = input.operands[0];
    const QString &otherFile = input.operands[1];
    // The self-merge check is done only when the catalogue file exists already.
    if (catalogueFileExists(catalogueFile) && inputReplacedBy(otherFile, {catalogueFile}))
        throw UsageError(u"\"%1\" is the catalogue \"%2\": a catalogue cannot be merged into itself"_s.arg(otherFile, catalogueFile));
    CatalogueDocument &document = workspace.document();
    document.holdFile(catalogueFile); // no other writer between reading and saving
    loadCatalogue(catalogueFile, document);
    CatalogueDocument otherDocument;
    loadCatalogue(otherFile, otherDocument);

    // The plan is worked out before anything changes; mergeCatalogue then applies it, and its
    // figures are printed after the save.
    const MergePlan plan = planMerge(document.catalogue(), otherDocument.catalogue(), otherFile);
    mergeCatalogue(document.catalogue(), otherDocument.catalogue(), plan);
    saveCatalogue(document, catalogueFile, console);
    console.print(u"merged: root folder \"%1\", %2 folders, %3 records; disks: %4 merged, %5 added"_s.arg(plan.rootName)
                      .arg(plan.folders)
                      .arg(plan.records)
                      .arg(plan.disksMerged)
                      .arg(plan.disksAdded));
    // Disks that do not fit on the catalogue's shelf are reported, and the command ends with
    // ExitLeftOut.
    if (plan.disksLeftOut == 0)
        return ExitSuccess;
    console.complain(u"the catalogue's shelf of disks is full: %1 disks left out, their %2 records keep no disk"_s
                         .arg(plan.disksLeftOut)
                         .arg(plan.recordsWithoutDisk));
    return ExitLeftOut;
}
