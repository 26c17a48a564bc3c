// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/picturecache.h"

#include <QImage>
#include <QSize>

namespace vellumo {

class TPageBC;

// The size of the card being designed and the resolution its sides are drawn at. One value per card
// (or per render job), passed to whatever lays out or paints a side.
struct CardGeometry
{
    double widthMm = 90; // the trimmed card
    double heightMm = 50;
    int bleedMm = 0;     // added on every side of the canvas
    double marginMm = 3; // safe margin from the trim edge
    double dpi = 600;    // design resolution; a 1200-dpi export raises it while it renders

    // Set by CreateNewProject: the bleed of both sides together, and the distance of the safe-margin
    // line from the canvas edge, in canvas pixels.
    int bleedPixels = 0;
    int safeMarginPixels = 0;

    // The canvas size for these values (card size plus bleed on both sides).
    QSize CanvasSize() const;
    int BleedPixels() const;
    int SafeMarginPixels() const;
};

// What painting and flattening a side needs beyond the side itself. The command-line tool, the print
// window and batch work each keep their own, so several cards can be rendered side by side.
struct RenderContext
{
    CardGeometry geometry;

    // While on, FlattenSave and AdaptiveFit work on previewSide instead of the side they are given.
    bool previewRendering = false;
    TPageBC *previewSide = nullptr; // not owned

    // The last side flattened by FlattenSave; replaced by every flatten, so callers copy what they keep.
    QImage sideImage;

    // Pictures and textures decoded for the backgrounds painted with this context.
    BackgroundPictureCache pictures;
};

} // namespace vellumo
