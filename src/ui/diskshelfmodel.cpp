/*
 * Shows the disk shelf as a table, with one ShelfRow per disk and text per column. SortRole gives
 * numbers or dates, so sorting compares values rather than text. Further roles give the disk
 * number and the used share of space. setRows resets the model only when the list of disk numbers
 * changes; otherwise it reports every cell changed, so views keep their selection and scroll
 * position. The coverage header shows the period set by setPeriodDays.
 */
#include "ui/diskshelfmodel.h"

#include "catalogue/support.h"

#include <QDir>
#include <QLocale>

namespace {

QString dateText(const QDateTime &when)
{
    // An invalid date shows as an empty cell.
    return when.isValid() ? QLocale().toString(when.toLocalTime(), QLocale::ShortFormat) : QString();
}

QString verificationText(const DiskVerification &last)
{
    if (!last.when.isValid())
        return DiskShelfModel::tr("从未校验");
    // When all failure counts are zero, one "all ok" phrase with the file count is shown;
    // otherwise all four counts are listed.
    const QString outcome =
        last.corrupted == 0 && last.modified == 0 && last.missing == 0
            ? DiskShelfModel::tr("全部正常 (%n 个文件)", nullptr, int(last.ok))
            : DiskShelfModel::tr("%1 个正常, %2 个损坏, %3 个已修改, %4 个缺失")
                  .arg(last.ok)
                  .arg(last.corrupted)
                  .arg(last.modified)
                  .arg(last.missing);
    return DiskShelfModel::tr("%1: %2").arg(dateText(last.when), outcome);
}

QString coverageText(const ShelfRow &row)
{
    // No share means an empty cell. The percent below is truncated, so 0.987 shows as 98%.
    const std::optional<double> share = shareVerifiedWithin(row);
    if (!share)
        return QString();
    const QString percent = DiskShelfModel::tr("%1%").arg(qint64(*share * 100));
    // Files never verified take precedence over showing the oldest verification date.
    if (row.coverage.neverConfirmed > 0)
        return DiskShelfModel::tr("%1, 有 %n 个文件从未校验", nullptr, int(row.coverage.neverConfirmed)).arg(percent);
    return DiskShelfModel::tr("%1, 最早校验于 %2")
        .arg(percent, dateText(QDateTime::fromSecsSinceEpoch(row.coverage.oldest, Qt::UTC)));
}

QString spaceText(const ShelfRow &row)
{
    // Free and total space are shown only for a connected disk with both figures known (negative
    // means unknown); otherwise the recorded capacity is shown, if any.
    if (row.place && row.space.capacity >= 0 && row.space.free >= 0)
        return DiskShelfModel::tr("可用 %1, 共 %2").arg(formatSize(row.space.free), formatSize(row.space.capacity));
    if (row.disk.capacity >= 0)
        return DiskShelfModel::tr("共 %1").arg(formatSize(row.disk.capacity));
    return QString();
}

} // namespace

DiskShelfModel::DiskShelfModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DiskShelfModel::setRows(std::vector<ShelfRow> rows)
{
    // The four-iterator std::equal also compares lengths, so a disk added, removed or reordered
    // resets the model.
    const bool sameDisks = std::equal(rows.begin(), rows.end(), m_rows.begin(), m_rows.end(),
                                      [](const ShelfRow &a, const ShelfRow &b) { return a.disk.number == b.disk.number; });
    if (!sameDisks) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    m_rows = std::move(rows);
    // An empty list emits nothing, because index(-1, ...) would be invalid.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

const ShelfRow *DiskShelfModel::rowAt(int row) const
{
    // Returns null outside the range of rows; data relies on this.
    return row >= 0 && row < rowCount() ? &m_rows[size_t(row)] : nullptr;
}

void DiskShelfModel::setPeriodDays(int days)
{
    // Setting the same value leaves the header alone.
    if (days == m_periodDays)
        return;
    m_periodDays = days;
    Q_EMIT headerDataChanged(Qt::Horizontal, CoverageColumn, CoverageColumn);
}

int DiskShelfModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DiskShelfModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DiskShelfModel::text(const ShelfRow &row, int column) const
{
    switch (column) {
    case NameColumn: return row.disk.displayName();
    case LabelColumn: return row.disk.label;
    case PlaceColumn: return row.place ? QDir::toNativeSeparators(row.place->mountPoint) : tr("未连接");
    case FilesColumn: return QLocale().toString(row.files);
    case BytesColumn: return formatSize(row.bytes);
    case SpaceColumn: return spaceText(row);
    case AddedColumn: return dateText(row.disk.lastAdded);
    case VerifiedColumn: return verificationText(row.disk.lastVerification);
    case NoteColumn: return row.disk.note;
    case CoverageColumn: return coverageText(row);
    }
    return QString();
}

QVariant DiskShelfModel::sortKey(const ShelfRow &row, int column) const
{
    switch (column) {
    case FilesColumn: return row.files;
    case BytesColumn: return row.bytes;
    // A disk that is not connected sorts as -1, below any known free space.
    case SpaceColumn: return row.place ? row.space.free : qint64(-1);
    case AddedColumn: return row.disk.lastAdded;
    case VerifiedColumn: return row.disk.lastVerification.when;
    // A row with no share sorts as -1, below every real share.
    case CoverageColumn: return shareVerifiedWithin(row).value_or(-1);
    }
    // Other columns sort by their displayed text.
    return text(row, column);
}

QVariant DiskShelfModel::data(const QModelIndex &index, int role) const
{
    const ShelfRow *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole: return text(*row, index.column());
    case SortRole: return sortKey(*row, index.column());
    case DiskRole: return row->disk.number;
    case UsedShareRole:
        // The used share is capacity minus free, with free capped at capacity. For example,
        // capacity 1000 and free 250 gives 0.75, and free above capacity gives 0.
        if (index.column() == SpaceColumn && row->place && row->space.capacity > 0 && row->space.free >= 0)
            return double(row->space.capacity - std::min(row->space.free, row->space.capacity)) / double(row->space.capacity);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == FilesColumn || index.column() == BytesColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
        // Shown only for rows that carry a move, naming the place the disk was last connected.
        if (index.column() == PlaceColumn && row->move)
            return tr("上次连接于 %1").arg(QDir::toNativeSeparators(row->move->from));
        return {};
    }
    return {};
}

QVariant DiskShelfModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("名称");
    case LabelColumn: return tr("卷标");
    case PlaceColumn: return tr("连接位置");
    case FilesColumn: return tr("文件数");
    case BytesColumn: return tr("大小");
    case SpaceColumn: return tr("可用空间");
    case AddedColumn: return tr("上次添加");
    case VerifiedColumn: return tr("上次校验");
    case NoteColumn: return tr("备注");
    // The caption uses the period from setPeriodDays, which signals this column's header when the
    // period changes.
    case CoverageColumn: return tr("%n 天内已校验", nullptr, m_periodDays);
    }
    return {};
}
