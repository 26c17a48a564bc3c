// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "map/mapparams.h"

#include <QSignalSpy>
#include <QTest>

using namespace vellumo;

// Checks how TCardEditor::AddOrReplaceMap puts a map picture and its TMapParams on a card. Tests
// hand it a plain coloured picture from Map(), then look at the TMapLayer that results, at the
// history and, in one test, at the changed signal. A card holds a single map, so a second call
// rewrites the first layer, and undo and redo step between the two states. Qt Test runs init() and
// cleanup() around each test and data row, so no map or history step carries over.
class TestCardEditorMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newMapIsPlacedLikeAPicture_data();
    void newMapIsPlacedLikeAPicture();
    void aSecondMapReplacesTheFirst();
    void undoBringsTheEarlierMapBack();
    void valuesAreKeptInTheirRanges();
    void emptyPictureAddsNothing();

private:
    static QImage Map(QSize size, QRgb colour)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
    // Picks the map layers out of the side by dynamic_cast, so other kinds of layer are skipped.
    // The pointers are borrowed from the side's layer collection, which owns them; call it again
    // after an undo or redo instead of keeping the list.
    QList<TMapLayer *> Maps() const
    {
        QList<TMapLayer *> maps;
        for (const auto &layer : mDoc->Imaga().Layers())
            if (auto *map = dynamic_cast<TMapLayer *>(layer.get()))
                maps.append(map);
        return maps;
    }

    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorMap::init()
{
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);
    mEditor->NewHistory();
}

void TestCardEditorMap::cleanup()
{
    // The editor was built on a reference to the document, so it goes first.
    delete mEditor;
    delete mDoc;
}

void TestCardEditorMap::newMapIsPlacedLikeAPicture_data()
{
    QTest::addColumn<QSize>("map");
    QTest::addColumn<bool>("natural");
    // Qt Test calls a data function before init(), so mDoc does not point to a document yet; a
    // temporary one gives the default canvas size.
    const QSize canvas = TCardDocument().Imaga().CanvasSize();
    // The default canvas is 1179 high and 70 % of that is 825.3, so small is 825, just under the
    // limit, and small + 1 is 826, just over it.
    const int small = int(canvas.height() * 0.7);
    QTest::newRow("at most 70 % of the height keeps its size") << QSize(small, small) << true;
    QTest::newRow("taller is fitted into the middle 70 %") << QSize(200, small + 1) << false;
}

void TestCardEditorMap::newMapIsPlacedLikeAPicture()
{
    QFETCH(QSize, map);
    QFETCH(bool, natural);
    const QSize canvas = mDoc->Imaga().CanvasSize();
    // The spy must exist before the call, or the signal would be missed.
    QSignalSpy changes(mEditor, &TCardEditor::changed);
    const int steps = mEditor->History().StepCount();
    TMapParams params;
    params.Lat = 55.75;
    params.Lng = 37.62;
    params.Zoom = 14;
    params.LineColor = 0xFFFF0000u;
    TMapMarker marker;
    marker.Position = QPointF(5, 6);
    params.Markers = {marker};
    params.OtherImages = {TMapOtherImage{QStringLiteral("/x/logo.png"), QRectF(1, 2, 3, 4)}};

    const TCardEditor::AddResult added = mEditor->AddOrReplaceMap(Map(map, qRgb(250, 250, 250)), params);

    QVERIFY(added);
    auto *layer = dynamic_cast<TMapLayer *>(added.layer);
    QVERIFY(layer);
    QCOMPARE(layer->Tag(), 2000);
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerCreate);
    QCOMPARE(mEditor->History().Changed(), 2000);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().value<TCardChange>(),
             (TCardChange{TCardChange::What::LayerAdded, 0, 2000}));
    // Latitude goes to MapLocationX and longitude to MapLocationY, not the other way round as on a
    // drawn map.
    QCOMPARE(layer->MapLocationX, 55.75);
    QCOMPARE(layer->MapLocationY, 37.62);
    QCOMPARE(layer->MapZoom, 14);
    QCOMPARE(layer->FLineColor, 0xFFFF0000u);
    QCOMPARE(layer->Markers.size(), 1);
    QCOMPARE(layer->OtherImages.size(), 1);
    QVERIFY(layer->AspectProp);
    QCOMPARE(layer->MasterAlpha(), 255);
    // The bitmap keeps the pixels it was given even when the layer is fitted; only Location()
    // shrinks.
    QCOMPARE(layer->Bitmap().size(), map);
    QCOMPARE(QColor(layer->Bitmap().pixel(0, 0)), QColor(qRgb(250, 250, 250)));
    const QRectF r = layer->Location();
    QCOMPARE(r.center(), QPointF(canvas.width() / 2.0, canvas.height() / 2.0));
    if (natural) {
        QCOMPARE(r.size(), QSizeF(map));
    } else {
        // For the 200 x 826 map the height becomes 825.3, not rounded, and the width 200 * 825.3 /
        // 826, about 199.8.
        QCOMPARE(r.height(), canvas.height() * 0.7);
        QCOMPARE(r.width(), 200 * r.height() / map.height());
    }
}

void TestCardEditorMap::aSecondMapReplacesTheFirst()
{
    TMapParams first;
    first.Lat = 10;
    first.Lng = 20;
    first.Zoom = 5;
    auto *map =
        dynamic_cast<TMapLayer *>(mEditor->AddOrReplaceMap(Map(QSize(200, 100), qRgb(1, 1, 1)), first).layer);
    QVERIFY(map);
    // A box of its own shows that replacing does not place the map anew. The steps are counted
    // after this, so only the replacement is measured.
    mEditor->SetLocation(map, QRectF(100, 150, 400, 200));
    const int steps = mEditor->History().StepCount();

    TMapParams second;
    second.Lat = -30;
    second.Lng = 140;
    second.Zoom = 12;
    const TCardEditor::AddResult again =
        mEditor->AddOrReplaceMap(Map(QSize(100, 100), qRgb(9, 9, 9)), second);

    // The same layer object is filled again, so a pointer held by a caller stays good across a
    // replacement.
    QCOMPARE(again.layer, map);
    QCOMPARE(Maps().size(), 1);
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    QCOMPARE(map->MapLocationX, -30.0);
    QCOMPARE(map->MapLocationY, 140.0);
    QCOMPARE(map->MapZoom, 12);
    QCOMPARE(map->Bitmap().size(), QSize(100, 100));
    // Left, top and width stay; the height follows the new picture.
    QCOMPARE(map->Location(), QRectF(100, 150, 400, 400));
}

void TestCardEditorMap::undoBringsTheEarlierMapBack()
{
    TMapParams first;
    first.Lat = 10.5;
    first.Lng = 20.25;
    first.Zoom = 5;
    QVERIFY(mEditor->AddOrReplaceMap(Map(QSize(200, 100), qRgb(1, 1, 1)), first));
    TMapParams second;
    second.Lat = -30;
    second.Lng = 140;
    second.Zoom = 12;
    QVERIFY(mEditor->AddOrReplaceMap(Map(QSize(100, 100), qRgb(9, 9, 9)), second));

    mEditor->Undo();
    QCOMPARE(Maps().size(), 1);
    TMapLayer *map = Maps().first();
    QCOMPARE(map->MapLocationX, 10.5);
    QCOMPARE(map->MapLocationY, 20.25);
    QCOMPARE(map->MapZoom, 5);
    QCOMPARE(map->Bitmap().size(), QSize(200, 100));
    QCOMPARE(QColor(map->Bitmap().pixel(0, 0)), QColor(qRgb(1, 1, 1)));

    // The second undo takes back the creation itself, so no map is left, and two redos are needed
    // to reach the second map.
    mEditor->Undo();
    QCOMPARE(Maps().size(), 0);
    mEditor->Redo();
    mEditor->Redo();
    QCOMPARE(Maps().size(), 1);
    QCOMPARE(Maps().first()->MapZoom, 12);
}

void TestCardEditorMap::valuesAreKeptInTheirRanges()
{
    TMapParams params;
    params.Lat = 91;
    params.Lng = -200;
    params.Zoom = 40;
    auto *map =
        dynamic_cast<TMapLayer *>(mEditor->AddOrReplaceMap(Map(QSize(50, 50), qRgb(1, 1, 1)), params).layer);
    QVERIFY(map);
    // Values outside the range stop at its nearest end and do not wrap: longitude -200 becomes
    // -180, not 160.
    QCOMPARE(map->MapLocationX, 90.0);
    QCOMPARE(map->MapLocationY, -180.0);
    QCOMPARE(map->MapZoom, 19);
}

void TestCardEditorMap::emptyPictureAddsNothing()
{
    const int steps = mEditor->History().StepCount();
    // A null picture makes the result false, and neither a layer nor a history step may be left
    // behind.
    QVERIFY(!mEditor->AddOrReplaceMap(QImage(), TMapParams{}));
    QCOMPARE(Maps().size(), 0);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

QTEST_GUILESS_MAIN(TestCardEditorMap)
#include "test_cardeditor_map.moc"
