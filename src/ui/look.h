#pragma once

#include "controls/pictures.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

class ImageBt;
class Panel;
class QLabel;
class QWidget;

// The look the program's windows share.
class QTableView;

namespace Look {

inline const QColor TitleColour{0xB0, 0xBE, 0xDF};  // title panels
inline const QColor WindowColour{0xDC, 0xE3, 0xF1}; // bottom panels and dialog windows
inline const QColor ListColour{0xE9, 0xF1, 0xF8};   // trees and lists

// The interface is Chinese and laid out in pixels for a 12-pixel SimSun; where that face is
// missing, a CJK face of the same size keeps the layout.
QFont interfaceFont();
// Sets one colour of a widget's palette.
void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);
// A hint that stays up for ten seconds.
void setHint(QWidget *widget, const QString &hint);
// The title panel of a borderless window: raised, in the title colour, with the gradient picture
// and the bold title. Presses on any of the three are the window's to handle (dragging).
struct TitlePanel
{
    Panel *panel;
    QLabel *image;
    QLabel *label;
};
TitlePanel newTitlePanel(QWidget *window, int width, const QRect &imagePlace, const QPoint &labelPlace,
                         const QString &title);

// A 21 x 21 picture button of a title panel: normal, hover and pressed pictures, a hand cursor
// and a hint.
ImageBt *newTitleButton(const char *name, QPoint place, const QString &hint, Pictures::Picture picture,
                        QWidget *parent);
// A table of results: whole rows selected, one or many; nothing edited or wrapped; rows of one
// fixed height without numbers; the list colour; the last column takes the width left.
void setUpResultsTable(QTableView *table);
// Popup menus in the colours of the original menu painter.
QString menuStyle();

} // namespace Look
