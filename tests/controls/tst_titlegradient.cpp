/*
 * Checks the title gradient drawn from a base colour: titleGradient returns an RGB888 image of the
 * asked size whose top-left pixel is a fixed near-white and whose colours lean towards the base
 * further from that corner. paintTitleGradient must show the same pixels on a label at the label's
 * size. The expected colours are exact values for one panel base, so any change to the blend shows
 * up here.
 */
#include "controls/titlegradient.h"

#include <QLabel>
#include <QTest>

#include <cstdlib>

class TstTitleGradient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titlePanelPixels_data();
    void titlePanelPixels();
    void cornerIsNearWhiteWhateverTheBase_data();
    void cornerIsNearWhiteWhateverTheBase();
    void paintsTheLabelAtItsSize();
};

void TstTitleGradient::titlePanelPixels_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    // 240, 245, 250 is the fixed corner 0xF0, 0xF5, 0xFA, the same for every base as the next test
    // checks; the other rows hold the blend for base 0xB0, 0xBE, 0xDF.
    QTest::newRow("top-left") << QPoint(0, 0) << QColor(240, 245, 250);
    QTest::newRow("top-right") << QPoint(199, 0) << QColor(177, 190, 223);
    QTest::newRow("bottom-left") << QPoint(0, 27) << QColor(180, 193, 225);
    QTest::newRow("middle") << QPoint(100, 14) << QColor(208, 218, 236);
}

void TstTitleGradient::titlePanelPixels()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    const QImage image = titleGradient(QColor(0xB0, 0xBE, 0xDF), QSize(200, 28));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QCOMPARE(image.size(), QSize(200, 28));
    QCOMPARE(image.pixelColor(at), expected);
}

void TstTitleGradient::cornerIsNearWhiteWhateverTheBase_data()
{
    QTest::addColumn<QColor>("base");
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("panel") << QColor(0xDC, 0xE3, 0xF1);
    QTest::newRow("white") << QColor(Qt::white);
}

void TstTitleGradient::cornerIsNearWhiteWhateverTheBase()
{
    QFETCH(QColor, base);
    const QImage image = titleGradient(base, QSize(50, 10));
    QCOMPARE(image.pixelColor(0, 0), QColor(0xF0, 0xF5, 0xFA));
    // The far corner never reaches the base exactly but leans towards it.
    const QColor far = image.pixelColor(49, 9);
    // Only red is checked: with a black base the far red must be below 240, with white above it,
    // and with the panel base 0xDC within 20 of 220.
    QVERIFY(std::abs(far.red() - base.red()) < std::abs(0xF0 - base.red()));
}

void TstTitleGradient::paintsTheLabelAtItsSize()
{
    QLabel label;
    label.resize(200, 28);
    paintTitleGradient(QColor(0xB0, 0xBE, 0xDF), &label);
    const QImage shown = label.pixmap().toImage();
    QCOMPARE(shown.size(), QSize(200, 28));
    QCOMPARE(shown.pixelColor(199, 0), QColor(177, 190, 223));
    QCOMPARE(shown.pixelColor(100, 14), QColor(208, 218, 236));
}

QTEST_MAIN(TstTitleGradient)
#include "tst_titlegradient.moc"
