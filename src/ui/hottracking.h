#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QAbstractItemView;

// Hot tracking of a report list, as the platform's list views do it: the pointer is a hand over
// rows, and a row under the resting pointer becomes selected as a click would select it. A row
// that is already selected keeps the selection as it is, so resting on one row of several
// selected ones changes nothing.
class HotTracking : public QObject
{
public:
    // locked: asked before selecting; true leaves the selection alone (a long operation runs).
    explicit HotTracking(QAbstractItemView *view, std::function<bool()> locked = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hover(const QPoint &pos);
    void rested();

    QAbstractItemView *m_view;
    std::function<bool()> m_locked;
    QTimer m_timer;
    int m_row = -1;
};
