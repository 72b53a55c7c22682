#include "ui/folderstreeview.h"

#include <QDropEvent>
#include <QAbstractItemDelegate>
#include <QMouseEvent>

#include <utility>
#include <vector>

QModelIndex FoldersTreeView::labelAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    // The row spans the whole width; the folder itself is its picture and its name, as wide as
    // the delegate draws them.
    const QRect row = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int labelEnd = row.left() + itemDelegateForIndex(index)->sizeHint(option, index).width();
    return pos.x() >= row.left() && pos.x() <= labelEnd ? index : QModelIndex();
}

int FoldersTreeView::levelOf(const QModelIndex &index)
{
    int level = -1;
    for (QModelIndex above = index; above.isValid(); above = above.parent())
        ++level;
    return level;
}

void FoldersTreeView::setSubtreeExpanded(const QModelIndex &top, bool expanded)
{
    // With a layout pending, expanding and collapsing only mark a folder, instead of searching
    // the rows shown for it each time.
    scheduleDelayedItemsLayout();
    std::vector<std::pair<QModelIndex, int>> pending{{top, levelOf(top)}};
    while (!pending.empty()) {
        const auto [index, level] = pending.back();
        pending.pop_back();
        if (expanded && level >= MaxExpandedLevel)
            continue;
        if (index.isValid())
            setExpanded(index, expanded);
        for (int row = model()->rowCount(index) - 1; row >= 0; --row)
            pending.emplace_back(model()->index(row, 0, index), level + 1);
    }
}

void FoldersTreeView::expandFolder(const QModelIndex &index)
{
    if (levelOf(index) < MaxExpandedLevel)
        expand(index);
}

void FoldersTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QModelIndex shown = index;
    for (int level = levelOf(index); level > MaxExpandedLevel; --level)
        shown = shown.parent();
    QTreeView::scrollTo(shown, hint);
}

bool FoldersTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (selectionLocked && selectionLocked())
        return false;
    return QTreeView::edit(index, trigger, event);
}

QItemSelectionModel::SelectionFlags FoldersTreeView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const
{
    if (selectionLocked && selectionLocked())
        return QItemSelectionModel::NoUpdate;
    // The mouse selects nothing from a press beside every label on; keys and the selection set
    // here always do.
    if (m_pressOffLabel && event && event->isPointerEvent())
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void FoldersTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex folder = labelAt(event->position().toPoint());
    // Each press decides anew: a popup menu that opens on a press takes its release.
    m_pressOffLabel = !folder.isValid();
    if (!(selectionLocked && selectionLocked())) {
        if (!folder.isValid())
            clearSelection(); // the tree still expands or collapses at an expand button
        else if (event->button() == Qt::RightButton)
            setCurrentIndex(folder); // the menu that follows acts on this folder
    }
    QTreeView::mousePressEvent(event);
}

QPointF FoldersTreeView::ontoRow(const QPointF &pos) const
{
    const QModelIndex index = indexAt(pos.toPoint());
    if (!index.isValid())
        return pos;
    const QRect row = visualRect(index);
    return pos.x() < row.left() ? QPointF(row.left() + 1, pos.y()) : pos;
}

void FoldersTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    QDragMoveEvent moved(ontoRow(event->position()).toPoint(), event->possibleActions(), event->mimeData(),
                         event->buttons(), event->modifiers());
    QTreeView::dragMoveEvent(&moved);
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
}

void FoldersTreeView::dropEvent(QDropEvent *event)
{
    QDropEvent moved(ontoRow(event->position()), event->possibleActions(), event->mimeData(), event->buttons(),
                     event->modifiers());
    QTreeView::dropEvent(&moved);
    event->setDropAction(moved.dropAction());
    event->setAccepted(moved.isAccepted());
}
