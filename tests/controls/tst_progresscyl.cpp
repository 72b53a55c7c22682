/*
 * Tests ProgressCyl, a shaded cylinder-style progress bar. The tests check the creation values,
 * the range and clamping of the position, the rounded percentage, the progressDone signal and the
 * text. They also check the bevel and border geometry, how the colour factors are computed from
 * PCColorStyle, and the pixels of rendered bars. Most pixel tests use configureAsMainWindowBar
 * (210 x 20, no bevels, bevel width 1, no border) and a palette whose roles have distinct colours.
 * Renders go into an RGB32 image pre-filled with magenta, so undrawn pixels show. Shades are
 * checked on rows or columns whose index is 0, where a channel is 255 x its factor.
 */
#include "controls/progresscyl.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Bevel = ProgressCyl::BevelCut;

// background is the control's colour around the bar; the shading tests expect it outside the bar
// and past the fill edge.
const QColor background(0xDC, 0xE3, 0xF1);
const QColor lineRed(255, 0, 0);

// Distinct system colours, so that every colour drawn can be traced to its role.
QPalette testPalette()
{
    QPalette colors;
    colors.setColor(QPalette::Button, QColor(200, 200, 200));
    colors.setColor(QPalette::Light, QColor(250, 250, 250));
    colors.setColor(QPalette::Midlight, QColor(230, 230, 230));
    colors.setColor(QPalette::Dark, QColor(128, 128, 128));
    colors.setColor(QPalette::Shadow, QColor(64, 64, 64));
    colors.setColor(QPalette::Highlight, lineRed);
    return colors;
}

// The main window's bar.
void configureAsMainWindowBar(ProgressCyl &bar)
{
    bar.setPalette(testPalette());
    bar.resize(210, 20);
    // With both bevels None the bevel width still counts toward the inset: border 0 + 2 x 1 = 2 on
    // each side.
    bar.setBevelInner(Bevel::None);
    bar.setBevelOuter(Bevel::None);
    bar.setBevelWidth(1);
    bar.setBorderWidth(0);
    bar.setCylinderEffect(ProgressCyl::CylinderEffect::Medium);
    bar.setForeColor(QColor(0x00, 0x80, 0xFF));
    bar.setBackColor(QColor(0xDD, 0xE6, 0xEE));
    bar.setColor(background);
    bar.setBackBorderColor(Qt::black);
    bar.setForeLineColor(QPalette::Highlight);
    // Text is off so that the pixel checks see only the bar's shading.
    bar.setShowText(false);
    bar.setMin(0);
    bar.setMax(100);
    bar.setStep(1);
}

QImage rendered(ProgressCyl &bar)
{
    // render() paints the widget into the image without showing it. Any pixel left magenta was not
    // drawn.
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    bar.render(&image);
    return image;
}

// It rebuilds the colour from its RGB channels, so comparisons with opaque QColors ignore the
// pixel's alpha byte.
QColor rgb(QRgb pixel)
{
    return QColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

} // namespace

class TstProgressCyl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creationValues();
    void mainWindowBarGeometry();
    void mainWindowBarShading_data();
    void mainWindowBarShading();
    void fullBarStaysInsideItsFrame();
    void endLineAtMinimum();
    void lineColourFollowsThePalette();
    void verticalBarFillsFromTheBottom();
    void range_data();
    void range();
    void positionIsClamped_data();
    void positionIsClamped();
    void percentageRoundsHalfToEven_data();
    void percentageRoundsHalfToEven();
    void bevelChangeWithoutRoomIsUndone_data();
    void bevelChangeWithoutRoomIsUndone();
    void bevelEdgeColours_data();
    void bevelEdgeColours();
    void progressDoneOncePerArrival();
    void displayText();
    void colourFactors();
    void styleSettersRefuseZero_data();
    void styleSettersRefuseZero();
    void assigningAStyleCopiesItsValues();
    void verticalOrientationTurnsTheText();
    void resizingRecomputesTheGeometry();
    void invalidGeometryDrawsNothing();
    void textEffects();
    void emptyBevelsOnZeroInsetsStayInsideTheImage();
};

// The creation values that the later tests build on.
void TstProgressCyl::creationValues()
{
    ProgressCyl bar;
    QCOMPARE(bar.size(), QSize(150, 22));
    QCOMPARE(bar.font().family(), u"Arial"_s);
    QCOMPARE(bar.font().pointSize(), 9);
    QVERIFY(bar.font().bold());
    QCOMPARE(bar.fontColor(), QColor(Qt::black));
    QVERIFY(bar.backColor().isRole(QPalette::Button));
    QVERIFY(bar.bevelColor().isRole(QPalette::Button));
    QVERIFY(bar.color().isRole(QPalette::Button));
    QVERIFY(bar.fontShadowColor().isRole(QPalette::Button));
    QVERIFY(bar.foreLineColor().isRole(QPalette::Highlight));
    QVERIFY(bar.foreColor() == RoleOrColor(Qt::white));
    QVERIFY(bar.backBorderColor() == RoleOrColor(Qt::black));
    QCOMPARE(bar.bevelInner(), Bevel::Raised);
    QCOMPARE(bar.bevelOuter(), Bevel::Lowered);
    QCOMPARE(bar.bevelWidth(), 1);
    QCOMPARE(bar.borderWidth(), 2);
    QCOMPARE(bar.cylinderEffect(), ProgressCyl::CylinderEffect::Maximum);
    QCOMPARE(bar.fontEffect(), ProgressCyl::FontEffect::ShadowBottomRight);
    QCOMPARE(bar.fontOrientation(), ProgressCyl::FontOrientation::LeftToRight);
    QCOMPARE(bar.min(), 0);
    QCOMPARE(bar.max(), 100);
    QCOMPARE(bar.position(), 0);
    QCOMPARE(bar.orientation(), Qt::Horizontal);
    QVERIFY(bar.showText());
    QCOMPARE(bar.text(), u"%"_s);
    QCOMPARE(bar.textDone(), u"complete"_s);
    QCOMPARE(bar.step(), 1);
    QVERIFY(bar.stopAtMax());
    for (const PCColorStyle *style : {&bar.foreStyle(), &bar.backStyle()}) {
        QCOMPARE(style->intensityRGB(), 255);
        QCOMPARE(style->intensity(), 4.0f);
        QCOMPARE(style->intensityFactor(), -1.0f);
        QCOMPARE(style->rangeRGB(), 255);
        QCOMPARE(style->colorRGB(), 255);
        QCOMPARE(style->colorFactor(), -1.0f);
        QCOMPARE(style->lightAngle(), -3.0f);
    }
    // Bevel inset 1 + 2, bar inset 2 + 2 x 1; depth 255 over a 14-pixel bar.
    QCOMPARE(bar.innerBevelRect(), QRect(3, 3, 144, 16));
    QCOMPARE(bar.barRect(), QRect(4, 4, 142, 14));
    // With the creation palette's Maximum effect the depth is 255, which the 14-row bar divides
    // into steps of 18.
    QCOMPARE(bar.rowStep(), 255 / 14);
    QVERIFY(bar.geometryValid());
}

void TstProgressCyl::mainWindowBarGeometry()
{
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    // 210 - 2 x 2 = 206 wide and 20 - 2 x 2 = 16 tall.
    QCOMPARE(bar.barRect(), QRect(2, 2, 206, 16));
    // The Medium effect has depth 153 over 16 rows: 153 / 16 = 9. The column step is 0 because the
    // shading varies by row for a horizontal bar.
    QCOMPARE(bar.rowStep(), 9);
    QCOMPARE(bar.columnStep(), 0);
}

// The filled part of a full bar, at a column away from the frame. The bar's first row
// (index -5, blue 210) and last row (index 10, blue 165) lie under the black frame, so
// the frame is checked there and the shades on the rows inside it.
void TstProgressCyl::mainWindowBarShading_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("first row, under the frame") << 2 << QColor(Qt::black);
    // The blue channel is 255 - 9 x |index|: index -4 gives 219, index 9 gives 174, and the first
    // and last rows give 210 and 165.
    QTest::newRow("second row, index -4") << 3 << QColor(54, 137, 219);
    QTest::newRow("sixth row, index 0, brightest") << 7 << QColor(63, 159, 255);
    QTest::newRow("seventh row, index 1") << 8 << QColor(61, 154, 246);
    QTest::newRow("fifteenth row, index 9") << 16 << QColor(43, 109, 174);
    QTest::newRow("last row, under the frame") << 17 << QColor(Qt::black);
    QTest::newRow("above the bar") << 1 << background;
}

void TstProgressCyl::mainWindowBarShading()
{
    QFETCH(int, row);
    QFETCH(QColor, expected);
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    bar.setPosition(100);
    const QImage image = rendered(bar);
    // The same shade is expected at every column, from near the left frame to near the right.
    for (int column : {3, 50, 150, 206})
        QCOMPARE(rgb(image.pixel(column, row)), expected);
}

void TstProgressCyl::fullBarStaysInsideItsFrame()
{
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    bar.setPosition(100);
    // 208 is the bar's left 2 plus its whole width 206.
    QCOMPARE(bar.fillEdge(), 208);
    const QImage image = rendered(bar);
    QCOMPARE(rgb(image.pixel(207, 7)), QColor(Qt::black));
    // Column 207 is the frame's last column; from 208 on, only the control's background is drawn.
    QCOMPARE(rgb(image.pixel(208, 7)), background);
    QCOMPARE(rgb(image.pixel(209, 7)), background);
}

void TstProgressCyl::endLineAtMinimum()
{
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    bar.setPosition(0);
    QCOMPARE(bar.fillEdge(), 3);
    const QImage image = rendered(bar);
    // Row 7 has index 0 in both parts: the shade is 255 x k per channel.
    QCOMPARE(rgb(image.pixel(2, 7)), QColor(Qt::black));
    // The end line uses Highlight (red). Its zero channels have factor 0.25, and 255 x 0.25 =
    // 63.75, shown as 63.
    QCOMPARE(rgb(image.pixel(3, 7)), QColor(255, 63, 63));
    // The empty part takes the back colour (221, 230, 238), whose factors 0.9, about 0.926 and
    // 0.95 give 229, 236 and 242 at index 0.
    QCOMPARE(rgb(image.pixel(4, 7)), QColor(229, 236, 242));
    QCOMPARE(rgb(image.pixel(206, 7)), QColor(229, 236, 242));
}

void TstProgressCyl::lineColourFollowsThePalette()
{
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    QPalette colors = bar.palette();
    colors.setColor(QPalette::Highlight, QColor(0, 255, 0));
    bar.setPalette(colors);
    // The line colour is a palette role, so changing the palette changes its factors: the green
    // channel is now 1.
    QCOMPARE(bar.foreLineFactors()[1], 1.0);
    QCOMPARE(rgb(rendered(bar).pixel(3, 7)), QColor(63, 255, 63));
}

void TstProgressCyl::verticalBarFillsFromTheBottom()
{
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    bar.resize(20, 210);
    bar.setOrientation(Qt::Vertical);
    bar.setPosition(50);
    QCOMPARE(bar.columnStep(), 9);
    // The fill comes up from the bottom edge: 208 - 206 x 50 / 100 = 105.
    QCOMPARE(bar.fillEdge(), 105);
    const QImage image = rendered(bar);
    // Column 7 has index 0 in both parts.
    QCOMPARE(rgb(image.pixel(7, 104)), QColor(229, 236, 242));
    // Column 7 shows the back colour above the fill edge, the red end line on it, and the fore
    // colour below it.
    QCOMPARE(rgb(image.pixel(7, 105)), QColor(255, 63, 63));
    QCOMPARE(rgb(image.pixel(7, 106)), QColor(63, 159, 255));
    QCOMPARE(rgb(image.pixel(3, 150)), QColor(54, 137, 219));
}

void TstProgressCyl::range_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("setsMin");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expectedMin");
    QTest::addColumn<int>("expectedMax");
    QTest::addColumn<int>("expectedPosition");
    // Setting min up to max puts min one below max, 99, and the position is pulled up to it.
    QTest::newRow("min equal to max") << 40 << true << 100 << 99 << 100 << 99;
    // Setting max down to min puts max one above min, 1, and the position 40 is pulled down to it.
    QTest::newRow("max equal to min") << 40 << false << 0 << 0 << 1 << 1;
    QTest::newRow("min above max ignored") << 40 << true << 150 << 0 << 100 << 40;
    QTest::newRow("max below min ignored") << 40 << false << -5 << 0 << 100 << 40;
    QTest::newRow("min raises the position") << 20 << true << 50 << 50 << 100 << 50;
    QTest::newRow("max lowers the position") << 80 << false << 30 << 0 << 30 << 30;
    // Values that cross the other bound are ignored. A valid new bound moves the position only
    // when it lies outside the new range.
    QTest::newRow("min below the position") << 80 << true << 10 << 10 << 100 << 80;
}

void TstProgressCyl::range()
{
    QFETCH(int, position);
    QFETCH(bool, setsMin);
    QFETCH(int, value);
    ProgressCyl bar;
    bar.setPosition(position);
    if (setsMin)
        bar.setMin(value);
    else
        bar.setMax(value);
    QTEST(bar.min(), "expectedMin");
    QTEST(bar.max(), "expectedMax");
    QTEST(bar.position(), "expectedPosition");
}

void TstProgressCyl::positionIsClamped_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("below") << -10 << 10;
    QTest::newRow("inside") << 33 << 33;
    QTest::newRow("above") << 500 << 60;
}

void TstProgressCyl::positionIsClamped()
{
    QFETCH(int, value);
    ProgressCyl bar;
    bar.setMax(60);
    bar.setMin(10);
    bar.setPosition(value);
    QTEST(bar.position(), "expected");
}

void TstProgressCyl::percentageRoundsHalfToEven_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");
    // With max 8 the exact halves round to the even neighbour: 12.5 gives 12, 37.5 gives 38, 62.5
    // gives 62.
    QTest::newRow("12.5") << 1 << 12;
    QTest::newRow("37.5") << 3 << 38;
    QTest::newRow("62.5") << 5 << 62;
    QTest::newRow("100") << 8 << 100;
}

void TstProgressCyl::percentageRoundsHalfToEven()
{
    QFETCH(int, position);
    ProgressCyl bar;
    bar.setMax(8);
    bar.setPosition(position);
    QTEST(bar.percentage(), "expected");
}

void TstProgressCyl::bevelChangeWithoutRoomIsUndone_data()
{
    // The bar at creation: 150 x 22, bevel width 1, border width 2.
    QTest::addColumn<bool>("setsBevel");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expectedBevel");
    QTest::addColumn<int>("expectedBorder");
    // The inset per side is border + 2 x bevel width. Border 9 gives 11, leaving 22 - 22 = 0 rows,
    // so it is undone; border 8 gives 10, leaving 2 rows.
    QTest::newRow("border leaving no bar") << false << 9 << 1 << 2;
    QTest::newRow("border leaving two rows") << false << 8 << 1 << 8;
    // Bevel 5 gives 2 + 10 = 12 per side, which is too much; bevel 4 gives 10, leaving 2 rows, and
    // is kept.
    QTest::newRow("bevel leaving no bar") << true << 5 << 1 << 2;
    QTest::newRow("bevel leaving two rows") << true << 4 << 4 << 2;
}

void TstProgressCyl::bevelChangeWithoutRoomIsUndone()
{
    QFETCH(bool, setsBevel);
    QFETCH(int, value);
    ProgressCyl bar;
    if (setsBevel)
        bar.setBevelWidth(value);
    else
        bar.setBorderWidth(value);
    QTEST(bar.bevelWidth(), "expectedBevel");
    QTEST(bar.borderWidth(), "expectedBorder");
    QVERIFY(bar.geometryValid());
    QVERIFY(!bar.barRect().isEmpty());
}

void TstProgressCyl::bevelEdgeColours_data()
{
    // Colours of testPalette(): Light 250, Midlight 230, Dark 128, Shadow 64.
    const QColor light(250, 250, 250), midlight(230, 230, 230), dark(128, 128, 128), shadow(64, 64, 64);
    // With a colour of its own, each edge is that colour with 0x40 added (up) or taken away (down)
    // on every channel.
    const QColor up(0xC0, 0xC0, 0xC0), down(0x40, 0x40, 0x40);
    QTest::addColumn<Bevel>("inner");
    QTest::addColumn<Bevel>("outer");
    QTest::addColumn<int>("border");
    QTest::addColumn<QColor>("bevelColor"); // invalid: the button face role
    QTest::addColumn<QColor>("outerTopLeft");
    QTest::addColumn<QColor>("outerBottomRight");
    QTest::addColumn<QColor>("innerTopLeft");
    QTest::addColumn<QColor>("innerBottomRight");
    QTest::newRow("creation") << Bevel::Raised << Bevel::Lowered << 2 << QColor()
                              << dark << light << light << dark;
    QTest::newRow("both lowered, no border") << Bevel::Lowered << Bevel::Lowered << 0 << QColor()
                                             << dark << light << shadow << midlight;
    QTest::newRow("both lowered, border") << Bevel::Lowered << Bevel::Lowered << 2 << QColor()
                                          << dark << light << dark << light;
    QTest::newRow("both raised, no border") << Bevel::Raised << Bevel::Raised << 0 << QColor()
                                            << light << shadow << midlight << dark;
    QTest::newRow("both raised, border") << Bevel::Raised << Bevel::Raised << 2 << QColor()
                                         << light << dark << light << dark;
    // The two bevels adjoin here, so the inner ring's corner pixels show the inner bevel's
    // colours.
    QTest::newRow("own colour") << Bevel::Lowered << Bevel::Raised << 0 << QColor(0x80, 0x80, 0x80)
                                << up << down << down << up;
    // Each channel is clamped to 0..255: 0xF0 + 0x40 gives 0xFF, and 0x20 - 0x40 gives 0.
    QTest::newRow("own colour clamped") << Bevel::Raised << Bevel::Lowered << 2 << QColor(0xF0, 0x20, 0x80)
                                        << QColor(0xB0, 0, 0x40) << QColor(0xFF, 0x60, 0xC0)
                                        << QColor(0xFF, 0x60, 0xC0) << QColor(0xB0, 0, 0x40);
}

void TstProgressCyl::bevelEdgeColours()
{
    QFETCH(Bevel, inner);
    QFETCH(Bevel, outer);
    QFETCH(int, border);
    QFETCH(QColor, bevelColor);
    ProgressCyl bar;
    bar.setPalette(testPalette());
    bar.setBevelInner(inner);
    bar.setBevelOuter(outer);
    bar.setBorderWidth(border);
    if (bevelColor.isValid())
        bar.setBevelColor(bevelColor);
    const QImage image = rendered(bar);
    const QRect innerRect = bar.innerBevelRect();
    // (0, 0) and (149, 21) are the outer corners of the 150 x 22 control; the inner corners come
    // from innerBevelRect().
    QTEST(rgb(image.pixel(0, 0)), "outerTopLeft");
    QTEST(rgb(image.pixel(149, 21)), "outerBottomRight");
    QTEST(rgb(image.pixel(innerRect.topLeft())), "innerTopLeft");
    QTEST(rgb(image.pixel(innerRect.bottomRight())), "innerBottomRight");
}

void TstProgressCyl::progressDoneOncePerArrival()
{
    ProgressCyl bar;
    // The signal carries the bar itself as its argument.
    QSignalSpy done(&bar, &ProgressCyl::progressDone);
    bar.setPosition(99);
    QCOMPARE(done.count(), 0);
    bar.setPosition(100);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).value<ProgressCyl *>(), &bar);
    // Staying at max, or asking for more (250 is clamped to 100), is not a new arrival.
    bar.setPosition(100);
    bar.setPosition(250);
    QCOMPARE(done.count(), 1);
    // After leaving max, reaching it again emits once more.
    bar.setPosition(50);
    bar.setPosition(100);
    QCOMPARE(done.count(), 2);
}

void TstProgressCyl::displayText()
{
    ProgressCyl bar;
    bar.setPosition(42);
    // The shown text is the percentage followed by text(), which is "%" at creation.
    QCOMPARE(bar.displayText(), u"42%"_s);
    bar.setPosition(100);
    QCOMPARE(bar.displayText(), u"complete"_s);
    // With an empty textDone, a full bar shows the percentage like any other position.
    bar.setTextDone(QString());
    QCOMPARE(bar.displayText(), u"100%"_s);
    bar.setText(u" pct"_s);
    QCOMPARE(bar.displayText(), u"100 pct"_s);
}

void TstProgressCyl::colourFactors()
{
    ProgressCyl bar;
    // White: every channel's factor is (255 + 3 x 255) / 1020 = 1.
    QCOMPARE(bar.foreFactors(), (ProgressCyl::ChannelFactors{1.0, 1.0, 1.0}));
    bar.setBackColor(QColor(0, 0x80, 0xDD));
    const ProgressCyl::ChannelFactors back = bar.backFactors();
    // With the creation style a channel c has factor (255 + 3c) / 1020: 0 gives 0.25 and 0xDD
    // (221) gives 918 / 1020 = 0.9.
    QCOMPARE(back[0], 0.25);
    QCOMPARE(back[1], (255 + 3 * 128) / 1020.0);
    QCOMPARE(back[2], 0.9);
}

void TstProgressCyl::styleSettersRefuseZero_data()
{
    QTest::addColumn<int>("setter");
    QTest::newRow("Intensity") << 0;
    QTest::newRow("RangeRGB") << 1;
    QTest::newRow("LightAngle") << 2;
}

void TstProgressCyl::styleSettersRefuseZero()
{
    QFETCH(int, setter);
    ProgressCyl bar;
    bar.setForeColor(QColor(0, 0x80, 0xFF));
    bar.setForeLineColor(QColor(0, 0x80, 0xFF));
    PCColorStyle &style = bar.foreStyle();
    // Fore and fore line share one colour, so both factor sets start equal and both must change
    // with the style.
    const ProgressCyl::ChannelFactors before = bar.foreFactors();
    const auto set = [&](float value) {
        switch (setter) {
        case 0: style.setIntensity(value); break;
        case 1: style.setRangeRGB(int(value)); break;
        default: style.setLightAngle(value); break;
        }
    };
    set(0);
    QCOMPARE(style.intensity(), 4.0f);
    QCOMPARE(style.rangeRGB(), 255);
    QCOMPARE(style.lightAngle(), -3.0f);
    // A refused zero must also leave the factors as they were.
    QCOMPARE(bar.foreFactors(), before);

    // A value that is not refused recomputes the factors of both parts the style shades.
    set(2);
    switch (setter) {
    case 0: // ((c x -1 + 255) / 2 + c) / 255 = (255 + c) / 510
        QCOMPARE(bar.foreFactors()[0], 0.5);
        QCOMPARE(bar.foreLineFactors()[0], 0.5);
        break;
    case 1: // ((255 - c) / 4 + c) / 2
        QCOMPARE(bar.foreFactors()[0], 31.875);
        QCOMPARE(bar.foreLineFactors()[0], 31.875);
        break;
    default:
        // The light angle is stored, but the factors do not depend on it.
        QCOMPARE(style.lightAngle(), 2.0f);
        QCOMPARE(bar.foreFactors(), before);
        break;
    }
}

void TstProgressCyl::assigningAStyleCopiesItsValues()
{
    ProgressCyl source;
    source.foreStyle().setIntensityRGB(100);
    source.foreStyle().setIntensity(2.5f);
    source.foreStyle().setIntensityFactor(-0.5f);
    source.foreStyle().setRangeRGB(300);
    source.foreStyle().setColorRGB(200);
    source.foreStyle().setColorFactor(-2.0f);
    source.foreStyle().setLightAngle(-4.0f);

    ProgressCyl bar;
    bar.setBackColor(Qt::white);
    // The source's values are copied into the back style; the bar's own fore style keeps its
    // creation values.
    bar.setBackStyle(source.foreStyle());
    const PCColorStyle &copy = bar.backStyle();
    QCOMPARE(copy.intensityRGB(), 100);
    QCOMPARE(copy.intensity(), 2.5f);
    QCOMPARE(copy.intensityFactor(), -0.5f);
    QCOMPARE(copy.rangeRGB(), 300);
    QCOMPARE(copy.colorRGB(), 200);
    QCOMPARE(copy.colorFactor(), -2.0f);
    QCOMPARE(copy.lightAngle(), -4.0f);
    // ((255 x -0.5 + 100) / 2.5 + 255) / 300
    QCOMPARE(bar.backFactors()[0], ((255 * -0.5 + 100) / 2.5 + 255) / 300);
    // Changing the source's fore style did not touch this bar's fore style.
    QCOMPARE(bar.foreStyle().intensityRGB(), 255);
}

void TstProgressCyl::verticalOrientationTurnsTheText()
{
    ProgressCyl bar;
    bar.setOrientation(Qt::Vertical);
    // Turning vertical also turns the text to read bottom to top.
    QCOMPARE(bar.fontOrientation(), ProgressCyl::FontOrientation::BottomToTop);
    bar.setFontOrientation(ProgressCyl::FontOrientation::TopToBottom);
    bar.setOrientation(Qt::Horizontal);
    // Turning back to horizontal resets the text direction, even after TopToBottom was chosen.
    QCOMPARE(bar.fontOrientation(), ProgressCyl::FontOrientation::LeftToRight);
}

void TstProgressCyl::resizingRecomputesTheGeometry()
{
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    bar.setPosition(50);
    bar.resize(300, 30);
    // The bar is rendered once before the geometry is read.
    rendered(bar);
    QCOMPARE(bar.barRect(), QRect(2, 2, 296, 26));
    // 300 x 30 less 2 on each side gives a 296 x 26 bar; depth 153 over 26 rows is a step of 5.
    QCOMPARE(bar.rowStep(), 153 / 26);
    // 300 x 50 / 100 + 4 - 2
    QCOMPARE(bar.fillEdge(), 150);
}

void TstProgressCyl::invalidGeometryDrawsNothing()
{
    ProgressCyl bar;
    // The creation insets of 4 on each side leave no room in 6 x 6, so the geometry is invalid.
    bar.resize(6, 6);
    QImage image = rendered(bar);
    QVERIFY(!bar.geometryValid());
    QCOMPARE(image.pixel(3, 3), QColor(Qt::magenta).rgb());
    // Growing again makes room for the bar.
    bar.resize(60, 20);
    image = rendered(bar);
    QVERIFY(bar.geometryValid());
    // In the 60 x 20 control the bar starts at (4, 4), where the black back border is drawn.
    QCOMPARE(rgb(image.pixel(4, 4)), QColor(Qt::black));
}

void TstProgressCyl::textEffects()
{
    ProgressCyl bar;
    configureAsMainWindowBar(bar);
    bar.setPosition(50);
    const QImage plain = rendered(bar);
    bar.setShowText(true);

    bar.setFontEffect(ProgressCyl::FontEffect::Invert);
    const QImage inverted = rendered(bar);
    int invertedPixels = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            // Flipping all three RGB channels gives an XOR of 0x00FFFFFF; the alpha byte is 0xFF
            // in both images.
            if ((inverted.pixel(x, y) ^ plain.pixel(x, y)) == 0x00FFFFFF)
                ++invertedPixels;
        }
    }
    QVERIFY(invertedPixels > 10);
    // Away from the centred text nothing changes.
    QCOMPARE(inverted.pixel(10, 7), plain.pixel(10, 7));

    // An odd colour that no other part of the bar uses, so finding it proves the shadow was drawn.
    const QColor shadowColor(1, 2, 3);
    bar.setFontShadowColor(shadowColor);
    bar.setFontEffect(ProgressCyl::FontEffect::ShadowBottomRight);
    const QImage shadowed = rendered(bar);
    bool shadowSeen = false;
    bool textSeen = false;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            shadowSeen = shadowSeen || rgb(shadowed.pixel(x, y)) == shadowColor;
            textSeen = textSeen || rgb(shadowed.pixel(x, y)) == QColor(Qt::black);
        }
    }
    QVERIFY(shadowSeen);
    QVERIFY(textSeen);
    // The shadow, like the inverted text, changes nothing away from the centre.
    QCOMPARE(shadowed.pixel(10, 7), plain.pixel(10, 7));
}

void TstProgressCyl::emptyBevelsOnZeroInsetsStayInsideTheImage()
{
    // With no bevel and no border the bar is the whole control; a full horizontal bar and
    // an empty vertical one put the fill edge one pixel outside it.
    ProgressCyl bar;
    bar.setBevelInner(Bevel::None);
    bar.setBevelOuter(Bevel::None);
    bar.setBorderWidth(0);
    bar.setBevelWidth(0);
    bar.setBackBorderColor(QColor(Qt::black));
    bar.setPosition(100);
    QCOMPARE(bar.fillEdge(), bar.width());
    // Row 7 has index 0: the white filled part at full brightness up to the frame.
    QCOMPARE(rgb(rendered(bar).pixel(148, 7)), QColor(Qt::white));
    bar.setOrientation(Qt::Vertical);
    bar.setPosition(0);
    QCOMPARE(bar.fillEdge(), bar.height());
    // Only the empty part is drawn, the same shade on every row of a column.
    const QImage image = rendered(bar);
    // Pixel (20, 1) is not white, so the empty part is drawn even at the very top of the control.
    QVERIFY(rgb(image.pixel(20, 1)) != QColor(Qt::white));
    QCOMPARE(image.pixel(20, 20), image.pixel(20, 1));
}

QTEST_MAIN(TstProgressCyl)
#include "tst_progresscyl.moc"
