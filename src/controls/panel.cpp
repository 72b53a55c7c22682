/*
 * Keeps anchored children at fixed distances from chosen panel edges as the panel is resized.
 * anchor() records a child's current geometry as its place at the design size, together with its
 * edges, and places it at once. Each resize then places every recorded child again from that
 * record, never from its current geometry.
 */
#include "controls/panel.h"

#include <QResizeEvent>

Panel::Panel(const QSize &designSize, const QColor &colour, QWidget *parent)
    : QFrame(parent), m_designSize(designSize)
{
    resize(designSize);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
}

void Panel::anchor(QWidget *child, Qt::Edges edges)
{
    const Anchor anchor{child->geometry(), edges};
    m_anchors.insert(child, anchor);
    place(child, anchor);
}

void Panel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    for (auto it = m_anchors.cbegin(); it != m_anchors.cend(); ++it)
        place(it.key(), it.value());
}

void Panel::place(QWidget *child, const Anchor &anchor) const
{
    // Growth can be negative. With a design width of 400 and a width of 360, a child at x 350 kept
    // only by the right edge moves to 310; kept by both edges, it narrows by 40.
    const QSize grown = size() - m_designSize;
    QRect geometry = anchor.designGeometry;
    const auto follow = [&](Qt::Edge near, Qt::Edge far, int growth, bool horizontal) {
        if (!(anchor.edges & far))
            return;
        if (anchor.edges & near) { // both edges kept: the child stretches
            if (horizontal)
                geometry.setWidth(geometry.width() + growth);
            else
                geometry.setHeight(geometry.height() + growth);
        } else { // only the far edge kept: the child moves
            geometry.translate(horizontal ? growth : 0, horizontal ? 0 : growth);
        }
    };
    follow(Qt::LeftEdge, Qt::RightEdge, grown.width(), true);
    follow(Qt::TopEdge, Qt::BottomEdge, grown.height(), false);
    child->setGeometry(geometry);
}
