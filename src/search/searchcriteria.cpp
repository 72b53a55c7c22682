#include "search/searchcriteria.h"

#include "catalogue/filedat.h"
#include "catalogue/support.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

qint64 parseSize(const QString &text)
{
    static const QRegularExpression form(u"^([0-9]+)([KMG]?)$"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch parts = form.match(text);
    bool inRange = false;
    const qint64 number = parts.hasMatch() ? parts.captured(1).toLongLong(&inRange) : 0;
    const QString unit = parts.captured(2).toUpper();
    const int shift = unit == u"K" ? 10 : unit == u"M" ? 20 : unit == u"G" ? 30 : 0;
    const qint64 limit = std::numeric_limits<qint64>::max() >> shift;
    if (!inRange || number > limit) {
        throw SearchTermsError(u"\"%1\" is not a size: write a whole number of bytes, or one with K, M or G "
                               u"for KiB, MiB or GiB, as in 700M"_s.arg(text));
    }
    return number << shift;
}

namespace {

// A date alone stands for its whole day: from its first moment, up to the next day's first.
DateBound parseDateBound(const QString &text, bool upper)
{
    constexpr qsizetype DateLength = 10; // yyyy-MM-dd
    if (text.size() == DateLength) {
        if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid()) {
            if (upper)
                return {toDayCount(date.addDays(1).startOfDay()), false};
            return {toDayCount(date.startOfDay()), true};
        }
    } else if (const QDateTime moment = QDateTime::fromString(text, Qt::ISODate); moment.isValid()) {
        return {toDayCount(moment), true}; // a zone given is turned into local time
    }
    throw SearchTermsError(u"\"%1\" is not a date: write it as 2024-05-01 for the whole day, or as "
                           u"2024-05-01T13:45:00 for a moment"_s.arg(text));
}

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

// Where the settings that PCRE2 reads only at the very start of a pattern ("(*UCP)",
// "(*LIMIT_MATCH=9)") end.
qsizetype startSettingsEnd(const QString &pattern)
{
    static const QRegularExpression setting(
        uR"(\(\*(?:UTF|UCP|NOTEMPTY(?:_ATSTART)?|NO_AUTO_POSSESS|NO_DOTSTAR_ANCHOR|NO_JIT|NO_START_OPT|)"
        uR"(LIMIT_(?:MATCH|DEPTH|RECURSION|HEAP)=[0-9]+|CRLF|CR|LF|ANYCRLF|ANY|NUL|BSR_ANYCRLF|BSR_UNICODE)\))"_s);
    qsizetype end = 0;
    for (QRegularExpressionMatch found;
         (found = setting.match(pattern, end, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption)).hasMatch();)
        end = found.capturedEnd();
    return end;
}

// The pattern with the match limit as its last start setting: of settings of one kind the last
// counts, and one in a pattern can only lower the matcher's own limit.
QString limitedPattern(const QString &pattern, qsizetype &limitAt)
{
    limitAt = startSettingsEnd(pattern);
    return pattern.left(limitAt) + u"(*LIMIT_MATCH=%1)"_s.arg(NamePatternMatchLimit) + pattern.mid(limitAt);
}

// An offset in the limited pattern as one in the pattern the user wrote.
qsizetype userOffset(qsizetype offset, qsizetype limitAt, qsizetype limitLength)
{
    return offset < limitAt ? offset : std::max(limitAt, offset - limitLength);
}

// Converted once, so that matching a name costs no conversion.
QRegularExpression compileNamePattern(const QString &name, NameSyntax syntax)
{
    // File names hold no '/', where Qt's wildcards stop.
    qsizetype limitAt = 0;
    const QString pattern = limitedPattern(
        syntax == NameSyntax::Wildcard ? QRegularExpression::wildcardToRegularExpression(name) : name, limitAt);
    QRegularExpression compiled(pattern, QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    if (!compiled.isValid()) {
        // Only a set can break a converted wildcard, and the expression's error would name the
        // conversion, not the text.
        if (syntax == NameSyntax::Wildcard)
            throw SearchTermsError(u"the wildcard pattern \"%1\" is not valid: check its [...] sets"_s.arg(name));
        throw SearchTermsError(u"the regular expression \"%1\" is not valid: %2 at character %3"_s
                                   .arg(name, compiled.errorString())
                                   .arg(userOffset(compiled.patternErrorOffset(), limitAt, pattern.size() - name.size()) + 1));
    }
    compiled.optimize();
    return compiled;
}

bool comesAfter(const DateBound &a, const DateBound &b)
{
    const double first = timelineDays(a.days);
    const double second = timelineDays(b.days);
    return first > second || (first == second && !(a.inclusive && b.inclusive));
}

} // namespace

double timelineDays(double dayCount)
{
    if (dayCount >= 0)
        return dayCount;
    const double whole = std::trunc(dayCount);
    return whole + (whole - dayCount);
}

std::optional<QString> md5CodeFromText(QStringView text)
{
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
    if (!terms.name.isEmpty() && terms.nameSyntax != NameSyntax::Substring)
        criteria.namePattern = compileNamePattern(terms.name, terms.nameSyntax);
    if (!terms.minSize.isEmpty())
        criteria.minSize = parseSize(terms.minSize.trimmed());
    if (!terms.maxSize.isEmpty())
        criteria.maxSize = parseSize(terms.maxSize.trimmed());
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
    return criteria;
}
