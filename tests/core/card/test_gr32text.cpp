// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/gr32text.h"

#include "card/gradient.h"
#include "card/softshadow.h"

#include "layertesthelpers.h"

#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// Fonts the tests rely on come from fonts-liberation and fonts-dejavu-core.
const QString kSans = QStringLiteral("Liberation Sans");
const QString kDejaVu = QStringLiteral("DejaVu Sans");

int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// Sum of coverage along a row, in pixels.
double rowCoverage(const QImage &image, int y)
{
    double sum = 0;
    for (int x = 0; x < image.width(); ++x)
        sum += qAlpha(image.pixel(x, y)) / 255.0;
    return sum;
}

// Sum of the premultiplied red channel along a row, in pixels of full white.
double rowRed(const QImage &image, int y)
{
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
    double sum = 0;
    for (int x = 0; x < premultiplied.width(); ++x)
        sum += qRed(line[x]) / 255.0;
    return sum;
}

// Sub-pixel position of the first ink edge met walking right along a row.
double leftEdge(const QImage &image, int y)
{
    for (int x = 0; x < image.width(); ++x) {
        const int a = alphaAt(image, x, y);
        if (a > 0)
            return x + 1.0 - a / 255.0;
    }
    return -1;
}

// A plain white text without contour, in the sans font the tests install.
void plain(TGR32_Text &text, const QString &lines, double height)
{
    text.setFontName(kSans);
    text.setFontHeight(height);
    text.setContureEnable(false);
    text.setFillSolid(0xFFFFFFFF);
    text.setText(lines);
}

QImage render(TGR32_Text &text, QSize size, const QRectF &rect)
{
    QImage buffer(size, QImage::Format_ARGB32_Premultiplied);
    text.Draw(buffer, rect);
    return buffer;
}

} // namespace

class TestGR32Text : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void defaults();
    void fontHeightCap_data();
    void fontHeightCap();
    void fontNameFallback_data();
    void fontNameFallback();
    void missingFontRendersWithArialSubstitute();
    void textSplitsIntoLines_data();
    void textSplitsIntoLines();

    void secondLineFollowsSpacing_data();
    void secondLineFollowsSpacing();
    void callSizeAddsLineGaps();
    void fullSizeAddsContourAndOnePixel_data();
    void fullSizeAddsContourAndOnePixel();
    void verticalAlignment_data();
    void verticalAlignment();
    void horizontalAlignment_data();
    void horizontalAlignment();
    void rotationTurnsBlockCounterClockwise();
    void fontScaleStretchesInk();

    void contourShowsHalfOutside_data();
    void contourShowsHalfOutside();
    void solidFillColour();
    void gradientFillFollowsBufferGradient();
    void textureTilesFromTopLeft_data();
    void textureTilesFromTopLeft();
    void missingTextureFillsSolid();
    void emptyTextClearsBuffer();

    void shadowGrowsBitmap_data();
    void shadowGrowsBitmap();
    void shadowLiesBelowRight();
    void blurKeepsWithinRadius();

    void assignLeavesScaleSkewAndSpacing();
    void adaptiveFontHeight_data();
    void adaptiveFontHeight();
    void adaptiveRectFitsText();
};

void TestGR32Text::initTestCase()
{
    QVERIFY2(QFontInfo(QFont(kSans)).family() == kSans, "fonts-liberation is not installed");
    QVERIFY2(QFontInfo(QFont(kDejaVu)).family() == kDejaVu, "fonts-dejavu-core is not installed");
}

void TestGR32Text::defaults()
{
    TGR32_Text text;
    QCOMPARE(text.FontName(), QStringLiteral("Arial"));
    QCOMPARE(text.FontHeight(), 96.0);
    QCOMPARE(text.FontScale(), QPointF(1, 1));
    QCOMPARE(text.CoreHAlign(), tahCenter);
    QCOMPARE(text.CoreVAlign(), tavCenter);
    QCOMPARE(text.FillMode(), tfmSolid);
    QCOMPARE(text.FillSolid(), TColor32(0xFFFFFFFF));
    QVERIFY(text.ContureEnable());
    QCOMPARE(text.ContureLength(), 3.0);
    QCOMPARE(text.ContureColor(), TColor32(0xFF000000));
    QVERIFY(!text.ShadowEnable());
    QCOMPARE(text.Text(), QStringLiteral("New Text"));
    QCOMPARE(text.Lines(), QStringList{QStringLiteral("New Text")});
    QCOMPARE(text.TextureScale(), 15);
    QCOMPARE(text.LineSpacing(), 0.0);
}

void TestGR32Text::fontHeightCap_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("stored");
    QTest::newRow("5000 is capped") << 5000.0 << 2999.0;
    QTest::newRow("just above the cap") << 2999.5 << 2999.0;
    QTest::newRow("the cap itself") << 2999.0 << 2999.0;
    QTest::newRow("below the cap") << 2998.0 << 2998.0;
}

void TestGR32Text::fontHeightCap()
{
    QFETCH(double, requested);
    QFETCH(double, stored);
    TGR32_Text text;
    text.setFontHeight(requested);
    QCOMPARE(text.FontHeight(), stored);
}

void TestGR32Text::fontNameFallback_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("stored");
    QTest::newRow("missing venecia") << QStringLiteral("venecia") << QStringLiteral("Majestic");
    QTest::newRow("venecia in capitals") << QStringLiteral("VENECIA") << QStringLiteral("Majestic");
    QTest::newRow("missing elzevir") << QStringLiteral("Elzevir") << QStringLiteral("Jikharev");
    QTest::newRow("any other missing font") << QStringLiteral("No Such Font Xyz") << QStringLiteral("Arial");
    QTest::newRow("empty name") << QString() << QStringLiteral("Arial");
    QTest::newRow("installed font kept") << kDejaVu << kDejaVu;
    QTest::newRow("installed serif kept")
        << QStringLiteral("Liberation Serif") << QStringLiteral("Liberation Serif");
    QTest::newRow("Arial kept") << QStringLiteral("Arial") << QStringLiteral("Arial");
}

void TestGR32Text::fontNameFallback()
{
    QFETCH(QString, requested);
    QFETCH(QString, stored);
    TGR32_Text text;
    text.setFontName(kDejaVu);
    text.setFontName(requested);
    QCOMPARE(text.FontName(), stored);
}

void TestGR32Text::missingFontRendersWithArialSubstitute()
{
    TGR32_Text missing;
    missing.setFontName(QStringLiteral("No Such Font Xyz"));
    missing.setText(QStringLiteral("Quick Brown"));
    TGR32_Text substitute;
    substitute.setFontName(kSans);
    substitute.setText(QStringLiteral("Quick Brown"));
    TGR32_Text other;
    other.setFontName(kDejaVu);
    other.setText(QStringLiteral("Quick Brown"));

    QCOMPARE(missing.FontName(), QStringLiteral("Arial"));
    QCOMPARE(missing.CallSize(true), substitute.CallSize(true));
    QVERIFY(missing.CallSize(true) != other.CallSize(true));
}

void TestGR32Text::textSplitsIntoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one line") << QStringLiteral("New Text") << QStringList{QStringLiteral("New Text")};
    QTest::newRow("line feed") << QStringLiteral("New\nText")
                               << QStringList{QStringLiteral("New"), QStringLiteral("Text")};
    QTest::newRow("carriage return and line feed")
        << QStringLiteral("New\r\nText") << QStringList{QStringLiteral("New"), QStringLiteral("Text")};
    QTest::newRow("empty line inside")
        << QStringLiteral("a\n\nb") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("final line break") << QStringLiteral("a\n") << QStringList{QStringLiteral("a")};
    QTest::newRow("empty text is one blank") << QString() << QStringList{QStringLiteral(" ")};
}

void TestGR32Text::textSplitsIntoLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    TGR32_Text t;
    t.setText(text);
    QCOMPARE(t.Text(), text);
    QCOMPARE(t.Lines(), lines);
}

void TestGR32Text::secondLineFollowsSpacing_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<bool>("descender");
    // The first line's ink starts at the top; the second line's cap top lies at (descent of line 1)
    // + q + q × spacing, because its baseline is that far below the first baseline and both lines
    // rise by the same cap height.
    QTest::newRow("spacing -0.3 at height 72") << QStringLiteral("H\nH") << 72.0 << -0.3 << false;
    QTest::newRow("no extra spacing at height 72") << QStringLiteral("H\nH") << 72.0 << 0.0 << false;
    QTest::newRow("spacing 0.5 at height 40") << QStringLiteral("H\nH") << 40.0 << 0.5 << false;
    QTest::newRow("descender of line 1 at height 72") << QStringLiteral("Hg\nH") << 72.0 << -0.3 << true;
}

void TestGR32Text::secondLineFollowsSpacing()
{
    QFETCH(QString, lines);
    QFETCH(double, height);
    QFETCH(double, spacing);
    QFETCH(bool, descender);

    TGR32_Text text;
    plain(text, lines, height);
    text.setLineSpacing(spacing);
    text.setCoreHAlign(tahLeft);
    text.setCoreVAlign(tavTop);

    // The descent of line 1: how far 'g' hangs below the bottom of 'H', which sits on the baseline.
    double descent = 0;
    if (descender) {
        TGR32_Text first;
        plain(first, lines.section(QLatin1Char('\n'), 0, 0), height);
        TGR32_Text h;
        plain(h, QStringLiteral("H"), height);
        descent = first.CallSize(true).height() - h.CallSize(true).height();
        QVERIFY(descent > height * 0.15);
    }

    const QSizeF size = text.FullSize(true);
    const QImage image = render(text, QSize(std::ceil(size.width()) + 20, std::ceil(size.height()) + 20),
                                QRectF(10, 10, size.width(), size.height()));
    const double expectedTop = 10 + descent + height + height * spacing;

    // A column through the left stem of the second H.
    const int probeRow = int(expectedTop) + 5;
    int stem = -1;
    for (int x = 0; x < image.width(); ++x)
        if (alphaAt(image, x, probeRow) == 255) {
            stem = x + 1;
            break;
        }
    QVERIFY(stem > 0);
    QCOMPARE(alphaAt(image, stem, 10), 255); // first line starts on the top edge
    QCOMPARE(alphaAt(image, stem, 9), 0);

    // Coverage of the rows about the edge of the second H gives the edge to a fraction of a pixel.
    // (Line 1 may end within a pixel of that edge, so only rows from the edge's own row down count.)
    double covered = 0;
    const int from = int(expectedTop);
    for (int y = from; y < from + 3; ++y)
        covered += alphaAt(image, stem, y) / 255.0;
    const double measuredTop = from + 3 - covered;
    QVERIFY2(std::abs(measuredTop - expectedTop) < 0.05,
             qPrintable(QStringLiteral("second line top %1, expected %2").arg(measuredTop).arg(expectedTop)));
}

void TestGR32Text::callSizeAddsLineGaps()
{
    TGR32_Text one;
    plain(one, QStringLiteral("Hg"), 72);
    TGR32_Text two;
    plain(two, QStringLiteral("Hg\nHg"), 72);
    two.setLineSpacing(-0.3);
    TGR32_Text three;
    plain(three, QStringLiteral("Hg\nHg\nHgHg"), 72);
    three.setLineSpacing(-0.3);

    const QSizeF a = one.CallSize(true);
    const QSizeF b = two.CallSize(true);
    const QSizeF c = three.CallSize(true);
    // Every further line adds the gap, one line height and its own descent.
    TGR32_Text h;
    plain(h, QStringLiteral("H"), 72);
    const double gDescent = a.height() - h.CallSize(true).height();
    QVERIFY(gDescent > 10);
    QVERIFY(std::abs(b.height() - (a.height() + 72 - 21.6 + gDescent)) < 1e-6);
    QVERIFY(std::abs(c.height() - (b.height() + 72 - 21.6 + gDescent)) < 1e-6);
    QCOMPARE(b.width(), a.width());
    QVERIFY(c.width() > 1.9 * a.width());
}

void TestGR32Text::fullSizeAddsContourAndOnePixel_data()
{
    QTest::addColumn<bool>("contour");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<double>("extra");
    QTest::newRow("no contour") << false << 100.0 << 3.0 << 1.0 << 1.0;
    QTest::newRow("length 3 at 100") << true << 100.0 << 3.0 << 1.0 << 4.0;
    QTest::newRow("length 5 at 72") << true << 72.0 << 5.0 << 1.0 << 4.6;
    QTest::newRow("length 3 at 100 stretched twice") << true << 100.0 << 3.0 << 2.0 << 7.0;
}

void TestGR32Text::fullSizeAddsContourAndOnePixel()
{
    QFETCH(bool, contour);
    QFETCH(double, height);
    QFETCH(double, length);
    QFETCH(double, scaleY);
    QFETCH(double, extra);
    TGR32_Text text;
    plain(text, QStringLiteral("New\nText"), height);
    text.setContureEnable(contour);
    text.setContureLength(length);
    text.setFontScale(QPointF(1, scaleY));
    const QSizeF call = text.CallSize(true);
    const QSizeF full = text.FullSize(true);
    QVERIFY(std::abs(full.width() - call.width() - extra) < 1e-9);
    QVERIFY(std::abs(full.height() - call.height() - extra) < 1e-9);
}

void TestGR32Text::verticalAlignment_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("edge");
    QTest::newRow("top puts the first ink on the top edge") << int(tavTop) << QStringLiteral("top");
    QTest::newRow("bottom puts the last descent on the bottom edge")
        << int(tavBottom) << QStringLiteral("bottom");
    QTest::newRow("centre splits the free space") << int(tavCenter) << QStringLiteral("centre");
}

void TestGR32Text::verticalAlignment()
{
    QFETCH(int, align);
    QFETCH(QString, edge);
    TGR32_Text text;
    plain(text, QStringLiteral("Hg\nHg"), 72);
    text.setLineSpacing(-0.3);
    text.setCoreVAlign(TGR32_TextVAlign(align));
    const double P = text.CallSize(true).height();
    const QRectF rect(0, 40, 300, 260); // bottom edge at 300
    const QImage image = render(text, QSize(300, 340), rect);
    const Ink ink = inkBounds(image);
    QVERIFY(!ink.empty());
    if (edge == QLatin1StringView("top")) {
        QCOMPARE(ink.top, 40);
    } else if (edge == QLatin1StringView("bottom")) {
        // The lowest ink touches row 299 and nothing reaches row 300.
        QCOMPARE(ink.bottom, 299);
        QVERIFY(std::abs(ink.top - (300 - P)) <= 1);
    } else {
        const double top = 170 - P / 2;
        QCOMPARE(ink.top, int(std::floor(top)));
        QCOMPARE(ink.bottom, int(std::ceil(top + P)) - 1);
    }
}

void TestGR32Text::horizontalAlignment_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<double>("fraction"); // of the free width left of the short line's ink
    QTest::newRow("left") << int(tahLeft) << 0.0;
    QTest::newRow("centre") << int(tahCenter) << 0.5;
    QTest::newRow("right") << int(tahRight) << 1.0;
}

void TestGR32Text::horizontalAlignment()
{
    QFETCH(int, align);
    QFETCH(double, fraction);
    // Line 1 is one "H", line 2 four. Each line's ink box is placed in the rectangle, so the short line's
    // ink starts at L + fraction × (R − L − its width), whatever the glyph's side bearing.
    TGR32_Text one;
    plain(one, QStringLiteral("H"), 60);
    const double w = one.CallSize(true).width();

    TGR32_Text text;
    plain(text, QStringLiteral("H\nHHHH"), 60);
    text.setCoreHAlign(TGR32_TextHAlign(align));
    text.setCoreVAlign(tavTop);
    const QImage image = render(text, QSize(440, 200), QRectF(20, 0, 400, 200));

    const double expected = 20 + fraction * (400 - w);
    const double measured = leftEdge(image, 30);
    QVERIFY2(std::abs(measured - expected) < 0.05,
             qPrintable(QStringLiteral("left edge %1, expected %2").arg(measured).arg(expected)));
    // The long line fills the rectangle's width exactly when it is as wide as the rectangle.
    TGR32_Text full;
    plain(full, QStringLiteral("HHHH"), 60);
    full.setCoreHAlign(TGR32_TextHAlign(align));
    const QSizeF size = full.CallSize(true);
    const QImage tight =
        render(full, QSize(std::ceil(size.width()) + 40, 100), QRectF(20, 0, size.width(), 100));
    const Ink ink = inkBounds(tight);
    QCOMPARE(ink.left, 20);
    QCOMPARE(ink.right, int(std::ceil(20 + size.width())) - 1);
}

void TestGR32Text::rotationTurnsBlockCounterClockwise()
{
    // A short line over a long one, in the top-left corner of a square about (200, 200). Turned 90°
    // counter-clockwise, the first line is on the left and the lines start at the bottom, so the
    // top-left quarter of the ink box stays empty.
    TGR32_Text text;
    plain(text, QStringLiteral("H\nHHHHH"), 40);
    text.setCoreHAlign(tahLeft);
    text.setCoreVAlign(tavTop);
    const QRectF rect(100, 100, 200, 200);
    const QImage straight = render(text, QSize(400, 400), rect);
    text.setCoreAngle(90);
    const QImage turned = render(text, QSize(400, 400), rect);

    const Ink a = inkBounds(straight);
    const Ink b = inkBounds(turned);
    // The ink box swaps its sides, and its centre turns about the rectangle's centre: an offset
    // (dx, dy) from it becomes (dy, -dx).
    QVERIFY(std::abs((b.right - b.left) - (a.bottom - a.top)) <= 2);
    QVERIFY(std::abs((b.bottom - b.top) - (a.right - a.left)) <= 2);
    const double dx = (a.left + a.right) / 2.0 - 200;
    const double dy = (a.top + a.bottom) / 2.0 - 200;
    QVERIFY(std::abs(dx) > 10 && std::abs(dy) > 10);
    QVERIFY(std::abs((b.left + b.right) / 2.0 - (200 + dy)) <= 1.5);
    QVERIFY(std::abs((b.top + b.bottom) / 2.0 - (200 - dx)) <= 1.5);

    const int midX = (b.left + b.right) / 2;
    const int midY = (b.top + b.bottom) / 2;
    const Ink topLeft = inkBounds(turned.copy(b.left, b.top, midX - b.left, midY - b.top));
    const Ink bottomLeft = inkBounds(turned.copy(b.left, midY, midX - b.left, b.bottom - midY));
    const Ink topRight = inkBounds(turned.copy(midX, b.top, b.right - midX, midY - b.top));
    QVERIFY(topLeft.empty());
    QVERIFY(!bottomLeft.empty());
    QVERIFY(!topRight.empty());
}

void TestGR32Text::fontScaleStretchesInk()
{
    TGR32_Text text;
    plain(text, QStringLiteral("New"), 80);
    const QSizeF base = text.CallSize(true);
    text.setFontScale(QPointF(2, 0.5));
    const QSizeF scaled = text.CallSize(true);
    const QSizeF unscaled = text.CallSize(false);
    QVERIFY(std::abs(scaled.width() - 2 * base.width()) < 1e-6);
    QVERIFY(std::abs(scaled.height() - 0.5 * base.height()) < 1e-6);
    QCOMPARE(unscaled, base);

    // Skew leans the tops to the right: the ink box widens by skew × ascent.
    text.setFontScale(QPointF(1, 1));
    TGR32_Text i;
    plain(i, QStringLiteral("I"), 80);
    const QSizeF upright = i.CallSize(true);
    i.setFontSkew(QPointF(0.5, 0));
    const QSizeF leaning = i.CallSize(true);
    QVERIFY(std::abs(leaning.width() - (upright.width() + 0.5 * upright.height())) < 0.01);
    QVERIFY(std::abs(leaning.height() - upright.height()) < 1e-6);
}

void TestGR32Text::contourShowsHalfOutside_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("outside"); // contour width shown beside each side of a stem
    QTest::newRow("length 3 on a 100-pixel line") << 100.0 << 3.0 << 1.5;
    QTest::newRow("length 6 on a 50-pixel line") << 50.0 << 6.0 << 1.5;
    QTest::newRow("length 10 on a 60-pixel line") << 60.0 << 10.0 << 3.0;
}

void TestGR32Text::contourShowsHalfOutside()
{
    QFETCH(double, height);
    QFETCH(double, length);
    QFETCH(double, outside);
    // An "I" is one upright stem: along a row through its middle the fill is the stem and the contour
    // shows as a black band on each side.
    TGR32_Text bare;
    plain(bare, QStringLiteral("I"), height);
    bare.setCoreHAlign(tahLeft);
    bare.setCoreVAlign(tavTop);
    TGR32_Text contoured;
    plain(contoured, QStringLiteral("I"), height);
    contoured.setCoreHAlign(tahLeft);
    contoured.setCoreVAlign(tavTop);
    contoured.setContureEnable(true);
    contoured.setContureLength(length);
    contoured.setContureColor(0xFF000000);

    const QRectF rect(20, 20, 200, 200);
    const QImage a = render(bare, QSize(240, 240), rect);
    const QImage b = render(contoured, QSize(240, 240), rect);
    const int row = 20 + int(height * 0.35);

    const double stem = rowCoverage(a, row);
    // The contoured line is moved by half the contour width, so its outer edge falls where the bare
    // stem's edge is.
    QVERIFY(std::abs(leftEdge(b, row) - leftEdge(a, row)) < 0.05);
    // White fill keeps the stem's width; black contour adds `outside` on either side.
    QVERIFY(std::abs(rowRed(b, row) - stem) < 0.05);
    QVERIFY(std::abs(rowCoverage(b, row) - stem - 2 * outside) < 0.05);
}

void TestGR32Text::solidFillColour()
{
    TGR32_Text text;
    plain(text, QString(QChar(0x25A0)), 100); // black square: a large area of fill
    text.setFontName(kDejaVu);
    text.setFillSolid(0xFF3366CC);
    const QImage image = render(text, QSize(200, 200), QRectF(0, 0, 200, 200));
    QCOMPARE(image.pixel(100, 100), QRgb(0xFF3366CC));
    QCOMPARE(image.pixel(0, 0), QRgb(0));
}

void TestGR32Text::gradientFillFollowsBufferGradient()
{
    TGR32_Text text;
    plain(text, QString(QChar(0x25A0)), 180);
    text.setFontName(kDejaVu);
    text.setFillMode(tfmGradient);
    text.FillGradient().setColor1(0xFFFF0000);
    text.FillGradient().setColor2(0xFF0000FF);
    text.FillGradient().setStyle(gsLinearV);
    const QImage image = render(text, QSize(300, 256), QRectF(0, 0, 300, 256));

    // The glyphs show the gradient drawn over the whole buffer, not over the glyph box.
    QImage expected;
    TGR32_Gradient gradient;
    gradient.Assign(text.FillGradient());
    gradient.Draw(expected, QRect(0, 0, 300, 256));
    const Ink ink = inkBounds(image, 254);
    QVERIFY(!ink.empty());
    for (int y : {ink.top + 2, (ink.top + ink.bottom) / 2, ink.bottom - 2}) {
        const int x = (ink.left + ink.right) / 2;
        QCOMPARE(image.pixel(x, y), expected.pixel(x, y));
    }
    QVERIFY(qRed(image.pixel(150, ink.top + 2)) > qRed(image.pixel(150, ink.bottom - 2)));
}

void TestGR32Text::textureTilesFromTopLeft_data()
{
    QTest::addColumn<QSize>("buffer");
    QTest::addColumn<int>("scale");
    QTest::addColumn<double>("glyphHeight");
    QTest::addColumn<int>("tileWidth");
    // The texture is 20 × 10. Wider than tall: tile height = round(buffer height / 100 × scale), width
    // follows the texture's proportions; taller than wide: tile width = round(buffer width / 100 × scale).
    QTest::newRow("wider than tall at 15 %") << QSize(400, 200) << 15 << 260.0 << 60;
    QTest::newRow("wider than tall at 30 %") << QSize(400, 200) << 30 << 260.0 << 120;
    QTest::newRow("taller than wide at 15 %") << QSize(200, 400) << 15 << 180.0 << 30;
}

void TestGR32Text::textureTilesFromTopLeft()
{
    QFETCH(QSize, buffer);
    QFETCH(int, scale);
    QFETCH(double, glyphHeight);
    QFETCH(int, tileWidth);
    // Left half red, right half blue: along a row the fill shows red and blue stripes half a tile wide,
    // counted from the buffer's left edge.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage texture(20, 10, QImage::Format_ARGB32);
    texture.fill(0xFFFF0000);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            texture.setPixel(x, y, 0xFF0000FF);
    const QString file = dir.filePath(QStringLiteral("stripes.png"));
    QVERIFY(texture.save(file));

    TGR32_Text text;
    plain(text, QString(QChar(0x25A0)), glyphHeight);
    text.setFontName(kDejaVu);
    text.setFillMode(tfmTexture);
    text.setTextureScale(scale);
    text.setFillTextureName(file);
    QCOMPARE(text.FillTexture().size(), QSize(20, 10));
    const QImage image = render(text, buffer, QRectF(QPointF(0, 0), QSizeF(buffer)));
    const Ink ink = inkBounds(image, 254);
    QVERIFY(ink.right - ink.left > 120);
    const int y = (ink.top + ink.bottom) / 2;
    const int half = tileWidth / 2;
    int red = 0, blue = 0;
    for (int x = ink.left + 2; x < ink.right - 2; ++x) {
        const int inTile = x % tileWidth;
        if (inTile >= 3 && inTile <= half - 4) {
            QCOMPARE(image.pixel(x, y), QRgb(0xFFFF0000));
            ++red;
        } else if (inTile >= half + 3 && inTile <= tileWidth - 4) {
            QCOMPARE(image.pixel(x, y), QRgb(0xFF0000FF));
            ++blue;
        }
    }
    QVERIFY(red > 10 && blue > 10);
}

void TestGR32Text::missingTextureFillsSolid()
{
    TGR32_Text text;
    plain(text, QString(QChar(0x25A0)), 100);
    text.setFontName(kDejaVu);
    text.setFillSolid(0xFF00FF00);
    text.setFillMode(tfmTexture);
    text.setFillTextureName(QStringLiteral("/nonexistent/texture.png"));
    QVERIFY(text.FillTexture().isNull());
    const QImage image = render(text, QSize(200, 200), QRectF(0, 0, 200, 200));
    QCOMPARE(image.pixel(100, 100), QRgb(0xFF00FF00));
}

void TestGR32Text::emptyTextClearsBuffer()
{
    const auto clearedPixels = [](const QImage &buffer) {
        int cleared = 0;
        for (int y = 0; y < buffer.height(); ++y) {
            for (int x = 0; x < buffer.width(); ++x)
                cleared += buffer.pixel(x, y) == 0u;
        }
        return cleared;
    };

    TGR32_Text text;
    text.setText(QString());
    QImage buffer(50, 40, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(0xFF123456);
    text.Draw(buffer, QRectF(0, 0, 50, 40));
    QCOMPARE(buffer.size(), QSize(50, 40));
    // Nothing of the opaque colour is left: all 50 x 40 pixels are fully transparent.
    QCOMPARE(clearedPixels(buffer), 50 * 40);
    QCOMPARE(text.CallSize(true), QSizeF(0, 0));

    // The same object draws a text into the buffer: its ink box sits in the rectangle's top-left corner and
    // is as large as the measured text...
    plain(text, QStringLiteral("HH"), 30);
    text.setCoreHAlign(tahLeft);
    text.setCoreVAlign(tavTop);
    const QSizeF size = text.CallSize(true);
    QVERIFY(size.width() > 10 && size.width() < 50 && size.height() > 10 && size.height() < 40);
    text.Draw(buffer, QRectF(0, 0, 50, 40));
    const Ink glyphs = inkBounds(buffer);
    QCOMPARE(glyphs.left, 0);
    QCOMPARE(glyphs.top, 0);
    QCOMPARE(glyphs.right, int(std::ceil(size.width())) - 1);
    QCOMPARE(glyphs.bottom, int(std::ceil(size.height())) - 1);

    // ...and once its text is emptied, drawing again leaves none of those glyphs.
    text.setText(QString());
    text.Draw(buffer, QRectF(0, 0, 50, 40));
    QCOMPARE(buffer.size(), QSize(50, 40));
    QCOMPARE(clearedPixels(buffer), 50 * 40);
}

void TestGR32Text::shadowGrowsBitmap_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("growth"); // offset + blur radius
    QTest::newRow("96 pixels: offset 3, radius 2") << 96.0 << 5;
    QTest::newRow("150 pixels: offset 5, radius 3") << 150.0 << 8;
    QTest::newRow("75 pixels: offset 2.5 and radius 1.5 round to even") << 75.0 << 4;
    QTest::newRow("20 pixels: offset 1, radius 0") << 20.0 << 1;
}

void TestGR32Text::shadowGrowsBitmap()
{
    QFETCH(double, height);
    QFETCH(int, growth);
    TGR32_Text text;
    plain(text, QStringLiteral("I"), height);
    text.setShadowEnable(true);
    const QImage image = render(text, QSize(120, 200), QRectF(0, 0, 120, 200));
    QCOMPARE(image.size(), QSize(120 + growth, 200 + growth));
}

void TestGR32Text::shadowLiesBelowRight()
{
    // Offset 3, blur radius 2 at a 96-pixel line: the shadow is the stem moved 3 pixels right and down
    // and blurred over 2 pixels each way.
    TGR32_Text bare;
    plain(bare, QStringLiteral("I"), 96);
    bare.setCoreHAlign(tahLeft);
    bare.setCoreVAlign(tavTop);
    TGR32_Text shadowed;
    plain(shadowed, QStringLiteral("I"), 96);
    shadowed.setCoreHAlign(tahLeft);
    shadowed.setCoreVAlign(tavTop);
    shadowed.setShadowEnable(true);

    const QRectF rect(10, 10, 100, 100);
    const QImage a = render(bare, QSize(120, 120), rect);
    const QImage b = render(shadowed, QSize(120, 120), rect);
    QCOMPARE(b.size(), QSize(125, 125));

    const int row = 40;
    const double left = leftEdge(a, row);
    const double right = left + rowCoverage(a, row);
    // The glyph itself keeps its place and its colour.
    const int inside = int(left) + 3;
    QCOMPARE(b.pixel(inside, row), a.pixel(inside, row));

    // Right of the stem: first well inside the moved stem (dark), then fading, then nothing.
    const int justRight = int(std::ceil(right));
    QVERIFY(alphaAt(b, justRight, row) > 240);
    QCOMPARE(b.pixel(justRight, row) & 0xFFFFFF, QRgb(0)); // black
    const int onMovedEdge = int(std::floor(right + 3));
    QVERIFY(alphaAt(b, onMovedEdge, row) > 60 && alphaAt(b, onMovedEdge, row) < 200);
    const int beyond = int(std::ceil(right + 3 + 2));
    QVERIFY(alphaAt(b, beyond, row) <= 1);

    // Left of the stem there is no shadow: the moved, blurred stem starts one pixel inside the glyph.
    QVERIFY(alphaAt(b, int(left) - 1, row) <= 1);
    // Below the glyph the shadow shows, above it not.
    const Ink glyph = inkBounds(a);
    QVERIFY(alphaAt(b, inside + 3, glyph.bottom + 1) > 200);
    QVERIFY(alphaAt(b, inside + 3, glyph.bottom + 6) <= 1);
    QVERIFY(alphaAt(b, inside, glyph.top - 1) <= 1);

    // The shadowed image comes back with every alpha raised by one: empty corners are not quite 0.
    QCOMPARE(alphaAt(b, 0, 0), 1);
    QCOMPARE(alphaAt(b, 124, 124), 1);
}

void TestGR32Text::blurKeepsWithinRadius()
{
    // A single opaque pixel spreads over exactly `radius` pixels each way and keeps its total weight.
    for (int radius : {1, 2, 3, 5, 9}) {
        const int size = 41;
        QByteArray plane(size * size, '\0');
        plane[20 * size + 20] = char(255);
        BoxBlurAlpha(plane, size, size, radius);
        int reach = 0;
        int total = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int v = quint8(plane[y * size + x]);
                total += v;
                if (v)
                    reach = std::max({reach, std::abs(x - 20), std::abs(y - 20)});
            }
        QVERIFY2(reach <= radius, qPrintable(QStringLiteral("radius %1 reached %2").arg(radius).arg(reach)));
        QVERIFY(total > 0);
    }
    // A wide opaque area stays opaque in its middle.
    QByteArray plane(30 * 30, char(255));
    BoxBlurAlpha(plane, 30, 30, 4);
    QCOMPARE(quint8(plane[15 * 30 + 15]), quint8(255));
}

void TestGR32Text::assignLeavesScaleSkewAndSpacing()
{
    TGR32_Text source;
    source.setFontName(kDejaVu);
    source.setFontHeight(50);
    source.setFontStyle(fsBold | fsItalic);
    source.setCoreAngle(30);
    source.setCoreHAlign(tahRight);
    source.setCoreVAlign(tavBottom);
    source.setFillMode(tfmGradient);
    source.setFillSolid(0xFF112233);
    source.FillGradient().setColor1(0xFF445566);
    source.setContureEnable(false);
    source.setContureLength(7);
    source.setContureColor(0xFF778899);
    source.setShadowEnable(true);
    source.setText(QStringLiteral("a\nb"));
    source.setFontScale(QPointF(2, 3));
    source.setFontSkew(QPointF(0.1, 0.2));
    source.setTextureScale(40);
    source.setLineSpacing(-0.3);

    TGR32_Text copy;
    copy.Assign(source);
    QCOMPARE(copy.FontName(), kDejaVu);
    QCOMPARE(copy.FontHeight(), 50.0);
    QCOMPARE(copy.FontStyle(), TFontStyles(fsBold | fsItalic));
    QCOMPARE(copy.CoreAngle(), 30.0);
    QCOMPARE(copy.CoreHAlign(), tahRight);
    QCOMPARE(copy.CoreVAlign(), tavBottom);
    QCOMPARE(copy.FillMode(), tfmGradient);
    QCOMPARE(copy.FillSolid(), TColor32(0xFF112233));
    QCOMPARE(copy.FillGradient().Color1(), TColor32(0xFF445566));
    QVERIFY(!copy.ContureEnable());
    QCOMPARE(copy.ContureLength(), 7.0);
    QCOMPARE(copy.ContureColor(), TColor32(0xFF778899));
    QVERIFY(copy.ShadowEnable());
    QCOMPARE(copy.Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(copy.FontScale(), QPointF(1, 1));
    QCOMPARE(copy.FontSkew(), QPointF(0, 0));
    QCOMPARE(copy.TextureScale(), 15);
    QCOMPARE(copy.LineSpacing(), 0.0);

    // A font that went through the fallback is copied as it stands.
    source.setFontName(QStringLiteral("venecia"));
    copy.Assign(source);
    QCOMPARE(copy.FontName(), QStringLiteral("Majestic"));
}

void TestGR32Text::adaptiveFontHeight_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("expected");
    QTest::newRow("72 by 1.5") << 72.0 << 1.5 << 108.0;
    QTest::newRow("75 by 0.5, tie rounds to even") << 75.0 << 0.5 << 38.0;
    QTest::newRow("73 by 0.5, tie rounds to even") << 73.0 << 0.5 << 36.0;
    QTest::newRow("capped") << 1000.0 << 4.0 << 2999.0;
}

void TestGR32Text::adaptiveFontHeight()
{
    QFETCH(double, height);
    QFETCH(double, scale);
    QFETCH(double, expected);
    TGR32_Text text;
    text.setFontHeight(height);
    text.AdaptiveFontHeight(scale);
    QCOMPARE(text.FontHeight(), expected);
}

void TestGR32Text::adaptiveRectFitsText()
{
    TGR32_Text text;
    plain(text, QStringLiteral("New\nText"), 72);
    const QSizeF size = text.CallSize(true);

    // Already the size of the text (within a pixel): the rectangle comes back unchanged.
    const QRectF same(5, 7, std::round(size.width()) + 1, std::round(size.height()));
    QCOMPARE(text.AdaptiveRect(same), same);
    QCOMPARE(text.FontHeight(), 72.0);

    // Another size: height and scale change until the ink fills the rectangle.
    const QRectF target(100, 50, 300, 100);
    const QRectF fitted = text.AdaptiveRect(target);
    const QSizeF now = text.CallSize(true);
    QVERIFY(std::abs(now.width() - 300) <= 1.5);
    QVERIFY(std::abs(now.height() - 100) <= 1.5);
    QVERIFY(std::abs(fitted.center().x() - target.center().x()) < 1e-9);
    QVERIFY(std::abs(fitted.center().y() - target.center().y()) < 1e-9);
    QVERIFY(std::abs(fitted.width() - 300) <= 1);
    QVERIFY(std::abs(fitted.height() - 100) <= 1);
}

QTEST_MAIN(TestGR32Text)
#include "test_gr32text.moc"
