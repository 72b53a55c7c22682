/*
 * A modal picker for one folder of a catalogue, shown as a tree through FolderTreeModel. OK stays
 * disabled until the selection maps to a folder. Accepting, by OK or by a double click, leaves the
 * answer in selectedFolder(), which chooseCatalogueFolder reads before the dialog is destroyed.
 */
#include "ui/cataloguefolderdialog.h"

#include "ui/foldertreemodel.h"
#include "ui/look.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CatalogueFolderDialog::CatalogueFolderDialog(Catalogue &catalogue, const QString &title, QWidget *parent)
    : QDialog(parent), m_tree(new QTreeView(this))
{
    setObjectName(u"CatalogueFolderDialog"_s);
    setWindowTitle(title);
    Look::setColour(this, QPalette::Window, Look::WindowColour);
    resize(360, 400);

    auto *label = new QLabel(title, this);
    label->setWordWrap(true);
    m_tree->setObjectName(u"FolderTree"_s);
    // The model is parented to the view, so it goes with the dialog.
    m_tree->setModel(new FolderTreeModel(catalogue, m_tree));
    m_tree->setHeaderHidden(true);
    // Editing, dragging and dropping are all off, so nothing done in the tree changes the
    // catalogue.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragEnabled(false);
    m_tree->setAcceptDrops(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    Look::setColour(m_tree, QPalette::Base, Look::ListColour);
    // Expands the top level only.
    m_tree->expandToDepth(0);

    auto *buttons = new QDialogButtonBox(this);
    m_okBt = buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
    m_okBt->setObjectName(u"OkBt"_s);
    m_okBt->setEnabled(false);
    buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole)->setObjectName(u"CancelBt"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_okBt->setEnabled(selectedFolder() != nullptr); });
    connect(m_tree, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    auto *box = new QVBoxLayout(this);
    box->addWidget(label);
    box->addWidget(m_tree, 1);
    box->addWidget(buttons);
}

Folder *CatalogueFolderDialog::selectedFolder() const
{
    const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    // Single selection gives at most one row; its folder comes from FolderTreeModel::folderAt.
    return rows.isEmpty() ? nullptr : FolderTreeModel::folderAt(rows.constFirst());
}

Folder *chooseCatalogueFolder(QWidget *parent, Catalogue &catalogue, const QString &title)
{
    CatalogueFolderDialog dialog(catalogue, title, parent);
    // The dialog lives on the stack, so the folder is read while the dialog still exists. A
    // rejected dialog gives nullptr whatever was selected.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFolder() : nullptr;
}
