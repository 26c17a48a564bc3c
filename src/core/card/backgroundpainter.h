// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace vellumo {

class TPageBC;
class TBCBackground;
struct TCardInfo;
struct CardGeometry;
struct RenderContext;
class BackgroundPictureCache;

// Which side is being painted. Flips and picture adjustments belong to the sides the user edits; the
// preview side and the temporary sides of offscreen rendering show the pictures as they are.
enum class TSideRole
{
    Editor,    // the face or the reverse side in the editor
    Preview,   // the preview side: its texture comes from its own background
    Offscreen, // a side built only to be rendered
};

// Paints the side's canvas from the card record (mode, colours, style, picture names, frame) and the
// side's background (flips and adjustments of the current picture kind; gradient colours): fill,
// flips, brightness/contrast/saturation, transparency wash, frame. The canvas keeps its size; a side
// without a canvas is left alone. Missing or unreadable pictures paint opaque white; nothing fails.
void SetVisaBack(TPageBC &side, const TCardInfo &card, const CardGeometry &geometry,
                 TSideRole role = TSideRole::Editor);
// The same with the context's geometry, keeping decoded pictures in the context for the next repaint.
void SetVisaBack(TPageBC &side, const TCardInfo &card, RenderContext &context,
                 TSideRole role = TSideRole::Editor);

// Paints what SetVisaBack paints into `canvas` instead of the side's canvas, from the side's background
// `bg` (a canvas of the side's size gives the same pixels), leaving the side alone: the card reader paints
// a side's background on a second thread while it reads the side's objects.
void PaintBackground(QImage &canvas, const TBCBackground &bg, const TCardInfo &card, const CardGeometry &geometry,
                     TSideRole role, BackgroundPictureCache *cache = nullptr);

// Width in pixels of the colour-1 part of a split style 0..4 on a canvas W pixels wide; -1 for a
// style that is not a split.
int SplitWidth(int style, int width);

// Paints a gradient style 5..11 with the side background's Color1 and Color2 over the whole canvas.
void GradFull(TPageBC &side, int style);
// The same for any bitmap, which keeps its size. False for a style that is not a gradient.
bool GradFull(QImage &bitmap, int style, TColor color1, TColor color2);

// The size a texture tile is scaled to before tiling a bitmap W pixels wide: the texture's size times
// W / 1062, rounded, at least one pixel.
QSize TextureTileSize(QSize texture, int width);

// Tiles a texture file over the bitmap from its top-left corner, the tile scaled by TextureTileSize.
// False (bitmap untouched) when the file does not exist or cannot be read.
bool TileImageB(const QString &fileName, QImage &bitmap, BackgroundPictureCache *cache = nullptr);

// Adjusts brightness, contrast and saturation of a bitmap, each 0..100 with 50 meaning no change:
//   brightness  v' = v + (B - 50) * 255 / 100                      (±127.5 at the ends)
//   contrast    c = (C - 50) * 255 / 50,  F = 259 (c + 255) / (255 (259 - c)),
//               v'' = F (v' - 128) + 128                           (0: flat grey, 100: near threshold)
//   saturation  L = 0.299 R + 0.587 G + 0.114 B of the result,
//               v''' = L + (S / 50) (v'' - L)                      (0: grey, 100: doubled)
// applied in that order to each colour channel, clamped to 0..255. Alpha is kept.
void ApplyContrastParams(QImage &bitmap, int brightness, int contrast, int saturation);

// The alpha of the veil for a transparency 0..100: white veils below 50, black above, none at 50.
int TransparencyWashAlpha(int transparent);
// Blends the veil over the whole bitmap.
void ApplyTransparencyWash(QImage &bitmap, int transparent);

// The index n of the innermost frame line: lines 0..n are drawn, so the frame is n + 1 pixels thick
// and, with a bleed, starts at the outer edge of the bleed area.
int FrameLineCount(int frameWidthMm, int bleedMm, double dpi);
// Draws the one-pixel rectangles (k, k)-(W-1-k, H-1-k) for k = 0..n in an opaque colour.
void DrawFrame(QImage &bitmap, int n, TColor32 color);

// Mirrors a bitmap: horizontally (every row reversed), vertically (rows in reverse order) or both.
void FlipBitmap(QImage &bitmap, bool horizontal, bool vertical);

// A picture name as stored in a card: "\Data\Images\..." and other relative names are in the program
// folder, absolute names are used as they are when the file exists there.
QString ResolveBackgroundPicture(const QString &stored);

} // namespace vellumo
