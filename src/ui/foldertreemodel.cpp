/*
 * Presents the catalogue's folder hierarchy to Qt views as a one-column tree in which each index's
 * internal pointer is the Folder it shows. Child rows and parents are read from the catalogue's
 * childrenOf and from each folder's row and parent, so the model keeps no structure of its own. As
 * a catalogue observer, it turns each before-and-after pair of notifications into the matching
 * begin and end model calls, which must arrive in pairs. Renames and drops are not applied here:
 * they go to the renamed and dropped callbacks, and nothing happens while a callback is empty.
 */
#include "ui/foldertreemodel.h"

#include "controls/pictures.h"
#include "ui/filelistmodel.h"

#include <QMimeData>

FolderTreeModel::FolderTreeModel(Catalogue &catalogue, QObject *parent)
    : QAbstractItemModel(parent), m_catalogue(catalogue)
{
    // Registering here and unregistering in the destructor keeps the catalogue from calling a
    // destroyed model. The catalogue is held by reference, so it must outlive the model.
    m_catalogue.addObserver(this);
}

FolderTreeModel::~FolderTreeModel()
{
    m_catalogue.removeObserver(this);
}

QModelIndex FolderTreeModel::indexOf(const Folder *folder) const
{
    if (!folder)
        return {};
    // A null folder stands for the invisible root, so top-level folders get an invalid parent
    // index. The column is always 0, matching columnCount.
    return createIndex(folder->row(), 0, const_cast<Folder *>(folder));
}

Folder *FolderTreeModel::folderAt(const QModelIndex &index)
{
    // An invalid index gives null, which childrenOf and indexOf treat as the root.
    return index.isValid() ? static_cast<Folder *>(index.internalPointer()) : nullptr;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const auto &children = m_catalogue.childrenOf(folderAt(parent));
    // The size_t cast comes only after a negative row is ruled out, so it cannot wrap. With 3
    // children, row 3 gives an invalid index.
    if (column != 0 || row < 0 || size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const Folder *folder = folderAt(child);
    // A top-level folder's parent is null, which indexOf turns into the invalid root index.
    return folder ? indexOf(folder->parent()) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, which is the usual rule for Qt tree models.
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
    // Every valid folder can be renamed, dragged and dropped on. The invalid root index gets no
    // flags.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

const QString FolderTreeModel::FolderMimeType = QStringLiteral("application/x-sumvane-folder");

QStringList FolderTreeModel::mimeTypes() const
{
    // The tree accepts its own folder drags as well as record drags from the file list model.
    return {FolderMimeType, FileListModel::RecordsMimeType};
}

// The dragged folder is the selected one; the data only say that a folder is on its way.
QMimeData *FolderTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // The view takes ownership of the returned object, as Qt's drag code expects. The payload is
    // empty, so a receiver recognises it only by its format.
    auto *data = new QMimeData;
    data->setData(FolderMimeType, {});
    return data;
}

bool FolderTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const
{
    // Action, row, column and target are ignored, so either format is accepted anywhere.
    return data->hasFormat(FolderMimeType) || data->hasFormat(FileListModel::RecordsMimeType);
}

bool FolderTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent)
{
    // A drop on empty space has an invalid parent and reaches the callback with a null target. The
    // records flag is true whenever the record format is present, even if the folder format is
    // too.
    if (dropped && canDropMimeData(data, Qt::MoveAction, -1, -1, parent))
        dropped(folderAt(parent), data->hasFormat(FileListModel::RecordsMimeType));
    return false; // nothing for the view to remove: the window moved what it accepted
}

bool FolderTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Folder *folder = folderAt(index);
    // The view shows folder->name(), so the shown name changes only when the callback renames the
    // folder and the catalogue reports it through folderChanged.
    if (!folder || role != Qt::EditRole || !renamed)
        return false;
    renamed(folder, value.toString());
    return true;
}

void FolderTreeModel::foldersAboutToBeInserted(Folder *parent, int first, int last)
{
    // The parent index is built before the insertion, while its row is still correct.
    beginInsertRows(indexOf(parent), first, last);
}

void FolderTreeModel::foldersInserted()
{
    endInsertRows();
}

void FolderTreeModel::foldersAboutToBeRemoved(Folder *parent, int first, int last)
{
    beginRemoveRows(indexOf(parent), first, last);
}

void FolderTreeModel::foldersRemoved()
{
    endRemoveRows();
}

void FolderTreeModel::folderAboutToBeMoved(Folder *from, int row, Folder *to, int toRow)
{
    // A single row moves, from row under from to toRow under to.
    beginMoveRows(indexOf(from), row, row, indexOf(to), toRow);
}

void FolderTreeModel::folderMoved()
{
    endMoveRows();
}

void FolderTreeModel::foldersAboutToBeReordered()
{
    // Views store their persistent indexes now, before the catalogue changes any row numbers.
    Q_EMIT layoutAboutToBeChanged();
}

// Each index names its folder, whose row is known again after the reordering.
void FolderTreeModel::foldersReordered()
{
    // Each stored index still holds its folder pointer, but its row is stale. For example, a
    // folder that moves from row 2 to row 0 gets a fresh index with row 0 from indexOf.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << indexOf(folderAt(index));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void FolderTreeModel::folderChanged(Folder *folder)
{
    const QModelIndex index = indexOf(folder);
    // A one-cell range is enough because the model has only column 0.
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
