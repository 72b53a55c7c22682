#pragma once

#include <QFrame>
#include <QHash>
#include <QRect>

// A panel whose children keep the distances to the edges they are anchored to, as in the
// window layouts of fixed pixel places: children are placed for the panel's design size, and
// anchoring keeps those distances while the panel is resized.
class Panel : public QFrame
{
public:
    // The panel starts at its design size, for which its children's places are given.
    Panel(const QSize &designSize, const QColor &colour, QWidget *parent = nullptr);

    // Keeps the child's distance to each of the given edges; left and top are always kept
    // unless right or bottom is given alone.
    void anchor(QWidget *child, Qt::Edges edges);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Anchor
    {
        QRect designGeometry;
        Qt::Edges edges;
    };
    void place(QWidget *child, const Anchor &anchor) const;

    QSize m_designSize;
    QHash<QWidget *, Anchor> m_anchors;
};
