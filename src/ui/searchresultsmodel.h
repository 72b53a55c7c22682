#pragma once

#include "ui/recordlistmodel.h"

#include <unordered_set>
#include <vector>

// The records a search found, one row each, in the order they were found: name, catalogue
// folder, size, date, MD5 code, disk and real file. The window that shows them takes away those the
// catalogue disposes of.
class SearchResultsModel : public RecordListModel
{
public:
    enum Column { NameColumn, FolderColumn, SizeColumn, DateColumn, Md5Column, DiskColumn, RealFileColumn, ColumnCount };
    // Sizes and dates as numbers, the rest as text: what sorting compares.
    static constexpr int SortRole = Qt::UserRole;

    SearchResultsModel(const QString &dateCaption, QObject *parent);

    void clear();
    void append(const std::vector<FileDat *> &records);
    void remove(const std::unordered_set<const FileDat *> &gone);

    QVariant data(const QModelIndex &index, int role) const override;
};
