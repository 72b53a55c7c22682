/*
 * Supplies the per-field pieces that the record lists share: translated column captions, one
 * record's text for a field, alignment, header data built from these, and a width fit for
 * translated interfaces. Each function switches on Field. The date caption comes from the caller,
 * and the Disk field gets no text here.
 */
#include "ui/recordcolumns.h"

#include "catalogue/filenames.h"
#include "catalogue/catalogue.h"
#include "catalogue/support.h"

#include "ui/language.h"

#include <QCoreApplication>
#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace RecordColumns {

QString caption(Field field, const QString &dateCaption)
{
    switch (field) {
    case Field::Name:
        return QCoreApplication::translate("RecordColumns", "文件名");
    case Field::FolderPath:
        return QCoreApplication::translate("RecordColumns", "路径");
    case Field::Size:
        return QCoreApplication::translate("RecordColumns", "大小");
    case Field::Date:
        return dateCaption;
    case Field::Comment:
        return QCoreApplication::translate("RecordColumns", "备注");
    case Field::Md5:
        return QCoreApplication::translate("RecordColumns", "MD5 码");
    case Field::RealPath:
        return QCoreApplication::translate("RecordColumns", "真实文件路径");
    case Field::RealFile:
        return QCoreApplication::translate("RecordColumns", "真实文件");
    case Field::Disk:
        return QCoreApplication::translate("RecordColumns", "磁盘");
    }
    // Reached only by a value outside the enumerators, because every case above returns.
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
    case Field::RealFile:
        // An empty realPath gives an empty cell, so no file path is built from a missing folder.
        return record.realPath.isEmpty() ? QString() : readablePath(record.filePath());
    case Field::Disk:
        // Disk gives empty text here; RecordListModel::data answers that field from its disk
        // captions before it calls this.
        break;
    }
    return {};
}

Qt::Alignment alignment(Field field)
{
    // Sizes are right-aligned so that their digits line up, and every column is centred
    // vertically.
    return (field == Field::Size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant headerData(Field field, int role, const QString &dateCaption)
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(field));
    if (role == Qt::DisplayRole)
        return caption(field, dateCaption);
    // Other roles give an invalid QVariant, which leaves the view's defaults in place.
    return {};
}

void fitCaptionIfTranslated(QHeaderView *header, int column)
{
    if (interfaceLanguage() == Language::Chinese)
        return;
    // A section is only ever widened, never narrowed: a 60-pixel column whose caption needs 85
    // becomes 85, while a 120-pixel column stays as it is.
    const int needed = header->sectionSizeHint(column);
    if (header->sectionSize(column) < needed)
        header->resizeSection(column, needed);
}

} // namespace RecordColumns
