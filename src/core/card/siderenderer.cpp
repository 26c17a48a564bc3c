// SPDX-License-Identifier: GPL-3.0-or-later
#include "siderenderer.h"

#include "base/largeimage.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"

#include <QPainter>

namespace vellumo {

namespace {

// The layers of a side from the bottom up, on a painter already scaled to canvas pixels.
void drawLayers(QPainter &painter, const TPageBC &side, const SidePaintOptions &options, QSize canvasSize,
                const QRectF &exposed)
{
    const QRectF canvasRect(QPointF(0, 0), QSizeF(canvasSize));
    for (const auto &owned : side.Layers()) {
        const TBitmapLayer &layer = *owned;
        if (!layer.Visible())
            continue;
        if (!side.TxtEnable(layer.Tag()))
            continue;
        if (!options.includeGrid && LayerKindOfId(layer.Tag()) == TLayerKind::Grid)
            continue;
        painter.save();
        if (!layer.Scaled()) {
            // The location is in device pixels: undo the side's scale for this layer.
            painter.scale(1.0 / options.scale, 1.0 / options.scale);
        } else if (!layer.Location().intersects(exposed)) {
            painter.restore();
            continue;
        }
        if (layer.Cropped())
            painter.setClipRect(layer.Scaled() ? canvasRect
                                               : QRectF(0, 0, canvasSize.width() * options.scale,
                                                        canvasSize.height() * options.scale),
                                Qt::IntersectClip);
        layer.Paint(painter);
        painter.restore();
    }
}

} // namespace

void DrawSide(QPainter &painter, const TPageBC &side, const SidePaintOptions &options)
{
    const QImage &canvas = side.Canvas();
    if (canvas.isNull() || !(options.scale > 0))
        return;

    const QRectF canvasRect(0, 0, canvas.width(), canvas.height());
    const QRectF exposed =
        options.exposedCanvasRect.isEmpty() ? canvasRect : options.exposedCanvasRect.intersected(canvasRect);
    if (exposed.isEmpty())
        return;

    painter.save();
    painter.scale(options.scale, options.scale);
    if (!options.exposedCanvasRect.isEmpty())
        painter.setClipRect(exposed, Qt::IntersectClip);

    // The canvas is the bottom of the side: it replaces what lies under it.
    {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (options.scale == 1.0) {
            painter.drawImage(exposed.topLeft(), canvas, exposed);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(canvasRect, canvas);
        }
        painter.restore();
    }

    drawLayers(painter, side, options, canvas.size(), exposed);
    painter.restore();
}

bool FlattenSave(const TPageBC &side, RenderContext &context)
{
    const TPageBC &source = context.previewRendering && context.previewSide ? *context.previewSide : side;
    // A side image nobody else holds a copy of is painted over again; otherwise a new one is made, so
    // callers' copies keep their pixels.
    if (context.sideImage.size() != source.CanvasSize() || !context.sideImage.isDetached() ||
        context.sideImage.format() != QImage::Format_ARGB32_Premultiplied)
        context.sideImage = NewImage(source.CanvasSize(), QImage::Format_ARGB32_Premultiplied);
    if (context.sideImage.isNull())
        return false;
    // No clearing: the canvas replaces every pixel of the side image.
    QPainter painter(&context.sideImage);
    if (!painter.isActive())
        return false;
    SidePaintOptions options;
    options.includeGrid = false;
    DrawSide(painter, source, options);
    return true;
}

QImage FlattenConsuming(TPageBC &side)
{
    QImage image = std::move(side.Canvas());
    side.Canvas() = QImage();
    if (image.isNull())
        return {};
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    if (!painter.isActive())
        return {};
    SidePaintOptions options;
    options.includeGrid = false;
    const QRectF whole(QPointF(0, 0), QSizeF(image.size()));
    drawLayers(painter, side, options, image.size(), whole);
    painter.end();
    side.CanvasChanged();
    return image;
}

} // namespace vellumo
