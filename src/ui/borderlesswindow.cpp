/*
 * Sets up a frameless window and lets presses on its title panel move it. The filter is parented
 * to the window and watches the title's three parts and the window itself. A left press on a title
 * part hands its global position to the frame's startMove and sets m_dragging; the window's next
 * Move event clears it.
 */
#include "ui/borderlesswindow.h"

#include "controls/panel.h"
#include "controls/windowframe.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

BorderlessWindow::BorderlessWindow(QWidget *window, QSize clientSize, const Title &title)
    : QObject(window), m_window(window), m_frame(new WindowFrame(window))
{
    window->setFont(Look::interfaceFont());
    window->resize(clientSize);
    window->setMinimumSize(clientSize);
    m_title = Look::newTitlePanel(window, clientSize.width(), title.imagePlace, title.labelPlace, title.text);
    for (QObject *part : {static_cast<QObject *>(m_title.panel), static_cast<QObject *>(m_title.image),
                          static_cast<QObject *>(m_title.label), static_cast<QObject *>(window)})
        part->installEventFilter(this);
    // Centres the window: with an available geometry of 0,0 1920x1040 and a 400x300 window, the
    // centres (959,519) and (199,149) give a move to (760,370).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

bool BorderlessWindow::isTitlePart(QObject *object) const
{
    return object == m_title.panel || object == m_title.image || object == m_title.label;
}

bool BorderlessWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Move) {
        m_dragging = false;
    } else if (event->type() == QEvent::MouseButtonPress && isTitlePart(watched)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_frame->startMove(mouse->globalPosition().toPoint());
            // Consumed, so the title's widgets do not see the press; other buttons pass through.
            return true;
        }
    }
    return false;
}
