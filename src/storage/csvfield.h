#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

// Appends one CSV field: a field holding the separator, a quote or a line break is quoted, its
// quotes doubled, so that spreadsheet programs read every row whole; any other is written as it
// is.
inline void appendCsvField(QString &row, QStringView field, QChar separator)
{
    const bool quoted = std::any_of(field.begin(), field.end(), [separator](QChar c) {
        return c == separator || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (!quoted) {
        row += field;
        return;
    }
    row += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            row += u'"';
        row += c;
    }
    row += u'"';
}

// A whole row: the fields, each as appendCsvField writes it, between separators, and CR LF.
template <typename Fields>
QString csvRow(const Fields &fields, QChar separator)
{
    QString row;
    for (const QString &field : fields) {
        appendCsvField(row, field, separator);
        row += separator;
    }
    row.chop(1);
    row += u"\r\n";
    return row;
}
