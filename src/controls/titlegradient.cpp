#include "controls/titlegradient.h"

#include <QLabel>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

// Rounds to nearest with ties to even (the default floating-point rounding mode).
int blendChannel(int base, int corner, double factor)
{
    return static_cast<int>(std::nearbyint(base + factor * (corner - base)));
}

} // namespace

QImage titleGradient(const QColor &base, const QSize &size)
{
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    image.fill(base);
    // Read the base back from the image so that it is the colour as the image stores it.
    const QRgb stored = image.pixel(0, 0);
    const int r0 = qRed(stored);
    const int g0 = qGreen(stored);
    const int b0 = qBlue(stored);

    constexpr double quarterTurn = std::numbers::pi / 2;
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        const double cy = std::cos(y * quarterTurn / h);
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double f = std::cos(x * quarterTurn / w) * cy;
            uchar *pixel = line + 3 * x;
            pixel[0] = static_cast<uchar>(blendChannel(r0, 240, f));
            pixel[1] = static_cast<uchar>(blendChannel(g0, 245, f));
            pixel[2] = static_cast<uchar>(blendChannel(b0, 250, f));
        }
    }
    return image;
}

void paintTitleGradient(const QColor &base, QLabel *picture)
{
    picture->setPixmap(QPixmap::fromImage(titleGradient(base, picture->size())));
}
