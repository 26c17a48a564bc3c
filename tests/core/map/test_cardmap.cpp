// SPDX-License-Identifier: GPL-3.0-or-later
// The map on a saved card keeps where it was made: centre and zoom, each kept within its range.
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

// Builds a document with one map layer, writes it with WriteCardContainer, reads the file into a
// second document with LoadProjectFile and compares the layer found there. Each data row pairs the
// values written with the values expected back, so rows within range prove nothing is lost and the
// others prove the limit is applied. Qt Test calls init before each row, which gives every run its
// own directory and temp manager.
class TestCardMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void savedCardKeepsTheMapParameters_data();
    void savedCardKeepsTheMapParameters();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    // Declared after mDir, so it is destroyed first, while the folder it was given still exists.
    std::unique_ptr<TTempManager> mTemp;
};

void TestCardMap::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    QVERIFY(QDir().mkpath(mDir->filePath(QStringLiteral("tmp"))));
    mTemp = std::make_unique<TTempManager>(mDir->filePath(QStringLiteral("tmp")));
}

void TestCardMap::savedCardKeepsTheMapParameters_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lng");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("readLat");
    QTest::addColumn<double>("readLng");
    QTest::addColumn<int>("readZoom");
    QTest::newRow("Moscow at 15") << 55.755826 << 37.6173 << 15 << 55.755826 << 37.6173 << 15;
    QTest::newRow("south-west at 0") << -33.8688 << -151.2093 << 0 << -33.8688 << -151.2093 << 0;
    QTest::newRow("the poles and the date line") << 90.0 << -180.0 << 19 << 90.0 << -180.0 << 19;
    QTest::newRow("latitude beyond 90") << 120.0 << 10.0 << 5 << 90.0 << 10.0 << 5;
    QTest::newRow("latitude beyond -90") << -95.0 << 10.0 << 5 << -90.0 << 10.0 << 5;
    // Longitude is cut to the nearest limit, not wrapped: 200 comes back as 180, not as -160.
    QTest::newRow("longitude beyond 180") << 10.0 << 200.0 << 5 << 10.0 << 180.0 << 5;
    QTest::newRow("zoom beyond 19") << 10.0 << 20.0 << 25 << 10.0 << 20.0 << 19;
    QTest::newRow("negative zoom") << 10.0 << 20.0 << -3 << 10.0 << 20.0 << 0;
}

void TestCardMap::savedCardKeepsTheMapParameters()
{
    QFETCH(double, lat);
    QFETCH(double, lng);
    QFETCH(int, zoom);
    QFETCH(double, readLat);
    QFETCH(double, readLng);
    QFETCH(int, readZoom);
    TCardDocument doc;
    auto *map = doc.Imaga().Layers().Create<TMapLayer>();
    map->setTag(2000);
    map->setLocation(QRectF(300, 200, 400, 300));
    QImage tiles(40, 30, QImage::Format_ARGB32_Premultiplied);
    tiles.fill(qRgb(230, 220, 180));
    map->setBitmap(tiles);
    // The writer stores what the layer holds; out-of-range values stand for a file made elsewhere.
    map->MapLocationX = lat;
    map->MapLocationY = lng;
    map->MapZoom = zoom;
    // Only the row with zoom 0 stores true here, so both values of the flag pass through the file.
    map->AspectProp = zoom % 2 == 0;
    map->setMasterAlpha(180);
    const QString file = mDir->filePath(QStringLiteral("map.prgi"));
    WriteCardContainer(file, doc);

    TCardDocument loaded;
    TLoadOptions options;
    options.tempManager = mTemp.get();
    QVERIFY(LoadProjectFile(file, loaded, options).ok);
    // The cast gives null for a missing layer or one of another type, and the QVERIFY then ends
    // the test before the pointer is used.
    const auto *back = dynamic_cast<const TMapLayer *>(loaded.Imaga().Layers().FindByTag(2000));
    QVERIFY(back);
    QCOMPARE(back->MapLocationX, readLat);
    QCOMPARE(back->MapLocationY, readLng);
    QCOMPARE(back->MapZoom, readZoom);
    // The bitmap keeps its own pixel size, independent of the 400 x 300 location it is shown in.
    QCOMPARE(back->Bitmap().size(), QSize(40, 30));
    // Compared with the zoom written, not with readZoom: -3 is odd and stores false, though it
    // reads back as the even 0.
    QCOMPARE(back->AspectProp, zoom % 2 == 0);
    QCOMPARE(back->MasterAlpha(), 180);
}

QTEST_MAIN(TestCardMap)
#include "test_cardmap.moc"
