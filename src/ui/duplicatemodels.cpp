/*
 * Supplies the item models of the duplicates window. DuplicateSetsModel owns one DuplicateSetRow
 * per set, numbered as appended, and reveals appended sets to views in batches through
 * showNewSets, with m_shown marking how many are visible. Each row's figures count only the
 * members that pass isShown, so the empty-files option changes the counts and which sets
 * ListedSetsModel's filter lets through. ListedSetsModel sorts by SortRole and maps its rows back
 * to source sets. DuplicateFilesModel lists one set's records through RecordListModel and changes
 * the name icon for records marked missing.
 */
#include "ui/duplicatemodels.h"

#include "controls/pictures.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {
// Image numbers passed to Pictures::fileImage for the name column.
constexpr int FileImage = 1;
constexpr int MissingFileImage = 2;
} // namespace

// ---- Sets

DuplicateSetRow *DuplicateSetsModel::appendSet(quint32 key, FileDat *first)
{
    // Numbers start at 1 and follow the order of appending.
    const int number = setCount() + 1;
    // The set stays out of the views until showNewSets moves m_shown past it; its figures are
    // filled there.
    m_sets.push_back(std::make_unique<DuplicateSetRow>(DuplicateSetRow{number, first->md5, {key, {first}}, {}, {}}));
    return m_sets.back().get();
}

void DuplicateSetsModel::showNewSets()
{
    if (m_shown == setCount())
        return;
    // Figures are computed before beginInsertRows so views see them as soon as the rows appear.
    for (int row = m_shown; row < setCount(); ++row)
        set(row)->figures = duplicateFigures(shownMembers(*set(row)));
    // With m_shown 3 and five sets, rows 3 to 4 are inserted and m_shown becomes 5.
    beginInsertRows({}, m_shown, setCount() - 1);
    m_shown = setCount();
    endInsertRows();
}

void DuplicateSetsModel::removeSet(int row)
{
    beginRemoveRows({}, row, row);
    m_sets.erase(m_sets.begin() + row);
    // The row must be one of the shown ones, since m_shown drops by one either way.
    --m_shown;
    endRemoveRows();
}

void DuplicateSetsModel::clear()
{
    beginResetModel();
    m_sets.clear();
    m_shown = 0;
    endResetModel();
}

void DuplicateSetsModel::setIgnoreEmptyFiles(bool ignore)
{
    m_ignoreEmptyFiles = ignore;
    // Every set, shown or pending, gets figures for the new rule.
    for (const auto &row : m_sets) {
        row->figures = duplicateFigures(shownMembers(*row));
        // A set that leaves the list loses its whole choice; a listed set keeps only chosen
        // records still shown.
        if (!isListed(*row))
            row->chosen.clear();
        else
            row->chosen.removeIf([this](const FileDat *record) { return !isShown(record); });
    }
    // Only shown rows are announced, MembersColumn to WastedColumn, since set numbers do not
    // change.
    if (m_shown > 0)
        Q_EMIT dataChanged(index(0, MembersColumn), index(m_shown - 1, WastedColumn));
}

DuplicateSet DuplicateSetsModel::shownMembers(const DuplicateSetRow &row) const
{
    DuplicateSet shown{row.set.key, {}};
    std::copy_if(row.set.records.begin(), row.set.records.end(), std::back_inserter(shown.records),
                 [this](const FileDat *record) { return isShown(record); });
    return shown;
}

bool DuplicateSetsModel::isListed(const DuplicateSetRow &row) const
{
    const qint64 shown = row.figures.members;
    // Listed when two or more members are shown, or none are hidden: three records with one
    // ignored empty file are listed, two records with one hidden are not.
    return shown >= 2 || shown == qint64(row.set.records.size());
}

void DuplicateSetsModel::refreshFigures(int row)
{
    set(row)->figures = duplicateFigures(shownMembers(*set(row)));
    // A pending row changes silently; showNewSets inserts it later with these figures.
    if (row < m_shown)
        Q_EMIT dataChanged(index(row, MembersColumn), index(row, WastedColumn));
}

QVariant DuplicateSetsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const DuplicateSetRow &row = *set(index.row());
    const DuplicateFigures &figures = row.figures;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NumberColumn: return QString::number(row.number);
        case MembersColumn: return QString::number(figures.members);
        case SizeColumn: return formatSize(figures.memberSize);
        case WastedColumn:
            // When the members are one disk file, the cell shows text instead of a size; SortRole
            // still uses figures.wasted.
            if (figures.isOneDiskFile())
                return QCoreApplication::translate("DuplicateSetsModel", "同一文件");
            return formatSize(figures.wasted);
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == WastedColumn && figures.isOneDiskFile())
            return QCoreApplication::translate("DuplicateSetsModel",
                                               "这些文件是同一个硬盘文件 (硬链接或同一路径), 不占用额外的空间");
        return {};
    case SortRole:
        switch (index.column()) {
        case NumberColumn: return qint64(row.number);
        case MembersColumn: return figures.members;
        case SizeColumn: return figures.memberSize;
        case WastedColumn: return figures.wasted;
        }
        return {};
    case Qt::DecorationRole:
        if (index.column() == NumberColumn)
            return Pictures::pixmap(Picture::DuplicateSet);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() != NumberColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant DuplicateSetsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn: return QCoreApplication::translate("DuplicateSetsModel", "设置");
    case MembersColumn: return QCoreApplication::translate("DuplicateSetsModel", "文件数");
    case SizeColumn: return QCoreApplication::translate("DuplicateSetsModel", "大小");
    case WastedColumn: return QCoreApplication::translate("DuplicateSetsModel", "浪费空间");
    }
    return {};
}

// ---- The sets as listed

ListedSetsModel::ListedSetsModel(DuplicateSetsModel *sets, QObject *parent)
    : QSortFilterProxyModel(parent), m_sets(sets)
{
    setSourceModel(sets);
    // Sorting compares SortRole numbers, so sizes sort by bytes rather than by their display text.
    setSortRole(DuplicateSetsModel::SortRole);
}

DuplicateSetRow *ListedSetsModel::setAt(const QModelIndex &index) const
{
    return m_sets->set(mapToSource(index).row());
}

QModelIndex ListedSetsModel::indexOfNumber(int number) const
{
    // Linear scan by set number; mapFromSource gives an invalid index when that set is filtered
    // out, as does a number not found.
    for (int row = 0; row < m_sets->rowCount(); ++row) {
        if (m_sets->set(row)->number == number)
            return mapFromSource(m_sets->index(row, 0));
    }
    return {};
}

bool ListedSetsModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return m_sets->isListed(*m_sets->set(sourceRow));
}

// ---- Files of a set

DuplicateFilesModel::DuplicateFilesModel(const QString &dateCaption, QObject *parent)
    : RecordListModel({RecordColumns::Field::Name, RecordColumns::Field::FolderPath, RecordColumns::Field::Size,
                       RecordColumns::Field::Date, RecordColumns::Field::Comment, RecordColumns::Field::Md5,
                       RecordColumns::Field::RealPath, RecordColumns::Field::Disk},
                      dateCaption, parent)
{
}

void DuplicateFilesModel::showRecords(const std::vector<FileDat *> &records)
{
    beginResetModel();
    // Missing marks belong to the previous records, so they are dropped with them.
    m_rows = records;
    m_missing.clear();
    endResetModel();
}

void DuplicateFilesModel::markMissing(const FileDat *record)
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), record);
    // Records not in the current list are ignored.
    if (it == m_rows.end())
        return;
    m_missing.insert(record);
    const int row = int(it - m_rows.begin());
    // Only the name cell's decoration changes.
    Q_EMIT dataChanged(index(row, NameColumn), index(row, NameColumn), {Qt::DecorationRole});
}

QVariant DuplicateFilesModel::data(const QModelIndex &index, int role) const
{
    // Only the name icon is decided here; every other role and column comes from RecordListModel.
    if (role == Qt::DecorationRole && holds(index) && index.column() == NameColumn)
        return Pictures::fileImage(m_missing.contains(recordAt(index.row())) ? MissingFileImage : FileImage);
    return RecordListModel::data(index, role);
}
