// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"
#include "card/picturelayer.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace vellumo {

// What a left click on the marker layer does.
enum TMode
{
    mAdd,
    mChange,
    mDelete,
    mView,
};

// The route of the map editor's last step: markers in order, joined by a line, drawn over the map picture.
// Marker positions are pixels of the map picture; the layer covers the whole view and knows where the map
// picture lies on it (BGLocation) and at what scale.
class TMarkerLayer
{
public:
    TMarkerLayer();

    // Tag of the layer on its view (the editor gives the marker layer 1).
    int Tag = 0;
    bool MouseEvents = true;
    // Default marker picture, drawn for markers without their own picture.
    QImage MarkerImg;
    // Hit and margin size of a marker without its own picture, in pixels.
    int MarkerSize = 10;
    TMode Mode = mView;
    // Index of the marker under the last click; -1 for none.
    int CurrentMarker = -1;
    // Screen pixels per map-picture pixel.
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    // Size of the map picture.
    int OriginalW = 0;
    int OriginalH = 0;

    // Called whenever the layer must be drawn again.
    std::function<void()> Changed;

    const QList<TMapMarker> &FMarkers() const { return mMarkers; }
    TColor32 FLineColor() const { return mLineColor; }
    QRectF BGLocation() const { return mBGLocation; }

    // Appends a visible marker at the screen point P, only when P lies inside the map picture at least
    // MarkerSize away from its right and bottom edges.
    void AddMarker(QPoint P);
    // Removes a marker; later markers move down one place with their pictures.
    void DelMarker(int id);
    // Shows a hidden marker or hides a shown one.
    void HideMarker(int id);
    // Gives a marker its own picture, read with the program's picture loader and shrunk to fit 100 x 100
    // when larger. A missing file changes nothing.
    void ChangeMarkerImage(int id, const QString &FileName);
    // The marker's position in map-picture pixels, (-1, -1) for an invalid index.
    QPoint GetMarkerCoord(int id) const;
    // The last marker within half its picture's width (MarkerSize without a picture) of the screen point
    // on both axes, hidden ones included; -1 for none.
    int GetMarkerByCoord(QPoint P) const;

    // Screen point to map-picture pixels and back; rounding to the nearest, ties to even.
    QPoint Image32ToBitmapCoordinates(QPoint P) const;
    QPoint BitmapToImage32Coordinates(QPoint p) const;

    void SetLineColor(TColor32 color);
    // Where the map picture lies on the screen.
    void SetBGLocaion(const QRectF &location);

    // Draws the route and the markers on the screen (painter in view pixels).
    void Paint(QPainter &painter) const;
    // Draws the route and the markers into a picture of the map's size (map-picture pixels).
    void DrawToBitmap32(QImage &bitmap) const;

    // Mouse on the view, in view pixels.
    void MouseDown(Qt::MouseButton button, bool doubleClick, QPoint P);
    void MouseMove(Qt::MouseButtons buttons, QPoint P);
    void MouseUp(Qt::MouseButton button, QPoint P);

    // The marker test of a press: the last marker within its picture's full width and height (MarkerSize
    // without one) of the map-picture point; -1 for none.
    int MarkerAt(QPoint picturePoint) const;

private:
    void Repaint();
    void Draw(QPainter &painter, bool screen) const;
    QSize MarkerExtent(const TMapMarker &marker) const;

    QList<TMapMarker> mMarkers;
    TColor32 mLineColor = 0xFF00FF00u;
    QRectF mBGLocation;
};

} // namespace vellumo
