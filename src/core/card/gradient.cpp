// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/gradient.h"

#include "base/largeimage.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vellumo {

// Produces gradient pixels in two independent ways. TGR32_Gradient turns two colours, a shift and
// a rotation into a 256-entry ramp, paints a small pattern bitmap by looking up one ramp entry per
// pixel, and stretches that bitmap over a destination. TGradientPolygonFiller stores no pattern:
// it works out colours from its 16.16 rectangle for a single pixel, a row blended through a
// coverage mask, or a whole image. Both routes end in the same channel arithmetic, which clamps
// each channel and gives opaque colours. Changed gradient settings reach the ramp and bitmap at
// the next Draw.
int MulDiv(int x, int y, int z)
{
    // A zero divisor yields -1 instead of a division fault, so a caller can't tell it from a
    // genuine result of -1.
    if (z == 0)
        return -1;
    // The product is taken in 64 bits because two ints can overflow 32; the magnitudes are widened
    // too, as the lowest int has no positive counterpart.
    const qint64 p = static_cast<qint64>(x) * y;
    const qint64 ap = p < 0 ? -p : p;
    const qint64 az = z < 0 ? -static_cast<qint64>(z) : z;
    // Adding half the divisor to the magnitude rounds halves away from zero: 255 × 50 ÷ 100 gives
    // (12750 + 50) / 100 = 128, and with -50 it gives -128.
    const qint64 q = (ap + az / 2) / az;
    return static_cast<int>(((p < 0) != (z < 0)) ? -q : q);
}

namespace {

// Signed ints, because the same type also holds differences between two colours, which may be
// negative.
struct Channels
{
    int r, g, b;
};

// Alpha is dropped here, so a translucent input colour contributes only its red, green and blue.
Channels split(TColor32 c)
{
    return {RedComponent(c), GreenComponent(c), BlueComponent(c)};
}

// Clamping lets callers extrapolate past either end colour without one channel spilling into the
// next. With alpha at 255 the value is the same in straight and premultiplied form.
TColor32 opaque(int r, int g, int b)
{
    return 0xFF000000u | (static_cast<TColor32>(std::clamp(r, 0, 255)) << 16) |
           (static_cast<TColor32>(std::clamp(g, 0, 255)) << 8) | static_cast<TColor32>(std::clamp(b, 0, 255));
}

// a + d × num ÷ den per channel, ÷ truncating towards zero.
TColor32 along(const Channels &a, const Channels &d, int num, int den)
{
    return opaque(a.r + d.r * num / den, a.g + d.g * num / den, a.b + d.b * num / den);
}

// Distance from the centre, rounded and capped at the last ramp entry. Offsets of (180, 180) give
// 254.56, hence 255, so a 181-pixel quadrant just reaches the ramp's end in its corner.
int radialIndex(int dx, int dy)
{
    return std::min(255, static_cast<int>(std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy)))));
}

// Mirror of a 362-pixel axis folded at its middle: 0..180 stay, 181..361 map back to 180..0.
int folded(int v)
{
    return v <= 180 ? v : 361 - v;
}

} // namespace

void TGR32_Gradient::setShift(TGR32_GradientShift value)
{
    mShift = std::clamp(value, -100, 100);
}

void TGR32_Gradient::setRotation(TGR32_GradientRotation value)
{
    mRotation = std::clamp(value, -100, 100);
}

// Takes over the settings only; Draw() must run afterwards for the ramp and bitmap to follow them.
void TGR32_Gradient::Assign(const TGR32_Gradient &source)
{
    setColor1(source.Color1());
    setColor2(source.Color2());
    setStyle(source.Style());
    setShift(source.Shift());
    setRotation(source.Rotation());
    setReverse(source.Reverse());
}

TGR32_GradientRamp TGR32_Gradient::BuildRamp(TColor32 color1, TColor32 color2, TGR32_GradientShift shift,
                                             TGR32_GradientRotation rotation, bool reverse)
{
    shift = std::clamp(shift, -100, 100);
    rotation = std::clamp(rotation, -100, 100);
    Channels a = split(reverse ? color2 : color1);
    Channels b = split(reverse ? color1 : color2);
    // A positive shift moves the start colour towards the end colour, a negative one moves the end
    // towards the start. With channels 0 and 200, a shift of 50 makes the start 100, while -50
    // makes the end 100. At either extreme both colours coincide and the ramp is flat.
    if (shift > 0) {
        a.r += MulDiv(b.r - a.r, shift, 100);
        a.g += MulDiv(b.g - a.g, shift, 100);
        a.b += MulDiv(b.b - a.b, shift, 100);
    } else if (shift < 0) {
        b.r += MulDiv(b.r - a.r, shift, 100);
        b.g += MulDiv(b.g - a.g, shift, 100);
        b.b += MulDiv(b.b - a.b, shift, 100);
    }
    const Channels d{b.r - a.r, b.g - a.g, b.b - a.b};
    const Channels negD{-d.r, -d.g, -d.b};
    // Rotation becomes a distance in ramp entries. A rotation of 50 gives g = 128 and k = 127, so
    // entry 0 is A, entry 127 is B and entry 255 is A again. The smallest non-zero rotation, 1,
    // already gives 3, so only rotation 0 takes the plain ramp.
    const int g = MulDiv(255, rotation, 100);

    TGR32_GradientRamp ramp{};
    if (g == 0) {
        for (int i = 0; i <= 255; ++i)
            ramp[i] = along(a, d, i, 255);
    } else if (g > 0) {
        // Rises from A to B at index k, falls back to A at 255. With g = 255 the rising part is empty.
        const int k = 255 - g;
        // When k is 0 this loop doesn't run, which also keeps the division by k from happening.
        for (int i = 0; i < k; ++i)
            ramp[i] = along(a, d, i, k);
        for (int i = k; i <= 255; ++i)
            ramp[i] = along(a, d, 255 - i, g);
    } else {
        // Falls from B to A at index m, rises back to B at 255. With m = 255 the rising part is empty.
        const int m = -g;
        for (int i = 0; i <= m; ++i)
            ramp[i] = along(b, negD, i, m);
        // Starting at m + 1 leaves the turning point to the first loop and, for m = 255, avoids
        // dividing by zero.
        for (int i = m + 1; i <= 255; ++i)
            ramp[i] = along(b, negD, 255 - i, 255 - m);
    }
    return ramp;
}

// Each size is matched to the formula for the same style in PatternIndex, so that the indexes span
// the ramp without running past it; change the two together. For example, 128 × 129 makes x + y
// run from 0 to 255.
QSize TGR32_Gradient::PatternSize(TGR32_GradientStyle style)
{
    switch (style) {
    case gsRadialC:
        return {362, 362};
    case gsRadialT:
    case gsRadialB:
        return {362, 181};
    case gsRadialL:
    case gsRadialR:
        return {181, 362};
    case gsRadialTL:
    case gsRadialTR:
    case gsRadialBL:
    case gsRadialBR:
        return {181, 181};
    case gsLinearH:
        return {256, 1};
    case gsLinearV:
        return {1, 256};
    case gsReflectedH:
        return {1, 512};
    case gsReflectedV:
        return {512, 1};
    case gsDiagonalLF:
    case gsDiagonalLB:
        return {128, 129};
    case gsDiagonalRF:
    case gsDiagonalRB:
        return {256, 256};
    case gsArrowL:
    case gsArrowR:
        return {129, 256};
    case gsArrowU:
    case gsArrowD:
        return {256, 129};
    case gsDiamond:
    case gsButterfly:
        return {256, 256};
    }
    // A value outside the listed styles gets this size, and PatternIndex then gives entry 0 for
    // every pixel.
    return {1, 256};
}

// Maps a pattern pixel to a ramp entry; x and y are meant to lie inside PatternSize for the same
// style.
int TGR32_Gradient::PatternIndex(TGR32_GradientStyle style, int x, int y)
{
    int index = 0;
    switch (style) {
    case gsRadialC:
        // Folding makes the two middle pixels, 180 and 181, both offset 0, so the pattern is
        // symmetric about its centre.
        index = radialIndex(180 - folded(x), 180 - folded(y));
        break;
    case gsRadialT:
        index = radialIndex(180 - folded(x), y);
        break;
    case gsRadialB:
        index = radialIndex(180 - folded(x), 180 - y);
        break;
    case gsRadialL:
        index = radialIndex(x, 180 - folded(y));
        break;
    case gsRadialR:
        index = radialIndex(180 - x, 180 - folded(y));
        break;
    case gsRadialTL:
        index = radialIndex(x, y);
        break;
    case gsRadialTR:
        index = radialIndex(180 - x, y);
        break;
    case gsRadialBL:
        index = radialIndex(x, 180 - y);
        break;
    case gsRadialBR:
        index = radialIndex(180 - x, 180 - y);
        break;
    case gsLinearH:
        index = x;
        break;
    case gsLinearV:
        index = y;
        break;
    case gsReflectedH:
        // Rows 255 and 256 both take entry 0, and the outer rows 0 and 511 take entry 255.
        index = y <= 255 ? 255 - y : y - 256;
        break;
    case gsReflectedV:
        index = x <= 255 ? 255 - x : x - 256;
        break;
    case gsDiagonalLF:
        index = x + y;
        break;
    case gsDiagonalLB:
        // The offset of 127 brings the lowest difference, x = 127 with y = 0, to 0; x = 0 with y =
        // 128 gives 255.
        index = y - x + 127;
        break;
    case gsDiagonalRF:
        index = std::abs(x + y - 255);
        break;
    case gsDiagonalRB:
        index = std::abs(x - y);
        break;
    case gsArrowL:
        // The two halves meet without a step: rows 127 and 128 both give 128 - x. The other arrows
        // join their halves the same way.
        index = y < 128 ? 255 - y - x : y - x;
        break;
    case gsArrowR:
        index = y < 128 ? x - y + 127 : x + y - 128;
        break;
    case gsArrowU:
        index = x < 128 ? 255 - y - x : x - y;
        break;
    case gsArrowD:
        index = x < 128 ? y - x + 127 : x + y - 128;
        break;
    case gsDiamond:
        // The four quadrants each give 1 at the centre pixels and 255 in their outer corner.
        if (y < 128)
            index = x < 128 ? 255 - y - x : x - y;
        else
            index = x < 128 ? y - x : x + y - 255;
        break;
    case gsButterfly:
        // High entries lie at the middle of the top and bottom edges, low ones at the middle of
        // the left and right edges: (127, 0) gives 255 and (0, 128) gives 0.
        if (y < 128)
            index = x < 128 ? x - y + 128 : 383 - y - x;
        else
            index = x < 128 ? y + x - 128 : y - x + 128;
        break;
    }
    return std::clamp(index, 0, 255);
}

// Rebuilds both the ramp and the bitmap on every call, whether or not a setting changed.
void TGR32_Gradient::Draw()
{
    mRamp = BuildRamp(mColor1, mColor2, mShift, mRotation, mReverse);
    const QSize size = PatternSize(mStyle);
    // The bitmap is reallocated only when its size or format differs. Its uninitialised pixels do
    // no harm, since the loops below write each one.
    if (mBitmap.size() != size || mBitmap.format() != QImage::Format_ARGB32_Premultiplied)
        mBitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(mBitmap.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = mRamp[PatternIndex(mStyle, x, y)];
    }
}

// The pattern is stretched over the whole of Dest, starting at its top left corner, and replaces
// what Dest held.
void TGR32_Gradient::Draw(QImage &Dest, const QRect &Rect)
{
    Draw();
    // Exclusive right and bottom edges, as the rectangle's owner measures them.
    int right = Rect.x() + Rect.width();
    int bottom = Rect.y() + Rect.height();
    if (Rect.x() != 0)
        right += std::abs(Rect.x());
    if (Rect.y() != 0)
        bottom += std::abs(Rect.y());
    // A rectangle with nothing right of or below the origin leaves the caller with a null image.
    if (right <= 0 || bottom <= 0) {
        Dest = QImage();
        return;
    }
    if (Dest.size() != QSize(right, bottom) || Dest.format() != QImage::Format_ARGB32_Premultiplied)
        Dest = NewImage(QSize(right, bottom), QImage::Format_ARGB32_Premultiplied);
    // The allocation can fail, in which case Dest stays null and nothing is painted.
    if (Dest.isNull())
        return;
    StretchNearest(mBitmap, Dest);
}

// Both images must hold 32-bit pixels, and they must be different images, since rows of dst are
// written while src is still being read. An empty image on either side leaves dst as it was.
void StretchNearest(const QImage &src, QImage &dst)
{
    const int sw = src.width();
    const int sh = src.height();
    const int dw = dst.width();
    const int dh = dst.height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // Source columns are looked up once for all rows, sampling at pixel centres. From 2 columns to
    // 4, x = 0 to 3 read 0, 0, 1, 1. As 2x + 1 stays below 2dw, the result never reaches sw.
    std::vector<int> columns(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
        columns[static_cast<size_t>(x)] =
            static_cast<int>((2 * static_cast<qint64>(x) + 1) * sw / (2 * static_cast<qint64>(dw)));
    const size_t rowBytes = static_cast<size_t>(dw) * sizeof(QRgb);
    int previousSource = -1;
    const QRgb *previousRow = nullptr;
    for (int y = 0; y < dh; ++y) {
        const int sy =
            static_cast<int>((2 * static_cast<qint64>(y) + 1) * sh / (2 * static_cast<qint64>(dh)));
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        // Consecutive rows sampling the same source row are copies of the first one.
        if (sy == previousSource && previousRow) {
            std::memcpy(out, previousRow, rowBytes);
            continue;
        }
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(sy));
        // With a single source column the whole row is one colour, so the column table isn't
        // needed.
        if (sw == 1) {
            std::fill(out, out + dw, in[0]);
        } else {
            for (int x = 0; x < dw; ++x)
                out[x] = in[columns[static_cast<size_t>(x)]];
        }
        previousSource = sy;
        previousRow = out;
    }
}

// Converts to 16.16 fixed point, so 1.5 becomes 98304. The clamp keeps huge coordinates within 32
// bits, where the cast would otherwise be undefined.
TFixedRect TFixedRect::fromRectF(const QRectF &r)
{
    auto fixed = [](qreal v) {
        return static_cast<qint32>(std::clamp<qreal>(std::round(v * 65536.0), -2147483647.0, 2147483647.0));
    };
    return {fixed(r.left()), fixed(r.top()), fixed(r.right()), fixed(r.bottom())};
}

namespace {

// Integer part of a 16.16 value, truncated towards zero.
int fixedInt(qint64 v)
{
    // Division is used rather than a shift because they differ below zero: -0.5 gives 0 here,
    // while an arithmetic shift would give -1.
    return static_cast<int>(v / 65536);
}

// Radial index for offsets 0..255 on each axis: min(255, round(√(ix² + iy²))).
const std::array<quint8, 256 * 256> &radialTable()
{
    // Built once, on first use, then shared by all fillers; this saves a square root per pixel.
    static const std::array<quint8, 256 * 256> table = [] {
        std::array<quint8, 256 * 256> t{};
        for (int iy = 0; iy < 256; ++iy)
            for (int ix = 0; ix < 256; ++ix)
                t[static_cast<size_t>(iy * 256 + ix)] = static_cast<quint8>(radialIndex(ix, iy));
        return t;
    }();
    return table;
}

// Half-size of the shape's rectangle. A shape less than 2 pixels across has a half-size of 0: it is measured
// as if its radius were one pixel, so the centre keeps Color1 and its neighbours take the outer colour.
int radialHalfSize(const TFixedRect &rect)
{
    // The edges are widened before subtracting, since their difference may exceed 32 bits. The
    // minimum of 1 also protects the division in radialOffset.
    return std::max({fixedInt((static_cast<qint64>(rect.Right) - rect.Left) / 2),
                     fixedInt((static_cast<qint64>(rect.Bottom) - rect.Top) / 2), 1});
}

// abs(offset) x 255 / r. Anti-aliased edges may reach a pixel beyond the half-size; offsets stop at the
// distance table's edge.
quint8 radialOffset(int offset, int r)
{
    // The sign is dropped because distance is the same in all four quadrants. An offset of 30 with
    // r = 60 gives 127.
    return static_cast<quint8>(std::min<qint64>(255, std::abs(static_cast<qint64>(offset)) * 255 / r));
}

// Weighted mean of s and d, rounded to nearest: s = 255, d = 0, a = 128 gives 128.
inline quint32 mix(quint32 s, quint32 d, quint32 a)
{
    return (s * a + d * (255 - a) + 127) / 255;
}

} // namespace

// x and y are in the same pixel space as Rect, and out must have room for length colours. ColorAt,
// FillLine and Pattern all rely on this arithmetic.
void TGradientPolygonFiller::colorsForRow(QRgb *out, int x, int y, int length) const
{
    const Channels c1 = split(Color1);
    const Channels c2 = split(Color2);
    const Channels d{c2.r - c1.r, c2.g - c1.g, c2.b - c1.b};
    switch (MyType) {
    case gtHorisontal: {
        // The extra 1 means Color2 is approached but not reached at the right edge: for a width of
        // 100, pixel 100 lies 100/101 of the way. The guard below covers a rectangle whose edges
        // are swapped.
        int w = fixedInt(static_cast<qint64>(Rect.Right) - Rect.Left) + 1;
        if (w < 1)
            w = 1;
        const int left = fixedInt(Rect.Left);
        for (int i = 0; i < length; ++i)
            out[i] = along(c1, d, x + i - left, w);
        break;
    }
    case gtVertical: {
        int h = fixedInt(static_cast<qint64>(Rect.Bottom) - Rect.Top) + 1;
        if (h < 1)
            h = 1;
        // Colour depends on the row alone, so it is computed once for the whole run.
        const TColor32 c = along(c1, d, y - fixedInt(Rect.Top), h);
        std::fill(out, out + length, c);
        break;
    }
    case gtRadial: {
        const int cx = fixedInt((static_cast<qint64>(Rect.Left) + Rect.Right) / 2);
        const int cy = fixedInt((static_cast<qint64>(Rect.Top) + Rect.Bottom) / 2);
        const int r = radialHalfSize(Rect);
        const auto &table = radialTable();
        // The table stops at 255 while the divisor is 256, so the outermost colour falls just
        // short of Color2: a difference of 200 adds 199.
        const size_t iy = radialOffset(y - cy, r);
        for (int i = 0; i < length; ++i)
            out[i] = along(c1, d, table[iy * 256 + radialOffset(x + i - cx, r)], 256);
        break;
    }
    }
}

TColor32 TGradientPolygonFiller::ColorAt(int x, int y) const
{
    QRgb c = 0;
    colorsForRow(&c, x, y, 1);
    return c;
}

// dst and coverage both start at pixel x and hold length entries. A null coverage means every
// pixel is fully covered.
void TGradientPolygonFiller::FillLine(QRgb *dst, int x, int y, int length, const quint8 *coverage) const
{
    if (length <= 0)
        return;
    std::vector<QRgb> colors(static_cast<size_t>(length));
    colorsForRow(colors.data(), x, y, length);
    for (int i = 0; i < length; ++i) {
        const quint32 a = coverage ? coverage[i] : 255u;
        const QRgb s = colors[static_cast<size_t>(i)];
        const QRgb d = dst[i];
        if (a == 255) {
            dst[i] = s;
            continue;
        }
        // Uncovered pixels keep their old value, alpha included, in either combine mode.
        if (a == 0)
            continue;
        const quint32 r = mix(qRed(s), qRed(d), a);
        const quint32 g = mix(qGreen(s), qGreen(d), a);
        const quint32 b = mix(qBlue(s), qBlue(d), a);
        // Merging builds alpha up from the destination: over a fully transparent pixel, coverage
        // 128 gives alpha 128. Otherwise any partly covered pixel becomes opaque.
        const quint32 alpha = CombineMode == cmMerge ? mix(255, qAlpha(d), a) : 255u;
        dst[i] = (alpha << 24) | (r << 16) | (g << 8) | b;
    }
}

// Pixel (0, 0) of the result is the top left of area, which is given in the same space as Rect. An
// empty area or a failed allocation gives a null image.
QImage TGradientPolygonFiller::Pattern(const QRect &area) const
{
    if (area.isEmpty())
        return {};
    QImage image = NewImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const int width = area.width();
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(QRgb);
    switch (MyType) {
    case gtHorisontal: {
        // The colour depends on the column alone: one row, copied.
        colorsForRow(reinterpret_cast<QRgb *>(image.scanLine(0)), area.x(), area.y(), width);
        for (int j = 1; j < area.height(); ++j)
            std::memcpy(image.scanLine(j), image.constScanLine(0), rowBytes);
        break;
    }
    case gtVertical:
        for (int j = 0; j < area.height(); ++j)
            colorsForRow(reinterpret_cast<QRgb *>(image.scanLine(j)), area.x(), area.y() + j, width);
        break;
    case gtRadial: {
        // The same arithmetic as colorsForRow, with the column offsets and the 256 colours worked out once.
        const Channels c1 = split(Color1);
        const Channels c2 = split(Color2);
        const Channels d{c2.r - c1.r, c2.g - c1.g, c2.b - c1.b};
        // One entry per possible table value, so a byte from the distance table can index it
        // without a range check.
        std::array<QRgb, 256> colors{};
        for (int t = 0; t < 256; ++t)
            colors[static_cast<size_t>(t)] = along(c1, d, t, 256);
        const int cx = fixedInt((static_cast<qint64>(Rect.Left) + Rect.Right) / 2);
        const int cy = fixedInt((static_cast<qint64>(Rect.Top) + Rect.Bottom) / 2);
        const int r = radialHalfSize(Rect);
        std::vector<quint8> ix(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i)
            ix[static_cast<size_t>(i)] = radialOffset(area.x() + i - cx, r);
        const auto &table = radialTable();
        for (int j = 0; j < area.height(); ++j) {
            // The row's vertical offset selects one table line, leaving two lookups per pixel in
            // the inner loop. Any change to the radial case of colorsForRow must be made here too,
            // or Pattern and FillLine will disagree.
            const quint8 *tableRow =
                table.data() + static_cast<size_t>(radialOffset(area.y() + j - cy, r)) * 256;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(j));
            for (int i = 0; i < width; ++i)
                out[i] = colors[tableRow[ix[static_cast<size_t>(i)]]];
        }
        break;
    }
    }
    return image;
}

} // namespace vellumo
