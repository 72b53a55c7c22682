#include "storage/utf8csv.h"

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
    const QString fields[] = {
        folderPath,
        record.name,
        QString::number(record.size),
        isoDate(record.fileDate),
        record.md5.toString(),
        QString::number(record.state),
        record.comment,
        record.realPath.isEmpty() ? QString() : record.filePath(),
    };
    return csvRow(fields, u',');
}

QByteArray utf8CsvOf(const std::vector<FileDat *> &records)
{
    QString rows;
    for (const FileDat *record : records)
        rows += utf8CsvRow(*record, Catalogue::folderPath(record->folder));
    return utf8CsvHeader() + rows.toUtf8();
}
