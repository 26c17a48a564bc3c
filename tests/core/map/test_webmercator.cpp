// SPDX-License-Identifier: GPL-3.0-or-later
// Web Mercator tile arithmetic: tiles of points, world pixels, points of pixels, covering tiles, clamping and
// wrapping. Expected values are the published tile numbers of XYZ tile servers and hand-worked pixels.
#include "map/webmercator.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace vellumo;

namespace {

// Turns a tile list into text such as "1/0/0 1/1/0", in the order zoom, column, row. The order of
// the list is kept, so comparing the text also checks the order in which tiles are returned. An
// empty list gives an empty string, which equals the QString() in the rows that expect no tiles.
QString TileText(const QList<TTileId> &tiles)
{
    QStringList parts;
    for (const TTileId &t : tiles)
        parts << QStringLiteral("%1/%2/%3").arg(t.Z).arg(t.X).arg(t.Y);
    return parts.join(QLatin1Char(' '));
}

// Latitude of the north edge of tile row 1 at zoom 2: atan(sinh(pi / 2)).
const double kRow1Lat = 66.51326044311186;

} // namespace

// Each test feeds data rows to one or two functions, from single points up to the tiles needed for
// a view. At a given zoom the world is a square of 256 * 2^zoom pixels, with x growing east from
// -180 degrees and y growing south from the latitude limit. The two axes behave differently past
// their ends, and the rows rely on it: longitude and columns wrap round, latitude is clamped and
// rows outside the world are dropped.
class TestWebMercator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the constants that the Moscow rows use as input; a changed centre or tile size would
    // otherwise show up only as wrong tile numbers further down.
    void defaultCentre()
    {
        QCOMPARE(kMapDefaultLat, 55.755826);
        QCOMPARE(kMapDefaultLng, 37.6173);
        QCOMPARE(kMapTileSize, 256);
    }

    void tileOf_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("null island at zoom 0") << 0.0 << 0.0 << 0 << 0 << 0;
        QTest::newRow("null island at zoom 1") << 0.0 << 0.0 << 1 << 1 << 1;
        // The point where four tiles meet belongs to the one south-east of it, 1/1 at zoom 1; a
        // thousandth of a degree north and west gives 0/0.
        QTest::newRow("just west and north of null island") << 0.001 << -0.001 << 1 << 0 << 0;
        // Column: (37.6173 + 180) / 360 * 1024 = 619.0003, just past the boundary between 618 and
        // 619.
        QTest::newRow("Moscow at zoom 10") << kMapDefaultLat << kMapDefaultLng << 10 << 619 << 320;
        QTest::newRow("London at zoom 12") << 51.5 << -0.1275 << 12 << 2046 << 1362;
        QTest::newRow("Sydney at zoom 8") << -33.8688 << 151.2093 << 8 << 235 << 153;
        QTest::newRow("New York at zoom 10") << 40.7128 << -74.006 << 10 << 301 << 385;
        QTest::newRow("north pole clamps to the top row") << 90.0 << 0.0 << 3 << 4 << 0;
        // The clamped latitude lies on the bottom edge, pixel 2048, which divided by 256 would be
        // row 8; the last row at zoom 3 is 7.
        QTest::newRow("south pole clamps to the bottom row") << -90.0 << 0.0 << 3 << 4 << 7;
        // 180 degrees is the same meridian as -180, so it gives the first column and not a fifth
        // one.
        QTest::newRow("east edge of the world wraps to column 0") << 0.0 << 180.0 << 2 << 0 << 2;
        QTest::newRow("longitude past the date line wraps") << 0.0 << 190.0 << 2 << 0 << 2;
        // At zoom 19 there are 524288 columns, and the middle of the world begins at 262144.
        QTest::newRow("zoom above 19 is taken as 19") << 0.0 << 0.0 << 25 << 262144 << 262144;
        QTest::newRow("negative zoom is taken as 0") << 10.0 << 10.0 << -3 << 0 << 0;
    }
    void tileOf()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, zoom);
        QFETCH(int, x);
        QFETCH(int, y);
        const TTileId t = TileOf(lat, lng, zoom);
        // Compared with the clamped zoom because the tile carries the zoom really used: 25 gives
        // 19 and -3 gives 0.
        QCOMPARE(t.Z, ClampMapZoom(zoom));
        QCOMPARE(t.X, x);
        QCOMPARE(t.Y, y);
    }

    void worldPixel_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("null island at zoom 0") << 0.0 << 0.0 << 0 << 128.0 << 128.0;
        QTest::newRow("null island at zoom 1") << 0.0 << 0.0 << 1 << 256.0 << 256.0;
        QTest::newRow("west edge on the equator") << 0.0 << -180.0 << 3 << 0.0 << 1024.0;
        // At zoom 1 the world is 512 wide, so 90 degrees east lies at (90 + 180) / 360 * 512 =
        // 384.
        QTest::newRow("top edge at the latitude limit") << kMapMaxLatitude << 90.0 << 1 << 384.0 << 0.0;
        // The bottom edge keeps its full value of 512; it is not reduced to the last pixel inside
        // the world.
        QTest::newRow("bottom edge at minus the limit") << -kMapMaxLatitude << -90.0 << 1 << 128.0 << 512.0;
        QTest::newRow("latitude beyond the limit is clamped") << 89.0 << 0.0 << 0 << 128.0 << 0.0;
        // Row 1 starts at pixel 256 at every zoom; at zoom 2 this is a quarter of the 1024 pixel
        // world.
        QTest::newRow("north edge of row 1 at zoom 2") << kRow1Lat << -90.0 << 2 << 256.0 << 256.0;
        QTest::newRow("Moscow longitude at zoom 10")
            << 0.0 << kMapDefaultLng << 10 << 158464.08192 << 131072.0;
    }
    void worldPixel()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, zoom);
        QFETCH(double, x);
        QFETCH(double, y);
        const QPointF p = WorldPixel(lat, lng, zoom);
        // A fixed tolerance is used because QCOMPARE compares doubles relative to their size, so a
        // tiny rounding error against an expected 0.0 would fail.
        QVERIFY2(std::abs(p.x() - x) < 1e-6, qPrintable(QString::number(p.x(), 'f', 9)));
        QVERIFY2(std::abs(p.y() - y) < 1e-6, qPrintable(QString::number(p.y(), 'f', 9)));
    }

    void latLngOfPixel_data()
    {
        QTest::addColumn<double>("px");
        QTest::addColumn<double>("py");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::newRow("centre of the world") << 128.0 << 128.0 << 0 << 0.0 << 0.0;
        QTest::newRow("top-left corner") << 0.0 << 0.0 << 1 << kMapMaxLatitude << -180.0;
        QTest::newRow("corner of tile 1/1 at zoom 2") << 256.0 << 256.0 << 2 << kRow1Lat << -90.0;
        // Pixel 512 is 180 degrees, which is reported as -180, so the inverse does not return the
        // right edge as a separate longitude.
        QTest::newRow("right edge wraps to the west edge") << 512.0 << 256.0 << 1 << 0.0 << -180.0;
        // -128 / 512 * 360 - 180 = -270, and one full turn more gives 90.
        QTest::newRow("a pixel west of the world wraps east") << -128.0 << 256.0 << 1 << 0.0 << 90.0;
        // Rows have no neighbour to wrap to, so y = -1000 is treated as the top edge, while x =
        // 256 still gives longitude 0.
        QTest::newRow("a pixel above the world is clamped")
            << 256.0 << -1000.0 << 1 << kMapMaxLatitude << 0.0;
        QTest::newRow("a pixel below the world is clamped")
            << 256.0 << 5000.0 << 1 << -kMapMaxLatitude << 0.0;
    }
    void latLngOfPixel()
    {
        QFETCH(double, px);
        QFETCH(double, py);
        QFETCH(int, zoom);
        QFETCH(double, lat);
        QFETCH(double, lng);
        const TLatLng p = LatLngOfPixel(QPointF(px, py), zoom);
        QVERIFY2(std::abs(p.Lat - lat) < 1e-9, qPrintable(QString::number(p.Lat, 'f', 12)));
        QVERIFY2(std::abs(p.Lng - lng) < 1e-9, qPrintable(QString::number(p.Lng, 'f', 12)));
    }

    // Each point lies within the latitude limit and below 180 degrees east; anything outside would
    // come back clamped or wrapped and could not match its input.
    void roundTrip_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("zoom");
        QTest::newRow("Moscow at zoom 0") << kMapDefaultLat << kMapDefaultLng << 0;
        QTest::newRow("Moscow at zoom 10") << kMapDefaultLat << kMapDefaultLng << 10;
        QTest::newRow("Moscow at zoom 19") << kMapDefaultLat << kMapDefaultLng << 19;
        QTest::newRow("Vladivostok at zoom 7") << 43.1155 << 131.8855 << 7;
        QTest::newRow("Tierra del Fuego at zoom 12") << -54.8019 << -68.303 << 12;
        QTest::newRow("near the date line at zoom 15") << 64.7337 << -177.5 << 15;
        QTest::newRow("near the latitude limit at zoom 4") << -85.0 << 179.999 << 4;
    }
    void roundTrip()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, zoom);
        const QPointF p = WorldPixel(lat, lng, zoom);
        const TLatLng back = LatLngOfPixel(p, zoom);
        QVERIFY2(std::abs(back.Lat - lat) < 1e-9, qPrintable(QString::number(back.Lat, 'f', 12)));
        QVERIFY2(std::abs(back.Lng - lng) < 1e-9, qPrintable(QString::number(back.Lng, 'f', 12)));
        // And the pixel of the point found again is the same pixel.
        const QPointF again = WorldPixel(back, zoom);
        // At zoom 19 this is the stricter check: a pixel is about 2.7e-6 degrees of longitude, so
        // a millionth of it is far below the 1e-9 degrees allowed above. At zoom 0 a pixel is 1.4
        // degrees and the check in degrees is the stricter one.
        QVERIFY(std::abs(again.x() - p.x()) < 1e-6);
        QVERIFY(std::abs(again.y() - p.y()) < 1e-6);
    }

    // One value goes through both functions, so each row shows the difference: 190 is clamped to
    // the latitude limit but wrapped to 190 - 360 = -170.
    void clampAndWrap_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("clampedLat");
        QTest::addColumn<double>("wrappedLng");
        QTest::newRow("zero") << 0.0 << 0.0 << 0.0;
        QTest::newRow("45 degrees") << 45.0 << 45.0 << 45.0;
        QTest::newRow("90 degrees") << 90.0 << kMapMaxLatitude << 90.0;
        QTest::newRow("minus 89 degrees") << -89.0 << -kMapMaxLatitude << -89.0;
        // The range is half open: 180 itself becomes -180, so the meridian has a single value.
        QTest::newRow("180 degrees") << 180.0 << kMapMaxLatitude << -180.0;
        QTest::newRow("minus 180 degrees") << -180.0 << -kMapMaxLatitude << -180.0;
        QTest::newRow("190 degrees") << 190.0 << kMapMaxLatitude << -170.0;
        QTest::newRow("minus 190 degrees") << -190.0 << -kMapMaxLatitude << 170.0;
        QTest::newRow("540 degrees") << 540.0 << kMapMaxLatitude << -180.0;
        // More than one turn is taken off: -725 + 2 * 360 = -5.
        QTest::newRow("minus 725 degrees") << -725.0 << -kMapMaxLatitude << -5.0;
        // Both functions turn NaN into 0, so it cannot spread into pixel and tile numbers.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0.0;
    }
    void clampAndWrap()
    {
        QFETCH(double, value);
        QFETCH(double, clampedLat);
        QFETCH(double, wrappedLng);
        QCOMPARE(ClampLatitude(value), clampedLat);
        QVERIFY2(std::abs(WrapLongitude(value) - wrappedLng) < 1e-9,
                 qPrintable(QString::number(WrapLongitude(value), 'f', 12)));
        // Stricter than the tolerance above: a result a hair below -180 would pass there but fails
        // here.
        QVERIFY(WrapLongitude(value) >= -180.0 && WrapLongitude(value) < 180.0);
    }

    void clampMapLatitudeLimit()
    {
        // The limit is the latitude at which the projected world becomes a square, atan(sinh(pi))
        // in degrees.
        QVERIFY(std::abs(kMapMaxLatitude - 85.0511) < 1e-4);
        // No number of full turns brings infinity into range, so it gets the same answer as NaN.
        QCOMPARE(WrapLongitude(std::numeric_limits<double>::infinity()), 0.0);
    }

    // Rectangles are x, y, width and height in world pixels. Tiles are expected row by row, and
    // within a row from left to right as seen in the rectangle.
    void tilesCovering_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("tiles");
        QTest::newRow("square round the centre of zoom 1")
            << QRectF(128, 128, 256, 256) << 1 << QStringLiteral("1/0/0 1/1/0 1/0/1 1/1/1");
        // Pixel 256 already belongs to the next tile, so a rectangle ending there must not fetch
        // it.
        QTest::newRow("right and bottom edges excluded")
            << QRectF(0, 0, 256, 256) << 1 << QStringLiteral("1/0/0");
        QTest::newRow("one pixel more reaches the next tiles")
            << QRectF(0, 0, 257, 256) << 1 << QStringLiteral("1/0/0 1/1/0");
        // x runs from -100 to 100, so columns -1 and 0; -1 wraps to 1 and comes first because it
        // is on the left.
        QTest::newRow("across the date line")
            << QRectF(-100, 0, 200, 10) << 1 << QStringLiteral("1/1/0 1/0/0");
        // 1000 pixels pass the 512 pixel world almost twice, yet each column is listed once, from
        // 0. The part above y = 0 adds no row.
        QTest::newRow("wider than the world gives each column once")
            << QRectF(-300, -50, 1000, 100) << 1 << QStringLiteral("1/0/0 1/1/0");
        QTest::newRow("the whole world at zoom 0")
            << QRectF(-172, -22, 600, 300) << 0 << QStringLiteral("0/0/0");
        QTest::newRow("above the world") << QRectF(0, -500, 100, 100) << 1 << QString();
        QTest::newRow("below the world") << QRectF(0, 600, 100, 100) << 1 << QString();
        QTest::newRow("empty rectangle") << QRectF(10, 10, 0, 50) << 3 << QString();
        // x from 300 to 600 touches columns 1 and 2; y from 700 to 1300 touches rows 2 to 5.
        QTest::newRow("two columns by four rows at zoom 3")
            << QRectF(300, 700, 300, 600) << 3
            << QStringLiteral("3/1/2 3/2/2 3/1/3 3/2/3 3/1/4 3/2/4 3/1/5 3/2/5");
    }
    void tilesCovering()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, zoom);
        QFETCH(QString, tiles);
        QCOMPARE(TileText(TilesCovering(rect, zoom)), tiles);
    }

    void viewTiles_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QString>("tiles");
        QTest::newRow("256 view on null island at zoom 1")
            << 0.0 << 0.0 << 1 << QSize(256, 256) << QStringLiteral("1/0/0 1/1/0 1/0/1 1/1/1");
        QTest::newRow("300 by 100 view on null island at zoom 2")
            << 0.0 << 0.0 << 2 << QSize(300, 100) << QStringLiteral("2/1/1 2/2/1 2/1/2 2/2/2");
        // The view is two tiles wide but touches three columns: the centre lies 0.08 pixels past a
        // tile boundary, so the view runs from 618.0003 to 620.0003 in columns.
        QTest::newRow("512 view on Moscow at zoom 10")
            << kMapDefaultLat << kMapDefaultLng << 10 << QSize(512, 512)
            << QStringLiteral("10/618/319 10/619/319 10/620/319 10/618/320 10/619/320 10/620/320 "
                              "10/618/321 10/619/321 10/620/321");
        // The centre wraps to x = 0 and the view spans -50 to 50, so the last column, 3, comes
        // before column 0.
        QTest::newRow("view on the date line")
            << 0.0 << 180.0 << 2 << QSize(100, 100) << QStringLiteral("2/3/1 2/0/1 2/3/2 2/0/2");
        QTest::newRow("empty view") << 0.0 << 0.0 << 5 << QSize(0, 0) << QString();
    }
    void viewTiles()
    {
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, zoom);
        QFETCH(QSize, view);
        QFETCH(QString, tiles);
        const QRectF r = ViewWorldRect(TLatLng{lat, lng}, zoom, view.width(), view.height());
        // The rectangle has the size of the view at any zoom; zoom changes only where it lies.
        QCOMPARE(r.size(), QSizeF(view));
        QCOMPARE(TileText(TilesCovering(r, zoom)), tiles);
    }

    void wrapTileX_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("wrapped");
        QTest::newRow("inside") << 3 << 2 << 3;
        QTest::newRow("one past the end") << 4 << 2 << 0;
        QTest::newRow("minus one") << -1 << 2 << 3;
        // The C++ remainder of -5 and 4 is -1, so a plain % would not do; the column expected is
        // -1 + 4 = 3.
        QTest::newRow("minus five") << -5 << 2 << 3;
        QTest::newRow("zoom 0 has one column") << 7 << 0 << 0;
    }
    void wrapTileX()
    {
        QFETCH(int, x);
        QFETCH(int, zoom);
        QFETCH(int, wrapped);
        QCOMPARE(WrapTileX(x, zoom), wrapped);
    }
};

// The functions work on numbers and QtCore types only, so no GUI application is started.
QTEST_GUILESS_MAIN(TestWebMercator)
#include "test_webmercator.moc"
