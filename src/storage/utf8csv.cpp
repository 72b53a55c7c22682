/*
 * Turns catalogue records into a UTF-8 CSV file. utf8CsvOf builds each record's row with
 * utf8CsvRow, using its folder's catalogue path, and puts the rows behind the byte-order mark and
 * header row. Free texts are quoted as needed by appendCsvTextField. Numbers, dates and codes made
 * by this program are written as they are.
 */
#include "storage/utf8csv.h"

#include "catalogue/filenames.h"
#include "catalogue/catalogue.h"
#include "catalogue/support.h"
#include "storage/csvfield.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A day count as an ISO 8601 date and time, empty for the "not found" mark and for no date.
QString isoDate(double days)
{
    if (days == -1)
        return {};
    const QDateTime date = fromDayCount(days);
    return date.isValid() ? date.toString(u"yyyy-MM-dd'T'HH:mm:ss") : QString();
}

} // namespace

QByteArray utf8CsvHeader()
{
    return "\xEF\xBB\xBF" "folder,name,size,date,md5,state,comment,real file\r\n";
}

QString utf8CsvRow(const FileDat &record, const QString &folderPath)
{
    QString row;
    const auto text = [&row](QStringView field) {
        appendCsvTextField(row, field, u',');
        row += u',';
    };
    const auto written = [&row](QStringView field) { // ours: numbers, dates, codes
        row += field;
        row += u',';
    };
    text(folderPath);
    text(record.name);
    written(QString::number(record.size));
    written(isoDate(record.fileDate));
    written(record.md5.view());
    written(QString::number(record.state));
    text(record.comment);
    text(record.realPath.isEmpty() ? QString() : readablePath(record.filePath()));
    // Each field is followed by a comma, so the last one is dropped before the line end.
    row.chop(1);
    row += u"\r\n";
    return row;
}

QByteArray utf8CsvOf(const std::vector<FileDat *> &records)
{
    QString rows;
    for (const FileDat *record : records)
        rows += utf8CsvRow(*record, Catalogue::folderPath(record->folder));
    // The mark and header are bytes already; only the rows are converted to UTF-8.
    return utf8CsvHeader() + rows.toUtf8();
}
