// SPDX-License-Identifier: GPL-3.0-or-later
#include "map/markerlayer.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

// Drives a marker layer lying over a map, through direct calls and through mouse events, then
// checks the stored markers, the coordinate conversions and the pixels painted. Each test builds
// its own layer and calls Place first, because the edge checks and conversions depend on the map
// rectangle and scale. What the tests share is a temporary directory for marker pictures.
// Positions are given in screen coordinates and read back relative to the map's top-left corner,
// which coincide when the map lies at (0, 0) at scale 1.
class TestMarkerLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routeNeedsTwoMarkers_data();
    void routeNeedsTwoMarkers();
    void addMarkerKeepsAwayFromTheEdges_data();
    void addMarkerKeepsAwayFromTheEdges();
    void deletingTheFirstOfThreeKeepsThePictures();
    void coordinatesRoundTiesToEven_data();
    void coordinatesRoundTiesToEven();
    void markerByCoordFindsTheLastAndHiddenOnes();
    void invalidIndexesChangeNothing();
    void largeMarkerPictureFitsInto100();
    void penAddsAndDragsAMarker();
    void deleteModeAndDoubleClickDelete();
    void hiddenMarkerIsNotDrawnButKeepsTheRoute();

private:
    // A layer over a 100 x 60 map shown at scale 1 from (0, 0).
    static void Place(TMarkerLayer &layer, QRectF bg = QRectF(0, 0, 100, 60), double scale = 1)
    {
        // The picture size stays 100 x 60 whatever rectangle is passed; penAddsAndDragsAMarker
        // replaces it with 200 x 200 after the call.
        layer.OriginalW = 100;
        layer.OriginalH = 60;
        layer.ScaleX = scale;
        layer.ScaleY = scale;
        layer.SetBGLocaion(bg);
    }
    // Writes a one-colour picture for ChangeMarkerImage to load and returns its path, or an empty
    // string if saving fails. QImage takes the file format from the suffix of the name, and PNG is
    // lossless, so the tests can compare exact pixels. The directory is shared, so a name used
    // twice overwrites the first file.
    QString Picture(const QString &name, QSize size, QRgb colour)
    {
        QImage image(size, QImage::Format_ARGB32);
        // For this format the fill value is the raw ARGB pixel, and qRgb sets alpha to 255, so the
        // picture is opaque.
        image.fill(colour);
        const QString path = mDir.filePath(name);
        return image.save(path) ? path : QString();
    }

    QTemporaryDir mDir;
};

void TestMarkerLayer::routeNeedsTwoMarkers_data()
{
    QTest::addColumn<int>("markers");
    QTest::addColumn<bool>("line");
    QTest::newRow("one marker, no line") << 1 << false;
    QTest::newRow("two markers, a line") << 2 << true;
    QTest::newRow("three markers, a line") << 3 << true;
}

void TestMarkerLayer::routeNeedsTwoMarkers()
{
    QFETCH(int, markers);
    QFETCH(bool, line);
    TMarkerLayer layer;
    Place(layer);
    // The second leg runs along x = 80, away from the samples at x = 50, so two and three markers
    // expect the same pixels.
    const QPoint points[] = {{20, 30}, {80, 30}, {80, 10}};
    for (int i = 0; i < markers; ++i)
        layer.AddMarker(points[i]);
    // Makes sure no point was refused by the edge margins, which would make the pixel checks below
    // misleading.
    QCOMPARE(layer.FMarkers().size(), markers);
    QImage map(100, 60, QImage::Format_ARGB32);
    map.fill(Qt::white);
    layer.DrawToBitmap32(map);
    // Halfway between the first two markers; the default colour is opaque green.
    QCOMPARE(map.pixel(50, 30), line ? qRgb(0, 255, 0) : qRgb(255, 255, 255));
    // Three pixels wide about y = 30 (28.5 to 31.5): the pixel row above is covered, two rows below are not.
    QCOMPARE(map.pixel(50, 29), line ? qRgb(0, 255, 0) : qRgb(255, 255, 255));
    QCOMPARE(map.pixel(50, 32), qRgb(255, 255, 255));
}

void TestMarkerLayer::addMarkerKeepsAwayFromTheEdges_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<bool>("added");
    // The map lies at (10, 20) - (110, 80); MarkerSize 10.
    QTest::newRow("inside") << QPoint(50, 50) << true;
    // The right edge is at 110: 99 + 10 = 109 is inside, while 100 + 10 = 110 in the next row
    // already counts as too near.
    QTest::newRow("just inside the right margin") << QPoint(99, 50) << true;
    QTest::newRow("MarkerSize from the right edge") << QPoint(100, 50) << false;
    QTest::newRow("closer than MarkerSize to the right edge") << QPoint(105, 50) << false;
    // The bottom edge is at 80: 69 + 10 = 79 is accepted and 70 + 10 = 80 is not.
    QTest::newRow("just inside the bottom margin") << QPoint(50, 69) << true;
    QTest::newRow("MarkerSize from the bottom edge") << QPoint(50, 70) << false;
    QTest::newRow("closer than MarkerSize to the bottom edge") << QPoint(50, 75) << false;
    // On the left and top a point exactly on the edge is refused.
    QTest::newRow("on the left edge") << QPoint(10, 50) << false;
    QTest::newRow("on the top edge") << QPoint(50, 20) << false;
    QTest::newRow("left of the map") << QPoint(5, 50) << false;
}

void TestMarkerLayer::addMarkerKeepsAwayFromTheEdges()
{
    QFETCH(QPoint, click);
    QFETCH(bool, added);
    TMarkerLayer layer;
    Place(layer, QRectF(10, 20, 100, 60));
    layer.AddMarker(click);
    QCOMPARE(layer.FMarkers().size(), added ? 1 : 0);
    if (added) {
        // The marker is stored relative to the map: a click at (50, 50) becomes (40, 30). The
        // check sits inside the branch because a refused click leaves no marker 0 to read.
        QCOMPARE(layer.GetMarkerCoord(0), click - QPoint(10, 20));
        QVERIFY(layer.FMarkers()[0].Visible);
    }
}

// Deleting a marker moves the later ones down by one index, and position, picture and visibility
// must move together. The two pictures differ in both size and colour, so a picture left behind at
// its old index would show.
void TestMarkerLayer::deletingTheFirstOfThreeKeepsThePictures()
{
    QVERIFY(mDir.isValid());
    TMarkerLayer layer;
    Place(layer);
    layer.AddMarker({20, 20});
    layer.AddMarker({40, 30});
    layer.AddMarker({60, 40});
    layer.ChangeMarkerImage(1, Picture(QStringLiteral("red.png"), QSize(12, 8), qRgb(255, 0, 0)));
    layer.ChangeMarkerImage(2, Picture(QStringLiteral("blue.png"), QSize(6, 14), qRgb(0, 0, 255)));
    // Only the last marker is hidden, so the flag has to be found at index 1 after the deletion
    // and not at index 0.
    layer.HideMarker(2);

    layer.DelMarker(0);

    QCOMPARE(layer.FMarkers().size(), 2);
    QCOMPARE(layer.GetMarkerCoord(0), QPoint(40, 30));
    QCOMPARE(layer.FMarkers()[0].UserImage.size(), QSize(12, 8));
    QCOMPARE(layer.FMarkers()[0].UserImage.pixel(0, 0), qRgb(255, 0, 0));
    QVERIFY(layer.FMarkers()[0].Visible);
    QCOMPARE(layer.GetMarkerCoord(1), QPoint(60, 40));
    QCOMPARE(layer.FMarkers()[1].UserImage.size(), QSize(6, 14));
    QCOMPARE(layer.FMarkers()[1].UserImage.pixel(0, 0), qRgb(0, 0, 255));
    QVERIFY(!layer.FMarkers()[1].Visible);
    // Index 2 is now past the end, and (-1, -1) is the answer for a marker that does not exist.
    QCOMPARE(layer.GetMarkerCoord(2), QPoint(-1, -1));
}

void TestMarkerLayer::coordinatesRoundTiesToEven_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("screenX");
    QTest::addColumn<int>("pictureX");
    QTest::addColumn<int>("pictureBack");
    QTest::addColumn<int>("screenBack");
    // The map lies from x = 10.
    QTest::newRow("2.5 rounds down to 2") << 2.0 << 15 << 2 << 5 << 20;
    QTest::newRow("3.5 rounds up to 4") << 2.0 << 17 << 4 << 3 << 16;
    // At half scale the tie lies in the way back; the way there is exact, (16 - 10) / 0.5 = 12.
    QTest::newRow("half scale, 12.5 to 12") << 0.5 << 16 << 12 << 5 << 12;
    QTest::newRow("half scale, 13.5 to 14") << 0.5 << 10 << 0 << 7 << 14;
}

void TestMarkerLayer::coordinatesRoundTiesToEven()
{
    QFETCH(double, scale);
    QFETCH(int, screenX);
    QFETCH(int, pictureX);
    QFETCH(int, pictureBack);
    QFETCH(int, screenBack);
    TMarkerLayer layer;
    // The map starts at 10 on both axes, so one number per row can serve for x and y alike.
    Place(layer, QRectF(10, 10, 200, 120), scale);
    QCOMPARE(layer.Image32ToBitmapCoordinates(QPoint(screenX, screenX)), QPoint(pictureX, pictureX));
    // 5 * 2 + 10 = 20; 3 * 2 + 10 = 16; 5 * 0.5 + 10 = 12.5 -> 12; 7 * 0.5 + 10 = 13.5 -> 14.
    QCOMPARE(layer.BitmapToImage32Coordinates(QPoint(pictureBack, pictureBack)),
             QPoint(screenBack, screenBack));
}

void TestMarkerLayer::markerByCoordFindsTheLastAndHiddenOnes()
{
    TMarkerLayer layer;
    Place(layer);
    layer.AddMarker({30, 30});
    // Only 5 pixels from the first marker: AddMarker must accept overlapping markers for this test
    // to work.
    layer.AddMarker({35, 30});
    layer.HideMarker(1);
    // Both lie within MarkerSize (10) of (33, 30); the later one wins, hidden or not.
    QCOMPARE(layer.GetMarkerByCoord({33, 30}), 1);
    // 6 away from the first marker but 11 from the second, so only the first is in reach.
    QCOMPARE(layer.GetMarkerByCoord({24, 30}), 0);
    // Strictly within: 10 away is outside.
    QCOMPARE(layer.GetMarkerByCoord({20, 30}), -1);
    QCOMPARE(layer.GetMarkerByCoord({90, 50}), -1);
}

void TestMarkerLayer::invalidIndexesChangeNothing()
{
    TMarkerLayer layer;
    Place(layer);
    layer.AddMarker({30, 30});
    int repaints = 0;
    // Set after AddMarker, so the count covers only the calls that follow.
    layer.Changed = [&repaints] { ++repaints; };
    layer.DelMarker(1);
    layer.DelMarker(-1);
    layer.HideMarker(5);
    QCOMPARE(layer.FMarkers().size(), 1);
    QVERIFY(layer.FMarkers()[0].Visible);
    QCOMPARE(repaints, 0);
    // A missing file still repaints and leaves the marker as it was.
    layer.ChangeMarkerImage(0, mDir.filePath(QStringLiteral("missing.png")));
    QCOMPARE(repaints, 1);
    QVERIFY(layer.FMarkers()[0].UserImage.isNull());
}

void TestMarkerLayer::largeMarkerPictureFitsInto100()
{
    TMarkerLayer layer;
    Place(layer);
    layer.AddMarker({30, 30});
    layer.AddMarker({50, 30});
    layer.ChangeMarkerImage(0, Picture(QStringLiteral("wide.png"), QSize(300, 150), qRgb(1, 2, 3)));
    layer.ChangeMarkerImage(1, Picture(QStringLiteral("small.png"), QSize(40, 100), qRgb(1, 2, 3)));
    // The longer side is brought to 100 and the ratio kept: 300 x 150 becomes 100 x 50. The second
    // picture already fits with its height of exactly 100 and is neither shrunk nor enlarged.
    QCOMPARE(layer.FMarkers()[0].UserImage.size(), QSize(100, 50));
    QCOMPARE(layer.FMarkers()[1].UserImage.size(), QSize(40, 100));
}

void TestMarkerLayer::penAddsAndDragsAMarker()
{
    TMarkerLayer layer;
    Place(layer, QRectF(0, 0, 200, 200));
    layer.OriginalW = layer.OriginalH = 200;
    layer.Mode = mView;
    // In view mode a press neither adds nor selects; CurrentMarker stays at -1, meaning none.
    layer.MouseDown(Qt::LeftButton, false, {50, 50});
    QCOMPARE(layer.FMarkers().size(), 0);
    QCOMPARE(layer.CurrentMarker, -1);

    layer.Mode = mAdd;
    // On an empty spot in add mode the press creates a marker and selects it at once, so the
    // following move drags it without a second press.
    layer.MouseDown(Qt::LeftButton, false, {50, 50});
    QCOMPARE(layer.FMarkers().size(), 1);
    QCOMPARE(layer.CurrentMarker, 0);
    layer.MouseMove(Qt::LeftButton, {80, 90});
    QCOMPARE(layer.GetMarkerCoord(0), QPoint(80, 90));
    layer.MouseUp(Qt::LeftButton, {100, 100});
    QCOMPARE(layer.GetMarkerCoord(0), QPoint(100, 100));
    // Dropped too near the right edge (x + 2 * MarkerSize past it): the marker stays where it was dragged.
    layer.MouseDown(Qt::LeftButton, false, {100, 100});
    // A press on an existing marker picks it up, even in add mode, instead of putting another on
    // top.
    QCOMPARE(layer.FMarkers().size(), 1);
    layer.MouseMove(Qt::LeftButton, {185, 100});
    // The drop is refused because 185 + 2 * 10 = 205 passes the edge at 200, but the move before
    // it has already stored x = 185.
    layer.MouseUp(Qt::LeftButton, {185, 100});
    QCOMPARE(layer.GetMarkerCoord(0), QPoint(185, 100));
    // A drag past the edge does not move it.
    layer.MouseDown(Qt::LeftButton, false, {185, 100});
    layer.MouseMove(Qt::LeftButton, {197, 100});
    QCOMPARE(layer.GetMarkerCoord(0), QPoint(185, 100));
}

void TestMarkerLayer::deleteModeAndDoubleClickDelete()
{
    TMarkerLayer layer;
    Place(layer);
    layer.AddMarker({20, 20});
    layer.AddMarker({60, 40});
    layer.Mode = mDelete;
    // A hit need not be exact: (62, 41) is near enough to the marker at (60, 40). The marker at
    // (20, 20) stays for the next step.
    layer.MouseDown(Qt::LeftButton, false, {62, 41});
    QCOMPARE(layer.FMarkers().size(), 1);
    layer.Mode = mChange;
    // The second argument marks a double click, which deletes the marker under it in change mode
    // too.
    layer.MouseDown(Qt::LeftButton, true, {21, 19});
    QCOMPARE(layer.FMarkers().size(), 0);
}

void TestMarkerLayer::hiddenMarkerIsNotDrawnButKeepsTheRoute()
{
    TMarkerLayer layer;
    // The map is 100 high here because markers at y = 50 would be refused on the default height:
    // 50 + 10 reaches the edge at 60.
    Place(layer, QRectF(0, 0, 100, 100));
    QImage marker(4, 4, QImage::Format_ARGB32);
    marker.fill(qRgb(200, 0, 200));
    // Drawn for markers that have no picture of their own, as here.
    layer.MarkerImg = marker;
    layer.SetLineColor(0xFF0000FFu);
    layer.AddMarker({20, 10});
    layer.AddMarker({20, 50});
    layer.AddMarker({80, 50});
    layer.HideMarker(1);
    QCOMPARE(layer.FMarkers().size(), 3);
    QImage map(100, 100, QImage::Format_ARGB32);
    map.fill(Qt::white);
    layer.DrawToBitmap32(map);
    // Visible markers: their picture centred on the point (top-left at point - 2).
    QCOMPARE(map.pixel(19, 9), qRgb(200, 0, 200));
    QCOMPARE(map.pixel(79, 49), qRgb(200, 0, 200));
    // The hidden one is not drawn, but the route still turns there.
    QCOMPARE(map.pixel(20, 47), qRgb(0, 0, 255));
    // A straight line from the first marker to the third would cross x = 50 at y = 30, so blue at
    // (50, 50) proves that the route goes through the hidden marker.
    QCOMPARE(map.pixel(50, 50), qRgb(0, 0, 255));
}

// No GUI application is needed, since the tests paint only into QImage and pass mouse events as
// plain calls.
QTEST_GUILESS_MAIN(TestMarkerLayer)
#include "test_markerlayer.moc"
