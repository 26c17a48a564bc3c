// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <array>

namespace vellumo {

// Pattern styles of a two-colour gradient. The numbering is the order of this list.
enum TGR32_GradientStyle : int
{
    gsRadialC,
    gsRadialT,
    gsRadialB,
    gsRadialL,
    gsRadialR,
    gsRadialTL,
    gsRadialTR,
    gsRadialBL,
    gsRadialBR,
    gsLinearH,
    gsLinearV,
    gsReflectedH,
    gsReflectedV,
    gsDiagonalLF,
    gsDiagonalLB,
    gsDiagonalRF,
    gsDiagonalRB,
    gsArrowL,
    gsArrowR,
    gsArrowU,
    gsArrowD,
    gsDiamond,
    gsButterfly,
};
inline constexpr int kGradientStyleCount = gsButterfly + 1;

// -100..100; setters clamp.
using TGR32_GradientShift = int;
using TGR32_GradientRotation = int;

// 256 opaque colours; pattern pixels are entries of it.
using TGR32_GradientRamp = std::array<TColor32, 256>;

// x × y / z rounded to the nearest integer, halves away from zero, with a 64-bit product.
// Returns -1 for z = 0 like the system routine of the same name.
int MulDiv(int x, int y, int z);

// A two-colour gradient: a 256-entry colour ramp and a small pattern bitmap (at most 512 pixels long) whose
// pixels are ramp entries; Draw(Dest, Rect) stretches the pattern with nearest-neighbour sampling.
//
// Images are QImage::Format_ARGB32_Premultiplied. Every pixel a gradient produces is opaque, so its bytes are
// the same as in Format_ARGB32 and callers may convert between the two without a change of value.
class TGR32_Gradient
{
public:
    TGR32_Gradient() = default;

    TColor32 Color1() const { return mColor1; }
    void setColor1(TColor32 value) { mColor1 = value; }
    TColor32 Color2() const { return mColor2; }
    void setColor2(TColor32 value) { mColor2 = value; }
    TGR32_GradientStyle Style() const { return mStyle; }
    void setStyle(TGR32_GradientStyle value) { mStyle = value; }
    TGR32_GradientShift Shift() const { return mShift; }
    void setShift(TGR32_GradientShift value);
    TGR32_GradientRotation Rotation() const { return mRotation; }
    void setRotation(TGR32_GradientRotation value);
    bool Reverse() const { return mReverse; }
    void setReverse(bool value) { mReverse = value; }

    // The pattern built by the last Draw (null before the first).
    const QImage &Bitmap() const { return mBitmap; }
    // The ramp built by the last Draw.
    const TGR32_GradientRamp &Ramp() const { return mRamp; }

    // Copies colours, style, shift, rotation and reverse (not the bitmap).
    void Assign(const TGR32_Gradient &source);

    // Builds the ramp and the pattern into Bitmap().
    void Draw();
    // Builds the pattern and stretches it over Dest, which is resized to the rectangle normalised to the
    // origin: a non-zero left (top) grows the right (bottom) by its absolute value and becomes 0. Dest keeps
    // its buffer when it already has that size and format. An empty rectangle leaves Dest null.
    void Draw(QImage &Dest, const QRect &Rect);

    // Pattern size of a style.
    static QSize PatternSize(TGR32_GradientStyle style);
    // The ramp for these settings (shift and rotation are clamped to -100..100).
    static TGR32_GradientRamp BuildRamp(TColor32 color1, TColor32 color2, TGR32_GradientShift shift,
                                        TGR32_GradientRotation rotation, bool reverse);
    // Ramp index of pattern pixel (x, y) of a style; x and y must lie inside PatternSize(style).
    static int PatternIndex(TGR32_GradientStyle style, int x, int y);

private:
    TColor32 mColor1 = 0xFFFFFAAAu;
    TColor32 mColor2 = 0xFFAAFAFFu;
    TGR32_GradientStyle mStyle = gsLinearV;
    TGR32_GradientShift mShift = 0;
    TGR32_GradientRotation mRotation = 0;
    bool mReverse = false;
    TGR32_GradientRamp mRamp{};
    QImage mBitmap;
};

// Stretches src over the whole of dst (both ARGB32 or ARGB32_Premultiplied, same format) with
// nearest-neighbour sampling at pixel centres: destination column x samples source column
// ((2x + 1) × source width) ÷ (2 × destination width), rows likewise.
void StretchNearest(const QImage &src, QImage &dst);

enum TGradientType : int
{
    gtHorisontal,
    gtVertical,
    gtRadial,
};

// How a gradient pixel meets the destination pixel under the polygon's coverage.
enum TGradientCombineMode : int
{
    cmBlend, // the destination is taken as opaque: colours mixed by coverage, the result opaque
    cmMerge, // source-over compositing: a transparent destination takes the gradient colour
};

// A 16.16 fixed-point rectangle.
struct TFixedRect
{
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;

    // Each coordinate rounded to the nearest 1/65536 pixel.
    static TFixedRect fromRectF(const QRectF &r);
};

// Fills a shape's scan lines with a horizontal, vertical or radial gradient spanning the shape's bounding
// rectangle Rect. Colours are computed per pixel from integer pixel positions; all are opaque.
class TGradientPolygonFiller
{
public:
    TGradientType MyType = gtHorisontal;
    TGradientCombineMode CombineMode = cmMerge;
    TColor32 Color1 = 0xFF000000u;
    TColor32 Color2 = 0xFFFFFFFFu;
    TFixedRect Rect;

    void setRect(const QRectF &r) { Rect = TFixedRect::fromRectF(r); }

    // The gradient colour of pixel (x, y).
    TColor32 ColorAt(int x, int y) const;

    // The fill-line callback: combines the colours of the span starting at (x, y) into dst (length pixels of
    // a Format_ARGB32_Premultiplied scan line) by the per-pixel coverage 0..255; coverage may be null for a
    // full span.
    void FillLine(QRgb *dst, int x, int y, int length, const quint8 *coverage) const;

    // An image of area's size whose pixel (i, j) is ColorAt(area.x() + i, area.y() + j), in
    // Format_ARGB32_Premultiplied. Used as a QBrush texture translated to area's top-left corner, it fills a
    // path with exactly these colours, QPainter supplying the anti-aliased coverage.
    QImage Pattern(const QRect &area) const;

private:
    void colorsForRow(QRgb *out, int x, int y, int length) const;
};

} // namespace vellumo
