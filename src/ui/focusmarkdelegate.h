#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Marks a view's current row in white on the given colour, even while another control has the
// focus: the duplicates window's sets list shows this way which set's files are listed.
class FocusMarkDelegate : public QStyledItemDelegate
{
public:
    FocusMarkDelegate(QAbstractItemView *view, const QColor &colour);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QAbstractItemView *m_view;
    QColor m_colour;
};
