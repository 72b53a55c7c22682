/*
 * Presents records as a table whose columns are the chosen fields, in the given order. Texts and
 * alignment come from RecordColumns, except the Disk field, whose text comes from the disk
 * captions. Setting new captions signals a change only for the Disk columns.
 */
#include "ui/recordlistmodel.h"

RecordListModel::RecordListModel(std::vector<RecordColumns::Field> fields, const QString &dateCaption,
                                 QObject *parent)
    : QAbstractTableModel(parent), m_fields(std::move(fields)), m_dateCaption(dateCaption)
{
}

bool RecordListModel::holds(const QModelIndex &index) const
{
    // The row and column must fall inside the current counts, so an index from a view that holds
    // an older size gets no data.
    return index.isValid() && index.row() < rowCount() && index.column() < columnCount();
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (field(index.column()) == RecordColumns::Field::Disk)
            return m_disks.text(recordAt(index.row())->disk);
        return RecordColumns::text(*recordAt(index.row()), field(index.column()), m_dates);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(RecordColumns::alignment(field(index.column())));
    default:
        return {};
    }
}

void RecordListModel::setDiskCaptions(DiskCaptions captions)
{
    m_disks = std::move(captions);
    // With no rows there is no range of cells to report.
    if (m_rows.empty())
        return;
    for (int column = 0; column < columnCount(); ++column) {
        // Each Disk column gets its own signal, from row 0 to the last row, and only for the
        // display role.
        if (field(column) == RecordColumns::Field::Disk)
            Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get no data, which leaves the view's defaults.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return RecordColumns::headerData(field(section), role, m_dateCaption);
}
