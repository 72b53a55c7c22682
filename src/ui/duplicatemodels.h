#pragma once

#include "catalogue/duplicates.h"
#include "catalogue/filedat.h"
#include "catalogue/support.h"
#include "ui/recordlistmodel.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

// One duplicate set: the records whose MD5 texts are equal, in the search's order.
struct DuplicateSetRow
{
    int number; // shown; never given again when other sets leave
    Md5Code md5; // the set's text, which together with the key tells sets apart
    DuplicateSet set;
    QSet<const FileDat *> chosen; // the members the window's commands act on
    DuplicateFigures figures;     // of the members shown
};

// One row per duplicate set: its number and what its copies cost. The rows own their record
// lists, never the records. New sets reach the views in one batch: a search files them by the
// thousand. Empty files can be left out of what the sets show.
class DuplicateSetsModel : public QAbstractTableModel
{
public:
    enum Column { NumberColumn, MembersColumn, SizeColumn, WastedColumn, ColumnCount };
    // Numbers to sort by, for every column.
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // A new set holding first, not shown before showNewSets().
    DuplicateSetRow *appendSet(quint32 key, FileDat *first);
    void showNewSets();
    int setCount() const { return int(m_sets.size()); }
    DuplicateSetRow *set(int row) const { return m_sets[size_t(row)].get(); }
    void removeSet(int row);
    void clear();

    // Leaves files of size 0 out of the members shown, their figures and their choices.
    void setIgnoreEmptyFiles(bool ignore);
    // The members a set shows, in order.
    DuplicateSet shownMembers(const DuplicateSetRow &row) const;
    // A set is listed unless leaving its empty files out leaves it without a pair.
    bool isListed(const DuplicateSetRow &row) const;
    // After a set's members changed.
    void refreshFigures(int row);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool isShown(const FileDat *record) const { return !m_ignoreEmptyFiles || record->size != 0; }

    std::vector<std::unique_ptr<DuplicateSetRow>> m_sets;
    int m_shown = 0; // the sets the views know of: the first ones
    bool m_ignoreEmptyFiles = false;
};

// The sets as the list shows them: the listed ones, sorted by the column the user chose, by
// their numbers at first.
class ListedSetsModel : public QSortFilterProxyModel
{
public:
    ListedSetsModel(DuplicateSetsModel *sets, QObject *parent);

    DuplicateSetRow *setAt(const QModelIndex &index) const;
    // Where the set of that number is listed; invalid when it is not, or gone.
    QModelIndex indexOfNumber(int number) const;
    // After what decides the listing changed.
    void relist() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    DuplicateSetsModel *m_sets;
};

// The records of the selected set, each with the disk it is on. A record whose file a delete did
// not find shows the missing picture until another set is shown.
class DuplicateFilesModel : public RecordListModel
{
public:
    enum Column { NameColumn, PathColumn, SizeColumn, DateColumn, CommentColumn, Md5Column, RealPathColumn, DiskColumn, ColumnCount };

    DuplicateFilesModel(const QString &dateCaption, QObject *parent);

    void showRecords(const std::vector<FileDat *> &records);
    void clear() { showRecords({}); }
    void markMissing(const FileDat *record);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QSet<const FileDat *> m_missing;
};
