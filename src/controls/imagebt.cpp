/*
 * A widget draws one picture for its state (normal, hovered, pressed or disabled), centred, and
 * emits clicked when a left press is released inside it. The pictures are kept as given in
 * m_pictures, and picturesChanged rebuilds m_drawn from them, masked when transparency is on;
 * painting reads only m_drawn and falls back to the normal picture. Mouse events keep m_mouseIn
 * and m_pressed, repainting at once on each change. Auxiliary pictures, numbered from 1, are only
 * stored and returned.
 */
#include "controls/imagebt.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Used for a width or height below 1.
constexpr int defaultExtent = 23;

// The pixel in the bottom-left corner is the key colour, and every pixel of that colour becomes
// transparent.
QPixmap withTransparentColor(const QPixmap &picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    QPixmap masked = picture;
    masked.setMask(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    return masked;
}

} // namespace

ImageBt::ImageBt(QWidget *parent, const QSize &size)
    : QWidget(parent)
{
    // Each side is checked on its own: a size of (0, 40) gives 23 by 40.
    resize(size.width() < 1 ? defaultExtent : size.width(),
           size.height() < 1 ? defaultExtent : size.height());
}

void ImageBt::setPictNorm(const QPixmap &picture) { setPicture(Norm, picture); }
void ImageBt::setPictOver(const QPixmap &picture) { setPicture(Over, picture); }
void ImageBt::setPictPres(const QPixmap &picture) { setPicture(Pres, picture); }
void ImageBt::setPictDisa(const QPixmap &picture) { setPicture(Disa, picture); }

void ImageBt::setPicture(Picture which, const QPixmap &picture)
{
    m_pictures[which] = picture;
    picturesChanged();
}

// Indices start at 1. An index out of range gives a null pixmap here and is ignored by setImgAux.
QPixmap ImageBt::imgAux(int index) const
{
    if (index < 1 || index > int(m_imgAux.size()))
        return {};
    return m_imgAux[index - 1];
}

void ImageBt::setImgAux(int index, const QPixmap &picture)
{
    if (index < 1 || index > int(m_imgAux.size()))
        return;
    m_imgAux[index - 1] = picture;
}

void ImageBt::setTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    picturesChanged();
}

// Rebuilding from the kept originals means that turning transparency off brings the unmasked
// pictures back.
void ImageBt::picturesChanged()
{
    for (int i = 0; i < PictureCount; ++i) {
        const QPixmap &picture = m_pictures[i];
        m_drawn[i] = m_transparent && !picture.isNull() ? withTransparentColor(picture) : picture;
    }
    update();
}

// Returns the first picture in the list that is not null, or null when all are.
const QPixmap *ImageBt::firstHeld(std::initializer_list<Picture> row) const
{
    for (Picture which : row) {
        if (!m_drawn[which].isNull())
            return &m_drawn[which];
    }
    return nullptr;
}

const QPixmap *ImageBt::pictureForState() const
{
    if (!isEnabled())
        return firstHeld({Disa, Norm});
    // Pressed shows only while the pointer is also inside; dragging out falls back to the normal
    // picture.
    if (m_mouseIn && m_pressed)
        return firstHeld({Pres, Over, Norm});
    if (m_mouseIn)
        return firstHeld({Over, Norm});
    return firstHeld({Norm});
}

void ImageBt::paintEvent(QPaintEvent *)
{
    // The place and size always come from the normal picture, even when another state's picture is
    // drawn. A 16×16 picture on a 23×23 button goes at (3, 3); a 30-wide one goes at x = -7/2 =
    // -3. A null normal picture gives an empty rectangle, so nothing is drawn.
    const QSize pictureSize = m_pictures[Norm].size();
    // Integer division truncates toward zero, also for a picture larger than the button.
    const QRect destination(QPoint((width() - pictureSize.width()) / 2,
                                   (height() - pictureSize.height()) / 2),
                            pictureSize);
    const QPixmap *picture = pictureForState();
    if (!picture || destination.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(destination, *picture);
}

void ImageBt::enterEvent(QEnterEvent *event)
{
    // A disabled button takes no hover.
    if (!m_mouseIn && isEnabled()) {
        m_mouseIn = true;
        repaint();
    }
    QWidget::enterEvent(event);
}

void ImageBt::leaveEvent(QEvent *event)
{
    if (m_mouseIn) {
        m_mouseIn = false;
        repaint();
    }
    QWidget::leaveEvent(event);
}

void ImageBt::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press counts only when the pointer is inside.
    if (m_mouseIn) {
        m_pressed = true;
        repaint();
    }
    // Keep the press: the title panels behind the buttons start a window drag on a left press.
    event->accept();
}

void ImageBt::mouseMoveEvent(QMouseEvent *event)
{
    // A disabled button counts as having the pointer outside.
    const bool inside = isEnabled() && rect().contains(event->position().toPoint());
    if (inside != m_mouseIn) {
        m_mouseIn = inside;
        repaint();
    }
    QWidget::mouseMoveEvent(event);
}

void ImageBt::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_pressed) {
        m_pressed = false;
        repaint();
    }
    event->accept();
    // clicked is emitted for any left release inside the button, whether or not m_pressed was set.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
