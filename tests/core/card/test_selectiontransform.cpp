// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/selectiontransform.h"

#include "card/bitmaplayer.h"
#include "card/fixedposition.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"

#include <QTest>

using namespace vellumo;
using namespace vellumo::Selection;

// Pins down the arithmetic behind dragging, resizing, aligning and tagging selected objects on the
// canvas. The functions under test mostly take rectangles and numbers and return a result, so the
// tests share no state and are largely tables of inputs with worked results. The position codes
// are the exception: they are also written into real shape and picture layers and read back. The
// canvas of 2122 x 1179 pixels and the margin of 71 used for placing and aligning are plain
// arguments, not settings read from elsewhere.
class TestSelectionTransform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedPositionCodes_data();
    void fixedPositionCodes();
    void freeItemVal_data();
    void freeItemVal();
    void snap_data();
    void snap();
    void centreResize_data();
    void centreResize();
    void gridLines();
    void textStretch_data();
    void textStretch();
    void fixedRelease_data();
    void fixedRelease();
    void placeFixed_data();
    void placeFixed();
    void align_data();
    void align();
    void pictureAspect();
    void picturePlacement_data();
    void picturePlacement();
};

// The search covers the tags strictly between minId and maxId and takes the lowest unused one;
// when none is left the answer is maxId + 1, which lies outside the range.
void TestSelectionTransform::freeItemVal_data()
{
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<int>("minId");
    QTest::addColumn<int>("maxId");
    QTest::addColumn<int>("expected");
    QTest::newRow("first text on the face") << QList<int>{} << 20 << 31 << 21;
    QTest::newRow("first text on the reverse") << QList<int>{} << 1020 << 1031 << 1021;
    QTest::newRow("gap after 22 gives 23") << QList<int>{21, 22, 24} << 20 << 31 << 23;
    QTest::newRow("contact text 20 does not count as free") << QList<int>{20, 10, 11} << 20 << 31 << 21;
    QTest::newRow("ten texts fill the range")
        << QList<int>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30} << 20 << 31 << 32;
    QTest::newRow("eleventh picture accepted")
        << QList<int>{301, 302, 303, 304, 305, 306, 307, 308, 309, 310} << 300 << 312 << 311;
    // Tags 301 to 311 are the whole range between 300 and 312; with all eleven taken the result is
    // 312 + 1 = 313.
    QTest::newRow("twelfth picture refused")
        << QList<int>{301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311} << 300 << 312 << 313;
    QTest::newRow("first line") << QList<int>{901, 21} << 800 << 811 << 801;
    QTest::newRow("lowest free after removal") << QList<int>{501, 503} << 500 << 511 << 502;
}

void TestSelectionTransform::freeItemVal()
{
    QFETCH(QList<int>, used);
    QFETCH(int, minId);
    QFETCH(int, maxId);
    QFETCH(int, expected);
    TLayerCollection layers;
    for (int id : used)
        layers.Create<TBitmapLayer>()->setTag(id);
    QCOMPARE(GetFreeItemVal(layers, minId, maxId), expected);
}

void TestSelectionTransform::snap_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("expectedLeft");
    // grid line at 250
    QTest::newRow("left edge 7 px from the line snaps") << false << 257.0 << 250.0;
    QTest::newRow("left edge 7 px before the line snaps") << false << 243.0 << 250.0;
    QTest::newRow("left edge 8 px away stays") << false << 258.0 << 258.0;
    // The right edge is 143 + 100 = 243, 7 short of the line at 250, so the whole rectangle shifts
    // by 7 to the right.
    QTest::newRow("right edge within 7 px snaps, width kept") << true << 143.0 << 150.0;
    QTest::newRow("right edge 8 px away stays") << true << 142.0 << 142.0;
}

void TestSelectionTransform::snap()
{
    QFETCH(bool, right);
    QFETCH(double, left);
    QFETCH(double, expectedLeft);
    TGridSnap grid;
    grid.snapVertical = true;
    grid.snapRight = right;
    // The list is unsorted and the line within reach comes last, so the search has to look past
    // the other two.
    grid.verticalLines = {500, 750, 250};
    const QRectF r = SnapToGrid(QRectF(left, 40, 100, 30), grid);
    QCOMPARE(r.left(), expectedLeft);
    QCOMPARE(r.width(), 100.0);
    QCOMPARE(r.top(), 40.0);
}

void TestSelectionTransform::centreResize_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<QRectF>("proposed");
    QTest::addColumn<QRectF>("expected");
    const QRectF old(100, 100, 200, 100); // centre (200, 150)
    // The handle's edge moves to 310, 110 from the centre at 200; doubling that gives the width
    // 220 and the left edge 90.
    QTest::newRow("right handle out by 10 widens by 20")
        << int(TDragPart::Right) << QRectF(100, 100, 210, 100) << QRectF(90, 100, 220, 100);
    QTest::newRow("top handle up by 5 grows 10 tall")
        << int(TDragPart::Top) << QRectF(100, 95, 200, 105) << QRectF(100, 95, 200, 110);
    QTest::newRow("corner sets both")
        << int(TDragPart::BottomRight) << QRectF(100, 100, 220, 110) << QRectF(80, 90, 240, 120);
    QTest::newRow("moving the body moves nothing")
        << int(TDragPart::Move) << QRectF(150, 130, 200, 100) << old;
    // The right edge at 150 has passed the centre, so the half width would be -50; it is held at
    // 2, which leaves 4 around x = 200.
    QTest::newRow("half size never below 2")
        << int(TDragPart::Right) << QRectF(100, 100, 50, 100) << QRectF(198, 100, 4, 100);
}

void TestSelectionTransform::centreResize()
{
    QFETCH(int, part);
    QFETCH(QRectF, proposed);
    QFETCH(QRectF, expected);
    // The starting rectangle has to stay equal to old in the data function, because the expected
    // results are computed from it.
    QCOMPARE(ResizeAboutCentre(QRectF(100, 100, 200, 100), proposed, static_cast<TDragPart>(part)), expected);
}

void TestSelectionTransform::gridLines()
{
    // Grid count 4 on a 1000 x 500 screen rectangle.
    const double step = GridStep(QSizeF(1000, 500), 4);
    QCOMPARE(step, 250.0);
    QList<double> vertical = GridLines(0, 1000, step, 4);
    std::sort(vertical.begin(), vertical.end());
    QCOMPARE(vertical, (QList<double>{250, 500, 750}));
    QCOMPARE(GridLines(0, 500, step, 4), QList<double>{250});
    // Lines are counted from the start of the range: 10 + 250 = 260, and the next one at 510 is
    // already outside.
    QCOMPARE(GridLines(10, 500, step, 4), QList<double>{260});
}

// A stretch of up to 2 % either way and a stretch of zero leave the size alone; otherwise the size
// is multiplied by f, rounded to a whole number and held at 400 at most.
void TestSelectionTransform::textStretch_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("f");
    QTest::addColumn<int>("expected"); // -1: unchanged
    QTest::newRow("within 2 % up") << 72.0 << 1.02 << -1;
    QTest::newRow("within 2 % down") << 72.0 << 0.98 << -1;
    QTest::newRow("zero stretch") << 72.0 << 0.0 << -1;
    QTest::newRow("half") << 72.0 << 0.5 << 36;
    QTest::newRow("tie rounds to even") << 5.0 << 1.5 << 8;
    QTest::newRow("capped at 400") << 300.0 << 2.0 << 400;
}

void TestSelectionTransform::textStretch()
{
    QFETCH(double, size);
    QFETCH(double, f);
    QFETCH(int, expected);
    const auto result = TextSizeAfterStretch(size, f);
    // An empty result means that the size stays as it is; -1 stands for that in the table.
    QCOMPARE(result.value_or(-1), expected);
}

void TestSelectionTransform::fixedRelease_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<bool>("released");
    QTest::newRow("45 px to the right holds") << 45.0 << false;
    QTest::newRow("46 px to the right lets go") << 46.0 << true;
    QTest::newRow("46 px to the left lets go") << -46.0 << true;
}

void TestSelectionTransform::fixedRelease()
{
    QFETCH(double, dx);
    QFETCH(bool, released);
    // The pointer also moves 200 down in every row, yet 45 to the side still holds: only the
    // horizontal distance counts.
    QCOMPARE(FixedReleased(QPointF(300, 200), QPointF(300 + dx, 400)), released);
}

void TestSelectionTransform::placeFixed_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("left");
    QTest::newRow("centre") << int(taCenter) << 950.0;
    QTest::newRow("left margin") << int(taLeft) << 71.0;
    QTest::newRow("right margin") << int(taRight) << 2122.0 - 71 - 222;
    QTest::newRow("free") << int(taNone) << 10.0;
}

void TestSelectionTransform::placeFixed()
{
    QFETCH(int, position);
    QFETCH(double, left);
    const QRectF r = PlaceFixed(QRectF(10, 33, 222, 44), 2122, 71, static_cast<TTextAlign>(position));
    QCOMPARE(r.left(), left);
    QCOMPARE(r.top(), 33.0);
    QCOMPARE(r.size(), QSizeF(222, 44));
}

// Vertically 0 centres, 1 goes to the top margin and 2 to the bottom margin; horizontally 0
// centres too, and -1 keeps the coordinate as it was.
void TestSelectionTransform::align_data()
{
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<QPointF>("topLeft");
    QTest::newRow("top margin") << 1 << -1 << QPointF(10, 71);
    QTest::newRow("bottom margin") << 2 << -1 << QPointF(10, 1179 - 71 - 100);
    QTest::newRow("vertical centre") << 0 << -1 << QPointF(10, 539.5);
    QTest::newRow("canvas centre") << 0 << 0 << QPointF(961, 539.5);
}

void TestSelectionTransform::align()
{
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    QFETCH(QPointF, topLeft);
    const QRectF r = AlighRect(QRectF(10, 20, 200, 100), QSize(2122, 1179), 71, vertical, horizontal);
    QCOMPARE(r.topLeft(), topLeft);
    QCOMPARE(r.size(), QSizeF(200, 100));
}

void TestSelectionTransform::pictureAspect()
{
    // ratio 2: a 400-wide picture is 200 tall.
    QCOMPARE(KeepPictureAspect(QRectF(0, 0, 400, 50), TDragPart::Right, 2.0), QRectF(0, 0, 400, 200));
    // Dragging the bottom edge makes the height lead, so the width becomes 300 * 2 and the
    // proposed 50 is dropped.
    QCOMPARE(KeepPictureAspect(QRectF(0, 0, 50, 300), TDragPart::Bottom, 2.0), QRectF(0, 0, 600, 300));
}

void TestSelectionTransform::picturePlacement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("1000 x 400 at natural size, centred") << QSize(1000, 400) << QRectF(561, 389.5, 1000, 400);
}

void TestSelectionTransform::picturePlacement()
{
    QFETCH(QSize, picture);
    QFETCH(QRectF, expected);
    // The picture fits within 70 % of the canvas, so it keeps its size and is only centred: (2122
    // - 1000) / 2 = 561 and (1179 - 400) / 2 = 389.5.
    QCOMPARE(PicturePlacement(picture, QSize(2122, 1179)), expected);

    // 1000 x 900 is taller than 70 % of 1179: fitted into the central 1485.4 x 825.3 area.
    const QRectF fitted = PicturePlacement(QSize(1000, 900), QSize(2122, 1179));
    // The height is the tighter limit: 825.3 / 900 = 0.917, which brings the width down to 917.
    QCOMPARE(qRound(fitted.height()), 825);
    QCOMPARE(qRound(fitted.width()), 917);
    QCOMPARE(fitted.center(), QPointF(1061, 589.5));
}

// Two numberings exist for the same positions, and left and centre swap places between them: 0 and
// 1 in a text, 1 and 0 in the file code. Passing one code where the other is expected would
// therefore exchange the two without any error.
void TestSelectionTransform::fixedPositionCodes_data()
{
    QTest::addColumn<TFixedPosition>("position");
    QTest::addColumn<int>("textCode");
    QTest::addColumn<int>("fileCode");
    QTest::newRow("left") << TFixedPosition::Left << 0 << 1;
    QTest::newRow("centre") << TFixedPosition::Centre << 1 << 0;
    QTest::newRow("right") << TFixedPosition::Right << 2 << 2;
    QTest::newRow("free") << TFixedPosition::None << 3 << 4;
}

void TestSelectionTransform::fixedPositionCodes()
{
    QFETCH(TFixedPosition, position);
    QFETCH(int, textCode);
    QFETCH(int, fileCode);
    QCOMPARE(int(TextAlignOf(position)), textCode);
    QCOMPARE(FixedPositionOfTextAlign(TTextAlign(textCode)), position);
    QCOMPARE(FileCodeOf(position), fileCode);
    QCOMPARE(FixedPositionOfFileCode(fileCode), position);
    // Texts write a free place as 3; any code other than 0, 1 and 2 reads as free.
    QCOMPARE(FileCodeOf(position, FixedPositionCodes::kFileFreeText), fileCode == 4 ? 3 : fileCode);
    for (int other : {3, 5, -1})
        QCOMPARE(FixedPositionOfFileCode(other), TFixedPosition::None);

    // Each kind of object keeps the position in its own code.
    TShapesRectangle shape;
    TPicturesLayer picture;
    QCOMPARE(FixedPositionOf(shape), TFixedPosition::None);
    QCOMPARE(FixedPositionOf(picture), TFixedPosition::None);
    SetFixedPositionOf(shape, position);
    SetFixedPositionOf(picture, position);
    // Shape and picture hold the file code, not the text code.
    QCOMPARE(shape.FShapeFix, fileCode);
    QCOMPARE(picture.Fixa, fileCode);
    QCOMPARE(FixedPositionOf(shape), position);
    QCOMPARE(FixedPositionOf(picture), position);
}

QTEST_GUILESS_MAIN(TestSelectionTransform)
#include "test_selectiontransform.moc"
