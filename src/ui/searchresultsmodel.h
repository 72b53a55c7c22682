#pragma once

#include "catalogue/support.h"
#include "ui/recordcolumns.h"

#include <QAbstractTableModel>

#include <unordered_set>
#include <vector>

// The records a search found, one row each, in the order they were found: name, catalogue
// folder, size, date, MD5 code and real file. The rows point at the catalogue's records: the
// window that shows them takes away those the catalogue disposes of.
class SearchResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, FolderColumn, SizeColumn, DateColumn, Md5Column, RealFileColumn, ColumnCount };
    // Sizes and dates as numbers, the rest as text: what sorting compares.
    static constexpr int SortRole = Qt::UserRole;

    SearchResultsModel(const QString &dateCaption, QObject *parent);

    void clear();
    void append(const std::vector<FileDat *> &records);
    void remove(const std::unordered_set<const FileDat *> &gone);
    FileDat *recordAt(int row) const { return m_rows[size_t(row)]; }
    const std::vector<FileDat *> &records() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static RecordColumns::Field field(int column);

    std::vector<FileDat *> m_rows;
    QString m_dateCaption;
    DateTimeFormatter m_dates;
};
