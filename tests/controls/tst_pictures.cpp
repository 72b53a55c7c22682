/*
 * Tests the Pictures module, which hands out a pixmap for each Picture value, plus icons and
 * indexed lists built from those pixmaps. Helpers list every enum key through QMetaEnum and turn
 * pixmaps into ARGB32 images at ratio 1 for comparison. Other helpers measure saturation, count
 * colours and check opacity. The tests check picture sizes and that repeated calls return the same
 * cached pixmap (equal cacheKey). They also check the greyed disabled icons, the selected folder
 * faces, null results for indices outside the sets and the three title-button faces.
 */
#include "controls/pictures.h"

#include <QImage>
#include <QMetaEnum>
#include <QSet>
#include <QtTest>

using Pictures::Picture;

namespace {

// It walks keyCount() and value(i), so a value added to the enum is tested with no change here.
// QMetaEnum::fromType requires Picture to be registered with Q_ENUM.
QList<Picture> allPictures()
{
    const QMetaEnum meta = QMetaEnum::fromType<Picture>();
    QList<Picture> pictures;
    for (int i = 0; i < meta.keyCount(); ++i)
        pictures.append(static_cast<Picture>(meta.value(i)));
    return pictures;
}

// Only these three pictures are 21 x 21; every other picture is expected at 16 x 16.
bool isTitleButton(Picture picture)
{
    return picture == Picture::Minimize || picture == Picture::Exit || picture == Picture::Close;
}

QImage imageOf(const QPixmap &pixmap)
{
    // A single format and a ratio of 1 make images from different sources compare by their pixels.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// The icon's picture at the device size of the given picture, unscaled at any screen ratio.
QImage iconImage(const QIcon &icon, Picture sizedLike, QIcon::Mode mode)
{
    // The pixel size of the Pictures pixmap is requested at ratio 1.0, so the icon's image has the
    // same dimensions as imageOf() of that pixmap.
    return imageOf(icon.pixmap(Pictures::pixmap(sizedLike).size(), 1.0, mode));
}

// Mean HSV saturation of the visible pixels, weighted by their opacity.
double meanSaturation(const QImage &image)
{
    // Weighting by alpha keeps transparent pixels from pulling the mean toward zero. For example,
    // an opaque red pixel (saturation 1) and a half-transparent grey one give 1 / 1.5, about 0.67.
    double weighted = 0;
    double weights = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            weighted += pixel.hsvSaturationF() * pixel.alphaF();
            weights += pixel.alphaF();
        }
    }
    // A fully transparent image has zero total weight and yields 0 instead of dividing by zero.
    return weights > 0 ? weighted / weights : 0;
}

// Colours are counted as whole ARGB values, so two pixels differing only in alpha count as two.
int distinctColours(const QPixmap &pixmap)
{
    const QImage image = imageOf(pixmap);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// It stops at the first pixel with alpha below 255.
bool isOpaque(const QPixmap &pixmap)
{
    const QImage image = imageOf(pixmap);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// Each pair is compared once (j > i). On a failure QVERIFY2 records it and returns from this
// helper, so the remaining pairs are skipped.
void pairwiseDistinct(const QList<QPixmap> &pictures)
{
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
            QVERIFY2(imageOf(pictures[i]) != imageOf(pictures[j]),
                     qPrintable(QStringLiteral("pictures %1 and %2 are the same").arg(i).arg(j)));
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPicture_data();
    void everyPicture();
    void commandIconGreysOutWhenDisabled_data();
    void commandIconGreysOutWhenDisabled();
    void imageListsHoldDistinctPictures();
    void folderIconShowsSelectedPictureWhenSelected_data();
    void folderIconShowsSelectedPictureWhenSelected();
    void requestsOutsideTheSetsGiveNothing();
    void titleButtonsHaveThreeOpaqueFaces_data();
    void titleButtonsHaveThreeOpaqueFaces();
};

void TestPictures::everyPicture_data()
{
    QTest::addColumn<Picture>("picture");
    // Each row is named by its enum key, so a failure names the picture.
    for (Picture picture : allPictures())
        QTest::newRow(QMetaEnum::fromType<Picture>().valueToKey(int(picture))) << picture;
}

void TestPictures::everyPicture()
{
    QFETCH(Picture, picture);
    const QPixmap first = Pictures::pixmap(picture);
    QVERIFY(!first.isNull());
    const int side = isTitleButton(picture) ? 21 : 16;
    // The device-independent size is compared, so a pixmap with a higher ratio still counts as 21
    // or 16.
    QCOMPARE(first.deviceIndependentSize(), QSizeF(side, side));
    QVERIFY2(distinctColours(first) > 1, "the picture is one flat colour");
    // A second request must return the same cached pixmap, not a newly built copy.
    QCOMPARE(Pictures::pixmap(picture).cacheKey(), first.cacheKey());
}

void TestPictures::commandIconGreysOutWhenDisabled_data()
{
    // The same rows as everyPicture, one per enum value.
    everyPicture_data();
}

void TestPictures::commandIconGreysOutWhenDisabled()
{
    QFETCH(Picture, picture);
    const QIcon icon = Pictures::commandIcon(picture);
    // A non-empty size list for Disabled means the icon holds a disabled pixmap of its own rather
    // than one Qt derives.
    QVERIFY2(!icon.availableSizes(QIcon::Disabled).isEmpty(), "no disabled picture of our own");
    const QImage normal = iconImage(icon, picture, QIcon::Normal);
    const QImage disabled = iconImage(icon, picture, QIcon::Disabled);
    // The Normal mode must be exactly the plain pixmap.
    QCOMPARE(normal, imageOf(Pictures::pixmap(picture)));
    QVERIFY(disabled != normal);
    QVERIFY2(meanSaturation(disabled) < meanSaturation(normal),
             qPrintable(QStringLiteral("disabled %1, normal %2")
                            .arg(meanSaturation(disabled))
                            .arg(meanSaturation(normal))));
}

// The enum's first four values serve as the folder pictures. fileImage indices 0 to 3 are the file
// set, and both sets must hold four different images.
void TestPictures::imageListsHoldDistinctPictures()
{
    QList<QPixmap> folders;
    for (int index = 0; index < 4; ++index)
        folders.append(Pictures::pixmap(static_cast<Picture>(index)));
    pairwiseDistinct(folders);

    QList<QPixmap> files;
    for (int index = 0; index < 4; ++index)
        files.append(Pictures::fileImage(index));
    pairwiseDistinct(files);
    // Indices 1 and 3 must be the very pixmaps of FileDone and FileComputing, not equal copies.
    QCOMPARE(Pictures::fileImage(1).cacheKey(), Pictures::pixmap(Picture::FileDone).cacheKey());
    QCOMPARE(Pictures::fileImage(3).cacheKey(), Pictures::pixmap(Picture::FileComputing).cacheKey());
}

void TestPictures::folderIconShowsSelectedPictureWhenSelected_data()
{
    QTest::addColumn<int>("imageIndex");
    QTest::addColumn<Picture>("shown");
    QTest::addColumn<Picture>("selected");
    // Only image indices 0 and 2 are folder icons; their Selected mode shows the matching Selected
    // picture.
    QTest::newRow("without records") << 0 << Picture::FolderEmpty << Picture::FolderEmptySelected;
    QTest::newRow("with records") << 2 << Picture::FolderFiles << Picture::FolderFilesSelected;
}

void TestPictures::folderIconShowsSelectedPictureWhenSelected()
{
    QFETCH(int, imageIndex);
    QFETCH(Picture, shown);
    QFETCH(Picture, selected);
    const QIcon icon = Pictures::folderIcon(imageIndex);
    QCOMPARE(iconImage(icon, shown, QIcon::Normal), imageOf(Pictures::pixmap(shown)));
    QCOMPARE(iconImage(icon, shown, QIcon::Selected), imageOf(Pictures::pixmap(selected)));
}

void TestPictures::requestsOutsideTheSetsGiveNothing()
{
    // folderIcon accepts only 0 and 2, and fileImage only 0 to 3.
    for (int index : {-1, 1, 3, 4})
        QVERIFY2(Pictures::folderIcon(index).isNull(), qPrintable(QString::number(index)));
    for (int index : {-1, 4})
        QVERIFY2(Pictures::fileImage(index).isNull(), qPrintable(QString::number(index)));
    // A picture that is not a title button yields three null faces.
    const Pictures::TitleButtonPictures faces = Pictures::titleButtonPictures(Picture::SaveCatalogue);
    QVERIFY(faces.normal.isNull() && faces.hover.isNull() && faces.pressed.isNull());
}

void TestPictures::titleButtonsHaveThreeOpaqueFaces_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::newRow("Minimize") << Picture::Minimize;
    QTest::newRow("Exit") << Picture::Exit;
    QTest::newRow("Close") << Picture::Close;
}

void TestPictures::titleButtonsHaveThreeOpaqueFaces()
{
    QFETCH(Picture, picture);
    const Pictures::TitleButtonPictures faces = Pictures::titleButtonPictures(picture);
    // The normal face is the ordinary pixmap itself. The hover and pressed faces must differ from
    // it, fill 21 x 21 and be fully opaque.
    QCOMPARE(faces.normal.cacheKey(), Pictures::pixmap(picture).cacheKey());
    for (const QPixmap &face : {faces.normal, faces.hover, faces.pressed}) {
        QCOMPARE(face.deviceIndependentSize(), QSizeF(21, 21));
        QVERIFY2(isOpaque(face), "a title-bar face has see-through pixels");
    }
    pairwiseDistinct({faces.normal, faces.hover, faces.pressed});
    // A second request returns the cached hover face.
    QCOMPARE(Pictures::titleButtonPictures(picture).hover.cacheKey(), faces.hover.cacheKey());
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
