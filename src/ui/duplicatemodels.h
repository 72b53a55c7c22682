#pragma once

#include "catalogue/filedat.h"
#include "catalogue/support.h"
#include "ui/recordcolumns.h"

#include <QAbstractTableModel>
#include <QSet>

#include <memory>
#include <vector>

// One duplicate set: the records whose MD5 texts are equal, in the search's order.
struct DuplicateSetRow
{
    int number; // shown; never given again when other sets leave
    quint32 key;
    Md5Code md5; // the set's text, which together with the key tells sets apart
    std::vector<FileDat *> records;
};

// One row per duplicate set. The rows own their record lists, never the records. New sets reach
// the views in one batch: a search files them by the thousand.
class DuplicateSetsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A new set holding first, not shown before showNewSets().
    DuplicateSetRow *appendSet(quint32 key, FileDat *first);
    void showNewSets();
    int setCount() const { return int(m_sets.size()); }
    DuplicateSetRow *set(int row) const { return m_sets[size_t(row)].get(); }
    void removeSet(int row);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<std::unique_ptr<DuplicateSetRow>> m_sets;
    int m_shown = 0; // the sets the views know of: the first ones
};

// The records of the selected set. A record whose file a delete did not find shows the
// missing picture until another set is shown.
class DuplicateFilesModel : public QAbstractTableModel
{
public:
    enum Column { NameColumn, PathColumn, SizeColumn, DateColumn, CommentColumn, Md5Column, RealPathColumn, ColumnCount };

    DuplicateFilesModel(const QString &dateCaption, QObject *parent);

    void showRecords(const std::vector<FileDat *> &records);
    void clear() { showRecords({}); }
    FileDat *recordAt(int row) const { return m_rows[size_t(row)]; }
    void markMissing(const FileDat *record);
    void removeRecords(const QSet<const FileDat *> &gone);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static RecordColumns::Field field(int column);

    std::vector<FileDat *> m_rows;
    QSet<const FileDat *> m_missing;
    QString m_dateCaption;
    DateTimeFormatter m_dates;
};
