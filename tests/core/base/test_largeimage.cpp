// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/largeimage.h"

#include <QTest>

using namespace vellumo;

class TestLargeImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutAsQImage_data();
    void layoutAsQImage();
    void copiesKeepTheirPixels();
};

void TestLargeImage::layoutAsQImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("90 x 50 mm canvas at 1200 dpi")
        << QSize(4244, 2358) << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("odd 24-bit rows are padded") << QSize(4243, 1000) << QImage::Format_RGB888;
    QTest::newRow("small picture") << QSize(30, 20) << QImage::Format_ARGB32_Premultiplied;
}

// Whatever memory backs it, the image is laid out as QImage lays out its own, and every pixel can be
// written and read back.
void TestLargeImage::layoutAsQImage()
{
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QImage image = NewImage(size, format);
    const QImage plain(size, format);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), format);
    QCOMPARE(image.bytesPerLine(), plain.bytesPerLine());
    image.fill(Qt::white);
    image.setPixel(size.width() - 1, size.height() - 1, qRgb(0x10, 0x20, 0x30));
    QCOMPARE(image.pixel(0, 0), 0xFFFFFFFFu);
    QCOMPARE(image.pixel(size.width() - 1, size.height() - 1), 0xFF102030u);
}

void TestLargeImage::copiesKeepTheirPixels()
{
    QImage copy;
    {
        QImage image = NewImage(QSize(2122, 1179), QImage::Format_ARGB32_Premultiplied);
        image.fill(0xFF336699u);
        copy = image;
        // Painting on the original leaves the copy as it was.
        image.setPixel(5, 5, 0xFF000000u);
        QCOMPARE(copy.pixel(5, 5), 0xFF336699u);
        QCOMPARE(image.pixel(5, 5), 0xFF000000u);
    }
    // The original is gone; the copy still reads its own pixels.
    QCOMPARE(copy.pixel(2121, 1178), 0xFF336699u);
    copy.setPixel(0, 0, 0xFFFFFFFFu);
    QCOMPARE(copy.pixel(0, 0), 0xFFFFFFFFu);
}

QTEST_GUILESS_MAIN(TestLargeImage)
#include "test_largeimage.moc"
