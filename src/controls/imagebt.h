#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <array>
#include <initializer_list>

// A button drawn only from pictures: normal, mouse over, pressed and disabled. It has no
// frame and no background of its own; where no picture is drawn the parent shows through.
// The owner reacts to clicked(); the button itself only tracks the mouse and paints.
class ImageBt : public QWidget
{
    Q_OBJECT

public:
    // A size with a width or height below 1 (the default QSize()) takes 23 pixels in that
    // direction, so a button made without a size is 23 x 23 rather than Qt's default.
    explicit ImageBt(QWidget *parent = nullptr, const QSize &size = QSize());

    // Every picture is drawn at the normal picture's size, centred in the button.
    QPixmap pictNorm() const { return m_pictures[Norm]; }
    void setPictNorm(const QPixmap &picture);
    QPixmap pictOver() const { return m_pictures[Over]; }
    void setPictOver(const QPixmap &picture);
    QPixmap pictPres() const { return m_pictures[Pres]; }
    void setPictPres(const QPixmap &picture);
    QPixmap pictDisa() const { return m_pictures[Disa]; }
    void setPictDisa(const QPixmap &picture);

    // Spare pictures 1..8, kept for the owner and never drawn; other indexes are ignored.
    QPixmap imgAux(int index) const;
    void setImgAux(int index, const QPixmap &picture);

    // When set, each drawn picture's bottom-left pixel colour is treated as transparent.
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    // Rebuilds the pictures as drawn (with or without the transparent colour) and repaints.
    void picturesChanged();

    bool mouseIn() const { return m_mouseIn; }
    bool pressed() const { return m_pressed; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // While the button is held the mouse stays with it and no leave is told: a move out of the
    // button counts as leaving, a move back as entering.
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    enum Picture { Norm, Over, Pres, Disa, PictureCount };

    void setPicture(Picture which, const QPixmap &picture);
    const QPixmap *pictureForState() const;
    const QPixmap *firstHeld(std::initializer_list<Picture> row) const;

    std::array<QPixmap, PictureCount> m_pictures;
    std::array<QPixmap, PictureCount> m_drawn; // m_pictures as painted, masked when transparent
    std::array<QPixmap, 8> m_imgAux;
    bool m_transparent = false;
    bool m_mouseIn = false;
    bool m_pressed = false;
};
