#include "foldertreemodel.h"

#include "pictures.h"

FolderTreeModel::FolderTreeModel(Catalogue &catalogue, QObject *parent)
    : QAbstractItemModel(parent), m_catalogue(catalogue)
{
    m_catalogue.setObserver(this);
}

FolderTreeModel::~FolderTreeModel()
{
    m_catalogue.setObserver(nullptr);
}

QModelIndex FolderTreeModel::indexOf(const Folder *folder) const
{
    if (!folder)
        return {};
    return createIndex(folder->row(), 0, const_cast<Folder *>(folder));
}

Folder *FolderTreeModel::folderAt(const QModelIndex &index)
{
    return index.isValid() ? static_cast<Folder *>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const auto &children = m_catalogue.childrenOf(folderAt(parent));
    if (column != 0 || row < 0 || size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const Folder *folder = folderAt(child);
    return folder ? indexOf(folder->parent()) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(m_catalogue.childrenOf(folderAt(parent)).size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const Folder *folder = folderAt(index);
    if (!folder)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return folder->name();
    case Qt::DecorationRole:
        return Pictures::folderIcon(folder->imageIndex());
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void FolderTreeModel::foldersAboutToBeInserted(Folder *parent, int first, int last)
{
    beginInsertRows(indexOf(parent), first, last);
}

void FolderTreeModel::foldersInserted()
{
    endInsertRows();
}

void FolderTreeModel::folderChanged(Folder *folder)
{
    const QModelIndex index = indexOf(folder);
    Q_EMIT dataChanged(index, index);
}

void FolderTreeModel::catalogueAboutToBeReset()
{
    beginResetModel();
}

void FolderTreeModel::catalogueReset()
{
    endResetModel();
}
