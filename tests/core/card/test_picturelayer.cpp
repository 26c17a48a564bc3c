// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/picturelayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

// Checks how picture layers turn a picture file into the bitmap drawn on the card: where the file
// is looked up, how cropping, mirroring and greying change it, and at what resolution it is
// decoded. Functions with a _data partner run once for each row of its table. The pictures are
// generated here and written to one temporary directory, which Qt removes together with the test
// object. The rebuild rows depend on the small PNG made at start-up; the larger photos are written
// by the tests that need them.
class TestPictureLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sourcePath_data();
    void sourcePath();
    void rebuild_data();
    void rebuild();
    void missingPictureKeepsBitmap();
    void vectorAtOneAndAHalfWidth();
    void mapLayerTakesMapImage();
    void cropKeepsRectangle();
    void largePhotoReadReduced_data();
    void largePhotoReadReduced();
    void reducedPhotoGrowsWithItsLayer();

private:
    QTemporaryDir mDir;
    QString mPicture; // 4 x 2: left half red, right half blue, bottom-right pixel half transparent
};

// Qt Test runs this once before the other tests, and if a check fails here it runs none of them.
void TestPictureLayer::initTestCase()
{
    QVERIFY(mDir.isValid());
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    // Vertical mirroring moves this pixel from row 1 to row 0, where the alpha row of rebuild_data
    // looks for it at (3, 0).
    image.setPixel(3, 1, qRgba(0, 0, 255, 128));
    mPicture = mDir.filePath(QStringLiteral("pic.png"));
    QVERIFY(image.save(mPicture));
}

void TestPictureLayer::sourcePath_data()
{
    QTest::addColumn<bool>("isCat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own file") << false << QStringLiteral("/home/u/logo.png");
    QTest::newRow("catalogue") << true << QStringLiteral("/opt/vellumo/Data/Logo/Auto/logo.png");
}

void TestPictureLayer::sourcePath()
{
    QFETCH(bool, isCat);
    QFETCH(QString, expected);
    TPicturesLayer layer;
    layer.IsCat = isCat;
    // The group is set in both rows, so the first one also shows that it is ignored when IsCat is
    // false.
    layer.CatGroup = QStringLiteral("Auto");
    layer.Image = isCat ? QStringLiteral("logo.png") : QStringLiteral("/home/u/logo.png");
    QCOMPARE(layer.SourcePath(QStringLiteral("/opt/vellumo/")), expected);
}

void TestPictureLayer::rebuild_data()
{
    QTest::addColumn<bool>("flipH");
    QTest::addColumn<bool>("flipV");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("color");
    QTest::newRow("as loaded") << false << false << false << QRect() << QSize(4, 2) << QPoint(0, 0)
                               << QColor(255, 0, 0);
    QTest::newRow("mirrored horizontally")
        << true << false << false << QRect() << QSize(4, 2) << QPoint(0, 0) << QColor(0, 0, 255);
    QTest::newRow("mirrored vertically keeps alpha")
        << false << true << false << QRect() << QSize(4, 2) << QPoint(3, 0) << QColor(0, 0, 255, 128);
    // qGray weights red with 11 of 32 parts, so pure red gives 255 * 11 / 32 = 87 in whole
    // numbers.
    QTest::newRow("grey levels, alpha kept")
        << false << false << true << QRect() << QSize(4, 2) << QPoint(0, 0) << QColor(87, 87, 87);
    QTest::newRow("cropped to the right half")
        << false << false << false << QRect(2, 0, 2, 2) << QSize(2, 2) << QPoint(0, 0) << QColor(0, 0, 255);
    // Columns 1 and 2 of row 0 are red and blue; mirrored, blue comes first.
    QTest::newRow("cropped, then mirrored")
        << true << false << false << QRect(1, 0, 2, 1) << QSize(2, 1) << QPoint(0, 0) << QColor(0, 0, 255);
}

void TestPictureLayer::rebuild()
{
    QFETCH(bool, flipH);
    QFETCH(bool, flipV);
    QFETCH(bool, grey);
    QFETCH(QRect, crop);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QColor, color);
    TPicturesLayer layer;
    layer.Image = mPicture;
    layer.IsFlipH = flipH;
    layer.IsFlipV = flipV;
    layer.IsGrayscale = grey;
    layer.IsCrop = crop.isValid();
    layer.CropRect = crop;
    QVERIFY(layer.RebuildBitmap({}));
    QCOMPARE(layer.Bitmap().size(), size);
    // pixelColor returns the colour with its alpha divided out, so the half transparent pixel can
    // be compared as full blue.
    const QColor got = layer.Bitmap().pixelColor(at);
    QCOMPARE(got.alpha(), color.alpha());
    QVERIFY2(qAbs(got.red() - color.red()) <= 2 && qAbs(got.green() - color.green()) <= 2 &&
                 qAbs(got.blue() - color.blue()) <= 2,
             qPrintable(got.name(QColor::HexArgb)));
}

void TestPictureLayer::missingPictureKeepsBitmap()
{
    TPicturesLayer layer;
    QImage before(3, 3, QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::green);
    layer.setBitmap(before);
    layer.Image = mDir.filePath(QStringLiteral("gone.png"));
    // A failed load must report false and leave the previous bitmap in place, so the layer does
    // not go blank when its file disappears.
    QVERIFY(!layer.RebuildBitmap({}));
    QCOMPARE(layer.Bitmap(), before);
}

void TestPictureLayer::vectorAtOneAndAHalfWidth()
{
    const QString svg = mDir.filePath(QStringLiteral("logo.svg"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' "
               "fill='red'/></svg>");
    // Closing flushes the buffered text to disk before the layer reads the file.
    file.close();
    TPicturesLayer layer;
    layer.Image = svg;
    QVERIFY(OpenForPics(&layer, {}));
    QCOMPARE(layer.Bitmap().size(), QSize(40, 20));
    layer.setLocation(QRectF(10, 10, 100.4, 50));
    QVERIFY(OpenForPics(&layer, {}));
    // One and a half times 100.4 is 150.6, which comes out as 150 and not 151; the height keeps
    // the 2 : 1 shape of the drawing.
    QCOMPARE(layer.Bitmap().size(), QSize(150, 75));
}

void TestPictureLayer::mapLayerTakesMapImage()
{
    TMapLayer map;
    QVERIFY(!map.RebuildBitmap({}));
    TPictureSources sources;
    sources.MapImage = QImage(20, 10, QImage::Format_ARGB32_Premultiplied);
    sources.MapImage.fill(Qt::yellow);
    map.IsFlipH = true;
    QVERIFY(map.RebuildBitmap(sources));
    QCOMPARE(map.Bitmap().size(), QSize(20, 10));
    QCOMPARE(map.Bitmap().pixel(0, 0), qRgb(255, 255, 0));
    map.Markers << TMapMarker{};
    map.OtherImages << TMapOtherImage{QStringLiteral("pin.png"), QRectF(1, 2, 3, 4)};
    map.ClearParams();
    QVERIFY(map.Markers.isEmpty());
    QVERIFY(map.OtherImages.isEmpty());
}

void TestPictureLayer::cropKeepsRectangle()
{
    TPicturesLayer layer;
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The black pixel sits on the crop's top-left corner: a crop origin off by one would put white
    // at (0, 0).
    image.setPixel(4, 3, qRgb(0, 0, 0));
    layer.setBitmap(image);
    layer.CropRect = QRect(QPoint(4, 3), QSize(5, 2));
    ApplyCropTo(&layer);
    QCOMPARE(layer.Bitmap().size(), QSize(5, 2));
    QCOMPARE(layer.Bitmap().pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(layer.Bitmap().pixel(1, 0), qRgb(255, 255, 255));
    // A null rectangle means no crop; the bitmap keeps its size instead of becoming empty.
    layer.CropRect = QRect();
    ApplyCropTo(&layer);
    QCOMPARE(layer.Bitmap().size(), QSize(5, 2));
}

namespace {

// A 1600 x 1200 photo in four flat quarters: red, green (top right), blue (bottom left), yellow.
QString writeQuarteredPhoto(const QString &path)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < 1200; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 1600; ++x)
            line[x] = y < 600 ? (x < 800 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                              : (x < 800 ? qRgb(0, 0, 255) : qRgb(255, 255, 0));
    }
    // With no format name Qt chooses the encoder from the file suffix, so the same helper writes
    // the JPEG and the PNG.
    image.save(path, nullptr, 95);
    return path;
}

// JPEG compression shifts colours slightly, so each channel may differ by up to 8; alpha is not
// compared.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
}

} // namespace

void TestPictureLayer::largePhotoReadReduced_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRectF>("location");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QRgb>("centre");
    // A quarter gives 400 x 300, which still covers 300 x 200; an eighth would give 200 x 150 and
    // fall short.
    QTest::newRow("whole photo on a small layer: a quarter of each side")
        << QStringLiteral("photo.jpg") << QRectF(0, 0, 300, 200) << QRect() << 0.25 << QSize(400, 300)
        << qRgb(0, 255, 0);
    // Only the 800 x 600 crop has to cover the layer: half gives 400 x 300, a quarter just 200 x
    // 150.
    QTest::newRow("cropped to its yellow quarter: half of each side")
        << QStringLiteral("photo.jpg") << QRectF(0, 0, 300, 200) << QRect(800, 600, 800, 600) << 0.5
        << QSize(400, 300) << qRgb(255, 255, 0);
    QTest::newRow("layer as large as the photo: read whole")
        << QStringLiteral("photo.jpg") << QRectF(0, 0, 1600, 1200) << QRect() << 1.0 << QSize(1600, 1200)
        << qRgb(0, 255, 0);
    // Half would give 800 x 600, one pixel short on each axis, so no reduction is made.
    QTest::newRow("layer over half the photo: read whole")
        << QStringLiteral("photo.jpg") << QRectF(0, 0, 801, 601) << QRect() << 1.0 << QSize(1600, 1200)
        << qRgb(0, 255, 0);
    QTest::newRow("no location yet: read whole")
        << QStringLiteral("photo.jpg") << QRectF() << QRect() << 1.0 << QSize(1600, 1200) << qRgb(0, 255, 0);
    QTest::newRow("a PNG is always read whole") << QStringLiteral("photo.png") << QRectF(0, 0, 300, 200)
                                                << QRect() << 1.0 << QSize(1600, 1200) << qRgb(0, 255, 0);
}

// A photo far larger than its place on the card is decoded reduced, never below one bitmap pixel per
// canvas pixel of the part shown; the crop still names picture pixels.
void TestPictureLayer::largePhotoReadReduced()
{
    QFETCH(QString, file);
    QFETCH(QRectF, location);
    QFETCH(QRect, crop);
    QFETCH(double, scale);
    QFETCH(QSize, bitmap);
    QFETCH(QRgb, centre);
    const QString path = writeQuarteredPhoto(mDir.filePath(file));
    TPicturesLayer layer;
    layer.Image = path;
    layer.IsCrop = !crop.isNull();
    layer.CropRect = crop;
    layer.setLocation(location);
    QVERIFY(layer.RebuildBitmap(TPictureSources{}));
    QCOMPARE(layer.PictureScale(), scale);
    QCOMPARE(layer.Bitmap().size(), bitmap);
    // The top-right part of what is shown: green for the whole photo, yellow for the cropped quarter.
    const QPoint probe(bitmap.width() * 3 / 4, bitmap.height() / 4);
    // For a 400 x 300 bitmap the probe is (300, 75), well inside a quarter, so blurred borders
    // between the colours do not reach it.
    QVERIFY2(near(layer.Bitmap().pixel(probe), centre),
             qPrintable(QString::number(layer.Bitmap().pixel(probe), 16)));
}

void TestPictureLayer::reducedPhotoGrowsWithItsLayer()
{
    TPicturesLayer layer;
    layer.Image = writeQuarteredPhoto(mDir.filePath(QStringLiteral("grow.jpg")));
    layer.setLocation(QRectF(0, 0, 300, 200));
    QVERIFY(layer.RebuildBitmap(TPictureSources{}));
    QCOMPARE(layer.Bitmap().size(), QSize(400, 300));
    // Still covered: nothing is read again.
    const qint64 key = layer.Bitmap().cacheKey();
    layer.setLocation(QRectF(50, 50, 400, 300));
    // An unchanged cache key shows that the same image is still held; 400 x 300 is exactly what
    // the reduced bitmap offers.
    QCOMPARE(layer.Bitmap().cacheKey(), key);
    // Larger than the reduced picture: it is read again at the size the new place needs.
    layer.setLocation(QRectF(50, 50, 700, 500));
    // No rebuild is called: setLocation itself reads the photo again. A quarter offers 400 x 300,
    // too small for 700 x 500, while half offers 800 x 600.
    QCOMPARE(layer.PictureScale(), 0.5);
    QCOMPARE(layer.Bitmap().size(), QSize(800, 600));
}

QTEST_MAIN(TestPictureLayer)
#include "test_picturelayer.moc"
