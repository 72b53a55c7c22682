#pragma once

#include "catalogue.h"

#include <QAbstractItemModel>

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

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void foldersAboutToBeInserted(Folder *parent, int first, int last) override;
    void foldersInserted() override;
    void folderChanged(Folder *folder) override;
    void catalogueAboutToBeReset() override;
    void catalogueReset() override;

    Catalogue &m_catalogue;
};
