/*
 * Lets a borderless top-level widget be resized from its edges and moved, by watching the
 * application's mouse events. An application-wide event filter sends presses and moves on any
 * widget of the window to handlePress and handleMove; a press within the border starts a resize,
 * while startMove is called from outside. Each start first asks the platform window for a system
 * move or resize. Only when that is refused does the frame note the press point and geometry and
 * make the window follow later moves itself, until the left button goes up. While no button is
 * down, the edges under the pointer are shown with an application override cursor, which
 * showEdgeCursor keeps paired with its restore.
 */
#include "controls/windowframe.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowFrame::WindowFrame(QWidget *window, int border)
    : QObject(window), m_window(window), m_border(border)
{
    // Installed on the application rather than the window, so events sent to child widgets pass
    // here too; belongsToWindow narrows them to this window.
    qApp->installEventFilter(this);
}

WindowFrame::~WindowFrame()
{
    // Empty edges restore an override cursor still set, so the application is not left with a
    // resize arrow.
    showEdgeCursor({});
}

int WindowFrame::borderOver(const QWidget *under) const
{
    // Walks up from the widget under the pointer towards the window; the first scroll area met
    // limits the border to its frame width. Example: border 4 over a view with frame width 1 gives
    // 1.
    for (const QWidget *widget = under; widget && widget != m_window; widget = widget->parentWidget()) {
        if (const auto *view = qobject_cast<const QAbstractScrollArea *>(widget))
            return std::min(m_border, view->frameWidth());
    }
    return m_border;
}

Qt::Edges WindowFrame::edgesAt(const QPoint &globalPos, const QWidget *under) const
{
    const QRect frame = m_window->frameGeometry();
    // Outside the frame, or while maximized or full screen, no edge applies, so neither a resize
    // cursor nor a resize starts.
    if (!frame.contains(globalPos) || m_window->isMaximized() || m_window->isFullScreen())
        return {};
    const int border = borderOver(under);
    Qt::Edges edges;
    // frame.right() is the last pixel column: with left 100, width 800 and border 4, x from 100 to
    // 103 is the left edge and x from 896 to 899 the right one.
    if (globalPos.x() < frame.left() + border)
        edges |= Qt::LeftEdge;
    if (globalPos.x() > frame.right() - border)
        edges |= Qt::RightEdge;
    if (globalPos.y() < frame.top() + border)
        edges |= Qt::TopEdge;
    if (globalPos.y() > frame.bottom() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

void WindowFrame::startMove(const QPoint &globalPos)
{
    QWindow *handle = m_window->windowHandle();
    // When the platform moves the window itself, no tracking is set and the release is left to the
    // widget.
    if (handle && handle->startSystemMove())
        return;
    // The fallback keeps the press point and the geometry at the press; follow() offsets from
    // these, not from the last move, so rounding never accumulates.
    m_tracking = Tracking::Move;
    m_pressPos = globalPos;
    m_pressGeometry = m_window->geometry();
}

void WindowFrame::startResize(Qt::Edges edges, const QPoint &globalPos)
{
    QWindow *handle = m_window->windowHandle();
    if (handle && handle->startSystemResize(edges))
        return;
    m_tracking = Tracking::Resize;
    m_edges = edges;
    m_pressPos = globalPos;
    m_pressGeometry = m_window->geometry();
}

bool WindowFrame::belongsToWindow(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Nothing is taken while a popup is active, so the popup's clicks are left to it.
    return widget && widget->window() == m_window && !QApplication::activePopupWidget();
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Returning true swallows the press, so the widget under the edge never sees it.
        return belongsToWindow(watched)
               && handlePress(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return belongsToWindow(watched)
               && handleMove(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        // Only a tracked move or resize swallows its release; otherwise the widget receives it as
        // usual.
        if (m_tracking != Tracking::None && belongsToWindow(watched)) {
            m_tracking = Tracking::None;
            return true;
        }
        return false;
    case QEvent::Leave:
        if (watched == m_window && m_tracking == Tracking::None)
            showEdgeCursor({});
        return false;
    default:
        return false;
    }
}

bool WindowFrame::handlePress(QWidget *under, QMouseEvent *event)
{
    // Other buttons, and presses away from the edges, reach the widget untouched.
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint globalPos = event->globalPosition().toPoint();
    const Qt::Edges edges = edgesAt(globalPos, under);
    if (!edges)
        return false;
    startResize(edges, globalPos);
    return true;
}

bool WindowFrame::handleMove(QWidget *under, QMouseEvent *event)
{
    const QPoint globalPos = event->globalPosition().toPoint();
    // A move without the left button ends a tracking whose release never arrived here.
    if (m_tracking != Tracking::None) {
        if (event->buttons() & Qt::LeftButton)
            follow(globalPos);
        else
            m_tracking = Tracking::None;
        return true;
    }
    // The cursor changes only while no button is held, so a drag inside a widget that crosses the
    // edge keeps its cursor.
    if (event->buttons() == Qt::NoButton)
        showEdgeCursor(edgesAt(globalPos, under));
    return false;
}

void WindowFrame::follow(const QPoint &globalPos)
{
    const QPoint delta = globalPos - m_pressPos;
    if (m_tracking == Tracking::Move) {
        m_window->move(m_pressGeometry.topLeft() + delta);
        return;
    }
    QRect geometry = m_pressGeometry;
    const QSize minimum = m_window->minimumSize();
    if (m_edges & Qt::LeftEdge)
        geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() + 1 - minimum.width()));
    if (m_edges & Qt::RightEdge)
        geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() - 1 + minimum.width()));
    if (m_edges & Qt::TopEdge)
        geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() + 1 - minimum.height()));
    if (m_edges & Qt::BottomEdge)
        geometry.setBottom(std::max(geometry.bottom() + delta.y(), geometry.top() - 1 + minimum.height()));
    m_window->setGeometry(geometry);
}

void WindowFrame::showEdgeCursor(Qt::Edges edges)
{
    // Equal edges change nothing, so each set of the override cursor is matched by exactly one
    // restore.
    if (edges == m_cursorEdges)
        return;
    const bool shown = bool(m_cursorEdges);
    m_cursorEdges = edges;
    if (!edges) {
        if (shown)
            QApplication::restoreOverrideCursor();
        return;
    }
    // The vertical shape stays for a top or bottom edge alone; corners get a diagonal, and a left
    // or right edge alone the horizontal shape.
    Qt::CursorShape shape = Qt::SizeVerCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    // An override already set is replaced rather than pushed again, so one restore undoes it.
    if (shown)
        QApplication::changeOverrideCursor(shape);
    else
        QApplication::setOverrideCursor(shape);
}
