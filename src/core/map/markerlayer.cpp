// SPDX-License-Identifier: GPL-3.0-or-later
#include "map/markerlayer.h"

#include "pictures/pictureloader.h"

#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdlib>

namespace vellumo {

namespace {

// Largest side of a marker's own picture.
constexpr int kMarkerPictureMax = 100;

// To the nearest integer, ties to even (the default rounding mode).
int RoundEven(double v)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

TMarkerLayer::TMarkerLayer() = default;

void TMarkerLayer::Repaint()
{
    if (Changed)
        Changed();
}

QSize TMarkerLayer::MarkerExtent(const TMapMarker &marker) const
{
    if (!marker.UserImage.isNull())
        return marker.UserImage.size();
    return {MarkerSize, MarkerSize};
}

void TMarkerLayer::AddMarker(QPoint P)
{
    // P and the rectangle are both in view pixels, and the bounds are strict: for a map at (0, 0)
    // of 200 x 100 and MarkerSize 10, x may be 1 to 189 and y 1 to 89. Until a location is set,
    // the empty rectangle accepts no point.
    const QRectF &BG = mBGLocation;
    if (!(BG.left() < P.x() && P.x() < BG.right() - MarkerSize && BG.top() < P.y() &&
          P.y() < BG.bottom() - MarkerSize))
        return;
    TMapMarker marker;
    // Stored in map-picture pixels, so the marker keeps its place on the map when the scale or
    // location changes.
    marker.Position = Image32ToBitmapCoordinates(P);
    marker.Visible = true;
    mMarkers.append(marker);
    Repaint();
}

void TMarkerLayer::DelMarker(int id)
{
    // MouseDown() passes MarkerAt() straight in, so -1 for "nothing hit" must be harmless here.
    if (id < 0 || id >= mMarkers.size())
        return;
    mMarkers.removeAt(id);
    // With three markers and CurrentMarker 2, a removal leaves two, and index 2 would lie past the
    // end.
    if (CurrentMarker >= mMarkers.size())
        CurrentMarker = -1;
    Repaint();
}

void TMarkerLayer::HideMarker(int id)
{
    if (id < 0 || id >= mMarkers.size())
        return;
    mMarkers[id].Visible = !mMarkers[id].Visible;
    Repaint();
}

void TMarkerLayer::ChangeMarkerImage(int id, const QString &FileName)
{
    if (id >= 0 && id < mMarkers.size() && QFileInfo(FileName).isFile()) {
        QImage picture = LoadPicture(FileName).Bitmap;
        // Pictures within the limit keep their size; small ones are not enlarged.
        if (picture.width() > kMarkerPictureMax || picture.height() > kMarkerPictureMax)
            ResizeBitmap32(&picture, kMarkerPictureMax, kMarkerPictureMax, true);
        mMarkers[id].UserImage = picture;
    }
    Repaint();
}

QPoint TMarkerLayer::GetMarkerCoord(int id) const
{
    if (id < 0 || id >= mMarkers.size())
        return {-1, -1};
    return mMarkers[id].Position.toPoint();
}

int TMarkerLayer::GetMarkerByCoord(QPoint P) const
{
    const QPoint p = Image32ToBitmapCoordinates(P);
    // Searched from the end because Draw() paints later markers over earlier ones, so the topmost
    // one is found.
    for (int i = int(mMarkers.size()) - 1; i >= 0; --i) {
        const TMapMarker &m = mMarkers[i];
        const int h = m.UserImage.isNull() ? MarkerSize : m.UserImage.width() / 2;
        const QPointF d = m.Position - QPointF(p);
        if (std::abs(d.x()) < h && std::abs(d.y()) < h)
            return i;
    }
    return -1;
}

int TMarkerLayer::MarkerAt(QPoint p) const
{
    for (int i = int(mMarkers.size()) - 1; i >= 0; --i) {
        const TMapMarker &m = mMarkers[i];
        const QSize extent = MarkerExtent(m);
        // Takes map-picture pixels, while GetMarkerByCoord() takes a view point. The full extent
        // counts on either side of the centre: a 40 x 20 picture is hit at less than 40 pixels
        // horizontally and less than 20 vertically.
        if (std::abs(p.x() - m.Position.x()) < extent.width() &&
            std::abs(p.y() - m.Position.y()) < extent.height())
            return i;
    }
    return -1;
}

QPoint TMarkerLayer::Image32ToBitmapCoordinates(QPoint P) const
{
    // With the left edge at 50 and ScaleX 2, x = 151 gives 50.5 and so 50; converting back gives
    // 150, so a round trip may shift a point. The scales must not be zero.
    return {RoundEven((P.x() - mBGLocation.left()) / ScaleX),
            RoundEven((P.y() - mBGLocation.top()) / ScaleY)};
}

QPoint TMarkerLayer::BitmapToImage32Coordinates(QPoint p) const
{
    return {RoundEven(p.x() * ScaleX + mBGLocation.left()), RoundEven(p.y() * ScaleY + mBGLocation.top())};
}

void TMarkerLayer::SetLineColor(TColor32 color)
{
    mLineColor = color;
    Repaint();
}

void TMarkerLayer::SetBGLocaion(const QRectF &location)
{
    mBGLocation = location;
    Repaint();
}

void TMarkerLayer::Draw(QPainter &painter, bool screen) const
{
    // The one difference between drawing on the view and into a picture: only positions are
    // converted. Marker pictures and the line width keep their pixel size in both.
    auto place = [&](const TMapMarker &m) {
        const QPoint p = m.Position.toPoint();
        return screen ? BitmapToImage32Coordinates(p) : p;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (mMarkers.size() >= 2) {
        // Hidden markers keep their place on the route.
        QPolygonF route;
        for (const TMapMarker &m : mMarkers)
            route << QPointF(place(m));
        route << route.last();
        // fromRgba() keeps the alpha of the line colour, which the QColor(QRgb) constructor would
        // drop.
        QPen pen{QColor::fromRgba(mLineColor)};
        pen.setWidthF(3);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(route);
    }
    // Markers come after the route, so their pictures cover the line.
    for (const TMapMarker &m : mMarkers) {
        if (!m.Visible)
            continue;
        const QImage &picture = m.UserImage.isNull() ? MarkerImg : m.UserImage;
        if (picture.isNull())
            continue;
        const QPoint p = place(m);
        // Centred on the position: a picture 21 wide at x = 100 starts at 90.
        painter.drawImage(QPoint(p.x() - picture.width() / 2, p.y() - picture.height() / 2), picture);
    }
    painter.restore();
}

void TMarkerLayer::Paint(QPainter &painter) const
{
    Draw(painter, true);
}

void TMarkerLayer::DrawToBitmap32(QImage &bitmap) const
{
    if (bitmap.isNull())
        return;
    QPainter painter(&bitmap);
    Draw(painter, false);
}

void TMarkerLayer::MouseDown(Qt::MouseButton button, bool doubleClick, QPoint P)
{
    // MarkerAt() needs the converted point p, while AddMarker() converts by itself and must get
    // the view point P.
    const QPoint p = Image32ToBitmapCoordinates(P);
    // A double click deletes the marker in every Mode, and so is tested before the modes.
    if (button == Qt::LeftButton && doubleClick) {
        DelMarker(MarkerAt(p));
        return;
    }
    if (button == Qt::LeftButton) {
        // A press on an existing marker selects it for dragging and adds no second one on top.
        if (Mode == mAdd && MarkerAt(p) < 0)
            AddMarker(P);
        if (Mode == mDelete) {
            DelMarker(MarkerAt(p));
            return;
        }
        // A marker just added can be dragged at once.
        CurrentMarker = MarkerAt(p);
    } else if (button == Qt::RightButton) {
        CurrentMarker = MarkerAt(p);
    }
}

void TMarkerLayer::MouseMove(Qt::MouseButtons buttons, QPoint P)
{
    // CurrentMarker outlives the button release, so both the button and the index are checked.
    // Mode is not consulted.
    if (!(buttons & Qt::LeftButton) || CurrentMarker < 0 || CurrentMarker >= mMarkers.size())
        return;
    const TMapMarker &m = mMarkers[CurrentMarker];
    const QSize extent = m.UserImage.isNull() ? QSize(MarkerSize, MarkerSize) : m.UserImage.size();
    const int a = extent.height() / 2;
    const int b = extent.width() / 2;
    const QRectF &BG = mBGLocation;
    // Half the picture must fit inside the map on each side. A move beyond that is ignored, and
    // the marker stays at its last accepted place.
    if (BG.left() < P.x() - b && P.x() + b < BG.right() && BG.top() < P.y() - a && P.y() + a < BG.bottom()) {
        mMarkers[CurrentMarker].Position = Image32ToBitmapCoordinates(P);
        Repaint();
    }
}

void TMarkerLayer::MouseUp(Qt::MouseButton button, QPoint P)
{
    if (button != Qt::LeftButton || CurrentMarker < 0 || CurrentMarker >= mMarkers.size())
        return;
    const QSize extent = MarkerExtent(mMarkers[CurrentMarker]);
    const int w = extent.width();
    const int h = extent.height();
    const QRectF &BG = mBGLocation;
    // Stricter than while dragging: one full extent is kept free at the left and top, two at the
    // right and bottom. For a marker 40 wide on a map from 0 to 200, x must be 41 to 119;
    // otherwise the position of the last move stands.
    if (BG.left() < P.x() - w && P.x() + 2 * w < BG.right() && BG.top() < P.y() - h &&
        P.y() + 2 * h < BG.bottom())
        mMarkers[CurrentMarker].Position = Image32ToBitmapCoordinates(P);
    Repaint();
}

} // namespace vellumo
