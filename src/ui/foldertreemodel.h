#pragma once

#include "catalogue/catalogue.h"

#include <QAbstractItemModel>

#include <functional>

// Shows the catalogue's folders in the folder tree. The catalogue tells the model about every
// change before and after it happens, so the view never reaches a folder that is gone.
class FolderTreeModel : public QAbstractItemModel, private CatalogueObserver
{
    Q_OBJECT

public:
    explicit FolderTreeModel(Catalogue &catalogue, QObject *parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex indexOf(const Folder *folder) const;
    static Folder *folderAt(const QModelIndex &index);

    // Called with a folder's new name when its in-place editing ends; the window decides.
    std::function<void(Folder *folder, const QString &name)> renamed;
    // Called for a drop of folders or records onto a folder (none: beside every folder), with
    // whether records were dropped; the window decides. The model changes nothing itself.
    std::function<void(Folder *target, bool records)> dropped;

    static const QString FolderMimeType;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    void foldersAboutToBeInserted(Folder *parent, int first, int last) override;
    void foldersInserted() override;
    void foldersAboutToBeRemoved(Folder *parent, int first, int last) override;
    void foldersRemoved() override;
    void folderAboutToBeMoved(Folder *from, int row, Folder *to, int toRow) override;
    void folderMoved() override;
    void foldersAboutToBeReordered() override;
    void foldersReordered() override;
    void folderChanged(Folder *folder) override;
    void catalogueAboutToBeReset() override;
    void catalogueReset() override;

    Catalogue &m_catalogue;
};
