/*
 * Writes and reads hashdeep's audit lists. For writing, it builds the fixed header and joins each
 * row as size, digest and path with commas. For reading, HashdeepReader::read takes one line at a
 * time: it skips blank lines, "##" lines and the first header line, takes a "%%%% " line as the
 * column names, and splits any other line as a row by those names. The column line must come
 * before any row, because the reader keeps the column count and positions from it and rejects a
 * row while the count is still zero.
 */
#include "storage/hashdeepformat.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView HeaderLine = u"%%%% HASHDEEP-1.0";
constexpr QStringView HeaderMark = u"%%%%";
constexpr QStringView HeaderPrefix = u"%%%% ";
constexpr QStringView CommentPrefix = u"##";

} // namespace

QByteArray hashdeepHeader(const QString &invokedFrom, const QString &command)
{
    // As hashdeep writes it, the blank "##" line included.
    return (HeaderLine.toString() + u"\n%%%% size,md5,filename\n## Invoked from: "_s + invokedFrom + u"\n## $ "_s
            + command + u"\n## \n"_s)
        .toUtf8();
}

bool hashdeepCanCarry(QStringView path)
{
    // Rows end at a line break, so a '\n' in a name would split the row, and a trailing '\r' would
    // be taken as part of a CR LF line end when read back.
    return !path.contains(u'\n') && !path.endsWith(u'\r');
}

QString hashdeepRow(qint64 size, QStringView md5, QStringView path)
{
    QString row = QString::number(size);
    row.reserve(row.size() + md5.size() + path.size() + 2);
    row += u',';
    row += md5;
    row += u',';
    row += path;
    return row;
}

bool isHashdeepHeader(QStringView line)
{
    return line == HeaderLine;
}

bool looksLikeHashdeep(QStringView line)
{
    qsizetype digits = 0;
    while (digits < line.size() && line[digits] >= u'0' && line[digits] <= u'9')
        ++digits;
    // For example "123,abc" has three digits followed by a comma and counts as a row, while "123"
    // alone or ",abc" does not.
    const bool row = digits > 0 && digits < line.size() && line[digits] == u',';
    return row || line.startsWith(HeaderMark);
}

ListLine HashdeepReader::read(QStringView line)
{
    // Skipping the first header line here lets the caller pass it in without effect.
    if (line.isEmpty() || line.startsWith(CommentPrefix) || isHashdeepHeader(line))
        return {};
    if (line.startsWith(HeaderPrefix))
        return readColumns(line.mid(HeaderPrefix.size()));
    if (m_columnCount == 0)
        return {ListLine::NotAList, {}, u"a hashdeep row before the line that names the columns (\"%%%% size,md5,filename\")"_s};
    return readRow(line);
}

ListLine HashdeepReader::readColumns(QStringView names)
{
    const QStringList columns = names.toString().split(u',');
    // For example "size,md5,filename" gives three columns, with size at 0 and md5 at 1; "md5,sha1"
    // fails because filename must be the last column.
    if (columns.size() < 2 || columns.last() != u"filename" || !columns.contains(u"md5"_s))
        return {ListLine::NotAList, {}, u"the hashdeep columns \"%1\" hold no md5 digests of file names"_s.arg(names)};
    m_columnCount = columns.size();
    m_sizeColumn = columns.indexOf(u"size"_s);
    m_md5Column = columns.indexOf(u"md5"_s);
    return {};
}

ListLine HashdeepReader::readRow(QStringView row) const
{
    // Every column but the last ends at a comma; the file name takes the rest, commas and all.
    QList<QStringView> fields;
    qsizetype from = 0;
    // With three columns the loop takes two fields and leaves the name after the second comma; a
    // row with too few commas fails, and the message says how many columns it reached.
    for (qsizetype column = 0; column + 1 < m_columnCount; ++column) {
        const qsizetype comma = row.indexOf(u',', from);
        if (comma < 0)
            return ListLine::problem(u"the row holds %1 of its %2 columns"_s.arg(column + 1).arg(m_columnCount));
        fields << row.mid(from, comma - from);
        from = comma + 1;
    }
    // md5 is never the last column, because the last one is "filename", so its index is always
    // below the number of fields taken.
    const QStringView md5 = fields[m_md5Column];
    const QString problem = digestProblem(md5);
    if (!problem.isEmpty())
        return ListLine::problem(problem);
    ListLine line{ListLine::Entry, {row.mid(from).toString(), lowerCaseDigest(md5)}, {}};
    if (m_sizeColumn >= 0) {
        bool ok = false;
        line.entry.size = fields[m_sizeColumn].toLongLong(&ok);
        if (!ok || line.entry.size < 0)
            return ListLine::problem(u"the size \"%1\" is no number of bytes"_s.arg(fields[m_sizeColumn]));
    }
    return line;
}
