// SPDX-License-Identifier: GPL-3.0-or-later
// A vector picture is drawn again at the size its layer is given, so an enlarged logo stays sharp
// instead of being stretched from the bitmap it was first drawn as.
#include "card/picturelayer.h"

#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vellumo;

class TestVectorPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void enlargedLineStaysSharp();
    void shrinkingDrawsNothingAgain();
    void drawingIsBounded();
    void rasterPictureIsNotDrawnAgain();
    void cropIsInThePicturesOwnPixels();

private:
    QTemporaryDir mDir;
    // 100 x 100 units, transparent, with a black upright bar from x = 50.5 to 52.5.
    QString mSvg;
};

void TestVectorPicture::initTestCase()
{
    QVERIFY(mDir.isValid());
    mSvg = mDir.filePath(QStringLiteral("bar.svg"));
    QFile file(mSvg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
               "<rect x='50.5' y='0' width='2' height='100' fill='black'/></svg>");
}

void TestVectorPicture::enlargedLineStaysSharp()
{
    TPageBC side;
    CardGeometry geometry;
    CreateNewProject(side, geometry);
    side.Canvas().fill(0xFFFFFFFFu);
    auto *layer = side.Layers().Create<TPicturesLayer>();
    layer->setTag(301);
    layer->Image = mSvg;
    layer->setLocation(QRectF(100, 100, 100, 100));
    QVERIFY(layer->RebuildBitmap({}));
    QVERIFY(layer->IsVector);
    QCOMPARE(layer->Bitmap().size(), QSize(150, 150));

    // Four times as large.
    layer->setLocation(QRectF(100, 100, 400, 400));

    // On the card the bar covers canvas columns 302 to 309 (100 + 400 * 50.5 / 100, 8 wide) and the
    // columns beside it stay white. Stretched from the 150-pixel bitmap, whose bar edges fall inside
    // pixels, the edges would be grey.
    RenderContext context;
    context.geometry = geometry;
    QVERIFY(FlattenSave(side, context));
    const QImage &card = context.sideImage;
    const int y = 300;
    for (int x : {301, 310})
        QVERIFY2(qGray(card.pixel(x, y)) >= 250,
                 qPrintable(QStringLiteral("x %1: %2").arg(x).arg(qGray(card.pixel(x, y)))));
    for (int x : {302, 305, 309})
        QVERIFY2(qGray(card.pixel(x, y)) <= 5,
                 qPrintable(QStringLiteral("x %1: %2").arg(x).arg(qGray(card.pixel(x, y)))));

    // Drawn again at one and a half times the new width: the bar covers bitmap columns 303 to 314 exactly.
    QCOMPARE(layer->Bitmap().size(), QSize(600, 600));
    QCOMPARE(qAlpha(layer->Bitmap().pixel(302, 300)), 0);
    QCOMPARE(qAlpha(layer->Bitmap().pixel(303, 300)), 255);
    QCOMPARE(qAlpha(layer->Bitmap().pixel(314, 300)), 255);
    QCOMPARE(qAlpha(layer->Bitmap().pixel(315, 300)), 0);
}

void TestVectorPicture::shrinkingDrawsNothingAgain()
{
    TPicturesLayer layer;
    layer.Image = mSvg;
    layer.setLocation(QRectF(0, 0, 200, 200));
    QVERIFY(layer.RebuildBitmap({}));
    const qint64 key = layer.Bitmap().cacheKey();
    layer.setLocation(QRectF(0, 0, 120, 120));
    layer.setLocation(QRectF(0, 0, 300, 300));
    QCOMPARE(layer.Bitmap().cacheKey(), key);
    // Taller only, the bitmap no longer covers it: drawn for the height.
    layer.setLocation(QRectF(0, 0, 200, 400));
    QCOMPARE(layer.Bitmap().size(), QSize(600, 600));
}

void TestVectorPicture::drawingIsBounded()
{
    TPicturesLayer layer;
    layer.Image = mSvg;
    layer.setLocation(QRectF(0, 0, 100, 100));
    QVERIFY(layer.RebuildBitmap({}));
    layer.setLocation(QRectF(0, 0, 20000, 20000));
    const qint64 pixels = qint64(layer.Bitmap().width()) * layer.Bitmap().height();
    QVERIFY(pixels <= kMaxVectorPixels);
    QCOMPARE(layer.Bitmap().width(), int(std::sqrt(double(kMaxVectorPixels))));
    // At the bound already: a still larger place draws nothing again.
    const qint64 key = layer.Bitmap().cacheKey();
    layer.setLocation(QRectF(0, 0, 30000, 30000));
    QCOMPARE(layer.Bitmap().cacheKey(), key);
}

void TestVectorPicture::rasterPictureIsNotDrawnAgain()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString png = mDir.filePath(QStringLiteral("small.png"));
    QVERIFY(image.save(png));
    TPicturesLayer layer;
    layer.Image = png;
    QVERIFY(layer.RebuildBitmap({}));
    QVERIFY(!layer.IsVector);
    layer.setLocation(QRectF(0, 0, 400, 400));
    QCOMPARE(layer.Bitmap().size(), QSize(10, 10));
}

void TestVectorPicture::cropIsInThePicturesOwnPixels()
{
    // 100 x 100 units: left half red, right half blue.
    const QString svg = mDir.filePath(QStringLiteral("halves.svg"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
        "<rect width='50' height='100' fill='red'/><rect x='50' width='50' height='100' fill='blue'/></svg>");
    file.close();
    TPicturesLayer layer;
    layer.Image = svg;
    layer.setLocation(QRectF(0, 0, 100, 200));
    layer.IsCrop = true;
    layer.CropRect = QRect(50, 0, 50, 100); // the right half, in the picture's own pixels
    QVERIFY(layer.RebuildBitmap({}));
    // Drawn at 300 x 300 so that the half covers the location one and a half times over.
    QCOMPARE(layer.PictureScale(), 3.0);
    QCOMPARE(layer.Bitmap().size(), QSize(150, 300));
    for (const QPoint p : {QPoint(0, 0), QPoint(75, 150), QPoint(149, 299)})
        QCOMPARE(layer.Bitmap().pixel(p), 0xFF0000FFu);
    // Enlarged, it is drawn again and still shows the right half only.
    layer.setLocation(QRectF(0, 0, 200, 400));
    QCOMPARE(layer.Bitmap().size(), QSize(300, 600));
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 599)})
        QCOMPARE(layer.Bitmap().pixel(p), 0xFF0000FFu);
}

QTEST_GUILESS_MAIN(TestVectorPicture)
#include "test_vectorpicture.moc"
