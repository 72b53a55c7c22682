/*
 * Watches an item view's viewport. Pointer moves set the cursor and restart a single-shot timer
 * for the row under the pointer. When the timer fires, that row is selected unless the lock
 * callback refuses, the row no longer exists or a mouse button is held. Leaving the viewport
 * clears the row and stops the timer.
 */
#include "ui/hottracking.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {
constexpr int HoverTimeMs = 400; // the platform's usual hover time
}

HotTracking::HotTracking(QAbstractItemView *view, std::function<bool()> locked)
    : QObject(view), m_view(view), m_locked(std::move(locked))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(HoverTimeMs);
    connect(&m_timer, &QTimer::timeout, this, &HotTracking::rested);
    // Tracking is needed so that MouseMove arrives without a button held.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
}

bool HotTracking::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseMove)
        hover(static_cast<QMouseEvent *>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave)
        hover({-1, -1});
    // The filter never consumes an event, so the view still handles every move and leave.
    return false;
}

void HotTracking::hover(const QPoint &pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    m_view->viewport()->setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_row = index.isValid() ? index.row() : -1;
    if (m_row >= 0)
        m_timer.start();
    else
        m_timer.stop();
}

void HotTracking::rested()
{
    // The row is checked again because the model may have lost rows while the timer ran.
    if ((m_locked && m_locked()) || m_row < 0 || m_row >= m_view->model()->rowCount()
        || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    QItemSelectionModel *selection = m_view->selectionModel();
    if (!selection->isRowSelected(m_row))
        selection->setCurrentIndex(m_view->model()->index(m_row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
