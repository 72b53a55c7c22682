#include "ui/folderstreeview.h"

#include <QDropEvent>
#include <QAbstractItemDelegate>
#include <QMouseEvent>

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

QItemSelectionModel::SelectionFlags FoldersTreeView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const
{
    if (m_pressOffLabel || (selectionLocked && selectionLocked()))
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void FoldersTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex folder = labelAt(event->position().toPoint());
    const bool locked = selectionLocked && selectionLocked();
    if (!locked) {
        if (!folder.isValid()) {
            clearSelection(); // the tree still expands or collapses at an expand button
            m_pressOffLabel = true;
        } else if (event->button() == Qt::RightButton) {
            setCurrentIndex(folder); // the menu that follows acts on this folder
        }
    }
    QTreeView::mousePressEvent(event);
}

void FoldersTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    m_pressOffLabel = false;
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
