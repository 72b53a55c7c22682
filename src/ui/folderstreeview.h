#pragma once

#include <QTreeView>

#include <functional>

// The folder tree of the main window: it refuses selection changes while the window says so, and
// a press beside every folder label clears the selection.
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
};
