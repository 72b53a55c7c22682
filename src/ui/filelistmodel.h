#pragma once

#include "filedat.h"

#include <QAbstractTableModel>

#include <vector>

class Folder;

// The records of the current folder, one row each, in the file list.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, DateColumn, CommentColumn, Md5Column, RealPathColumn, ColumnCount };

    explicit FileListModel(QObject *parent = nullptr);

    // Shows the records of a folder, or nothing for none.
    void showRecords(const Folder *folder);
    FileDat *recordAt(int row) const;

    // The date column's caption names the user's date and time formats.
    void setDateCaption(const QString &caption);
    static QString dateCaptionForLocale(const QLocale &locale);
    // The date and, unless it is midnight exactly, the time with seconds.
    static QString dateCellText(double fileDate, const QLocale &locale);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static QString cellText(const FileDat &record, int column);
    static QString longTimeFormatWithoutZone(const QLocale &locale);

    std::vector<FileDat *> m_rows;
    QString m_dateCaption;
};
