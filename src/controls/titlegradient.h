#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

class QLabel;

// The title panels' picture: near-white (#F0F5FA) in the top-left corner, fading towards
// `base` to the right and downwards along a quarter cosine in each direction.
QImage titleGradient(const QColor &base, const QSize &size);

// Makes the label's pixmap the title gradient of the label's current size.
void paintTitleGradient(const QColor &base, QLabel *picture);
