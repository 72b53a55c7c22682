#pragma once

#include "catalogue/support.h"
#include "ui/diskcaptions.h"
#include "ui/recordcolumns.h"

#include <QAbstractTableModel>

#include <vector>

// A table of records that some window lists, one row each, with the fields it picks from those
// the lists share: texts, alignment and captions come from RecordColumns. The rows point at the
// catalogue's records; the window keeps them current.
class RecordListModel : public QAbstractTableModel
{
public:
    RecordListModel(std::vector<RecordColumns::Field> fields, const QString &dateCaption, QObject *parent);

    FileDat *recordAt(int row) const { return m_rows[size_t(row)]; }
    const std::vector<FileDat *> &records() const { return m_rows; }
    RecordColumns::Field field(int column) const { return m_fields[size_t(column)]; }
    // How the disk column names the disks, from now on.
    void setDiskCaptions(DiskCaptions captions);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    // The fields' texts and alignment.
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    bool holds(const QModelIndex &index) const;

    std::vector<FileDat *> m_rows;

private:
    std::vector<RecordColumns::Field> m_fields;
    QString m_dateCaption;
    DateTimeFormatter m_dates;
    DiskCaptions m_disks;
};
