#pragma once

#include "ui/look.h"

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;
class WindowFrame;

// What the program's borderless windows share, held by each of them: the frame that lets the
// window be resized at its edges, a title panel whose presses move it, the interface font, its
// smallest size, and its first place at the centre of the screen.
class BorderlessWindow : public QObject
{
public:
    struct Title
    {
        QRect imagePlace;
        QPoint labelPlace;
        QString text;
    };

    // Sets the window up at its client size, builds its title panel and places it.
    BorderlessWindow(QWidget *window, QSize clientSize, const Title &title);

    const Look::TitlePanel &title() const { return m_title; }
    // A press on the title panel has started a move and the window has not moved yet.
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isTitlePart(QObject *object) const;

    QWidget *m_window;
    WindowFrame *m_frame;
    Look::TitlePanel m_title;
    bool m_dragging = false;
};
