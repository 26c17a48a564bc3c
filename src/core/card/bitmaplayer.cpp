// SPDX-License-Identifier: GPL-3.0-or-later
#include "bitmaplayer.h"

#include "base/largeimage.h"
#include "card/units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellumo {

TBitmapLayer::TBitmapLayer() = default;

TBitmapLayer::~TBitmapLayer() = default;

void TBitmapLayer::setLocation(const QRectF &location)
{
    if (location == mLocation)
        return;
    const QRectF old = mLocation;
    mLocation = location;
    if (mCollection)
        mCollection->layerChanged(old.united(location));
}

void TBitmapLayer::setBitmap(const QImage &bitmap)
{
    mBitmap = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                  ? bitmap
                  : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Changed();
}

void TBitmapLayer::setMasterAlpha(int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == mMasterAlpha)
        return;
    mMasterAlpha = alpha;
    notify();
}

void TBitmapLayer::setVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    notify();
}

void TBitmapLayer::setScaled(bool on)
{
    if (on == mScaled)
        return;
    mScaled = on;
    notify();
}

void TBitmapLayer::setCropped(bool on)
{
    if (on == mCropped)
        return;
    mCropped = on;
    notify();
}

void TBitmapLayer::setResampler(TResampler resampler)
{
    if (resampler == mResampler)
        return;
    mResampler = resampler;
    mScaledCache = QImage();
    mLastDeviceSize = QSize();
    notify();
}

void TBitmapLayer::Changed()
{
    mScaledCache = QImage();
    mLastDeviceSize = QSize();
    notify();
}

void TBitmapLayer::notify()
{
    if (mCollection)
        mCollection->layerChanged(mLocation);
}

QRectF TBitmapLayer::BitmapRect() const
{
    if (mBitmapPart.isNull())
        return mLocation;
    return QRectF(mLocation.left() + mBitmapPart.left() * mLocation.width(),
                  mLocation.top() + mBitmapPart.top() * mLocation.height(),
                  mBitmapPart.width() * mLocation.width(), mBitmapPart.height() * mLocation.height());
}

bool TBitmapLayer::HitTest(const QPointF &canvasPoint) const
{
    if (!mVisible || mLocation.isEmpty())
        return false;
    // Half-open: the right and bottom edges belong to the neighbour.
    if (canvasPoint.x() < mLocation.left() || canvasPoint.x() >= mLocation.right() ||
        canvasPoint.y() < mLocation.top() || canvasPoint.y() >= mLocation.bottom())
        return false;
    if (!mAlphaHit)
        return true;
    const QRectF area = BitmapRect();
    if (mBitmap.isNull() || !area.contains(canvasPoint) || area.isEmpty())
        return false;
    const double fx = (canvasPoint.x() - area.left()) / area.width();
    const double fy = (canvasPoint.y() - area.top()) / area.height();
    const int x = std::clamp(static_cast<int>(fx * mBitmap.width()), 0, mBitmap.width() - 1);
    const int y = std::clamp(static_cast<int>(fy * mBitmap.height()), 0, mBitmap.height() - 1);
    return qAlpha(reinterpret_cast<const QRgb *>(mBitmap.constScanLine(y))[x]) != 0;
}

void TBitmapLayer::Paint(QPainter &painter) const
{
    PaintBitmap(painter);
}

void TBitmapLayer::PaintBitmap(QPainter &painter) const
{
    const QRectF area = BitmapRect();
    if (mBitmap.isNull() || mMasterAlpha == 0 || area.isEmpty())
        return;

    painter.save();
    if (mMasterAlpha != 255)
        painter.setOpacity(painter.opacity() * mMasterAlpha / 255.0);

    const QTransform t = painter.worldTransform();
    if (t.type() > QTransform::TxScale) {
        // Turned or sheared painters resample on the fly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, mResampler != TResampler::Nearest);
        painter.drawImage(area, mBitmap);
        painter.restore();
        return;
    }

    // Like the raster library's layers, a layer covers whole device pixels: its location is rounded.
    const QRectF mapped = t.mapRect(area);
    const QRect device(
        QPoint(Units::RoundHalfEven(mapped.left()), Units::RoundHalfEven(mapped.top())),
        QPoint(Units::RoundHalfEven(mapped.right()) - 1, Units::RoundHalfEven(mapped.bottom()) - 1));
    if (device.isEmpty()) {
        painter.restore();
        return;
    }
    painter.resetTransform();
    if (device.size() == mBitmap.size())
        painter.drawImage(device.topLeft(), mBitmap);
    else
        painter.drawImage(device.topLeft(), scaledTo(device.size()));
    painter.restore();
}

QImage TBitmapLayer::scaledTo(QSize deviceSize) const
{
    // Every paint at a size draws the same resampled pixels, whether they were kept or made for this paint
    // and whatever part of the painter is clipped, so the view never changes while the layer does not.
    // Resampling while drawing onto the target would not: Qt's sampling positions depend on where the
    // painter's clip starts. The copy is resampled bilinearly, as fast as drawing it directly.
    if (mScaledCache.size() == deviceSize)
        return mScaledCache;
    QImage scaled;
    if (mResampler == TResampler::Nearest) {
        scaled = mBitmap.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        scaled = NewImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
        if (scaled.isNull())
            return scaled;
        QPainter painter(&scaled);
        // The stretched bitmap covers every pixel of the copy, so its uninitialised memory is never read.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(QPoint(0, 0), deviceSize), mBitmap);
    }
    if (mLastDeviceSize == deviceSize) {
        // Painted at this size before: a view or a batch is at work, so keep the copy.
        mScaledCache = scaled;
    } else {
        // A one-off (an export at a new resolution) keeps no full-size copy alive.
        mLastDeviceSize = deviceSize;
    }
    return scaled;
}

TLayerCollection::TLayerCollection(QObject *parent) : QObject(parent) {}

TLayerCollection::~TLayerCollection()
{
    // Layers may look at their collection while they are destroyed.
    for (auto &layer : mLayers)
        layer->mCollection = nullptr;
}

TBitmapLayer *TLayerCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return mLayers[static_cast<size_t>(index)].get();
}

int TLayerCollection::IndexOf(const TBitmapLayer *layer) const
{
    for (size_t i = 0; i < mLayers.size(); ++i) {
        if (mLayers[i].get() == layer)
            return static_cast<int>(i);
    }
    return -1;
}

TBitmapLayer *TLayerCollection::Add(std::unique_ptr<TBitmapLayer> layer)
{
    return Insert(Count(), std::move(layer));
}

TBitmapLayer *TLayerCollection::Insert(int index, std::unique_ptr<TBitmapLayer> layer)
{
    if (!layer)
        return nullptr;
    index = std::clamp(index, 0, Count());
    TBitmapLayer *raw = layer.get();
    raw->mCollection = this;
    mLayers.insert(mLayers.begin() + index, std::move(layer));
    layerChanged(raw->Location());
    return raw;
}

bool TLayerCollection::Remove(TBitmapLayer *layer)
{
    return Take(layer) != nullptr;
}

void TLayerCollection::Delete(int index)
{
    Remove(Items(index));
}

std::unique_ptr<TBitmapLayer> TLayerCollection::Take(TBitmapLayer *layer)
{
    const int index = IndexOf(layer);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TBitmapLayer> taken = std::move(mLayers[static_cast<size_t>(index)]);
    mLayers.erase(mLayers.begin() + index);
    taken->mCollection = nullptr;
    layerChanged(taken->Location());
    return taken;
}

void TLayerCollection::Clear()
{
    if (mLayers.empty())
        return;
    std::vector<std::unique_ptr<TBitmapLayer>> old;
    old.swap(mLayers);
    for (auto &layer : old)
        layer->mCollection = nullptr;
    old.clear();
    Q_EMIT changed(QRectF());
}

void TLayerCollection::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        return;
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    auto layer = std::move(mLayers[static_cast<size_t>(from)]);
    mLayers.erase(mLayers.begin() + from);
    TBitmapLayer *raw = layer.get();
    mLayers.insert(mLayers.begin() + to, std::move(layer));
    layerChanged(raw->Location());
}

void TLayerCollection::BringToFront(TBitmapLayer *layer)
{
    Move(IndexOf(layer), Count() - 1);
}

void TLayerCollection::SendToBack(TBitmapLayer *layer)
{
    Move(IndexOf(layer), 0);
}

TBitmapLayer *TLayerCollection::FindByTag(int tag) const
{
    for (const auto &layer : mLayers) {
        if (layer->Tag() == tag)
            return layer.get();
    }
    return nullptr;
}

TBitmapLayer *TLayerCollection::LayerAt(const QPointF &canvasPoint) const
{
    for (auto it = mLayers.rbegin(); it != mLayers.rend(); ++it) {
        if ((*it)->MouseEvents() && (*it)->HitTest(canvasPoint))
            return it->get();
    }
    return nullptr;
}

void TLayerCollection::layerChanged(const QRectF &area)
{
    // An empty area would read as "everything"; a layer without a location changes nothing visible.
    if (area.isEmpty())
        return;
    Q_EMIT changed(area);
}

} // namespace vellumo
