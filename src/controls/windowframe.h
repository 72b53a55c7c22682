#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

// Gives a borderless window what a window frame gives others: it can be resized at its edges
// and moved with the mouse. The window manager does the work where it offers it; where it does
// not (a bare X server, for one), the window follows the mouse itself.
class WindowFrame : public QObject
{
public:
    explicit WindowFrame(QWidget *window, int border = 4);
    ~WindowFrame() override;

    // Starts moving the window with the left button that is down at globalPos.
    void startMove(const QPoint &globalPos);
    // The edges of the window that lie under a point of the screen, within the border.
    Qt::Edges edgesAt(const QPoint &globalPos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Tracking { None, Move, Resize };

    bool belongsToWindow(QObject *object) const;
    bool handlePress(QMouseEvent *event);
    bool handleMove(QMouseEvent *event);
    void startResize(Qt::Edges edges, const QPoint &globalPos);
    void follow(const QPoint &globalPos);
    void showEdgeCursor(Qt::Edges edges);

    QWidget *m_window;
    int m_border;
    Tracking m_tracking = Tracking::None;
    Qt::Edges m_edges;
    QPoint m_pressPos;
    QRect m_pressGeometry;
    Qt::Edges m_cursorEdges; // the edges whose cursor is shown
};
