// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/gradient.h"

#include <QBrush>
#include <QPainter>
#include <QTest>

using namespace vellumo;

// Checks the gradient code in card/gradient.h against values worked out by hand. The colour ramp
// comes first, because a ramp entry is what a style's index selects for a pattern pixel and what
// stretching then spreads over a rectangle. The polygon filler follows with its own per-pixel
// colour, its coverage-weighted line fill and its use as a texture brush. Most slots pair with a
// _data slot that supplies named rows, and Qt Test runs the checking slot once for each row. The
// metatype declaration lets the style enum travel through those tables.
Q_DECLARE_METATYPE(TGR32_GradientStyle)

class TestGradient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mulDiv_data();
    void mulDiv();
    void ramp_data();
    void ramp();
    void rampIsOpaque();
    void setterClamps();
    void assignCopiesSettings();
    void patternSize_data();
    void patternSize();
    void patternPixels_data();
    void patternPixels();
    void reflectedOverTallRectangle_data();
    void reflectedOverTallRectangle();
    void drawNormalisesRectangle_data();
    void drawNormalisesRectangle();
    void stretchSamplesPixelCentres();
    void filler_data();
    void filler();
    void fillerTinyShape_data();
    void fillerTinyShape();
    void fillLineCombinesByCoverage();
    void patternAsBrushKeepsColours();
};

// Halves round away from zero in both directions: 255 * 50 / 100 = 127.5 gives 128 and the
// negative product gives -128. The ramp's shift relies on this rounding, so a plain integer
// division here would move shifted colours by one.
void TestGradient::mulDiv_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("z");
    QTest::addColumn<int>("expected");
    QTest::newRow("127.5 rounds up") << 255 << 50 << 100 << 128;
    QTest::newRow("-127.5 rounds away from zero") << 255 << -50 << 100 << -128;
    QTest::newRow("2.55 rounds to 3") << 255 << 1 << 100 << 3;
    QTest::newRow("2.5 rounds to 3") << 10 << 1 << 4 << 3;
    QTest::newRow("-2.5 rounds to -3") << -10 << 1 << 4 << -3;
    QTest::newRow("2.4 rounds to 2") << 12 << 1 << 5 << 2;
    // The product is 10,000,000,000, which does not fit in 32 bits, so the multiplication has to
    // be done in a wider type before dividing by 1,000,000.
    QTest::newRow("product beyond 32 bits") << 100000 << 100000 << 1000000 << 10000;
    // A zero divisor is reported as -1 instead of being divided by. A caller can't tell this from
    // a true result of -1, such as 5 * -1 / 5.
    QTest::newRow("zero divisor") << 5 << 5 << 0 << -1;
}

void TestGradient::mulDiv()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, z);
    QFETCH(int, expected);
    QCOMPARE(MulDiv(x, y, z), expected);
}

void TestGradient::ramp_data()
{
    // Colour 1 black, colour 2 (255, 128, 0); expected entries worked out channel by channel with truncating
    // division.
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("expected");

    QTest::newRow("plain, first") << 0 << 0 << false << 0 << 0xFF000000u;
    QTest::newRow("plain, 128: 255*128/255, 128*128/255") << 0 << 0 << false << 128 << 0xFF804000u;
    QTest::newRow("plain, last") << 0 << 0 << false << 255 << 0xFFFF8000u;

    // At rotation 50 the ramp climbs to colour 2 over 127 steps (0 to 127) and falls back over 128
    // steps (127 to 255). The two halves therefore divide by different numbers. Entry 63 is 255 *
    // 63 / 127 = 126 (0x7E), while entry 191 is 64 steps from the end and gives 255 * 64 / 128 =
    // 127 (0x7F).
    QTest::newRow("rotation 50, first") << 0 << 50 << false << 0 << 0xFF000000u;
    QTest::newRow("rotation 50, 63: 255*63/127, 128*63/127") << 0 << 50 << false << 63 << 0xFF7E3F00u;
    QTest::newRow("rotation 50 peaks at 127") << 0 << 50 << false << 127 << 0xFFFF8000u;
    QTest::newRow("rotation 50, 126 below the peak") << 0 << 50 << false << 126 << 0xFFFC7E00u;
    QTest::newRow("rotation 50, 191: 255*64/128") << 0 << 50 << false << 191 << 0xFF7F4000u;
    QTest::newRow("rotation 50, last back at colour 1") << 0 << 50 << false << 255 << 0xFF000000u;

    QTest::newRow("rotation 100, first is colour 2") << 0 << 100 << false << 0 << 0xFFFF8000u;
    // Rotation 100 and -100 share both end colours but differ in between. At 100, entry 128 is
    // measured up from colour 1, so green is 128 * 127 / 255 = 63. At -100 it is measured down
    // from colour 2, so green is 128 - 128 * 128 / 255 = 128 - 64 = 64. Merging the two branches
    // would break one of these rows.
    QTest::newRow("rotation 100, 128: 255*127/255, 128*127/255") << 0 << 100 << false << 128 << 0xFF7F3F00u;
    QTest::newRow("rotation 100, last is colour 1") << 0 << 100 << false << 255 << 0xFF000000u;

    QTest::newRow("rotation -100, first is colour 2") << 0 << -100 << false << 0 << 0xFFFF8000u;
    QTest::newRow("rotation -100, 128: B - D*128/255") << 0 << -100 << false << 128 << 0xFF7F4000u;
    QTest::newRow("rotation -100, last is colour 1") << 0 << -100 << false << 255 << 0xFF000000u;

    // The negative half-rotation mirrors the split: 128 steps down to colour 1 at entry 128, then
    // 127 steps back up. Entry 200 is 55 steps from the end, so red is 255 - 255 * 55 / 127 = 255
    // - 110 = 145 (0x91).
    QTest::newRow("rotation -50 falls to colour 1 at 128") << 0 << -50 << false << 128 << 0xFF000000u;
    QTest::newRow("rotation -50, 64: B - D*64/128") << 0 << -50 << false << 64 << 0xFF804000u;
    QTest::newRow("rotation -50, 200: B - D*55/127") << 0 << -50 << false << 200 << 0xFF914900u;
    QTest::newRow("rotation -50, last back at colour 2") << 0 << -50 << false << 255 << 0xFFFF8000u;

    QTest::newRow("shift 100, first") << 100 << 0 << false << 0 << 0xFFFF8000u;
    QTest::newRow("shift 100, middle") << 100 << 0 << false << 128 << 0xFFFF8000u;
    QTest::newRow("shift 100, last") << 100 << 0 << false << 255 << 0xFFFF8000u;
    QTest::newRow("shift -100, first") << -100 << 0 << false << 0 << 0xFF000000u;
    QTest::newRow("shift -100, last") << -100 << 0 << false << 255 << 0xFF000000u;
    // A positive shift pulls colour 1 towards colour 2 before the ramp is built. Red moves by
    // MulDiv(255, 50, 100) = 128 and green by MulDiv(128, 50, 100) = 64. Entry 128 then
    // interpolates over what is left: 128 + 127 * 128 / 255 = 191 (0xBF).
    QTest::newRow("shift 50 moves colour 1 by MulDiv(255, 50, 100)") << 50 << 0 << false << 0 << 0xFF804000u;
    QTest::newRow("shift 50, 128") << 50 << 0 << false << 128 << 0xFFBF6000u;
    // A negative shift leaves colour 1 alone and pulls colour 2 back: 255 - 128 = 127 (0x7F) and
    // 128 - 64 = 64 (0x40). Rounding the halves towards zero would give 128 for red instead.
    QTest::newRow("shift -50 moves colour 2 by -128 and -64") << -50 << 0 << false << 255 << 0xFF7F4000u;

    QTest::newRow("reverse, first") << 0 << 0 << true << 0 << 0xFFFF8000u;
    // With the colours swapped the green difference is -128, and -128 * 128 / 255 = -64.25 must
    // become -64, leaving 64 (0x40). Rounding down to -65 would leave 63.
    QTest::newRow("reverse, 128 truncates towards zero") << 0 << 0 << true << 128 << 0xFF7F4000u;
    QTest::newRow("reverse, last") << 0 << 0 << true << 255 << 0xFF000000u;
}

void TestGradient::ramp()
{
    QFETCH(int, shift);
    QFETCH(int, rotation);
    QFETCH(bool, reverse);
    QFETCH(int, index);
    QFETCH(uint, expected);

    TGR32_Gradient gradient;
    gradient.setColor1(0xFF000000u);
    gradient.setColor2(0xFFFF8000u);
    gradient.setShift(shift);
    gradient.setRotation(rotation);
    gradient.setReverse(reverse);
    gradient.Draw();
    // The same entry is checked through the object's setters and Draw(), and then through the
    // static BuildRamp(), so the two routes can't drift apart.
    QCOMPARE(gradient.Ramp()[static_cast<size_t>(index)], TColor32(expected));
    QCOMPARE(TGR32_Gradient::BuildRamp(0xFF000000u, 0xFFFF8000u, shift, rotation, reverse)[size_t(index)],
             TColor32(expected));
}

// The inputs carry alpha 0x00 and 0x80, yet the ramp must come out with alpha 255 throughout.
// Without a shift and at rotation 30 the first entry still has the colour channels of colour 1.
void TestGradient::rampIsOpaque()
{
    const auto ramp = TGR32_Gradient::BuildRamp(0x00102030u, 0x80405060u, 0, 30, false);
    QCOMPARE(ramp[0], TColor32(0xFF102030u));
    for (TColor32 c : ramp)
        QCOMPARE(AlphaComponent(c), quint8(255));
}

// Fixes the default colours and style as well as the range of the setters: shift and rotation are
// clamped to -100..100, not rejected, so setShift(-150) stores -100.
void TestGradient::setterClamps()
{
    TGR32_Gradient gradient;
    QCOMPARE(gradient.Color1(), TColor32(0xFFFFFAAAu));
    QCOMPARE(gradient.Color2(), TColor32(0xFFAAFAFFu));
    QCOMPARE(gradient.Style(), gsLinearV);
    gradient.setShift(-150);
    QCOMPARE(gradient.Shift(), -100);
    gradient.setShift(101);
    QCOMPARE(gradient.Shift(), 100);
    gradient.setRotation(-101);
    QCOMPARE(gradient.Rotation(), -100);
    gradient.setRotation(250);
    QCOMPARE(gradient.Rotation(), 100);
}

// The values chosen for the source differ from the defaults checked in setterClamps() for the
// colours and style, so a field that Assign() skipped would show up as a mismatch there.
void TestGradient::assignCopiesSettings()
{
    TGR32_Gradient a;
    a.setColor1(0xFF010203u);
    a.setColor2(0xFF040506u);
    a.setStyle(gsDiamond);
    a.setShift(-20);
    a.setRotation(40);
    a.setReverse(true);
    TGR32_Gradient b;
    b.Assign(a);
    QCOMPARE(b.Color1(), a.Color1());
    QCOMPARE(b.Color2(), a.Color2());
    QCOMPARE(b.Style(), gsDiamond);
    QCOMPARE(b.Shift(), -20);
    QCOMPARE(b.Rotation(), 40);
    QCOMPARE(b.Reverse(), true);
}

// Sizes follow from keeping indices within 0..255. A radial quarter is 181 pixels wide because its
// farthest pixel, at offset (180, 180), lies 254.56 away and rounds to 255. The full circle
// doubles that to 362. The 128 x 129 diagonals reach 127 + 128 = 255 at the far corner.
void TestGradient::patternSize_data()
{
    QTest::addColumn<TGR32_GradientStyle>("style");
    QTest::addColumn<QSize>("size");
    QTest::newRow("gsRadialC") << gsRadialC << QSize(362, 362);
    QTest::newRow("gsRadialT") << gsRadialT << QSize(362, 181);
    QTest::newRow("gsRadialB") << gsRadialB << QSize(362, 181);
    QTest::newRow("gsRadialL") << gsRadialL << QSize(181, 362);
    QTest::newRow("gsRadialR") << gsRadialR << QSize(181, 362);
    QTest::newRow("gsRadialTL") << gsRadialTL << QSize(181, 181);
    QTest::newRow("gsRadialTR") << gsRadialTR << QSize(181, 181);
    QTest::newRow("gsRadialBL") << gsRadialBL << QSize(181, 181);
    QTest::newRow("gsRadialBR") << gsRadialBR << QSize(181, 181);
    QTest::newRow("gsLinearH") << gsLinearH << QSize(256, 1);
    QTest::newRow("gsLinearV") << gsLinearV << QSize(1, 256);
    // The H and V suffixes run opposite ways for the linear and reflected styles. gsLinearH
    // changes along x in a 256 x 1 strip, but gsReflectedH changes along y in a 1 x 512 strip.
    QTest::newRow("gsReflectedH") << gsReflectedH << QSize(1, 512);
    QTest::newRow("gsReflectedV") << gsReflectedV << QSize(512, 1);
    QTest::newRow("gsDiagonalLF") << gsDiagonalLF << QSize(128, 129);
    QTest::newRow("gsDiagonalLB") << gsDiagonalLB << QSize(128, 129);
    QTest::newRow("gsDiagonalRF") << gsDiagonalRF << QSize(256, 256);
    QTest::newRow("gsDiagonalRB") << gsDiagonalRB << QSize(256, 256);
    QTest::newRow("gsArrowL") << gsArrowL << QSize(129, 256);
    QTest::newRow("gsArrowR") << gsArrowR << QSize(129, 256);
    QTest::newRow("gsArrowU") << gsArrowU << QSize(256, 129);
    QTest::newRow("gsArrowD") << gsArrowD << QSize(256, 129);
    QTest::newRow("gsDiamond") << gsDiamond << QSize(256, 256);
    QTest::newRow("gsButterfly") << gsButterfly << QSize(256, 256);
}

// The size is checked twice, as the static answer and as the bitmap that Draw() builds, since a
// pattern drawn at another size would no longer match PatternIndex().
void TestGradient::patternSize()
{
    QFETCH(TGR32_GradientStyle, style);
    QFETCH(QSize, size);
    QCOMPARE(TGR32_Gradient::PatternSize(style), size);
    TGR32_Gradient gradient;
    gradient.setStyle(style);
    gradient.Draw();
    QCOMPARE(gradient.Bitmap().size(), size);
    QCOMPARE(gradient.Bitmap().format(), QImage::Format_ARGB32_Premultiplied);
}

void TestGradient::patternPixels_data()
{
    QTest::addColumn<TGR32_GradientStyle>("style");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("index");
    QTest::newRow("radial centre, corner is 255") << gsRadialC << QPoint(0, 0) << 255;
    QTest::newRow("radial centre, pixel 180") << gsRadialC << QPoint(180, 180) << 0;
    // The circle has an even width, so there is no single centre pixel. Columns and rows 180 and
    // 181 both count as distance 0, and the two halves mirror each other.
    QTest::newRow("radial centre, pixel 181 mirrors 180") << gsRadialC << QPoint(181, 181) << 0;
    QTest::newRow("radial centre, edge middle") << gsRadialC << QPoint(0, 180) << 180;
    QTest::newRow("radial centre, last corner") << gsRadialC << QPoint(361, 361) << 255;
    QTest::newRow("radial top, top middle") << gsRadialT << QPoint(180, 0) << 0;
    QTest::newRow("radial top, bottom corner") << gsRadialT << QPoint(361, 180) << 255;
    QTest::newRow("radial bottom, bottom middle") << gsRadialB << QPoint(181, 180) << 0;
    QTest::newRow("radial left, left middle") << gsRadialL << QPoint(0, 181) << 0;
    QTest::newRow("radial right, right middle") << gsRadialR << QPoint(180, 180) << 0;
    QTest::newRow("radial top-left, 3-4-5") << gsRadialTL << QPoint(30, 40) << 50;
    QTest::newRow("radial top-left, far corner 254.56") << gsRadialTL << QPoint(180, 180) << 255;
    QTest::newRow("radial top-right, its corner") << gsRadialTR << QPoint(180, 0) << 0;
    QTest::newRow("radial bottom-left, its corner") << gsRadialBL << QPoint(0, 180) << 0;
    QTest::newRow("radial bottom-right, 3-4-5") << gsRadialBR << QPoint(150, 140) << 50;
    QTest::newRow("linear H") << gsLinearH << QPoint(77, 0) << 77;
    QTest::newRow("linear V") << gsLinearV << QPoint(0, 201) << 201;
    QTest::newRow("reflected H top") << gsReflectedH << QPoint(0, 0) << 255;
    QTest::newRow("reflected H 255") << gsReflectedH << QPoint(0, 255) << 0;
    QTest::newRow("reflected H 256") << gsReflectedH << QPoint(0, 256) << 0;
    QTest::newRow("reflected H bottom") << gsReflectedH << QPoint(0, 511) << 255;
    // Past the middle the index counts up again from 0, so column 300 gives 300 - 256 = 44.
    // Columns 255 and 256 would both give 0, as the reflected H rows show.
    QTest::newRow("reflected V 300") << gsReflectedV << QPoint(300, 0) << 44;
    QTest::newRow("diagonal LF far corner") << gsDiagonalLF << QPoint(127, 128) << 255;
    // These three corners fit the index 127 - x + y: 127 at the top-left, 127 - 127 = 0 at the
    // top-right and 127 + 128 = 255 at the bottom-left.
    QTest::newRow("diagonal LB top-left") << gsDiagonalLB << QPoint(0, 0) << 127;
    QTest::newRow("diagonal LB top-right") << gsDiagonalLB << QPoint(127, 0) << 0;
    QTest::newRow("diagonal LB bottom-left") << gsDiagonalLB << QPoint(0, 128) << 255;
    QTest::newRow("diagonal RF") << gsDiagonalRF << QPoint(10, 20) << 225;
    QTest::newRow("diagonal RB") << gsDiagonalRB << QPoint(10, 200) << 190;
    // The upper half counts down from the corner, 255 - 10 - 20 = 225, and the lower half uses the
    // distance between the coordinates, 200 - 10 = 190. The arrow U rows give the same indices
    // with x and y exchanged.
    QTest::newRow("arrow L upper half") << gsArrowL << QPoint(10, 20) << 225;
    QTest::newRow("arrow L lower half") << gsArrowL << QPoint(10, 200) << 190;
    QTest::newRow("arrow R upper half") << gsArrowR << QPoint(10, 20) << 117;
    QTest::newRow("arrow R lower half") << gsArrowR << QPoint(10, 200) << 82;
    QTest::newRow("arrow U left half") << gsArrowU << QPoint(20, 10) << 225;
    QTest::newRow("arrow U right half") << gsArrowU << QPoint(200, 10) << 190;
    QTest::newRow("arrow D left half") << gsArrowD << QPoint(20, 10) << 117;
    QTest::newRow("arrow D right half") << gsArrowD << QPoint(200, 10) << 82;
    // Each quadrant has its own formula, so one pixel is taken from each. For example, the
    // bottom-right pixel gives 200 + 210 - 255 = 155, while the top-right one gives 200 - 10 =
    // 190.
    QTest::newRow("diamond top-left") << gsDiamond << QPoint(0, 0) << 255;
    QTest::newRow("diamond top-right") << gsDiamond << QPoint(200, 10) << 190;
    QTest::newRow("diamond bottom-left") << gsDiamond << QPoint(10, 200) << 190;
    QTest::newRow("diamond bottom-right") << gsDiamond << QPoint(200, 210) << 155;
    QTest::newRow("butterfly top-left") << gsButterfly << QPoint(0, 0) << 128;
    QTest::newRow("butterfly top-right") << gsButterfly << QPoint(200, 10) << 173;
    QTest::newRow("butterfly bottom-left") << gsButterfly << QPoint(10, 200) << 82;
    QTest::newRow("butterfly bottom-right") << gsButterfly << QPoint(200, 210) << 138;
}

// PatternIndex() is checked directly and then through a drawn bitmap. The black-to-white ramp
// makes the second check readable, since the grey level in the bitmap is the index itself.
void TestGradient::patternPixels()
{
    QFETCH(TGR32_GradientStyle, style);
    QFETCH(QPoint, pixel);
    QFETCH(int, index);
    QCOMPARE(TGR32_Gradient::PatternIndex(style, pixel.x(), pixel.y()), index);
    TGR32_Gradient gradient;
    gradient.setColor1(0xFF000000u);
    gradient.setColor2(0xFFFFFFFFu);
    gradient.setStyle(style);
    gradient.Draw();
    // Black to white with no shift or rotation: entry i is grey i.
    QCOMPARE(gradient.Bitmap().pixel(pixel), qRgb(index, index, index));
}

// The 512-row pattern is stretched over 1000 rows, sampling at pixel centres. Row 499 maps to
// 499.5 * 0.512 = 255.7 and row 500 to 256.3, the two middle source rows that both hold index 0,
// so the middle stays symmetrical.
void TestGradient::reflectedOverTallRectangle_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<uint>("expected");
    // Ends show ramp[255] (colour 2), the middle ramp[0] (colour 1).
    QTest::newRow("top edge") << 0 << 0xFF0000FFu;
    QTest::newRow("bottom edge") << 999 << 0xFF0000FFu;
    QTest::newRow("middle, row 499") << 499 << 0xFFFF0000u;
    QTest::newRow("middle, row 500") << 500 << 0xFFFF0000u;
}

void TestGradient::reflectedOverTallRectangle()
{
    QFETCH(int, y);
    QFETCH(uint, expected);
    TGR32_Gradient gradient;
    gradient.setColor1(0xFFFF0000u);
    gradient.setColor2(0xFF0000FFu);
    gradient.setStyle(gsReflectedH);
    // The destination starts as a null image, so Draw() has to create it with the right size and
    // format.
    QImage dest;
    gradient.Draw(dest, QRect(0, 0, 40, 1000));
    QCOMPARE(dest.size(), QSize(40, 1000));
    QCOMPARE(dest.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(dest.pixel(0, y), QRgb(expected));
    QCOMPARE(dest.pixel(39, y), QRgb(expected));
}

// The image always starts at the origin, and an offset widens it instead of shifting it. A left
// edge of 10 with width 100 ends at 110 and grows by 10 to 120. A top of -5 with height 20 ends at
// 15 and grows by 5 to 20.
void TestGradient::drawNormalisesRectangle_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("size");
    QTest::newRow("origin at 0") << QRect(0, 0, 2122, 1179) << QSize(2122, 1179);
    QTest::newRow("left 10 grows the right by 10") << QRect(10, 0, 100, 20) << QSize(120, 20);
    QTest::newRow("top -5 grows the bottom by 5") << QRect(0, -5, 30, 20) << QSize(30, 20);
    // A default QSize is invalid, which the checking slot reads as "the result must be a null
    // image".
    QTest::newRow("empty rectangle") << QRect(0, 0, 0, 20) << QSize();
}

void TestGradient::drawNormalisesRectangle()
{
    QFETCH(QRect, rect);
    QFETCH(QSize, size);
    TGR32_Gradient gradient;
    // The image starts as a valid 5 x 5 one, so the empty-rectangle row proves that Draw() clears
    // an old image and doesn't merely leave a null one alone.
    QImage dest(5, 5, QImage::Format_ARGB32_Premultiplied);
    gradient.Draw(dest, rect);
    if (size.isValid()) {
        QCOMPARE(dest.size(), size);
    } else {
        QVERIFY(dest.isNull());
    }
}

void TestGradient::stretchSamplesPixelCentres()
{
    // Linear H (256 columns) over 512 pixels: every ramp entry is two pixels wide.
    TGR32_Gradient gradient;
    gradient.setColor1(0xFF000000u);
    gradient.setColor2(0xFFFFFFFFu);
    gradient.setStyle(gsLinearH);
    QImage dest;
    gradient.Draw(dest, QRect(0, 0, 512, 3));
    // Sampling at pixel centres maps column x to (x + 0.5) / 2. Column 1 gives 0.75, still source
    // column 0, and column 2 gives 1.25, source column 1.
    QCOMPARE(dest.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(dest.pixel(1, 1), qRgb(0, 0, 0));
    QCOMPARE(dest.pixel(2, 2), qRgb(1, 1, 1));
    QCOMPARE(dest.pixel(511, 2), qRgb(255, 255, 255));
    // Shrunk to 128 pixels: column x samples source column 2x + 1.
    gradient.Draw(dest, QRect(0, 0, 128, 1));
    QCOMPARE(dest.pixel(0, 0), qRgb(1, 1, 1));
    QCOMPARE(dest.pixel(127, 0), qRgb(255, 255, 255));
}

// The linear types step from the first pixel but divide by the run length plus one, so colour 2 is
// not reached. With a run of 100, the last pixel is at 99/101: 255 * 99 / 101 = 249 (0xF9), 200 *
// 99 / 101 = 196 (0xC4) and 100 * 99 / 101 = 98 (0x62).
void TestGradient::filler_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<uint>("color1");
    QTest::addColumn<uint>("color2");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<uint>("expected");

    const QRectF wide(20, 5, 100, 40);
    QTest::newRow("horizontal, first column is colour 1")
        << int(gtHorisontal) << wide << 0xFF000000u << 0xFFFFC864u << QPoint(20, 9) << 0xFF000000u;
    QTest::newRow("horizontal, 100-pixel run ends at 99/101")
        << int(gtHorisontal) << wide << 0xFF000000u << 0xFFFFC864u << QPoint(119, 30) << 0xFFF9C462u;
    // The change is -255 * 99 / 101 = -249.95, which must be cut to -249 and leave 6. Rounding
    // down would leave 5.
    QTest::newRow("horizontal, falling channels truncate towards zero")
        << int(gtHorisontal) << wide << 0xFFFFFFFFu << 0xFF000000u << QPoint(119, 30) << 0xFF060606u;
    // Column 70 is 50 steps from 20, the integer part of 20.75, so the grey is 255 * 50 / 101 =
    // 126 (0x7E). Rounding the edge to 21 would make it 49 steps and a darker grey.
    QTest::newRow("horizontal, fractional left uses its integer part")
        << int(gtHorisontal) << QRectF(20.75, 5, 100, 40) << 0xFF000000u << 0xFFFFFFFFu << QPoint(70, 9)
        << 0xFF7E7E7Eu;
    QTest::newRow("vertical, first row is colour 1")
        << int(gtVertical) << QRectF(0, 10, 50, 100) << 0xFF000000u << 0xFFFFC864u << QPoint(3, 10)
        << 0xFF000000u;
    QTest::newRow("vertical, last row at 99/101") << int(gtVertical) << QRectF(0, 10, 50, 100) << 0xFF000000u
                                                  << 0xFFFFC864u << QPoint(40, 109) << 0xFFF9C462u;
    QTest::newRow("radial, centre is colour 1") << int(gtRadial) << QRectF(0, 0, 100, 100) << 0xFF102030u
                                                << 0xFFFFFFFFu << QPoint(50, 50) << 0xFF102030u;
    // Here t is the distance scaled to 0..255: 25 * 255 / 50 = 127 after truncation. The colour
    // then divides by 256, 255 * 127 / 256 = 126 (0x7E), which is also why t = 255 at the edge
    // gives only 254.
    QTest::newRow("radial, half radius: t = 127") << int(gtRadial) << QRectF(0, 0, 100, 100) << 0xFF000000u
                                                  << 0xFFFFFFFFu << QPoint(75, 50) << 0xFF7E7E7Eu;
    // Each axis is scaled and truncated before the distance is taken: both give 127, and the root
    // of 127² + 127² is 179.6, rounded to 180. The colour is 255 * 180 / 256 = 179 (0xB3). Scaling
    // the true distance in one step would not give 179.6.
    QTest::newRow("radial, diagonal: t = round(179.6)")
        << int(gtRadial) << QRectF(0, 0, 100, 100) << 0xFF000000u << 0xFFFFFFFFu << QPoint(75, 75)
        << 0xFFB3B3B3u;
    QTest::newRow("radial, edge never quite reaches colour 2")
        << int(gtRadial) << QRectF(0, 0, 100, 100) << 0xFF000000u << 0xFFFFFFFFu << QPoint(100, 50)
        << 0xFFFEFEFEu;
    // The half-sizes are 100 and 20. Dividing by 100 puts the pixel 50 columns from the centre at
    // t = 127; dividing by 20 would already put it past the outer colour.
    QTest::newRow("radial, wide ellipse uses the larger half-size")
        << int(gtRadial) << QRectF(0, 0, 200, 40) << 0xFF000000u << 0xFFFFFFFFu << QPoint(150, 20)
        << 0xFF7E7E7Eu;
    QTest::newRow("colours come out opaque")
        << int(gtHorisontal) << wide << 0x00000000u << 0x00FFC864u << QPoint(119, 30) << 0xFFF9C462u;
}

void TestGradient::filler()
{
    QFETCH(int, type);
    QFETCH(QRectF, rect);
    QFETCH(uint, color1);
    QFETCH(uint, color2);
    QFETCH(QPoint, pixel);
    QFETCH(uint, expected);
    TGradientPolygonFiller filler;
    filler.MyType = TGradientType(type);
    filler.Color1 = color1;
    filler.Color2 = color2;
    filler.setRect(rect);
    QCOMPARE(filler.ColorAt(pixel.x(), pixel.y()), TColor32(expected));
    // Pattern() takes its rectangle in the same coordinates as ColorAt(), so pixel (0, 0) of the
    // result is the colour at the rectangle's top-left corner.
    const QImage pattern = filler.Pattern(QRect(pixel, QSize(2, 2)));
    QCOMPARE(pattern.pixel(0, 0), QRgb(expected));
}

void TestGradient::fillerTinyShape_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("1.5 pixels across") << QRectF(10, 10, 1.5, 1.5);
    QTest::newRow("a single point") << QRectF(10, 10, 0, 0);
    QTest::newRow("a hair line") << QRectF(10, 10, 0.2, 30);
}

void TestGradient::fillerTinyShape()
{
    // The half-size is 0: no division by it; the centre keeps colour 1, a neighbour gets the outer colour.
    QFETCH(QRectF, rect);
    TGradientPolygonFiller filler;
    filler.MyType = gtRadial;
    filler.Color1 = 0xFF000000u;
    filler.Color2 = 0xFFFFFFFFu;
    filler.setRect(rect);
    const int cx = int((rect.left() + rect.right()) / 2);
    const int cy = int((rect.top() + rect.bottom()) / 2);
    // The hair line is 30 high, so its larger half-size is 15 and not 0. A neighbour of its centre
    // is then only a fifteenth of the way out, and the outer-colour check below would not hold for
    // it.
    if (rect.height() < 2) {
        QCOMPARE(filler.ColorAt(cx, cy), TColor32(0xFF000000u));
        QCOMPARE(filler.ColorAt(cx + 1, cy), TColor32(0xFFFEFEFEu));
    }
    const QImage pattern = filler.Pattern(QRect(0, 0, 40, 40));
    QCOMPARE(pattern.size(), QSize(40, 40));
    // Far pixels stop at the outer colour instead of running off the distance table.
    QCOMPARE(pattern.pixel(0, 0), qRgb(254, 254, 254));
}

void TestGradient::fillLineCombinesByCoverage()
{
    TGradientPolygonFiller filler;
    filler.MyType = gtVertical;
    // Both colours are equal, so the gradient contributes the same blue everywhere and the results
    // depend on coverage and combine mode alone.
    filler.Color1 = 0xFF0000FFu;
    filler.Color2 = 0xFF0000FFu;
    filler.setRect(QRectF(0, 0, 10, 10));
    const quint8 coverage[4] = {255, 0, 128, 255};

    QRgb merged[4] = {0, 0, 0, 0xFF00FF00u};
    filler.CombineMode = cmMerge;
    filler.FillLine(merged, 0, 3, 4, coverage);
    // Merging leaves the destination alone at coverage 0 and replaces it at 255, even where opaque
    // green was there before, as the fourth pixel shows.
    QCOMPARE(merged[0], QRgb(0xFF0000FFu));
    QCOMPARE(merged[1], QRgb(0u));
    // Half coverage over transparent: premultiplied blue at alpha 128.
    QCOMPARE(merged[2], QRgb(0x80000080u));
    QCOMPARE(merged[3], QRgb(0xFF0000FFu));

    QRgb blended[3] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    filler.CombineMode = cmBlend;
    filler.FillLine(blended, 0, 3, 3, coverage);
    QCOMPARE(blended[0], QRgb(0xFF0000FFu));
    QCOMPARE(blended[1], QRgb(0xFF00FF00u));
    // Blue gets 128 and green keeps 255 - 128 = 127 (0x7F), while alpha stays at 255. The
    // destination was opaque, so blending must not make it translucent.
    QCOMPARE(blended[2], QRgb(0xFF007F80u));
}

void TestGradient::patternAsBrushKeepsColours()
{
    // Used as a texture brush anchored at the bounding box, the pattern paints the filler's exact colours.
    TGradientPolygonFiller filler;
    filler.MyType = gtHorisontal;
    filler.Color1 = 0xFF000000u;
    filler.Color2 = 0xFFFFC864u;
    filler.setRect(QRectF(20, 5, 100, 40));
    const QRect box(20, 5, 100, 40);
    QBrush brush(filler.Pattern(box));
    // A texture brush is anchored at the painter's origin by default. Without this shift, pattern
    // pixel (0, 0) would not land on (20, 5) and the gradient would start at the wrong column.
    brush.setTransform(QTransform::fromTranslate(box.x(), box.y()));
    QImage canvas(160, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    {
        // The inner scope ends the painter before the canvas is read. The box lies on whole
        // pixels, so antialiasing leaves its border fully covered, and having no pen keeps an
        // outline from painting over the edge colours.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawRect(box);
    }
    QCOMPARE(canvas.pixel(20, 20), qRgb(0, 0, 0));
    QCOMPARE(canvas.pixel(119, 20), QRgb(0xFFF9C462u));
    QCOMPARE(canvas.pixel(70, 44), filler.ColorAt(70, 44));
    // The box covers columns 20 to 119, so column 120 must still be transparent.
    QCOMPARE(canvas.pixel(120, 20), QRgb(0u));
}

QTEST_GUILESS_MAIN(TestGradient)
#include "test_gradient.moc"
