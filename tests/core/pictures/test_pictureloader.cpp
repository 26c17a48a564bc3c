// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/pictureloader.h"

#include "export/imagewriters.h"
#include "pictures/pictureheader.h"
#include "pictures/svgpicture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <lcms2.h>

using namespace vellumo;

namespace {

// Encodes in memory through the image library; a quality of -1 means the format's default. The
// buffer writes straight into bytes, so the array is complete without closing the buffer first.
QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A JPEG whose left half is red and right half blue.
QByteArray redBlueJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // image is encoded. For an odd width the blue part takes the extra column: 1601 gives 800 red
    // and 801 blue.
    QPainter(&image).fillRect(width / 2, 0, width - width / 2, height, QColor(0, 0, 255));
    return encode(image, "JPEG", 95);
}

// Inserts an EXIF block with the orientation tag right after the JPEG's start marker.
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray app1;
    // The length counts its own two bytes: 2 + 6 for the Exif name + 8 for the TIFF header + 2 for
    // the entry count + 12 for the entry + 4 for the next-directory offset = 34. Adding an entry
    // means raising it.
    app1 += QByteArray::fromHex("FFE10022"); // APP1, 34 bytes follow the marker
    app1 += QByteArray("Exif\0\0", 6);
    app1 += QByteArray::fromHex("4D4D002A00000008");   // big-endian TIFF header, first directory at 8
    app1 += QByteArray::fromHex("0001");               // one entry
    app1 += QByteArray::fromHex("011200030000000100"); // orientation, SHORT, count 1, value follows
    // The entry's value field is four bytes wide and a SHORT sits in its first two. The line above
    // ends with the high byte, this is the low byte, and two zero bytes fill the rest, so 6 is
    // stored as 00 06 00 00.
    app1 += char(orientation);
    app1 += QByteArray::fromHex("0000");
    app1 += QByteArray::fromHex("00000000"); // no further directory
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// The reflected CRC-32 that both PNG chunks and gzip trailers use, computed bit by bit without a
// table. pngChunk and gzipStored depend on it; a wrong sum would make readers reject the fixtures
// for a reason the tests do not mean to check.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // char may be signed. Without the cast a byte of 0x80 or more would be extended with ones
        // and disturb the upper 24 bits of the sum.
        crc ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data but not the length. An empty chunk such as IEND is therefore 12 bytes long
// with a length of 0.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return chunk + crc;
}

// A PNG of a few dozen bytes whose header declares width x height pixels.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // The 13 header bytes are width, height, bit depth, colour type and three method bytes that
    // stay 0. The few bytes of pixel data put behind them do not match the declared size, so a
    // loader has to judge the picture by its header before it decodes or allocates anything.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    return QByteArray::fromHex("89504E470D0A1A0A") + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray::fromHex("789C63000000010001")) + pngChunk("IEND", {});
}

// A gzip stream holding data in one stored (uncompressed) deflate block.
QByteArray gzipStored(const QByteArray &data)
{
    QByteArray out = QByteArray::fromHex("1F8B0800000000000003");
    // The lowest bit marks the last block and the next two bits, both 0, mean stored data.
    out += char(1); // the last block, stored
    QByteArray lengths(4, '\0');
    // A stored block has a 16-bit length followed by its complement, so data must stay below 65536
    // bytes. For 300 bytes the two values are 0x012C and 0xFED3.
    qToLittleEndian<quint16>(quint16(data.size()), lengths.data());
    qToLittleEndian<quint16>(quint16(~quint16(data.size())), lengths.data() + 2);
    out += lengths + data;
    QByteArray trailer(8, '\0');
    // The trailer holds the checksum and the length of the uncompressed data, both little-endian,
    // unlike the big-endian fields of a PNG.
    qToLittleEndian<quint32>(crc32(data), trailer.data());
    qToLittleEndian<quint32>(quint32(data.size()), trailer.data() + 4);
    return out + trailer;
}

// Wraps markup in a 20 x 10 root element. What is passed as before lands ahead of that element,
// which is the place for a byte order mark, an XML declaration, a style sheet instruction or a
// document type.
QByteArray svgWith(const QByteArray &inside, const QByteArray &before = {})
{
    return before +
           "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "width='20' height='10'>" +
           inside + "</svg>";
}

} // namespace

// Most tests follow one path: build the bytes of a picture in memory, store them with write() in
// the folder init() made, load the file through LoadPictureToBitmap32 and compare size, pixels or
// message. Slots ending in _data supply the rows. The loader works on files, so even a damaged or
// tiny picture goes through the disk. The remaining tests call the fitting, resizing, cropping,
// header and SVG functions directly.
class TestPictureLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fitFloat_data();
    void fitFloat();
    void fitInteger_data();
    void fitInteger();
    void messages_data();
    void messages();
    void missingFileLeavesBitmap_data();
    void missingFileLeavesBitmap();
    void nilBitmap();
    void pngKeepsAlpha();
    void jpegIsOpaque();
    void exifOrientationTurnsUpright_data();
    void exifOrientationTurnsUpright();
    void maskReadsAsJpeg();
    void wishedSizeReducesJpeg_data();
    void wishedSizeReducesJpeg();
    void phonePhotoLoadsWhole();
    void hugeJpegDecodedReduced();
    void hostileSizeFails_data();
    void hostileSizeFails();
    void svgAtWishedSize_data();
    void svgAtWishedSize();
    void oversizedSvgDrawnSmaller_data();
    void oversizedSvgDrawnSmaller();
    void resize_data();
    void resize();
    void resizeInto();
    void crop();
    void jpegKinds_data();
    void jpegKinds();
    void pictureByHeader_data();
    void pictureByHeader();
    void svgNamingOtherFilesIsNotDrawn_data();
    void svgNamingOtherFilesIsNotDrawn();
    void svgFeatures_data();
    void svgFeatures();
    void svgRendererReadsNoOtherFile_data();
    void svgRendererReadsNoOtherFile();
    void svgWithOversizedEmbeddedPicture();
    void svgRendererIncludesNoFile();
    void colourProfileToSrgb_data();
    void colourProfileToSrgb();
    void cmykJpeg_data();
    void cmykJpeg();
    void pictureTurnedByExif_data();
    void pictureTurnedByExif();
    void png16BitColourKey();
    void damagedPictureShowsWhatIsRead_data();
    void damagedPictureShowsWhatIsRead();
    void bmpVariants_data();
    void bmpVariants();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // The folder of the current test row. init() replaces it, and giving up the old object deletes
    // that folder with its files, so no row sees another row's pictures.
    std::unique_ptr<QTemporaryDir> mDir;
};

QString TestPictureLoader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = mDir->filePath(name);
    QFile file(path);
    // qFatal ends the whole run. QVERIFY cannot be used here because on failure it returns without
    // a value, and this method has to return one. The file object closes on return, so the bytes
    // are on disk before the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture");
    return path;
}

void TestPictureLoader::init()
{
    // Qt Test calls init() before each test function and, for one with data, before each row. The
    // new folder is created before the assignment deletes the previous one, so the two have
    // different names.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

// Alignment codes as the rows show them: 2 centres in both directions, 1 means right or bottom, 0
// means top. The scale is the smaller of the two ratios: 400 x 100 in a square of 100 scales by
// 0.25 to 100 x 25, leaving 75 of height, so the top is at 37.5 when centred and at 75 when
// aligned to the bottom.
void TestPictureLoader::fitFloat_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<int>("vAlign");
    QTest::addColumn<QRectF>("expected");
    const QRectF square(0, 0, 100, 100);
    QTest::newRow("400 x 100 centred in 100 x 100")
        << square << QSizeF(400, 100) << 2 << 2 << QRectF(0, 37.5, 100, 25);
    QTest::newRow("100 x 400 centred in 100 x 100")
        << square << QSizeF(100, 400) << 2 << 2 << QRectF(37.5, 0, 25, 100);
    QTest::newRow("wide picture to the top") << square << QSizeF(400, 100) << 2 << 0 << QRectF(0, 0, 100, 25);
    QTest::newRow("wide picture to the bottom")
        << square << QSizeF(400, 100) << 2 << 1 << QRectF(0, 75, 100, 25);
    QTest::newRow("tall picture to the right")
        << square << QSizeF(100, 400) << 1 << 2 << QRectF(75, 0, 25, 100);
    QTest::newRow("offset rectangle")
        << QRectF(10, 20, 200, 100) << QSizeF(100, 100) << 2 << 2 << QRectF(60, 20, 100, 100);
    // A side of 0 has no ratio to scale by, so the rectangle comes back unchanged instead of a
    // division by zero.
    QTest::newRow("picture of width 0 gives the rectangle") << square << QSizeF(0, 100) << 2 << 2 << square;
}

void TestPictureLoader::fitFloat()
{
    QFETCH(QRectF, rect);
    QFETCH(QSizeF, picture);
    QFETCH(int, hAlign);
    QFETCH(int, vAlign);
    QFETCH(QRectF, expected);
    QCOMPARE(FitPictureRect(rect, picture.width(), picture.height(), hAlign, vAlign), expected);
}

void TestPictureLoader::fitInteger_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<int>("vAlign");
    // Left, top, right (exclusive), bottom (exclusive).
    QTest::addColumn<QList<int>>("edges");
    const QRect square(0, 0, 100, 100);
    // The top 37.5 rounds to the even 38, and the bottom is that rounded top plus the height of
    // 25, giving 63. Rounding the exact bottom of 62.5 to even would give 62 and lose a pixel of
    // height.
    QTest::newRow("400 x 100 in 100 x 100: top 38, bottom 63")
        << square << QSize(400, 100) << 2 << 2 << QList<int>{0, 38, 100, 63};
    QTest::newRow("100 x 400 in 100 x 100: left 38, right 63")
        << square << QSize(100, 400) << 2 << 2 << QList<int>{38, 0, 63, 100};
    QTest::newRow("tie rounds to even: 36.5 gives 36")
        << QRect(0, 0, 100, 98) << QSize(400, 100) << 2 << 2 << QList<int>{0, 36, 100, 61};
    QTest::newRow("wide picture to the bottom")
        << square << QSize(400, 100) << 2 << 1 << QList<int>{0, 75, 100, 100};
    QTest::newRow("tall picture to the left")
        << square << QSize(100, 400) << 0 << 2 << QList<int>{0, 0, 25, 100};
    // The scale is 2/3, so the height is 66.67 and the top is 20 + 16.67 = 36.67, rounded to 37.
    // The height rounds to 67 on its own and the bottom is 37 + 67 = 104, although the exact
    // bottom of 103.33 would round to 103.
    QTest::newRow("offset rectangle")
        << QRect(10, 20, 200, 100) << QSize(300, 100) << 2 << 2 << QList<int>{10, 37, 210, 104};
    QTest::newRow("picture of height 0 gives the rectangle")
        << square << QSize(100, 0) << 2 << 2 << QList<int>{0, 0, 100, 100};
}

void TestPictureLoader::fitInteger()
{
    QFETCH(QRect, rect);
    QFETCH(QSize, picture);
    QFETCH(int, hAlign);
    QFETCH(int, vAlign);
    QFETCH(QList<int>, edges);
    const QRect r = FitPictureRect(rect, picture.width(), picture.height(), hAlign, vAlign);
    QCOMPARE(r.x(), edges[0]);
    QCOMPARE(r.y(), edges[1]);
    // The edge is computed as x plus width because QRect::right() returns the last column inside,
    // one less than the exclusive edge the rows hold.
    QCOMPARE(r.x() + r.width(), edges[2]);
    QCOMPARE(r.y() + r.height(), edges[3]);
}

void TestPictureLoader::messages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // An empty name tells messages() not to write a file at all. It differs from the "empty file"
    // row, where a file of zero bytes exists and is reported as an invalid format instead of as
    // not found.
    QTest::newRow("missing file") << QString() << QByteArray() << QStringLiteral("File not found");
    QTest::newRow("text named .png") << QStringLiteral("notes.png") << QByteArray("just some words\n")
                                     << QStringLiteral("Invalid image format");
    QTest::newRow("empty file") << QStringLiteral("empty.jpg") << QByteArray()
                                << QStringLiteral("Invalid image format");
    QTest::newRow("metafile") << QStringLiteral("logo.wmf") << QByteArray::fromHex("D7CDC69A0000")
                              << QStringLiteral("Invalid image format");
    QTest::newRow("broken vector picture")
        << QStringLiteral("logo.svg") << QByteArray("<svg") << QStringLiteral("Invalid image format");
    // The expected text ends in a space, which messages() takes as a prefix. The rest of the
    // message carries the detail of the failure and is only required to be there.
    QTest::newRow("PNG whose data is cut off")
        << QStringLiteral("cut.png") << encode(QImage(40, 40, QImage::Format_ARGB32), "PNG").left(60)
        << QStringLiteral("LoadPictureToBitmap32: ");
}

void TestPictureLoader::messages()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = name.isEmpty() ? mDir->filePath(QStringLiteral("absent.png")) : write(name, bytes);
    // Bitmap and message start with content on purpose, so the test can tell whether the loader
    // emptied the one and replaced the other.
    QImage bitmap(3, 3, kPictureFormat);
    QString got = QStringLiteral("not cleared");
    QVERIFY(!LoadPictureToBitmap32(&bitmap, path, -1, -1, got));
    if (message.endsWith(u' ')) {
        QVERIFY2(got.startsWith(message) && got.size() > message.size(), qPrintable(got));
    } else {
        QCOMPARE(got, message);
    }
    // A file that is not there stops the loader before it empties the bitmap; any other failure empties it.
    QCOMPARE(bitmap.isNull(), !name.isEmpty());
}

void TestPictureLoader::missingFileLeavesBitmap_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("no name") << QString();
    QTest::newRow("no such file") << QStringLiteral("absent.png");
    QTest::newRow("a folder") << QStringLiteral("folder.png");
}

void TestPictureLoader::missingFileLeavesBitmap()
{
    QFETCH(QString, name);
    // The folder is named like a picture, so its name alone would pass. It has to be treated as a
    // file that is not there.
    QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("folder.png")));
    const QString path = name.isEmpty() ? QString() : mDir->filePath(name);
    QImage bitmap(3, 2, kPictureFormat);
    // The half-transparent pixel keeps its colour values at or below its alpha (64 against 128),
    // as premultiplied storage requires.
    const QRgb pixels[2][3] = {{qRgba(255, 0, 0, 255), qRgba(0, 128, 0, 255), qRgba(0, 0, 0, 0)},
                               {qRgba(10, 20, 30, 255), qRgba(64, 64, 64, 128), qRgba(255, 255, 255, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bitmap.setPixel(x, y, pixels[y][x]);
    // QImage changes this key whenever its pixels are modified, so it is taken after the last
    // setPixel. An equal key after the failed load shows that the bitmap was not even rewritten
    // with the same pixels.
    const qint64 key = bitmap.cacheKey();
    QString message;
    QVERIFY(!LoadPictureToBitmap32(&bitmap, path, -1, -1, message));
    QCOMPARE(message, QStringLiteral("File not found"));
    QCOMPARE(bitmap.cacheKey(), key);
    QCOMPARE(bitmap.size(), QSize(3, 2));
    QCOMPARE(bitmap.format(), kPictureFormat);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(bitmap.pixel(x, y), pixels[y][x]);
}

void TestPictureLoader::nilBitmap()
{
    QString message;
    // The file is a good JPEG, so the null bitmap is the only cause the failure can have.
    QVERIFY(
        !LoadPictureToBitmap32(nullptr, write(QStringLiteral("a.jpg"), redBlueJpeg(8, 8)), -1, -1, message));
    QCOMPARE(message, QStringLiteral("Bitmap32 for LoadPictureToBitmap32 is nil"));
}

void TestPictureLoader::pngKeepsAlpha()
{
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 0, 0, 0));
    source.setPixel(2, 0, qRgba(0, 0, 255, 128));
    source.setPixel(3, 0, qRgba(255, 255, 255, 1));
    QImage bitmap;
    QString message;
    QVERIFY(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("alpha.png"), encode(source, "PNG")), -1, -1,
                                  message));
    QCOMPARE(message, QString());
    QCOMPARE(bitmap.format(), kPictureFormat);
    QCOMPARE(bitmap.size(), QSize(4, 1));
    QCOMPARE(bitmap.pixel(0, 0), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(bitmap.pixel(1, 0)), 0);
    // pixelColor gives straight colour values, while pixel() returns them as stored. For the blue
    // pixel with alpha 128 only the former brings blue back to 255.
    QCOMPARE(bitmap.pixelColor(2, 0).alpha(), 128);
    QCOMPARE(bitmap.pixelColor(2, 0).blue(), 255);
    QCOMPARE(bitmap.pixelColor(2, 0).red(), 0);
    QCOMPARE(qAlpha(bitmap.pixel(3, 0)), 1);
}

void TestPictureLoader::jpegIsOpaque()
{
    QImage bitmap;
    QString message;
    QVERIFY(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("photo.jpg"), redBlueJpeg(32, 16)), -1, -1,
                                  message));
    QCOMPARE(bitmap.size(), QSize(32, 16));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            QCOMPARE(qAlpha(bitmap.pixel(x, y)), 255);
}

// Orientation says how to turn the stored picture for display. With 6, a quarter turn clockwise,
// the stored left edge becomes the top, so red moves from (5, 10) to (10, 5) and the size changes
// to 20 x 40. With 8 the left edge becomes the bottom and red ends at (10, 35).
void TestPictureLoader::exifOrientationTurnsUpright_data()
{
    // Stored 40 x 20, red left and blue right; where red ends up after turning upright.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("red");
    QTest::addColumn<QPoint>("blue");
    QTest::newRow("1: as stored") << 1 << QSize(40, 20) << QPoint(5, 10) << QPoint(35, 10);
    QTest::newRow("3: turned 180") << 3 << QSize(40, 20) << QPoint(35, 10) << QPoint(5, 10);
    QTest::newRow("6: turned 90 clockwise") << 6 << QSize(20, 40) << QPoint(10, 5) << QPoint(10, 35);
    QTest::newRow("8: turned 90 anticlockwise") << 8 << QSize(20, 40) << QPoint(10, 35) << QPoint(10, 5);
}

void TestPictureLoader::exifOrientationTurnsUpright()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QPoint, red);
    QFETCH(QPoint, blue);
    const QString path =
        write(QStringLiteral("turned.jpg"), withExifOrientation(redBlueJpeg(40, 20), quint16(orientation)));
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, path, -1, -1, message), qPrintable(message));
    QCOMPARE(bitmap.size(), size);
    // JPEG is lossy, so the checks ask only for clearly red and clearly blue. The sample points
    // lie at least 10 pixels from the colour boundary, where the two colours blend.
    QVERIFY(qRed(bitmap.pixel(red)) > 200 && qBlue(bitmap.pixel(red)) < 60);
    QVERIFY(qBlue(bitmap.pixel(blue)) > 200 && qRed(bitmap.pixel(blue)) < 60);
}

void TestPictureLoader::maskReadsAsJpeg()
{
    QImage bitmap;
    QString message;
    // The extension .mask selects the JPEG reader whatever the content is. That is why the PNG
    // written below fails although it is a good picture.
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("shape.mask"), redBlueJpeg(24, 12)), -1, -1,
                                   message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), QSize(24, 12));
    QCOMPARE(qAlpha(bitmap.pixel(3, 3)), 255);
    QVERIFY(qRed(bitmap.pixel(3, 3)) > 200);
    // Not a JPEG inside: the mask is still read as one, and fails.
    QVERIFY(!LoadPictureToBitmap32(
        &bitmap, write(QStringLiteral("png.mask"), encode(QImage(8, 8, QImage::Format_RGB32), "PNG")), -1, -1,
        message));
}

void TestPictureLoader::wishedSizeReducesJpeg_data()
{
    // A 1600 x 800 JPEG; the smallest of 1/1, 1/2, 1/4, 1/8 that still gives at least the wished size.
    QTest::addColumn<QSize>("wished");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("natural size") << QSize(-1, -1) << QSize(1600, 800);
    // 1600 x 800 at 1/8 is 200 x 100, which still covers 150 x 80. The result is the reduced size,
    // not the wished one; the caller has to scale the rest of the way.
    QTest::newRow("150 x 80 allows 1/8") << QSize(150, 80) << QSize(200, 100);
    QTest::newRow("300 x 150 allows 1/4") << QSize(300, 150) << QSize(400, 200);
    // One pixel more than the 200 that 1/8 offers forces the next step, 1/4. The wished height of
    // 100 alone would have allowed 1/8, so both sides have to be covered.
    QTest::newRow("201 x 100 allows 1/4 only") << QSize(201, 100) << QSize(400, 200);
    QTest::newRow("800 x 400 allows 1/2") << QSize(800, 400) << QSize(800, 400);
    // At 1/2 the width would be 800, short of 1000, so the picture is decoded whole although the
    // height would allow much less.
    QTest::newRow("1000 x 10 needs the whole") << QSize(1000, 10) << QSize(1600, 800);
    QTest::newRow("only a width is no wish") << QSize(100, -1) << QSize(1600, 800);
}

void TestPictureLoader::wishedSizeReducesJpeg()
{
    QFETCH(QSize, wished);
    QFETCH(QSize, expected);
    const QString path = write(QStringLiteral("big.jpg"), redBlueJpeg(1600, 800));
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, path, wished.width(), wished.height(), message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), expected);
}

void TestPictureLoader::phonePhotoLoadsWhole()
{
    // 8000 x 6000 in 32 bits is 183 MiB.
    QString path;
    {
        // The block releases the source image before the loader allocates its own, so two pictures
        // of this size are not held at once. With 48 megapixels the photo stays under the 64
        // megapixels at which other tests see a picture refused or reduced, so it has to keep its
        // full size.
        QImage photo(8000, 6000, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        path = write(QStringLiteral("phone.jpg"), encode(photo, "JPEG", 80));
    }
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, path, -1, -1, message), qPrintable(message));
    QCOMPARE(bitmap.size(), QSize(8000, 6000));
    QCOMPARE(qAlpha(bitmap.pixel(7999, 5999)), 255);
}

void TestPictureLoader::hugeJpegDecodedReduced()
{
    // 12000 x 9000 = 108 megapixels: decoded at 1/2 per side.
    QString path;
    {
        // One byte per pixel keeps the source at 108 MB, where a 32-bit image would need 432 MB.
        // At 1/2 per side the decoded picture is 6000 x 4500, 27 megapixels, which is back under
        // the limit.
        QImage photo(12000, 9000, QImage::Format_Grayscale8);
        photo.fill(90);
        path = write(QStringLiteral("huge.jpg"), encode(photo, "JPEG", 50));
    }
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, path, -1, -1, message), qPrintable(message));
    QCOMPARE(bitmap.size(), QSize(6000, 4500));
}

void TestPictureLoader::hostileSizeFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PNG declaring 100000 x 100000")
        << QStringLiteral("hostile.png") << pngDeclaring(100000, 100000);
    // 8001 x 8000 is 64,008,000 pixels, just past 64 million, so this row pins the limit from
    // above. Changing the limit means changing this row and the sizes in
    // oversizedSvgDrawnSmaller_data.
    QTest::newRow("PNG declaring 8001 x 8000") << QStringLiteral("big.png") << pngDeclaring(8001, 8000);
    // The extension promises a JPEG but the content is a PNG. The size check has to hold however
    // the loader chooses its reader.
    QTest::newRow("PNG declaring 100000 x 100000 named .jpg")
        << QStringLiteral("x.jpg") << pngDeclaring(100000, 100000);
    // A JPEG frame header declaring 65000 x 65000: even 1/8 of it is over the limit.
    QByteArray jpeg = redBlueJpeg(16, 16);
    // FFC0 starts the frame header: the marker takes 2 bytes, then come 2 of length and 1 of
    // precision, so the height is at offset 5 and the width at 7. An eighth of 65000 is 8125, and
    // 8125 x 8125 is about 66 million pixels, so no reduction brings the picture under the limit.
    const int sof = jpeg.indexOf(QByteArray::fromHex("FFC0"));
    qToBigEndian<quint16>(65000, jpeg.data() + sof + 5);
    qToBigEndian<quint16>(65000, jpeg.data() + sof + 7);
    QTest::newRow("JPEG declaring 65000 x 65000") << QStringLiteral("hostile.jpg") << jpeg;
}

void TestPictureLoader::hostileSizeFails()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // Guards the fixture: the file must be tiny, so that the refusal can come only from the
    // declared size.
    QVERIFY(bytes.size() < 1000);
    QImage bitmap;
    QString message;
    QVERIFY(!LoadPictureToBitmap32(&bitmap, write(name, bytes), -1, -1, message));
    QVERIFY2(message.startsWith(QStringLiteral("LoadPictureToBitmap32: Picture too large")),
             qPrintable(message));
    QVERIFY(bitmap.isNull());
}

// A vector picture is drawn at the wished size itself, with the other side following from the 2:1
// proportion. When both sides are given only one decides: 400 x 10 takes the width and becomes 400
// x 200, while 10 x 10 takes the height and becomes 20 x 10. The result can therefore exceed the
// side that was not used.
void TestPictureLoader::svgAtWishedSize_data()
{
    QTest::addColumn<QSize>("wished");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("natural size") << QSize(-1, -1) << QSize(200, 100);
    QTest::newRow("at width 50") << QSize(50, -1) << QSize(50, 25);
    QTest::newRow("at height 60") << QSize(-1, 60) << QSize(120, 60);
    QTest::newRow("height below width: the width decides") << QSize(400, 10) << QSize(400, 200);
    QTest::newRow("height not below width: the height decides") << QSize(10, 10) << QSize(20, 10);
}

void TestPictureLoader::oversizedSvgDrawnSmaller_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QSize>("expected");
    // At most 64 megapixels, proportions kept while they can be.
    QTest::newRow("100000 x 100000") << QByteArray("width='100000' height='100000'") << QSize(8000, 8000);
    // Scaling both sides equally would bring the height well below one pixel. It stays at 1
    // instead and the width alone is cut to 64,000,000. For the square above, the factor is the
    // root of 64 million / 10 billion, 0.08, which gives 8000 per side.
    QTest::newRow("a sliver 1000000000 x 1")
        << QByteArray("width='1000000000' height='1'") << QSize(64000000, 1);
}

void TestPictureLoader::oversizedSvgDrawnSmaller()
{
    QFETCH(QByteArray, size);
    QFETCH(QSize, expected);
    // The root element has no content, so size is the only thing these rows vary.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' " + size + "/>";
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("huge.svg"), svg), -1, -1, message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), expected);
}

void TestPictureLoader::svgAtWishedSize()
{
    QFETCH(QSize, wished);
    QFETCH(QSize, expected);
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
        "<rect x='0' y='0' width='100' height='100' fill='#ff0000'/></svg>";
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("logo.svg"), svg), wished.width(),
                                   wished.height(), message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), expected);
    // Left half red, right half left transparent.
    QCOMPARE(bitmap.pixel(expected.width() / 4, expected.height() / 2), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(bitmap.pixel(expected.width() * 3 / 4, expected.height() / 2)), 0);
}

void TestPictureLoader::resize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("wished");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("400 x 100 into 100 x 100, proportional")
        << QSize(400, 100) << QSize(100, 100) << true << QSize(100, 25);
    QTest::newRow("400 x 100 into 100 x 100, stretched")
        << QSize(400, 100) << QSize(100, 100) << false << QSize(100, 100);
    // 300 x 200 scales by 1/3, which makes the height 66.67; it is rounded to 67, not cut to 66.
    QTest::newRow("300 x 200 into 100 x 100, proportional: 67 high")
        << QSize(300, 200) << QSize(100, 100) << true << QSize(100, 67);
    QTest::newRow("100 x 50 grown to 300 x 300, proportional")
        << QSize(100, 50) << QSize(300, 300) << true << QSize(300, 150);
    QTest::newRow("already the wished size") << QSize(64, 32) << QSize(64, 32) << true << QSize(64, 32);
}

void TestPictureLoader::resize()
{
    QFETCH(QSize, source);
    QFETCH(QSize, wished);
    QFETCH(bool, proportional);
    QFETCH(QSize, expected);
    QImage bitmap(source, kPictureFormat);
    bitmap.fill(qRgb(0, 128, 0));
    QVERIFY(ResizeBitmap32(&bitmap, wished.width(), wished.height(), proportional));
    QCOMPARE(bitmap.size(), expected);
    // The source has a single opaque colour, so interpolation must return exactly that colour and
    // the comparison needs no tolerance.
    QCOMPARE(bitmap.pixel(expected.width() / 2, expected.height() / 2), qRgb(0, 128, 0));
    QVERIFY(!ResizeBitmap32(nullptr, 10, 10, true));
}

void TestPictureLoader::resizeInto()
{
    QImage source(400, 100, kPictureFormat);
    source.fill(qRgba(0, 0, 255, 255));
    // The target starts with a size of its own, which has to give way to the computed one.
    QImage target(5, 5, kPictureFormat);
    QVERIFY(ResizeBitmap32Into(&source, &target, 100, 100, true));
    QCOMPARE(target.size(), QSize(100, 25));
    QCOMPARE(target.pixel(50, 12), qRgb(0, 0, 255));
    QVERIFY(ResizeBitmap32Into(&source, &target, 400, 100, true));
    QCOMPARE(target.size(), QSize(400, 100));
    // At an unchanged size an assignment would be enough, but QImage copies share their pixels.
    // The target must have a buffer of its own; constBits is used because bits() would detach the
    // image and hide the sharing.
    QVERIFY(target.constBits() != source.constBits());
    QVERIFY(!ResizeBitmap32Into(&source, nullptr, 10, 10, true));
    QVERIFY(!ResizeBitmap32Into(nullptr, &target, 10, 10, true));
}

void TestPictureLoader::crop()
{
    QImage bitmap(100, 50, kPictureFormat);
    bitmap.fill(qRgb(255, 0, 0));
    bitmap.setPixel(30, 20, qRgb(0, 255, 0));
    // This transparent pixel is the last one of the picture. In the crop that starts at (95, 45)
    // it lands on (4, 4), while (9, 9) lies outside the picture, so the two white checks cover two
    // different causes.
    bitmap.setPixel(99, 49, qRgba(0, 0, 0, 0));

    // Each crop works on a copy of bitmap. QImage copies share pixels until one is changed, so
    // bitmap itself keeps its content for the later cases.
    QImage inside = bitmap;
    CropBitmap32(&inside, QRect(30, 20, 10, 5));
    QCOMPARE(inside.size(), QSize(10, 5));
    QCOMPARE(inside.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(inside.pixel(9, 4), qRgb(255, 0, 0));

    // Beyond the picture and under transparent pixels the white ground shows.
    QImage over = bitmap;
    CropBitmap32(&over, QRect(95, 45, 10, 10));
    QCOMPARE(over.size(), QSize(10, 10));
    QCOMPARE(over.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(over.pixel(4, 4), qRgb(255, 255, 255));
    QCOMPARE(over.pixel(9, 9), qRgb(255, 255, 255));

    QImage empty = bitmap;
    // A rectangle without width leaves a null image. The call after it only has to return, because
    // a null pointer is accepted and ignored.
    CropBitmap32(&empty, QRect(10, 10, 0, 5));
    QVERIFY(empty.isNull());
    CropBitmap32(nullptr, QRect(0, 0, 5, 5));
}

void TestPictureLoader::jpegKinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("wished");
    QTest::addColumn<QSize>("size");
    // Colour at (1, 1) and at the bottom-right pixel; -1 for a picture with no such place.
    QTest::addColumn<QRgb>("topLeft");
    QTest::addColumn<QRgb>("bottomRight");
    // A JPEG with a single channel has to come out as a 32-bit picture with three equal colour
    // values.
    QImage grey(64, 32, QImage::Format_Grayscale8);
    grey.fill(QColor(128, 128, 128));
    QTest::newRow("grey levels") << encode(grey, "JPEG", 100) << QSize(-1, -1) << QSize(64, 32)
                                 << qRgb(128, 128, 128) << qRgb(128, 128, 128);
    // 1601 / 8 is 200 and a bit: the picture keeps the 200 x 100 the reduction names.
    QTest::newRow("odd size reduced")
        << redBlueJpeg(1601, 803) << QSize(150, 80) << QSize(200, 100) << qRgb(255, 0, 0) << qRgb(0, 0, 255);
    // encode() has no way to ask for progressive scans, so this row drives QImageWriter itself in
    // a lambda that is called on the spot.
    QTest::newRow("progressive") <<
        [] {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(QColor(0, 200, 0));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setProgressiveScanWrite(true);
            writer.setQuality(100);
            writer.write(image);
            return bytes;
        }() << QSize(-1, -1) << QSize(40, 20)
                                 << qRgb(0, 200, 0) << qRgb(0, 200, 0);
    // The data ends early: what was read shows, as the image library's reader shows it.
    QTest::newRow("cut short") << redBlueJpeg(256, 256).left(900) << QSize(-1, -1) << QSize(256, 256)
                               << qRgb(255, 0, 0) << QRgb(0);
}

void TestPictureLoader::jpegKinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, wished);
    QFETCH(QSize, size);
    QFETCH(QRgb, topLeft);
    QFETCH(QRgb, bottomRight);
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("kind.jpg"), bytes), wished.width(),
                                   wished.height(), message),
             qPrintable(message));
    QCOMPARE(bitmap.format(), kPictureFormat);
    QCOMPARE(bitmap.size(), size);
    // A step of 8 per channel absorbs what JPEG compression changes. Alpha is left out here and
    // checked separately at the end.
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 &&
               qAbs(qBlue(a) - qBlue(b)) <= 8;
    };
    QVERIFY2(near(bitmap.pixel(1, 1), topLeft), qPrintable(QString::number(bitmap.pixel(1, 1), 16)));
    // 0 marks a row without a known colour at the bottom, as for the JPEG cut short. Its size and
    // the opacity of its last pixel are still checked.
    if (bottomRight != 0) {
        const QRgb last = bitmap.pixel(size.width() - 2, size.height() - 2);
        QVERIFY2(near(last, bottomRight), qPrintable(QString::number(last, 16)));
    }
    QCOMPARE(qAlpha(bitmap.pixel(size.width() - 1, size.height() - 1)), 255);
}

// These rows show that the content decides and the extension does not. The raster samples for GIF,
// TIFF and WebP are only the first 8 to 16 bytes of a file and could not be decoded, so a true
// result can come only from the header. An SVG has no such signature; its markup is examined, and
// it counts as a picture only when it names nothing outside itself.
void TestPictureLoader::pictureByHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("picture");
    QImage small(6, 4, QImage::Format_RGB32);
    small.fill(qRgb(20, 40, 60));
    QTest::newRow("JPEG") << QStringLiteral("a.jpg") << encode(small, "JPEG") << true;
    QTest::newRow("PNG under another extension") << QStringLiteral("a.dat") << encode(small, "PNG") << true;
    // The explicit length is needed because the literal contains zero bytes, at which the
    // QByteArray constructor without a length would stop. The four bytes after the signature are
    // width 6 and height 4, little-endian.
    QTest::newRow("GIF") << QStringLiteral("a.gif") << QByteArray("GIF89a\x06\x00\x04\x00", 10) << true;
    QTest::newRow("BMP") << QStringLiteral("a.bmp") << encode(small, "BMP") << true;
    QTest::newRow("TIFF, little-endian")
        << QStringLiteral("a.tif") << QByteArray("II*\0\x08\0\0\0", 8) << true;
    QTest::newRow("TIFF, big-endian") << QStringLiteral("a.tif") << QByteArray("MM\0*\0\0\0\x08", 8) << true;
    QTest::newRow("WebP") << QStringLiteral("a.webp") << QByteArray("RIFF\x1A\0\0\0WEBPVP8L", 16) << true;
    QTest::newRow("text named .png") << QStringLiteral("notes.png") << QByteArray("Dear diary\n") << false;
    // The text happens to begin with BM, the BMP signature, so two matching letters must not be
    // enough.
    QTest::newRow("BM followed by words")
        << QStringLiteral("bm.bmp") << QByteArray("BMW and other cars\n") << false;
    QTest::newRow("empty file") << QStringLiteral("empty.png") << QByteArray() << false;
    QTest::newRow("self-contained SVG")
        << QStringLiteral("logo.svg") << svgWith("<rect width='20' height='10' fill='red'/>") << true;
    QTest::newRow("SVG after a byte order mark and a declaration")
        << QStringLiteral("logo.svg")
        << svgWith("<rect width='5' height='5'/>", "\xEF\xBB\xBF<?xml version='1.0'?>\n") << true;
    // A reference to an id in the same document and a data link both stay inside the file and are
    // allowed, in the attribute with the xlink prefix as well as in the plain one.
    QTest::newRow("SVG with inner links and data")
        << QStringLiteral("logo.svg")
        << svgWith("<defs><linearGradient id='g'/></defs><rect id='r' fill='url(#g)' width='5' height='5'/>"
                   "<use xlink:href='#r'/><image width='1' height='1' href='data:image/png;base64,AAAA'/>")
        << true;
    QTest::newRow("SVG compressed") << QStringLiteral("logo.svgz")
                                    << gzipStored(svgWith("<rect width='5' height='5'/>")) << true;
    // The compressed form is unpacked before it is examined, so packing does not hide a link. In
    // the next row the stream ends early, and data that cannot be unpacked whole is no picture.
    QTest::newRow("SVG compressed, naming a file")
        << QStringLiteral("logo.svgz") << gzipStored(svgWith("<image xlink:href='/etc/hosts'/>")) << false;
    QTest::newRow("compressed data cut off")
        << QStringLiteral("cut.svgz") << gzipStored(svgWith("<rect width='5' height='5'/>")).left(40)
        << false;
    QTest::newRow("SVG showing a picture file")
        << QStringLiteral("logo.svg") << svgWith("<image width='5' height='5' xlink:href='photo.png'/>")
        << false;
    QTest::newRow("SVG showing a picture by URL")
        << QStringLiteral("logo.svg") << svgWith("<image width='5' height='5' href='file:///tmp/a.png'/>")
        << false;
    // Links occur outside href too: this one sits in a fill value, and the following rows put one
    // into a style sheet and into an instruction ahead of the root element.
    QTest::newRow("SVG filling from a file")
        << QStringLiteral("logo.svg") << svgWith("<rect fill='url(other.svg#g)' width='5' height='5'/>")
        << false;
    QTest::newRow("SVG style importing a sheet")
        << QStringLiteral("logo.svg") << svgWith("<style>@import url('a.css');</style>") << false;
    QTest::newRow("SVG style sheet instruction")
        << QStringLiteral("logo.svg") << svgWith("", "<?xml-stylesheet href='a.css' type='text/css'?>")
        << false;
    QTest::newRow("SVG with an outside document type")
        << QStringLiteral("logo.svg")
        << svgWith("", "<!DOCTYPE svg SYSTEM 'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>") << false;
    // The entity is defined inside the document and names no file, yet the declaration alone is
    // enough for a refusal.
    QTest::newRow("SVG declaring an entity")
        << QStringLiteral("logo.svg") << svgWith("<text>&x;</text>", "<!DOCTYPE svg [<!ENTITY x 'y'>]>")
        << false;
    QTest::newRow("markup that is not SVG")
        << QStringLiteral("page.svg") << QByteArray("<html><body/></html>") << false;
}

void TestPictureLoader::pictureByHeader()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, picture);
    QCOMPARE(IsPictureFile(write(name, bytes)), picture);
}

void TestPictureLoader::svgNamingOtherFilesIsNotDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("SVG file") << QStringLiteral("logo.svg");
    // The second row holds SVG text under a raster extension, so the check has to follow the
    // content, not the name.
    QTest::newRow("SVG text named .png") << QStringLiteral("logo.png");
    QTest::newRow("compressed SVG") << QStringLiteral("logo.svgz");
}

void TestPictureLoader::svgNamingOtherFilesIsNotDrawn()
{
    QFETCH(QString, name);
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    // The linked picture really exists and can be read. The refusal therefore comes from the link
    // itself and not from a file that could not be found.
    const QString other = write(QStringLiteral("red.png"), encode(red, "PNG"));
    QByteArray svg =
        svgWith("<image x='0' y='0' width='20' height='10' xlink:href='" + other.toUtf8() + "'/>");
    if (name.endsWith(u"z"))
        svg = gzipStored(svg);
    QImage bitmap;
    QString message;
    QVERIFY(!LoadPictureToBitmap32(&bitmap, write(name, svg), -1, -1, message));
    QCOMPARE(message, QStringLiteral("LoadPictureToBitmap32: The vector picture refers to other files"));
    QVERIFY(bitmap.isNull());

    // The same picture without the link is drawn.
    QByteArray plain = svgWith("<rect x='0' y='0' width='20' height='10' fill='#0000ff'/>");
    if (name.endsWith(u"z"))
        plain = gzipStored(plain);
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(name, plain), -1, -1, message), qPrintable(message));
    QCOMPARE(bitmap.size(), QSize(20, 10));
    QCOMPARE(bitmap.pixel(10, 5), qRgb(0, 0, 255));
}

namespace {

// With the view box equal to the size, one unit is one pixel. Coordinates in the markup can
// therefore be used directly as sample points in the tests.
QByteArray svg100(const QByteArray &inside)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "width='100' height='100' viewBox='0 0 100 100'>" +
           inside + "</svg>";
}

} // namespace

// Each row draws one SVG feature and names a point where it shows and a second point where it must
// not, or where another colour is due. An outside point of (-1, -1) means there is no second
// check. Clip path, mask and filter rows would show a plain rectangle if the feature were ignored,
// so at least one of their two points would fail.
void TestPictureLoader::svgFeatures_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QRgb>("insideColour");
    QTest::addColumn<QPoint>("outside");
    QTest::addColumn<QRgb>("outsideColour");
    // A logo cut to a circle of radius 25 around the centre: green inside, nothing at the corner.
    QTest::newRow("clip path")
        << svg100("<clipPath id='c'><circle cx='50' cy='50' r='25'/></clipPath>"
                  "<rect width='100' height='100' fill='#00ff00' clip-path='url(#c)'/>")
        << QPoint(50, 50) << qRgba(0, 255, 0, 255) << QPoint(20, 20) << qRgba(0, 0, 0, 0);
    // In these units the clip rectangle is a fraction of the object: half of 60 from x = 20
    // reaches to x = 50. The point at x = 30 is inside it, and x = 70 is still on the rectangle
    // but clipped away.
    QTest::newRow("clip path in user units of the object")
        << svg100("<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='0.5' height='1'/></clipPath>"
                  "<rect x='20' y='20' width='60' height='60' fill='#ff8000' clip-path='url(#c)'/>")
        << QPoint(30, 50) << qRgba(255, 128, 0, 255) << QPoint(70, 50) << qRgba(0, 0, 0, 0);
    // A white mask over the left half lets the left half through; black hides the right half.
    QTest::newRow("mask")
        << svg100("<mask id='m'><rect width='50' height='100' fill='white'/>"
                  "<rect x='50' width='50' height='100' fill='black'/></mask>"
                  "<rect width='100' height='100' fill='#0000ff' mask='url(#m)'/>")
        << QPoint(25, 50) << qRgba(0, 0, 255, 255) << QPoint(75, 50) << qRgba(0, 0, 0, 0);
    // A mask of grey #808080 lets half of the colour through (its luminance is 128 / 255).
    QTest::newRow("grey mask")
        << svg100("<mask id='m'><rect width='100' height='100' fill='#808080'/></mask>"
                  "<rect width='100' height='100' fill='#ffffff' mask='url(#m)'/>")
        << QPoint(50, 50) << qRgba(255, 255, 255, 128) << QPoint(-1, -1) << QRgb(0);
    // A radial gradient without cx, cy and r spans the object: centre 50 %, radius 50 %.
    QTest::newRow("radial gradient without cx, cy, r")
        << svg100("<radialGradient id='g'><stop offset='0' stop-color='#ff0000'/>"
                  "<stop offset='1' stop-color='#0000ff'/></radialGradient>"
                  "<rect width='100' height='100' fill='url(#g)'/>")
        << QPoint(50, 50) << qRgba(255, 0, 0, 255) << QPoint(2, 2) << qRgba(0, 0, 255, 255);
    // A filter that floods the object's shape with yellow.
    QTest::newRow("filter")
        << svg100("<filter id='f'><feFlood flood-color='#ffff00'/>"
                  "<feComposite in2='SourceGraphic' operator='in'/></filter>"
                  "<rect x='25' y='25' width='50' height='50' fill='#000000' filter='url(#f)'/>")
        << QPoint(50, 50) << qRgba(255, 255, 0, 255) << QPoint(10, 10) << qRgba(0, 0, 0, 0);
    // A blur of standard deviation 4 spreads the square's edge: the first pixel inside, whose centre lies half a
    // pixel in, keeps 55 % of the colour (the normal distribution at 0.5 / 4).
    QTest::newRow("blur")
        << svg100("<filter id='f' x='-1' y='-1' width='3' height='3'><feGaussianBlur stdDeviation='4'/>"
                  "</filter><rect x='25' y='25' width='50' height='50' fill='#000000' filter='url(#f)'/>")
        << QPoint(50, 50) << qRgba(0, 0, 0, 255) << QPoint(25, 50) << qRgba(0, 0, 0, 140);
    // A picture carried in the document is drawn.
    QImage red(4, 4, QImage::Format_RGB32);
    // The picture is only 4 x 4 and gets stretched over the whole drawing, so the centre is red
    // only if the embedded data was decoded.
    red.fill(qRgb(255, 0, 0));
    QTest::newRow("picture carried as data")
        << svg100("<image width='100' height='100' preserveAspectRatio='none' xlink:href='data:image/png;base64," +
                  encode(red, "PNG").toBase64() + "'/>")
        << QPoint(50, 50) << qRgba(255, 0, 0, 255) << QPoint(-1, -1) << QRgb(0);
}

void TestPictureLoader::svgFeatures()
{
    QFETCH(QByteArray, svg);
    QFETCH(QPoint, inside);
    QFETCH(QRgb, insideColour);
    QFETCH(QPoint, outside);
    QFETCH(QRgb, outsideColour);
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("logo.svg"), svg), -1, -1, message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), QSize(100, 100));
    QCOMPARE(bitmap.format(), kPictureFormat);
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 &&
               qAbs(qBlue(a) - qBlue(b)) <= 6 && qAbs(qAlpha(a) - qAlpha(b)) <= 6;
    };
    // Colours are compared as stored, premultiplied.
    const QRgb in = bitmap.pixel(inside);
    // For white at alpha 128 the stored form is (128, 128, 128, 128). The check below accepts a
    // match in this form or in straight values, because undoing the multiplication at a low alpha
    // loses precision.
    const QRgb expectIn = qPremultiply(insideColour);
    QVERIFY2(near(in, expectIn) || near(QRgb(bitmap.pixelColor(inside).rgba()), insideColour),
             qPrintable(QString::number(in, 16)));
    if (outside.x() >= 0) {
        const QRgb out = bitmap.pixelColor(outside).rgba();
        // A fully transparent pixel has no meaningful colour, so when alpha 0 is expected only the
        // alpha is compared.
        QVERIFY2(near(out, outsideColour) || (qAlpha(outsideColour) == 0 && qAlpha(out) == 0),
                 qPrintable(QString::number(out, 16)));
    }
}

void TestPictureLoader::svgRendererReadsNoOtherFile_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("absolute path") << QStringLiteral("%1");
    QTest::newRow("file address") << QStringLiteral("file://%1");
    QTest::newRow("relative name") << QStringLiteral("red.png");
}

// The renderer itself, without the check that refuses such pictures, reads no file a link names: it has no
// base file to resolve the link against.
void TestPictureLoader::svgRendererReadsNoOtherFile()
{
    QFETCH(QString, link);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const QString other = write(QStringLiteral("red.png"), encode(red, "PNG"));
    // "%1" is replaced by the absolute path of red.png. The relative row keeps its text as it
    // stands, so that name could be found only by way of the current folder.
    const QString target = link.contains(u"%1") ? link.arg(other) : link;
    const QByteArray svg = svg100("<rect width='100' height='100' fill='#0000ff'/>"
                                  "<image width='100' height='100' preserveAspectRatio='none' xlink:href='" +
                                  target.toUtf8() + "'/>");
    QCOMPARE(CheckSvg(svg), TSvgCheck::NamesOtherFiles);
    const QString previous = QDir::currentPath();
    // The current folder is where red.png lies. A renderer that looked up relative names there
    // would find the picture and paint red over the blue, so the last row really tests something.
    QDir::setCurrent(mDir->path());
    TSvgPicture picture(svg);
    QVERIFY(picture.isValid());
    const QImage image = picture.render(QSize(100, 100));
    QDir::setCurrent(previous);
    QVERIFY(!image.isNull());
    // The blue square shows, not the red picture over it.
    QCOMPARE(image.pixel(50, 50), qRgb(0, 0, 255));

    // The same picture carried as data is drawn.
    const QByteArray carried =
        svg100("<rect width='100' height='100' fill='#0000ff'/><image width='100' height='100' "
               "preserveAspectRatio='none' xlink:href='data:image/png;base64," +
               encode(red, "PNG").toBase64() + "'/>");
    // The counterpart: the same image element with embedded data does paint red. This shows that
    // the blue above comes from the unread file and not from an element the renderer cannot draw.
    TSvgPicture withData(carried);
    QCOMPARE(withData.render(QSize(100, 100)).pixel(50, 50), qRgb(255, 0, 0));
}

// Text taken in from another file (XInclude) is not read either: without a base file there is nothing to
// resolve the name against.
void TestPictureLoader::svgRendererIncludesNoFile()
{
    const QString other = write(QStringLiteral("words.txt"), QByteArray("WWWWWWWW"));
    const auto svgIncluding = [](const QByteArray &inside) {
        return svg100("<text xmlns:xi='http://www.w3.org/2001/XInclude' x='0' y='70' font-size='60' "
                      "fill='#ff0000'>" +
                      inside + "</text>");
    };
    // Counts covered pixels by their alpha alone. That is enough because the text is the only
    // thing drawn in these pictures.
    const auto redPixels = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) > 128;
        return n;
    };
    const QByteArray including = svgIncluding("<xi:include href='" + other.toUtf8() + "' parse='text'/>");
    QCOMPARE(CheckSvg(including), TSvgCheck::NamesOtherFiles);
    TSvgPicture picture(including);
    QVERIFY(picture.isValid());
    QCOMPARE(redPixels(picture.render(QSize(100, 100))), 0);
    // The same words written in the picture show.
    TSvgPicture written(svgIncluding("WWWWWWWW"));
    // Shows that text is drawn at all. Without a usable font the count of 0 above would prove
    // nothing.
    QVERIFY(redPixels(written.render(QSize(100, 100))) > 500);
}

void TestPictureLoader::svgWithOversizedEmbeddedPicture()
{
    const QByteArray svg = svg100("<image width='100' height='100' xlink:href='data:image/png;base64," +
                                  pngDeclaring(100000, 100000).toBase64() + "'/>");
    // The outer picture is only 100 x 100, so the check has to look into the embedded data and
    // read the size its header declares. The PNG there is a few dozen bytes long but stands for 10
    // billion pixels.
    QVERIFY(!EmbeddedPicturesFit(svg, kMaxPicturePixels));
    QImage bitmap;
    QString message;
    QVERIFY(!LoadPictureToBitmap32(&bitmap, write(QStringLiteral("logo.svg"), svg), -1, -1, message));
    QCOMPARE(message,
             QStringLiteral("LoadPictureToBitmap32: A picture inside the vector picture is too large"));
    QVERIFY(bitmap.isNull());

    // An SVG carried inside that names a file is refused as the outer picture would be.
    const QByteArray inner = svg100("<image width='10' height='10' xlink:href='/etc/hosts'/>");
    QVERIFY(!EmbeddedPicturesFit(
        svg100("<image width='10' height='10' xlink:href='data:image/svg+xml;base64," + inner.toBase64() + "'/>"),
        kMaxPicturePixels));
    // A small embedded picture passes, so the function does not simply refuse whatever is
    // embedded.
    QVERIFY(EmbeddedPicturesFit(svg100("<image width='10' height='10' xlink:href='data:image/png;base64," +
                                       pngDeclaring(100, 100).toBase64() + "'/>"),
                                kMaxPicturePixels));
}

namespace {

// Reads a file from the fixtures folder, whose path the build supplies as a string literal in
// VELLUMO_TEST_FIXTURES. A file that cannot be opened ends the run, so callers need not check for
// an empty result.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VELLUMO_TEST_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

// The AdobeRGB (1998) compatible profile of Debian's icc-profiles-free (see fixtures/README).
QByteArray adobeRgb()
{
    return fixture(QStringLiteral("compatibleWithAdobeRGB1998.icc"));
}

QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A JPEG of one colour without chroma subsampling, so that its pixels keep the colour within a step or two.
QByteArray solidJpeg(QRgb colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    // With chroma subsampling, colour is averaged over neighbouring pixels. Keeping it at full
    // resolution together with quality 100 lets the colour tests use small tolerances.
    writer.setSubType(QByteArrayLiteral("4:4:4"));
    writer.write(solid(16, 16, colour));
    return bytes;
}

// Inserts a colour profile right after the JPEG's start marker, in as many APP2 markers as it needs (one holds
// at most 65519 bytes of it).
QByteArray jpegWithProfile(const QByteArray &jpeg, const QByteArray &icc)
{
    // A marker's 16-bit length covers itself (2 bytes), the name with its zero (12), the piece
    // number and the piece count (1 each): 65535 - 16 = 65519. The count is rounded up, so a
    // profile of 65520 bytes takes two markers.
    constexpr qsizetype kPiece = 65519;
    const int count = int((icc.size() + kPiece - 1) / kPiece);
    QByteArray markers;
    for (int i = 0; i < count; ++i) {
        // Pieces are numbered from 1, and each one repeats the total so that a reader can put the
        // profile together. Both numbers are single bytes, which limits a profile to 255 pieces.
        const QByteArray payload = QByteArray("ICC_PROFILE\0", 12) + char(i + 1) + char(count) +
                                   icc.mid(i * kPiece, kPiece);
        QByteArray marker = QByteArray::fromHex("FFE2") + QByteArray(2, '\0');
        qToBigEndian<quint16>(quint16(payload.size() + 2), marker.data() + 2);
        markers += marker + payload;
    }
    return jpeg.left(2) + markers + jpeg.mid(2);
}

// Inserts a chunk right after a PNG's header chunk.
QByteArray pngWithChunk(const QByteArray &png, const QByteArray &type, const QByteArray &data)
{
    // The signature takes 8 bytes and the header chunk 25: 4 of length, 4 of type, 13 of data and
    // 4 of checksum. A colour profile has to come before the pixel data, and right after the
    // header meets that for the other inserted chunks too.
    const qsizetype afterHeader = 8 + 25;
    return png.left(afterHeader) + pngChunk(type, data) + png.mid(afterHeader);
}

QByteArray pngWithProfile(const QByteArray &png, const QByteArray &icc)
{
    // Name, compression method 0, then the zlib stream (qCompress puts the length in front of it).
    return pngWithChunk(png, "iCCP", QByteArray("AdobeRGB\0\0", 10) + qCompress(icc).mid(4));
}

// A TIFF block holding only the orientation tag.
QByteArray exifBlock(quint16 orientation)
{
    // The bare TIFF block, without the marker, length and Exif name that withExifOrientation adds
    // for a JPEG. The PNG eXIf chunk and the WebP EXIF chunk both take it in this form.
    return QByteArray::fromHex("4D4D002A00000008" "0001" "011200030000000100") + char(orientation) +
           QByteArray::fromHex("0000" "00000000");
}

QByteArray riffChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk = type + QByteArray(4, '\0');
    qToLittleEndian<quint32>(quint32(data.size()), chunk.data() + 4);
    chunk += data;
    // RIFF chunks start at even offsets. The filling byte is not counted in the stored size, so 3
    // bytes of data are recorded as 3 but take up 4.
    if (data.size() & 1)
        chunk += '\0';
    return chunk;
}

// A lossless WebP of the picture in the extended layout, with a colour profile and an EXIF block when given.
QByteArray webpWith(const QImage &image, const QByteArray &icc, const QByteArray &exif)
{
    QByteArray simple;
    QBuffer buffer(&simple);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    // At quality 100 Qt's WebP writer switches to lossless coding, which the small colour
    // tolerances in the tests rely on.
    writer.setQuality(100);
    if (!writer.write(image))
        qFatal("cannot write WebP");
    // The first 12 bytes are RIFF, the file size and WEBP. They are dropped here and written anew
    // below, because the added chunks change the size.
    const QByteArray frame = simple.mid(12); // the VP8L chunk
    QByteArray vp8x(10, '\0');
    // The flags announce the optional chunks: 0x20 for a colour profile, 0x08 for EXIF. They must
    // agree with the chunks appended below.
    vp8x[0] = char((icc.isEmpty() ? 0 : 0x20) | (exif.isEmpty() ? 0 : 0x08));
    // The extended header stores each side less one in 24 bits, lowest byte first: a width of 40
    // becomes 27 00 00.
    const quint32 w = quint32(image.width() - 1);
    const quint32 h = quint32(image.height() - 1);
    vp8x[4] = char(w & 0xFF);
    vp8x[5] = char((w >> 8) & 0xFF);
    vp8x[6] = char((w >> 16) & 0xFF);
    vp8x[7] = char(h & 0xFF);
    vp8x[8] = char((h >> 8) & 0xFF);
    vp8x[9] = char((h >> 16) & 0xFF);
    // Order matters in this layout: the extended header comes first, the profile before the
    // picture data and the EXIF block after it.
    QByteArray body = QByteArray("WEBP") + riffChunk("VP8X", vp8x);
    if (!icc.isEmpty())
        body += riffChunk("ICCP", icc);
    body += frame;
    if (!exif.isEmpty())
        body += riffChunk("EXIF", exif);
    QByteArray riff = QByteArray("RIFF") + QByteArray(4, '\0');
    // The size counts what follows this field, starting with the WEBP name, and so leaves out the
    // first 8 bytes of the file.
    qToLittleEndian<quint32>(quint32(body.size()), riff.data() + 4);
    return riff + body;
}

// A picture written by the image library with a colour profile attached (PNG iCCP, TIFF tag).
QByteArray encodeWithProfile(const QImage &image, const char *format, const QByteArray &icc)
{
    QImage tagged = image;
    // This only labels the image and leaves the pixel values as they are. The file therefore
    // stores the given numbers as AdobeRGB values, and the conversion is left to the loader.
    tagged.setColorSpace(QColorSpace::fromIccProfile(icc));
    // An unusable profile would otherwise be dropped silently, and the test would blame the loader
    // for a file that carries no profile.
    if (!tagged.colorSpace().isValid())
        qFatal("the image library does not take the profile");
    return encode(tagged, format);
}

// Compares the three colour channels and leaves out alpha, so callers check opacity on their own.
// A tolerance of 0 demands equality.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

void TestPictureLoader::colourProfileToSrgb_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRgb>("expected");
    QTest::addColumn<int>("tolerance");
    // Expected colours from the published primaries (AdobeRGB and Display P3 to XYZ to sRGB, D65) with
    // the profiles' tone curves: AdobeRGB gamma 563/256, Display P3 the sRGB curve; a colour outside sRGB
    // is clipped.
    const QRgb orange = qRgb(200, 100, 50);
    QTest::newRow("JPEG, AdobeRGB orange") << QStringLiteral("adobe.jpg")
                                           << jpegWithProfile(solidJpeg(orange), adobeRgb())
                                           << qRgb(227, 100, 42) << 3;
    // The converted red falls below 0 and is clipped there, which covers colours that sRGB cannot
    // show. In the next row the pure green is outside sRGB as well and ends at (0, 255, 0).
    QTest::newRow("JPEG, AdobeRGB sky blue") << QStringLiteral("adobe.jpg")
                                             << jpegWithProfile(solidJpeg(qRgb(40, 160, 220)), adobeRgb())
                                             << qRgb(0, 162, 223) << 3;
    QTest::newRow("JPEG, AdobeRGB pure green")
        << QStringLiteral("adobe.jpg") << jpegWithProfile(solidJpeg(qRgb(0, 255, 0)), adobeRgb())
        << qRgb(0, 255, 0) << 3;
    QTest::newRow("JPEG without a profile") << QStringLiteral("plain.jpg") << solidJpeg(orange) << orange << 2;
    // PNG, TIFF and lossless WebP store the exact colour, so one step of rounding is all that is
    // allowed; the JPEG rows get up to 3.
    QTest::newRow("PNG, AdobeRGB orange")
        << QStringLiteral("adobe.png") << pngWithProfile(encode(solid(8, 8, orange), "PNG"), adobeRgb())
        << qRgb(227, 100, 42) << 1;
    QTest::newRow("PNG, Display P3 orange")
        << QStringLiteral("p3.png")
        << pngWithProfile(encode(solid(8, 8, orange), "PNG"),
                          QColorSpace(QColorSpace::DisplayP3).iccProfile())
        << qRgb(215, 93, 31) << 1;
    QTest::newRow("PNG with an sRGB profile")
        << QStringLiteral("srgb.png")
        << pngWithProfile(encode(solid(8, 8, orange), "PNG"), QColorSpace(QColorSpace::SRgb).iccProfile())
        << orange << 0;
    // The first 200 bytes do not make a usable profile. The picture must still load, with its
    // colours untouched, hence a tolerance of 0.
    QTest::newRow("PNG with a broken profile")
        << QStringLiteral("broken.png")
        << pngWithProfile(encode(solid(8, 8, orange), "PNG"), adobeRgb().left(200)) << orange << 0;
    QTest::newRow("TIFF, AdobeRGB orange") << QStringLiteral("adobe.tif")
                                           << encodeWithProfile(solid(8, 8, orange), "TIFF", adobeRgb())
                                           << qRgb(227, 100, 42) << 1;
    QTest::newRow("WebP, AdobeRGB orange") << QStringLiteral("adobe.webp")
                                           << webpWith(solid(8, 8, orange), adobeRgb(), {})
                                           << qRgb(227, 100, 42) << 1;
}

void TestPictureLoader::colourProfileToSrgb()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, expected);
    QFETCH(int, tolerance);
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(name, bytes), -1, -1, message), qPrintable(message));
    QCOMPARE(bitmap.format(), kPictureFormat);
    // A point that exists in both the 8 x 8 and the 16 x 16 fixtures.
    const QRgb got = bitmap.pixel(4, 4);
    QVERIFY2(near(got, expected, tolerance), qPrintable(rgbText(got) + u" for " + rgbText(expected)));
    QCOMPARE(qAlpha(got), 255);
}

void TestPictureLoader::cmykJpeg_data()
{
    QTest::addColumn<bool>("withProfile");
    QTest::newRow("without a profile") << false;
    QTest::newRow("with a CMYK profile") << true;
}

// fixtures/cmyk-cyan.jpg: 8 x 8 pixels of full cyan ink, CMYK with the Adobe marker (inverted values), made
// with ImageMagick.
void TestPictureLoader::cmykJpeg()
{
    QFETCH(bool, withProfile);
    QByteArray jpeg = fixture(QStringLiteral("cmyk-cyan.jpg"));
    QRgb expected = qRgb(0, 255, 255); // the plain formula: no red, full green and blue
    if (withProfile) {
        const QByteArray profile = ReadCmykProfile(cmykProfilePath());
        // Whether a CMYK profile exists depends on the machine, so its absence skips the row
        // instead of failing it.
        if (profile.isEmpty())
            QSKIP("no CMYK profile is installed");
        jpeg = jpegWithProfile(jpeg, profile);
        // What LittleCMS makes of full cyan through that profile.
        cmsHPROFILE cmyk = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // The rendering intent and the black point compensation both affect the resulting colour,
        // so the expected value holds for this combination.
        cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL,
                                             cmsFLAGS_BLACKPOINTCOMPENSATION);
        QVERIFY(t);
        // LittleCMS takes 255 as full ink here, whereas the fixture file stores its values
        // inverted. A loader that missed the inversion would not arrive at cyan.
        const uchar ink[4] = {255, 0, 0, 0};
        uchar rgb[3] = {};
        cmsDoTransform(t, ink, rgb, 1);
        cmsDeleteTransform(t);
        cmsCloseProfile(srgb);
        cmsCloseProfile(cmyk);
        expected = qRgb(rgb[0], rgb[1], rgb[2]);
        // Printed cyan is duller than the screen's.
        QVERIFY(qGreen(expected) < 230);
    }
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("cyan.jpg"), jpeg), -1, -1, message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), QSize(8, 8));
    const QRgb got = bitmap.pixel(4, 4);
    QVERIFY2(near(got, expected, 3), qPrintable(rgbText(got) + u" for " + rgbText(expected)));
    QCOMPARE(qAlpha(got), 255);
}

void TestPictureLoader::pictureTurnedByExif_data()
{
    // Stored 40 x 20, red left and blue right; where red ends up after turning upright.
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("red");
    QTest::addColumn<QPoint>("blue");
    // The same five orientations run for both formats. Orientation 2 mirrors left and right
    // without a turn, so the size stays 40 x 20 and red and blue change places.
    for (const QString &format : {QStringLiteral("png"), QStringLiteral("webp")}) {
        const QByteArray f = format.toUtf8();
        QTest::addRow("%s, 1: as stored", f.constData())
            << format << 1 << QSize(40, 20) << QPoint(5, 10) << QPoint(35, 10);
        QTest::addRow("%s, 2: mirrored", f.constData())
            << format << 2 << QSize(40, 20) << QPoint(35, 10) << QPoint(5, 10);
        QTest::addRow("%s, 3: turned 180", f.constData())
            << format << 3 << QSize(40, 20) << QPoint(35, 10) << QPoint(5, 10);
        QTest::addRow("%s, 6: turned 90 clockwise", f.constData())
            << format << 6 << QSize(20, 40) << QPoint(10, 5) << QPoint(10, 35);
        QTest::addRow("%s, 8: turned 90 anticlockwise", f.constData())
            << format << 8 << QSize(20, 40) << QPoint(10, 35) << QPoint(10, 5);
    }
}

void TestPictureLoader::pictureTurnedByExif()
{
    QFETCH(QString, format);
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QPoint, red);
    QFETCH(QPoint, blue);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    QPainter(&image).fillRect(20, 0, 20, 20, QColor(0, 0, 255));
    const QByteArray exif = exifBlock(quint16(orientation));
    // Both formats carry the identical block and differ only in its container. Both are stored
    // without loss, which is why the colour checks below allow only 2 steps.
    const QByteArray bytes = format == u"png" ? pngWithChunk(encode(image, "PNG"), "eXIf", exif)
                                              : webpWith(image, {}, exif);
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("turned.") + format, bytes), -1, -1, message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), size);
    QVERIFY(near(bitmap.pixel(red), qRgb(255, 0, 0), 2));
    QVERIFY(near(bitmap.pixel(blue), qRgb(0, 0, 255), 2));
}

// A 16-bit RGB picture whose transparent colour differs from an opaque pixel only in the low bytes.
void TestPictureLoader::png16BitColourKey()
{
    QByteArray ihdr(13, '\0');
    // The picture is 2 pixels wide and 1 high: the first pixel has the key colour and the second
    // is one step off.
    qToBigEndian<quint32>(2, ihdr.data());
    qToBigEndian<quint32>(1, ihdr.data() + 4);
    ihdr[8] = 16; // bit depth
    ihdr[9] = 2;  // RGB
    // Three 16-bit values, 0x1234, 0x5678 and 0x9ABC. Cut to 8 bits, both pixels would be 12 56
    // 9A, so a loader that reduced the depth before comparing would make the second one
    // transparent too.
    const QByteArray key = QByteArray::fromHex("123456789ABC");
    // Filter byte 0, then the key colour and a colour one step above it in blue.
    const QByteArray row = QByteArray(1, '\0') + key + QByteArray::fromHex("123456789ABD");
    // The tRNS chunk stands before the pixel data, as PNG requires. The first four bytes of
    // qCompress are its own length prefix and are removed to leave a plain zlib stream.
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A") + pngChunk("IHDR", ihdr) +
                           pngChunk("tRNS", key) + pngChunk("IDAT", qCompress(row).mid(4)) +
                           pngChunk("IEND", {});
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("key.png"), png), -1, -1, message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), QSize(2, 1));
    QCOMPARE(qAlpha(bitmap.pixel(0, 0)), 0);
    // 16-bit values scaled to 8 bits: 0x1234 -> 18, 0x5678 -> 86, 0x9ABD -> 154.
    QCOMPARE(bitmap.pixel(1, 0), qRgba(18, 86, 154, 255));
}

void TestPictureLoader::damagedPictureShowsWhatIsRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("damaged");
    // Colour of the first row and, for a damaged picture, of the last (0 for transparent).
    QTest::addColumn<QRgb>("top");
    QTest::addColumn<QRgb>("bottom");
    // Noise, which does not compress: half the file holds about half the rows.
    QImage noise(64, 64, QImage::Format_RGB32);
    // The fixed seed gives the same noise in every run, so the point where the shortened file ends
    // does not wander. The multiplication wraps around, which is well defined for unsigned
    // numbers.
    quint32 seed = 12345;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 16) & 0xFF, int(seed >> 8) & 0xFF));
        }
    }
    // A known colour in the first pixel, so the whole and the shortened PNG can both be checked
    // against red.
    noise.setPixel(0, 0, qRgb(255, 0, 0));
    const QByteArray png = encode(noise, "PNG");
    const QByteArray jpeg = redBlueJpeg(256, 256);
    QTest::newRow("whole JPEG") << QStringLiteral("whole.jpg") << jpeg << false << qRgb(255, 0, 0)
                                << qRgb(0, 0, 255);
    // Where the JPEG data stops, the rest of the picture comes out mid-grey instead of blue. This
    // tells a damaged picture from a whole one by its pixels as well as by the flag.
    QTest::newRow("JPEG cut short") << QStringLiteral("cut.jpg") << jpeg.left(jpeg.size() / 2) << true
                                    << qRgb(255, 0, 0)
                                    << qRgb(128, 128, 128);
    // The expected colour is taken from column 62 of row 63, the point the test reads as width - 2
    // and height - 1. The two have to change together.
    QTest::newRow("whole PNG") << QStringLiteral("whole.png") << png << false << qRgb(255, 0, 0)
                               << noise.pixel(62, 63);
    // The rows that could not be read stay transparent in a PNG, unlike the grey of a JPEG.
    QTest::newRow("PNG cut short") << QStringLiteral("cut.png") << png.left(png.size() / 2) << true
                                   << qRgb(255, 0, 0) << QRgb(0);
}

void TestPictureLoader::damagedPictureShowsWhatIsRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, damaged);
    QFETCH(QRgb, top);
    QFETCH(QRgb, bottom);
    const TPictureLoadResult result = LoadPicture(write(name, bytes));
    // A damaged picture still counts as loaded: ok() holds and the damage is reported only through
    // Damaged, so a caller that wants to warn has to look at both.
    QVERIFY2(result.ok(), qPrintable(result.Message));
    QCOMPARE(result.Damaged, damaged);
    const QImage &bitmap = result.Bitmap;
    QVERIFY(near(bitmap.pixel(0, 0), top, 8));
    const QRgb last = bitmap.pixel(bitmap.width() - 2, bitmap.height() - 1);
    if (qAlpha(bottom) == 0)
        QCOMPARE(qAlpha(last), 0);
    else
        QVERIFY2(near(last, bottom, 8), qPrintable(rgbText(last)));
}

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

// A BMP file built field by field: the info header of the given size (12: OS/2 1; 40 to 124: Windows and
// OS/2 2), bit-field masks after a 40-byte header or inside a longer one, the palette, then the rows as given
// (each padded to four bytes by the caller).
QByteArray bmpFile(quint32 headerSize, qint32 width, qint32 height, quint16 bits, quint32 compression,
                   const QList<quint32> &masks, const QByteArray &palette, const QByteArray &rows)
{
    QByteArray info = le32(headerSize);
    // The 12-byte header has 16-bit sides and no fields for compression, masks or palette size, so
    // those arguments do not reach the file. A negative height for top-down rows is of no use with
    // it.
    if (headerSize == 12) {
        info += le16(quint16(width)) + le16(quint16(height)) + le16(1) + le16(bits);
    } else {
        // A negative height passes through the unsigned cast with its bits unchanged, which is how
        // the file marks top-down rows. The palette count assumes four bytes per entry; only the
        // 12-byte header uses three.
        info += le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(bits) + le32(compression) +
                le32(quint32(rows.size())) + le32(2835) + le32(2835) +
                le32(quint32(palette.size() / 4)) + le32(0);
        QByteArray maskBytes;
        for (quint32 m : masks)
            maskBytes += le32(m);
        // After a 40-byte header the masks follow as extra data that the header size does not
        // include. A longer header has room for them: 52 bytes hold three masks and 56 also hold
        // the one for alpha.
        if (headerSize == 40)
            info += maskBytes;
        else
            info += maskBytes.left(qsizetype(headerSize) - 40);
        if (headerSize > 40)
            info += QByteArray(qsizetype(headerSize) + 4 - info.size(), '\0');
    }
    // The offset of the rows is computed from the parts actually written, starting with the 14
    // bytes of the file header. With a 40-byte header, three masks and no palette it is 14 + 52 =
    // 66.
    const quint32 dataAt = quint32(14 + info.size() + palette.size());
    return QByteArray("BM") + le32(dataAt + quint32(rows.size())) + le32(0) + le32(dataAt) + info + palette +
           rows;
}

} // namespace

void TestPictureLoader::bmpVariants_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour"); // straight alpha
    // Every channel scaled so that its largest value is 255: v * 255 / (2^bits - 1), rounded.
    const QByteArray white555red555 = QByteArray::fromHex("FF7F007C");
    // The row bytes are little-endian: FF 7F is 0x7FFF with all 15 colour bits set, and 00 7C is
    // 0x7C00 with only the five red bits. Merely shifting 31 up by three bits would give 248, so
    // white must be scaled to reach 255.
    QTest::newRow("16 bits 5-5-5: white") << bmpFile(40, 2, 1, 16, 0, {}, {}, white555red555) << QSize(2, 1)
                                          << QPoint(0, 0) << qRgb(255, 255, 255);
    QTest::newRow("16 bits 5-5-5: red") << bmpFile(40, 2, 1, 16, 0, {}, {}, white555red555) << QSize(2, 1)
                                        << QPoint(1, 0) << qRgb(255, 0, 0);
    QTest::newRow("16 bits 5-6-5 bit fields: white")
        << bmpFile(40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, QByteArray::fromHex("FFFF0004"))
        << QSize(2, 1) << QPoint(0, 0) << qRgb(255, 255, 255);
    // 0x0400: green 32 of 63.
    QTest::newRow("16 bits 5-6-5 bit fields: half green")
        << bmpFile(40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, QByteArray::fromHex("FFFF0004"))
        << QSize(2, 1) << QPoint(1, 0) << qRgb(0, 130, 0);
    // 0x8F00: red 15 of 15, alpha 8 of 15.
    QTest::newRow("16 bits 4-4-4-4 with alpha")
        << bmpFile(40, 1, 1, 16, 6, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, QByteArray::fromHex("008F0000"))
        << QSize(1, 1) << QPoint(0, 0) << qRgba(255, 0, 0, 136);
    // Red 1023 and green 512 of 1023 in a version 4 header.
    QTest::newRow("32 bits 10-10-10")
        << bmpFile(108, 1, 1, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}, {},
                   le32(0x3FF00000u | (512u << 10)))
        << QSize(1, 1) << QPoint(0, 0) << qRgb(255, 128, 0);
    // The bytes 30 20 10 80 read as 0x80102030, so the masks pick alpha 0x80, red 0x10, green 0x20
    // and blue 0x30. Channels taken in the wrong order would show, because the four values differ.
    QTest::newRow("32 bits with alpha, 56-byte header")
        << bmpFile(56, 1, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                   QByteArray::fromHex("30201080"))
        << QSize(1, 1) << QPoint(0, 0) << qRgba(0x10, 0x20, 0x30, 0x80);
    // Pixels of 24 bits are stored blue first: 30 20 10 becomes red 0x10, green 0x20 and blue
    // 0x30. The fourth byte only fills the row to a multiple of four.
    QTest::newRow("24 bits, 52-byte header")
        << bmpFile(52, 1, 1, 24, 0, {}, {}, QByteArray::fromHex("30201000")) << QSize(1, 1) << QPoint(0, 0)
        << qRgb(0x10, 0x20, 0x30);
    QTest::newRow("24 bits, OS/2 2 header")
        << bmpFile(64, 1, 1, 24, 0, {}, {}, QByteArray::fromHex("30201000")) << QSize(1, 1) << QPoint(0, 0)
        << qRgb(0x10, 0x20, 0x30);
    // Palette of three-byte entries; row of two indices.
    QTest::newRow("8 bits, OS/2 1 header")
        << bmpFile(12, 2, 1, 8, 0, {}, QByteArray::fromHex("000000" "FF8000") + QByteArray(254 * 3, '\0'),
                   QByteArray::fromHex("00010000"))
        << QSize(2, 1) << QPoint(1, 0) << qRgb(0x00, 0x80, 0xFF);
    // Rows bottom-up (the usual order) and top-down: the first row of the file is red.
    const QByteArray redThenBlue = QByteArray::fromHex("0000FF00" "FF000000");
    // The first row in the file is the bottom one, so red is expected at y = 1. The next row
    // passes height -2, which puts the first row at the top while the loaded size is still 1 x 2.
    QTest::newRow("24 bits bottom-up") << bmpFile(40, 1, 2, 24, 0, {}, {}, redThenBlue) << QSize(1, 2)
                                       << QPoint(0, 1) << qRgb(255, 0, 0);
    QTest::newRow("24 bits top-down") << bmpFile(40, 1, -2, 24, 0, {}, {}, redThenBlue) << QSize(1, 2)
                                      << QPoint(0, 0) << qRgb(255, 0, 0);
    // Bits are read from the highest down: 0x40 is 01000000, so the second pixel has index 1,
    // which is white in the palette.
    QTest::newRow("1 bit with a palette")
        << bmpFile(40, 8, 1, 1, 0, {}, QByteArray::fromHex("00000000" "FFFFFF00"), QByteArray::fromHex("40000000"))
        << QSize(8, 1) << QPoint(1, 0) << qRgb(255, 255, 255);
}

void TestPictureLoader::bmpVariants()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    QImage bitmap;
    QString message;
    QVERIFY2(LoadPictureToBitmap32(&bitmap, write(QStringLiteral("variant.bmp"), bytes), -1, -1, message),
             qPrintable(message));
    QCOMPARE(bitmap.size(), size);
    // pixelColor turns the stored premultiplied value back into straight alpha, the form the rows
    // use.
    const QRgb got = bitmap.pixelColor(at).rgba();
    QCOMPARE(qAlpha(got), qAlpha(colour));
    // Opaque colours must match exactly. With partial alpha the way through premultiplied storage
    // rounds twice, so one step of difference is allowed.
    QVERIFY2(near(got, colour, qAlpha(colour) == 255 ? 0 : 1),
             qPrintable(rgbText(got) + u" for " + rgbText(colour)));
}

// Supplies main(): it creates the application object and then runs the slots of the class. Unlike
// the test for the temporary folders, this program needs no main of its own, because it is not
// started again as its own child.
QTEST_MAIN(TestPictureLoader)
#include "test_pictureloader.moc"
