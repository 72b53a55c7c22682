#include "ui/searchresultsmodel.h"

#include "catalogue/catalogue.h"
#include "search/searchcriteria.h"

#include <algorithm>

SearchResultsModel::SearchResultsModel(const QString &dateCaption, QObject *parent)
    : QAbstractTableModel(parent), m_dateCaption(dateCaption)
{
}

void SearchResultsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void SearchResultsModel::append(const std::vector<FileDat *> &records)
{
    if (records.empty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + records.size()) - 1);
    m_rows.insert(m_rows.end(), records.begin(), records.end());
    endInsertRows();
}

void SearchResultsModel::remove(const std::unordered_set<const FileDat *> &gone)
{
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!gone.count(m_rows[size_t(row)]))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
}

RecordColumns::Field SearchResultsModel::field(int column)
{
    using RecordColumns::Field;
    static constexpr Field fields[ColumnCount] = {Field::Name, Field::FolderPath, Field::Size,
                                                  Field::Date, Field::Md5,        Field::RealPath};
    return fields[column];
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const FileDat &record = *recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == RealFileColumn)
            return record.realPath.isEmpty() ? QString() : record.filePath();
        return RecordColumns::text(record, field(index.column()), m_dates);
    case SortRole:
        if (index.column() == SizeColumn)
            return record.size;
        if (index.column() == DateColumn)
            return timelineDays(record.fileDate);
        return data(index, Qt::DisplayRole);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(RecordColumns::alignment(field(index.column())));
    default:
        return {};
    }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (section == RealFileColumn && role == Qt::DisplayRole)
        return tr("真实文件");
    return RecordColumns::headerData(field(section), role, m_dateCaption);
}
