#include "storage/md5sumformat.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype DigestLength = 32;
constexpr QStringView BsdStart = u"MD5 (";
constexpr QStringView BsdSeparator = u") = ";

bool needsEscapes(QStringView path)
{
    for (const QChar c : path) {
        if (c == u'\\' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

void appendEscaped(QString &line, QStringView path)
{
    for (const QChar c : path) {
        if (c == u'\\')
            line += u"\\\\";
        else if (c == u'\n')
            line += u"\\n";
        else if (c == u'\r')
            line += u"\\r";
        else
            line += c;
    }
}

// The path with md5sum's escapes undone; a backslash that starts none is a problem.
ListLine unescaped(QStringView text)
{
    ListLine result{ListLine::Entry, {}, {}};
    QString &path = result.entry.path;
    path.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            path += text[i];
            continue;
        }
        if (++i == text.size())
            return ListLine::problem(u"a backslash ends the line without an escape sequence"_s);
        if (text[i] == u'\\')
            path += u'\\';
        else if (text[i] == u'n')
            path += u'\n';
        else if (text[i] == u'r')
            path += u'\r';
        else
            return ListLine::problem(u"\"\\%1\" is no escape sequence (only \\\\, \\n and \\r are)"_s.arg(text[i]));
    }
    return result;
}

ListLine entryOf(QStringView digest, QStringView path, bool escaped)
{
    ListLine line;
    if (escaped) {
        line = unescaped(path);
    } else {
        line.kind = ListLine::Entry;
        line.entry.path = path.toString();
    }
    line.entry.md5 = lowerCaseDigest(digest);
    return line;
}

// "<md5>  <path>" or "<md5> *<path>", after the backslash of an escaped line.
ListLine readPlainLine(QStringView body, bool escaped)
{
    qsizetype end = 0;
    while (end < body.size() && body[end] != u' ' && body[end] != u'\t')
        ++end;
    const QStringView token = body.left(end);
    // A digest run into the file name lacks its separator; it has no wrong length.
    const bool runsOn = token.size() > DigestLength && digestProblem(token.left(DigestLength)).isEmpty()
                     && !isHexDigit(token[DigestLength]);
    if (!runsOn) {
        const QString problem = digestProblem(token);
        if (!problem.isEmpty())
            return ListLine::problem(problem);
    }
    if (runsOn || body.size() < DigestLength + 2 || (body[DigestLength + 1] != u' ' && body[DigestLength + 1] != u'*'))
        return ListLine::problem(u"no separator after the digest: two blanks, or a blank and \"*\", come before the file name"_s);
    return entryOf(token, body.mid(DigestLength + 2), escaped);
}

// "MD5 (<path>) = <md5>": the path ends at the last ") = ", as md5sum -c reads it.
ListLine readBsdLine(QStringView body, bool escaped)
{
    const QStringView rest = body.mid(BsdStart.size());
    const qsizetype separator = rest.lastIndexOf(BsdSeparator);
    if (separator < 0)
        return ListLine::problem(u"no \") = \" between the file name and the digest"_s);
    const QStringView digest = rest.mid(separator + BsdSeparator.size());
    const QString problem = digestProblem(digest);
    if (!problem.isEmpty())
        return ListLine::problem(problem);
    return entryOf(digest, rest.left(separator), escaped);
}

} // namespace

namespace {

// A line naming path between the texts of head and of tail; a path that needs escapes gets
// them, and the line then starts with a backslash, as md5sum writes it.
QString listLine(std::initializer_list<QStringView> head, QStringView path, std::initializer_list<QStringView> tail)
{
    const bool escaped = needsEscapes(path);
    QString line;
    line.reserve(path.size() + 48);
    if (escaped)
        line += u'\\';
    for (QStringView text : head)
        line += text;
    if (escaped)
        appendEscaped(line, path);
    else
        line += path;
    for (QStringView text : tail)
        line += text;
    return line;
}

} // namespace

QString md5sumLine(QStringView md5, QStringView path)
{
    return listLine({md5, u"  "}, path, {});
}

QString bsdLine(QStringView md5, QStringView path)
{
    return listLine({BsdStart}, path, {BsdSeparator, md5});
}

bool isBsdLine(QStringView line)
{
    return line.startsWith(BsdStart) || (line.startsWith(u'\\') && line.mid(1).startsWith(BsdStart));
}

ListLine readMd5sumListLine(QStringView line)
{
    if (line.trimmed().isEmpty() || line.startsWith(u'#'))
        return {};
    const bool escaped = line.startsWith(u'\\');
    const QStringView body = escaped ? line.mid(1) : line;
    return isBsdLine(line) ? readBsdLine(body, escaped) : readPlainLine(body, escaped);
}
