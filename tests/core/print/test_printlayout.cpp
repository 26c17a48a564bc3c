// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet layout: metrics, the strict fit, capacity, count trimming, front and reverse cells and the
// cut marks, as numbers in print pixels.
#include "print/printlayout.h"
#include "print/printsheets.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

TPaperSheet A4()
{
    TPaperSheet s;
    s.Name = QStringLiteral("A4");
    return s; // 210 x 297 mm portrait, margins 3, gaps 5
}

TPrintCardInfo Card(int w, int h, int count, bool back = false, const QString &tag = QStringLiteral("x"))
{
    TPrintCardInfo c;
    c.CardAImg = QStringLiteral("mem:a-") + tag;
    if (back)
        c.CardBImg = QStringLiteral("mem:b-") + tag;
    c.CardWMax = w;
    c.CardHMax = h;
    c.CardCount = count;
    return c;
}

TPrintLayout Layout(int dpi, std::vector<TPrintCardInfo> cards)
{
    TPrintLayout l;
    l.PaperSheetMain = A4();
    l.printDpi = dpi;
    l.PrintCardArr = std::move(cards);
    l.Maximize = false;
    l.UpdateSheetMetrics();
    return l;
}

QImage Solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QRgb At(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;

} // namespace

class TestPrintLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metrics_data();
    void metrics();
    void strictFit_data();
    void strictFit();
    void inchesFormat();
    void landscapeExchangesSides();
    void maximizeGivesSingleCardTheSheet();
    void counts_data();
    void counts();
    void mustAddCard();
    void frontAndReverseCells();
    void smallerCardCentredInCell();
    void startPositionSkipsCells();
    void shortEdgeTurnsReverse();
    void cutMarkSegments_data();
    void cutMarkSegments();
    void composedSheetPixels();
    void reverseWithoutBackIsWhiteWithMarks();
    void dashedLinesPattern();
    void turnedReverseSheetPixels();
    void noFitGivesNoSheet();
    void scrambledImageRoundTrip();
};

void TestPrintLayout::metrics_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("k");
    QTest::addColumn<int>("ws");
    QTest::addColumn<int>("hs");
    QTest::addColumn<int>("cellW");
    QTest::addColumn<int>("cellH");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("gap");
    QTest::newRow("90 x 50 on A4 at 600 dpi")
        << 600 << 23.64 << 4964 << 7021 << 2122 << 1179 << 2 << 5 << 70.92 << 118.2;
    // 589.5 rounds to even.
    QTest::newRow("90 x 50 on A4 at 300 dpi")
        << 300 << 11.82 << 2482 << 3511 << 1061 << 590 << 2 << 5 << 35.46 << 59.1;
}

void TestPrintLayout::metrics()
{
    QFETCH(int, dpi);
    QFETCH(double, k);
    QFETCH(int, ws);
    QFETCH(int, hs);
    QFETCH(int, cellW);
    QFETCH(int, cellH);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(double, margin);
    QFETCH(double, gap);
    TPrintLayout l = Layout(dpi, {Card(2122, 1179, 0)});
    const TSheetMetrics &m = l.metrics();
    QVERIFY(qFuzzyCompare(m.k, k));
    QCOMPARE(m.STW, ws);
    QCOMPARE(m.STH, hs);
    QCOMPARE(l.SheetSize(), QSize(ws, hs));
    QVERIFY(qFuzzyCompare(m.m_left, margin));
    QVERIFY(qFuzzyCompare(m.m_top, margin));
    QVERIFY(qFuzzyCompare(m.SpaceCardH, gap));
    QVERIFY(qFuzzyCompare(m.SpaceCardV, gap));
    QCOMPARE(l.GetMaxCardVal(), QPoint(columns, rows));
    QCOMPARE(l.CardMW(), cellW);
    QCOMPARE(l.CardMH(), cellH);
    QCOMPARE(l.Capacity(), 10);
}

void TestPrintLayout::strictFit_data()
{
    QTest::addColumn<int>("cardWidth");
    QTest::addColumn<int>("columns");
    // No margins, no gaps: two cards of half the sheet's 4964 pixels fill it exactly and do not fit.
    QTest::newRow("two cells equal the width") << 2482 << 1;
    QTest::newRow("two cells a pixel short") << 2481 << 2;
}

void TestPrintLayout::strictFit()
{
    QFETCH(int, cardWidth);
    QFETCH(int, columns);
    TPrintLayout l;
    l.PaperSheetMain = A4();
    l.PaperSheetMain.TopMg = l.PaperSheetMain.LeftMg = l.PaperSheetMain.BottomMg = l.PaperSheetMain.RightMg = 0;
    l.PaperSheetMain.SpaceH = l.PaperSheetMain.SpaceV = 0;
    l.PrintCardArr = {Card(cardWidth, 1000, 1)};
    l.UpdateSheetMetrics();
    QCOMPARE(l.metrics().Ws, 4964.0);
    QCOMPARE(l.GetMaxCardVal().x(), columns);
}

void TestPrintLayout::inchesFormat()
{
    // Letter in inches: 25.4 × 0.0394 × 600 = 600.456 pixels per inch.
    TPrintLayout l;
    l.PaperSheetMain = A4();
    l.PaperSheetMain.Measure = 1;
    l.PaperSheetMain.Width = 8.5;
    l.PaperSheetMain.Height = 11;
    l.PaperSheetMain.TopMg = l.PaperSheetMain.BottomMg = 0.5;
    l.PaperSheetMain.LeftMg = l.PaperSheetMain.RightMg = 0.75;
    l.PaperSheetMain.SpaceH = l.PaperSheetMain.SpaceV = 0;
    // A 3.5 x 2 in card: 88.9 x 50.8 mm at 0.0393 pixels per mm and dpi.
    l.PrintCardArr = {Card(2096, 1198, 0)};
    l.Maximize = true;
    l.UpdateSheetMetrics();
    QVERIFY(qFuzzyCompare(l.metrics().k, 600.456));
    QCOMPARE(l.metrics().STW, 5104);
    QCOMPARE(l.metrics().STH, 6605);
    QVERIFY(qFuzzyCompare(l.metrics().m_left, 450.342));
    QCOMPARE(l.GetMaxCardVal(), QPoint(2, 5));
    QCOMPARE(l.PrintCardArr[0].CardCount, 10);
}

void TestPrintLayout::landscapeExchangesSides()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 0)});
    l.PaperSheetMain.PortOrient = false;
    l.PaperSheetMain.LandOrient = true;
    l.UpdateSheetMetrics();
    QCOMPARE(l.SheetSize(), QSize(7021, 4964));
    // Columns: 141.84 + 3 × 2122 + 2 × 118.2 = 6744.24 < 7021; rows: 141.84 + 3 × 1179 + 2 × 118.2 < 4964.
    QCOMPARE(l.GetMaxCardVal(), QPoint(3, 3));
    QCOMPARE(l.PaperSheetMain.Width, 210.0); // the stored numbers stay
}

void TestPrintLayout::maximizeGivesSingleCardTheSheet()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 1)});
    QCOMPARE(l.PrintCardArr[0].CardCount, 1);
    l.Maximize = true;
    const QList<int> changed = l.UpdateSheetMetrics();
    QCOMPARE(l.PrintCardArr[0].CardCount, 10);
    QCOMPARE(changed, QList<int>{0});
    QVERIFY(!l.Maximize);
}

void TestPrintLayout::counts_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<bool>("limitBefore");
    QTest::newRow("within capacity") << QList<int>{4, 6} << QList<int>{4, 6} << false;
    QTest::newRow("second card trimmed") << QList<int>{9, 5} << QList<int>{9, 1} << true;
    QTest::newRow("full sheet leaves later cards none") << QList<int>{10, 3, 2} << QList<int>{10, 0, 0} << true;
    QTest::newRow("first card trimmed to the sheet") << QList<int>{12} << QList<int>{10} << true;
}

void TestPrintLayout::counts()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(bool, limitBefore);
    std::vector<TPrintCardInfo> cards;
    for (int n : before)
        cards.push_back(Card(2122, 1179, n));
    TPrintLayout l;
    l.PaperSheetMain = A4();
    l.PrintCardArr = cards;
    l.Maximize = false;
    l.UpdateMetricsOnly();
    QCOMPARE(l.LimitCardErr(), limitBefore);
    l.FitCardCounts(false);
    QList<int> got;
    for (const TPrintCardInfo &c : l.PrintCardArr)
        got.append(c.CardCount);
    QCOMPARE(got, after);
    QVERIFY(!l.LimitCardErr());
}

void TestPrintLayout::mustAddCard()
{
    // A full sheet whose only card has 10 copies: adding takes one from it.
    TPrintLayout l = Layout(600, {Card(2122, 1179, 10)});
    int changed = -2;
    QVERIFY(l.MustAddCard(&changed));
    QCOMPARE(changed, 0);
    QVERIFY(l.BeforeChangeAdd);
    QCOMPARE(l.BeforeChangeAddNum, 0);
    QCOMPARE(l.PrintCardArr[0].CardCount, 9);
    l.PrintCardArr.push_back(Card(2122, 1179, 1));
    QVERIFY(!l.LimitCardErr());

    // Room left: nothing taken.
    TPrintLayout roomy = Layout(600, {Card(2122, 1179, 4)});
    QVERIFY(roomy.MustAddCard(&changed));
    QCOMPARE(changed, -1);
    QVERIFY(!roomy.BeforeChangeAdd);

    // Ten cards of one copy each fill the sheet: nothing can give a copy.
    std::vector<TPrintCardInfo> ones(10, Card(2122, 1179, 1));
    TPrintLayout full = Layout(600, ones);
    QVERIFY(!full.MustAddCard(&changed));
    QCOMPARE(full.TotalCount(), 10);
}

void TestPrintLayout::frontAndReverseCells()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 10, true)});
    const QList<TCellPlacement> front = l.Placements(TSheetSide::Front);
    const QList<TCellPlacement> back = l.Placements(TSheetSide::Reverse);
    QCOMPARE(front.size(), 10);
    QCOMPARE(back.size(), 10);
    // Front: left = round(col × 2122 + 70.92 + col × 118.2), top = round(row × 1179 + 70.92 + row × 118.2).
    QCOMPARE(front[0].cell, QRect(71, 71, 2122, 1179));
    QCOMPARE(front[1].cell, QRect(2311, 71, 2122, 1179));
    QCOMPARE(front[2].cell, QRect(71, 1368, 2122, 1179));
    QCOMPARE(front[9].cell, QRect(2311, 5260, 2122, 1179)); // 5259.72
    // Reverse: 4964 - round((col + 1) × 2122 + 70.92 + col × 118.2).
    QCOMPARE(back[0].cell, QRect(2771, 71, 2122, 1179));
    QCOMPARE(back[1].cell, QRect(531, 71, 2122, 1179));
    // The first column's reverse lies at the right edge as far from it as the front from the left edge.
    QCOMPARE(4964 - (back[0].cell.left() + back[0].cell.width()), front[0].cell.left());
    QCOMPARE(back[9].cell.top(), front[9].cell.top());
    QVERIFY(l.SheetTransform(TSheetSide::Reverse).isIdentity());
}

void TestPrintLayout::smallerCardCentredInCell()
{
    // A 1000 x 1179 card beside a 2122 x 1179 one: the cell is 2122 wide, the card 1000 wide in its middle.
    TPrintLayout l = Layout(600, {Card(2122, 1179, 1, false, QStringLiteral("big")),
                                  Card(1000, 1179, 1, false, QStringLiteral("small"))});
    const QList<TCellPlacement> cells = l.Placements(TSheetSide::Front);
    QCOMPARE(cells.size(), 2);
    QCOMPARE(cells[1].cell, QRect(2311, 71, 2122, 1179));
    QCOMPARE(cells[1].cardRect, QRect(2311 + 561, 71, 1000, 1179));
}

void TestPrintLayout::startPositionSkipsCells()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 0)});
    l.startCell = 3;
    l.Maximize = true;
    l.UpdateSheetMetrics();
    QCOMPARE(l.Capacity(), 7);
    QCOMPARE(l.PrintCardArr[0].CardCount, 7);
    const QList<TCellPlacement> cells = l.Placements(TSheetSide::Front);
    QCOMPARE(cells.size(), 7);
    // Cell 3 is the second column of the second row.
    QCOMPARE(cells[0].cell.topLeft(), QPoint(2311, 1368));
    QCOMPARE(cells[1].cell.topLeft(), QPoint(71, 2665));
    const QList<TCellPlacement> back = l.Placements(TSheetSide::Reverse);
    QCOMPARE(back[0].cell.topLeft(), QPoint(531, 1368));
}

void TestPrintLayout::shortEdgeTurnsReverse()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 10, true)});
    l.flipEdge = TFlipEdge::Short;
    QVERIFY(l.ReverseTurnedOver());
    const QTransform t = l.SheetTransform(TSheetSide::Reverse);
    QVERIFY(l.SheetTransform(TSheetSide::Front).isIdentity());
    // The mirrored reverse turned by half a circle: the first copy's back lands where the front has it,
    // upside down, but as seen through the sheet turned about its horizontal centre line.
    const QRect back0 = t.mapRect(l.Placements(TSheetSide::Reverse)[0].cell);
    QCOMPARE(back0, QRect(71, 7021 - 71 - 1179, 2122, 1179));
    // A landscape sheet turned over its long edge turns about the horizontal line too.
    l.flipEdge = TFlipEdge::Long;
    l.PaperSheetMain.PortOrient = false;
    l.PaperSheetMain.LandOrient = true;
    QVERIFY(l.ReverseTurnedOver());
}

void TestPrintLayout::cutMarkSegments_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("bleed");
    QTest::addColumn<QList<QLine>>("expected");
    // Card rectangle L 71, T 71, R 2193, B 1250 (exclusive), p = round(1179 × 0.03) = 35.
    QTest::newRow("ordinary marks") << int(TCutMarks::Marks) << 0
                                    << QList<QLine>{{72, 35, 72, 70},       {72, 1250, 72, 1285},
                                                    {2192, 35, 2192, 70},   {2192, 1250, 2192, 1285},
                                                    {36, 70, 71, 70},       {2193, 70, 2228, 70},
                                                    {36, 1250, 71, 1250},   {2193, 1250, 2228, 1250}};
    QTest::newRow("crosses") << int(TCutMarks::Crosses) << 0
                             << QList<QLine>{{70, 35, 70, 105},     {70, 1216, 70, 1286},
                                             {2193, 35, 2193, 105}, {2193, 1216, 2193, 1286},
                                             {35, 70, 105, 70},     {2157, 70, 2227, 70},
                                             {35, 1250, 105, 1250}, {2157, 1250, 2227, 1250}};
    QTest::newRow("lines") << int(TCutMarks::Lines) << 0
                           << QList<QLine>{{70, 36, 70, 1285},
                                           {2194, 36, 2194, 1285},
                                           {36, 70, 2228, 70},
                                           {36, 1251, 2228, 1251}};
    QTest::newRow("none") << int(TCutMarks::None) << 0 << QList<QLine>{};
    // A 2 mm bleed: q = round(2 × 0.0393 × 600) = round(47.16) = 47; ordinary marks move inward by it.
    QTest::newRow("ordinary marks with bleed")
        << int(TCutMarks::Marks) << 2
        << QList<QLine>{{119, 82, 119, 117},     {119, 1203, 119, 1238}, {2145, 82, 2145, 117},
                        {2145, 1203, 2145, 1238}, {83, 117, 118, 117},     {2146, 117, 2181, 117},
                        {83, 1203, 118, 1203},   {2146, 1203, 2181, 1203}};
}

void TestPrintLayout::cutMarkSegments()
{
    QFETCH(int, style);
    QFETCH(int, bleed);
    QFETCH(QList<QLine>, expected);
    TPrintLayout l = Layout(600, {Card(2122, 1179, 1)});
    l.marks = TCutMarks(style);
    l.bleedMm = bleed;
    l.GetMaxCardVal();
    QList<QLine> got;
    for (const TMarkSegment &s : l.CutMarkSegments(QRect(71, 71, 2122, 1179)))
        got.append(QLine(s.from, s.to));
    QCOMPARE(got, expected);
}

void TestPrintLayout::composedSheetPixels()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 2, false, QStringLiteral("red"))});
    TCardImageCache images;
    images.insert(l.PrintCardArr[0].CardAImg, Solid(2122, 1179, kRed));
    const QImage sheet = ComposeSheet(l, images, TSheetSide::Front);
    QCOMPARE(sheet.size(), QSize(4964, 7021));
    QCOMPARE(At(sheet, 71, 71), kRed);
    QCOMPARE(At(sheet, 2192, 1249), kRed);
    QCOMPARE(At(sheet, 70, 71), kWhite);
    QCOMPARE(At(sheet, 2311, 71), kRed);  // the second copy
    QCOMPARE(At(sheet, 2310, 71), kWhite);
    QCOMPARE(At(sheet, 71, 1368), kWhite); // no third copy
    // Ordinary marks: the tick above the left edge and the one left of the top edge.
    QCOMPARE(At(sheet, 72, 35), kBlack);
    QCOMPARE(At(sheet, 72, 70), kBlack);
    QCOMPARE(At(sheet, 72, 34), kWhite);
    QCOMPARE(At(sheet, 36, 70), kBlack);
    QCOMPARE(At(sheet, 35, 70), kWhite);
    QCOMPARE(At(sheet, 2228, 1250), kBlack);
}

void TestPrintLayout::reverseWithoutBackIsWhiteWithMarks()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 1, true, QStringLiteral("two")),
                                  Card(2122, 1179, 1, false, QStringLiteral("one"))});
    TCardImageCache images;
    images.insert(l.PrintCardArr[0].CardAImg, Solid(2122, 1179, kRed));
    images.insert(l.PrintCardArr[0].CardBImg, Solid(2122, 1179, kBlue));
    images.insert(l.PrintCardArr[1].CardAImg, Solid(2122, 1179, kRed));
    QVERIFY(l.IsDoubleSided());
    const QImage back = ComposeSheet(l, images, TSheetSide::Reverse);
    // The first card's back sits at the right: 2771 .. 4892.
    QCOMPARE(At(back, 2771, 71), kBlue);
    QCOMPARE(At(back, 4892, 1249), kBlue);
    QCOMPARE(At(back, 2770, 71), kWhite);
    // The second card has no back: its mirrored cell 531 .. 2652 is white, with its marks around it.
    QCOMPARE(At(back, 531, 71), kWhite);
    QCOMPARE(At(back, 1500, 600), kWhite);
    QCOMPARE(At(back, 532, 50), kBlack);
    QCOMPARE(At(back, 500, 70), kBlack);
}

void TestPrintLayout::dashedLinesPattern()
{
    TPrintLayout l = Layout(600, {Card(2122, 1179, 1, false, QStringLiteral("red"))});
    l.marks = TCutMarks::Lines;
    TCardImageCache images;
    images.insert(l.PrintCardArr[0].CardAImg, Solid(2122, 1179, kRed));
    const QImage sheet = ComposeSheet(l, images, TSheetSide::Front);
    // The first line, x = 70 from y = 36: two pixels drawn, two skipped.
    QCOMPARE(At(sheet, 70, 36), kBlack);
    QCOMPARE(At(sheet, 70, 37), kBlack);
    QCOMPARE(At(sheet, 70, 38), kWhite);
    QCOMPARE(At(sheet, 70, 39), kWhite);
    QCOMPARE(At(sheet, 70, 40), kBlack);
    QCOMPARE(At(sheet, 70, 35), kWhite);
}

void TestPrintLayout::turnedReverseSheetPixels()
{
    // One two-sided copy, the sheet turned over its short edge: the back's mirrored cell (2771, 71) turned by
    // half a circle lands at (4964 - 2771 - 2122, 7021 - 71 - 1179) = (71, 5771).
    TPrintLayout l = Layout(600, {Card(2122, 1179, 1, true, QStringLiteral("turn"))});
    l.flipEdge = TFlipEdge::Short;
    TCardImageCache images;
    QImage back = Solid(2122, 1179, kBlue);
    back.setPixel(0, 0, kRed); // the back's top-left corner
    images.insert(l.PrintCardArr[0].CardAImg, Solid(2122, 1179, kRed));
    images.insert(l.PrintCardArr[0].CardBImg, back);
    const QImage sheet = ComposeSheet(l, images, TSheetSide::Reverse);
    QCOMPARE(sheet.size(), QSize(4964, 7021));
    QCOMPARE(At(sheet, 71, 5771), kBlue);
    QCOMPARE(At(sheet, 2192, 6949), kRed); // the corner turned with the card
    QCOMPARE(At(sheet, 71, 71), kWhite);
    QCOMPARE(At(sheet, 2771, 71), kWhite);
    // The marks turn with it: the tick above the left edge of the mirrored cell ends below the card.
    QCOMPARE(At(sheet, 4963 - 2772, 7020 - 50), kBlack);
}

void TestPrintLayout::noFitGivesNoSheet()
{
    // A card wider than the sheet.
    TPrintLayout l = Layout(600, {Card(6000, 1179, 1)});
    QCOMPARE(l.GetMaxCardVal(), QPoint(0, 5));
    QCOMPARE(l.Capacity(), 0);
    TCardImageCache images;
    QVERIFY(ComposeSheet(l, images, TSheetSide::Front).isNull());
    QVERIFY(l.Placements(TSheetSide::Front).isEmpty());
    QCOMPARE(l.PrintCardArr[0].CardCount, 0);
}

void TestPrintLayout::scrambledImageRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Card0A.bmp"));
    QImage image = Solid(30, 20, kRed);
    image.setPixel(3, 4, kBlue);
    QVERIFY(StoreCardImage(image, path).isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.startsWith("BM")); // the head is scrambled
    QByteArray restored = bytes;
    ScrambleCardStream(restored);
    QVERIFY(restored.startsWith("BM"));
    QCOMPARE(restored.mid(21), bytes.mid(21)); // only 21 bytes are touched
    QCOMPARE(int(uchar(restored[28])), 32);      // a 32-bit BMP
    const QImage back = LoadCardImage(path);
    QCOMPARE(back.size(), QSize(30, 20));
    QCOMPARE(At(back, 3, 4), kBlue);
    QCOMPARE(At(back, 0, 0), kRed);
    // A file that is not a stored card image reads as nothing.
    QFile junk(dir.filePath(QStringLiteral("junk.bmp")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("BM not an image");
    junk.close();
    QVERIFY(LoadCardImage(junk.fileName()).isNull());
}

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "test_printlayout.moc"
