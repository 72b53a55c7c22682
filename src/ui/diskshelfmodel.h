#pragma once

#include "disks/shelfrows.h"

#include <QAbstractTableModel>

#include <vector>

// The disks of the shelf, one row each: name, label, where it is connected (or that it is not),
// the files and bytes the catalogue holds of it, its room while connected, when files were last
// added from it, its last verification, the user's note, and how much of it was found good lately.
class DiskShelfModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        LabelColumn,
        PlaceColumn,
        FilesColumn,
        BytesColumn,
        SpaceColumn,
        AddedColumn,
        VerifiedColumn,
        NoteColumn,
        CoverageColumn, // the share of its bytes found good within the period, and the oldest confirmation
        ColumnCount
    };
    // Counts, sizes and dates as numbers, the rest as text: what sorting compares.
    static constexpr int SortRole = Qt::UserRole;
    // The space column: the share of the disk in use, 0 to 1; none while it is not connected or
    // its room is not known.
    static constexpr int UsedShareRole = Qt::UserRole + 1;
    // The row's disk number.
    static constexpr int DiskRole = Qt::UserRole + 2;

    explicit DiskShelfModel(QObject *parent = nullptr);

    // Shows the rows in place of those shown: rows of the same disks in the same order change in
    // place (the view keeps its selection), anything else starts the list afresh.
    void setRows(std::vector<ShelfRow> rows);
    const std::vector<ShelfRow> &rows() const { return m_rows; }
    const ShelfRow *rowAt(int row) const;
    // The period the rows' coverage was counted for, as the header tells it.
    void setPeriodDays(int days);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString text(const ShelfRow &row, int column) const;
    QVariant sortKey(const ShelfRow &row, int column) const;

    std::vector<ShelfRow> m_rows;
    int m_periodDays = VerifyPeriod::DefaultDays;
};
