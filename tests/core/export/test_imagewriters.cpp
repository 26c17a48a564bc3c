// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../filesizelimit.h"
#include "export/imagewriters.h"

#include "persist/tempmanager.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

using namespace vellumo;

namespace {

// A 90 x 50 mm card at 600 dpi with four coloured quarters, so a pixel read back tells where it came from.
QImage quarteredCard(int w = 2122, int h = 1179)
{
    // The format is premultiplied, but with alpha FF in each colour below the premultiplied and
    // the plain value are the same, so raw 0xAARRGGBB words can be stored directly.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Integer halves put the seams at x = 1061 and y = 589 for the default 2122 x 1179, so
            // the lower half is one row taller (590 rows against 589). Tests that probe pixels
            // stay away from these lines.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            // Red, green, white and black differ from each other, so a mirrored, flipped or
            // shifted picture shows at a single probe. Red against green also shows swapped
            // channels.
            line[x] = !bottom ? (right ? 0xFF00FF00u : 0xFFFF0000u) : (right ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    return img;
}

// Pixels no encoder can shrink much: any format of it is far larger than a few kilobytes.
QImage noise(int w, int h)
{
    // The fixed seed gives the same pixels on every run, so a failing size or byte can be
    // reproduced.
    QRandomGenerator random(7);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Writing whole words through scanLine is valid because RGB32 holds one QRgb per pixel.
        // The top byte is forced to FF, and the low 24 bits are random.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return img;
}

// The CRC-32 of PNG chunks (ISO 3309), bit by bit: independent of the encoder's own.
quint32 referenceCrc32(const QByteArray &bytes)
{
    // The register starts with all bits set and is inverted at the end, as PNG demands. Empty
    // input therefore gives 0, and the nine bytes "123456789" give 0xCBF43926.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        // One step per bit of the byte, lowest bit first. 0xEDB88320 is the polynomial in that
        // reflected order, so the register shifts right and not left.
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// Reads four bytes with the highest first, as PNG stores its numbers: 00 00 08 4A gives 2122. The
// casts to uchar come first because a signed char of 0x80 or more would spread its sign over the
// upper bits. The caller makes sure that at + 3 lies inside the array.
quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16) |
           (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
}

// Deleter for std::unique_ptr. QVERIFY and QCOMPARE leave the test function by a plain return, so
// the handle has to be closed by a destructor. For a null handle unique_ptr does not call it, so a
// failed TIFFOpen needs no extra care.
struct TiffCloser
{
    void operator()(TIFF *t) const { TIFFClose(t); }
};

} // namespace

// Tests the export by writing real files with writeSideImage into a fresh temporary folder and
// reading them back by another route: Qt's image reader, libtiff, or a small parser over the raw
// bytes. A slot ending in _data fills the table for the slot of the same name, which runs once per
// row. The name and size helpers, exportFormatForFileName, reverseSideFileName and halveSideImage,
// are tested without files. The tests share no state, so their order does not matter.
class TestImageWriters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatFromExtension_data();
    void formatFromExtension();
    void reverseName_data();
    void reverseName();
    void halving_data();
    void halving();
    void jpegAndPng_data();
    void jpegAndPng();
    void translucentPixelsLoseTheirAlpha_data();
    void translucentPixelsLoseTheirAlpha();
    void pngCompressionLevel_data();
    void pngCompressionLevel();
    void tiffRgb();
    void tiffCmyk();
    void pdfPageHasCardSize();
    void pngChunksAreWellFormed_data();
    void pngChunksAreWellFormed();
    void pdfPictureIsLossless_data();
    void pdfPictureIsLossless();
    void unknownExtensionWritesNothing();
    void failedWriteKeepsOldFile();
    void fileSizeLimitGivesTheSystemsReason_data();
    void fileSizeLimitGivesTheSystemsReason();
};

void TestImageWriters::formatFromExtension_data()
{
    // The enum travels through the table as an int, which needs no registration and prints as a
    // number when a row fails.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("jpg") << QStringLiteral("/tmp/card.jpg") << int(ExportFormat::Jpeg);
    QTest::newRow("png") << QStringLiteral("card.png") << int(ExportFormat::Png);
    QTest::newRow("tif") << QStringLiteral("card.tif") << int(ExportFormat::Tiff);
    QTest::newRow("pdf") << QStringLiteral("card.pdf") << int(ExportFormat::Pdf);
    QTest::newRow("upper-case jpg") << QStringLiteral("card.JPG") << int(ExportFormat::Jpeg);
    QTest::newRow("jpeg") << QStringLiteral("x.jpeg") << int(ExportFormat::Jpeg);
    QTest::newRow("JPEG") << QStringLiteral("x.JPEG") << int(ExportFormat::Jpeg);
    QTest::newRow("upper-case png") << QStringLiteral("a.PNG") << int(ExportFormat::Png);
    QTest::newRow("tiff") << QStringLiteral("y.tiff") << int(ExportFormat::Tiff);
    QTest::newRow("mixed-case tif") << QStringLiteral("y.Tif") << int(ExportFormat::Tiff);
    QTest::newRow("upper-case pdf") << QStringLiteral("card.PDF") << int(ExportFormat::Pdf);
    QTest::newRow("bmp is not exported") << QStringLiteral("card.bmp") << int(ExportFormat::None);
    QTest::newRow("no extension") << QStringLiteral("card") << int(ExportFormat::None);
    // The last dot of this path is in the folder's name. Only the part after the last slash may
    // decide, so the result is None and not Jpeg.
    QTest::newRow("dot in a folder only") << QStringLiteral("/tmp/x.jpg/card") << int(ExportFormat::None);
}

void TestImageWriters::formatFromExtension()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(int(exportFormatForFileName(name)), format);
}

void TestImageWriters::reverseName_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("reverse");
    QTest::newRow("jpg") << QStringLiteral("/home/u/card.jpg") << QStringLiteral("/home/u/cardr.jpg");
    QTest::newRow("pdf") << QStringLiteral("card.pdf") << QStringLiteral("cardr.pdf");
    // The letter goes in front of the extension of the file name itself. Replacing the first
    // ".jpg" of the path would change the folder and leave the file name alone.
    QTest::newRow("folder with the same extension")
        << QStringLiteral("/home/u/old.jpg/card.jpg") << QStringLiteral("/home/u/old.jpg/cardr.jpg");
    // With no extension to put the letter in front of, the expected name gets "r" and then
    // ".test".
    QTest::newRow("no extension") << QStringLiteral("/home/u/card") << QStringLiteral("/home/u/cardr.test");
}

void TestImageWriters::reverseName()
{
    QFETCH(QString, face);
    QFETCH(QString, reverse);
    QCOMPARE(reverseSideFileName(face), reverse);
}

void TestImageWriters::halving_data()
{
    QTest::addColumn<QSize>("in");
    QTest::addColumn<QSize>("out");
    // Half of 1179 is 589.5, which goes to the even 590, while 2122 halves exactly to 1061.
    QTest::newRow("90 x 50 mm card") << QSize(2122, 1179) << QSize(1061, 590);
    // Both sides are ties: 2.5 goes down to 2 and 3.5 goes up to 4. Plain rounding up would give 3
    // x 4, cutting off would give 2 x 3.
    QTest::newRow("ties go to even") << QSize(5, 7) << QSize(2, 4);
    // 0.5 would go to the even 0, and an image without pixels is null, so the size has a floor of
    // 1.
    QTest::newRow("one pixel stays one") << QSize(1, 1) << QSize(1, 1);
}

void TestImageWriters::halving()
{
    QFETCH(QSize, in);
    QFETCH(QSize, out);
    QImage img(in, QImage::Format_ARGB32_Premultiplied);
    // With one colour everywhere, correct averaging returns exactly that colour. A different value
    // in the corner pixel would mean that something from beyond the edge was mixed in.
    img.fill(0xFF336699u);
    const QImage half = halveSideImage(img);
    QCOMPARE(half.size(), out);
    QCOMPARE(half.pixel(0, 0), 0xFF336699u);
}

void TestImageWriters::jpegAndPng_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<int>("tolerance");
    // PNG has to return the exact values, so its tolerance is 0. JPEG goes through another colour
    // space and rounds its coefficients even at quality 100, so a few levels of difference are
    // allowed.
    QTest::newRow("png is exact") << QStringLiteral("png") << 0;
    QTest::newRow("jpeg at quality 100") << QStringLiteral("jpg") << 6;
}

void TestImageWriters::jpegAndPng()
{
    QFETCH(QString, ext);
    QFETCH(int, tolerance);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.") + ext);
    // The three options are the resolution in dpi, whether to separate into CMYK, and the
    // compression level.
    const ExportResult r = writeSideImage(quarteredCard(), path, ExportOptions{600, false, 1});
    QVERIFY2(r.ok, qPrintable(r.error));

    QImageReader reader(path);
    const QImage back = reader.read();
    QCOMPARE(back.size(), QSize(2122, 1179));
    // The source image has an alpha format, so this checks that the writer drops the channel and
    // does not merely fill it with FF.
    QVERIFY(!back.hasAlphaChannel());
    // 600 / 0.0254 = 23622.05, stored as a whole number of dots per metre.
    QCOMPARE(back.dotsPerMeterX(), 23622); // 600 dpi
    // Each probe lies well inside its quarter. Near the seams a JPEG block covers two colours and
    // blurs them, which would go beyond the tolerance without being an error.
    const struct
    {
        QPoint at;
        QRgb rgb;
    } probes[] = {{{10, 10}, 0xFFFF0000u},
                  {{2100, 10}, 0xFF00FF00u},
                  {{10, 1170}, 0xFFFFFFFFu},
                  {{2100, 1170}, 0xFF000000u}};
    // The channels are compared one by one, so a tolerance of 0 means equality. Alpha is left out
    // here because the check for an alpha channel above has settled it.
    for (const auto &p : probes) {
        const QRgb got = back.pixel(p.at);
        QVERIFY2(qAbs(qRed(got) - qRed(p.rgb)) <= tolerance &&
                     qAbs(qGreen(got) - qGreen(p.rgb)) <= tolerance &&
                     qAbs(qBlue(got) - qBlue(p.rgb)) <= tolerance,
                 qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(p.at.x()).arg(p.at.y()).arg(got, 8, 16)));
    }
}

void TestImageWriters::translucentPixelsLoseTheirAlpha_data()
{
    QTest::addColumn<QString>("ext");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("tiff") << QStringLiteral("tif");
}

// A side image is opaque as a rule; one that is not (a single translucent pixel in the last corner)
// still comes out with its colours, the alpha dropped.
void TestImageWriters::translucentPixelsLoseTheirAlpha()
{
    QFETCH(QString, ext);
    // At 64 x 32 the seams lie at x = 32 and y = 16, so the probes below fall at (0, 0) in red,
    // (40, 0) in green and (61, 31) in black.
    QImage side = quarteredCard(64, 32);
    // setPixel stores the word as given, and the format is premultiplied, so the colour has to be
    // multiplied first. At alpha 0x80 red 0x20 is stored as 16, and blue 0xFF as 128.
    side.setPixel(63, 31, qPremultiply(qRgba(0x20, 0x40, 0xFF, 0x80)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.") + ext);
    QVERIFY(writeSideImage(side, path, ExportOptions{600, false, 1}).ok);
    const QImage back(path);
    QCOMPARE(back.size(), QSize(64, 32));
    QCOMPARE(back.pixel(0, 0), 0xFFFF0000u);
    QCOMPARE(back.pixel(40, 0), 0xFF00FF00u);
    // Two pixels before the translucent one, on the same row: its neighbours must keep their exact
    // colour when the alpha is removed.
    QCOMPARE(back.pixel(61, 31), 0xFF000000u);
    // Dividing the alpha out again cannot restore the bits lost in the 8-bit product, hence the
    // tolerance of 1 for red and green. Blue is exact, since 128 * 255 / 128 is 255.
    const QRgb corner = back.pixel(63, 31);
    QVERIFY2(qAbs(qRed(corner) - 0x20) <= 1 && qAbs(qGreen(corner) - 0x40) <= 1 && qBlue(corner) == 0xFF,
             qPrintable(QString::number(corner, 16)));
}

void TestImageWriters::pngCompressionLevel_data()
{
    QTest::addColumn<int>("level");
    // zlib writes class 0 for level 1, class 2 for level 6 and class 3 for level 9, so the class
    // proves that the level asked for has reached the compressor.
    QTest::addColumn<int>("flevel"); // the zlib header's two-bit level class
    QTest::newRow("fast level 1") << 1 << 0;
    QTest::newRow("default level 6") << 6 << 2;
    QTest::newRow("best level 9") << 9 << 3;
}

void TestImageWriters::pngCompressionLevel()
{
    QFETCH(int, level);
    QFETCH(int, flevel);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.png"));
    QVERIFY(writeSideImage(quarteredCard(200, 100), path, ExportOptions{600, false, level}).ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The first match is the type field of the first data chunk. indexOf gives -1 when there is
    // none, and 0 is impossible because the PNG signature comes first.
    const qsizetype idat = bytes.indexOf("IDAT");
    QVERIFY(idat > 0);
    // The zlib stream begins right after the four letters of the type. 0x78 means deflate with a
    // 32 KB window.
    QCOMPARE(uchar(bytes.at(idat + 4)), uchar(0x78));
    // The class is in the top two bits of the second byte: 0x01 gives 0, 0x9C gives 2 and 0xDA
    // gives 3.
    QCOMPARE(uchar(bytes.at(idat + 5)) >> 6, flevel);
    // The level may change the size but not the pixels. Both sides are converted to one format so
    // that only colours are compared, not how the images are held in memory.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32),
             quarteredCard(200, 100).convertToFormat(QImage::Format_RGB32));
}

void TestImageWriters::tiffRgb()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.tif"));
    QVERIFY(writeSideImage(quarteredCard(), path, ExportOptions{300, false, 1}).ok);

    // libtiff opens the file on its own, so the check does not depend on Qt's image plugins.
    // encodeName turns the path into the 8-bit form the file system uses.
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    QVERIFY(tif);
    // TIFFGetField takes its targets as variable arguments, so the compiler cannot check them. The
    // widths have to fit the tags: 32 bits for width and length, 16 bits for the short tags and
    // float for the resolution. A narrower variable would be written past its end.
    uint32_t w = 0, h = 0;
    uint16_t spp = 0, bps = 0, compression = 0, photometric = 0, unit = 0;
    float xres = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres);
    QCOMPARE(w, 2122u);
    QCOMPARE(h, 1179u);
    QCOMPARE(spp, uint16_t(3));
    QCOMPARE(bps, uint16_t(8));
    QCOMPARE(compression, uint16_t(COMPRESSION_LZW));
    QCOMPARE(photometric, uint16_t(PHOTOMETRIC_RGB));
    QCOMPARE(unit, uint16_t(RESUNIT_INCH));
    // The file was written with 300 dpi, unlike most tests here, so a resolution fixed at 600
    // would be noticed.
    QCOMPARE(xres, 300.0f);

    // The size of one decoded row in bytes, here 2122 * 3 = 6366.
    std::vector<uchar> row(TIFFScanlineSize(tif.get()));
    QVERIFY(TIFFReadScanline(tif.get(), row.data(), 10, 0) == 1);
    QCOMPARE(row[0], uchar(255)); // red quarter
    QCOMPARE(row[1], uchar(0));
    // Byte 1 of a pixel is green, so for x = 2100 the index is 6301.
    QCOMPARE(row[2100 * 3 + 1], uchar(255)); // green quarter
}

void TestImageWriters::tiffCmyk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.tif"));
    QVERIFY(writeSideImage(quarteredCard(), path, ExportOptions{600, true, 1}).ok);

    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    QVERIFY(tif);
    uint16_t spp = 0, photometric = 0, inkset = 0;
    TIFFGetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // The Defaulted form supplies the format's own default when the tag is absent, so the
    // comparison holds whether the ink set is written out or left implied.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_INKSET, &inkset);
    QCOMPARE(spp, uint16_t(4));
    QCOMPARE(photometric, uint16_t(PHOTOMETRIC_SEPARATED));
    QCOMPARE(inkset, uint16_t(INKSET_CMYK));
    // Whether a profile is found depends on the machine. Only when there is one must the file
    // carry it.
    if (!cmykProfilePath().isEmpty()) {
        uint32_t profileSize = 0;
        // libtiff hands out a pointer into its own data, which lives as long as the handle and
        // must not be freed here.
        void *profile = nullptr;
        QVERIFY(TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &profileSize, &profile));
        // The header of an ICC profile takes 128 bytes, so a usable one has to be longer.
        QVERIFY(profileSize > 128);
    }

    std::vector<uchar> row(TIFFScanlineSize(tif.get()));
    // Row 1170 lies in the lower half, where the left quarter is white and the right one black.
    QVERIFY(TIFFReadScanline(tif.get(), row.data(), 1170, 0) == 1);
    // Paper white takes no ink; black is carried mostly by K.
    const uchar *white = &row[10 * 4];
    // A profile may leave a trace of ink in white, so up to 2 of 255 passes. The plain formula
    // gives 0.
    QVERIFY(white[0] <= 2 && white[1] <= 2 && white[2] <= 2 && white[3] <= 2);
    const uchar *black = &row[2100 * 4];
    // K is checked alone because a profile may add the other inks to black, in amounts this test
    // leaves open.
    QVERIFY(black[3] >= 200);
    // This overwrites the row buffer that white and black point into, so their checks have to
    // stand before it.
    QVERIFY(TIFFReadScanline(tif.get(), row.data(), 10, 0) == 1);
    // Red needs magenta and yellow, hardly any cyan.
    const uchar *red = &row[10 * 4];
    // The formula would give 0, 255, 255, 0 for pure red. The wide bounds leave room for the
    // values of a real profile.
    QVERIFY(red[1] >= 200 && red[2] >= 200 && red[0] <= 40);
}

void TestImageWriters::pdfPageHasCardSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.pdf"));
    QVERIFY(writeSideImage(quarteredCard(), path, ExportOptions{600, false, 1}).ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // 2122 x 1179 pixels at 600 dpi: 254.64 x 141.48 points.
    const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    // fromLatin1 maps each byte to one character, so the binary parts of the file neither stop the
    // search nor get lost.
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    // A point is 1/72 inch: 2122 * 72 / 600 = 254.64, and in the same way 1179 * 72 / 600 =
    // 141.48. The margin of 0.1 allows for fewer decimals in the file.
    QVERIFY(qAbs(m.captured(1).toDouble() - 254.64) < 0.1);
    QVERIFY(qAbs(m.captured(2).toDouble() - 141.48) < 0.1);
    // The picture keeps its pixels and is not stored as JPEG.
    QVERIFY(bytes.contains("/Width 2122"));
    QVERIFY(bytes.contains("/Height 1179"));
    QVERIFY(!bytes.contains("/DCTDecode"));
}

void TestImageWriters::pngChunksAreWellFormed_data()
{
    QTest::addColumn<QImage>("side");
    QTest::addColumn<int>("dpi");
    // The three rows differ in resolution as well as in size, so pHYs is checked with three
    // values: 11811, 23622 and 47244 dots per metre.
    QTest::newRow("noise at 300 dpi") << noise(301, 203) << 300;
    QTest::newRow("quartered card at 600 dpi") << quarteredCard() << 600;
    QTest::newRow("one pixel at 1200 dpi") << noise(1, 1) << 1200;
}

void TestImageWriters::pngChunksAreWellFormed()
{
    QFETCH(QImage, side);
    QFETCH(int, dpi);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.png"));
    QVERIFY(writeSideImage(side, path, ExportOptions{dpi, false, 1}).ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith(QByteArray::fromHex("89504E470D0A1A0A")));
    // Every chunk's CRC is right, IHDR comes first, IEND last, and the data is one zlib stream in IDAT.
    QStringList types;
    QByteArray header, physical;
    // The chunks begin after the signature of 8 bytes.
    qsizetype at = 8;
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of CRC, so 12 bytes is the smallest
    // possible. The loop ends when fewer are left.
    while (at + 12 <= bytes.size()) {
        const quint32 length = bigEndian32(bytes, at);
        // This has to come before the bytes are taken, because mid() shortens its result silently
        // when the length runs past the end.
        QVERIFY(at + 12 + qsizetype(length) <= bytes.size());
        // The CRC covers the type and the data, but not the length in front of them.
        const QByteArray typeAndData = bytes.mid(at + 4, 4 + qsizetype(length));
        QCOMPARE(bigEndian32(bytes, at + 8 + qsizetype(length)), referenceCrc32(typeAndData));
        const QString type = QString::fromLatin1(typeAndData.left(4));
        types.append(type);
        if (type == u"IHDR")
            header = typeAndData.mid(4);
        else if (type == u"pHYs")
            physical = typeAndData.mid(4);
        at += 12 + qsizetype(length);
    }
    // Equality means that the chunks fill the file exactly, with no stray bytes after the last
    // one.
    QCOMPARE(at, bytes.size());
    QCOMPARE(types.first(), QStringLiteral("IHDR"));
    QCOMPARE(types.last(), QStringLiteral("IEND"));
    QVERIFY(types.contains(QStringLiteral("IDAT")));
    QCOMPARE(header.size(), 13);
    QCOMPARE(bigEndian32(header, 0), quint32(side.width()));
    QCOMPARE(bigEndian32(header, 4), quint32(side.height()));
    QCOMPARE(uchar(header[8]), uchar(8)); // 8 bits per sample
    QCOMPARE(uchar(header[9]), uchar(2)); // RGB
    // Dots per metre of the resolution: 600 dpi is 23622.
    QCOMPARE(physical.size(), 9);
    QCOMPARE(bigEndian32(physical, 0), quint32(qRound(dpi / 0.0254)));
    QCOMPARE(bigEndian32(physical, 4), quint32(qRound(dpi / 0.0254)));
    // Unit 1 says that the two numbers are per metre. With 0 they would only give the shape of a
    // pixel.
    QCOMPARE(uchar(physical[8]), uchar(1));
    // The pixels come back exactly.
    const QImage back(path);
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), side.convertToFormat(QImage::Format_RGB32));
}

void TestImageWriters::pdfPictureIsLossless_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("level");
    // The fastest level compresses a picture of more than 128 rows in bands on a machine with two cores
    // or more; a short one, and the other levels, in one piece.
    QTest::newRow("31 rows, fastest") << 31 << 1;
    // 517 rows are above the limit of 128, so this row reaches the banded path where the machine
    // has the cores for it. The next row has the same height at a level that is compressed in one
    // piece.
    QTest::newRow("517 rows, fastest") << 517 << 1;
    QTest::newRow("517 rows, level 6") << 517 << 6;
}

void TestImageWriters::pdfPictureIsLossless()
{
    QFETCH(int, height);
    QFETCH(int, level);
    const QImage side = noise(67, height);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.pdf"));
    QVERIFY(writeSideImage(side, path, ExportOptions{600, false, level}).ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Only the part of the dictionary from here on is searched, so the keys checked below have to
    // follow /Subtype in the file.
    const qsizetype image = bytes.indexOf("/Subtype /Image");
    QVERIFY(image > 0);
    // The search includes the word stream, so a ">>" that closes an inner dictionary is passed
    // over.
    const qsizetype dictEnd = bytes.indexOf(">>\nstream\n", image);
    QVERIFY(dictEnd > 0);
    const QByteArray dict = bytes.mid(image, dictEnd - image);
    QVERIFY(dict.contains("/Filter /FlateDecode"));
    // Predictor 12 is the PNG Up filter. Columns is the width in pixels, from which a reader works
    // out the length of a row.
    QVERIFY(dict.contains("/Predictor 12"));
    QVERIFY(dict.contains("/Columns 67"));
    const QRegularExpression lengthKey(QStringLiteral("/Length (\\d+)"));
    const QRegularExpressionMatch m = lengthKey.match(QString::fromLatin1(dict));
    QVERIFY(m.hasMatch());
    // The text ">>\nstream\n" found above is 10 characters long, so the data begins right after
    // it.
    const qsizetype start = dictEnd + 10;
    const QByteArray stream = bytes.mid(start, m.captured(1).toLongLong());
    // This proves /Length: one byte too many or too few and the end marker would not stand exactly
    // here.
    QVERIFY(bytes.mid(start + stream.size(), 10) == "\nendstream");
    // qUncompress wants the expected size in front of the zlib stream.
    const int rowBytes = 67 * 3 + 1;
    QByteArray sized;
    const int size = rowBytes * height;
    // Four bytes, highest first. For 517 rows the size is 202 * 517 = 104434, written as 00 01 97
    // F2.
    sized.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    const QByteArray rows = qUncompress(sized + stream);
    QCOMPARE(rows.size(), rowBytes * height);
    // Undo the PNG predictors row by row (each row names its own; the writer uses Up) and compare.
    std::vector<uchar> previous(67 * 3, 0), current(67 * 3);
    // The row above the first one counts as all zeros, which is how previous starts.
    for (int y = 0; y < height; ++y) {
        const uchar tag = uchar(rows[y * rowBytes]);
        QCOMPARE(tag, uchar(2));
        // Up stores the difference to the byte above, modulo 256. The cast back to uchar wraps the
        // sum in the same way: 250 + 10 gives 4.
        for (int i = 0; i < 67 * 3; ++i)
            current[i] = uchar(uchar(rows[y * rowBytes + 1 + i]) + previous[i]);
        for (int x = 0; x < 67; ++x) {
            // An RGB32 pixel reads back with alpha FF, and qRgb sets FF too, so whole words can be
            // compared.
            const QRgb expected = side.pixel(x, y);
            QCOMPARE(qRgb(current[x * 3], current[x * 3 + 1], current[x * 3 + 2]), expected);
        }
        // The decoded row becomes the row above for the next turn. The other buffer may keep old
        // values because the loop overwrites all 201 bytes.
        current.swap(previous);
    }
}

void TestImageWriters::unknownExtensionWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.bmp"));
    const ExportResult r = writeSideImage(quarteredCard(64, 32), path, ExportOptions{});
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    // The format has to be refused before the target is created, so not even an empty file may
    // appear.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!writeSideImage(quarteredCard(64, 32), dir.filePath(QStringLiteral("card")), ExportOptions{}).ok);
    // The folder is still empty after both attempts, so no temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
}

void TestImageWriters::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.png"));
    {
        // The inner block closes the file, so its bytes are on disk before the export is tried.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous export");
    }
    // An empty side cannot be written; the previous file must be left alone.
    QVERIFY(!writeSideImage(QImage(), path, ExportOptions{}).ok);
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous export"));
}

void TestImageWriters::fileSizeLimitGivesTheSystemsReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << QStringLiteral("card.jpg");
    QTest::newRow("PNG") << QStringLiteral("card.png");
    QTest::newRow("TIFF") << QStringLiteral("card.tif");
    QTest::newRow("PDF") << QStringLiteral("card.pdf");
}

void TestImageWriters::fileSizeLimitGivesTheSystemsReason()
{
    QFETCH(QString, name);
    // Without this the limit would end the test with SIGXFSZ, as it ended the programs.
    IgnoreFileSizeSignal();
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray earlier("the export of last week");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The count is checked so that the last comparison with the earlier content cannot fail
        // because of a short write here.
        QCOMPARE(old.write(earlier), earlier.size());
    }
    // The raw pixels are 300 * 200 * 3 = 180000 bytes of noise, far above the limit of 4096 in all
    // four formats.
    const QImage side = noise(300, 200);
    // Declared outside the block, so the result can still be checked once the limit is gone.
    ExportResult r;
    {
        // The limit is tied to this block. It has to end before the last step, which writes the
        // same picture in full.
        const FileSizeLimit limit(4096);
        QVERIFY(limit.valid());
        r = writeSideImage(side, path, ExportOptions{});
    }
    QVERIFY(!r.ok);
    // The file and the system's reason, never an encoder's "Bogus message code" or "Unknown error".
    QVERIFY2(r.error.contains(QDir::toNativeSeparators(path)), qPrintable(r.error));
    // The text is built from EFBIG at run time because strerror's wording depends on the system
    // and its locale.
    QVERIFY2(r.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(r.error));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), earlier);
    // Hidden entries are listed as well, so a temporary file whose name starts with a dot would be
    // found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{name});
    // Without the limit the same side is written.
    QVERIFY(writeSideImage(side, path, ExportOptions{}).ok);
    // Shows that the picture really needs more than the limit, so the failure above had the cause
    // being tested.
    QVERIFY(QFileInfo(path).size() > 4096);
}

// QImage needs no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestImageWriters)
#include "test_imagewriters.moc"
