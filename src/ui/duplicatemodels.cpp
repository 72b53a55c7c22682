#include "ui/duplicatemodels.h"

#include "controls/pictures.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using Pictures::Picture;

namespace {
constexpr int FileImage = 1;
constexpr int MissingFileImage = 2;
} // namespace

// ---- Sets

DuplicateSetRow *DuplicateSetsModel::appendSet(quint32 key, FileDat *first)
{
    const int number = setCount() + 1;
    m_sets.push_back(std::make_unique<DuplicateSetRow>(DuplicateSetRow{number, key, first->md5, {first}}));
    return m_sets.back().get();
}

void DuplicateSetsModel::showNewSets()
{
    if (m_shown == setCount())
        return;
    beginInsertRows({}, m_shown, setCount() - 1);
    m_shown = setCount();
    endInsertRows();
}

void DuplicateSetsModel::removeSet(int row)
{
    beginRemoveRows({}, row, row);
    m_sets.erase(m_sets.begin() + row);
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

QVariant DuplicateSetsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::number(set(index.row())->number);
    if (role == Qt::DecorationRole)
        return Pictures::pixmap(Picture::DuplicateSet);
    return {};
}

QVariant DuplicateSetsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return QCoreApplication::translate("DuplicateSetsModel", "设置");
    return {};
}

// ---- Files of a set

DuplicateFilesModel::DuplicateFilesModel(const QString &dateCaption, QObject *parent)
    : QAbstractTableModel(parent), m_dateCaption(dateCaption)
{
}

void DuplicateFilesModel::showRecords(const std::vector<FileDat *> &records)
{
    beginResetModel();
    m_rows = records;
    m_missing.clear();
    endResetModel();
}

void DuplicateFilesModel::markMissing(const FileDat *record)
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), record);
    if (it == m_rows.end())
        return;
    m_missing.insert(record);
    const int row = int(it - m_rows.begin());
    Q_EMIT dataChanged(index(row, NameColumn), index(row, NameColumn), {Qt::DecorationRole});
}

void DuplicateFilesModel::removeRecords(const QSet<const FileDat *> &gone)
{
    beginResetModel();
    std::erase_if(m_rows, [&](const FileDat *record) { return gone.contains(record); });
    endResetModel();
}

RecordColumns::Field DuplicateFilesModel::field(int column)
{
    static constexpr RecordColumns::Field fields[ColumnCount] = {
        RecordColumns::Field::Name,    RecordColumns::Field::FolderPath, RecordColumns::Field::Size,
        RecordColumns::Field::Date,    RecordColumns::Field::Comment,    RecordColumns::Field::Md5,
        RecordColumns::Field::RealPath};
    return fields[column];
}

QVariant DuplicateFilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const FileDat &record = *recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return RecordColumns::text(record, field(index.column()), m_dates);
    case Qt::DecorationRole:
        if (index.column() == NameColumn)
            return Pictures::fileImage(m_missing.contains(&record) ? MissingFileImage : FileImage);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(RecordColumns::alignment(field(index.column())));
    default:
        return {};
    }
}

QVariant DuplicateFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    return RecordColumns::headerData(field(section), role, m_dateCaption);
}
