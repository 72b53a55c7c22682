/*
 * Tests the ImageBt image button by pixel colour. Each test builds a Fixture: a window filled with
 * its own colour, holding one button at (10, 10). The test then sets solid-colour pictures and
 * drives hover and press. Hover comes from synthetic enter and leave events, and presses, moves
 * and releases from QTest mouse calls. It then grabs the window and reads pixels. Because every
 * picture and the parent each have a distinct colour, one pixel tells which picture is drawn, or
 * that none is. The data-driven tests take their rows through QFETCH.
 */
#include "controls/imagebt.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Magenta differs from all four picture colours, so a pixel in this colour means the button drew
// nothing there and the parent's background shows through.
const QColor parentColor(255, 0, 255);
const QColor normColor(Qt::red);
const QColor overColor(Qt::green);
const QColor presColor(Qt::blue);
const QColor disaColor(Qt::gray);

// The default 21 x 21 matches the Fixture's default button size, so a default picture covers the
// whole button.
QPixmap solid(const QColor &color, const QSize &size = QSize(21, 21))
{
    QPixmap picture(size);
    picture.fill(color);
    return picture;
}

// A window in a colour of its own holding one button at (10, 10).
struct Fixture
{
    QWidget window;
    ImageBt *button;

    explicit Fixture(const QSize &buttonSize = QSize(21, 21))
    {
        // The window gets a palette of its own so that its background is parentColor rather than
        // the style's window colour.
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, parentColor);
        window.setPalette(colors);
        // Without auto-fill the window would not paint its palette colour, and grabbed pixels
        // around the picture would not be parentColor.
        window.setAutoFillBackground(true);
        window.resize(60, 60);
        // The window is the parent and deletes the button with itself, so the raw pointer is never
        // freed by hand.
        button = new ImageBt(&window, buttonSize);
        button->move(10, 10);
        window.show();
    }

    // The point is in button coordinates and is shifted by the button's position in the window.
    // Each call grabs anew, so the result follows the current hover and press state.
    QColor shownAt(const QPoint &inButton)
    {
        return window.grab().toImage().pixelColor(button->pos() + inButton);
    }
    // For the default 21 x 21 button this reads pixel (10, 10).
    QColor shownInMiddle() { return shownAt(QPoint(button->width() / 2, button->height() / 2)); }

    // Hover is faked with a QEnterEvent sent straight to the button at its local (5, 5), so the
    // result does not depend on where the real pointer is.
    void enter()
    {
        const QPointF at(5, 5);
        QEnterEvent event(at, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &event);
    }
    // A bare Leave event is enough to end the hover that enter() started.
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }
};

} // namespace

class TstImageBt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeAtCreation_data();
    void sizeAtCreation();
    void pictureForState_data();
    void pictureForState();
    void disabledButtonIgnoresEntering();
    void smallerPictureIsCentredOverTheParent();
    void pictureOfAnotherSizeIsScaledToNormal();
    void noPictureDrawsNothing();
    void auxiliaryPicturesAreNeverDrawn();
    void leavingWhilePressedAndComingBack();
    void movingOutWhileHeld();
    void clickOnlyWhenReleasedOverTheButton_data();
    void clickOnlyWhenReleasedOverTheButton();
    void transparentDropsTheBottomLeftColour();
};

// Creating without a size gives 23 x 23. A zero width or height is replaced by 23 on its own, and
// the other side is kept.
void TstImageBt::sizeAtCreation_data()
{
    QTest::addColumn<QSize>("given");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("no size") << QSize() << QSize(23, 23);
    QTest::newRow("title button") << QSize(21, 21) << QSize(21, 21);
    QTest::newRow("no height") << QSize(30, 0) << QSize(30, 23);
    QTest::newRow("no width") << QSize(0, 12) << QSize(23, 12);
}

void TstImageBt::sizeAtCreation()
{
    QFETCH(QSize, given);
    QFETCH(QSize, expected);
    QWidget parent;
    // An invalid QSize selects the one-argument constructor, so the default size path is tested
    // and not the sized one.
    const ImageBt *button = given == QSize() ? new ImageBt(&parent) : new ImageBt(&parent, given);
    QCOMPARE(button->size(), expected);
}

// Each picture is a distinct solid colour, so the middle pixel tells which one is drawn.
void TstImageBt::pictureForState_data()
{
    QTest::addColumn<QStringList>("pictures"); // which of norm, over, pres, disa are set
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("press");
    QTest::addColumn<QColor>("expected");

    const QStringList all{u"norm"_s, u"over"_s, u"pres"_s, u"disa"_s};
    const QStringList normOnly{u"norm"_s};
    const QStringList normOver{u"norm"_s, u"over"_s};
    QTest::newRow("normal") << all << true << false << false << normColor;
    QTest::newRow("hover") << all << true << true << false << overColor;
    QTest::newRow("pressed") << all << true << true << true << presColor;
    QTest::newRow("disabled") << all << false << false << false << disaColor;
    // These rows check the fallbacks: hover without an over picture shows norm, and a press
    // without a pres picture shows over, or norm when over is missing too.
    QTest::newRow("hover without over") << normOnly << true << true << false << normColor;
    QTest::newRow("pressed without pres") << normOver << true << true << true << overColor;
    QTest::newRow("pressed with norm only") << normOnly << true << true << true << normColor;
    QTest::newRow("disabled without disa") << normOver << false << false << false << normColor;
    // Pressing without entering first must not count, so pressed() stays false and norm is shown.
    QTest::newRow("press without hover") << all << true << false << true << normColor;
}

void TstImageBt::pictureForState()
{
    QFETCH(QStringList, pictures);
    QFETCH(bool, enabled);
    QFETCH(bool, hover);
    QFETCH(bool, press);
    QFETCH(QColor, expected);

    Fixture f;
    if (pictures.contains(u"norm"_s))
        f.button->setPictNorm(solid(normColor));
    if (pictures.contains(u"over"_s))
        f.button->setPictOver(solid(overColor));
    if (pictures.contains(u"pres"_s))
        f.button->setPictPres(solid(presColor));
    if (pictures.contains(u"disa"_s))
        f.button->setPictDisa(solid(disaColor));
    // Enabling is set before hover and press, so the disabled rows test a button that was disabled
    // before any input.
    f.button->setEnabled(enabled);
    if (hover)
        f.enter();
    if (press)
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    // pressed() is expected only when the press follows an enter.
    QCOMPARE(f.button->pressed(), hover && press);
    QCOMPARE(f.shownInMiddle(), expected);
}

// Entering while disabled must leave mouseIn false. Otherwise enabling later would show the over
// picture without a fresh enter.
void TstImageBt::disabledButtonIgnoresEntering()
{
    Fixture f;
    f.button->setPictNorm(solid(normColor));
    f.button->setPictOver(solid(overColor));
    f.button->setEnabled(false);
    f.enter();
    QVERIFY(!f.button->mouseIn());
    f.button->setEnabled(true);
    QCOMPARE(f.shownInMiddle(), normColor);
}

void TstImageBt::smallerPictureIsCentredOverTheParent()
{
    // A 21 x 21 button with a 10 x 6 picture: left = 11 / 2 = 5, top = 15 / 2 = 7.
    Fixture f;
    f.button->setPictNorm(solid(normColor, QSize(10, 6)));
    const QImage shown = f.window.grab().toImage();
    const QPoint origin = f.button->pos();
    QCOMPARE(shown.pixelColor(origin + QPoint(5, 7)), normColor);
    QCOMPARE(shown.pixelColor(origin + QPoint(14, 12)), normColor);
    // These four pixels lie one step left, right, above and below the 10 x 6 picture, so they show
    // that nothing is drawn beyond it.
    QCOMPARE(shown.pixelColor(origin + QPoint(4, 7)), parentColor);
    QCOMPARE(shown.pixelColor(origin + QPoint(15, 12)), parentColor);
    QCOMPARE(shown.pixelColor(origin + QPoint(5, 6)), parentColor);
    QCOMPARE(shown.pixelColor(origin + QPoint(14, 13)), parentColor);
}

void TstImageBt::pictureOfAnotherSizeIsScaledToNormal()
{
    Fixture f;
    // The 10 x 10 normal picture is centred at (21 - 10) / 2 = 5, so it covers 5..14 on both axes.
    // The 4 x 4 over picture must be stretched over that square.
    f.button->setPictNorm(solid(normColor, QSize(10, 10)));
    f.button->setPictOver(solid(overColor, QSize(4, 4)));
    f.enter();
    // The hover picture fills the normal picture's 10 x 10 square at (5, 5), no more.
    QCOMPARE(f.shownAt(QPoint(5, 5)), overColor);
    QCOMPARE(f.shownAt(QPoint(14, 14)), overColor);
    QCOMPARE(f.shownAt(QPoint(15, 15)), parentColor);
}

// With no pictures set nothing is painted, neither at rest nor on hover.
void TstImageBt::noPictureDrawsNothing()
{
    Fixture f;
    QCOMPARE(f.shownInMiddle(), parentColor);
    f.enter();
    QCOMPARE(f.shownInMiddle(), parentColor);
}

// Slots 1 to 8 store pictures that imgAux returns, but none of them replaces norm on screen, even
// on hover.
void TstImageBt::auxiliaryPicturesAreNeverDrawn()
{
    Fixture f;
    f.button->setPictNorm(solid(normColor));
    for (int i = 1; i <= 8; ++i)
        f.button->setImgAux(i, solid(overColor));
    QCOMPARE(f.button->imgAux(8).toImage().pixelColor(0, 0), overColor);
    // Index 9 is past the eight stored slots and yields a null pixmap.
    QVERIFY(f.button->imgAux(9).isNull());
    QCOMPARE(f.shownInMiddle(), normColor);
    f.enter();
    QCOMPARE(f.shownInMiddle(), normColor);
}

void TstImageBt::leavingWhilePressedAndComingBack()
{
    Fixture f;
    f.button->setPictNorm(solid(normColor));
    f.button->setPictOver(solid(overColor));
    f.button->setPictPres(solid(presColor));
    f.enter();
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.shownInMiddle(), presColor);
    f.leave();
    // Leaving while held shows norm, but the button stays pressed: re-entering brings back pres
    // without a new press.
    QCOMPARE(f.shownInMiddle(), normColor);
    f.enter();
    QCOMPARE(f.shownInMiddle(), presColor);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!f.button->pressed());
    // Released while still inside, the button is no longer pressed but still hovered, so over is
    // shown.
    QCOMPARE(f.shownInMiddle(), overColor);
}

// While the button is held the mouse stays with it and no leave arrives: the moves tell.
void TstImageBt::movingOutWhileHeld()
{
    Fixture f;
    f.button->setPictNorm(solid(normColor));
    f.button->setPictOver(solid(overColor));
    f.button->setPictPres(solid(presColor));
    f.enter();
    QSignalSpy clicked(f.button, &ImageBt::clicked);
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.shownInMiddle(), presColor);
    // x = 40 is beyond the 21-pixel width, so the move alone is taken as being outside.
    QTest::mouseMove(f.button, QPoint(40, 5));
    QCOMPARE(f.shownInMiddle(), normColor);
    QTest::mouseMove(f.button, QPoint(6, 6));
    QCOMPARE(f.shownInMiddle(), presColor);
    QTest::mouseMove(f.button, QPoint(40, 5));
    // Releasing outside ends the press without a click and leaves norm showing.
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(40, 5));
    QCOMPARE(f.shownInMiddle(), normColor);
    QCOMPARE(clicked.count(), 0);
}

void TstImageBt::clickOnlyWhenReleasedOverTheButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("releasedAt");
    QTest::addColumn<int>("clicks");
    // A click needs the left button released within 0..20 on both axes. (21, 5) is one past the
    // right edge, (5, -1) one above the top, and the right button never clicks.
    QTest::newRow("left, over the button") << Qt::LeftButton << QPoint(20, 20) << 1;
    QTest::newRow("left, beside the button") << Qt::LeftButton << QPoint(21, 5) << 0;
    QTest::newRow("left, above the button") << Qt::LeftButton << QPoint(5, -1) << 0;
    QTest::newRow("right, over the button") << Qt::RightButton << QPoint(5, 5) << 0;
}

void TstImageBt::clickOnlyWhenReleasedOverTheButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releasedAt);
    QFETCH(int, clicks);
    Fixture f;
    f.button->setPictNorm(solid(normColor));
    QSignalSpy clicked(f.button, &ImageBt::clicked);
    f.enter();
    QTest::mousePress(f.button, button, {}, QPoint(5, 5));
    QTest::mouseRelease(f.button, button, {}, releasedAt);
    QCOMPARE(clicked.count(), clicks);
    // The press state is cleared after any release, even one that gives no click or comes from the
    // right button.
    QVERIFY(!f.button->pressed());
}

void TstImageBt::transparentDropsTheBottomLeftColour()
{
    // Normal picture: blue with a red bottom-left pixel and a red middle.
    QImage picture(21, 21, QImage::Format_RGB32);
    picture.fill(presColor);
    picture.setPixelColor(0, 20, normColor);
    picture.setPixelColor(10, 10, normColor);

    Fixture f;
    f.button->setPictNorm(QPixmap::fromImage(picture));
    QCOMPARE(f.shownInMiddle(), normColor);
    f.button->setTransparent(true);
    // With transparency on, pixels of the bottom-left pixel's colour (red) are not drawn, so the
    // red middle and the corner show the parent.
    QCOMPARE(f.shownInMiddle(), parentColor);
    QCOMPARE(f.shownAt(QPoint(0, 20)), parentColor);
    // Pixels of other colours are still drawn.
    QCOMPARE(f.shownAt(QPoint(3, 3)), presColor);
    f.button->setTransparent(false);
    QCOMPARE(f.shownInMiddle(), normColor);
}

// QTEST_MAIN creates the QApplication the widgets need. The .moc include is required because the
// Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TstImageBt)
#include "tst_imagebt.moc"
