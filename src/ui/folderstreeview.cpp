#include "ui/folderstreeview.h"

#include <QMouseEvent>

QModelIndex FoldersTreeView::labelAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    // The row spans the whole width; the folder itself is its picture and its name.
    const QRect row = visualRect(index);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int labelEnd = row.left() + iconSize().width() + 4 * margin
                         + fontMetrics().horizontalAdvance(index.data().toString());
    return pos.x() <= labelEnd ? index : QModelIndex();
}

QItemSelectionModel::SelectionFlags FoldersTreeView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const
{
    if (selectionLocked && selectionLocked())
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void FoldersTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex folder = labelAt(event->position().toPoint());
    const bool locked = selectionLocked && selectionLocked();
    if (!locked) {
        if (!folder.isValid())
            clearSelection(); // empty space, an expand button, the room beside a label
        else if (event->button() == Qt::RightButton)
            setCurrentIndex(folder); // the menu that follows acts on this folder
    }
    QTreeView::mousePressEvent(event);
}
