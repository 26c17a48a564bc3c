// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/textlayer.h"

#include "card/bitmaplayer.h"
#include "card/units.h"

#include "layertesthelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// A text layer in the sans font the tests install, with its top-left corner at (x, y).
void prepare(TTextLayer &layer, const QString &text, double x = 100, double y = 50)
{
    // Replaces the default Arial, so that the measured sizes come from a known font.
    layer.Text().setFontName(QStringLiteral("Liberation Sans"));
    layer.Text().setFillSolid(0xFF204060);
    layer.setOriginalText(text);
    // Only the corner matters: the 10 x 10 size is a placeholder that RepaintText replaces with
    // the size of the drawing. Nothing is rendered until a test calls RepaintText.
    layer.setLocation(QRectF(x, y, 10, 10));
}

} // namespace

// Most tests set a text up with prepare(), call RepaintText and compare the resulting Bitmap and
// Location with sizes measured through Text(). Setters alone do not redraw, so each change to
// text, angle or contour needs a repaint before its result is checked. The last tests do the same
// for pictures with RepaintBitmap.
class TestTextLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newTextLayer();
    void newBaseLayer();
    void markerFromProgramFolder();

    void spaceReplaces_data();
    void spaceReplaces();
    void newTextWrapsIntoTwoLines();
    void repaintSizesLayerToBitmap_data();
    void repaintSizesLayerToBitmap();
    void quarterTurnSwapsSides_data();
    void quarterTurnSwapsSides();
    void quarterTurnKeepsTextCentred_data();
    void quarterTurnKeepsTextCentred();

    void hitTest_data();
    void hitTest();
    void hiddenTextLetsClickThrough();

    void adaptiveText_data();
    void adaptiveText();
    void copyFrom();
    void copyFromOtherKindDoesNothing();

    void repaintBitmap_data();
    void repaintBitmap();
    void repaintBitmapTurnsCounterClockwise();
};

void TestTextLayer::newTextLayer()
{
    TTextLayer layer;
    QVERIFY(!layer.AlphaHit());
    QVERIFY(layer.Scaled());
    QVERIFY(layer.Cropped());
    QCOMPARE(layer.Resampler(), TResampler::Linear);
    QCOMPARE(layer.Text().FontName(), QStringLiteral("Arial"));
    // Later expectations are worked out from this default height of 72, among them the shadow's 3
    // pixels, the line step and the heights in adaptiveText.
    QCOMPARE(layer.Text().FontHeight(), 72.0);
    QVERIFY(!layer.Text().ContureEnable());
    QCOMPARE(layer.Text().ContureLength(), 3.0);
    QCOMPARE(layer.Text().CoreHAlign(), tahLeft);
    QCOMPARE(layer.Text().FillMode(), tfmSolid);
    QCOMPARE(layer.Text().FillSolid(), TColor32(0xFFFFFFFF));
    QCOMPARE(layer.PageTextAlign(), taNone);
    QVERIFY(!layer.SpaceReplaces());
    QVERIFY(layer.OriginalText().isEmpty());
    QVERIFY(!layer.Selected());
}

void TestTextLayer::newBaseLayer()
{
    TKdBitmapLayer layer;
    // The opposite of a text layer, which turns this off so that clicks on its transparent parts
    // count too.
    QVERIFY(layer.AlphaHit());
    QCOMPARE(layer.Angle(), 0);
    QCOMPARE(layer.Sx(), 1.0);
    QCOMPARE(layer.Sy(), 1.0);
    QCOMPARE(layer.RepaintMode(), rmDesign);
    QVERIFY(!layer.Selected());
}

void TestTextLayer::markerFromProgramFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The variable belongs to the whole process, so its value is kept here and put back once the
    // marker checks are done.
    const QByteArray old = qgetenv("VELLUMO_HOME");

    // Without the file the marker stays empty.
    qputenv("VELLUMO_HOME", home.path().toLocal8Bit());
    {
        TKdBitmapLayer layer;
        QVERIFY(layer.Marker().isNull());
    }

    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Resources/Images")));
    // Unequal sides, so a swapped width and height would be noticed.
    QImage marker(9, 7, QImage::Format_ARGB32);
    marker.fill(0xFF00FF00);
    QVERIFY(marker.save(home.filePath(QStringLiteral("Resources/Images/Marker2.png"))));
    {
        // The marker is looked up when a layer is constructed, so a new layer is needed to see the
        // file that was just saved.
        TKdBitmapLayer layer;
        QCOMPARE(layer.Marker().size(), QSize(9, 7));
    }
    qputenv("VELLUMO_HOME", old);
}

void TestTextLayer::spaceReplaces_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two words") << true << QStringLiteral("New Text")
                               << QStringList{QStringLiteral("New"), QStringLiteral("Text")};
    // The line break turns into a blank and then every blank breaks the line, so two lines of two
    // words give four lines.
    QTest::newRow("line breaks become blanks first")
        << true << QStringLiteral("Line one\nLine two")
        << QStringList{QStringLiteral("Line"), QStringLiteral("one"), QStringLiteral("Line"),
                       QStringLiteral("two")};
    // Trimming comes before splitting; otherwise the outer blanks would add empty lines at the
    // start and end.
    QTest::newRow("outer blanks trimmed") << true << QStringLiteral("  New Text \r\n")
                                          << QStringList{QStringLiteral("New"), QStringLiteral("Text")};
    // Blanks in a row are not merged: the second one leaves an empty line between the words.
    QTest::newRow("every inner blank breaks")
        << true << QStringLiteral("a  b") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("off keeps the text") << false << QStringLiteral("New Text\nSecond")
                                        << QStringList{QStringLiteral("New Text"), QStringLiteral("Second")};
}

void TestTextLayer::spaceReplaces()
{
    QFETCH(bool, on);
    QFETCH(QString, original);
    QFETCH(QStringList, lines);
    TTextLayer layer;
    prepare(layer, original);
    layer.setSpaceReplaces(on);
    layer.RepaintText();
    QCOMPARE(layer.Text().Lines(), lines);
    // The split lines go only into Text(). The original stays as typed, so a repaint with the
    // setting changed can start from it again.
    QCOMPARE(layer.OriginalText(), original);
    QCOMPARE(layer.Text().LineSpacing(), -0.3);
}

void TestTextLayer::newTextWrapsIntoTwoLines()
{
    TTextLayer layer;
    prepare(layer, QStringLiteral("New Text"));
    layer.setSpaceReplaces(true);
    layer.RepaintText();
    QCOMPARE(layer.Text().Lines(), (QStringList{QStringLiteral("New"), QStringLiteral("Text")}));

    // "New" on top, "Text" below: at a line spacing of -0.3 the lines nearly touch, so look at the upper
    // part of the first line and at everything below the first line's ink; each is as wide as its word.
    TGR32_Text word;
    // A separate text with the same style measures each word on its own without disturbing the
    // layer's text.
    word.Assign(layer.Text());
    word.setText(QStringLiteral("New"));
    const QSizeF newSize = word.CallSize(true);
    word.setText(QStringLiteral("Text"));
    const QSizeF textSize = word.CallSize(true);
    const QSizeF both = layer.Text().CallSize(true);
    // With a spacing of -0.3 the second line starts 0.7 of the font height lower: 0.7 * 72 = 50.4
    // pixels. One pixel is allowed for rounding.
    QVERIFY(both.height() > newSize.height() + 0.7 * 72 - 1);

    const QImage &bitmap = layer.Bitmap();
    const int firstEnd = int(newSize.height() * 0.8);
    const int secondStart = int(std::ceil(newSize.height())) + 1;
    // The two strips must not overlap, or ink of one word could be counted for the other.
    QVERIFY(secondStart > firstEnd);
    const Ink top = inkBounds(bitmap.copy(0, 0, bitmap.width(), firstEnd));
    const Ink bottom = inkBounds(bitmap.copy(0, secondStart, bitmap.width(), bitmap.height() - secondStart));
    // The ink bounds are inclusive, hence the + 1: ink from column 0 to 49 is 50 wide. The 1.5
    // pixels allow for soft glyph edges.
    QVERIFY(std::abs((top.right - top.left + 1) - newSize.width()) <= 1.5);
    QVERIFY(std::abs((bottom.right - bottom.left + 1) - textSize.width()) <= 1.5);
    QVERIFY(std::abs(newSize.width() - textSize.width()) > 5); // the two widths tell the words apart
}

void TestTextLayer::repaintSizesLayerToBitmap_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("contour");
    QTest::addColumn<bool>("shadow");
    QTest::newRow("straight") << 0.0 << false << false;
    QTest::newRow("straight with contour") << 0.0 << true << false;
    QTest::newRow("turned 30 degrees") << 30.0 << true << false;
    QTest::newRow("with shadow") << 0.0 << false << true;
    QTest::newRow("turned with shadow") << -45.0 << true << true;
}

void TestTextLayer::repaintSizesLayerToBitmap()
{
    QFETCH(double, angle);
    QFETCH(bool, contour);
    QFETCH(bool, shadow);
    TTextLayer layer;
    // A corner with fractions shows that the repaint keeps the position exactly and does not snap
    // it to whole pixels.
    prepare(layer, QStringLiteral("Orvane\nPrint Studio"), 120.25, 75.5);
    layer.Text().setCoreAngle(angle);
    layer.Text().setContureEnable(contour);
    layer.Text().setShadowEnable(shadow);
    layer.RepaintText();

    // The size of the straight text, before turning and without the shadow; both are added below.
    const QSizeF full = layer.Text().FullSize(true);
    QSize expected(Units::RoundHalfEven(full.width()), Units::RoundHalfEven(full.height()));
    // The box around a turned w x h rectangle is w|cos| + h|sin| wide and w|sin| + h|cos| high.
    // For example, 200 x 100 at 30 degrees gives 223.2 x 186.6, rounded to 223 x 187. The absolute
    // values keep negative angles such as -45 from shrinking the box.
    if (angle != 0) {
        const double a = angle * std::numbers::pi / 180;
        expected = QSize(Units::RoundHalfEven(full.width() * std::abs(std::cos(a)) +
                                              full.height() * std::abs(std::sin(a))),
                         Units::RoundHalfEven(full.width() * std::abs(std::sin(a)) +
                                              full.height() * std::abs(std::cos(a))));
    }
    // Added after the turn, so the shadow's margin is the same 3 pixels on both sides whatever the
    // angle.
    if (shadow) {
        // Offset round(q / 30) plus blur radius round(q / 50): 2 + 1 at 72 pixels.
        expected += QSize(3, 3);
    }
    QCOMPARE(layer.Bitmap().size(), expected);
    // One bitmap pixel to one canvas pixel, from the kept top-left corner.
    QCOMPARE(layer.Location(), QRectF(120.25, 75.5, expected.width(), expected.height()));
}

void TestTextLayer::quarterTurnSwapsSides_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("90 degrees") << 90.0;
    QTest::newRow("-90 degrees") << -90.0;
}

void TestTextLayer::quarterTurnSwapsSides()
{
    QFETCH(double, angle);
    TTextLayer layer;
    prepare(layer, QStringLiteral("New Text\nSecond line"));
    layer.Text().setContureEnable(true);
    layer.RepaintText();
    const QSize straight = layer.Bitmap().size();
    const QSizeF full = layer.Text().FullSize(true);
    QCOMPARE(straight, QSize(Units::RoundHalfEven(full.width()), Units::RoundHalfEven(full.height())));

    layer.Text().setCoreAngle(angle);
    layer.RepaintText();
    // The sides must swap exactly. In floating point the cosine of 90 degrees is a tiny number and
    // not zero, so rounding the size up instead of to nearest would add a pixel here.
    QCOMPARE(layer.Bitmap().size(), straight.transposed());
    QCOMPARE(layer.Location().size(), QSizeF(straight.transposed()));
}

void TestTextLayer::quarterTurnKeepsTextCentred_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("90 degrees") << 90.0;
    QTest::newRow("-90 degrees") << -90.0;
    QTest::newRow("straight") << 0.0;
}

void TestTextLayer::quarterTurnKeepsTextCentred()
{
    QFETCH(double, angle);
    // A wide contour makes the half-contour shift of the lines large; the bitmap still holds the
    // contoured text in its middle, to within a pixel, and cuts none of it off.
    TTextLayer layer;
    prepare(layer, QStringLiteral("HHHH\nHH"));
    layer.Text().setContureEnable(true);
    layer.Text().setContureLength(12);
    layer.Text().setCoreAngle(angle);
    layer.RepaintText();
    const QImage &bitmap = layer.Bitmap();
    const Ink ink = inkBounds(bitmap);
    // A blank bitmap has no ink to centre, so it has to fail here before the centres are worked
    // out.
    QVERIFY(!ink.empty());
    // The + 1 makes up for inclusive bounds: ink from column 0 to 99 has its centre at 50, the
    // middle of a bitmap 100 wide.
    const double cx = (ink.left + ink.right + 1) / 2.0;
    const double cy = (ink.top + ink.bottom + 1) / 2.0;
    QVERIFY2(std::abs(cx - bitmap.width() / 2.0) <= 1.0,
             qPrintable(QStringLiteral("ink centre x %1 in %2").arg(cx).arg(bitmap.width())));
    QVERIFY2(std::abs(cy - bitmap.height() / 2.0) <= 1.0,
             qPrintable(QStringLiteral("ink centre y %1 in %2").arg(cy).arg(bitmap.height())));
}

void TestTextLayer::hitTest_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hit");
    QTest::newRow("visible, on ink") << true << QPointF(0.5, 0.5) << true;
    // Counts as a hit because AlphaHit is off for texts: the whole location rectangle takes the
    // click, not just the glyphs.
    QTest::newRow("visible, transparent corner") << true << QPointF(0.02, 0.98) << true;
    QTest::newRow("visible, outside") << true << QPointF(1.2, 0.5) << false;
    QTest::newRow("hidden, on ink") << false << QPointF(0.5, 0.5) << false;
    QTest::newRow("hidden, transparent corner") << false << QPointF(0.02, 0.98) << false;
}

void TestTextLayer::hitTest()
{
    QFETCH(bool, visible);
    QFETCH(QPointF, point); // as a fraction of the location
    QFETCH(bool, hit);
    TTextLayer layer;
    prepare(layer, QStringLiteral("HHH"));
    // The repaint has to come before Location is read, since until then the location is still the
    // 10 x 10 placeholder.
    layer.RepaintText();
    layer.setVisible(visible);
    const QRectF r = layer.Location();
    // Turns the fraction into canvas coordinates, so the rows do not depend on the text's size. An
    // x of 1.2 lands a fifth of the width beyond the right edge.
    const QPointF p(r.left() + point.x() * r.width(), r.top() + point.y() * r.height());
    QCOMPARE(layer.HitTest(p), hit);
}

void TestTextLayer::hiddenTextLetsClickThrough()
{
    TLayerCollection layers;
    auto *below = layers.Create<TTextLayer>();
    prepare(*below, QStringLiteral("Below"));
    below->RepaintText();
    // Created second, so it lies on top. Both texts start at the same default corner and therefore
    // overlap.
    auto *above = layers.Create<TTextLayer>();
    prepare(*above, QStringLiteral("Above"));
    above->RepaintText();
    const QPointF p = below->Location().center();
    // The test means something only if the point lies within both texts.
    QVERIFY(above->Location().contains(p));

    QCOMPARE(layers.LayerAt(p), above);
    above->setVisible(false);
    QCOMPARE(layers.LayerAt(p), below);
    below->setVisible(false);
    // With both texts hidden there is nothing to hit, and the collection answers with a null
    // pointer.
    QCOMPARE(layers.LayerAt(p), nullptr);
}

void TestTextLayer::adaptiveText_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("height");
    QTest::newRow("twice as high") << 2.0 << 144.0;
    QTest::newRow("half as high") << 0.5 << 36.0;
    QTest::newRow("unchanged") << 1.0 << 72.0;
}

void TestTextLayer::adaptiveText()
{
    QFETCH(double, factor);
    QFETCH(double, height);
    TTextLayer layer;
    prepare(layer, QStringLiteral("New Text"));
    // The repaint supplies the true drawn size. The new rectangle is that size times the factor,
    // so the font height should grow by the same factor: 72 * 2 = 144.
    layer.RepaintText();
    const QRectF old = layer.Location();
    layer.AdaptiveText(QRectF(old.left(), old.top(), old.width() * factor, old.height() * factor));
    QCOMPARE(layer.Text().FontHeight(), height);
}

void TestTextLayer::copyFrom()
{
    TTextLayer source;
    prepare(source, QStringLiteral("Copied text"));
    source.Text().setFontHeight(50);
    source.Text().setContureEnable(true);
    source.Text().setFillSolid(0xFF112233);
    source.setMasterAlpha(128);
    source.setSpaceReplaces(true);
    source.setPageTextAlign(taCenter);

    TTextLayer target;
    // The target gets a place of its own, to show below that copying takes over the look of the
    // text but not its position.
    target.setLocation(QRectF(10, 20, 1, 1));
    target.CopyFrom(&source, true);
    QCOMPARE(target.OriginalText(), QStringLiteral("Copied text"));
    QCOMPARE(target.Text().FontHeight(), 50.0);
    QCOMPARE(target.Text().FontName(), QStringLiteral("Liberation Sans"));
    QVERIFY(target.Text().ContureEnable());
    QCOMPARE(target.Text().FillSolid(), TColor32(0xFF112233));
    QCOMPARE(target.MasterAlpha(), 128);
    // Splitting at blanks and the page alignment are set on the source but not carried over; the
    // target keeps its defaults.
    QVERIFY(!target.SpaceReplaces());
    QCOMPARE(target.PageTextAlign(), taNone);
    QVERIFY(target.Bitmap().isNull()); // told not to repaint

    // With false the copy also repaints: the bitmap appears and the location takes its size, while
    // the corner stays at (10, 20).
    target.CopyFrom(&source, false);
    QVERIFY(!target.Bitmap().isNull());
    QCOMPARE(target.Location().topLeft(), QPointF(10, 20));
    QCOMPARE(target.Location().width(), double(target.Bitmap().width()));
}

void TestTextLayer::copyFromOtherKindDoesNothing()
{
    TKdBitmapLayer picture;
    // Differs from the default 255, so even a partial copy from the wrong kind of layer would
    // show.
    picture.setMasterAlpha(10);
    TTextLayer target;
    prepare(target, QStringLiteral("Kept"));
    target.CopyFrom(&picture, false);
    QCOMPARE(target.OriginalText(), QStringLiteral("Kept"));
    QCOMPARE(target.MasterAlpha(), 255);
    // prepare() renders nothing, so a null bitmap shows that the refused copy did not repaint
    // either, although false was passed.
    QVERIFY(target.Bitmap().isNull());
}

void TestTextLayer::repaintBitmap_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<QSize>("bitmap");
    QTest::newRow("quarter turn") << 90 << 1.0 << 1.0 << QSize(50, 100);
    // The stretch factors leave the bitmap at 50 x 100 and change only the location, which becomes
    // 50 * 2 = 100 by 100 * 0.5 = 50.
    QTest::newRow("quarter turn stretched") << 90 << 2.0 << 0.5 << QSize(50, 100);
    QTest::newRow("30 degrees") << 30 << 1.0 << 1.0 << QSize(112, 93); // 86.6 + 25 by 50 + 43.3
    QTest::newRow("no turn") << 0 << 1.0 << 1.0 << QSize(100, 50);
}

void TestTextLayer::repaintBitmap()
{
    QFETCH(int, angle);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(QSize, bitmap);
    TKdBitmapLayer layer;
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFF808080);
    layer.setBitmap(image);
    layer.setLocation(QRectF(10, 20, 100, 50)); // centre (60, 45)
    layer.setAngle(angle);
    layer.setSx(sx);
    layer.setSy(sy);
    layer.RepaintBitmap();
    QCOMPARE(layer.Bitmap().size(), bitmap);
    const QSizeF size(bitmap.width() * sx, bitmap.height() * sy);
    // The layer grows or shrinks around its centre. A plain quarter turn gives a 50 x 100 location
    // with its corner at (35, -5), still centred on (60, 45).
    QCOMPARE(layer.Location(),
             QRectF(60 - size.width() / 2, 45 - size.height() / 2, size.width(), size.height()));
    if (angle == 30) {
        // Outside the turned picture the box is transparent.
        QCOMPARE(qAlpha(layer.Bitmap().pixel(0, 0)), 0);
        // The middle of the 112 x 93 box lies inside the turned picture and stays opaque.
        QCOMPARE(qAlpha(layer.Bitmap().pixel(56, 46)), 255);
    }
}

void TestTextLayer::repaintBitmapTurnsCounterClockwise()
{
    // A red top-left corner ends up bottom-left after a quarter turn counter-clockwise.
    TKdBitmapLayer layer;
    // Grey apart from one red corner, so the way the picture was turned can be read from single
    // pixels.
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xFF808080);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, 0xFFFF0000);
    layer.setBitmap(image);
    layer.setLocation(QRectF(0, 0, 40, 20));
    layer.setAngle(90);
    layer.RepaintBitmap();
    QCOMPARE(layer.Bitmap().size(), QSize(20, 40));
    // The turn takes (x, y) to (y, 39 - x), so (2, 2) in the red patch lands on (2, 37).
    QCOMPARE(layer.Bitmap().pixel(2, 37), QRgb(0xFFFF0000));
    // Red here would mean that the patch had stayed in the top-left corner.
    QCOMPARE(layer.Bitmap().pixel(2, 2), QRgb(0xFF808080));
    // Red here would mean a clockwise turn, which takes (2, 2) to (17, 2).
    QCOMPARE(layer.Bitmap().pixel(17, 2), QRgb(0xFF808080));
}

// Drawing text needs Qt's font support and so a GUI application, which this macro creates before
// the tests run.
QTEST_MAIN(TestTextLayer)
#include "test_textlayer.moc"
