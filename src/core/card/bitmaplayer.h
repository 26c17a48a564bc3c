// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;

namespace vellumo {

class TLayerCollection;

// How a layer's bitmap is sampled when it is stretched into its location.
enum class TResampler
{
    Nearest, // blocky, for pixel-exact previews
    Draft,   // fast and smooth enough for the editor (box sampling)
    Linear,  // bilinear, for exports and anything shown at a scale
};

// A positioned bitmap: every object on a card side is one. The bitmap is stretched into Location, a
// rectangle in canvas pixels at the design resolution, and drawn with the layer's master alpha.
//
// Layers live in a TLayerCollection that owns them; the collection order is the drawing order.
class TBitmapLayer
{
public:
    TBitmapLayer();
    virtual ~TBitmapLayer();

    TBitmapLayer(const TBitmapLayer &) = delete;
    TBitmapLayer &operator=(const TBitmapLayer &) = delete;

    // The collection that owns the layer, or null while the layer is not in one.
    TLayerCollection *Collection() const { return mCollection; }

    // In canvas pixels (left, top, right, bottom); the bitmap is stretched into it. Layers that draw
    // themselves at one bitmap pixel per canvas pixel (shapes) re-render when it changes size.
    QRectF Location() const { return mLocation; }
    virtual void setLocation(const QRectF &location);

    // Always Format_ARGB32_Premultiplied. After drawing into Bitmap() call Changed().
    const QImage &Bitmap() const { return mBitmap; }
    // Where the bitmap is stretched to, in canvas pixels: the location, or the part of it set with
    // setBitmapPart.
    QRectF BitmapRect() const;
    QImage &Bitmap() { return mBitmap; }
    void setBitmap(const QImage &bitmap);

    // The object's opacity, 0 (invisible) to 255 (opaque).
    int MasterAlpha() const { return mMasterAlpha; }
    void setMasterAlpha(int alpha);

    bool Visible() const { return mVisible; }
    void setVisible(bool visible);

    // The object id; its range gives the kind of object (see cardids.h).
    int Tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

    // When on, a point hits the layer only where the bitmap pixel under it is not fully transparent;
    // when off, anywhere inside the location.
    bool AlphaHit() const { return mAlphaHit; }
    void setAlphaHit(bool on) { mAlphaHit = on; }

    // Whether the layer takes mouse clicks at all (the grid never does).
    bool MouseEvents() const { return mMouseEvents; }
    void setMouseEvents(bool on) { mMouseEvents = on; }

    // Scaled: the location is in canvas pixels and follows the view scale; when off it is in device
    // pixels of whatever the side is painted on. Cropped: drawing is clipped to the canvas.
    bool Scaled() const { return mScaled; }
    void setScaled(bool on);
    bool Cropped() const { return mCropped; }
    void setCropped(bool on);

    TResampler Resampler() const { return mResampler; }
    void setResampler(TResampler resampler);

    // Whether the point (in canvas pixels) hits the layer: visible, inside the location and, with
    // alpha hit on, over a pixel that is not fully transparent.
    virtual bool HitTest(const QPointF &canvasPoint) const;

    // Draws the layer onto a painter whose coordinates are canvas pixels. Subclasses that add
    // decorations call the base first.
    virtual void Paint(QPainter &painter) const;

    // Tells the collection (and through it the views) that the layer's area needs repainting. Call it
    // after drawing into Bitmap(): it also drops the resampled copy kept for painting.
    void Changed();

protected:
    // Draws Bitmap() stretched into BitmapRect() with the master alpha and the resampler.
    void PaintBitmap(QPainter &painter) const;

    // A layer whose whole drawing would be far larger than what can show keeps only a part of it: the
    // bitmap then covers `part` of the location, given as fractions of the location's width and height
    // (so it follows moves and stretches). A null rectangle: the whole location.
    void setBitmapPart(const QRectF &part) { mBitmapPart = part; }
    QRectF BitmapPart() const { return mBitmapPart; }

private:
    // The bitmap resampled to a size in device pixels with the layer's resampler; kept for the next paint
    // when the layer is painted at the same size twice in a row.
    QImage scaledTo(QSize deviceSize) const;

    friend class TLayerCollection;
    void notify();

    TLayerCollection *mCollection = nullptr;
    QRectF mLocation;
    QImage mBitmap;
    int mMasterAlpha = 255;
    int mTag = 0;
    bool mVisible = true;
    bool mAlphaHit = false;
    bool mMouseEvents = true;
    bool mScaled = true;
    bool mCropped = true;
    TResampler mResampler = TResampler::Linear;
    QRectF mBitmapPart; // fractions of the location; null: the whole location

    // The bitmap resampled to the device size it was last painted at, so that repainting at the same
    // scale (a view, an export of many cards) copies pixels instead of resampling them again. The copy is
    // made the same way whether it is kept or not.
    mutable QImage mScaledCache;
    mutable QSize mLastDeviceSize;
};

// The ordered layers of one side. Index 0 is drawn first (bottom). The collection owns its layers:
// removing a layer destroys it.
class TLayerCollection : public QObject
{
    Q_OBJECT

public:
    explicit TLayerCollection(QObject *parent = nullptr);
    ~TLayerCollection() override;

    int Count() const { return static_cast<int>(mLayers.size()); }
    bool IsEmpty() const { return mLayers.empty(); }
    TBitmapLayer *Items(int index) const;
    int IndexOf(const TBitmapLayer *layer) const;

    // Appends (topmost) and takes ownership; returns the layer.
    TBitmapLayer *Add(std::unique_ptr<TBitmapLayer> layer);
    // Inserts at index (clamped to 0..Count()) and takes ownership.
    TBitmapLayer *Insert(int index, std::unique_ptr<TBitmapLayer> layer);

    // Constructs a layer of type T in place on top of the others.
    template <class T, class... Args> T *Create(Args &&...args)
    {
        auto layer = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = layer.get();
        Add(std::move(layer));
        return raw;
    }

    // Destroys the layer; false when it is not in this collection.
    bool Remove(TBitmapLayer *layer);
    void Delete(int index);
    // Gives up ownership without destroying.
    std::unique_ptr<TBitmapLayer> Take(TBitmapLayer *layer);
    void Clear();

    // Moves a layer to another index (0 = bottom).
    void Move(int from, int to);
    void BringToFront(TBitmapLayer *layer);
    void SendToBack(TBitmapLayer *layer);

    // The first layer with this id, or null.
    TBitmapLayer *FindByTag(int tag) const;

    // The topmost visible layer that takes mouse events and is hit at the point (canvas pixels).
    TBitmapLayer *LayerAt(const QPointF &canvasPoint) const;

    // Layers in drawing order.
    auto begin() const { return mLayers.begin(); }
    auto end() const { return mLayers.end(); }

Q_SIGNALS:
    // An area of the canvas (canvas pixels) must be repainted; an empty rectangle means everything.
    void changed(const QRectF &canvasRect);

private:
    friend class TBitmapLayer;
    void layerChanged(const QRectF &area);

    std::vector<std::unique_ptr<TBitmapLayer>> mLayers;
};

} // namespace vellumo
