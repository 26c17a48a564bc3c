// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/backgroundpainter.h"

#include "card/bcbackground.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturecache.h"
#include "card/rendercontext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Checks how the background of a card side is painted. SetVisaBack draws the mode, colours,
// pictures and frame described by a TCardInfo and by the side's own background onto the side's
// canvas, and the tests then read single pixels back. Pictures are written into a temporary folder
// that VELLUMO_HOME names, so stored names such as "\Data\..." resolve there. Pixels are QRgb
// (0xAARRGGBB) but card colours are TColor (0x00BBGGRR), so red is 0xFFFF0000 in one and 0x0000FF
// in the other. The size, alpha and contrast helpers are also called directly.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A picture whose left half is red and right half blue, written as PNG.
QString writeHalves(const QString &path, int w, int h)
{
    // RGB32 holds no alpha, so the file is opaque and the white base under a picture cannot show
    // through.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? kRed : kBlue);
    // QImage::save does not create folders, so the missing part of the path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // PNG is lossless, which lets the tests compare exact colours. An empty name tells the caller
    // that the file could not be written.
    return img.save(path, "PNG") ? path : QString();
}

constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kYellow = 0xFFFFFF00;

// A picture of four quadrants: red top-left, blue top-right, green bottom-left, yellow bottom-right.
QString writeQuadrants(const QString &path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // With an odd size the spare column or row goes to the right or bottom half. For 1062
            // x 590 the borders are at column 531 and row 295.
            const bool right = x >= w / 2;
            const bool bottom = y >= h / 2;
            img.setPixel(x, y, bottom ? (right ? kYellow : kGreen) : (right ? kBlue : kRed));
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return img.save(path, "PNG") ? path : QString();
}

// Unlike the two writers above, this one makes no folders: the folder in the path must exist, or
// the save fails and the name comes back empty.
QString writeSolid(const QString &path, QRgb colour)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    return img.save(path, "PNG") ? path : QString();
}

// Reads the red channel alone, so it gives the grey level only for pixels whose three channels are
// equal.
int grey(QRgb p)
{
    return qRed(p);
}

} // namespace

class TestBCBackground : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void defaults();
    void sideTakesOverBackground();
    void solidFill();
    void splits_data();
    void splits();
    void gradients_data();
    void gradients();
    void textureTileSize_data();
    void textureTileSize();
    void textureIsTiledFromTopLeft();
    void previewSideUsesItsOwnTexture();
    void pictureIsStretched_data();
    void pictureIsStretched();
    void transparentPictureShowsWhite();
    void missingPicturePaintsWhite_data();
    void missingPicturePaintsWhite();
    void flips_data();
    void flips();
    void switchingModesKeepsPictureSettings();
    void contrastNeutralLeavesPixels();
    void contrastParams_data();
    void contrastParams();
    void washAlpha_data();
    void washAlpha();
    void washOnPaintedPicture_data();
    void washOnPaintedPicture();
    void frame_data();
    void frame();
    void resolvePicturePaths();
    void pictureCacheFollowsTheFile();
    void contextKeepsDecodedPictures();
    void transparentTextureShowsWhite();

private:
    // Shared by all tests of the run: a file one test writes is still there for the next. Tests
    // that need different contents under one name must overwrite it.
    QTemporaryDir mHome;
    QByteArray mOldHome;
    CardGeometry mGeometry;
    // Null until init() has run, so initTestCase() must not touch it.
    std::unique_ptr<TPageBC> mSide;
    TCardInfo mCard;
};

void TestBCBackground::initTestCase()
{
    // A failure here stops the whole run, because Qt Test runs no test functions once
    // initTestCase() has failed.
    QVERIFY(mHome.isValid());
    mOldHome = qgetenv("VELLUMO_HOME");
    // The environment takes bytes; encodeName gives the path in the encoding used for file names.
    qputenv("VELLUMO_HOME", QFile::encodeName(mHome.path()));
}

void TestBCBackground::cleanupTestCase()
{
    qputenv("VELLUMO_HOME", mOldHome);
}

// Runs before every test function and again before every data row, so no row sees the canvas,
// flips or card fields left by the one before.
void TestBCBackground::init()
{
    mGeometry = CardGeometry();
    mSide = std::make_unique<TPageBC>();
    // Gives the side a canvas sized from the geometry, 2122 x 1179 with the default one. A test
    // that changes the bleed afterwards has to call this again.
    CreateNewProject(*mSide, mGeometry);
    mCard = TCardInfo();
}

void TestBCBackground::defaults()
{
    TBCBackground bg;
    QCOMPARE(bg.FillMode, bgSolid);
    QCOMPARE(bg.Color1, TColor(0xFFFFFF));
    QCOMPARE(bg.FrameColor, TColor(0xFFFFFF));
    QCOMPARE(bg.FrameWidth, 0);
    // 50 is the neutral value of each adjustment: it changes no pixel and lays no veil, so a new
    // background shows its picture as it is.
    QCOMPARE(bg.BCSPictureTexture, (TBCS{50, 50, 50, 50}));
    QVERIFY(!bg.FlipPicUserV);
}

// Copying the background from one side to the other: the target takes every background value and the
// contact texts the source shows, and keeps its own canvas, layers and card kind.
void TestBCBackground::sideTakesOverBackground()
{
    TPageBC source;
    TBCBackground &from = source.Background();
    from.FillMode = bgPicture;
    from.Color = 0x010203;
    from.Color1 = 0x040506;
    from.Color2 = 0x070809;
    from.ColorFillStyle = 7;
    from.PictureUser = QStringLiteral("/home/u/p.jpg");
    from.PictureTexture = QStringLiteral("\\Data\\Images\\Textures\\t.jpg");
    from.PictureTemplate = QStringLiteral("\\Data\\Images\\Pictures\\p.jpg");
    from.Frame = true;
    from.FrameColor = 0x0A0B0C;
    from.FrameWidth = 2;
    from.Margins = 4;
    from.Beveel = 1;
    // The last digit tells the picture kind (0 user, 1 texture, 2 template) and the first digit
    // the field, so a value copied into the wrong place shows up in the comparisons below.
    from.BCSPictureUser = {10, 20, 30, 40};
    from.BCSPictureTexture = {11, 21, 31, 41};
    from.BCSPictureTemplate = {12, 22, 32, 42};
    // One flip of each picture kind is set and its partner left off, so a copy that swapped H and
    // V would be noticed.
    from.FlipPicTextureH = from.FlipPicTemplateV = from.FlipPicUserH = true;
    source.setTxtEnable(12, false); // description
    source.setTxtEnable(19, false); // e-mail

    TPageBC target;
    target.setKind(2);
    target.Canvas() = QImage(30, 20, QImage::Format_ARGB32_Premultiplied);
    target.Canvas().fill(kRed);
    target.Layers().Create<TBitmapLayer>()->setTag(301);
    TBCBackground &to = target.Background();
    // The target starts with values that differ from the source. FlipPicTextureV, for one, is on
    // here and must be off afterwards, which a copy that merely added settings would miss.
    to.FillMode = bgTwoColors;
    to.PictureUser = QStringLiteral("/home/u/other.jpg");
    to.FlipPicTextureV = true;
    to.BCSPictureUser = {90, 90, 90, 90};
    // Switched off in the target but shown by the source, so taking over must switch it on again.
    target.setTxtEnable(15, false); // person

    target.AssignBackgroundFrom(source);

    QCOMPARE(to.FillMode, bgPicture);
    QCOMPARE(to.Color, TColor(0x010203));
    QCOMPARE(to.Color1, TColor(0x040506));
    QCOMPARE(to.Color2, TColor(0x070809));
    QCOMPARE(to.ColorFillStyle, 7);
    QCOMPARE(to.PictureUser, QStringLiteral("/home/u/p.jpg"));
    QCOMPARE(to.PictureTexture, QStringLiteral("\\Data\\Images\\Textures\\t.jpg"));
    QCOMPARE(to.PictureTemplate, QStringLiteral("\\Data\\Images\\Pictures\\p.jpg"));
    QVERIFY(to.Frame);
    QCOMPARE(to.FrameColor, TColor(0x0A0B0C));
    QCOMPARE(to.FrameWidth, 2);
    QCOMPARE(to.Margins, 4);
    QCOMPARE(to.Beveel, 1);
    QCOMPARE(to.BCSPictureUser, (TBCS{10, 20, 30, 40}));
    QCOMPARE(to.BCSPictureTexture, (TBCS{11, 21, 31, 41}));
    QCOMPARE(to.BCSPictureTemplate, (TBCS{12, 22, 32, 42}));
    // Pins the order of the TBCS initialiser: the fourth number is Transparent.
    QCOMPARE(to.BCSPictureTemplate.Transparent, 42);
    QVERIFY(to.FlipPicTextureH && to.FlipPicTemplateV && to.FlipPicUserH);
    QVERIFY(!to.FlipPicTextureV && !to.FlipPicTemplateH && !to.FlipPicUserV);
    // Exactly the source's two hidden texts are hidden now; 15, hidden in the target before, is
    // back.
    for (int id = 10; id <= 20; ++id)
        QCOMPARE(target.TxtEnable(id), id != 12 && id != 19);
    QVERIFY(!target.TxtEnable(1012)); // the reverse twin of the description

    // The rest of the target side is its own.
    QCOMPARE(target.Kind(), 2);
    QCOMPARE(target.Canvas().size(), QSize(30, 20));
    QCOMPARE(target.Canvas().pixel(0, 0), kRed);
    QCOMPARE(target.Layers().Count(), 1);
    QCOMPARE(target.Layers().Items(0)->Tag(), 301);
    // The source is left as it was.
    QCOMPARE(from.PictureUser, QStringLiteral("/home/u/p.jpg"));
    QVERIFY(!source.TxtEnable(12));
    QVERIFY(source.TxtEnable(15));

    // Taking over one's own background changes nothing.
    target.AssignBackgroundFrom(target);
    QCOMPARE(to.FillMode, bgPicture);
    QVERIFY(!target.TxtEnable(19));
}

void TestBCBackground::solidFill()
{
    mCard.BGType = bgSolid;
    mCard.BGColor1 = 0x336699; // 0x00BBGGRR
    SetVisaBack(*mSide, mCard, mGeometry);
    // The byte order turns round: 0x336699 is blue 0x33, green 0x66, red 0x99, which as QRgb reads
    // 0x996633.
    QCOMPARE(mSide->Canvas().pixel(0, 0), 0xFF996633u);
    // The last pixel of the 2122 x 1179 canvas, so the fill has to reach the far edges.
    QCOMPARE(mSide->Canvas().pixel(2121, 1178), 0xFF996633u);
}

void TestBCBackground::splits_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("bleedMm");
    QTest::addColumn<int>("split");

    QTest::newRow("1:1 on 2122") << 0 << 0 << 1061;
    // The first colour takes 2 of 3 parts here, 2122 * 2 / 3 = 1414.67, rounded to 1415. The "3:2"
    // row below gives it one part, 707.33, rounded to 707.
    QTest::newRow("2:3 on 2122") << 1 << 0 << 1415;
    QTest::newRow("3:2 on 2122") << 2 << 0 << 707;
    QTest::newRow("3:4 on 2122, tie rounds to even") << 3 << 0 << 1592; // 1591.5
    // A quarter is 530.5 and goes down to 530, while 1591.5 above goes up to 1592. Together the
    // two rows rule out rounding every half upwards.
    QTest::newRow("4:3 on 2122") << 4 << 0 << 530;
    QTest::newRow("2:3 on 2216 with bleed") << 1 << 2 << 1477; // 1477.33
    QTest::newRow("3:4 on 2216 with bleed") << 3 << 2 << 1662;
}

void TestBCBackground::splits()
{
    QFETCH(int, style);
    QFETCH(int, bleedMm);
    QFETCH(int, split);

    // The bleed has to be set before the canvas is made again, since it widens it: 2 mm gives 2216
    // columns instead of 2122.
    mGeometry.bleedMm = bleedMm;
    CreateNewProject(*mSide, mGeometry);
    mCard.BGType = bgTwoColors;
    mCard.BGStyle = style;
    mCard.BGColor1 = 0x0000FF; // red
    mCard.BGColor2 = 0xFF0000; // blue
    SetVisaBack(*mSide, mCard, mGeometry);

    const QImage &c = mSide->Canvas();
    // The helper and the painted canvas are checked against the same number. Column split - 1 is
    // the last red one and column split the first blue one, at the top, middle and bottom of the
    // card.
    QCOMPARE(SplitWidth(style, c.width()), split);
    for (int y : {0, c.height() / 2, c.height() - 1}) {
        QCOMPARE(c.pixel(0, y), kRed);
        QCOMPARE(c.pixel(split - 1, y), kRed);
        QCOMPARE(c.pixel(split, y), kBlue);
        QCOMPARE(c.pixel(c.width() - 1, y), kBlue);
    }
}

void TestBCBackground::gradients_data()
{
    // Black to white: a pixel's grey level is the gradient's ramp index there.
    QTest::addColumn<int>("style");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("level");

    QTest::newRow("horizontal, left edge") << 5 << QPoint(0, 600) << 0;
    QTest::newRow("horizontal, right edge") << 5 << QPoint(2121, 600) << 255;
    QTest::newRow("vertical, top edge") << 6 << QPoint(1000, 0) << 0;
    QTest::newRow("vertical, bottom edge") << 6 << QPoint(1000, 1178) << 255;
    // A reflected gradient reaches the second colour at both opposite edges, hence 255 twice.
    QTest::newRow("horizontal reflected, top edge") << 7 << QPoint(1000, 0) << 255;
    QTest::newRow("horizontal reflected, bottom edge") << 7 << QPoint(1000, 1178) << 255;
    QTest::newRow("vertical reflected, left edge") << 8 << QPoint(0, 600) << 255;
    QTest::newRow("vertical reflected, right edge") << 8 << QPoint(2121, 600) << 255;
    QTest::newRow("radial, centre") << 9 << QPoint(1061, 589) << 0;
    QTest::newRow("radial, corner") << 9 << QPoint(0, 0) << 255;
    // The ramp runs from the top-right corner (0) to the bottom-left one (255), so the top-left
    // corner lies halfway, at 127.
    QTest::newRow("diagonal, top-left") << 10 << QPoint(0, 0) << 127;
    QTest::newRow("diagonal, top-right") << 10 << QPoint(2121, 0) << 0;
    QTest::newRow("diagonal, bottom-left") << 10 << QPoint(0, 1178) << 255;
    // Butterfly: a 256 x 256 pattern stretched over 2122 x 1179, so canvas (x, y) shows pattern pixel
    // ((2x + 1) 256 / 4244, (2y + 1) 256 / 2358), whose index its quarter's formula gives.
    QTest::newRow("butterfly, top-left corner") << 11 << QPoint(0, 0) << 128;       // (0, 0): x - y + 128
    // Worked through: (2 * 1055 + 1) * 256 / 4244 = 127.3, cut to pattern column 127; row 0 stays
    // 0; 127 - 0 + 128 = 255, the end of the ramp.
    QTest::newRow("butterfly, top middle") << 11 << QPoint(1055, 0) << 255;         // (127, 0): x - y + 128
    QTest::newRow("butterfly, top-right corner") << 11 << QPoint(2121, 0) << 128;   // (255, 0): 383 - y - x
    QTest::newRow("butterfly, left middle") << 11 << QPoint(0, 585) << 1;           // (0, 127): x - y + 128
    QTest::newRow("butterfly, bottom-left corner") << 11 << QPoint(0, 1178) << 127; // (0, 255): y + x - 128
    QTest::newRow("butterfly, bottom-left quarter")
        << 11 << QPoint(500, 1000) << 149; // (60, 217): y + x - 128
    QTest::newRow("butterfly, bottom-right quarter")
        << 11 << QPoint(1662, 693) << 78; // (200, 150): y - x + 128
}

void TestBCBackground::gradients()
{
    QFETCH(int, style);
    QFETCH(QPoint, pixel);
    QFETCH(int, level);

    mCard.BGType = bgTwoColors;
    mCard.BGStyle = style;
    // The card and the side get the same two colours, so the two descriptions of the background
    // agree.
    mCard.BGColor1 = mSide->Background().Color1 = 0x000000;
    mCard.BGColor2 = mSide->Background().Color2 = 0xFFFFFF;
    SetVisaBack(*mSide, mCard, mGeometry);

    const QImage &c = mSide->Canvas();
    // The pixel positions and levels in the table are worked out for this canvas size and mean
    // nothing on another.
    QCOMPARE(c.size(), QSize(2122, 1179));
    const QRgb p = c.pixel(pixel);
    QCOMPARE(qAlpha(p), 255);
    QCOMPARE(qRed(p), level);
    QCOMPARE(qGreen(p), level);
}

void TestBCBackground::textureTileSize_data()
{
    QTest::addColumn<QSize>("texture");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("tile");

    // A texture is scaled by canvas width / 1062 and each side is rounded: 100 * 2122 / 1062 =
    // 199.81 gives 200, and 60 * 2122 / 1062 = 119.89 gives 120.
    QTest::newRow("90 x 50 mm at 600 dpi") << QSize(100, 60) << 2122 << QSize(200, 120); // 199.81 x 119.89
    QTest::newRow("with 2 mm bleed") << QSize(100, 60) << 2216 << QSize(209, 125);       // 208.66 x 125.20
    QTest::newRow("canvas as wide as the reference") << QSize(100, 60) << 1062 << QSize(100, 60);
    QTest::newRow("exact factor") << QSize(531, 531) << 2122 << QSize(1061, 1061);
    // 1 * 100 / 1062 = 0.09 would round to 0, and tiles of no size could not cover a canvas, so
    // the result is held at 1.
    QTest::newRow("never below one pixel") << QSize(1, 1) << 100 << QSize(1, 1);
}

void TestBCBackground::textureTileSize()
{
    QFETCH(QSize, texture);
    QFETCH(int, width);
    QFETCH(QSize, tile);
    QCOMPARE(TextureTileSize(texture, width), tile);
}

void TestBCBackground::textureIsTiledFromTopLeft()
{
    const QString file =
        writeHalves(mHome.filePath(QStringLiteral("Data/Images/Textures/halves.png")), 100, 60);
    QVERIFY(!file.isEmpty());
    mCard.BGType = bgTexture;
    mCard.BGPictureTexture = QStringLiteral("\\Data\\Images\\Textures\\halves.png");
    SetVisaBack(*mSide, mCard, mGeometry);

    // Tiles of 200 x 120: red in columns 0..99 of each tile, blue in 100..199.
    const QImage &c = mSide->Canvas();
    QCOMPARE(c.pixel(0, 0), kRed);
    // Columns 90 and 110 lie ten to either side of the colour change at 100, clear of any blending
    // that scaling leaves there.
    QCOMPARE(c.pixel(90, 60), kRed);
    QCOMPARE(c.pixel(110, 60), kBlue);
    QCOMPARE(c.pixel(190, 0), kBlue);
    QCOMPARE(c.pixel(205, 0), kRed); // the second tile starts at 200
    QCOMPARE(c.pixel(310, 0), kBlue);
    QCOMPARE(c.pixel(10, 125), kRed);    // the second row starts at 120
    QCOMPARE(c.pixel(2010, 1170), kRed); // the last, clipped column starts at 2000
    QCOMPARE(c.pixel(2110, 1170), kBlue);
}

void TestBCBackground::previewSideUsesItsOwnTexture()
{
    writeHalves(mHome.filePath(QStringLiteral("Data/Images/Textures/halves.png")), 100, 60);
    mCard.BGType = bgTexture;
    // The card names a file that does not exist and the side names a real one, so the colour
    // painted tells which of the two was read.
    mCard.BGPictureTexture = QStringLiteral("\\Data\\Images\\Textures\\missing.png");
    mSide->Background().PictureTexture = QStringLiteral("\\Data\\Images\\Textures\\halves.png");

    // The preview role takes the side's texture: column 110 of a 200 wide tile is blue.
    SetVisaBack(*mSide, mCard, mGeometry, TSideRole::Preview);
    QCOMPARE(mSide->Canvas().pixel(110, 60), kBlue);
    // The editor role takes the card's name, finds no file and paints white. The canvas is the
    // same one, so the white also shows that the earlier tiles were covered.
    SetVisaBack(*mSide, mCard, mGeometry, TSideRole::Editor);
    QCOMPARE(mSide->Canvas().pixel(110, 60), kWhite);
}

void TestBCBackground::pictureIsStretched_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("ready picture") << int(bgPictureIn);
    QTest::newRow("own picture") << int(bgPicture);
}

void TestBCBackground::pictureIsStretched()
{
    QFETCH(int, mode);
    // A 40 x 10 picture stretched over 2122 x 1179: red on the left half, blue on the right.
    const QString file =
        writeHalves(mHome.filePath(QStringLiteral("Data/Images/Pictures/halves.png")), 40, 10);
    QVERIFY(!file.isEmpty());
    mCard.BGType = mode;
    // The two modes read different fields of the card: a ready picture is stored relative to the
    // program folder, an own picture as an absolute path.
    if (mode == bgPictureIn)
        mCard.BGPictureTemplate = QStringLiteral("\\Data\\Images\\Pictures\\halves.png");
    else
        mCard.BGPictureUser = file; // absolute
    SetVisaBack(*mSide, mCard, mGeometry);

    const QImage &c = mSide->Canvas();
    QCOMPARE(c.pixel(0, 0), kRed);
    // One picture column covers about 53 canvas columns, so colours may blend around the middle at
    // 1061. Columns 1000 and 1120 stay clear of that.
    QCOMPARE(c.pixel(1000, 1178), kRed);
    QCOMPARE(c.pixel(1120, 0), kBlue);
    QCOMPARE(c.pixel(2121, 1178), kBlue);
}

void TestBCBackground::transparentPictureShowsWhite()
{
    // This format keeps alpha and PNG stores it, so the right half of the file really is
    // transparent.
    QImage img(40, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y, x < 20 ? kRed : 0x00000000u);
    const QString file = mHome.filePath(QStringLiteral("transparent.png"));
    QVERIFY(img.save(file, "PNG"));
    // Starting from black makes the white found later proof of painting: a transparent picture
    // drawn straight onto the old canvas would leave black.
    mSide->Canvas().fill(0xFF000000u);
    mCard.BGType = bgPicture;
    mCard.BGPictureUser = file;
    SetVisaBack(*mSide, mCard, mGeometry);
    QCOMPARE(mSide->Canvas().pixel(10, 10), kRed);
    QCOMPARE(mSide->Canvas().pixel(2000, 10), kWhite);
}

void TestBCBackground::missingPicturePaintsWhite_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("garbage"); // the file exists but is no picture

    QTest::newRow("texture, empty name") << int(bgTexture) << QString() << false;
    QTest::newRow("texture, deleted file") << int(bgTexture) << QStringLiteral("\\Data\\gone.png") << false;
    QTest::newRow("ready picture, deleted file")
        << int(bgPictureIn) << QStringLiteral("\\Data\\gone.png") << false;
    QTest::newRow("own picture, deleted file")
        << int(bgPicture) << QStringLiteral("/nowhere/gone.jpg") << false;
    QTest::newRow("own picture, not a picture") << int(bgPicture) << QStringLiteral("junk.jpg") << true;
    QTest::newRow("texture, not a picture") << int(bgTexture) << QStringLiteral("junk.jpg") << true;
}

void TestBCBackground::missingPicturePaintsWhite()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, garbage);

    if (garbage) {
        QFile f(mHome.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no picture at all");
        f.close();
        // From here on the name is the absolute path of the junk file, so it is found and fails in
        // decoding, not in the search.
        name = f.fileName();
    }
    mSide->Canvas().fill(0xFF000000u); // whatever was there before
    mCard.BGType = mode;
    // All three picture fields get the name; the mode decides which one is read.
    mCard.BGPictureTexture = mCard.BGPictureTemplate = mCard.BGPictureUser = name;
    mCard.UseFrame = true; // the frame is still drawn
    mCard.FrameSize = 1;
    mCard.FrameColor = 0x0000FF;
    SetVisaBack(*mSide, mCard, mGeometry);

    QCOMPARE(mSide->Canvas().pixel(1000, 500), kWhite);
    // A picture that cannot be loaded must not end the painting early, because the frame comes on
    // top of the white. At 1 mm it is 25 pixels wide, so (1000, 500) is well inside it and this
    // corner is on it.
    QCOMPARE(mSide->Canvas().pixel(2121, 1178), kRed);
}

void TestBCBackground::flips_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<TSideRole>("role");
    // What the top-left, top-right, bottom-left and bottom-right quadrants of the canvas show.
    QTest::addColumn<QList<QRgb>>("quadrants");

    const QList<QRgb> unflipped = {kRed, kBlue, kGreen, kYellow};
    // A horizontal flip swaps the colours within each row of the list's 2 x 2 picture, a vertical
    // one swaps the rows, and both together reverse the list.
    const QList<QRgb> mirrored = {kBlue, kRed, kYellow, kGreen};
    const QList<QRgb> upsideDown = {kGreen, kYellow, kRed, kBlue};
    const QList<QRgb> turned = {kYellow, kGreen, kBlue, kRed};
    const auto editor = TSideRole::Editor;
    // Each picture kind has its own pair of flips, so all four combinations are run for all three
    // kinds.
    for (int mode : {int(bgPicture), int(bgPictureIn), int(bgTexture)}) {
        const char *name = mode == bgPicture     ? "own picture"
                           : mode == bgPictureIn ? "ready picture"
                                                 : "texture";
        QTest::addRow("%s, not flipped", name) << mode << false << false << editor << unflipped;
        QTest::addRow("%s, horizontal flip", name) << mode << true << false << editor << mirrored;
        QTest::addRow("%s, vertical flip", name) << mode << false << true << editor << upsideDown;
        QTest::addRow("%s, both flips turn by 180 degrees", name) << mode << true << true << editor << turned;
    }
    // Both flips are asked for here and in the next row, yet the picture stays as it is: outside
    // the editor role they do not apply.
    QTest::newRow("preview side is not flipped")
        << int(bgPicture) << true << true << TSideRole::Preview << unflipped;
    QTest::newRow("offscreen side is not flipped")
        << int(bgPicture) << true << true << TSideRole::Offscreen << unflipped;
}

void TestBCBackground::flips()
{
    QFETCH(int, mode);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(TSideRole, role);
    QFETCH(QList<QRgb>, quadrants);

    // 2122 x 1179: a texture of 1062 x 590 is tiled at round(1062 x 2122 / 1062) x round(590 x 2122 / 1062)
    // = 2122 x 1179, so the canvas shows exactly one tile, as it shows the stretched pictures.
    const QString file = writeQuadrants(mHome.filePath(QStringLiteral("quadrants.png")), 1062, 590);
    QVERIFY(!file.isEmpty());
    // The mode is the row's own choice, while the same file serves as user, template and texture
    // picture, so rows differ by nothing but mode, flips and role.
    mCard.BGType = mode;
    mCard.BGPictureUser = mCard.BGPictureTemplate = mCard.BGPictureTexture = file;
    TBCBackground &bg = mSide->Background();
    // Only the flips of the kind shown count; the others are set the other way round to prove it.
    bg.FlipPicUserH = mode == bgPicture ? horizontal : !horizontal;
    bg.FlipPicUserV = mode == bgPicture ? vertical : !vertical;
    bg.FlipPicTemplateH = mode == bgPictureIn ? horizontal : !horizontal;
    bg.FlipPicTemplateV = mode == bgPictureIn ? vertical : !vertical;
    bg.FlipPicTextureH = mode == bgTexture ? horizontal : !horizontal;
    bg.FlipPicTextureV = mode == bgTexture ? vertical : !vertical;
    SetVisaBack(*mSide, mCard, mGeometry, role);

    const QImage &c = mSide->Canvas();
    QCOMPARE(c.size(), QSize(2122, 1179));
    const int w = c.width(), h = c.height();
    // The middle of each quadrant and its outer corner pixel.
    const QList<QList<QPoint>> places = {
        {QPoint(w / 4, h / 4), QPoint(0, 0)},
        {QPoint(3 * w / 4, h / 4), QPoint(w - 1, 0)},
        {QPoint(w / 4, 3 * h / 4), QPoint(0, h - 1)},
        {QPoint(3 * w / 4, 3 * h / 4), QPoint(w - 1, h - 1)},
    };
    for (int q = 0; q < 4; ++q) {
        // The corner pixels matter most for the texture: a tile one pixel short or shifted would
        // let the next tile's colour in at an edge, while the middles would still look right.
        for (const QPoint &p : places[q])
            QCOMPARE(c.pixel(p), quadrants[q]);
    }
}

void TestBCBackground::switchingModesKeepsPictureSettings()
{
    // A texture 1062 wide is doubled to a little under the factor 2 and fills the 2122 columns
    // with one tile, so its left half reaches from column 0 to the middle.
    const QString file = writeHalves(mHome.filePath(QStringLiteral("halves.png")), 1062, 10);
    TBCBackground &bg = mSide->Background();
    bg.PictureTexture = file;
    bg.FlipPicTextureH = true;
    bg.BCSPictureTexture = {60, 40, 30, 50};
    // A copy by value, compared after both paintings: painting may read the side's settings but
    // must not write to them.
    const TBCBackground before = bg;

    mCard.BGType = bgSolid;
    mCard.BGColor1 = 0x00FF00;
    mCard.BGPictureTexture = file;
    SetVisaBack(*mSide, mCard, mGeometry);
    // The texture's flips and adjustments do not touch a solid colour.
    QCOMPARE(mSide->Canvas().pixel(5, 5), 0xFF00FF00u);
    // Back to the texture without setting anything again; its flip and adjustments must still be
    // in force.
    mCard.BGType = bgTexture;
    SetVisaBack(*mSide, mCard, mGeometry);
    QCOMPARE(bg, before);
    // Flipped: the right part of the tile is now on the left.
    const QRgb p = mSide->Canvas().pixel(5, 5);
    // The adjustments differ from 50 and shift the exact colours, so it is enough that blue
    // outweighs red at the left edge, where the unflipped tile is red.
    QVERIFY(qBlue(p) > qRed(p));
}

void TestBCBackground::contrastNeutralLeavesPixels()
{
    QImage img(64, 32, QImage::Format_ARGB32_Premultiplied);
    // The upper 16 rows are opaque and the lower ones have alpha 239 down to 224, so translucent,
    // premultiplied pixels are covered too.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qPremultiply(qRgba(x * 4, y * 8, (x * y) & 0xFF, y < 16 ? 255 : 255 - y)));
    QImage copy = img.copy();
    // Neutral values must leave every byte alone. Taking premultiplied colours apart and putting
    // them together again could already shift some by rounding.
    ApplyContrastParams(copy, 50, 50, 50);
    QCOMPARE(copy, img);

    // Only saturation changed: brightness and contrast at 50 keep every grey pixel where it was.
    QImage greys(3, 1, QImage::Format_ARGB32_Premultiplied);
    greys.setPixel(0, 0, 0xFF000000u);
    greys.setPixel(1, 0, 0xFF7A7A7Au);
    greys.setPixel(2, 0, 0xFFFFFFFFu);
    QImage g2 = greys.copy();
    // Saturation scales a channel's distance from the pixel's grey. In a grey pixel that distance
    // is 0, so 90 changes nothing.
    ApplyContrastParams(g2, 50, 50, 90);
    QCOMPARE(g2, greys);
}

void TestBCBackground::contrastParams_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<QRgb>("expected");

    // Each channel rises by about 127: 0x20 = 32 becomes 159 = 0x9F.
    QTest::newRow("brightness 100 adds half the range")
        << 100 << 50 << 50 << QRgb(0xFF204060) << QRgb(0xFF9FBFDF);
    QTest::newRow("brightness 0 takes it away") << 0 << 50 << 50 << QRgb(0xFF80A0FF) << QRgb(0xFF002080);
    // With no contrast every channel falls to the middle, 128, whatever it was before.
    QTest::newRow("contrast 0 is flat grey") << 50 << 0 << 50 << QRgb(0xFF10E080) << QRgb(0xFF808080);
    // 0x7E = 126 lies just below the middle and goes to 0; 0x82 = 130 lies just above it and goes
    // to 255.
    QTest::newRow("contrast 100 is near threshold")
        << 50 << 100 << 50 << QRgb(0xFF7E8290) << QRgb(0xFF00FFFF);
    // Pure red has the grey value 0.299 * 255 = 76.2, within the allowed step of 0x4D = 77.
    QTest::newRow("saturation 0 is grey") << 50 << 50 << 0 << QRgb(0xFFFF0000) << QRgb(0xFF4D4D4D);
    // L = 0.299 * 128 + 0.587 * 96 + 0.114 * 96 = 105.6; 106 + 2 * (128 - 106) = 150, 106 - 2 * 10 = 86.
    QTest::newRow("saturation 100 doubles the distance from grey")
        << 50 << 50 << 100 << QRgb(0xFF806060) << QRgb(0xFF965656);
    // The shift applies to the colour before it is multiplied by alpha: red 0x20 becomes 0x9F,
    // stored as 159 * 128 / 255 = 80. Adding 127 to the stored 16 would give 143 instead.
    QTest::newRow("alpha is kept") << 100 << 50 << 50 << qPremultiply(qRgba(0x20, 0x40, 0x60, 0x80))
                                   << qPremultiply(qRgba(0x9F, 0xBF, 0xDF, 0x80));
}

void TestBCBackground::contrastParams()
{
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(int, saturation);
    QFETCH(QRgb, input);
    QFETCH(QRgb, expected);

    QImage img(2, 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(input);
    ApplyContrastParams(img, brightness, contrast, saturation);
    const QRgb p = img.pixel(1, 1);
    // Colour channels may be one step off through rounding, but alpha has to match exactly. On
    // failure the pixel is printed in hexadecimal.
    QVERIFY2(qAbs(qRed(p) - qRed(expected)) <= 1 && qAbs(qGreen(p) - qGreen(expected)) <= 1 &&
                 qAbs(qBlue(p) - qBlue(expected)) <= 1 && qAlpha(p) == qAlpha(expected),
             qPrintable(QString::number(p, 16)));
}

void TestBCBackground::washAlpha_data()
{
    QTest::addColumn<int>("transparent");
    QTest::addColumn<int>("alpha");
    QTest::newRow("25 gives a white veil of 128") << 25 << 128; // 127.5, tie to even
    QTest::newRow("75 gives a black veil of 128") << 75 << 128;
    QTest::newRow("0 is all white") << 0 << 255;
    QTest::newRow("100 is all black") << 100 << 255;
    QTest::newRow("50 is no veil") << 50 << 0;
    // The veil's strength is the distance from 50 scaled to 255: (50 - 10) * 255 / 50 = 204.
    QTest::newRow("10") << 10 << 204;
    QTest::newRow("49") << 49 << 5; // 5.1
    // As far from 50 as 49 is, so equally strong. The number says nothing about colour: below 50
    // the veil is white, above it black.
    QTest::newRow("51") << 51 << 5;
}

void TestBCBackground::washAlpha()
{
    QFETCH(int, transparent);
    QFETCH(int, alpha);
    QCOMPARE(TransparencyWashAlpha(transparent), alpha);
}

void TestBCBackground::washOnPaintedPicture_data()
{
    QTest::addColumn<int>("transparent");
    QTest::addColumn<QRgb>("picture");
    QTest::addColumn<int>("level");

    QTest::newRow("white veil 128 over black") << 25 << QRgb(0xFF000000) << 128;
    // Black at alpha 128 leaves 255 - 128 = 127 of the white.
    QTest::newRow("black veil 128 over white") << 75 << QRgb(0xFFFFFFFF) << 127;
    QTest::newRow("0 paints white") << 0 << QRgb(0xFF000000) << 255;
    QTest::newRow("100 paints black") << 100 << QRgb(0xFFFFFFFF) << 0;
}

void TestBCBackground::washOnPaintedPicture()
{
    QFETCH(int, transparent);
    QFETCH(QRgb, picture);
    QFETCH(int, level);

    // One plain colour stays the same when stretched, so any pixel can stand for the whole canvas.
    const QString file = writeSolid(mHome.filePath(QStringLiteral("solid.png")), picture);
    QVERIFY(!file.isEmpty());
    mCard.BGType = bgPicture;
    mCard.BGPictureUser = file;
    // The picture's name comes from the card, but its adjustments come from the side, so this has
    // to be set on the side before painting.
    mSide->Background().BCSPictureUser.Transparent = transparent;
    SetVisaBack(*mSide, mCard, mGeometry);
    const QRgb p = mSide->Canvas().pixel(700, 700);
    QCOMPARE(qAlpha(p), 255);
    QVERIFY2(qAbs(grey(p) - level) <= 1, qPrintable(QString::number(p, 16)));
}

void TestBCBackground::frame_data()
{
    QTest::addColumn<int>("frameMm");
    QTest::addColumn<int>("bleedMm");
    QTest::addColumn<int>("thickness");

    // 1 mm at 600 dpi is 600 / 25.4 = 23.6, rounded to 24, and one more line makes 25.
    QTest::newRow("1 mm without bleed") << 1 << 0 << 25;
    // The bleed is added to the width so that the full 1 mm is left after trimming: 3 mm is 70.9,
    // rounded to 71, and one more makes 72.
    QTest::newRow("1 mm with 2 mm bleed") << 1 << 2 << 72;
    QTest::newRow("0 mm is one line") << 0 << 0 << 1;
}

void TestBCBackground::frame()
{
    QFETCH(int, frameMm);
    QFETCH(int, bleedMm);
    QFETCH(int, thickness);

    // FrameLineCount gives the lines beyond the first, so a frame of 0 mm still paints one.
    QCOMPARE(FrameLineCount(frameMm, bleedMm, 600) + 1, thickness);

    mGeometry.bleedMm = bleedMm;
    CreateNewProject(*mSide, mGeometry);
    mCard.BGType = bgSolid;
    mCard.BGColor1 = 0xFFFFFF;
    mCard.UseFrame = true;
    mCard.FrameSize = frameMm;
    mCard.FrameColor = 0x0000FF;
    SetVisaBack(*mSide, mCard, mGeometry);

    const QImage &c = mSide->Canvas();
    const int w = c.width();
    const int h = c.height();
    const int midX = w / 2;
    const int midY = h / 2;
    // With a thickness of 25 the frame covers columns 0 to 24 and, on the right, w - 25 to w - 1.
    // Each pair of checks takes the last frame pixel and the first one inside it, on all four
    // sides.
    QCOMPARE(c.pixel(thickness - 1, midY), kRed);
    QCOMPARE(c.pixel(thickness, midY), kWhite);
    QCOMPARE(c.pixel(w - thickness, midY), kRed);
    QCOMPARE(c.pixel(w - thickness - 1, midY), kWhite);
    QCOMPARE(c.pixel(midX, thickness - 1), kRed);
    QCOMPARE(c.pixel(midX, thickness), kWhite);
    QCOMPARE(c.pixel(midX, h - thickness), kRed);
    QCOMPARE(c.pixel(midX, h - thickness - 1), kWhite);
    QCOMPARE(c.pixel(0, 0), kRed);
    QCOMPARE(c.pixel(w - 1, h - 1), kRed);
}

void TestBCBackground::resolvePicturePaths()
{
    // The expected paths are built from the cleaned absolute folder plus a slash, the form in
    // which the resolver returns them.
    const QString home = QDir(mHome.path()).absolutePath() + u'/';
    QCOMPARE(ResolveBackgroundPicture(QStringLiteral("\\Data\\Images\\a.jpg")),
             QString(home + u"Data/Images/a.jpg"));
    QCOMPARE(ResolveBackgroundPicture(QStringLiteral("Data/Images/a.jpg")),
             QString(home + u"Data/Images/a.jpg"));
    // An empty name stays empty; joined to the program folder it would name the folder itself.
    QVERIFY(ResolveBackgroundPicture(QString()).isEmpty());

    const QString existing = writeSolid(mHome.filePath(QStringLiteral("own.png")), kRed);
    // A file that exists under its absolute path is returned unchanged and is not looked up in the
    // program folder.
    QCOMPARE(ResolveBackgroundPicture(existing), existing);
    // Forward slashes of a program-relative name that is no absolute file.
    writeSolid(mHome.filePath(QStringLiteral("Data/x.png")), kRed);
    QCOMPARE(ResolveBackgroundPicture(QStringLiteral("/Data/x.png")), QString(home + u"Data/x.png"));
}

void TestBCBackground::pictureCacheFollowsTheFile()
{
    const QString path = writeSolid(mHome.filePath(QStringLiteral("cached.png")), kRed);
    BackgroundPictureCache cache;
    // QImage shares its pixels between copies until one is written to, so comparing constBits()
    // shows whether a later answer is the same decoded picture. bits() would detach and spoil the
    // comparison.
    const QImage first = cache.Picture(path);
    QCOMPARE(first.pixel(1, 1), kRed);
    QCOMPARE(cache.Count(), 1);
    // Not decoded again: the very same pixels come back.
    QCOMPARE(cache.Picture(path).constBits(), first.constBits());

    // The new file under the old name differs in size as well as colour: 16 x 16 blue in place of
    // 8 x 8 red.
    QImage other(16, 16, QImage::Format_RGB32);
    other.fill(kBlue);
    QVERIFY(other.save(path, "PNG"));
    const QImage changed = cache.Picture(path);
    QCOMPARE(changed.size(), QSize(16, 16));
    QCOMPARE(changed.pixel(1, 1), kBlue);
    // The changed file took the place of its old entry, so the cache does not grow each time a
    // picture is saved again.
    QCOMPARE(cache.Count(), 1);

    // A missing file and an empty name both give a null image, which the caller has to check for.
    QVERIFY(cache.Picture(mHome.filePath(QStringLiteral("gone.png"))).isNull());
    QVERIFY(cache.Picture(QString()).isNull());
}

void TestBCBackground::contextKeepsDecodedPictures()
{
    RenderContext context;
    // The canvas is made from the context's geometry, not from mGeometry, because the painting
    // below goes by the context.
    CreateNewProject(*mSide, context.geometry);
    mCard.BGType = bgPicture;
    mCard.BGPictureUser = writeHalves(mHome.filePath(QStringLiteral("ctx.png")), 40, 10);
    SetVisaBack(*mSide, mCard, context);
    QCOMPARE(context.pictures.Count(), 1);
    QCOMPARE(mSide->Canvas().pixel(0, 0), kRed);
    QCOMPARE(mSide->Canvas().pixel(2121, 0), kBlue);
    mCard.BGType = bgTexture;
    // The same file is now used as a texture. Its tiles need another size than the stretched
    // picture, so it takes a second entry and the count goes to 2.
    mCard.BGPictureTexture = mCard.BGPictureUser;
    SetVisaBack(*mSide, mCard, context);
    QCOMPARE(context.pictures.Count(), 2); // the texture is kept at its natural size
}

void TestBCBackground::transparentTextureShowsWhite()
{
    // 1062 columns make one tile across the canvas, and 10 rows become 20, so tiles repeat
    // downwards only.
    QImage img(1062, 10, QImage::Format_ARGB32);
    img.fill(0x00000000u);
    for (int x = 0; x < 10; ++x)
        img.setPixel(x, 0, kRed);
    const QString file = mHome.filePath(QStringLiteral("clear.png"));
    QVERIFY(img.save(file, "PNG"));
    // Black beforehand, so that clear parts of the texture cannot pass for white by chance.
    mSide->Canvas().fill(0xFF000000u);
    mCard.BGType = bgTexture;
    mCard.BGPictureTexture = file;
    SetVisaBack(*mSide, mCard, mGeometry);
    // Row 500 is the top row of a tile (25 * 20), but the red there ends near column 20, so column
    // 1000 is clear and has to show the white base.
    QCOMPARE(mSide->Canvas().pixel(1000, 500), kWhite);
}

QTEST_GUILESS_MAIN(TestBCBackground)
#include "test_bcbackground.moc"
