// SPDX-License-Identifier: GPL-3.0-or-later
#include "backgroundpainter.h"

#include "base/programfolders.h"
#include "card/bcbackground.h"
#include "card/cardinfo.h"
#include "card/gradient.h"
#include "card/pagebc.h"
#include "card/picturecache.h"
#include "card/rendercontext.h"
#include "card/units.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace vellumo {

namespace {

// The raw value goes straight into the pixels, so alpha is forced to 255 whatever the colour
// carries. At full alpha the premultiplied and plain forms are the same.
void fillOpaque(QImage &bitmap, TColor32 color)
{
    bitmap.fill(color | 0xFF000000u);
}

void fillWhite(QImage &bitmap)
{
    bitmap.fill(0xFFFFFFFFu);
}

QImage loadPicture(const QString &path, QSize wished, BackgroundPictureCache *cache)
{
    return cache ? cache->Picture(path, wished) : LoadBackgroundPicture(path, wished);
}

// The canvas size goes along as the wished picture size. An empty or unresolvable name takes the
// same path as an unreadable file and ends in white.
void paintPicture(QImage &bitmap, const QString &stored, BackgroundPictureCache *cache)
{
    const QImage picture = loadPicture(ResolveBackgroundPicture(stored), bitmap.size(), cache);
    if (!picture.isNull()) {
        WholeDraw(picture, bitmap);
    } else {
        fillWhite(bitmap);
    }
}

// The flips and adjustments of the picture kind a fill mode shows.
struct PictureKindSettings
{
    TBCS bcs;
    bool flipH = false;
    bool flipV = false;
};

// Modes without a picture get the defaults, no flips and every adjustment at 50, which turn the
// later steps of PaintBackground into no-ops.
PictureKindSettings settingsOf(const TBCBackground &bg, int mode)
{
    switch (mode) {
    case bgTexture:
        return {bg.BCSPictureTexture, bg.FlipPicTextureH, bg.FlipPicTextureV};
    case bgPictureIn:
        return {bg.BCSPictureTemplate, bg.FlipPicTemplateH, bg.FlipPicTemplateV};
    case bgPicture:
        return {bg.BCSPictureUser, bg.FlipPicUserH, bg.FlipPicUserV};
    default:
        return {};
    }
}

// Rounds before clamping, so 255.4 gives 255 and 256.2 is cut to 255 instead of wrapping to 0.
quint8 clampByte(double v)
{
    return static_cast<quint8>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

// Styles 2 and 4 subtract the rounded width of styles 1 and 3 instead of rounding their own
// fraction, so each pair adds up to the full width. For 100 pixels, styles 0 to 4 give 50, 67, 33,
// 75 and 25.
int SplitWidth(int style, int width)
{
    switch (style) {
    case 0:
        return Units::RoundHalfEven(width / 2.0);
    case 1:
        return Units::RoundHalfEven(width / 3.0 * 2.0);
    case 2:
        return width - Units::RoundHalfEven(width / 3.0 * 2.0);
    case 3:
        return Units::RoundHalfEven(width / 4.0 * 3.0);
    case 4:
        return width - Units::RoundHalfEven(width / 4.0 * 3.0);
    default:
        return -1;
    }
}

bool GradFull(QImage &bitmap, int style, TColor color1, TColor color2)
{
    static constexpr std::array<TGR32_GradientStyle, 7> kStyles = {
        gsLinearH, gsLinearV, gsReflectedH, gsReflectedV, gsRadialC, gsDiagonalLB, gsButterfly};
    // This range check also guards the array index below: style 5 maps to entry 0 and style 11 to
    // entry 6.
    if (style <= kLastSplitStyle || style > kLastTwoColorStyle || bitmap.isNull())
        return false;
    TGR32_Gradient gradient;
    gradient.setColor1(Color32(color1));
    gradient.setColor2(Color32(color2));
    gradient.setStyle(kStyles[static_cast<size_t>(style - kLastSplitStyle - 1)]);
    gradient.setShift(0);
    gradient.setRotation(0);
    gradient.setReverse(false);
    // Same size and format: the gradient draws into the canvas's own buffer.
    gradient.Draw(bitmap, QRect(0, 0, bitmap.width(), bitmap.height()));
    return true;
}

// Colours come from the side's own background. The change is announced even when the style is
// refused and nothing was drawn.
void GradFull(TPageBC &side, int style)
{
    const TBCBackground &bg = side.Background();
    GradFull(side.Canvas(), style, bg.Color1, bg.Color2);
    side.CanvasChanged();
}

// A 200 x 100 texture on a bitmap 531 pixels wide becomes 100 x 50. The minimum of 1 matters to
// TileImageB, whose loops step by the tile size and would never end with 0.
QSize TextureTileSize(QSize texture, int width)
{
    const double f = width / 1062.0;
    return QSize(std::max(1, Units::RoundHalfEven(texture.width() * f)),
                 std::max(1, Units::RoundHalfEven(texture.height() * f)));
}

bool TileImageB(const QString &fileName, QImage &bitmap, BackgroundPictureCache *cache)
{
    if (bitmap.isNull() || fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    // No wished size is given, because the tile size is worked out from the texture's own
    // dimensions.
    const QImage texture = loadPicture(fileName, QSize(-1, -1), cache);
    if (texture.isNull())
        return false;

    // Scaled once, then copied: tiles are never resampled one by one.
    const QSize tileSize = TextureTileSize(texture.size(), bitmap.width());
    const QImage tile = texture.size() == tileSize
                            ? texture
                            : texture.scaled(tileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Background pictures are opaque (see LoadBackgroundPicture): tiles are copied, not blended.
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Tiles that run past the right or bottom edge are clipped by the painter, so the last row and
    // column may be partial.
    for (int y = 0; y < bitmap.height(); y += tile.height())
        for (int x = 0; x < bitmap.width(); x += tile.width())
            painter.drawImage(x, y, tile);
    return true;
}

void ApplyContrastParams(QImage &bitmap, int brightness, int contrast, int saturation)
{
    // Neutral settings leave before any conversion, so the bitmap keeps both its pixels and its
    // format.
    if (bitmap.isNull() || (brightness == 50 && contrast == 50 && saturation == 50))
        return;
    brightness = std::clamp(brightness, 0, 100);
    contrast = std::clamp(contrast, 0, 100);
    saturation = std::clamp(saturation, 0, 100);
    // The loop below reads each scan line as 32-bit QRgb values, which needs this format.
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        bitmap.convertTo(QImage::Format_ARGB32_Premultiplied);

    // Brightness and contrast act on each channel alone: one table for both.
    const double offset = (brightness - 50) * 255.0 / 100.0;
    const double c = (contrast - 50) * 255.0 / 50.0;
    // The clamp above keeps c within -255..255, so the divisor never reaches zero. Contrast 0
    // gives factor 0, 50 gives 1 and 100 gives 129.5.
    const double factor = 259.0 * (c + 255.0) / (255.0 * (259.0 - c));
    // Entries are rounded and clamped here, so the saturation step starts from bytes. With
    // brightness 60 and contrast 50 the offset is 25.5, and 100 becomes 126.
    std::array<quint8, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[static_cast<size_t>(v)] = clampByte(factor * (v + offset - 128.0) + 128.0);

    // Saturation in 8.8 fixed point: 256 keeps the colour.
    const int sat = saturation * 256 / 50;
    const bool saturate = saturation != 50;

    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            QRgb p = line[x];
            const int a = qAlpha(p);
            // A fully transparent premultiplied pixel holds no colour to adjust.
            if (a == 0)
                continue;
            // The table is made for plain colour values; premultiplied ones would be shifted as if
            // they were darker.
            if (a != 255)
                p = qUnpremultiply(p);
            int r = table[qRed(p)];
            int g = table[qGreen(p)];
            int b = table[qBlue(p)];
            if (saturate) {
                // The weights add up to 256, so a grey pixel keeps its value exactly; 128 rounds
                // the shift to the nearest.
                const int l = (77 * r + 150 * g + 29 * b + 128) >> 8;
                // At saturation 100 (sat 512), r = 200 with l = 100 comes to 300 and is clamped to
                // 255. At saturation 0 each channel ends up equal to l.
                r = std::clamp(l + (((r - l) * sat + 128) >> 8), 0, 255);
                g = std::clamp(l + (((g - l) * sat + 128) >> 8), 0, 255);
                b = std::clamp(l + (((b - l) * sat + 128) >> 8), 0, 255);
            }
            const QRgb out = qRgba(r, g, b, a);
            line[x] = a == 255 ? out : qPremultiply(out);
        }
    }
}

// The two sides mirror each other: 0 and 100 give 255, while 25 and 75 both give 127.5, rounded to
// 128.
int TransparencyWashAlpha(int transparent)
{
    transparent = std::clamp(transparent, 0, 100);
    // Whole numerators over 50: an exact half is seen as one and rounds to even.
    if (transparent < 50)
        return Units::RoundHalfEven((255.0 * 50 - transparent * 255.0) / 50.0);
    if (transparent > 50)
        return Units::RoundHalfEven((transparent - 50) * 255.0 / 50.0);
    return 0;
}

void ApplyTransparencyWash(QImage &bitmap, int transparent)
{
    const int alpha = TransparencyWashAlpha(transparent);
    if (bitmap.isNull() || alpha == 0)
        return;
    // Testing the unclamped value is enough, since clamping never moves it across 50. At 0 or 100
    // the veil is opaque and hides the picture completely.
    const QColor veil = transparent < 50 ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha);
    QPainter painter(&bitmap);
    painter.fillRect(bitmap.rect(), veil);
}

// The two widths are added before the conversion, so rounding happens once for the whole band.
int FrameLineCount(int frameWidthMm, int bleedMm, double dpi)
{
    return Units::MmToPixels(frameWidthMm + bleedMm, dpi);
}

// A negative n draws nothing, while n = 0 still draws a one-pixel outline.
void DrawFrame(QImage &bitmap, int n, TColor32 color)
{
    if (bitmap.isNull() || n < 0)
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    const int t = n + 1; // thickness
    const QColor c = QColor::fromRgb(color | 0xFF000000u);
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Nested one-pixel outlines 0..n fill a band n + 1 pixels wide along every edge.
    painter.fillRect(QRect(0, 0, w, std::min(t, h)), c);
    // With h = 100 and n = 4 this covers rows 95 to 99. The min and max keep the bands inside the
    // bitmap when the frame is thicker than the bitmap, which is then filled whole.
    painter.fillRect(QRect(0, std::max(0, h - t), w, std::min(t, h)), c);
    painter.fillRect(QRect(0, 0, std::min(t, w), h), c);
    painter.fillRect(QRect(std::max(0, w - t), 0, std::min(t, w), h), c);
}

void FlipBitmap(QImage &bitmap, bool horizontal, bool vertical)
{
    if (bitmap.isNull() || (!horizontal && !vertical))
        return;
    // Passing the bitmap as an rvalue lets Qt reuse its buffer. Mirroring leaves the size
    // unchanged.
    bitmap = std::move(bitmap).mirrored(horizontal, vertical);
}

// The result may be empty, or name a file that does not exist; the painting functions treat both
// as a missing picture.
QString ResolveBackgroundPicture(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    if (stored.startsWith(u'\\'))
        return ProgramFolders::resolveProgramRelative(stored);
    const QFileInfo info(stored);
    // A leading '/' can mean a real absolute path or a name inside the program folder. The real
    // file wins when it exists; if neither does, the stored name comes back unchanged.
    if (info.isAbsolute()) {
        if (info.exists())
            return stored;
        // "/Data/Images/..." written with forward slashes.
        const QString inProgram = ProgramFolders::resolveProgramRelative(stored);
        return QFileInfo::exists(inProgram) ? inProgram : stored;
    }
    return ProgramFolders::resolveProgramRelative(stored);
}

// The card record picks the mode and gives most of the colours and names, while bg gives the
// gradient colours, the preview texture and the picture settings. Each step works on the pixels
// left by the one before, so their order affects the result.
void PaintBackground(QImage &canvas, const TBCBackground &bg, const TCardInfo &card, const CardGeometry &geometry,
                     TSideRole role, BackgroundPictureCache *cache)
{
    if (canvas.isNull())
        return;
    if (canvas.format() != QImage::Format_ARGB32_Premultiplied)
        canvas.convertTo(QImage::Format_ARGB32_Premultiplied);

    const int w = canvas.width();
    const int h = canvas.height();
    switch (card.BGType) {
    case bgSolid:
        fillOpaque(canvas, Color32(card.BGColor1));
        break;
    case bgTwoColors:
        if (card.BGStyle >= 0 && card.BGStyle <= kLastSplitStyle) {
            // Colour 2 covers the whole canvas first and colour 1 then overpaints the left part,
            // so no gap can open between them.
            fillOpaque(canvas, Color32(card.BGColor2));
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(0, 0, SplitWidth(card.BGStyle, w), h),
                             QColor::fromRgb(Color32(card.BGColor1)));
        } else if (card.BGStyle <= kLastTwoColorStyle) {
            // Gradients take their colours from bg, unlike the splits above, which use the card's.
            GradFull(canvas, card.BGStyle, bg.Color1, bg.Color2);
        } else {
            // A style from a newer program: at least the first colour.
            fillOpaque(canvas, Color32(card.BGColor1));
        }
        break;
    case bgTexture: {
        const QString name = role == TSideRole::Preview ? bg.PictureTexture : card.BGPictureTexture;
        if (!TileImageB(ResolveBackgroundPicture(name), canvas, cache))
            fillWhite(canvas);
        break;
    }
    case bgPictureIn:
        paintPicture(canvas, card.BGPictureTemplate, cache);
        break;
    case bgPicture:
        paintPicture(canvas, card.BGPictureUser, cache);
        break;
    // An unknown mode still leaves the canvas fully painted.
    default:
        fillOpaque(canvas, Color32(card.BGColor1));
        break;
    }

    PictureKindSettings kind;
    // Only the editor role picks up settings, and they follow the card's mode, not bg.FillMode.
    // For the other roles the three calls below change nothing.
    if (role == TSideRole::Editor)
        kind = settingsOf(bg, card.BGType);
    FlipBitmap(canvas, kind.flipH, kind.flipV);
    ApplyContrastParams(canvas, kind.bcs.Brightness, kind.bcs.Contrast, kind.bcs.Saturation);
    // The wash follows the contrast step, which would otherwise alter the veil's own tone as well.
    ApplyTransparencyWash(canvas, kind.bcs.Transparent);

    // The frame comes last so that flips, adjustments and the wash leave its colour as chosen.
    if (card.UseFrame)
        DrawFrame(canvas, FrameLineCount(card.FrameSize, geometry.bleedMm, geometry.dpi),
                  Color32(card.FrameColor));
}

namespace {

// Shared by both SetVisaBack overloads. The change is announced after painting, once the canvas
// holds its final pixels.
void paintSide(TPageBC &side, const TCardInfo &card, const CardGeometry &geometry, TSideRole role,
               BackgroundPictureCache *cache)
{
    if (side.Canvas().isNull())
        return;
    PaintBackground(side.Canvas(), side.Background(), card, geometry, role, cache);
    side.CanvasChanged();
}

} // namespace

// Without a cache, each call loads its picture again.
void SetVisaBack(TPageBC &side, const TCardInfo &card, const CardGeometry &geometry, TSideRole role)
{
    paintSide(side, card, geometry, role, nullptr);
}

// Uses the context's picture cache, so that cache must stay alive for the duration of the call.
void SetVisaBack(TPageBC &side, const TCardInfo &card, RenderContext &context, TSideRole role)
{
    paintSide(side, card, context.geometry, role, &context.pictures);
}

} // namespace vellumo
