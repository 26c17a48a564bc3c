// SPDX-License-Identifier: GPL-3.0-or-later
// Sheets as files: the PDF page of the paper's size with the cards where the layout puts them, the printer
// offsets, the pictures of both sheets and their names.
#include "../../filesizelimit.h"
#include "pdfcontent.h"
#include "export/jpegwriter.h"
#include "print/printablearea.h"
#include "print/printlayout.h"
#include "print/printsheets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

using namespace vellumo;
using namespace vellumo::testpdf;

namespace {

QImage Solid(int w, int h, QRgb colour)
{
    // The test colours are opaque, so premultiplying changes nothing and the pixel values read
    // back equal the ones passed in.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Ten 90 x 50 mm cards on A4 with margins 3 and gaps 5 at 600 dpi, red faces and blue backs.
struct Fixture
{
    TPrintLayout layout;
    TCardImageCache images;
    // CardCount is left unset. With Maximize on, UpdateSheetMetrics gives a single card the whole
    // sheet, here 2 columns by 5 rows, and switches Maximize off again. A test that changes the
    // paper must therefore set it again before it updates.
    Fixture(bool back = false)
    {
        layout.PaperSheetMain.Name = QStringLiteral("A4");
        TPrintCardInfo c;
        c.CardAImg = QStringLiteral("mem:a");
        if (back)
            c.CardBImg = QStringLiteral("mem:b");
        c.CardWMax = 2122;
        c.CardHMax = 1179;
        layout.PrintCardArr.push_back(c);
        layout.Maximize = true;
        layout.UpdateSheetMetrics();
        images.insert(c.CardAImg, Solid(2122, 1179, 0xFFFF0000u));
        // The back picture is cached even for a one-sided fixture. Only CardBImg makes the card
        // two-sided, so an unused cache entry must not cause a reverse sheet.
        images.insert(QStringLiteral("mem:b"), Solid(2122, 1179, 0xFF0000FFu));
    }
};

// Sheets are larger than the reader's default allocation limit.
QImage ReadSheet(const QString &path)
{
    QImageReader reader(path);
    // A sheet of 4964 x 7021 pixels at 4 bytes each takes about 133 MiB, above Qt 6's default of
    // 128. 0 lifts the limit; otherwise read() would return a null image.
    reader.setAllocationLimit(0);
    return reader.read();
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that can't be opened reads the same as an empty one, so callers have to compare with
    // content that isn't empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double PxToMm(double px, double dpi = 600)
{
    // 2122 pixels at 600 dpi are 89.83 mm, not 90: the layout counts a little under 600 / 25.4
    // pixels to the millimetre for cards.
    return px / dpi * 25.4;
}

// Where the layout puts a cell on an A4 page: the sheet centred on the paper at its natural size.
QPointF ExpectedMm(QPoint cellTopLeft, QSize sheet, double pageW = 210, double pageH = 297)
{
    // The sheet is 4964 pixels or 210.14 mm wide, slightly more than A4, so the centring term is
    // negative: -0.07 mm. A cell at x = 71 (3.006 mm) therefore lands at 2.934 mm.
    return {(pageW - PxToMm(sheet.width())) / 2 + PxToMm(cellTopLeft.x()),
            (pageH - PxToMm(sheet.height())) / 2 + PxToMm(cellTopLeft.y())};
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The class holds no fields, so the tests share no layout, pictures or folder and each
// can run alone.
class TestPrintSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pdfPageAndCells_data();
    void pdfPageAndCells();
    void pdfLandscapeLetter();
    void printerOffsetsMoveEveryCell();
    void picturesOfBothSheets();
    void jpegQuality();
    void jpegChroma_data();
    void jpegChroma();
    void pdfCardsAreLossless();
    void printableArea_data();
    void printableArea();
    void partialNameNeverInAMessage();
    void namesForFilter_data();
    void namesForFilter();
    void failedWriteKeepsEarlierFile();
    void refusedWriteKeepsEarlierSheets_data();
    void refusedWriteKeepsEarlierSheets();
};

void TestPrintSheets::pdfPageAndCells_data()
{
    // The side travels as an int and is cast back to TSheetSide in the test.
    QTest::addColumn<int>("side");
    QTest::newRow("front sheet") << int(TSheetSide::Front);
    QTest::newRow("reverse sheet") << int(TSheetSide::Reverse);
}

void TestPrintSheets::pdfPageAndCells()
{
    QFETCH(int, side);
    Fixture f(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    const TSheetSaveResult saved = SaveSheet(f.layout, f.images, TSheetSide(side), path);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    const QByteArray pdf = ReadAll(path);
    const PdfPage page = ReadPdfPage(pdf);
    // A4: 210 x 297 mm (PDF pages are whole points: 595 x 842).
    QVERIFY(qAbs(page.sizePt.width() / 72 * 25.4 - 210) < 0.1);
    // 595 points are 209.90 mm and 842 points are 297.04 mm, so a tolerance of 0.1 mm only just
    // admits the rounding to whole points.
    QVERIFY(qAbs(page.sizePt.height() / 72 * 25.4 - 297) < 0.1);
    // The card image is stored once and drawn ten times.
    QCOMPARE(page.imageObjects, 1);
    // A failed QCOMPARE leaves the test, so the loop below indexes the images only when there are
    // ten of them.
    QCOMPARE(page.images.size(), 10);
    // Image i of the page is compared with placement i, so the sheet has to be drawn in the order
    // in which Placements lists the copies.
    const QList<TCellPlacement> cells = f.layout.Placements(TSheetSide(side));
    for (int i = 0; i < 10; ++i) {
        const QPointF expected = ExpectedMm(cells[i].cardRect.topLeft(), QSize(4964, 7021));
        const QRectF got = page.images[i].rectMm;
        QVERIFY2(qAbs(got.left() - expected.x()) < 0.1 && qAbs(got.top() - expected.y()) < 0.1,
                 qPrintable(QStringLiteral("copy %1 at %2, %3 mm; expected %4, %5")
                                .arg(i)
                                .arg(got.left())
                                .arg(got.top())
                                .arg(expected.x())
                                .arg(expected.y())));
        // The size is held more tightly than the position. Shrinking the 210.14 mm sheet to fit
        // the 210 mm page would make a card 0.06 mm narrower, which passes at 0.1 mm but fails
        // here.
        QVERIFY(qAbs(got.width() - PxToMm(2122)) < 0.01);
        QVERIFY(qAbs(got.height() - PxToMm(1179)) < 0.01);
    }
    // The first copy: 3.0 mm from the paper's left edge on the front, as far from the right on the back.
    if (TSheetSide(side) == TSheetSide::Front)
        QVERIFY(qAbs(page.images[0].rectMm.left() - 2.934) < 0.01);
    else
        QVERIFY(qAbs(210 - page.images[0].rectMm.right() - 2.934) < 0.01);
    // Eight vector marks around every copy.
    QCOMPARE(page.linesMm.size(), 80);
    // One card picture is 2122 x 1179 x 3 bytes, about 7.5 MB uncompressed. The bound fails if the
    // picture is stored without compression.
    QVERIFY(pdf.size() < 400 * 1024);
}

void TestPrintSheets::pdfLandscapeLetter()
{
    Fixture f;
    // Measure 1 means inches, so the sides, margins and gaps below are all in inches.
    f.layout.PaperSheetMain.Measure = 1;
    f.layout.PaperSheetMain.Width = 8.5;
    f.layout.PaperSheetMain.Height = 11;
    f.layout.PaperSheetMain.TopMg = f.layout.PaperSheetMain.LeftMg = 0.2;
    f.layout.PaperSheetMain.BottomMg = f.layout.PaperSheetMain.RightMg = 0.2;
    f.layout.PaperSheetMain.SpaceH = f.layout.PaperSheetMain.SpaceV = 0.1;
    // Width and Height keep their portrait numbers. The orientation flags alone exchange the
    // sides, which gives a page of 11 x 8.5 inches.
    f.layout.PaperSheetMain.PortOrient = false;
    f.layout.PaperSheetMain.LandOrient = true;
    // The count is still the ten copies of the A4 sheet and has to be worked out again. Three
    // columns would need 240.2 + 3 x 2122 + 120.1 = 6726 pixels of 6605, so two columns and three
    // rows remain: six copies.
    f.layout.Maximize = true;
    f.layout.UpdateSheetMetrics();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    QVERIFY(SaveSheet(f.layout, f.images, TSheetSide::Front, path).ok);
    const PdfPage page = ReadPdfPage(ReadAll(path));
    // 11 and 8.5 inches are whole numbers of points (792 and 612), so this comparison can be
    // exact, unlike the one for A4.
    QCOMPARE(page.sizePt, QSizeF(792, 612));
    const QSize sheet = f.layout.SheetSize();
    // The helper defaults to A4, so the landscape page is passed in millimetres: 11 in = 279.4 and
    // 8.5 in = 215.9.
    const QPointF expected =
        ExpectedMm(f.layout.Placements(TSheetSide::Front)[0].cardRect.topLeft(), sheet, 279.4, 215.9);
    QVERIFY(qAbs(page.images[0].rectMm.left() - expected.x()) < 0.1);
    QVERIFY(qAbs(page.images[0].rectMm.top() - expected.y()) < 0.1);
}

void TestPrintSheets::printerOffsetsMoveEveryCell()
{
    Fixture f;
    QTemporaryDir dir;
    // Draws the sheet straight onto a PDF page with the given options. Only the options differ
    // between two calls, so the difference between two pages shows the offsets alone.
    auto draw = [&](const QString &name, const TPageOptions &options) {
        const QString path = dir.filePath(name);
        QPdfWriter writer(path);
        writer.setResolution(600);
        // With zero page margins the painter's origin is the corner of the paper, which the 210 x
        // 297 mm passed below relies on.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        PaintSheetOnPage(painter, writer.resolution(), 210, 297, f.layout, f.images, TSheetSide::Front, options);
        // Ending the painter completes the PDF. It has to happen before the file is read, because
        // painter and writer live until the lambda returns.
        painter.end();
        return ReadPdfPage(ReadAll(path));
    };
    const PdfPage plain = draw(QStringLiteral("plain.pdf"), {});
    TPageOptions offsets;
    offsets.offsetXMm = 1.5;
    offsets.offsetYMm = -0.7;
    const PdfPage moved = draw(QStringLiteral("moved.pdf"), offsets);
    QCOMPARE(moved.images.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // Rounding common to both pages cancels out in the difference, which allows a tolerance of
        // 0.001 mm. Y grows downwards, so the offset of -0.7 moves the cells up.
        const QPointF d = moved.images[i].rectMm.topLeft() - plain.images[i].rectMm.topLeft();
        QVERIFY2(qAbs(d.x() - 1.5) < 0.001 && qAbs(d.y() + 0.7) < 0.001,
                 qPrintable(QStringLiteral("moved by %1, %2").arg(d.x()).arg(d.y())));
    }
}

void TestPrintSheets::picturesOfBothSheets()
{
    Fixture f(true);
    QTemporaryDir dir;
    const TSheetSaveResult saved = SaveSheets(f.layout, f.images, dir.filePath(QStringLiteral("sheet.png")));
    QVERIFY2(saved.ok, qPrintable(saved.error));
    // The front comes first in the list, and the reverse takes the same name with an r before the
    // extension.
    QCOMPARE(saved.files,
             (QStringList{dir.filePath(QStringLiteral("sheet.png")), dir.filePath(QStringLiteral("sheetr.png"))}));
    const QImage front = ReadSheet(saved.files[0]);
    const QImage back = ReadSheet(saved.files[1]);
    QCOMPARE(front.size(), QSize(4964, 7021));
    // 600 dots per inch are 23622.05 per metre, stored as 23622.
    QCOMPARE(front.dotsPerMeterX(), qRound(600 / 0.0254));
    QCOMPARE(front.pixel(71, 71), 0xFFFF0000u);
    // The reverse is mirrored: the first column starts at 4964 - (71 + 2122) = 2771.
    QCOMPARE(back.pixel(2771, 71), 0xFF0000FFu);
    QCOMPARE(back.pixel(531, 71), 0xFF0000FFu); // the second column's back
    QCOMPARE(back.pixel(530, 71), 0xFFFFFFFFu);
    // The first column's back ends at 2771 + 2122 - 1 = 4892, so 4900 is bare paper.
    QCOMPARE(back.pixel(4900, 71), 0xFFFFFFFFu);

    // A one-sided list writes the front only.
    Fixture one;
    // The cache holds a back picture here too, but no card refers to it, so the list counts as
    // one-sided and oner.bmp must not appear.
    const TSheetSaveResult single = SaveSheets(one.layout, one.images, dir.filePath(QStringLiteral("one.bmp")));
    QVERIFY(single.ok);
    QCOMPARE(single.files.size(), 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("oner.bmp"))));
    const QImage bmp = ReadSheet(single.files[0]);
    QCOMPARE(bmp.size(), QSize(4964, 7021));
    // The tick above the first card's left edge runs down x = 72 from y = 35 to 70.
    QCOMPARE(bmp.pixel(72, 50), 0xFF000000u); // a mark
}

void TestPrintSheets::jpegQuality()
{
    Fixture f;
    // Noise makes the quality show in the size.
    QImage noisy(2122, 1179, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 1;
    for (int y = 0; y < noisy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            // The unsigned product wraps at 32 bits by definition, and the seed is fixed, so each
            // run gets the same noise and the same file sizes.
            seed = seed * 1664525u + 1013904223u;
            // The shift drops the low byte, the least random part of such a generator, and leaves
            // 24 bits for the colour. The alpha must be full: in a premultiplied format no colour
            // value may exceed it.
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    f.images.insert(QStringLiteral("mem:a"), noisy);
    // The metrics aren't updated here, so the 2482 x 3511 expected below holds only if saving
    // works them out for the new resolution. The card's 2122 x 1179 pixels are counted at 600 dpi
    // and become 1061 x 590 in the layout.
    f.layout.printDpi = 300;
    QTemporaryDir dir;
    TSheetSaveOptions best;
    TSheetSaveOptions low;
    low.jpegQuality = 60;
    QVERIFY(SaveSheet(f.layout, f.images, TSheetSide::Front, dir.filePath(QStringLiteral("q100.jpg")), best).ok);
    QVERIFY(SaveSheet(f.layout, f.images, TSheetSide::Front, dir.filePath(QStringLiteral("q60.jpg")), low).ok);
    QVERIFY(QFile(dir.filePath(QStringLiteral("q60.jpg"))).size()
            < QFile(dir.filePath(QStringLiteral("q100.jpg"))).size() / 2);
    QCOMPARE(QImage(dir.filePath(QStringLiteral("q60.jpg"))).size(), QSize(2482, 3511));
}

// The sampling factors of the first colour component (luma) in a baseline JPEG's frame header: 0x11 keeps
// the colour at full resolution (4:4:4), 0x22 halves it both ways (4:2:0).
int LumaSampling(const QByteArray &jpeg)
{
    // Starts after the two bytes of the start marker. The bound keeps the read at i + 11 inside
    // the data.
    for (qsizetype i = 2; i + 11 < jpeg.size(); ++i) {
        // C0 marks a baseline frame and C2 a progressive one. After the two marker bytes come
        // length (2), precision (1), height (2), width (2), component count (1) and the first
        // component's id (1), so its sampling byte is at offset 11.
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2))
            return uchar(jpeg[i + 11]);
    }
    // No frame header was found. -1 equals neither expected value, so the caller's comparison
    // fails.
    return -1;
}

void TestPrintSheets::jpegChroma_data()
{
    // The rows at 90 and 89 stand on either side of the switch: 90 is the lowest quality that
    // keeps full colour.
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("sampling");
    QTest::newRow("quality 100 keeps full colour") << 100 << 0x11;
    QTest::newRow("quality 90 keeps full colour") << 90 << 0x11;
    QTest::newRow("quality 89 halves the colour") << 89 << 0x22;
    QTest::newRow("quality 60 halves the colour") << 60 << 0x22;
}

void TestPrintSheets::jpegChroma()
{
    QFETCH(int, quality);
    QFETCH(int, sampling);
    // Red text-like stripes on white: what 4:2:0 smears.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Even columns turn red and odd ones stay white. Halved colour shares one value among 2 x 2
    // pixels, so each such block mixes a red and a white column.
    for (int x = 0; x < 64; x += 2)
        for (int y = 0; y < 32; ++y)
            picture.setPixel(x, y, 0xFFFF0000);
    picture.setDotsPerMeterX(qRound(600 / 0.0254));
    picture.setDotsPerMeterY(qRound(600 / 0.0254));
    const QByteArray jpeg = EncodeJpeg(picture, quality);
    QVERIFY(!jpeg.isEmpty());
    QCOMPARE(LumaSampling(jpeg), sampling);
    const QImage back = QImage::fromData(jpeg);
    QCOMPARE(back.size(), picture.size());
    QCOMPARE(back.dotsPerMeterX(), qRound(600 / 0.0254));
    // With halved colour the neighbouring columns bleed into each other, so exact shades are
    // checked for the full-colour rows only.
    if (sampling == 0x11) {
        // Full colour keeps a red column red and a white one white.
        QVERIFY(qRed(back.pixel(10, 10)) > 200 && qGreen(back.pixel(10, 10)) < 80);
        // Column 11 is odd and so white. Colour bleeding in from the red columns beside it would
        // pull its green down.
        QVERIFY(qGreen(back.pixel(11, 10)) > 180);
    }
}

void TestPrintSheets::pdfCardsAreLossless()
{
    Fixture f(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    QVERIFY(SaveSheets(f.layout, f.images, path).ok);
    // Both sheets are checked, since the reverse is a file of its own with its own picture.
    for (const QString &file : {path, dir.filePath(QStringLiteral("sheetr.pdf"))}) {
        const QByteArray pdf = ReadAll(file);
        // This also rules out an empty read, which would pass the next check without testing
        // anything.
        QVERIFY(pdf.startsWith("%PDF"));
        // DCTDecode is the PDF name of the JPEG filter, so its absence shows that no picture was
        // stored with JPEG loss.
        QVERIFY2(!pdf.contains("/DCTDecode"), qPrintable(file));
        QCOMPARE(ReadPdfPage(pdf).imageObjects, 1);
    }
}

void TestPrintSheets::printableArea_data()
{
    QTest::addColumn<double>("marginMm");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPointF>("offsetsMm");
    // Cells are numbered from 1, row by row over the two columns: odd numbers are the front's left
    // column, 1 and 2 the top row. On the reverse a copy keeps its number although it stands on
    // the other side.
    QTest::addColumn<QList<int>>("cells");
    QTest::addColumn<bool>("marks");
    // The fixture's sheet: A4 with margins 3, two columns and five rows of 90 x 50 mm cards with 5 mm gaps
    // from the top-left corner (22 mm stay free on the right, 24 mm at the bottom); the marks reach past the
    // cards into the margins.
    QTest::newRow("no hardware margins") << 0.0 << int(TSheetSide::Front) << QPointF() << QList<int>{} << false;
    // The cards start 2.93 mm from the edge and clear the 2 mm margin, but the ticks begin at
    // pixel 35, about 1.4 mm from the edge.
    QTest::newRow("2 mm: only the marks") << 2.0 << int(TSheetSide::Front) << QPointF() << QList<int>{} << true;
    QTest::newRow("4.23 mm: the left column and the top row")
        << 4.23 << int(TSheetSide::Front) << QPointF() << QList<int>{1, 2, 3, 5, 7, 9} << true;
    // Mirrored, the front's left column stands at the right edge, 3 mm from it.
    QTest::newRow("4.23 mm on the reverse") << 4.23 << int(TSheetSide::Reverse) << QPointF()
                                            << QList<int>{1, 2, 3, 5, 7, 9} << true;
    // The left column moves to 2.93 - 1.5 = 1.43 mm, inside the margin. The top row stays at 2.93
    // mm, so cell 2 isn't listed.
    QTest::newRow("offset 1.5 mm left, 2 mm margins: the left column")
        << 2.0 << int(TSheetSide::Front) << QPointF(-1.5, 0) << QList<int>{1, 3, 5, 7, 9} << true;
}

void TestPrintSheets::printableArea()
{
    QFETCH(double, marginMm);
    QFETCH(int, side);
    QFETCH(QPointF, offsetsMm);
    QFETCH(QList<int>, cells);
    QFETCH(bool, marks);
    Fixture f(true);
    f.layout.UpdateSheetMetrics();
    const TPrintableAreaCheck check = CheckPrintableArea(f.layout, TSheetSide(side), 210, 297,
                                                         QMarginsF(marginMm, marginMm, marginMm, marginMm), offsetsMm);
    QCOMPARE(check.cells, cells);
    QCOMPARE(check.marks, marks);
}

// The rows number the filters 1 jpg, 2 tif, 3 bmp and 4 pdf. A name stays as it is when its
// extension already belongs to the filter's format, in either case and with the long forms jpeg
// and tiff; otherwise the extension is replaced or added.
void TestPrintSheets::namesForFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension gets the filter's") << "/t/sheet" << 1 << "/t/sheet.jpg";
    QTest::newRow("another extension is replaced") << "/t/sheet.png" << 4 << "/t/sheet.pdf";
    QTest::newRow("a dotted folder is not an extension") << "/t/a.b/sheet" << 2 << "/t/a.b/sheet.tif";
    QTest::newRow("bmp") << "/t/sheet.jpg" << 3 << "/t/sheet.bmp";
    QTest::newRow("upper-case jpg is kept") << "/t/sheet.JPG" << 1 << "/t/sheet.JPG";
    QTest::newRow("jpeg is kept") << "/t/sheet.jpeg" << 1 << "/t/sheet.jpeg";
    QTest::newRow("tiff in capitals is kept") << "/t/sheet.TIFF" << 2 << "/t/sheet.TIFF";
    QTest::newRow("upper-case pdf is kept") << "/t/sheet.PDF" << 4 << "/t/sheet.PDF";
    QTest::newRow("jpeg under the tiff filter is replaced") << "/t/sheet.jpeg" << 2 << "/t/sheet.tif";
}

void TestPrintSheets::namesForFilter()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, expected);
    QCOMPARE(SheetNameForFilter(name, filter), expected);
}

void TestPrintSheets::failedWriteKeepsEarlierFile()
{
    Fixture f;
    QTemporaryDir dir;
    // No such folder: nothing written, an error given.
    const TSheetSaveResult missing =
        SaveSheet(f.layout, f.images, TSheetSide::Front, dir.filePath(QStringLiteral("no/sheet.pdf")));
    QVERIFY(!missing.ok);
    QVERIFY(!missing.error.isEmpty());
    // A sheet on which nothing fits leaves an earlier file as it was.
    const QString path = dir.filePath(QStringLiteral("sheet.jpg"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    // Closing flushes the text to disk, so the comparison below reads what was there before the
    // save.
    earlier.close();
    // 9000 pixels are wider than the 4964 of the sheet, so no column fits. The metrics aren't
    // updated here: saving has to notice the new width itself.
    f.layout.PrintCardArr[0].CardWMax = 9000;
    QVERIFY(!SaveSheet(f.layout, f.images, TSheetSide::Front, path).ok);
    QCOMPARE(ReadAll(path), QByteArray("earlier"));
    QVERIFY(!SaveSheet(f.layout, f.images, TSheetSide::Front, dir.filePath(QStringLiteral("x.gif"))).ok);
}

void TestPrintSheets::partialNameNeverInAMessage()
{
    Fixture f;
    QTemporaryDir dir;
    // An upper-case extension is written under a name of the writer's and moved into place.
    const QString path = dir.filePath(QStringLiteral("Лист визиток Ёлкиной.PNG"));
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with EFBIG, which the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit before = {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    struct rlimit small = before;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const TSheetSaveResult saved = SaveSheet(f.layout, f.images, TSheetSide::Front, path);
    // The limit holds for the whole process, so it and the signal handler are restored before the
    // checks, which leave the test when they fail.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved.ok);
    // The message must name the file the user chose, written with the platform's separators, and
    // not the temporary one.
    QVERIFY2(saved.error.contains(QDir::toNativeSeparators(path)), qPrintable(saved.error));
    QVERIFY2(!saved.error.contains(QStringLiteral(".part")), qPrintable(saved.error));
    // The system's reason has to come through to the message, in the wording that strerror gives
    // for EFBIG.
    QVERIFY2(saved.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(saved.error));
}

void TestPrintSheets::refusedWriteKeepsEarlierSheets_data()
{
    QTest::addColumn<QString>("name");
    // A positive number caps the size of a written file in bytes, 0 is replaced in the test by a
    // computed cap, and -1 sets none.
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("reverseTaken");
    QTest::addColumn<QString>("reason");
    const QString tooLarge = QStringLiteral("File too large");
    QTest::newRow("PDF over the size limit") << QStringLiteral("sheet.pdf") << qint64(3000) << false << tooLarge;
    // 0: one byte less than the complete face sheet.
    QTest::newRow("PDF one byte over the limit") << QStringLiteral("sheet.pdf") << qint64(0) << false << tooLarge;
    QTest::newRow("PNG one byte over the limit") << QStringLiteral("sheet.png") << qint64(0) << false << tooLarge;
    QTest::newRow("PNG over the size limit") << QStringLiteral("sheet.png") << qint64(3000) << false << tooLarge;
    QTest::newRow("TIFF over the size limit") << QStringLiteral("sheet.tif") << qint64(3000) << false << tooLarge;
    QTest::newRow("JPEG over the size limit") << QStringLiteral("sheet.jpg") << qint64(3000) << false << tooLarge;
    QTest::newRow("BMP over the size limit") << QStringLiteral("sheet.bmp") << qint64(3000) << false << tooLarge;
    // A folder already has the reverse's name, so that sheet can't be put in place. The error must
    // name it, and the face must still keep its earlier content.
    QTest::newRow("PDF, a folder where the reverse goes")
        << QStringLiteral("sheet.pdf") << qint64(-1) << true << QStringLiteral("sheetr.pdf");
    QTest::newRow("PNG, a folder where the reverse goes")
        << QStringLiteral("sheet.png") << qint64(-1) << true << QStringLiteral("sheetr.png");
}

void TestPrintSheets::refusedWriteKeepsEarlierSheets()
{
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    QFETCH(bool, reverseTaken);
    QFETCH(QString, reason);
    Fixture f(true);
    QTemporaryDir dir;
    const QString face = dir.filePath(name);
    // Builds the reverse's name independently of the code under test: sheet.pdf gives sheetr.pdf.
    const QString reverse = dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral("r.") +
                                         QFileInfo(name).suffix());
    for (const QString &earlier : {face, reverse}) {
        if (earlier == reverse && reverseTaken) {
            QVERIFY(QDir().mkdir(reverse));
            continue;
        }
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own name, so a face and a reverse exchanged by mistake would show.
        // The file closes at the end of the loop pass, before anything is saved.
        file.write("earlier " + QFileInfo(earlier).fileName().toUtf8());
    }
    // Saves the face in a separate folder to learn its full size, so the folder under test keeps
    // just its two entries.
    if (limit == 0) {
        QTemporaryDir whole;
        const TSheetSaveResult complete = SaveSheet(f.layout, f.images, TSheetSide::Front, whole.filePath(name));
        QVERIFY(complete.ok);
        // One byte less means that only the very end of the file is refused. A writer that ignores
        // a failure in its last write or on closing would report success here.
        limit = QFileInfo(complete.files.first()).size() - 1;
    }
    TSheetSaveResult saved;
    {
        // The guard is created only for rows with a limit, and its scope ends right after the
        // save, before the results are checked and read.
        std::optional<FileSizeLimit> guard;
        if (limit >= 0)
            guard.emplace(rlim_t(limit));
        saved = SaveSheets(f.layout, f.images, face);
    }
    QVERIFY(!saved.ok);
    QVERIFY2(saved.error.contains(reason), qPrintable(saved.error));
    // Both earlier sheets stay as they were, and nothing is left beside them.
    QCOMPARE(ReadAll(face), "earlier " + QFileInfo(face).fileName().toUtf8());
    // In the folder rows there is no earlier reverse file to compare.
    if (!reverseTaken)
        QCOMPARE(ReadAll(reverse), "earlier " + QFileInfo(reverse).fileName().toUtf8());
    // The two entries are the face and the reverse, be it a file or a folder. Hidden entries count
    // too, so a leftover partial file shows even if its name starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// Runs the tests with a core application and no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPrintSheets)
#include "test_printsheets.moc"
