/*
 * Holds the search results as a flat list of catalogue record pointers on top of RecordListModel.
 * clear resets the list, append adds a batch at the end, and remove drops the rows whose records
 * are in a set. Each change is wrapped in the matching begin and end calls, so views and proxies
 * stay in step. data adds a sort role that gives sizes and dates as numbers.
 */
#include "ui/searchresultsmodel.h"

#include "search/searchcriteria.h"

using RecordColumns::Field;

SearchResultsModel::SearchResultsModel(const QString &dateCaption, QObject *parent)
    : RecordListModel({Field::Name, Field::FolderPath, Field::Size, Field::Date, Field::Md5, Field::Disk, Field::RealFile},
                      dateCaption, parent)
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
    // An empty batch would give a last row below the first, so it is not announced at all.
    if (records.empty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + records.size()) - 1);
    m_rows.insert(m_rows.end(), records.begin(), records.end());
    endInsertRows();
}

void SearchResultsModel::remove(const std::unordered_set<const FileDat *> &gone)
{
    // Walking from the last row down keeps the indices of rows not yet visited valid after each
    // erase.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!gone.count(m_rows[size_t(row)]))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (role != SortRole || !holds(index))
        return RecordListModel::data(index, role);
    const FileDat &record = *recordAt(index.row());
    if (index.column() == SizeColumn)
        return record.size;
    if (index.column() == DateColumn)
        return timelineDays(record.fileDate);
    return RecordListModel::data(index, Qt::DisplayRole);
}
