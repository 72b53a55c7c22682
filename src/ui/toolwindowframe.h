#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QString>

class BorderlessWindow;
class QVBoxLayout;
class QWidget;

// The frame that the windows beside the main one share: borderless, with the program's title
// panel and a close button on it, and below it a content area with the usual margins, which the
// window fills. The size the user leaves a window at comes back with it.
class ToolWindowFrame
{
    Q_DECLARE_TR_FUNCTIONS(ToolWindowFrame)

public:
    ToolWindowFrame(QWidget *window, QSize clientSize, const QString &title);

    QVBoxLayout *content() const { return m_content; }
    // Gives the window the size kept under key, if any: once it is filled, as its least size is
    // known then.
    void restoreSize(const QString &key) const;
    void rememberSize(const QString &key) const;

private:
    QWidget *m_window;
    BorderlessWindow *m_borderless;
    QVBoxLayout *m_content;
};
