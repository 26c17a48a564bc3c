// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/bitmaplayer.h"

#include "layertesthelpers.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// 200 x 120 canvas pixels of 40-pixel squares, red and blue, with a transparent column on the right: sharp
// edges everywhere, so that any change in sampling shows up in the drawn pixels.
QImage checkerboard()
{
    QImage bmp(200, 120, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bmp.height(); ++y) {
        for (int x = 0; x < bmp.width(); ++x) {
            const QRgb c = x >= 180 ? 0u : ((x / 40 + y / 40) % 2 ? 0xFF0000FFu : 0xFFFF0000u);
            bmp.setPixel(x, y, c);
        }
    }
    return bmp;
}

// The layer painted at a view scale onto a white 120 x 70 device image, optionally clipped to a part of
// it (device pixels).
QImage paintedAt(const TBitmapLayer &layer, double scale, const QRect &clip = QRect())
{
    QImage canvas = solid(120, 70, 0xFFFFFFFF);
    QPainter p(&canvas);
    if (!clip.isNull())
        p.setClipRect(clip);
    p.scale(scale, scale);
    layer.Paint(p);
    p.end();
    return canvas;
}

} // namespace

class TestBitmapLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newLayerDefaults();
    void bitmapIsPremultiplied();
    void masterAlphaIsClamped();
    void collectionOwnsAndOrders();
    void removingDestroys();
    void findByTagAndMove();
    void hitTest_data();
    void hitTest();
    void layerAtPicksTopmost();
    void paintStretchesIntoLocation();
    void paintHonoursOpacity();
    void paintOneToOneCopiesPixels();
    void changesAreReported();
    void smoothStretchCoversRoundedLocation_data();
    void smoothStretchCoversRoundedLocation();
    void newBitmapOfSameSizeIsPainted();
    void samePaintGivesSamePixels_data();
    void samePaintGivesSamePixels();
    void clippedPaintMatchesWholePaint();
};

void TestBitmapLayer::newLayerDefaults()
{
    TBitmapLayer layer;
    QVERIFY(layer.Visible());
    QVERIFY(layer.Scaled());
    QVERIFY(layer.Cropped());
    QCOMPARE(layer.MasterAlpha(), 255);
    QCOMPARE(layer.Tag(), 0);
    QVERIFY(layer.Bitmap().isNull());
    QCOMPARE(layer.Collection(), nullptr);
}

void TestBitmapLayer::bitmapIsPremultiplied()
{
    TBitmapLayer layer;
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    layer.setBitmap(rgb);
    QCOMPARE(layer.Bitmap().format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(layer.Bitmap().pixel(2, 2), 0xFFFF0000u);
}

void TestBitmapLayer::masterAlphaIsClamped()
{
    TBitmapLayer layer;
    layer.setMasterAlpha(300);
    QCOMPARE(layer.MasterAlpha(), 255);
    layer.setMasterAlpha(-4);
    QCOMPARE(layer.MasterAlpha(), 0);
}

void TestBitmapLayer::collectionOwnsAndOrders()
{
    TLayerCollection layers;
    auto *a = layers.Create<TBitmapLayer>();
    auto *c = layers.Add(std::make_unique<TBitmapLayer>());
    auto *b = layers.Insert(1, std::make_unique<TBitmapLayer>());
    QCOMPARE(layers.Count(), 3);
    QCOMPARE(layers.Items(0), a);
    QCOMPARE(layers.Items(1), b);
    QCOMPARE(layers.Items(2), c);
    QCOMPARE(layers.Items(3), nullptr);
    QCOMPARE(a->Collection(), &layers);
    QCOMPARE(layers.IndexOf(c), 2);
}

void TestBitmapLayer::removingDestroys()
{
    int destroyed = 0;
    {
        TLayerCollection layers;
        auto *first = layers.Create<CountingLayer>(&destroyed);
        layers.Create<CountingLayer>(&destroyed);
        auto *third = layers.Create<CountingLayer>(&destroyed);
        layers.Create<CountingLayer>(&destroyed);

        QVERIFY(layers.Remove(first));
        QCOMPARE(destroyed, 1);
        QVERIFY(!layers.Remove(first)); // already gone
        QCOMPARE(destroyed, 1);

        std::unique_ptr<TBitmapLayer> taken = layers.Take(third);
        QCOMPARE(destroyed, 1);
        QCOMPARE(taken->Collection(), nullptr);
        QCOMPARE(layers.Count(), 2);
        taken.reset();
        QCOMPARE(destroyed, 2);

        layers.Delete(0);
        QCOMPARE(destroyed, 3);
        QCOMPARE(layers.Count(), 1);
    }
    // The collection destroys what it still holds.
    QCOMPARE(destroyed, 4);
}

void TestBitmapLayer::findByTagAndMove()
{
    TLayerCollection layers;
    for (int tag : {700, 10, 301, 1801}) {
        auto *layer = layers.Create<TBitmapLayer>();
        layer->setTag(tag);
    }
    TBitmapLayer *picture = layers.FindByTag(301);
    QVERIFY(picture);
    QCOMPARE(picture->Tag(), 301);
    QCOMPARE(layers.FindByTag(302), nullptr);

    layers.BringToFront(picture);
    QCOMPARE(layers.Items(3), picture);
    layers.SendToBack(picture);
    QCOMPARE(layers.Items(0), picture);
    QCOMPARE(layers.Items(1)->Tag(), 700);
    layers.Move(0, 99); // clamped to the top
    QCOMPARE(layers.Items(3), picture);
}

void TestBitmapLayer::hitTest_data()
{
    QTest::addColumn<bool>("alphaHit");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hit");

    // A 100 x 50 layer at (10, 20) whose bitmap (10 x 5) is transparent in its right half.
    QTest::newRow("opaque part, alpha hit") << true << true << QPointF(20, 30) << true;
    QTest::newRow("transparent part, alpha hit") << true << true << QPointF(90, 30) << false;
    QTest::newRow("transparent part, no alpha hit") << false << true << QPointF(90, 30) << true;
    QTest::newRow("outside") << false << true << QPointF(5, 30) << false;
    QTest::newRow("right edge is outside") << false << true << QPointF(110, 30) << false;
    QTest::newRow("left edge is inside") << false << true << QPointF(10, 20) << true;
    QTest::newRow("hidden") << false << false << QPointF(20, 30) << false;
}

void TestBitmapLayer::hitTest()
{
    QFETCH(bool, alphaHit);
    QFETCH(bool, visible);
    QFETCH(QPointF, point);
    QFETCH(bool, hit);

    QImage bmp = solid(10, 5, 0xFF0000FF);
    for (int y = 0; y < 5; ++y)
        for (int x = 5; x < 10; ++x)
            bmp.setPixel(x, y, 0);
    TBitmapLayer layer;
    layer.setBitmap(bmp);
    layer.setLocation(QRectF(10, 20, 100, 50));
    layer.setAlphaHit(alphaHit);
    layer.setVisible(visible);
    QCOMPARE(layer.HitTest(point), hit);
}

void TestBitmapLayer::layerAtPicksTopmost()
{
    TLayerCollection layers;
    auto *bottom = layers.Create<TBitmapLayer>();
    bottom->setBitmap(solid(4, 4, 0xFFFFFFFF));
    bottom->setLocation(QRectF(0, 0, 100, 100));
    auto *top = layers.Create<TBitmapLayer>();
    top->setBitmap(solid(4, 4, 0xFFFFFFFF));
    top->setLocation(QRectF(50, 50, 100, 100));

    QCOMPARE(layers.LayerAt(QPointF(60, 60)), top);
    QCOMPARE(layers.LayerAt(QPointF(10, 10)), bottom);
    top->setMouseEvents(false);
    QCOMPARE(layers.LayerAt(QPointF(60, 60)), bottom);
    QCOMPARE(layers.LayerAt(QPointF(300, 300)), nullptr);
}

void TestBitmapLayer::paintStretchesIntoLocation()
{
    // A 2 x 2 bitmap (red left column, blue right) stretched over 40 x 20 canvas pixels at (10, 10).
    QImage bmp = solid(2, 2, 0xFFFF0000);
    bmp.setPixel(1, 0, 0xFF0000FF);
    bmp.setPixel(1, 1, 0xFF0000FF);
    TBitmapLayer layer;
    layer.setBitmap(bmp);
    layer.setLocation(QRectF(10, 10, 40, 20));
    layer.setResampler(TResampler::Nearest);

    QImage canvas = solid(80, 40, 0xFFFFFFFF);
    QPainter p(&canvas);
    layer.Paint(p);
    p.end();

    QCOMPARE(canvas.pixel(9, 15), 0xFFFFFFFFu);  // left of the location
    QCOMPARE(canvas.pixel(10, 10), 0xFFFF0000u); // top-left corner
    QCOMPARE(canvas.pixel(29, 29), 0xFFFF0000u); // last red column
    QCOMPARE(canvas.pixel(30, 29), 0xFF0000FFu); // first blue column
    QCOMPARE(canvas.pixel(49, 20), 0xFF0000FFu);
    QCOMPARE(canvas.pixel(50, 20), 0xFFFFFFFFu); // right of the location
    QCOMPARE(canvas.pixel(20, 30), 0xFFFFFFFFu); // below the location
}

void TestBitmapLayer::paintHonoursOpacity()
{
    TBitmapLayer layer;
    layer.setBitmap(solid(8, 8, 0xFF000000));
    layer.setLocation(QRectF(0, 0, 8, 8));
    layer.setMasterAlpha(128);

    QImage canvas = solid(8, 8, 0xFFFFFFFF);
    QPainter p(&canvas);
    layer.Paint(p);
    p.end();
    // Black at 128/255 over white leaves 127 of 255.
    QVERIFY(qAbs(qRed(canvas.pixel(4, 4)) - 127) <= 1);
    QCOMPARE(qAlpha(canvas.pixel(4, 4)), 255);

    layer.setMasterAlpha(0);
    QImage untouched = solid(8, 8, 0xFFFFFFFF);
    QPainter q(&untouched);
    layer.Paint(q);
    q.end();
    QCOMPARE(untouched.pixel(4, 4), 0xFFFFFFFFu);
}

void TestBitmapLayer::paintOneToOneCopiesPixels()
{
    // One bitmap pixel on one canvas pixel: a smooth resampler must not blur the edges.
    QImage bmp = solid(4, 1, 0xFF00FF00);
    bmp.setPixel(2, 0, 0xFFFF0000);
    TBitmapLayer layer;
    layer.setBitmap(bmp);
    layer.setLocation(QRectF(3, 0, 4, 1));
    layer.setResampler(TResampler::Linear);

    QImage canvas = solid(10, 1, 0xFFFFFFFF);
    QPainter p(&canvas);
    layer.Paint(p);
    p.end();
    QCOMPARE(canvas.pixel(2, 0), 0xFFFFFFFFu);
    QCOMPARE(canvas.pixel(4, 0), 0xFF00FF00u);
    QCOMPARE(canvas.pixel(5, 0), 0xFFFF0000u);
    QCOMPARE(canvas.pixel(6, 0), 0xFF00FF00u);
    QCOMPARE(canvas.pixel(7, 0), 0xFFFFFFFFu);
}

void TestBitmapLayer::changesAreReported()
{
    TLayerCollection layers;
    QSignalSpy spy(&layers, &TLayerCollection::changed);
    auto *layer = layers.Create<TBitmapLayer>();
    layer->setLocation(QRectF(0, 0, 10, 10));
    spy.clear();

    layer->setLocation(QRectF(20, 0, 10, 10));
    QCOMPARE(spy.count(), 1);
    // Both where the layer was and where it is now need repainting.
    QCOMPARE(spy.at(0).at(0).toRectF(), QRectF(0, 0, 30, 10));

    layer->setLocation(QRectF(20, 0, 10, 10)); // unchanged: nothing reported
    QCOMPARE(spy.count(), 1);
    layer->setMasterAlpha(10);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toRectF(), QRectF(20, 0, 10, 10));
}

void TestBitmapLayer::smoothStretchCoversRoundedLocation_data()
{
    QTest::addColumn<QRectF>("location");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("first"); // first and last covered device column
    QTest::addColumn<int>("last");

    QTest::newRow("whole pixels") << QRectF(10, 0, 20, 4) << 1.0 << 10 << 29;
    QTest::newRow("left edge rounds down") << QRectF(10.4, 0, 19.6, 4) << 1.0 << 10 << 29;
    QTest::newRow("left edge rounds up") << QRectF(10.6, 0, 19.4, 4) << 1.0 << 11 << 29;
    QTest::newRow("at half scale") << QRectF(20, 0, 40, 8) << 0.5 << 10 << 29;
    QTest::newRow("at double scale") << QRectF(5, 0, 10, 2) << 2.0 << 10 << 29;
}

void TestBitmapLayer::smoothStretchCoversRoundedLocation()
{
    QFETCH(QRectF, location);
    QFETCH(double, scale);
    QFETCH(int, first);
    QFETCH(int, last);

    TBitmapLayer layer;
    layer.setBitmap(solid(7, 3, 0xFF0000FF));
    layer.setLocation(location);
    layer.setResampler(TResampler::Linear);

    // The first paint resamples for this paint only, the second keeps the copy: both cover the same pixels.
    for (int round = 0; round < 2; ++round) {
        QImage canvas = solid(60, 4, 0xFFFFFFFF);
        QPainter p(&canvas);
        p.scale(scale, scale);
        layer.Paint(p);
        p.end();
        QCOMPARE(canvas.pixel(first - 1, 1), 0xFFFFFFFFu);
        QCOMPARE(canvas.pixel(first, 1), 0xFF0000FFu);
        QCOMPARE(canvas.pixel(last, 1), 0xFF0000FFu);
        QCOMPARE(canvas.pixel(last + 1, 1), 0xFFFFFFFFu);
    }
}

void TestBitmapLayer::newBitmapOfSameSizeIsPainted()
{
    TBitmapLayer layer;
    layer.setBitmap(solid(4, 4, 0xFFFF0000));
    layer.setLocation(QRectF(0, 0, 8, 8));
    QImage canvas = solid(8, 8, 0xFFFFFFFF);
    for (int round = 0; round < 3; ++round) { // the later rounds paint from a resampled copy
        QPainter p(&canvas);
        layer.Paint(p);
    }
    QCOMPARE(canvas.pixel(4, 4), 0xFFFF0000u);

    layer.setBitmap(solid(4, 4, 0xFF00FF00));
    for (int round = 0; round < 2; ++round) {
        QPainter p(&canvas);
        layer.Paint(p);
    }
    QCOMPARE(canvas.pixel(4, 4), 0xFF00FF00u);

    // Drawing into the bitmap itself, then saying so.
    layer.Bitmap().fill(0xFF0000FFu);
    layer.Changed();
    {
        QPainter p(&canvas);
        layer.Paint(p);
    }
    QCOMPARE(canvas.pixel(4, 4), 0xFF0000FFu);
}

void TestBitmapLayer::samePaintGivesSamePixels_data()
{
    QTest::addColumn<int>("resampler");
    QTest::newRow("draft") << int(TResampler::Draft);
    QTest::newRow("linear") << int(TResampler::Linear);
    QTest::newRow("nearest") << int(TResampler::Nearest);
}

// An unchanged layer painted at one scale shows the same pixels every time: the first time, once the
// resampled copy is kept, and after a paint at another scale in between.
void TestBitmapLayer::samePaintGivesSamePixels()
{
    QFETCH(int, resampler);
    TBitmapLayer layer;
    layer.setBitmap(checkerboard());
    layer.setLocation(QRectF(13.3, 7.9, 200, 120));
    layer.setResampler(TResampler(resampler));

    const QImage first = paintedAt(layer, 0.37);
    // At 0.37 the location covers device pixels 5..78 by 3..46 (its edges rounded); the middle of the
    // first red square, and of the blue one right of it, are drawn in their own colour.
    QCOMPARE(first.pixel(4, 20), 0xFFFFFFFFu);
    QCOMPARE(first.pixel(11, 10), 0xFFFF0000u);
    QCOMPARE(first.pixel(26, 10), 0xFF0000FFu);
    QCOMPARE(first.pixel(79, 20), 0xFFFFFFFFu);
    QCOMPARE(first.pixel(40, 47), 0xFFFFFFFFu);

    const QImage second = paintedAt(layer, 0.37);
    QCOMPARE(second, first);
    const QImage between = paintedAt(layer, 0.5);
    QVERIFY(between != first);
    const QImage third = paintedAt(layer, 0.37);
    QCOMPARE(third, first);
    const QImage fourth = paintedAt(layer, 0.37);
    QCOMPARE(fourth, first);
    // Byte for byte, not only as equal colours.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(third.constBits()), int(third.sizeInBytes())),
             QByteArray(reinterpret_cast<const char *>(first.constBits()), int(first.sizeInBytes())));
}

// A view repaints only what was exposed: a part painted on its own matches the same part of a whole paint.
void TestBitmapLayer::clippedPaintMatchesWholePaint()
{
    TBitmapLayer layer;
    layer.setBitmap(checkerboard());
    layer.setLocation(QRectF(13.3, 7.9, 200, 120));
    layer.setResampler(TResampler::Linear);

    const QImage whole = paintedAt(layer, 0.37);
    const QRect exposed(37, 11, 23, 29);
    for (int round = 0; round < 3; ++round) {
        const QImage part = paintedAt(layer, 0.37, exposed);
        QCOMPARE(part.copy(exposed), whole.copy(exposed));
        QCOMPARE(part.pixel(36, 20), 0xFFFFFFFFu); // outside the clip nothing is drawn
    }
}

QTEST_GUILESS_MAIN(TestBitmapLayer)
#include "test_bitmaplayer.moc"
