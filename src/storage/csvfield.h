#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

// Appends a field between quotes, its quotes doubled.
inline void appendQuotedCsvField(QString &row, QStringView field)
{
    row += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            row += u'"';
        row += c;
    }
    row += u'"';
}

// Appends one CSV field: a field holding the separator, a quote or a line break is quoted, its
// quotes doubled, so that spreadsheet programs read every row whole; any other is written as it
// is.
inline void appendCsvField(QString &row, QStringView field, QChar separator)
{
    const bool quoted = std::any_of(field.begin(), field.end(), [separator](QChar c) {
        return c == separator || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (quoted)
        appendQuotedCsvField(row, field);
    else
        row += field;
}

// Whether a spreadsheet would take a cell starting so for a formula (and run it).
inline bool startsLikeFormula(QStringView field)
{
    return !field.isEmpty() && QStringView(u"=+-@\t\r").contains(field.front());
}

// Appends a field of free text (a name, a path, a comment) that spreadsheets must show as text:
// one that starts like a formula gets a leading apostrophe, inside quotes, which spreadsheets
// take as "text follows" and do not show; any other is written as appendCsvField writes it.
inline void appendCsvTextField(QString &row, QStringView field, QChar separator)
{
    if (startsLikeFormula(field)) {
        QString text(u'\'');
        text += field;
        appendQuotedCsvField(row, text);
    } else {
        appendCsvField(row, field, separator);
    }
}

// A whole row of texts: the fields, each as appendCsvTextField writes it, between separators,
// and CR LF.
template <typename Fields>
QString csvTextRow(const Fields &fields, QChar separator)
{
    QString row;
    for (const QString &field : fields) {
        appendCsvTextField(row, field, separator);
        row += separator;
    }
    row.chop(1);
    row += u"\r\n";
    return row;
}
