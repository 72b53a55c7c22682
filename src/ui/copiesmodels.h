#pragma once

#include "copies/contentcopies.h"

#include <QAbstractTableModel>

#include <vector>

// Rows of what would be lost with a disk: a disk each, or a catalogue folder each with what its
// records and those below it hold. The first column names the row; the figures follow; the
// disks' table ends with a bar of the parts of each disk's bytes.
class CopyFiguresModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        FilesColumn,
        OnlyHereFilesColumn,
        OnlyHereBytesColumn,
        SafeBytesColumn,
        WithinBytesColumn,
        UnknownColumn,
        BarColumn, // the disks' table only
    };
    // Numbers for the figures, the name otherwise: what sorting compares.
    static constexpr int SortRole = Qt::UserRole;
    // The bar's parts as shares of the row's bytes, a QList<double>: only here, safe elsewhere,
    // duplicated within, without a digest.
    static constexpr int PartsRole = Qt::UserRole + 1;

    struct Row
    {
        QString name;
        CopyFigures figures;
        Disk::Number disk = Disk::None; // the disks' table
        Folder *folder = nullptr;       // the folders' table
    };

    CopyFiguresModel(const QString &nameCaption, bool withBar, QObject *parent);

    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }
    const Row &rowAt(int row) const { return m_rows[size_t(row)]; }
    // A name changed, as a disk's being renamed.
    void rename(int row, const QString &name);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString m_nameCaption;
    bool m_withBar;
    std::vector<Row> m_rows;
};
