#include "filelistmodel.h"

#include "folder.h"
#include "support.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

void FileListModel::showRecords(const Folder *folder)
{
    beginResetModel();
    m_rows.clear();
    if (folder) {
        m_rows.reserve(folder->records().size());
        for (const auto &record : folder->records())
            m_rows.push_back(record.get());
    }
    endResetModel();
}

FileDat *FileListModel::recordAt(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : nullptr;
}

void FileListModel::setDateCaption(const QString &caption)
{
    m_dateCaption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, DateColumn, DateColumn);
}

QString FileListModel::dateCaptionForLocale(const QLocale &locale)
{
    return u"日期 / 时间 ("_s + locale.dateFormat(QLocale::ShortFormat).toLower() + u' '
           + locale.timeFormat(QLocale::ShortFormat).toLower() + u')';
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    const FileDat *record = recordAt(index.row());
    if (!record)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*record, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString FileListModel::dateCellText(double fileDate, const QLocale &locale)
{
    const QDateTime dateTime = fromDayCount(fileDate);
    if (!dateTime.isValid())
        return {};
    QString text = locale.toString(dateTime.date(), QLocale::ShortFormat);
    if (dateTime.time() != QTime(0, 0))
        text += u' ' + locale.toString(dateTime.time(), longTimeFormatWithoutZone(locale));
    return text;
}

QString FileListModel::longTimeFormatWithoutZone(const QLocale &locale)
{
    // The list shows local times; a zone name would only widen the column.
    static const QRegularExpression zone(uR"(\s*\bt+\b\s*)"_s);
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

QString FileListModel::cellText(const FileDat &record, int column)
{
    switch (column) {
    case NameColumn:
        return record.name;
    case SizeColumn:
        return QString::number(record.size);
    case DateColumn:
        return dateCellText(record.fileDate, QLocale());
    case CommentColumn:
        return record.comment;
    case Md5Column:
        return record.md5.toString();
    case RealPathColumn:
        return record.realPath;
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == SizeColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return u"文件名"_s;
    case SizeColumn:
        return u"大小"_s;
    case DateColumn:
        return m_dateCaption;
    case CommentColumn:
        return u"备注"_s;
    case Md5Column:
        return u"MD5 码"_s;
    case RealPathColumn:
        return u"真实文件路径"_s;
    default:
        return {};
    }
}
