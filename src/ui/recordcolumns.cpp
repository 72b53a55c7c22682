#include "ui/recordcolumns.h"

#include "catalogue/catalogue.h"
#include "catalogue/support.h"

using namespace Qt::StringLiterals;

namespace RecordColumns {

QString caption(Field field, const QString &dateCaption)
{
    switch (field) {
    case Field::Name:
        return u"文件名"_s;
    case Field::FolderPath:
        return u"路径"_s;
    case Field::Size:
        return u"大小"_s;
    case Field::Date:
        return dateCaption;
    case Field::Comment:
        return u"备注"_s;
    case Field::Md5:
        return u"MD5 码"_s;
    case Field::RealPath:
        return u"真实文件路径"_s;
    }
    return {};
}

QString text(const FileDat &record, Field field, const DateTimeFormatter &dates)
{
    switch (field) {
    case Field::Name:
        return record.name;
    case Field::FolderPath:
        return Catalogue::folderPath(record.folder);
    case Field::Size:
        return QString::number(record.size);
    case Field::Date:
        return dates.text(record.fileDate);
    case Field::Comment:
        return record.comment;
    case Field::Md5:
        return record.md5.toString();
    case Field::RealPath:
        return record.realPath;
    }
    return {};
}

Qt::Alignment alignment(Field field)
{
    return (field == Field::Size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant headerData(Field field, int role, const QString &dateCaption)
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(field));
    if (role == Qt::DisplayRole)
        return caption(field, dateCaption);
    return {};
}

} // namespace RecordColumns
