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
    // The edges of the window that lie under a point of the screen, within the border. Over a
    // list or tree (under names the widget there) the border is only the view's own frame, so
    // that a press on its content never resizes the window.
    Qt::Edges edgesAt(const QPoint &globalPos, const QWidget *under = nullptr) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Tracking { None, Move, Resize };

    bool belongsToWindow(QObject *object) const;
    int borderOver(const QWidget *under) const;
    bool handlePress(QWidget *under, QMouseEvent *event);
    bool handleMove(QWidget *under, QMouseEvent *event);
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
