// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/textlayer.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <optional>

namespace vellumo {

class TLayerCollection;

// The part of the selection frame the mouse took: its body (a move) or one of the eight handles.
enum class TDragPart
{
    None,
    Move,
    Left,
    Top,
    Right,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

namespace Selection {

// A magnet catches an edge closer than this many screen pixels to a grid line.
inline constexpr double kSnapDistance = 8;
// A fixed object lets go of its position once the mouse has moved this far sideways (screen pixels).
inline constexpr double kFixedRelease = 45;
// The frame never gets smaller than this (canvas pixels).
inline constexpr double kMinFrameSize = 20;
// Text sizes reached by stretching a text stop here.
inline constexpr int kMaxTextSize = 400;

// Grid magnets and the line positions (screen pixels) they pull towards, as last painted.
struct TGridSnap
{
    bool snapVertical = false;   // edges snap to vertical lines
    bool snapRight = false;      // ...the right edge instead of the left
    bool snapHorizontal = false; // edges snap to horizontal lines
    bool snapBottom = false;     // ...the bottom edge instead of the top
    QList<double> verticalLines;
    QList<double> horizontalLines;
};

// Moves a rectangle (screen pixels) so that its chosen edge lies on the first grid line closer than
// kSnapDistance; the size is kept.
QRectF SnapToGrid(const QRectF &screenRect, const TGridSnap &snap);

// Ctrl-resizing: the dragged handle sets the half width and/or half height, the old centre stays. Half
// sizes are at least 2; a moved body keeps the old location.
QRectF ResizeAboutCentre(const QRectF &oldLocation, const QRectF &proposed, TDragPart part);

// Keeps a picture's proportions (ratio = bitmap width / height): top and bottom handles set the width
// from the height, every other drag the height from the width.
QRectF KeepPictureAspect(const QRectF &location, TDragPart part, double ratio);

// Grid lines along one axis, in screen pixels: the centre line, then pairs at ±step until the outer one
// reaches the far edge. `extent` is the side's length on this axis, `step` max(W, H) / count.
QList<double> GridLines(double origin, double extent, double step, int count);
double GridStep(QSizeF screenSize, int count);

// The text size after a text's frame was stretched by f (frame width / bitmap width): nothing when the
// stretch is within 2 % or f is 0, else round(size × f) capped at kMaxTextSize.
std::optional<int> TextSizeAfterStretch(double size, double f);

// Whether a fixed object dragged from `start` to `current` (screen pixels) lets go of its position.
bool FixedReleased(QPointF start, QPointF current);

// Places a location at a fixed horizontal position on a canvas; top and bottom stay. taNone leaves it.
QRectF PlaceFixed(const QRectF &location, int canvasWidth, int safeMarginPixels, TTextAlign position);

// Aligns a location, keeping its size: vertical 0 centre, 1 top margin, 2 bottom margin; horizontal 0
// centre, 1 left margin, 2 right margin; -1 leaves that direction.
QRectF AlighRect(const QRectF &location, QSize canvas, int safeMarginPixels, int vertical, int horizontal);

// Where a new picture goes: centred at its natural size when at most 70 % of the canvas height, else fitted
// keeping its proportions into the canvas shrunk by 15 % on every side, centred.
QRectF PicturePlacement(QSize picture, QSize canvas);

// The largest rectangle of the given proportions inside the canvas shrunk by 15 % on every side, centred.
QRectF FitIntoCentre(QSizeF proportions, QSize canvas);

} // namespace Selection

// The id for a new object in the range MinId..MaxId of a side: the id after the lowest used one followed
// by a gap, MinId + 1 for the first object, MaxId + 1 when the range is full.
int GetFreeItemVal(const TLayerCollection &layers, int MinId, int MaxId);

} // namespace vellumo
