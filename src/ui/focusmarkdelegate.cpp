/*
 * Paints the row holding the view's current index in white on the given colour, whatever has the
 * focus, by changing the style option before the default painting; other rows are left to the
 * style as usual.
 */
#include "ui/focusmarkdelegate.h"

#include <QAbstractItemView>

FocusMarkDelegate::FocusMarkDelegate(QAbstractItemView *view, const QColor &colour)
    : QStyledItemDelegate(view), m_view(view), m_colour(colour)
{
}

void FocusMarkDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QModelIndex current = m_view->currentIndex();
    // Compared by row and parent, so every column of the current row is marked.
    if (!current.isValid() || index.row() != current.row() || index.parent() != current.parent())
        return;
    option->backgroundBrush = m_colour;
    option->palette.setColor(QPalette::Text, Qt::white);
    option->state &= ~QStyle::State_Selected; // the mark is the highlight
}
