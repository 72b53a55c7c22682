#pragma once

#include "catalogue/diskshelf.h"
#include "catalogue/errors.h"
#include "search/namepattern.h"

#include <QString>
#include <QStringView>

#include <optional>

// How the name criterion reads its pattern. Every kind ignores case, as the file systems the
// catalogue's discs come from do; a regular expression may turn that off with (?-i).
enum class NameSyntax {
    Substring,         // the text anywhere in the name
    Wildcard,          // the whole name: * any characters, ? one, [abc] one of those
    RegularExpression, // Perl-compatible, found anywhere in the name unless anchored
};

// The digest states a search tells apart. A record being digested has no digest yet: pending.
enum class StateGroup { Done, Pending, Missing };

// One end of a date range, on the timeline of the records' dates: a local time as a day count.
// A date alone covers its whole day, so its end bound is the next midnight, left out.
struct DateBound
{
    double days = 0;
    bool inclusive = true;
};

// What verification knows of a record, as a search tells it apart.
enum class VerifiedGroup {
    Never,     // never found equal to its digest
    Missing,   // the last verification found no file at its place
    Corrupted, // the last verification found another content at the same size and date
};

// One end of a range of moments, in seconds since 1970 UTC.
struct MomentBound
{
    qint64 seconds = 0;
    bool inclusive = true;
};

// A search as the user writes it; an empty text asks nothing of its field.
struct SearchTerms
{
    QString name;
    NameSyntax nameSyntax = NameSyntax::Substring;
    QString minSize; // bytes, or with K, M or G (1024, 1024², 1024³); both ends belong to the range
    QString maxSize;
    QString after; // ISO 8601: 2024-05-01 (that whole day) or 2024-05-01T13:45:00 (that moment)
    QString before;
    QString comment; // anywhere in the comment, case ignored
    QString md5;     // blanks dropped, case ignored
    QString state;   // done, pending or missing
    std::optional<Disk::Number> disk; // a disk of the shelf: the records on it
    // When last found good, as the dates above (local time); records never found good meet neither.
    QString verifiedAfter;
    QString verifiedBefore;
    QString verification; // never, missing or corrupted
};

// The checked terms, ready for matching: a record must meet every criterion that is set. Records
// whose file was not found when they were made (size and date -1) meet no size or date bound.
struct SearchCriteria
{
    QString name; // empty: any name
    NameSyntax nameSyntax = NameSyntax::Substring;
    NamePattern namePattern; // compiled once, for wildcards and regular expressions
    std::optional<qint64> minSize;
    std::optional<qint64> maxSize;
    std::optional<DateBound> after;
    std::optional<DateBound> before;
    QString comment;
    QString md5; // 32 lower-case hexadecimal digits
    std::optional<StateGroup> state;
    std::optional<Disk::Number> disk;
    std::optional<MomentBound> verifiedAfter;
    std::optional<MomentBound> verifiedBefore;
    std::optional<VerifiedGroup> verification;
};

// Terms that cannot be searched for; the message names the term and what it should look like.
class SearchTermsError : public Error
{
public:
    using Error::Error;
};

// Throws SearchTermsError for a size, date, code, state or pattern that does not read, and for
// empty ranges (the smallest size above the largest, the dates the wrong way round).
SearchCriteria parseSearchTerms(const SearchTerms &terms);

// A size in bytes, or with K, M or G for KiB, MiB or GiB ("700M"); throws SearchTermsError for
// anything else.
qint64 parseSize(const QString &text);

// Day counts run backwards below zero while their fraction still runs forwards through the day
// (29 December 1899 06:00 is -1.25); this puts them on one forward line, for comparisons.
double timelineDays(double dayCount);

// An MD5 code as people paste it: blanks dropped, lower case; none unless 32 hexadecimal digits
// remain.
std::optional<QString> md5CodeFromText(QStringView text);
