// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagebc.h"

#include "base/largeimage.h"
#include "card/rendercontext.h"

#include <QPainter>

#include <limits>

namespace vellumo {

// Holds the state of one card side, with free functions that prepare its canvas and work out a
// view scale. The bulk changes of contact text visibility go through setTxtEnable, which signals
// through the layer collection. CreateNewProject and BlankMyCanvas end with CanvasChanged() so
// that views see the finished canvas.
TPageBC::TPageBC(QObject *parent) : QObject(parent), mLayers(new TLayerCollection(this))
{
    // The array has no initial values of its own, and setTxtEnable compares against the old flag,
    // so it must be filled first.
    mTxtEnable.fill(true);
}

TPageBC::~TPageBC()
{
    // Layers go before the rest of the side, while the side is still whole.
    mLayers->Clear();
}

bool TPageBC::TxtEnable(int tag) const
{
    const int index = ContactFieldIndex(tag);
    return index < 0 || mTxtEnable[static_cast<size_t>(index)];
}

void TPageBC::setTxtEnable(int tag, bool enabled)
{
    const int index = ContactFieldIndex(tag);
    // Returning on an equal flag means a bulk call signals once for each flag that really flips,
    // and not at all if none does.
    if (index < 0 || mTxtEnable[static_cast<size_t>(index)] == enabled)
        return;
    mTxtEnable[static_cast<size_t>(index)] = enabled;
    Q_EMIT mLayers->changed(QRectF());
}

void TPageBC::setAllTxtEnable(bool enabled)
{
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        setTxtEnable(id, enabled);
}

void TPageBC::ApplyKindVisibility()
{
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        setTxtEnable(id, !CardKindHidesContactText(mKind, id));
}

void TPageBC::AssignBackgroundFrom(const TPageBC &other)
{
    if (&other == this)
        return;
    // Only the description is copied. The canvas is not repainted and canvasChanged is not emitted
    // here, so painting is left to the caller.
    mBackground.Assign(other.mBackground);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        setTxtEnable(id, other.TxtEnable(id));
}

void TPageBC::setKind(int kind)
{
    // An invalid kind is ignored and the old one stays. The text flags do not follow until
    // ApplyKindVisibility is called.
    if (IsValidCardKind(kind))
        mKind = kind;
}

void TPageBC::CanvasChanged()
{
    Q_EMIT canvasChanged();
}

void CreateNewProject(TPageBC &side, CardGeometry &geometry, NewCanvas pixels)
{
    geometry.bleedPixels = geometry.BleedPixels();
    geometry.safeMarginPixels = geometry.SafeMarginPixels();
    const QSize size = geometry.CanvasSize();
    // expandedTo raises negative dimensions to 0, so an invalid size becomes an empty one.
    QImage canvas = NewImage(size.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    if (pixels == NewCanvas::White)
        canvas.fill(0xFFFFFFFFu);
    side.Canvas() = std::move(canvas);
    side.CanvasChanged();
}

void BlankMyCanvas(TPageBC &side)
{
    side.Layers().Clear();
    side.Canvas().fill(0xFFFFFFFFu);
    side.CanvasChanged();
}

std::optional<double> AdaptiveFit(QSize canvas, QSize client)
{
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return std::nullopt;
    // An 800 × 600 canvas needs a client area of at least 850 × 650 to be shown at scale 1.
    if (client.width() - 50 >= canvas.width() && client.height() - 50 >= canvas.height())
        return 1.0;
    const double canvasAspect = double(canvas.width()) / canvas.height();
    // A window without height (minimised) fits by width.
    const double clientAspect = client.height() > 0 ? double(client.width()) / client.height()
                                                    : std::numeric_limits<double>::infinity();
    // The relatively wider canvas is limited by width. For 1000 × 600 in 800 × 600, the aspect
    // 1.67 exceeds 1.33, so the scale is 0.8 and about 0.727 is returned.
    const double scale = canvasAspect >= clientAspect ? double(client.width()) / canvas.width()
                                                      : double(client.height()) / canvas.height();
    if (!(scale > 0))
        return std::nullopt;
    return scale / 1.1;
}

std::optional<double> AdaptiveFit(const TPageBC &side, QSize client, const RenderContext &context)
{
    // The preview side is used only when the flag is set and the pointer is not null.
    const TPageBC &shown = context.previewRendering && context.previewSide ? *context.previewSide : side;
    return AdaptiveFit(shown.CanvasSize(), client);
}

void WholeDraw(const QImage &source, QImage &destination)
{
    if (source.isNull() || destination.isNull())
        return;
    QPainter painter(&destination);
    // Source mode replaces the old pixels, alpha included, so nothing shows through transparent
    // parts of the source.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0, 0, destination.width(), destination.height()), source);
}

} // namespace vellumo
