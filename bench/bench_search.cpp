// Times a search of a large catalogue, without the load.
//
//   bench_search CAT.dat TERM=VALUE...   loads CAT.dat (untimed), then searches its records
//
// TERM is name, glob, regex (a name pattern read as a substring, a wildcard pattern or a regular
// expression), min-size, max-size, after, before, comment, md5 or state, as sumvane-cli search
// takes them. Prints "matches N" and "seconds N" (the search alone).

#include "search/recordsearch.h"
#include "storage/cataloguefile.h"

#include <QFile>

#include <chrono>
#include <cstdio>

namespace {

bool setTerm(SearchTerms &terms, QStringView term, const QString &value)
{
    if (term == u"name" || term == u"glob" || term == u"regex") {
        terms.name = value;
        terms.nameSyntax = term == u"glob"    ? NameSyntax::Wildcard
                           : term == u"regex" ? NameSyntax::RegularExpression
                                              : NameSyntax::Substring;
    } else if (term == u"min-size") {
        terms.minSize = value;
    } else if (term == u"max-size") {
        terms.maxSize = value;
    } else if (term == u"after") {
        terms.after = value;
    } else if (term == u"before") {
        terms.before = value;
    } else if (term == u"comment") {
        terms.comment = value;
    } else if (term == u"md5") {
        terms.md5 = value;
    } else if (term == u"state") {
        terms.state = value;
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    SearchTerms terms;
    for (int i = 2; i < argc; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = word.indexOf(u'=');
        if (equals < 0 || !setTerm(terms, QStringView(word).left(equals), word.mid(equals + 1))) {
            std::fprintf(stderr, "bench_search: unknown term \"%s\"\n", argv[i]);
            return 2;
        }
    }
    if (argc < 2) {
        std::fputs("usage: bench_search CAT.dat TERM=VALUE...\n", stderr);
        return 2;
    }
    try {
        const RecordSearch search(parseSearchTerms(terms));
        Catalogue catalogue;
        CatalogueTotals totals;
        readCatalogueFile(QFile::decodeName(argv[1]), catalogue, totals);

        const auto start = std::chrono::steady_clock::now();
        qint64 matches = 0;
        const std::atomic<bool> noStop{false};
        search.run(catalogue, nullptr, [&](FileDat &) { ++matches; }, noStop);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("matches %lld\n", qlonglong(matches));
        std::printf("seconds %.3f\n", elapsed.count());
    } catch (const Error &failure) {
        std::fprintf(stderr, "bench_search: %s\n", qPrintable(failure.message()));
        return 2;
    }
    return 0;
}
