// SPDX-License-Identifier: GPL-3.0-or-later
// Sheets as files: the PDF page of the paper's size with the cards where the layout puts them, the printer
// offsets, the pictures of both sheets and their names.
#include "pdfcontent.h"
#include "print/printlayout.h"
#include "print/printsheets.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;
using namespace vellumo::testpdf;

namespace {

// The colours passed in are opaque, so premultiplied pixels hold the same numbers as plain ones
// and can be compared exactly.
QImage Solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Ten 90 x 50 mm cards on A4 with margins 3 and gaps 5 at 600 dpi, red faces and blue backs.
struct Fixture
{
    // Owned by each fixture, so a test can change paper, dpi or card sizes without touching
    // another test.
    TPrintLayout layout;
    TCardImageCache images;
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
        // With Maximize set, UpdateSheetMetrics gives the only card the whole sheet, 2 columns x 5
        // rows = 10 copies. The card must already be in the list by then.
        layout.Maximize = true;
        layout.UpdateSheetMetrics();
        images.insert(c.CardAImg, Solid(2122, 1179, 0xFFFF0000u));
        // Stored for one-sided fixtures too. What makes a list two-sided is the card's CardBImg,
        // which stays empty there.
        images.insert(QStringLiteral("mem:b"), Solid(2122, 1179, 0xFF0000FFu));
    }
};

// Sheets are larger than the reader's default allocation limit.
QImage ReadSheet(const QString &path)
{
    QImageReader reader(path);
    // Zero switches the limit off. A 4964 x 7021 sheet at four bytes a pixel takes about 139
    // million bytes.
    reader.setAllocationLimit(0);
    return reader.read();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True inches, not the layout's 0.0394 pixels per mm and dpi: 4964 pixels at 600 dpi come to
// 210.143 mm, slightly more than A4's width.
double PxToMm(double px, double dpi = 600)
{
    return px / dpi * 25.4;
}

// Where the layout puts a cell on an A4 page: the sheet centred on the paper at its natural size.
QPointF ExpectedMm(QPoint cellTopLeft, QSize sheet, double pageW = 210, double pageH = 297)
{
    // The first term is negative when the sheet is larger than the paper. For the first front cell
    // at x = 71: (210 - 210.143) / 2 + 3.006 = 2.934 mm.
    return {(pageW - PxToMm(sheet.width())) / 2 + PxToMm(cellTopLeft.x()),
            (pageH - PxToMm(sheet.height())) / 2 + PxToMm(cellTopLeft.y())};
}

} // namespace

// QTest finds the private slots through the meta-object and runs a test once for each row of its
// _data slot. The tests that write files each make their own temporary folder and fixture, so they
// do not depend on running order.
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
    void namesForFilter_data();
    void namesForFilter();
    void failedWriteKeepsEarlierFile();
};

void TestPrintSheets::pdfPageAndCells_data()
{
    QTest::addColumn<int>("side");
    QTest::newRow("front sheet") << int(TSheetSide::Front);
    QTest::newRow("reverse sheet") << int(TSheetSide::Reverse);
}

void TestPrintSheets::pdfPageAndCells()
{
    QFETCH(int, side);
    // Two-sided, so that the reverse row also has ten images to find on its page.
    Fixture f(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    const TSheetSaveResult saved = SaveSheet(f.layout, f.images, TSheetSide(side), path);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    const QByteArray pdf = ReadAll(path);
    const PdfPage page = ReadPdfPage(pdf);
    // A4: 210 x 297 mm (PDF pages are whole points: 595 x 842).
    QVERIFY(qAbs(page.sizePt.width() / 72 * 25.4 - 210) < 0.1);
    // Rounding to whole points uses most of the tolerance: 595 points are 209.90 mm wide and 842
    // points 297.04 mm high.
    QVERIFY(qAbs(page.sizePt.height() / 72 * 25.4 - 297) < 0.1);
    // The card image is stored once and drawn ten times.
    QCOMPARE(page.imageObjects, 1);
    // A wrong number ends the test here, so the loop below can index ten images.
    QCOMPARE(page.images.size(), 10);
    // Copies are paired by index, so the page must draw them in the order Placements lists them.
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
        // Tighter than the position check: a pixel at 600 dpi is 0.042 mm, so a card one pixel too
        // wide or narrow fails.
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
    // One uncompressed copy of the face would take about 7.5 million bytes at three bytes a pixel,
    // so the limit holds only while the image is compressed.
    QVERIFY(pdf.size() < 400 * 1024);
}

void TestPrintSheets::pdfLandscapeLetter()
{
    Fixture f;
    f.layout.PaperSheetMain.Measure = 1;
    f.layout.PaperSheetMain.Width = 8.5;
    f.layout.PaperSheetMain.Height = 11;
    f.layout.PaperSheetMain.TopMg = f.layout.PaperSheetMain.LeftMg = 0.2;
    f.layout.PaperSheetMain.BottomMg = f.layout.PaperSheetMain.RightMg = 0.2;
    f.layout.PaperSheetMain.SpaceH = f.layout.PaperSheetMain.SpaceV = 0.1;
    // Width and Height keep their portrait numbers; the orientation flags exchange the sides.
    f.layout.PaperSheetMain.PortOrient = false;
    f.layout.PaperSheetMain.LandOrient = true;
    // UpdateSheetMetrics clears Maximize after using it, and the fixture has already called it
    // once, so it must be set again to refill the new paper.
    f.layout.Maximize = true;
    f.layout.UpdateSheetMetrics();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    QVERIFY(SaveSheet(f.layout, f.images, TSheetSide::Front, path).ok);
    const PdfPage page = ReadPdfPage(ReadAll(path));
    // 11 x 8.5 inches at 72 points are whole numbers, so an exact comparison works here.
    QCOMPARE(page.sizePt, QSizeF(792, 612));
    const QSize sheet = f.layout.SheetSize();
    const QPointF expected =
        ExpectedMm(f.layout.Placements(TSheetSide::Front)[0].cardRect.topLeft(), sheet, 279.4, 215.9);
    QVERIFY(qAbs(page.images[0].rectMm.left() - expected.x()) < 0.1);
    QVERIFY(qAbs(page.images[0].rectMm.top() - expected.y()) < 0.1);
}

void TestPrintSheets::printerOffsetsMoveEveryCell()
{
    Fixture f;
    QTemporaryDir dir;
    auto draw = [&](const QString &name, const TPageOptions &options) {
        const QString path = dir.filePath(name);
        QPdfWriter writer(path);
        writer.setResolution(600);
        // Zero margins put the painter's origin at the corner of the paper, from which the cells
        // are measured.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        PaintSheetOnPage(painter, writer.resolution(), 210, 297, f.layout, f.images, TSheetSide::Front, options);
        // Ending the painter completes the PDF; the file must not be read before that.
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
        // Comparing two drawings cancels the centring and rounding they share, which allows a
        // tolerance of 0.001 mm.
        const QPointF d = moved.images[i].rectMm.topLeft() - plain.images[i].rectMm.topLeft();
        // Positive y points down the page, so -0.7 moves the cells up and d.y() + 0.7 comes to
        // nought.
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
    // The front comes first; the reverse takes the same name with an r before the extension.
    QCOMPARE(saved.files,
             (QStringList{dir.filePath(QStringLiteral("sheet.png")), dir.filePath(QStringLiteral("sheetr.png"))}));
    const QImage front = ReadSheet(saved.files[0]);
    const QImage back = ReadSheet(saved.files[1]);
    QCOMPARE(front.size(), QSize(4964, 7021));
    QCOMPARE(front.dotsPerMeterX(), qRound(600 / 0.0254));
    QCOMPARE(front.pixel(71, 71), 0xFFFF0000u);
    // The reverse is mirrored: 4964 - round(2122 + 70.92) = 2771 is the left edge of the first
    // copy's back.
    QCOMPARE(back.pixel(2771, 71), 0xFF0000FFu);
    QCOMPARE(back.pixel(531, 71), 0xFF0000FFu); // the second column's back
    // One pixel left of the cell. Row 71 lies just below the horizontal marks at y = 70, so plain
    // paper shows here.
    QCOMPARE(back.pixel(530, 71), 0xFFFFFFFFu);
    // The cell ends at 2771 + 2122 - 1 = 4892, so 4900 is in the right margin.
    QCOMPARE(back.pixel(4900, 71), 0xFFFFFFFFu);

    // A one-sided list writes the front only.
    Fixture one;
    // The blue back is in the cache here as well, but no card names it, so no reverse file may
    // appear.
    const TSheetSaveResult single = SaveSheets(one.layout, one.images, dir.filePath(QStringLiteral("one.bmp")));
    QVERIFY(single.ok);
    QCOMPARE(single.files.size(), 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("oner.bmp"))));
    const QImage bmp = ReadSheet(single.files[0]);
    QCOMPARE(bmp.size(), QSize(4964, 7021));
    // The tick above the card's left edge runs from y = 35 to 70 at x = 72.
    QCOMPARE(bmp.pixel(72, 50), 0xFF000000u); // a mark
}

void TestPrintSheets::jpegQuality()
{
    Fixture f;
    // Noise makes the quality show in the size.
    QImage noisy(2122, 1179, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same noise, and so comparable file sizes, on every run.
    quint32 seed = 1;
    for (int y = 0; y < noisy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            // The unsigned product wraps at 32 bits by design.
            seed = seed * 1664525u + 1013904223u;
            // The shift takes the upper 24 bits, which vary better than the low ones in such a
            // generator, and leaves the top byte free for full alpha.
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    f.images.insert(QStringLiteral("mem:a"), noisy);
    // The metrics are not updated here; the size check at the end expects SaveSheet to follow the
    // new dpi.
    f.layout.printDpi = 300;
    QTemporaryDir dir;
    TSheetSaveOptions best;
    TSheetSaveOptions low;
    low.jpegQuality = 60;
    QVERIFY(SaveSheet(f.layout, f.images, TSheetSide::Front, dir.filePath(QStringLiteral("q100.jpg")), best).ok);
    QVERIFY(SaveSheet(f.layout, f.images, TSheetSide::Front, dir.filePath(QStringLiteral("q60.jpg")), low).ok);
    QVERIFY(QFile(dir.filePath(QStringLiteral("q60.jpg"))).size()
            < QFile(dir.filePath(QStringLiteral("q100.jpg"))).size() / 2);
    // 210 x 0.0394 x 300 = 2482.2 and 297 x 0.0394 x 300 = 3510.5, rounded to 2482 x 3511.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("q60.jpg"))).size(), QSize(2482, 3511));
}

void TestPrintSheets::namesForFilter_data()
{
    QTest::addColumn<QString>("name");
    // In these rows 1 stands for jpg, 2 for tif, 3 for bmp and 4 for pdf.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension gets the filter's") << "/t/sheet" << 1 << "/t/sheet.jpg";
    QTest::newRow("another extension is replaced") << "/t/sheet.png" << 4 << "/t/sheet.pdf";
    // Only a dot after the last slash begins an extension; cutting at the one in a.b would lose
    // the file name.
    QTest::newRow("a dotted folder is not an extension") << "/t/a.b/sheet" << 2 << "/t/a.b/sheet.tif";
    QTest::newRow("bmp") << "/t/sheet.jpg" << 3 << "/t/sheet.bmp";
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
    earlier.close();
    // 9000 pixels exceed the sheet's 4964, so not even one column fits.
    f.layout.PrintCardArr[0].CardWMax = 9000;
    QVERIFY(!SaveSheet(f.layout, f.images, TSheetSide::Front, path).ok);
    // The content is compared, not just the file's presence, because opening the target for
    // writing too early would already have emptied it.
    QCOMPARE(ReadAll(path), QByteArray("earlier"));
    QVERIFY(!SaveSheet(f.layout, f.images, TSheetSide::Front, dir.filePath(QStringLiteral("x.gif"))).ok);
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPrintSheets)
#include "test_printsheets.moc"
