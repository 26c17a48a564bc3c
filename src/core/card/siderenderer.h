// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace vellumo {

class TPageBC;
struct RenderContext;

struct SidePaintOptions
{
    // Device pixels per canvas pixel, applied on top of the painter's transform (a view translates the
    // painter to centre the side first).
    double scale = 1.0;
    // Only this part of the canvas (canvas pixels) needs painting; empty means the whole side.
    QRectF exposedCanvasRect;
    // The grid is an editing aid: flattened, exported and printed sides leave it out.
    bool includeGrid = true;
};

// The one way a side is drawn: its canvas (the painted background), then its layers from the bottom
// up, skipping hidden layers and the contact texts the side does not show. The side view, thumbnails,
// FlattenSave, export and printing all paint through this.
void DrawSide(QPainter &painter, const TPageBC &side, const SidePaintOptions &options = {});

// Renders a whole side at scale 1 without the grid into context.sideImage (replacing what was there).
// While context.previewRendering is on, context.previewSide is rendered instead. Returns false when
// the image could not be made; the side image is then left as created.
bool FlattenSave(const TPageBC &side, RenderContext &context);

// The same picture as FlattenSave for a side that is rendered once and then dropped (an export of a
// file): the layers are painted straight onto the side's canvas, which is handed back, so no second
// full-size image is made. The side is left without a canvas. Null when the side has none.
QImage FlattenConsuming(TPageBC &side);

} // namespace vellumo
