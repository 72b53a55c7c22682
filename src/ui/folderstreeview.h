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

    // Asked before every selection change the user makes; true refuses it.
    std::function<bool()> selectionLocked;

    // Whether a folder name is being edited in place.
    bool isEditingName() const { return state() == QAbstractItemView::EditingState; }
    // The folder whose picture or label lies under a point of the viewport, if any.
    QModelIndex labelAt(const QPoint &pos) const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // A drop position in a row's indentation moved onto the row's own rectangle.
    QPointF ontoRow(const QPointF &pos) const;

    bool m_pressOffLabel = false; // from a press beside every label to its release
};
