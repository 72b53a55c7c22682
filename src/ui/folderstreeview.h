#pragma once

#include <QTreeView>

#include <functional>

// The folder tree of the main window: it refuses selection changes while the window says so; a
// press anywhere but on a folder's picture or name (empty space, an expand button, the
// indentation, the room to the right of a name) clears the selection; a drop anywhere on a row
// lands on its folder.
class FoldersTreeView : public QTreeView
{
public:
    using QTreeView::QTreeView;
    using QTreeView::edit;

    // Qt lays out expanded folders recursively, a level of the stack for each level of the
    // tree: folders at this level or deeper are not expanded here, so that no tree is too deep
    // to show.
    static constexpr int MaxExpandedLevel = 256;

    // Asked before every selection change the user makes and before a name is edited; true
    // refuses it.
    std::function<bool()> selectionLocked;

    // Whether a folder name is being edited in place.
    bool isEditingName() const { return state() == QAbstractItemView::EditingState; }
    // The folder whose picture or label lies under a point of the viewport, if any.
    QModelIndex labelAt(const QPoint &pos) const;
    // Expands (collapses) the folder and every folder below it; every folder for an invalid
    // index. Linear in the folders, with one layout afterwards.
    void setSubtreeExpanded(const QModelIndex &top, bool expanded);
    // Expands the folder unless it is too deep to be expanded.
    void expandFolder(const QModelIndex &index);
    // Scrolls to the folder, its parents expanded; to its ancestor at the deepest level shown
    // when it lies deeper.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // How many folders stand above it; -1 for the invisible root.
    static int levelOf(const QModelIndex &index);
    // A drop position in a row's indentation moved onto the row's own rectangle.
    QPointF ontoRow(const QPointF &pos) const;

    bool m_pressOffLabel = false; // the last press was beside every label
};
