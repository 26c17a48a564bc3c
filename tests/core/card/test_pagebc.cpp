// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/pagebc.h"

#include "card/cardinfo.h"
#include "card/rendercontext.h"

#include "layertesthelpers.h"

#include <QSignalSpy>
#include <QTest>

using namespace vellumo;
using namespace vellumo::testing;

// Checks one side of a card: its canvas, layers, background, contact-text visibility and the zoom
// that fits it into a window. Most tests build a TPageBC, often through CreateNewProject() with a
// CardGeometry, and then read the state back. Other tests cover the numeric layer ids that tie
// layers and contact texts together, where a reverse-side id is the face id plus 1000. The
// remaining ones cover resetting a card's background, layer ownership and the choice of side
// during preview rendering.
class TestPageBC : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newSide();
    void createNewProject_data();
    void createNewProject();
    void blankMyCanvas();
    void adaptiveFit_data();
    void adaptiveFit();
    void kindHidesContactTexts_data();
    void kindHidesContactTexts();
    void kindCaptions();
    void layerKindOfId_data();
    void layerKindOfId();
    void contactTextsOfCardInfo();
    void cleanCard();
    void destroyingSideDestroysLayers();
    void assignBackgroundFromOtherSide();
    void adaptiveFitFollowsPreviewSide();
};

// A fresh side has kind 1, all eleven contact texts (ids 10 to 20) enabled, no layers and a solid
// white background. An unknown kind such as 9 leaves the current kind in place and is not clamped
// to the nearest one.
void TestPageBC::newSide()
{
    TPageBC side;
    QCOMPARE(side.Kind(), 1);
    for (int id = 10; id <= 20; ++id)
        QVERIFY(side.TxtEnable(id));
    QCOMPARE(side.Layers().Count(), 0);
    QCOMPARE(side.Background(), TBCBackground());
    QCOMPARE(side.Background().FillMode, bgSolid);
    QCOMPARE(side.Background().Color, TColor(0xFFFFFF));
    QCOMPARE(side.Background().BCSPictureUser.Transparent, 50);
    side.setKind(9); // not a kind: ignored
    QCOMPARE(side.Kind(), 1);
}

void TestPageBC::createNewProject_data()
{
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<int>("bleedMm");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("bleedPixels");
    QTest::addColumn<int>("safeMargin");

    QTest::newRow("90 x 50 mm at 600 dpi") << 90.0 << 50.0 << 0 << 600.0 << QSize(2122, 1179) << 0 << 71;
    // The bleed lies on both edges, so bleedPixels is the total of the two: 2122 + 94 = 2216 and
    // 1179 + 94 = 1273. The safe margin is measured from the canvas edge and grows by one edge's
    // share, 71 + 94 / 2 = 118.
    QTest::newRow("90 x 50 mm with 2 mm bleed")
        << 90.0 << 50.0 << 2 << 600.0 << QSize(2216, 1273) << 94 << 118;
    QTest::newRow("50 x 90 mm upright") << 50.0 << 90.0 << 0 << 600.0 << QSize(1179, 2122) << 0 << 71;
    // Doubling the resolution doubles the 600 dpi pixel values exactly: 2 * 2122 = 4244 and 2 * 71
    // = 142.
    QTest::newRow("90 x 50 mm at 1200 dpi") << 90.0 << 50.0 << 0 << 1200.0 << QSize(4244, 2358) << 0 << 142;
}

void TestPageBC::createNewProject()
{
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(int, bleedMm);
    QFETCH(double, dpi);
    QFETCH(QSize, canvas);
    QFETCH(int, bleedPixels);
    QFETCH(int, safeMargin);

    CardGeometry geometry;
    geometry.widthMm = widthMm;
    geometry.heightMm = heightMm;
    geometry.bleedMm = bleedMm;
    geometry.marginMm = 3;
    geometry.dpi = dpi;

    TPageBC side;
    QSignalSpy spy(&side, &TPageBC::canvasChanged);
    // CreateNewProject() also writes bleedPixels and safeMarginPixels into the geometry passed to
    // it, which is why they are read back from the local object. The spy is attached first so that
    // it catches the signal, which must come once and not once per step.
    CreateNewProject(side, geometry);
    QCOMPARE(side.CanvasSize(), canvas);
    QCOMPARE(geometry.bleedPixels, bleedPixels);
    QCOMPARE(geometry.safeMarginPixels, safeMargin);
    QCOMPARE(side.Canvas().format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(side.Canvas().pixel(0, 0), 0xFFFFFFFFu);
    QCOMPARE(side.Canvas().pixel(canvas.width() - 1, canvas.height() - 1), 0xFFFFFFFFu);
    QCOMPARE(spy.count(), 1);
}

void TestPageBC::blankMyCanvas()
{
    CardGeometry geometry;
    TPageBC side;
    CreateNewProject(side, geometry);
    // The canvas is painted dark and given two layers so that the blanking has something to
    // remove. The size has to survive: only the content goes back to opaque white.
    side.Canvas().fill(0xFF102030u);
    side.Layers().Create<TBitmapLayer>();
    side.Layers().Create<TBitmapLayer>();

    BlankMyCanvas(side);
    QCOMPARE(side.Layers().Count(), 0);
    QCOMPARE(side.CanvasSize(), QSize(2122, 1179));
    QCOMPARE(side.Canvas().pixel(1000, 500), 0xFFFFFFFFu);
}

// With at least 50 spare pixels in both directions the scale is 1. Otherwise the side that limits
// the fit is scaled to the window and divided by 1.1 to leave a border: 1000 / 2122 / 1.1 is about
// 0.428. A size without area has no scale.
void TestPageBC::adaptiveFit_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<double>("scale"); // 0: no change

    QTest::newRow("50 pixels to spare both ways") << QSize(2122, 1179) << QSize(2172, 1229) << 1.0;
    // The height has 121 pixels to spare, but the width has 2171 - 2122 = 49, one too few, so the
    // card is scaled to about 0.93.
    QTest::newRow("49 pixels to spare in width")
        << QSize(2122, 1179) << QSize(2171, 1300) << 2171.0 / 2122.0 / 1.1;
    QTest::newRow("wide canvas fits by width")
        << QSize(2122, 1179) << QSize(1000, 800) << 1000.0 / 2122.0 / 1.1;
    QTest::newRow("tall canvas fits by height")
        << QSize(1179, 2122) << QSize(1000, 800) << 800.0 / 2122.0 / 1.1;
    QTest::newRow("same aspect fits by width")
        << QSize(2000, 1000) << QSize(1000, 500) << 1000.0 / 2000.0 / 1.1;
    QTest::newRow("empty canvas") << QSize(0, 0) << QSize(1000, 800) << 0.0;
    QTest::newRow("window without area") << QSize(2122, 1179) << QSize(0, 0) << 0.0;
}

void TestPageBC::adaptiveFit()
{
    QFETCH(QSize, canvas);
    QFETCH(QSize, client);
    QFETCH(double, scale);

    const std::optional<double> fit = AdaptiveFit(canvas, client);
    // The value 0 in the table stands for an empty optional. A real scale is compared with a small
    // tolerance, since it comes from floating-point division.
    if (scale == 0.0) {
        QVERIFY(!fit.has_value());
    } else {
        QVERIFY(fit.has_value());
        QVERIFY2(qAbs(*fit - scale) < 1e-12, qPrintable(QString::number(*fit, 'g', 17)));
    }
}

void TestPageBC::kindHidesContactTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("business card") << 1 << QList<int>{};
    QTest::newRow("contact card") << 2 << QList<int>{10};
    QTest::newRow("company card") << 3 << QList<int>{15, 16};
    QTest::newRow("badge") << 4 << QList<int>{11, 12, 13, 14, 17, 18, 19};
}

void TestPageBC::kindHidesContactTexts()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, hidden);

    TPageBC side;
    side.setKind(kind);
    // setKind() is followed by ApplyKindVisibility(), which turns the kind into enabled and
    // disabled texts. Each id is then checked with its reverse-side twin, which must share the
    // same flag. Ids outside the contact range, like 301, count as enabled.
    side.ApplyKindVisibility();
    for (int id = 10; id <= 20; ++id) {
        QCOMPARE(side.TxtEnable(id), !hidden.contains(id));
        QCOMPARE(side.TxtEnable(id + 1000), !hidden.contains(id)); // reverse-side ids
    }
    QVERIFY(side.TxtEnable(301)); // not a contact text
}

void TestPageBC::kindCaptions()
{
    QCOMPARE(CardKindCaptionKey(1), QStringLiteral("CAPTION_STATUS_BC"));
    QCOMPARE(CardKindCaptionKey(4), QStringLiteral("CAPTION_STATUS_BADGE"));
    QCOMPARE(CardKindDefaultCaption(2), QStringLiteral("Контактная карта"));
    QCOMPARE(CardKindDefaultCaption(3), QStringLiteral("Карта компании"));
    QVERIFY(CardKindCaptionKey(0).isEmpty());
}

// The kinds are stored as int, so the table needs no metatype declaration for the enum.
void TestPageBC::layerKindOfId_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("reverse");

    QTest::newRow("company text") << 10 << int(TLayerKind::ContactText) << false;
    QTest::newRow("further information") << 20 << int(TLayerKind::ContactText) << false;
    QTest::newRow("first free text") << 21 << int(TLayerKind::FreeText) << false;
    QTest::newRow("last picture") << 311 << int(TLayerKind::Picture) << false;
    QTest::newRow("oval read beyond the range") << 511 << int(TLayerKind::Oval) << false;
    QTest::newRow("grid") << 700 << int(TLayerKind::Grid) << false;
    QTest::newRow("reverse grid") << 1700 << int(TLayerKind::Grid) << true;
    QTest::newRow("reverse line") << 1805 << int(TLayerKind::Line) << true;
    QTest::newRow("rectangle") << 901 << int(TLayerKind::Rectangle) << false;
    // Maps sit at 2000 on the face and 3000 on the reverse, so an id of 1000 or more is not enough
    // to mean the reverse side.
    QTest::newRow("map") << 2000 << int(TLayerKind::Map) << false;
    QTest::newRow("reverse map") << 3000 << int(TLayerKind::Map) << true;
    QTest::newRow("gap between ranges") << 400 << int(TLayerKind::Unknown) << false;
}

void TestPageBC::layerKindOfId()
{
    QFETCH(int, tag);
    QFETCH(int, kind);
    QFETCH(bool, reverse);
    QCOMPARE(int(LayerKindOfId(tag)), kind);
    QCOMPARE(IsReverseId(tag), reverse);
    // Taking the face id and adding the side back must return the original tag, also for ids of
    // unknown kind: 1805 becomes 805 and then 1805 again.
    QCOMPARE(SideId(FaceId(tag), reverse), tag);
}

void TestPageBC::contactTextsOfCardInfo()
{
    TCardInfo card;
    *card.ContactText(15) = QStringLiteral("person");
    *card.ContactText(1020) = QStringLiteral("info");
    QCOMPARE(card.text_FIO, QStringLiteral("person"));
    QCOMPARE(card.text_Info, QStringLiteral("info"));
    QCOMPARE(card.ContactText(21), nullptr);
    QCOMPARE(card.ContactText(9), nullptr);
}

void TestPageBC::cleanCard()
{
    TCardInfo card;
    card.BGType = 4;
    card.BGColor1 = 0x123456;
    card.BGColor2 = 0x654321;
    card.UseFrame = true;
    card.BGPictureUser = QStringLiteral("/tmp/x.jpg");
    card.BGPictureTexture = QStringLiteral("t.jpg");
    card.BGPictureTemplate = QStringLiteral("p.jpg");
    card.text_Site = QStringLiteral("example.org");

    CleanCard(card);
    QCOMPARE(card.BGType, 0);
    QCOMPARE(card.BGColor1, TColor(0xFFFFFF));
    QVERIFY(!card.UseFrame);
    QVERIFY(card.BGPictureUser.isEmpty());
    QVERIFY(card.BGPictureTexture.isEmpty());
    QVERIFY(card.BGPictureTemplate.isEmpty());
    // Only the background is reset.
    QCOMPARE(card.BGColor2, TColor(0x654321));
    QCOMPARE(card.text_Site, QStringLiteral("example.org"));
}

void TestPageBC::destroyingSideDestroysLayers()
{
    // The counter is declared outside the inner scope because the layers hold its address and are
    // destroyed with the side at the end of that scope.
    int destroyed = 0;
    {
        TPageBC side;
        side.Layers().Create<CountingLayer>(&destroyed);
        side.Layers().Create<CountingLayer>(&destroyed);
    }
    QCOMPARE(destroyed, 2);
}

// Despite its name, AssignBackgroundFrom() also copies which contact texts are enabled. Two texts
// are switched off first, since a new side has them all enabled and an unchanged flag would prove
// nothing.
void TestPageBC::assignBackgroundFromOtherSide()
{
    TPageBC face;
    TPageBC reverse;
    face.Background().FillMode = bgTexture;
    face.Background().PictureTexture = QStringLiteral("\\Data\\Images\\Textures\\a.jpg");
    face.Background().FlipPicTextureV = true;
    face.setTxtEnable(12, false);
    face.setTxtEnable(19, false);

    reverse.AssignBackgroundFrom(face);
    QCOMPARE(reverse.Background(), face.Background());
    for (int id = 10; id <= 20; ++id)
        QCOMPARE(reverse.TxtEnable(id), id != 12 && id != 19);
}

void TestPageBC::adaptiveFitFollowsPreviewSide()
{
    RenderContext context;
    TPageBC side;
    CreateNewProject(side, context.geometry); // 2122 x 1179
    TPageBC preview;
    CardGeometry small;
    small.widthMm = 20;
    small.heightMm = 20; // 472 x 472
    CreateNewProject(preview, small);
    context.previewSide = &preview;

    // The preview side is set but previewRendering is still off, so the full-size side decides and
    // the scale is 1000 / 2122 / 1.1.
    QCOMPARE(AdaptiveFit(side, QSize(1000, 800), context), std::optional<double>(1000.0 / 2122.0 / 1.1));
    context.previewRendering = true;
    // Now the 472 x 472 preview side decides. It leaves 528 and 328 pixels to spare, both at least
    // 50, so the scale is 1 even though the side passed in does not fit.
    QCOMPARE(AdaptiveFit(side, QSize(1000, 800), context), std::optional<double>(1.0));
    QVERIFY(!AdaptiveFit(TPageBC(), QSize(1000, 800), RenderContext()).has_value());
}

QTEST_GUILESS_MAIN(TestPageBC)
#include "test_pagebc.moc"
