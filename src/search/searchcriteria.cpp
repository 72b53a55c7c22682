/*
 * Turns the user's text terms into SearchCriteria. Each non-empty field is trimmed and parsed:
 * sizes become bytes, file dates become day-count bounds, verification dates become epoch-second
 * bounds, and an MD5 code is normalised. A wildcard or regular expression is compiled once here.
 * Every failure is a SearchTermsError that quotes the user's text and shows the form expected.
 * Once both ends of a range are read, the pair is checked so that an empty range is refused before
 * any search runs.
 */
#include "search/searchcriteria.h"

#include "catalogue/filedat.h"
#include "catalogue/support.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Example: "700m" gives 700 and unit M, so the shift is 20, which yields 734003200 bytes.
qint64 parseSize(const QString &text)
{
    static const QRegularExpression form(u"^([0-9]+)([KMG]?)$"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch parts = form.match(text);
    bool inRange = false;
    // inRange stays false when the text does not have the form, and becomes false when the digits
    // overflow qint64; both lead to the error.
    const qint64 number = parts.hasMatch() ? parts.captured(1).toLongLong(&inRange) : 0;
    const QString unit = parts.captured(2).toUpper();
    const int shift = unit == u"K" ? 10 : unit == u"M" ? 20 : unit == u"G" ? 30 : 0;
    // The number may be at most max shifted right, so that shifting it left cannot overflow.
    const qint64 limit = std::numeric_limits<qint64>::max() >> shift;
    if (!inRange || number > limit) {
        throw SearchTermsError(u"\"%1\" is not a size: write a whole number of bytes, or one with K, M or G "
                               u"for KiB, MiB or GiB, as in 700M"_s.arg(text));
    }
    return number << shift;
}

namespace {

struct TextMoment
{
    QDateTime moment;
    bool inclusive = true;
};

// A date alone stands for its whole day: from its first moment, up to the next day's first.
TextMoment parseMoment(const QString &text, bool upper)
{
    // A text of exactly 10 characters is read only as a date; if it is not a valid date, it throws
    // without a try as a moment.
    constexpr qsizetype DateLength = 10; // yyyy-MM-dd
    if (text.size() == DateLength) {
        if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid()) {
            // Example: before "2024-05-01" becomes 2024-05-02 00:00, left out, so all of May 1
            // stays in the range.
            if (upper)
                return {date.addDays(1).startOfDay(), false};
            return {date.startOfDay(), true};
        }
    } else if (const QDateTime moment = QDateTime::fromString(text, Qt::ISODate); moment.isValid()) {
        return {moment, true};
    }
    throw SearchTermsError(u"\"%1\" is not a date: write it as 2024-05-01 for the whole day, or as "
                           u"2024-05-01T13:45:00 for a moment"_s.arg(text));
}

DateBound parseDateBound(const QString &text, bool upper)
{
    const TextMoment read = parseMoment(text, upper);
    return {toDayCount(read.moment), read.inclusive}; // a zone given is turned into local time
}

// The same texts as dates of files, as moments.
MomentBound parseMomentBound(const QString &text, bool upper)
{
    const TextMoment read = parseMoment(text, upper);
    return {read.moment.toSecsSinceEpoch(), read.inclusive};
}

// Exact, case-sensitive comparison: "Never" is refused.
VerifiedGroup parseVerifiedGroup(const QString &text)
{
    if (text == u"never")
        return VerifiedGroup::Never;
    if (text == u"missing")
        return VerifiedGroup::Missing;
    if (text == u"corrupted")
        return VerifiedGroup::Corrupted;
    throw SearchTermsError(u"\"%1\" is not what verification found: never, missing or corrupted"_s.arg(text));
}

// Exact, case-sensitive comparison, as above.
StateGroup parseStateGroup(const QString &text)
{
    if (text == u"done")
        return StateGroup::Done;
    if (text == u"pending")
        return StateGroup::Pending;
    if (text == u"missing")
        return StateGroup::Missing;
    throw SearchTermsError(u"\"%1\" is not a state: done, pending or missing"_s.arg(text));
}

// Compiled once, so that matching a name costs no conversion.
NamePattern compileNamePattern(const QString &name, NameSyntax syntax)
{
    // File names hold no '/', where Qt's wildcards stop.
    try {
        return NamePattern(syntax == NameSyntax::Wildcard ? QRegularExpression::wildcardToRegularExpression(name) : name);
    } catch (const NamePattern::Fault &fault) {
        // Only a set can break a converted wildcard, and the expression's error would name the
        // conversion, not the text.
        if (syntax == NameSyntax::Wildcard)
            throw SearchTermsError(u"the wildcard pattern \"%1\" is not valid: check its [...] sets"_s.arg(name));
        // PCRE2 counts the offset from 0, while the message counts characters from 1.
        throw SearchTermsError(u"the regular expression \"%1\" is not valid: %2 at character %3"_s
                                   .arg(name, fault.message)
                                   .arg(fault.offset + 1));
    }
}

bool comesAfter(const DateBound &a, const DateBound &b)
{
    const double first = timelineDays(a.days);
    const double second = timelineDays(b.days);
    // Equal ends leave an empty range unless both are inclusive. Example: after date d and before
    // date d do not clash, because the upper end lies at d+1.
    return first > second || (first == second && !(a.inclusive && b.inclusive));
}

} // namespace

double timelineDays(double dayCount)
{
    // Example: -1.25 has whole part -1 and becomes -1 + 0.25 = -0.75. That puts 06:00 after
    // midnight (-1) and before noon (-1.5, which becomes -0.5).
    if (dayCount >= 0)
        return dayCount;
    const double whole = std::trunc(dayCount);
    return whole + (whole - dayCount);
}

std::optional<QString> md5CodeFromText(QStringView text)
{
    // Only spaces are dropped, not other blanks; the length must then equal Md5Code::Capacity.
    const QString code = text.toString().remove(u' ').toLower();
    static const QRegularExpression hex(u"^[0-9a-f]*$"_s);
    if (code.size() != Md5Code::Capacity || !hex.match(code).hasMatch())
        return std::nullopt;
    return code;
}

SearchCriteria parseSearchTerms(const SearchTerms &terms)
{
    SearchCriteria criteria;
    criteria.name = terms.name;
    criteria.nameSyntax = terms.nameSyntax;
    // A substring search and an empty name leave namePattern default, and RecordSearch never
    // matches it then.
    if (!terms.name.isEmpty() && terms.nameSyntax != NameSyntax::Substring)
        criteria.namePattern = compileNamePattern(terms.name, terms.nameSyntax);
    if (!terms.minSize.isEmpty())
        criteria.minSize = parseSize(terms.minSize.trimmed());
    if (!terms.maxSize.isEmpty())
        criteria.maxSize = parseSize(terms.maxSize.trimmed());
    // Equal sizes are allowed, since both ends belong to the range; the message quotes the texts
    // as typed.
    if (criteria.minSize && criteria.maxSize && *criteria.minSize > *criteria.maxSize) {
        throw SearchTermsError(u"no size lies between %1 and %2: the smallest size is larger than the largest"_s
                                   .arg(terms.minSize, terms.maxSize));
    }
    if (!terms.after.isEmpty())
        criteria.after = parseDateBound(terms.after.trimmed(), false);
    if (!terms.before.isEmpty())
        criteria.before = parseDateBound(terms.before.trimmed(), true);
    if (criteria.after && criteria.before && comesAfter(*criteria.after, *criteria.before)) {
        throw SearchTermsError(u"no date lies between %1 and %2: the first comes after the second"_s
                                   .arg(terms.after, terms.before));
    }
    criteria.comment = terms.comment;
    if (!terms.md5.isEmpty()) {
        const std::optional<QString> code = md5CodeFromText(terms.md5);
        if (!code)
            throw SearchTermsError(u"\"%1\" is not an MD5 code of 32 hexadecimal digits"_s.arg(terms.md5));
        criteria.md5 = *code;
    }
    if (!terms.state.isEmpty())
        criteria.state = parseStateGroup(terms.state.trimmed());
    // The disk number is copied as it is; it is not looked up on any shelf here.
    criteria.disk = terms.disk;
    if (!terms.verifiedAfter.isEmpty())
        criteria.verifiedAfter = parseMomentBound(terms.verifiedAfter.trimmed(), false);
    if (!terms.verifiedBefore.isEmpty())
        criteria.verifiedBefore = parseMomentBound(terms.verifiedBefore.trimmed(), true);
    if (criteria.verifiedAfter && criteria.verifiedBefore) {
        const MomentBound &from = *criteria.verifiedAfter;
        const MomentBound &until = *criteria.verifiedBefore;
        // Example: after "2024-05-01" (that midnight, inclusive) and before "2024-04-30" (the same
        // midnight, left out) share their seconds, and this is refused because the upper end is
        // exclusive.
        if (from.seconds > until.seconds || (from.seconds == until.seconds && !until.inclusive)) {
            throw SearchTermsError(u"no date lies between %1 and %2: the first comes after the second"_s
                                       .arg(terms.verifiedAfter, terms.verifiedBefore));
        }
    }
    if (!terms.verification.isEmpty())
        criteria.verification = parseVerifiedGroup(terms.verification.trimmed());
    return criteria;
}
