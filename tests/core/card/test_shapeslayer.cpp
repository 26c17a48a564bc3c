// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/shapeslayer.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace vellumo;

namespace {

// Checks the geometry and the rendered pixels of the line, rectangle and oval shape layers. The
// usual path is to set properties, then the location, which fixes the bitmap size and makes the
// layer compute its polygon, outline and arrowheads, and then to read those back or sample pixels.
// Geometry coordinates are pixel centres, so a bitmap 101 wide spans x = 0 to 100; many expected
// values below rest on that. The small helpers measure points and polylines, and comparisons made
// with them leave a little room for rounding in the trigonometry.
qreal distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Adds up the segments of an open polyline; a closing edge has to be given as a repeated first
// point. Fewer than two points give 0.
qreal polylineLength(const QPolygonF &p)
{
    qreal sum = 0;
    for (int i = 0; i + 1 < p.size(); ++i)
        sum += distance(p[i], p[i + 1]);
    return sum;
}

bool near(const QPointF &a, const QPointF &b, qreal eps = 1e-4)
{
    return distance(a, b) < eps;
}

// The top byte is zero, yet shapes are drawn opaque, so a pixel in this colour reads 0xFF102030.
constexpr TColor32 kOutline = 0x00102030u;
constexpr TColor32 kFill = 0x00C0C0C0u;

} // namespace

class TestShapesLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineEnds_data();
    void lineEnds();
    void lineIsDrawnAlongItsPoints();
    void arrowheads_data();
    void arrowheads();
    void roundedRectangleRadius();
    void rotatedRectangleShrinks();
    void ellipsePoints();
    void dashes_data();
    void dashes();
    void dashedOutlineAlongPerimeter();
    void thickenOneSideGoesInside();
    void doubleOutline_data();
    void doubleOutline();
    void solidOutlineRing();
    void zeroWidthOutlineDrawsNothing_data();
    void zeroWidthOutlineDrawsNothing();
    void zeroWidthLineDrawsNothing_data();
    void zeroWidthLineDrawsNothing();
    void negativeOutlineWidthIsStoredAsZero();
    void gradientFill();
    void locationSizesBitmap();
    void batchedChangesRenderOnceAtTheEnd();
};

// The line passes through the middle of the bitmap and runs until it meets the edges, so its
// length depends on the angle: 1600 at 0 degrees, but 200 at 90 degrees in the same bitmap.
void TestShapesLayer::lineEnds_data()
{
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<qreal>("angle");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::newRow("angle 0 in 1601 x 201")
        << QSize(1601, 201) << 0.0 << QPointF(0, 100) << QPointF(1600, 100);
    QTest::newRow("angle 90 in 1601 x 201")
        << QSize(1601, 201) << 90.0 << QPointF(800, 0) << QPointF(800, 200);
    QTest::newRow("angle 45 in 201 x 201") << QSize(201, 201) << 45.0 << QPointF(0, 0) << QPointF(200, 200);
    QTest::newRow("angle -45 turns anticlockwise")
        << QSize(201, 201) << -45.0 << QPointF(0, 200) << QPointF(200, 0);
}

void TestShapesLayer::lineEnds()
{
    QFETCH(QSize, bitmap);
    QFETCH(qreal, angle);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    TShapesLine line;
    line.setAngle(angle);
    line.setLocation(QRectF(QPointF(0, 0), QSizeF(bitmap)));
    QCOMPARE(line.Bitmap().size(), bitmap);
    const QPolygonF points = line.ShapePolygon();
    QCOMPARE(points.size(), 2);
    QVERIFY2(near(points[0], start),
             qPrintable(QStringLiteral("%1,%2").arg(points[0].x()).arg(points[0].y())));
    QVERIFY2(near(points[1], end), qPrintable(QStringLiteral("%1,%2").arg(points[1].x()).arg(points[1].y())));
}

void TestShapesLayer::lineIsDrawnAlongItsPoints()
{
    TShapesLine line;
    line.setOutlineColor(kOutline);
    line.setLocation(QRectF(0, 0, 1601, 201));
    QCOMPARE(line.Bitmap().pixel(800, 100), QRgb(0xFF102030u));
    QCOMPARE(line.Bitmap().pixel(1, 100), QRgb(0xFF102030u));
    QCOMPARE(line.Bitmap().pixel(1599, 100), QRgb(0xFF102030u));
    QCOMPARE(qAlpha(line.Bitmap().pixel(800, 98)), 0);
}

// Without arrows the line in a 101 x 21 bitmap would run from (0, 10) to (100, 10). A head of
// length 10 has its tip at that end and moves the line's end 10 inwards, at the start for akOrigin
// and at the far end for akTail.
void TestShapesLayer::arrowheads_data()
{
    QTest::addColumn<int>("arrows");
    QTest::addColumn<QPointF>("lineStart");
    QTest::addColumn<QPointF>("lineEnd");
    QTest::addColumn<QPointF>("tip");
    QTest::addColumn<QPointF>("base");
    QTest::newRow("origin") << int(akOrigin) << QPointF(10, 10) << QPointF(100, 10) << QPointF(0, 10)
                            << QPointF(10, 10);
    QTest::newRow("tail") << int(akTail) << QPointF(0, 10) << QPointF(90, 10) << QPointF(100, 10)
                          << QPointF(90, 10);
}

void TestShapesLayer::arrowheads()
{
    QFETCH(int, arrows);
    QFETCH(QPointF, lineStart);
    QFETCH(QPointF, lineEnd);
    QFETCH(QPointF, tip);
    QFETCH(QPointF, base);
    // Size 10 on a 3-pixel line: 10 long, 2 x 10 / 3 wide, the line stopping at the base.
    TShapesLine line;
    line.setOutlineWidth(3);
    line.setArrows(TArrows(arrows));
    line.setArrowSize(10);
    line.setLocation(QRectF(0, 0, 101, 21));
    const QPolygonF points = line.ShapePolygon();
    QVERIFY(near(points[0], lineStart));
    QVERIFY(near(points[1], lineEnd));
    QCOMPARE(line.ArrowPolygons().size(), 1);
    // Point 0 is the tip; points 1 and 2 are the corners of the base, whose midpoint is where the
    // line stops.
    const QPolygonF head = line.ArrowPolygons().first();
    QCOMPARE(head.size(), 3);
    QVERIFY(near(head[0], tip));
    QVERIFY(near((head[1] + head[2]) / 2, base));
    QVERIFY(qAbs(distance(head[0], base) - 10) < 1e-4);
    QVERIFY(qAbs(distance(head[1], head[2]) - 20.0 / 3) < 1e-4);
    // Filled with the outline colour.
    line.setOutlineColor(kOutline);
    // Three pixels from the tip the head is 3 * 6.67 / 10 = 2 pixels wide, enough to cover this
    // pixel, and the line itself does not reach here, so the colour can only come from the head.
    const int x = tip.x() < 50 ? 3 : 97;
    QCOMPARE(line.Bitmap().pixel(x, 10), QRgb(0xFF102030u));
}

void TestShapesLayer::roundedRectangleRadius()
{
    // Radius 10 in 40 x 12: r = min(10, 39 / 2, 11 / 2) = 5.5, so no straight left and right edges.
    TShapesRectangle rect;
    rect.setRounded(true);
    rect.setRadius(10);
    rect.setLocation(QRectF(0, 0, 40, 12));
    const QPolygonF points = rect.ShapePolygon();
    QCOMPARE(points.size(), 4 * 24 + 4);
    bool bottomEdgeStart = false;
    bool bottomEdgeEnd = false;
    for (const QPointF &p : points) {
        // The arcs meet halfway up the sides at x = 0 and x = 39, and those meeting points must
        // not appear, as the straight side there has length 0.
        QVERIFY(p.x() > 0 && p.x() < 39);
        bottomEdgeStart = bottomEdgeStart || near(p, QPointF(5.5, 11));
        bottomEdgeEnd = bottomEdgeEnd || near(p, QPointF(33.5, 11));
    }
    QVERIFY(bottomEdgeStart);
    QVERIFY(bottomEdgeEnd);
    // The first arc point is one 3.6-degree step round the corner centred at (5.5, 5.5).
    QVERIFY(near(points[0],
                 QPointF(5.5 + 5.5 * std::cos(M_PI - 0.06283186), 5.5 + 5.5 * std::sin(M_PI - 0.06283186))));
}

// A square turned by 45 degrees needs a box 1.414 times as wide, so the polygon is scaled down
// around its centre until it fits the location again and touches all four edges.
void TestShapesLayer::rotatedRectangleShrinks()
{
    TShapesRectangle rect;
    rect.setAngle(45);
    rect.setLocation(QRectF(0, 0, 101, 101));
    const QPolygonF points = rect.ShapePolygon();
    QCOMPARE(points.size(), 4);
    const QRectF box = points.boundingRect();
    QVERIFY(qAbs(box.left()) < 1e-4 && qAbs(box.top()) < 1e-4);
    QVERIFY(qAbs(box.right() - 100) < 1e-4 && qAbs(box.bottom() - 100) < 1e-4);
    // Corners were 50 * sqrt(2) from the centre; now 50: scaled by about 0.707.
    const qreal scale = distance(points[0], QPointF(50, 50)) / (50 * std::sqrt(2.0));
    QVERIFY(qAbs(scale - 0.70710678) < 1e-5);
    // Turned clockwise on screen: the top-left corner (0, 0) moves to the top middle.
    QVERIFY(near(points[0], QPointF(50, 0)));
}

void TestShapesLayer::ellipsePoints()
{
    TShapesOval oval;
    oval.setLocation(QRectF(0, 0, 201, 101));
    const QPolygonF points = oval.ShapePolygon();
    QCOMPARE(points.size(), 100);
    // With 100 points each step is 3.6 degrees, so 25 points make a quarter turn; the order is
    // bottom, right, top, which is anticlockwise on screen.
    QVERIFY(near(points[0], QPointF(100, 100)));       // bottom centre first
    QVERIFY(near(points[25], QPointF(200, 50), 1e-3)); // then right
    QVERIFY(near(points[50], QPointF(100, 0), 1e-3));  // top
    // A circle takes the shorter side as its diameter: 100 from the height, not 200 from the
    // width.
    oval.setCircle(true);
    const QRectF box = oval.ShapePolygon().boundingRect();
    QVERIFY(qAbs(box.width() - 100) < 1e-3 && qAbs(box.height() - 100) < 1e-3);
}

// The dash length of 10 is the whole period, half drawn and half gap. The distance runs on over
// the corners, down the left side (20), along the bottom (43), up the right side (20) and back
// along the top (43).
void TestShapesLayer::dashes_data()
{
    // Perimeter of (0,0)-(43,20) is 126: 13 dashes starting every 10 pixels.
    QTest::addColumn<int>("index");
    QTest::addColumn<QPolygonF>("expected");
    QTest::newRow("first, down the left side") << 0 << QPolygonF{{0, 0}, {0, 5}};
    QTest::newRow("second") << 1 << QPolygonF{{0, 10}, {0, 15}};
    QTest::newRow("third starts at the corner") << 2 << QPolygonF{{0, 20}, {5, 20}};
    // This dash starts at distance 60: 20 down the left and 40 along the bottom. The corner is 3
    // further on, so the remaining 2 go up the right side and the dash has three points.
    QTest::newRow("seventh runs on round a corner") << 6 << QPolygonF{{40, 20}, {43, 20}, {43, 18}};
    QTest::newRow("last, on the closing edge") << 12 << QPolygonF{{6, 0}, {1, 0}};
}

void TestShapesLayer::dashes()
{
    QFETCH(int, index);
    QFETCH(QPolygonF, expected);
    const QPolygonF path{{0, 0}, {0, 20}, {43, 20}, {43, 0}};
    const QList<QPolygonF> dashes = TShapesLayer::DashPath(path, true, 10);
    QCOMPARE(dashes.size(), 13);
    QCOMPARE(dashes[index], expected);
}

void TestShapesLayer::dashedOutlineAlongPerimeter()
{
    TShapesRectangle rect;
    rect.setOutlineType(otDashed);
    rect.setDashLength(10);
    rect.setLocation(QRectF(0, 0, 44, 21));
    const TShapeOutline &o = rect.OutlineGeometry();
    QCOMPARE(o.kind, TShapeOutline::Hairlines);
    QCOMPARE(o.Contours.size(), 13);
    qreal walked = 0;
    const QPolygonF path{{0, 0}, {0, 20}, {43, 20}, {43, 0}, {0, 0}};
    for (const QPolygonF &dash : o.Contours)
        QVERIFY(qAbs(polylineLength(dash) - 5) < 1e-4);
    // Starts 10 apart along the perimeter: 5 on, 5 off.
    for (int k = 0; k < o.Contours.size(); ++k) {
        // d is the distance still to walk; each edge that is too short takes its length off. For k
        // = 6, 60 - 20 leaves 40 on the bottom edge, which is the point (40, 20).
        qreal d = 10 * k;
        QPointF expected;
        for (int i = 0; i + 1 < path.size(); ++i) {
            const qreal len = distance(path[i], path[i + 1]);
            // Equality counts as reached: for k = 2 the start is exactly the corner (0, 20), the
            // same point whichever edge it is taken from.
            if (d <= len) {
                expected = path[i] + (path[i + 1] - path[i]) * (d / len);
                break;
            }
            d -= len;
        }
        QVERIFY(near(o.Contours[k].first(), expected));
        walked += polylineLength(o.Contours[k]);
    }
    QVERIFY(qAbs(walked - 65) < 1e-3);
}

void TestShapesLayer::thickenOneSideGoesInside()
{
    // The dash becomes a closed band: its own points first, then the same points moved 2 inwards
    // in reverse order.
    QCOMPARE(TShapesLayer::ThickenOneSide(QPolygonF{{0, 0}, {0, 5}}, 2),
             (QPolygonF{{0, 0}, {0, 5}, {2, 5}, {2, 0}}));
    // Round the bottom-right corner of a shape: the inner point is mitred.
    QCOMPARE(TShapesLayer::ThickenOneSide(QPolygonF{{40, 20}, {43, 20}, {43, 18}}, 2),
             (QPolygonF{{40, 20}, {43, 20}, {43, 18}, {41, 18}, {41, 18}, {40, 18}}));
}

void TestShapesLayer::doubleOutline_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("outlineColumns");
    QTest::addColumn<QList<int>>("fillColumns");
    // Geometry x = 0 is the centre of pixel column 0.
    QTest::newRow("width 3: two hairlines 2 apart")
        << 3.0 << int(TShapeOutline::Hairlines) << QList<int>{0, 2} << QList<int>{1, 3, 4};
    // The bands cover x = 0 to 2 and 4 to 6. Columns 1, 3, 5 and 7 lie wholly in a band, gap or
    // fill; columns 0, 2, 4 and 6 straddle an edge and would show mixed colours, so they are not
    // listed.
    QTest::newRow("width 6: two 2-pixel bands 2 apart")
        << 6.0 << int(TShapeOutline::FilledEvenOdd) << QList<int>{1, 5} << QList<int>{3, 7, 8};
}

void TestShapesLayer::doubleOutline()
{
    QFETCH(qreal, width);
    QFETCH(int, kind);
    QFETCH(QList<int>, outlineColumns);
    QFETCH(QList<int>, fillColumns);
    TShapesRectangle rect;
    rect.setOutlineType(otDouble);
    rect.setOutlineWidth(width);
    rect.setOutlineColor(kOutline);
    rect.setFillColor(kFill);
    rect.setLocation(QRectF(0, 0, 41, 41));
    QCOMPARE(int(rect.OutlineGeometry().kind), kind);
    for (int x : outlineColumns)
        QCOMPARE(rect.Bitmap().pixel(x, 20), QRgb(0xFF102030u));
    for (int x : fillColumns)
        QCOMPARE(rect.Bitmap().pixel(x, 20), QRgb(0xFFC0C0C0u));
}

void TestShapesLayer::solidOutlineRing()
{
    TShapesOval oval;
    oval.setOutlineWidth(4);
    oval.setOutlineColor(kOutline);
    oval.setFillColor(kFill);
    oval.setLocation(QRectF(0, 0, 101, 101));
    QCOMPARE(oval.OutlineGeometry().kind, TShapeOutline::FilledEvenOdd);
    // The band lies inside the shape, from x = 0 to 4, so column 2 is in its middle. The centre
    // shows the fill colour although the outline is painted as a filled area, because the even-odd
    // rule leaves the inside of the ring open.
    QCOMPARE(oval.Bitmap().pixel(2, 50), QRgb(0xFF102030u));
    QCOMPARE(oval.Bitmap().pixel(50, 50), QRgb(0xFFC0C0C0u));
    QCOMPARE(qAlpha(oval.Bitmap().pixel(2, 2)), 0);
}

void TestShapesLayer::zeroWidthOutlineDrawsNothing_data()
{
    QTest::addColumn<bool>("oval");
    QTest::addColumn<int>("type");
    QTest::newRow("rectangle, solid") << false << int(otSolid);
    QTest::newRow("rectangle, double") << false << int(otDouble);
    QTest::newRow("rectangle, dashed") << false << int(otDashed);
    QTest::newRow("oval, solid") << true << int(otSolid);
    QTest::newRow("oval, double") << true << int(otDouble);
    QTest::newRow("oval, dashed") << true << int(otDashed);
}

// Outline on, width 0, black outline over a coloured fill: the pixels along the shape's edge show the fill
// (half covered on the outermost column, fully one pixel further in) and nothing darker.
void TestShapesLayer::zeroWidthOutlineDrawsNothing()
{
    QFETCH(bool, oval);
    QFETCH(int, type);
    std::unique_ptr<TShapesLayer> shape;
    if (oval)
        shape = std::make_unique<TShapesOval>();
    else
        shape = std::make_unique<TShapesRectangle>();
    constexpr TColor32 fill = 0x00C08040u; // red 0xC0, green 0x80, blue 0x40
    shape->setOutline(true);
    shape->setOutlineType(TOutlineType(type));
    shape->setOutlineWidth(0);
    shape->setOutlineColor(0x00000000u);
    shape->setFillColor(fill);
    shape->setLocation(QRectF(0, 0, 41, 41));
    QCOMPARE(shape->OutlineGeometry().kind, TShapeOutline::None);
    QVERIFY(shape->OutlineGeometry().Contours.isEmpty());

    const QImage &bitmap = shape->Bitmap();
    // Left, right, top and bottom edge of both shapes pass through the middle of the outermost pixels.
    const QList<QPoint> outermost = {QPoint(0, 20), QPoint(40, 20), QPoint(20, 0), QPoint(20, 40)};
    const QList<QPoint> inner = {QPoint(1, 20), QPoint(39, 20), QPoint(20, 1), QPoint(20, 39)};
    for (const QPoint &p : outermost) {
        // Pixels are stored premultiplied, so half covered red 0xC0 is held as about 0x60; it has
        // to be divided by alpha before it can be compared with the fill colour.
        const QRgb c = qUnpremultiply(bitmap.pixel(p));
        QVERIFY2(qAlpha(c) >= 100 && qAlpha(c) <= 156, qPrintable(QString::number(qAlpha(c))));
        QVERIFY2(std::abs(qRed(c) - 0xC0) <= 2 && std::abs(qGreen(c) - 0x80) <= 2 &&
                     std::abs(qBlue(c) - 0x40) <= 2,
                 qPrintable(QString::number(c, 16)));
    }
    for (const QPoint &p : inner)
        QCOMPARE(bitmap.pixel(p), QRgb(0xFFC08040u));
}

void TestShapesLayer::zeroWidthLineDrawsNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qreal>("width");
    QTest::newRow("solid, width 0") << int(otSolid) << qreal(0);
    QTest::newRow("double, width 0") << int(otDouble) << qreal(0);
    QTest::newRow("dashed, width 0") << int(otDashed) << qreal(0);
    // A negative width is stored as 0, so it must draw as little as the rows above.
    QTest::newRow("solid, width -3 from a file") << int(otSolid) << qreal(-3);
}

// A line without arrowheads is nothing but its outline: at width 0 the bitmap stays transparent.
void TestShapesLayer::zeroWidthLineDrawsNothing()
{
    QFETCH(int, type);
    QFETCH(qreal, width);
    TShapesLine line;
    line.setOutlineType(TOutlineType(type));
    line.setOutlineWidth(width);
    line.setOutlineColor(0x00000000u);
    line.setAngle(30);
    line.setLocation(QRectF(0, 0, 61, 31));
    QCOMPARE(line.ShapePolygon().size(), 2);
    int inked = 0;
    for (int y = 0; y < line.Bitmap().height(); ++y) {
        for (int x = 0; x < line.Bitmap().width(); ++x)
            inked += qAlpha(line.Bitmap().pixel(x, y)) != 0;
    }
    QCOMPARE(inked, 0);
}

void TestShapesLayer::negativeOutlineWidthIsStoredAsZero()
{
    TShapesRectangle rect;
    QCOMPARE(rect.OutlineWidth(), qreal(1));
    rect.setOutlineWidth(-3);
    QCOMPARE(rect.OutlineWidth(), qreal(0));
    rect.setOutlineWidth(2.5);
    QCOMPARE(rect.OutlineWidth(), qreal(2.5));
    // Coming from 2.5, this shows that a negative value gives 0 rather than being ignored.
    rect.setOutlineWidth(-0.5);
    QCOMPARE(rect.OutlineWidth(), qreal(0));
}

void TestShapesLayer::gradientFill()
{
    TShapesRectangle rect;
    rect.setOutline(false);
    rect.setFillType(ftGradient);
    rect.setGradientType(gtRadial);
    rect.setGradientColor1(0x000000FFu);
    rect.setGradientColor2(0x00FFFFFFu);
    rect.setLocation(QRectF(0, 0, 101, 101));
    // Colours drawn opaque; the centre gets colour 1, the rest follows the shape filler.
    QCOMPARE(rect.Bitmap().pixel(50, 50), QRgb(0xFF0000FFu));
    // The filler gets the colours with full alpha and the geometry's rectangle of 100 x 100, not
    // the bitmap size of 101, to give the same gradient as the layer.
    TGradientPolygonFiller filler;
    filler.MyType = gtRadial;
    filler.Color1 = 0xFF0000FFu;
    filler.Color2 = 0xFFFFFFFFu;
    filler.setRect(QRectF(0, 0, 100, 100));
    QCOMPARE(rect.Bitmap().pixel(75, 60), filler.ColorAt(75, 60));
}

void TestShapesLayer::locationSizesBitmap()
{
    TShapesOval oval;
    oval.setLocation(QRectF(10, 10, 40.2, 11.5));
    // Fractions are rounded up, so that the last partly covered pixel still has room: 40.2 gives
    // 41 and 11.5 gives 12.
    QCOMPARE(oval.Bitmap().size(), QSize(41, 12));
    // QImage gives changed or replaced image data a new cache key, so the key shows whether the
    // shape was rendered again.
    const qint64 key = oval.Bitmap().cacheKey();
    // Moving keeps the bitmap as rendered.
    oval.setLocation(QRectF(300, 200, 40.2, 11.5));
    QCOMPARE(oval.Bitmap().cacheKey(), key);
    QCOMPARE(oval.Location(), QRectF(300, 200, 40.2, 11.5));
    // Below one pixel: bitmap and geometry stay.
    const QPolygonF points = oval.ShapePolygon();
    oval.setLocation(QRectF(300, 200, 0.5, 30));
    QCOMPARE(oval.Bitmap().size(), QSize(41, 12));
    QCOMPARE(oval.ShapePolygon(), points);
    // A property change re-renders.
    oval.setFillColor(0x000000FFu);
    QVERIFY(oval.Bitmap().cacheKey() != key);
    QCOMPARE(oval.Opacity(), 255);
    oval.setOpacity(128);
    QCOMPARE(oval.MasterAlpha(), 128);
}

void TestShapesLayer::batchedChangesRenderOnceAtTheEnd()
{
    TShapesOval one;
    one.setOutlineWidth(4);
    one.setOutlineColor(kOutline);
    one.setFillColor(kFill);
    one.setLocation(QRectF(0, 0, 101, 101));

    TShapesOval batched;
    batched.setLocation(QRectF(0, 0, 60, 60));
    const QPolygonF small = batched.ShapePolygon();
    {
        // While this guard lives, changes are only recorded; its destructor at the end of the
        // block has them rendered. The guard has to be named, since an unnamed temporary would end
        // at once.
        const TShapeUpdate update(batched);
        batched.setOutlineWidth(4);
        batched.setOutlineColor(kOutline);
        batched.setFillColor(kFill);
        batched.setLocation(QRectF(0, 0, 101, 101));
        // Nothing is rebuilt yet: the shape is still the one of the 60-pixel location.
        QCOMPARE(batched.ShapePolygon(), small);
    }
    // The same shape as when every change is drawn at once.
    QCOMPARE(batched.Bitmap().pixel(2, 50), QRgb(0xFF102030u));
    QCOMPARE(batched.Bitmap().pixel(50, 50), QRgb(0xFFC0C0C0u));
    QCOMPARE(batched.Bitmap(), one.Bitmap());
    QCOMPARE(batched.ShapePolygon(), one.ShapePolygon());
}

QTEST_GUILESS_MAIN(TestShapesLayer)
#include "test_shapeslayer.moc"
