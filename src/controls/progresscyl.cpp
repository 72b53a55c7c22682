/*
 * Draws a progress bar shaded like a lit cylinder, composed pixel by pixel into an off-screen
 * image and copied to the widget in one call. Setters store a property and refresh the cached
 * state it feeds. Style and palette changes recompute all colour factors; like bevel and border
 * changes, they then pass through updateBevelColors into updateBarGeometry. updateBarGeometry
 * re-derives the bar rectangles and shading steps, then re-runs setPosition to place the fill
 * edge. PCColorStyle values reach the bar through styleChanged. paintEvent only reads this cached
 * state, drawing background, shaded bar, frames and then text.
 */
#include "controls/progresscyl.h"

#include <QEnterEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

int cylinderDepth(ProgressCyl::CylinderEffect effect)
{
    // Indexed by the enumerator's position, so the six entries must stay in the enum's order; Flat
    // gives 1 and Maximum 255.
    constexpr std::array depths{1, 51, 102, 153, 204, 255};
    return depths[static_cast<std::size_t>(effect)];
}

// Ties go to even: the default floating-point rounding mode.
int roundHalfEven(double value)
{
    // For example 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

QColor shifted(const QColor &color, int delta)
{
    // Each channel is clamped to 0..255, so (230,240,250) shifted by 64 gives white. The result is
    // always opaque.
    const auto channel = [delta](int value) { return std::clamp(value + delta, 0, 255); };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

// Top and left edges in the first colour, bottom and right in the second, starting on the
// rectangle's outermost pixels and moving one pixel inward per unit of width.
void drawFrame(QPainter &painter, const QRect &rect, const std::pair<QColor, QColor> &edges, int width)
{
    for (int i = 0; i < width; ++i) {
        const QRect r = rect.adjusted(i, i, -i, -i);
        // A width larger than half the rectangle stops once a ring would be empty instead of
        // drawing inverted rectangles.
        if (r.isEmpty())
            return;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), edges.first);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), edges.first);
        // Right and bottom are drawn after top and left, so the top-right and bottom-left corner
        // pixels take the second colour.
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), edges.second);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), edges.second);
    }
}

void fitImage(QImage &image, const QSize &size)
{
    // A reallocated image has undefined contents; every caller fills it before drawing.
    if (image.size() != size)
        image = QImage(size, QImage::Format_RGB32);
}

} // namespace

// --- RoleOrColor ---

bool RoleOrColor::isRole(QPalette::ColorRole role) const
{
    const auto *held = std::get_if<QPalette::ColorRole>(&m_value);
    // A fixed colour never matches, even when it equals the role's current colour.
    return held && *held == role;
}

QColor RoleOrColor::resolve(const QPalette &palette) const
{
    // The active group: system colours do not depend on whether the window has focus.
    if (const auto *role = std::get_if<QPalette::ColorRole>(&m_value))
        return palette.color(QPalette::Active, *role);
    return std::get<QColor>(m_value);
}

// --- PCColorStyle ---

template <typename T>
void PCColorStyle::change(T &field, T value)
{
    // Only a real change reaches the bar, so re-assigning equal values costs no recomputation.
    if (field == value)
        return;
    field = value;
    m_bar.styleChanged();
}

void PCColorStyle::setIntensityRGB(int value) { change(m_intensityRGB, value); }

void PCColorStyle::setIntensity(float value)
{
    // Zero is refused because colorFactors divides by the intensity; RangeRGB and LightAngle are
    // refused for the same reason in colorFactors and shadingProfile.
    if (value != 0)
        change(m_intensity, value);
}

void PCColorStyle::setIntensityFactor(float value) { change(m_intensityFactor, value); }

void PCColorStyle::setRangeRGB(int value)
{
    if (value != 0)
        change(m_rangeRGB, value);
}

void PCColorStyle::setColorRGB(int value) { change(m_colorRGB, value); }
void PCColorStyle::setColorFactor(float value) { change(m_colorFactor, value); }

void PCColorStyle::setLightAngle(float value)
{
    if (value != 0)
        change(m_lightAngle, value);
}

// Going through the setters means zero values are skipped and each changed value triggers its own
// styleChanged.
void PCColorStyle::assign(const PCColorStyle &other)
{
    setIntensityRGB(other.intensityRGB());
    setIntensity(other.intensity());
    setIntensityFactor(other.intensityFactor());
    setRangeRGB(other.rangeRGB());
    setColorRGB(other.colorRGB());
    setColorFactor(other.colorFactor());
    setLightAngle(other.lightAngle());
}

// --- ProgressCyl ---

struct ProgressCyl::Profile
{
    // Each vector holds one shade per row or column of the bar's thickness.
    std::vector<QRgb> fore;
    std::vector<QRgb> line;
    std::vector<QRgb> back;
};

ProgressCyl::ProgressCyl(QWidget *parent)
    : QWidget(parent)
{
    // Every paint covers the whole control from the off-screen image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(150, 22);
    QFont barFont;
    barFont.setFamilies({u"Arial"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    barFont.setPointSize(9);
    barFont.setBold(true);
    setFont(barFont);
    // Besides the factors, this derives bevel colours, bar geometry and the fill from the defaults
    // above.
    updateColorFactors();
}

QColor ProgressCyl::resolved(const RoleOrColor &color) const
{
    return color.resolve(palette());
}

// Defaults (factor -1, RGB 255, intensity 4, range 255) give ((-c + 255) / 4 + c) / 255: channel
// 255 gives 1.0, channel 0 gives 0.25, channel 128 about 0.63. shadingProfile multiplies these by
// a brightness.
ProgressCyl::ChannelFactors ProgressCyl::colorFactors(const RoleOrColor &color,
                                                      const PCColorStyle &style) const
{
    const auto factor = [&style](int c) {
        return ((c * double(style.intensityFactor()) + style.intensityRGB()) / double(style.intensity()) + c)
                / style.rangeRGB();
    };
    const QColor rgb = resolved(color);
    return {factor(rgb.red()), factor(rgb.green()), factor(rgb.blue())};
}

void ProgressCyl::styleChanged()
{
    // Any style change marks the look as custom.
    m_proEffect = ProEffect::Custom;
    updateColorFactors();
}

// Needed after palette changes too: cached factors and edge colours hold resolved role colours.
void ProgressCyl::updateColorFactors()
{
    m_foreFactors = colorFactors(m_foreColor, m_foreStyle);
    m_foreLineFactors = colorFactors(m_foreLineColor, m_foreStyle);
    m_backFactors = colorFactors(m_backColor, m_backStyle);
    updateBevelColors();
    update();
}

// Only the fore factors depend on this colour. There is no equality check, so even an equal value
// marks the look custom.
void ProgressCyl::setForeColor(const RoleOrColor &color)
{
    m_foreColor = color;
    m_foreFactors = colorFactors(m_foreColor, m_foreStyle);
    m_proEffect = ProEffect::Custom;
    update();
}

void ProgressCyl::setForeLineColor(const RoleOrColor &color)
{
    m_foreLineColor = color;
    // The filling's edge line is shaded with the fore style, not a style of its own.
    m_foreLineFactors = colorFactors(m_foreLineColor, m_foreStyle);
    m_proEffect = ProEffect::Custom;
    update();
}

void ProgressCyl::setBackColor(const RoleOrColor &color)
{
    m_backColor = color;
    m_backFactors = colorFactors(m_backColor, m_backStyle);
    m_proEffect = ProEffect::Custom;
    update();
}

void ProgressCyl::setBackBorderColor(const RoleOrColor &color)
{
    if (m_backBorderColor == color)
        return;
    m_backBorderColor = color;
    m_proEffect = ProEffect::Custom;
    update();
}

void ProgressCyl::setFontShadowColor(const RoleOrColor &color)
{
    if (m_fontShadowColor == color)
        return;
    m_fontShadowColor = color;
    m_proEffect = ProEffect::Custom;
    update();
}

void ProgressCyl::setBevelColor(const RoleOrColor &color)
{
    m_bevelColor = color;
    m_proEffect = ProEffect::Custom;
    updateBevelColors();
    update();
}

void ProgressCyl::setColor(const RoleOrColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    // Spacer bevels are drawn in the background colour.
    updateBevelColors();
    update();
}

void ProgressCyl::updateBevelColors()
{
    QColor highlight, shadow, light, dark;
    // With the Button role the palette's four bevel roles give distinct shades. Otherwise only two
    // are derived: base 128 grey gives 192 for highlight and light, 64 for shadow and dark.
    if (m_bevelColor.isRole(QPalette::Button)) {
        highlight = resolved(QPalette::Light);
        shadow = resolved(QPalette::Dark);
        light = resolved(QPalette::Midlight);
        dark = resolved(QPalette::Shadow);
    } else {
        const QColor base = resolved(m_bevelColor);
        highlight = light = shifted(base, 64);
        shadow = dark = shifted(base, -64);
    }
    const QColor background = resolved(m_color);
    const bool noBorder = m_borderWidth == 0;

    switch (m_bevelInner) {
    case BevelCut::Lowered:
        // Two lowered bevels without a border use dark and light for the inner ring so the rings
        // differ; with a fixed bevel colour both pairs are equal anyway.
        m_innerEdges = m_bevelOuter == BevelCut::Lowered && noBorder ? EdgeColors{dark, light}
                                                                     : EdgeColors{shadow, highlight};
        break;
    case BevelCut::Raised:
        m_innerEdges = m_bevelOuter == BevelCut::Raised && noBorder ? EdgeColors{light, shadow}
                                                                    : EdgeColors{highlight, shadow};
        break;
    case BevelCut::Space:
        m_innerEdges = {background, background};
        break;
    // The old edge colours stay, but drawFrames skips a None bevel.
    case BevelCut::None:
        break;
    }
    switch (m_bevelOuter) {
    case BevelCut::Lowered:
        m_outerEdges = {shadow, highlight};
        break;
    case BevelCut::Raised:
        m_outerEdges = m_bevelInner == BevelCut::Raised && noBorder ? EdgeColors{highlight, dark}
                                                                    : EdgeColors{highlight, shadow};
        break;
    case BevelCut::Space:
        m_outerEdges = {background, background};
        break;
    case BevelCut::None:
        break;
    }
    // Every bevel colour update ends in a geometry and fill recompute.
    updateBarGeometry();
}

// Defaults (bevel 1, border 2): the inner bevel starts 3 pixels in and the bar 4, so a 150x22
// control has a 142x14 bar at (4,4).
int ProgressCyl::bevelInset() const
{
    return m_bevelWidth + m_borderWidth;
}

int ProgressCyl::barInset() const
{
    return m_borderWidth + 2 * m_bevelWidth;
}

QRect ProgressCyl::insetRect(int inset) const
{
    return rect().adjusted(inset, inset, -inset, -inset);
}

// Negative widths give negative insets and rectangles larger than the control; those still count
// as fitting.
bool ProgressCyl::fits() const
{
    return !insetRect(bevelInset()).isEmpty() && !insetRect(barInset()).isEmpty();
}

template <typename T>
void ProgressCyl::changeBevel(T &field, T value)
{
    if (field == value)
        return;
    const T old = field;
    field = value;
    // A value that would leave no room is reverted, but colours are still refreshed and the widget
    // repainted. A later resize can still break the fit; m_geometryValid covers that.
    if (!fits())
        field = old;
    updateBevelColors();
    update();
}

void ProgressCyl::setBevelInner(BevelCut cut) { changeBevel(m_bevelInner, cut); }
void ProgressCyl::setBevelOuter(BevelCut cut) { changeBevel(m_bevelOuter, cut); }
void ProgressCyl::setBevelWidth(int width) { changeBevel(m_bevelWidth, width); }
void ProgressCyl::setBorderWidth(int width) { changeBevel(m_borderWidth, width); }

void ProgressCyl::updateBarGeometry()
{
    m_innerBevelRect = insetRect(bevelInset());
    m_barRect = insetRect(barInset());
    m_geometryValid = fits();
    const int depth = cylinderDepth(m_cylinderEffect);
    // Integer division: depth 255 over a 14-pixel-high bar gives a row step of 18, and over 142
    // columns a column step of 1. A zero-sized side keeps the previous step.
    if (m_barRect.height() > 0)
        m_rowStep = depth / m_barRect.height();
    if (m_barRect.width() > 0)
        m_columnStep = depth / m_barRect.width();
    // Re-placing the position re-derives the fill edge for the new insets and size.
    setPosition(m_position);
}

void ProgressCyl::setCylinderEffect(CylinderEffect effect)
{
    if (m_cylinderEffect == effect)
        return;
    m_cylinderEffect = effect;
    updateBarGeometry();
    update();
}

void ProgressCyl::setOrientation(Qt::Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    // Vertical bars read their text bottom to top.
    setFontOrientation(orientation == Qt::Vertical ? FontOrientation::BottomToTop
                                                   : FontOrientation::LeftToRight);
    updateBarGeometry();
    update();
}

void ProgressCyl::setMin(int value)
{
    if (value == m_min)
        return;
    // Min is kept strictly below max: with max 100, setMin(100) stores 99 and setMin(150) is
    // refused; an INT_MIN clash fails the second test.
    const qint64 candidate = value == m_max ? qint64(value) - 1 : value;
    if (candidate < m_max && candidate >= std::numeric_limits<int>::min()) {
        m_min = int(candidate);
        // The range is at least 1, so the inverse never divides by zero.
        m_inverseRange = 1.0f / float(qint64(m_max) - m_min);
        m_position = std::max(m_position, m_min);
    }
    // Runs even when the value was refused.
    updateBarGeometry();
}

void ProgressCyl::setMax(int value)
{
    if (value == m_max)
        return;
    // Mirrors setMin: max stays strictly above min, and setMax(min) stores min + 1.
    const qint64 candidate = value == m_min ? qint64(value) + 1 : value;
    if (candidate > m_min && candidate <= std::numeric_limits<int>::max()) {
        m_max = int(candidate);
        m_inverseRange = 1.0f / float(qint64(m_max) - m_min);
        m_position = std::min(m_position, m_max);
    }
    updateBarGeometry();
}

void ProgressCyl::setPosition(int value)
{
    m_position = std::clamp(value, m_min, m_max);
    const qint64 range = qint64(m_max) - m_min;
    const qint64 done = qint64(m_position) - m_min;
    // Ties round to even: 1 of 8 gives 12.5, shown as 12.
    const int percentage = roundHalfEven(double(done) / double(range) * 100);
    const double inverse = m_inverseRange;
    const int b = barInset();
    int extent;
    int edge;
    if (m_orientation == Qt::Horizontal) {
        // Width 150, inset 4, range 0..100, position 50: 75 + 8 - 4 = 79, and the edge is column
        // 75. At 0 the edge is column 5; at 100 the extent is 150 and the edge 146, one past the
        // bar's last column.
        extent = roundHalfEven(double(width()) * done * inverse) + 2 * b
                 - roundHalfEven(double(b) * done * inverse * 2);
        edge = std::max(extent - b, b + 1);
    } else {
        extent = roundHalfEven(double(height()) * done * inverse) + 2 * b
                 - roundHalfEven(double(2 * b) * done * inverse);
        // Height 150, inset 4: position 50 gives row 146 - 71 = 75. Position 0 gives row 146,
        // below the bar, and 100 gives the bar's top row 4.
        edge = (height() - b) - (extent - 2 * b);
    }
    // The edge is stored even when the extent is unchanged: an orientation or inset change
    // can move it without changing the extent.
    m_fillEdge = edge;
    // Nothing is drawn when neither the fill nor the number changed.
    if (extent == m_fillExtent && percentage == m_percentage)
        return;
    m_fillExtent = extent;
    m_percentage = percentage;
    // Fires whenever a redraw happens at max, so a resize or inset change can fire it again.
    if (m_position == m_max)
        Q_EMIT progressDone(this);
    // repaint draws at once, unlike the update calls elsewhere.
    repaint();
}

void ProgressCyl::setShowText(bool show)
{
    if (m_showText == show)
        return;
    m_showText = show;
    updateTextBuffers();
    update();
}

void ProgressCyl::setFontEffect(FontEffect effect)
{
    if (m_fontEffect == effect)
        return;
    m_fontEffect = effect;
    updateTextBuffers();
    update();
}

void ProgressCyl::setFontOrientation(FontOrientation orientation)
{
    if (m_fontOrientation == orientation)
        return;
    m_fontOrientation = orientation;
    update();
}

void ProgressCyl::updateTextBuffers()
{
    // The inverting effect's mask is sized when painting; keep it only while it is used.
    if (!m_showText || m_fontEffect != FontEffect::Invert)
        m_textMask = QImage();
}

void ProgressCyl::setFontColor(const QColor &color)
{
    if (m_fontColor == color)
        return;
    m_fontColor = color;
    update();
}

void ProgressCyl::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    update();
}

void ProgressCyl::setTextDone(const QString &text)
{
    if (m_textDone == text)
        return;
    m_textDone = text;
    update();
}

QString ProgressCyl::displayText() const
{
    // Rounding reaches 100 before the end: 999 of 1000 already shows the done text. An empty done
    // text falls back to the number, as in "42%".
    if (!m_textDone.isEmpty() && m_percentage == 100)
        return m_textDone;
    return QString::number(m_percentage) + m_text;
}

ProgressCyl::Profile ProgressCyl::shadingProfile() const
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int thickness = horizontal ? m_barRect.height() : m_barRect.width();
    const int step = horizontal ? m_rowStep : m_columnStep;
    const auto shade = [step](const PCColorStyle &style, const ChannelFactors &k, double index) {
        // Thickness 14, step 18, LightAngle -3: indices start at trunc(-4.67) = -4, so rows take
        // base 255 - 18 * |index|. Row 0 gets 183, row 4 gets 255 and row 13 gets 93. The channel
        // factors then scale each base.
        const double base = std::abs(index) * step * double(style.colorFactor()) + style.colorRGB();
        const auto channel = [base](double factor) {
            return static_cast<int>(std::clamp(std::trunc(base * factor), 0.0, 255.0));
        };
        return qRgb(channel(k[0]), channel(k[1]), channel(k[2]));
    };
    // Indices start at thickness / LightAngle; with -3 the brightest line lies a third in.
    const double foreStart = std::trunc(thickness / double(m_foreStyle.lightAngle()));
    const double backStart = std::trunc(thickness / double(m_backStyle.lightAngle()));
    Profile profile;
    for (int i = 0; i < thickness; ++i) {
        profile.fore.push_back(shade(m_foreStyle, m_foreFactors, foreStart + i));
        profile.line.push_back(shade(m_foreStyle, m_foreLineFactors, foreStart + i));
        profile.back.push_back(shade(m_backStyle, m_backFactors, backStart + i));
    }
    return profile;
}

// Writes stay inside both the bar and the image: the fill edge lies one column past a full
// bar, and negative widths can make the bar larger than the control.
void ProgressCyl::shadeHorizontal(const Profile &profile)
{
    const QRect visible = m_barRect & m_canvas.rect();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        // Every pixel of a row takes that row's shade; only the part changes along the row.
        const int i = y - m_barRect.top();
        auto *line = reinterpret_cast<QRgb *>(m_canvas.scanLine(y));
        const int lastFilled = std::min(m_fillEdge, visible.right());
        std::fill(line + visible.left(), line + std::max(lastFilled + 1, visible.left()), profile.fore[i]);
        // The edge line is written only when the edge column is visible, which excludes the
        // one-past position of a full bar.
        if (m_fillEdge >= visible.left() && m_fillEdge <= visible.right())
            line[m_fillEdge] = profile.line[i];
        const int firstEmpty = std::max(m_fillEdge + 1, visible.left());
        std::fill(line + std::min(firstEmpty, visible.right() + 1), line + visible.right() + 1, profile.back[i]);
    }
}

void ProgressCyl::shadeVertical(const Profile &profile)
{
    const QRect visible = m_barRect & m_canvas.rect();
    // When the bar starts left of the image, the profile is entered at the first visible column.
    const int offset = visible.left() - m_barRect.left();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        // Rows above the edge are empty because vertical bars fill from the bottom; the profile
        // varies across columns instead.
        const std::vector<QRgb> &shades = y < m_fillEdge ? profile.back
                                          : y == m_fillEdge ? profile.line
                                                            : profile.fore;
        auto *line = reinterpret_cast<QRgb *>(m_canvas.scanLine(y));
        // The visible width never exceeds the profile's length, since the visible part lies inside
        // the bar.
        std::copy_n(shades.begin() + offset, visible.width(), line + visible.left());
    }
}

void ProgressCyl::drawFrames()
{
    QPainter painter(&m_canvas);
    const QColor border = resolved(m_backBorderColor);
    // Drawn after the shading, the one-pixel border overwrites the bar's outermost pixels.
    drawFrame(painter, m_barRect, {border, border}, 1);
    if (m_bevelInner != BevelCut::None)
        drawFrame(painter, m_innerBevelRect, m_innerEdges, m_bevelWidth);
    // The outer bevel lies on the control's own edge; the gap between it and the inner bevel keeps
    // the background fill.
    if (m_bevelOuter != BevelCut::None)
        drawFrame(painter, rect(), m_outerEdges, m_bevelWidth);
}

void ProgressCyl::drawText()
{
    const QString text = displayText();
    QFont textFont = font();
    // Any other weight collapses to Normal, or Bold when the font counts as bold.
    textFont.setWeight(textFont.bold() ? QFont::Bold : QFont::Normal);
    const QFontMetrics metrics(textFont, &m_canvas);
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    const int w = width();
    const int h = height();
    QPoint origin;
    qreal angle = 0; // clockwise, in degrees
    switch (m_fontOrientation) {
    // Text is centred: width 150, height 22, text 30 by 15 gives origin (60, 4).
    case FontOrientation::LeftToRight:
        // A tenth of a degree, not none: the text is always drawn as a rotated font.
        origin = QPoint((w - textWidth) / 2, (h - textHeight) / 2 + 1);
        angle = -0.1;
        break;
    case FontOrientation::TopToBottom:
        // A clockwise turn puts the text's top at the right, so the origin sits one text height
        // right of the left margin.
        origin = QPoint(textHeight + (w - textHeight) / 2 - 1, (h - textWidth) / 2);
        angle = 90;
        break;
    case FontOrientation::BottomToTop:
        origin = QPoint((w - textHeight) / 2 + 1, textWidth + (h - textWidth) / 2);
        angle = -90;
        break;
    }
    const auto drawAt = [&](QImage &target, const QPoint &at, const QColor &color) {
        QPainter painter(&target);
        // Exclusive-or of partly covered edge pixels gives noise colours: invert whole pixels.
        QFont drawn = textFont;
        if (m_fontEffect == FontEffect::Invert)
            drawn.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(drawn);
        painter.setPen(color);
        painter.translate(at);
        painter.rotate(angle);
        // Drawn from the top-left origin, with the baseline one ascent below it.
        painter.drawText(0, metrics.ascent(), text);
    };

    switch (m_fontEffect) {
    case FontEffect::Invert: {
        // White text on black, combined by exclusive-or: the bar beneath the text inverts.
        fitImage(m_textMask, size());
        // Black is the exclusive-or identity, so only pixels under white glyphs change, to their
        // complement.
        m_textMask.fill(Qt::black);
        drawAt(m_textMask, origin, Qt::white);
        QPainter painter(&m_canvas);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(0, 0, m_textMask);
        // No normal text is drawn over the inverted pixels.
        return;
    }
    case FontEffect::ShadowTopLeft:
    case FontEffect::ShadowBottomRight: {
        const int offset = m_fontEffect == FontEffect::ShadowTopLeft ? -1 : 1;
        // The shadow goes down first, offset one pixel diagonally, so the text below covers it.
        drawAt(m_canvas, origin + QPoint(offset, offset), resolved(m_fontShadowColor));
        break;
    }
    case FontEffect::None:
        break;
    }
    drawAt(m_canvas, origin, m_fontColor);
}

void ProgressCyl::paintEvent(QPaintEvent *)
{
    // With no room for the bar nothing is drawn at all.
    if (!m_geometryValid)
        return;
    fitImage(m_canvas, size());
    // Background first; shading, frames and text then overwrite it in that order.
    m_canvas.fill(resolved(m_color));
    // The profile is rebuilt on every paint from the cached factors and steps.
    const Profile profile = shadingProfile();
    if (m_orientation == Qt::Horizontal)
        shadeHorizontal(profile);
    else
        shadeVertical(profile);
    drawFrames();
    if (m_showText)
        drawText();
    // The only write to the widget, so no partly drawn picture reaches the screen.
    QPainter(this).drawImage(0, 0, m_canvas);
}

void ProgressCyl::resizeEvent(QResizeEvent *event)
{
    // Validity depends on the new size, so the geometry is always recomputed.
    updateBarGeometry();
    QWidget::resizeEvent(event);
}

void ProgressCyl::changeEvent(QEvent *event)
{
    // Role colours resolve afresh, but factors and edge colours are cached and must follow the new
    // palette.
    if (event->type() == QEvent::PaletteChange)
        updateColorFactors();
    QWidget::changeEvent(event);
}

void ProgressCyl::enterEvent(QEnterEvent *event)
{
    // Repainted at once on entering and leaving.
    Q_EMIT mouseEntered(this);
    repaint();
    QWidget::enterEvent(event);
}

void ProgressCyl::leaveEvent(QEvent *event)
{
    Q_EMIT mouseLeft(this);
    repaint();
    QWidget::leaveEvent(event);
}
