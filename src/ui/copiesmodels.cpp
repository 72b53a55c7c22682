/*
 * A table model of copy figures, one row each: a name column, count and byte columns, and an
 * optional bar column that gives four byte shares through PartsRole. setRows replaces all rows
 * with a model reset; rename changes one name in place. data() chooses what to give by column and
 * role. SortRole gives raw numbers, so sorting does not go by the formatted text.
 */
#include "ui/copiesmodels.h"

#include "catalogue/support.h"

using namespace Qt::StringLiterals;

CopyFiguresModel::CopyFiguresModel(const QString &nameCaption, bool withBar, QObject *parent)
    : QAbstractTableModel(parent), m_nameCaption(nameCaption), m_withBar(withBar)
{
}

void CopyFiguresModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CopyFiguresModel::rename(int row, const QString &name)
{
    // row must be in range; only the name cell is reported as changed.
    m_rows[size_t(row)].name = name;
    Q_EMIT dataChanged(index(row, NameColumn), index(row, NameColumn));
}

int CopyFiguresModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // BarColumn is the last column, so without the bar the count stops just before it.
    return m_withBar ? BarColumn + 1 : BarColumn;
}

namespace {

// The figure a column shows: a count, or bytes.
std::optional<qint64> figureOf(const CopyFigures &figures, int column, bool *isBytes)
{
    *isBytes = true;
    // isBytes starts true and is cleared only for the three count columns. NameColumn, BarColumn
    // and any other column get no figure.
    switch (column) {
    case CopyFiguresModel::FilesColumn: *isBytes = false; return figures.files;
    case CopyFiguresModel::OnlyHereFilesColumn: *isBytes = false; return figures.onlyHereFiles;
    case CopyFiguresModel::OnlyHereBytesColumn: return figures.onlyHereBytes;
    case CopyFiguresModel::SafeBytesColumn: return figures.safeBytes;
    case CopyFiguresModel::WithinBytesColumn: return figures.withinBytes;
    case CopyFiguresModel::UnknownColumn: *isBytes = false; return figures.unknownFiles;
    }
    return std::nullopt;
}

QList<double> partsOf(const CopyFigures &figures)
{
    // Shares of the byte total, in bar order: 30, 50, 20 and 0 bytes give 0.3, 0.5, 0.2 and 0. A
    // zero total gives an empty list instead of dividing by zero.
    const double total = double(figures.onlyHereBytes + figures.safeBytes + figures.withinBytes + figures.unknownBytes);
    if (total <= 0)
        return {};
    return {figures.onlyHereBytes / total, figures.safeBytes / total, figures.withinBytes / total,
            figures.unknownBytes / total};
}

} // namespace

QVariant CopyFiguresModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give nothing rather than read out of range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    const int column = index.column();
    if (column == NameColumn)
        return role == Qt::DisplayRole || role == SortRole || role == Qt::ToolTipRole ? QVariant(row.name) : QVariant();
    if (column == BarColumn) {
        if (role == PartsRole)
            return QVariant::fromValue(partsOf(row.figures));
        // The bar sorts by onlyHereBytes alone.
        if (role == SortRole)
            return row.figures.onlyHereBytes;
        if (role == Qt::ToolTipRole)
            return tr("无副本: %1\n别处有副本: %2\n同盘重复: %3\n无 MD5 码: %4")
                .arg(formatSize(row.figures.onlyHereBytes), formatSize(row.figures.safeBytes),
                     formatSize(row.figures.withinBytes), formatSize(row.figures.unknownBytes));
        return {};
    }
    bool isBytes = false;
    const std::optional<qint64> figure = figureOf(row.figures, column, &isBytes);
    if (!figure)
        return {};
    switch (role) {
    // Byte figures go through formatSize and counts are shown as plain numbers; sorting uses the
    // raw figure.
    case Qt::DisplayRole: return isBytes ? formatSize(*figure) : QString::number(*figure);
    case SortRole: return *figure;
    case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (column == UnknownColumn)
            return tr("%n 个文件 (%1) 没有 MD5 码, 不知道别处有没有副本", nullptr, int(*figure)).arg(formatSize(row.figures.unknownBytes));
        return isBytes ? formatSize(*figure, true) : QVariant();
    }
    return {};
}

QVariant CopyFiguresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other orientations and roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn: return m_nameCaption;
    case FilesColumn: return tr("文件");
    case OnlyHereFilesColumn: return tr("无副本的文件");
    case OnlyHereBytesColumn: return tr("无副本");
    case SafeBytesColumn: return tr("别处有副本");
    case WithinBytesColumn: return tr("同盘重复");
    case UnknownColumn: return tr("无 MD5 码");
    case BarColumn: return tr("分布");
    }
    return {};
}
