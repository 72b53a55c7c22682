#pragma once

#include <QDialog>

class Catalogue;
class Folder;
class QPushButton;
class QTreeView;

// Chooses one folder of the catalogue from its tree, as the main window shows it, without
// changing anything in it.
class CatalogueFolderDialog : public QDialog
{
    Q_OBJECT

public:
    CatalogueFolderDialog(Catalogue &catalogue, const QString &title, QWidget *parent = nullptr);

    // The selected folder, or none.
    Folder *selectedFolder() const;

private:
    QTreeView *m_tree;
    QPushButton *m_okBt;
};

// Shows the picker modally: the chosen folder, or none when the user cancelled.
Folder *chooseCatalogueFolder(QWidget *parent, Catalogue &catalogue, const QString &title);
