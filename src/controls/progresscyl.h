#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <limits>
#include <utility>
#include <variant>

class ProgressCyl;

// A colour property that is either a fixed colour or a palette role; a role is looked up
// whenever it is used, so the bar follows palette changes.
class RoleOrColor
{
public:
    RoleOrColor(const QColor &color) : m_value(color) {}
    RoleOrColor(Qt::GlobalColor color) : m_value(QColor(color)) {}
    RoleOrColor(QPalette::ColorRole role) : m_value(role) {}

    bool isRole(QPalette::ColorRole role) const;
    QColor resolve(const QPalette &palette) const;

    bool operator==(const RoleOrColor &other) const = default;

private:
    std::variant<QPalette::ColorRole, QColor> m_value;
};

// The shading parameters of one part of a ProgressCyl. Each bar owns two and every change
// recomputes the bar's colour factors. Intensity, RangeRGB and LightAngle refuse 0.
class PCColorStyle
{
public:
    explicit PCColorStyle(ProgressCyl &bar) : m_bar(bar) {}
    PCColorStyle(const PCColorStyle &) = delete;
    PCColorStyle &operator=(const PCColorStyle &) = delete;

    int intensityRGB() const { return m_intensityRGB; }
    void setIntensityRGB(int value);
    float intensity() const { return m_intensity; }
    void setIntensity(float value);
    float intensityFactor() const { return m_intensityFactor; }
    void setIntensityFactor(float value);
    int rangeRGB() const { return m_rangeRGB; }
    void setRangeRGB(int value);
    int colorRGB() const { return m_colorRGB; }
    void setColorRGB(int value);
    float colorFactor() const { return m_colorFactor; }
    void setColorFactor(float value);
    float lightAngle() const { return m_lightAngle; }
    void setLightAngle(float value);

    // Copies the seven values one by one through the setters.
    void assign(const PCColorStyle &other);

private:
    template <typename T>
    void change(T &field, T value);

    ProgressCyl &m_bar;
    int m_intensityRGB = 255;
    float m_intensity = 4.0f;
    float m_intensityFactor = -1.0f;
    int m_rangeRGB = 255;
    int m_colorRGB = 255;
    float m_colorFactor = -1.0f;
    float m_lightAngle = -3.0f;
};

// A progress bar shaded like a lit cylinder: the filled and the empty part are each
// brightest along a highlight line and darker towards both edges, with a line of its own
// colour where the filling ends, and optionally the percentage as text. Every picture is
// composed off-screen and reaches the screen in one copy; the background is never erased.
class ProgressCyl : public QWidget
{
    Q_OBJECT

public:
    enum class BevelCut { None, Lowered, Raised, Space };
    Q_ENUM(BevelCut)
    // The shading depth of each effect is 1, 51, 102, 153, 204 and 255.
    enum class CylinderEffect { Flat, UltraLow, Low, Medium, High, Maximum };
    Q_ENUM(CylinderEffect)
    enum class FontEffect { None, Invert, ShadowTopLeft, ShadowBottomRight };
    Q_ENUM(FontEffect)
    enum class FontOrientation { LeftToRight, TopToBottom, BottomToTop };
    Q_ENUM(FontOrientation)
    enum class ProEffect { Custom };
    Q_ENUM(ProEffect)

    // Per channel (red, green, blue) of a part's colour.
    using ChannelFactors = std::array<double, 3>;

    explicit ProgressCyl(QWidget *parent = nullptr);

    RoleOrColor backBorderColor() const { return m_backBorderColor; }
    void setBackBorderColor(const RoleOrColor &color);
    RoleOrColor backColor() const { return m_backColor; }
    void setBackColor(const RoleOrColor &color);
    PCColorStyle &backStyle() { return m_backStyle; }
    const PCColorStyle &backStyle() const { return m_backStyle; }
    void setBackStyle(const PCColorStyle &style) { m_backStyle.assign(style); }
    RoleOrColor bevelColor() const { return m_bevelColor; }
    void setBevelColor(const RoleOrColor &color);
    BevelCut bevelInner() const { return m_bevelInner; }
    void setBevelInner(BevelCut cut);
    BevelCut bevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(BevelCut cut);
    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    // The background around the bar.
    RoleOrColor color() const { return m_color; }
    void setColor(const RoleOrColor &color);
    CylinderEffect cylinderEffect() const { return m_cylinderEffect; }
    void setCylinderEffect(CylinderEffect effect);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor &color);
    FontEffect fontEffect() const { return m_fontEffect; }
    void setFontEffect(FontEffect effect);
    FontOrientation fontOrientation() const { return m_fontOrientation; }
    void setFontOrientation(FontOrientation orientation);
    RoleOrColor fontShadowColor() const { return m_fontShadowColor; }
    void setFontShadowColor(const RoleOrColor &color);
    RoleOrColor foreColor() const { return m_foreColor; }
    void setForeColor(const RoleOrColor &color);
    RoleOrColor foreLineColor() const { return m_foreLineColor; }
    void setForeLineColor(const RoleOrColor &color);
    PCColorStyle &foreStyle() { return m_foreStyle; }
    const PCColorStyle &foreStyle() const { return m_foreStyle; }
    void setForeStyle(const PCColorStyle &style) { m_foreStyle.assign(style); }
    int max() const { return m_max; }
    void setMax(int value);
    int min() const { return m_min; }
    void setMin(int value);
    // Horizontal bars fill from the left, vertical ones from the bottom.
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    int position() const { return m_position; }
    void setPosition(int value);
    ProEffect proEffect() const { return m_proEffect; }
    void setProEffect(ProEffect effect) { m_proEffect = effect; }
    bool showText() const { return m_showText; }
    void setShowText(bool show);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString textDone() const { return m_textDone; }
    void setTextDone(const QString &text);
    int step() const { return m_step; }
    void setStep(int step) { m_step = step; }
    bool stopAtMax() const { return m_stopAtMax; }
    void setStopAtMax(bool stop) { m_stopAtMax = stop; }
    // Free for the owner; the main window keeps its progress total here.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Derived state.
    QRect innerBevelRect() const { return m_innerBevelRect; }
    QRect barRect() const { return m_barRect; }
    bool geometryValid() const { return m_geometryValid; }
    int rowStep() const { return m_rowStep; }
    int columnStep() const { return m_columnStep; }
    int percentage() const { return m_percentage; }
    // Horizontal: the last column of the filled part; vertical: its first row.
    int fillEdge() const { return m_fillEdge; }
    ChannelFactors foreFactors() const { return m_foreFactors; }
    ChannelFactors foreLineFactors() const { return m_foreLineFactors; }
    ChannelFactors backFactors() const { return m_backFactors; }
    // The text drawn when showText() is on.
    QString displayText() const;

Q_SIGNALS:
    void progressDone(ProgressCyl *sender);
    void mouseEntered(ProgressCyl *sender);
    void mouseLeft(ProgressCyl *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class PCColorStyle;
    using EdgeColors = std::pair<QColor, QColor>; // top-left, bottom-right

    // The shades of one part across the bar's thickness, one per row (horizontal) or column.
    struct Profile;

    void styleChanged();
    QColor resolved(const RoleOrColor &color) const;
    ChannelFactors colorFactors(const RoleOrColor &color, const PCColorStyle &style) const;
    void updateColorFactors();
    void updateBevelColors();
    void updateBarGeometry();
    void updateTextBuffers();
    int bevelInset() const;
    int barInset() const;
    QRect insetRect(int inset) const;
    bool fits() const;
    template <typename T>
    void changeBevel(T &field, T value);

    Profile shadingProfile() const;
    void shadeHorizontal(const Profile &profile);
    void shadeVertical(const Profile &profile);
    void drawFrames();
    void drawText();

    PCColorStyle m_foreStyle{*this};
    PCColorStyle m_backStyle{*this};
    RoleOrColor m_backBorderColor = Qt::black;
    RoleOrColor m_backColor = QPalette::Button;
    RoleOrColor m_bevelColor = QPalette::Button;
    RoleOrColor m_color = QPalette::Button;
    RoleOrColor m_fontShadowColor = QPalette::Button;
    RoleOrColor m_foreColor = Qt::white;
    RoleOrColor m_foreLineColor = QPalette::Highlight;
    QColor m_fontColor = Qt::black;
    BevelCut m_bevelInner = BevelCut::Raised;
    BevelCut m_bevelOuter = BevelCut::Lowered;
    int m_bevelWidth = 1;
    int m_borderWidth = 2;
    CylinderEffect m_cylinderEffect = CylinderEffect::Maximum;
    FontEffect m_fontEffect = FontEffect::ShadowBottomRight;
    FontOrientation m_fontOrientation = FontOrientation::LeftToRight;
    int m_max = 100;
    int m_min = 0;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_position = 0;
    ProEffect m_proEffect = ProEffect::Custom;
    bool m_showText = true;
    QString m_text = QStringLiteral("%");
    QString m_textDone = QStringLiteral("complete");
    int m_step = 1;
    bool m_stopAtMax = true;
    int m_tag = 0;

    QRect m_innerBevelRect;
    QRect m_barRect;
    bool m_geometryValid = false;
    int m_rowStep = 0;
    int m_columnStep = 0;
    ChannelFactors m_foreFactors{};
    ChannelFactors m_foreLineFactors{};
    ChannelFactors m_backFactors{};
    EdgeColors m_innerEdges;
    EdgeColors m_outerEdges;
    float m_inverseRange = 1.0f / 100; // 1 / (max - min) in single precision, as the fill edge's rounding expects
    int m_percentage = 0;
    int m_fillExtent = std::numeric_limits<int>::min(); // the fill's extent as last drawn
    int m_fillEdge = 0;
    QImage m_canvas;
    QImage m_textMask; // kept only for the inverting text effect
};
