/*
 * Builds the frame that tool windows share. The window gets a borderless title panel with a close
 * button that is kept at the top-right corner, and below it a content widget whose vertical layout
 * callers fill through content(). restoreSize and rememberSize read and write the window's size in
 * QSettings under a key the caller chooses.
 */
#include "ui/toolwindowframe.h"

#include "controls/imagebt.h"
#include "controls/panel.h"
#include "ui/borderlesswindow.h"
#include "ui/look.h"

#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

using Pictures::Picture;

ToolWindowFrame::ToolWindowFrame(QWidget *window, QSize clientSize, const QString &title)
    : m_window(window), m_borderless(new BorderlessWindow(window, clientSize, {{1, 1, 200, 30}, {8, 10}, title}))
{
    window->setWindowTitle(title);
    Look::setColour(window, QPalette::Window, Look::WindowColour);
    window->setAutoFillBackground(true);

    Panel *panel = m_borderless->title().panel;
    // The button starts 25 pixels left of the right edge of the client width. The anchor keeps it
    // at that distance when the window is resized.
    ImageBt *closeBt = Look::newTitleButton("CloseBt", {clientSize.width() - 25, 6}, tr("关闭"), Picture::Close, panel);
    panel->anchor(closeBt, Qt::TopEdge | Qt::RightEdge);
    QObject::connect(closeBt, &ImageBt::clicked, window, &QWidget::close);

    auto *content = new QWidget(window);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(8, 6, 8, 8);
    m_content->setSpacing(5);

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(content, 1);
}

void ToolWindowFrame::restoreSize(const QString &key) const
{
    const QSize remembered = QSettings().value(key).toSize();
    // An invalid size, meaning nothing is stored under the key, leaves the window as it is. A
    // stored size below the minimum is grown to the minimum: 300×200 against a 400×250 minimum
    // gives 400×250.
    if (remembered.isValid())
        m_window->resize(remembered.expandedTo(m_window->minimumSize()));
}

void ToolWindowFrame::rememberSize(const QString &key) const
{
    QSettings().setValue(key, m_window->size());
}
