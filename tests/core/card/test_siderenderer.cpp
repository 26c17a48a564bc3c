// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/siderenderer.h"

#include "card/pagebc.h"
#include "card/rendercontext.h"

#include "layertesthelpers.h"

#include <QPainter>
#include <QTest>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// The bitmap is only 10 x 10, so every pixel check relies on the renderer stretching it to the
// layer's location. Layers are stacked in the order they are created here, later ones on top. The
// side's collection keeps the layer; callers use the pointer only to adjust it.
TBitmapLayer *addLayer(TPageBC &side, int tag, const QRectF &location, QRgb colour, int alpha = 255)
{
    auto *layer = side.Layers().Create<TBitmapLayer>();
    layer->setTag(tag);
    layer->setBitmap(solid(10, 10, colour));
    layer->setLocation(location);
    layer->setMasterAlpha(alpha);
    return layer;
}

// Blending may round up or down, so each channel may differ by the tolerance. Channels are
// compared one by one, so an error in one cannot offset an error in another.
bool near(QRgb actual, QRgb expected, int tolerance = 1)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance &&
           qAbs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           qAbs(qBlue(actual) - qBlue(expected)) <= tolerance &&
           qAbs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

} // namespace

// Checks three ways of painting one side: FlattenSave stores its picture in the context's
// sideImage, DrawSide paints through a caller's painter, and FlattenConsuming returns a picture
// and uses up the canvas. Each test starts from the scene built by init().
class TestSideRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void flattenPutsLayersAtTheirLocation_data();
    void flattenPutsLayersAtTheirLocation();
    void flattenReplacesSideImage();
    void previewRenderingFlattensPreviewSide();
    void drawAtHalfScale();
    void exposedRectLimitsPainting();
    void croppedLayersStayOnCanvas();
    void emptySideFlattensToNothing();
    void flattenConsumingGivesTheSamePicture();

private:
    std::unique_ptr<TPageBC> mSide;
    RenderContext mContext;
};

// Qt Test runs this before every test function and every data row, so a test is free to repaint,
// extend or consume the side.
void TestSideRenderer::init()
{
    // A fresh context also drops the previewSide pointer that the preview test leaves aimed at its
    // own local side.
    mContext = RenderContext();
    mSide = std::make_unique<TPageBC>();
    CreateNewProject(*mSide, mContext.geometry); // 2122 x 1179, white
    mSide->Canvas().fill(0xFF808080u);           // the painted background: grey

    // Created first, the grid lies below the other layers. It is opaque green over the whole
    // canvas, so any grey pixel in a flattened picture shows that the grid was left out.
    addLayer(*mSide, 700, QRectF(0, 0, 2122, 1179), 0xFF00FF00);                // grid, covers all
    addLayer(*mSide, 301, QRectF(100, 200, 300, 100), 0xFFFF0000);              // red, opaque
    // Covers x 300 to 499 and y 250 to 449, so it overlaps red only in x 300 to 399, y 250 to 299.
    addLayer(*mSide, 302, QRectF(300.0, 250.0, 200.0, 200.0), 0xFF0000FF, 128); // blue, half, over red
    addLayer(*mSide, 15, QRectF(1000, 100, 50, 50), 0xFF000000);                // person text
    auto *hidden = addLayer(*mSide, 21, QRectF(1500, 100, 50, 50), 0xFF000000);
    hidden->setVisible(false);
    // This text is switched off through the side's flag for its tag, while layer 21 is hidden by
    // its own visibility. Flattening has to respect both.
    mSide->setTxtEnable(15, false);
}

void TestSideRenderer::flattenPutsLayersAtTheirLocation_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("background outside every layer") << QPoint(50, 50) << QRgb(0xFF808080);
    // The edge rows pin the covered pixels: red spans x 100 to 399 and y 200 to 299, so row 299 is
    // red and row 300 is not.
    QTest::newRow("red layer, top-left pixel") << QPoint(100, 200) << QRgb(0xFFFF0000);
    QTest::newRow("red layer, bottom-left pixel") << QPoint(100, 299) << QRgb(0xFFFF0000);
    QTest::newRow("red layer, last pixel left of blue") << QPoint(299, 249) << QRgb(0xFFFF0000);
    QTest::newRow("just left of the red layer") << QPoint(99, 250) << QRgb(0xFF808080);
    QTest::newRow("just below the red layer") << QPoint(150, 300) << QRgb(0xFF808080);
    // Blue at 128/255 over red and over grey.
    QTest::newRow("half blue over red") << QPoint(350, 280) << QRgb(0xFF7F0080);
    // Grey keeps 127/255 of 0x80, about 63.75, and blue adds 128 to that, about 191.75. The
    // tolerance of 1 accepts either rounding.
    QTest::newRow("half blue over grey") << QPoint(450, 400) << qRgb(0x40, 0x40, 0xBF);
    QTest::newRow("hidden contact text is left out") << QPoint(1020, 120) << QRgb(0xFF808080);
    QTest::newRow("hidden layer is left out") << QPoint(1520, 120) << QRgb(0xFF808080);
}

void TestSideRenderer::flattenPutsLayersAtTheirLocation()
{
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, expected);

    QVERIFY(FlattenSave(*mSide, mContext));
    QCOMPARE(mContext.sideImage.size(), QSize(2122, 1179));
    const QRgb actual = mContext.sideImage.pixel(pixel);
    QVERIFY2(near(actual, expected), qPrintable(QString::number(actual, 16)));
    // The grid is left out of the flattened side but stays on the side itself.
    QVERIFY(mSide->Layers().FindByTag(700)->Visible());
}

void TestSideRenderer::flattenReplacesSideImage()
{
    QVERIFY(FlattenSave(*mSide, mContext));
    // QImage copies share their pixels, so the second flatten must not paint into the buffer that
    // this copy still refers to.
    const QImage kept = mContext.sideImage; // a caller's copy
    mSide->Canvas().fill(0xFFFFFFFFu);
    QVERIFY(FlattenSave(*mSide, mContext));
    QCOMPARE(kept.pixel(50, 50), 0xFF808080u);
    QCOMPARE(mContext.sideImage.pixel(50, 50), 0xFFFFFFFFu);
}

void TestSideRenderer::previewRenderingFlattensPreviewSide()
{
    TPageBC preview;
    CardGeometry small;
    // The default card with its sides swapped, so the picture's size alone tells which side was
    // flattened.
    small.widthMm = 50;
    small.heightMm = 90;
    CreateNewProject(preview, small);
    preview.Canvas().fill(0xFF112233u);

    mContext.previewSide = &preview;
    mContext.previewRendering = true;
    QVERIFY(FlattenSave(*mSide, mContext));
    QCOMPARE(mContext.sideImage.size(), QSize(1179, 2122));
    QCOMPARE(mContext.sideImage.pixel(10, 10), 0xFF112233u);

    // previewSide stays set here: the flag alone decides which side is used.
    mContext.previewRendering = false;
    QVERIFY(FlattenSave(*mSide, mContext));
    QCOMPARE(mContext.sideImage.size(), QSize(2122, 1179));
}

void TestSideRenderer::drawAtHalfScale()
{
    QImage half(1061, 590, QImage::Format_ARGB32_Premultiplied);
    half.fill(0);
    QPainter p(&half);
    SidePaintOptions options;
    options.scale = 0.5;
    DrawSide(p, *mSide, options);
    // The painter is ended before the image's pixels are read.
    p.end();
    QVERIFY(near(half.pixel(100, 125), 0xFFFF0000)); // canvas (200, 250)
    QVERIFY(near(half.pixel(20, 20), 0xFF00FF00));   // the grid shows while editing
}

void TestSideRenderer::exposedRectLimitsPainting()
{
    QImage target(2122, 1179, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xFFFFFFFFu);
    QPainter p(&target);
    SidePaintOptions options;
    options.includeGrid = false;
    // The limit at x = 200 cuts through the red layer, which spans 100 to 399, so one layer gives
    // both a painted and an untouched pixel.
    options.exposedCanvasRect = QRectF(0, 0, 200, 1179);
    DrawSide(p, *mSide, options);
    p.end();
    QCOMPARE(target.pixel(150, 250), 0xFFFF0000u); // inside the exposed part
    QCOMPARE(target.pixel(250, 250), 0xFFFFFFFFu); // outside: untouched
}

void TestSideRenderer::croppedLayersStayOnCanvas()
{
    addLayer(*mSide, 303, QRectF(2100, 0, 100, 50), 0xFFFF0000);
    // Wider than the canvas, so the target has room for the part of the layer beyond x = 2122 and
    // only cropping can keep it white.
    QImage target(2300, 1179, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xFFFFFFFFu);
    QPainter p(&target);
    DrawSide(p, *mSide, SidePaintOptions());
    p.end();
    QCOMPARE(target.pixel(2110, 10), 0xFFFF0000u);
    QCOMPARE(target.pixel(2150, 10), 0xFFFFFFFFu);
}

void TestSideRenderer::emptySideFlattensToNothing()
{
    // Without CreateNewProject the side has no canvas to flatten, so the call must report failure
    // and leave the fresh context without a picture.
    TPageBC empty;
    QVERIFY(!FlattenSave(empty, mContext));
    QVERIFY(mContext.sideImage.isNull());
}

void TestSideRenderer::flattenConsumingGivesTheSamePicture()
{
    // This has to run before FlattenConsuming, which takes the canvas away.
    QVERIFY(FlattenSave(*mSide, mContext));
    const QImage flattened = mContext.sideImage.copy();

    const QImage consumed = FlattenConsuming(*mSide);
    QCOMPARE(consumed.size(), QSize(2122, 1179));
    QCOMPARE(consumed.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(near(consumed.pixel(350, 280), 0xFF7F0080), "half blue over red");
    QCOMPARE(consumed.pixel(20, 20), 0xFF808080u); // no grid
    QCOMPARE(consumed, flattened);
    // The canvas went into the picture: there is nothing left to flatten a second time.
    QVERIFY(mSide->Canvas().isNull());
    QVERIFY(FlattenConsuming(*mSide).isNull());
}

QTEST_GUILESS_MAIN(TestSideRenderer)
#include "test_siderenderer.moc"
