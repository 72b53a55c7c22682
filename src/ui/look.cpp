/*
 * Builds the appearance pieces the windows share: the font, single palette colours, long-lived
 * hints, results tables, title panels with their buttons, and the popup menu style sheet. Every
 * widget created here is given the parent it was called with, so Qt's parent ownership frees it.
 */
#include "ui/look.h"

#include "controls/imagebt.h"
#include "controls/panel.h"
#include "controls/titlegradient.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include <QWidget>

using namespace Qt::StringLiterals;

namespace Look {

QFont interfaceFont()
{
    QFont font;
    // The families are tried in order. A pixel size rather than a point size keeps the pixel-based
    // layout the same on every screen.
    font.setFamilies({u"SimSun"_s, u"宋体"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    font.setPixelSize(12);
    return font;
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    // The palette is read, changed in one role and written back, so the other roles stay as they
    // were.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setHint(QWidget *widget, const QString &hint)
{
    // After this time the hint hides even if the pointer stays over the widget.
    constexpr int HintDurationMs = 10000;
    widget->setToolTip(hint);
    widget->setToolTipDuration(HintDurationMs);
}

void setUpResultsTable(QTableView *table)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Rows have a fixed height of 17 pixels, and the Fixed mode keeps the user from resizing them.
    table->verticalHeader()->setDefaultSectionSize(17);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setColour(table, QPalette::Base, ListColour);
    table->horizontalHeader()->setStretchLastSection(true);
}

TitlePanel newTitlePanel(QWidget *window, int width, const QRect &imagePlace, const QPoint &labelPlace,
                         const QString &title)
{
    constexpr int Height = 32;
    // The height is fixed at 32 pixels; the width given sets only the starting size.
    auto *panel = new Panel(QSize(width, Height), TitleColour, window);
    panel->setObjectName(u"TopPanel"_s);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setFixedHeight(Height);

    auto *image = new QLabel(panel);
    image->setObjectName(u"TopImage"_s);
    image->setGeometry(imagePlace);
    // The gradient is painted into the image label in the same colour as the panel.
    paintTitleGradient(TitleColour, image);

    auto *label = new QLabel(title, panel);
    label->setObjectName(u"TitleLabel"_s);
    // The label uses a bold copy of the window's own font, so it follows any font set on the
    // window.
    QFont bold = window->font();
    bold.setBold(true);
    label->setFont(bold);
    setColour(label, QPalette::WindowText, Qt::black);
    // A translucent background lets the panel show through behind the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(labelPlace);
    // Resizing after the font and text are set makes the label fit the bold title.
    label->adjustSize();
    return {panel, image, label};
}

ImageBt *newTitleButton(const char *name, QPoint place, const QString &hint, Pictures::Picture picture,
                        QWidget *parent)
{
    auto *button = new ImageBt(parent);
    // The name is read as Latin-1.
    button->setObjectName(QLatin1StringView(name));
    button->setGeometry(QRect(place, QSize(21, 21)));
    // The picture enum selects three images, one for each state of the button.
    const Pictures::TitleButtonPictures pictures = Pictures::titleButtonPictures(picture);
    button->setPictNorm(pictures.normal);
    button->setPictOver(pictures.hover);
    button->setPictPres(pictures.pressed);
    button->setTransparent(false);
    button->setCursor(Qt::PointingHandCursor);
    setHint(button, hint);
    return button;
}

QString menuStyle()
{
    // A raw string literal keeps the quotes and newlines of the style sheet as written.
    return uR"(
QMenu { background: #D6D6D6; color: black; font-family: "SimSun", "WenQuanYi Micro Hei";
        font-size: 12px; border: 1px solid #808080; padding: 1px; }
QMenu::item { padding: 4px 24px 4px 30px; border: 1px solid transparent; }
QMenu::item:selected { color: black; border: 1px solid blue;
        background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E0E0E0, stop:1 #C8C8C8); }
QMenu::item:disabled { color: #D1D3B8; }
QMenu::icon { padding-left: 4px; width: 24px; background: silver; }
QMenu::separator { height: 1px; background: palette(button); margin: 3px 2px 3px 30px; }
QMenu::right-arrow { width: 8px; height: 8px; }
)"_s;
}

} // namespace Look
