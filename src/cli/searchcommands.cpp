// sumvane-cli search: the catalogue's records by name, size, date, comment, code, state and disk.

#include "cli/catalogueaccess.h"
#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "search/recordsearch.h"
#include "storage/cataloguedocument.h"
#include "workspace/workspace.h"

using namespace Qt::StringLiterals;

namespace {

// Copies each search option into SearchTerms as raw text, an absent option becoming an empty
// string, and leaves all reading and checking of the values to parseSearchTerms. When both --glob
// and --regex are given, --glob wins because it is tested first.
SearchTerms searchTerms(const CommandInput &input)
{
    SearchTerms terms;
    terms.name = input.option(u"--name"_s).value_or(QString());
    if (input.has(u"--glob"_s) || input.has(u"--regex"_s)) {
        if (!input.has(u"--name"_s))
            throw UsageError(u"--glob and --regex tell how to read --name, which is not given"_s);
        terms.nameSyntax = input.has(u"--glob"_s) ? NameSyntax::Wildcard : NameSyntax::RegularExpression;
    }
    terms.minSize = input.option(u"--min-size"_s).value_or(QString());
    terms.maxSize = input.option(u"--max-size"_s).value_or(QString());
    terms.after = input.option(u"--after"_s).value_or(QString());
    terms.before = input.option(u"--before"_s).value_or(QString());
    terms.comment = input.option(u"--comment"_s).value_or(QString());
    terms.md5 = input.option(u"--md5"_s).value_or(QString());
    terms.state = input.option(u"--state"_s).value_or(QString());
    terms.verifiedAfter = input.option(u"--verified-after"_s).value_or(QString());
    terms.verifiedBefore = input.option(u"--verified-before"_s).value_or(QString());
    terms.verification = input.option(u"--verification"_s).value_or(QString());
    return terms;
}

// Checked before the catalogue is read, so that a mistyped term fails at once; the disk, which
// only the catalogue's shelf can name, is left to be added.
SearchCriteria checkedCriteria(const CommandInput &input)
{
    // A term that parseSearchTerms rejects becomes a UsageError with the same message, so the
    // command reports it like any other mistake on the command line.
    try {
        return parseSearchTerms(searchTerms(input));
    } catch (const SearchTermsError &failure) {
        throw UsageError(failure.message());
    }
}

} // namespace

ExitStatus searchCommand(const CommandInput &input, Workspace &workspace, Console &console)
{
    // Criteria are parsed before the catalogue loads, so a bad term costs no reading.
    SearchCriteria criteria = checkedCriteria(input);
    CatalogueDocument &document = workspace.document();
    loadCatalogue(input.operands[0], document);
    const Catalogue &catalogue = document.catalogue();
    const std::optional<QString> folder = input.option(u"--folder"_s);
    const Folder *top = folder ? existingFolder(catalogue, *folder) : nullptr;
    // The disk can only be resolved once the catalogue is loaded, so its number is put into the
    // criteria here, just before they are moved into the search.
    if (const std::optional<QString> disk = input.option(u"--disk"_s))
        criteria.disk = namedDisk(catalogue, *disk).number;
    const RecordSearch search(std::move(criteria));

    qint64 found = 0;
    const std::atomic<bool> endless{false}; // Ctrl-C ends the program: nothing is left to save
    // Each match is counted and printed as soon as the search reports it, so output appears while
    // the search runs.
    search.run(catalogue, top, [&](const FileDat &record) {
        ++found;
        console.print(recordLine(record));
    }, endless);
    // Matches go to print and the tally goes to complain, so piping the output yields only record
    // lines; no match gives ExitNothingFound rather than an error.
    if (found == 0) {
        console.complain(u"no record matches"_s);
        return ExitNothingFound;
    }
    console.complain(found == 1 ? u"1 record found"_s : u"%1 records found"_s.arg(found));
    return ExitSuccess;
}
