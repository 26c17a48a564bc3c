// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/bcbackground.h"
#include "card/bitmaplayer.h"
#include "card/cardids.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <array>
#include <optional>

namespace vellumo {

struct CardGeometry;
struct RenderContext;

// One side of a card: the canvas bitmap that holds the painted background, the layers drawn over it,
// the background description, which contact texts the side shows and the card kind.
//
// The side knows nothing of how it is shown: view scale, centring and the selection frame belong to
// the widget that shows it.
class TPageBC : public QObject
{
    Q_OBJECT

public:
    explicit TPageBC(QObject *parent = nullptr);
    ~TPageBC() override;

    // Format_ARGB32_Premultiplied, in pixels at the design resolution (bleed included). Only the
    // background painter draws into it; after doing so it calls CanvasChanged().
    const QImage &Canvas() const { return mCanvas; }
    QImage &Canvas() { return mCanvas; }
    QSize CanvasSize() const { return mCanvas.size(); }

    TLayerCollection &Layers() { return *mLayers; }
    const TLayerCollection &Layers() const { return *mLayers; }

    TBCBackground &Background() { return mBackground; }
    const TBCBackground &Background() const { return mBackground; }

    // Whether the contact text with id 10..20 (or its reverse twin) is shown on this side; true for
    // every other id.
    bool TxtEnable(int tag) const;
    void setTxtEnable(int tag, bool enabled);
    void setAllTxtEnable(bool enabled);

    // Hides the contact texts the card kind does not show and shows the others.
    void ApplyKindVisibility();

    // Takes over another side's background together with the contact texts it shows, as copying a
    // background from one side to the other does.
    void AssignBackgroundFrom(const TPageBC &other);

    // Card kind 1..4 (TCardKind).
    int Kind() const { return mKind; }
    void setKind(int kind);

    // Tells the views that the canvas was repainted or resized.
    void CanvasChanged();

Q_SIGNALS:
    void canvasChanged();

private:
    QImage mCanvas;
    TLayerCollection *mLayers; // child QObject
    TBCBackground mBackground;
    std::array<bool, CardIds::kContactCount> mTxtEnable;
    int mKind = ckBusinessCard;
};

// What a new canvas holds: opaque white, or pixels not yet set, for a caller that paints every one of them
// before the side is drawn or shown (pixels never written take no memory).
enum class NewCanvas { White, Unpainted };

// Sizes the side's canvas for the card of the geometry, clears it to opaque white (unless told otherwise)
// and stores the bleed and safe-margin pixels in the geometry. The background is painted afterwards.
void CreateNewProject(TPageBC &side, CardGeometry &geometry, NewCanvas pixels = NewCanvas::White);

// Empties a side before a card is built on it: all layers removed, canvas opaque white. The view then
// resets its scale and fits the side again.
void BlankMyCanvas(TPageBC &side);

// The view scale that fits a canvas into a window's client area: 1 when the area is at least 50 pixels
// wider and taller than the canvas, else the scale that fits the longer side divided by 1.1. Nothing
// (no change of scale) for an empty canvas.
std::optional<double> AdaptiveFit(QSize canvas, QSize client);
// The same for a side; while the context renders previews, for the preview side instead.
std::optional<double> AdaptiveFit(const TPageBC &side, QSize client, const RenderContext &context);

// Stretches the whole source over the whole destination with the fast, smooth resampler.
void WholeDraw(const QImage &source, QImage &destination);

} // namespace vellumo
