// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Web Mercator arithmetic of XYZ raster tile maps: square 256-pixel tiles, zoom z has 2^z × 2^z of them, tile
// (0, 0) at the top-left (north-west) corner of the world. "World pixels" are pixels of the whole world at a
// zoom, from 0 to 256 × 2^z on both axes, x growing eastwards and y southwards.

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

namespace vellumo {

// Centre of the map when nothing else is known (Moscow).
inline constexpr double kMapDefaultLat = 55.755826;
inline constexpr double kMapDefaultLng = 37.6173;

// Side of one tile in pixels.
inline constexpr int kMapTileSize = 256;
// Zoom levels the map offers.
inline constexpr int kMapMinZoom = 0;
inline constexpr int kMapMaxZoom = 19;
// The projection is square: latitudes beyond this (degrees) are not shown.
inline constexpr double kMapMaxLatitude = 85.0511287798066;

struct TLatLng
{
    double Lat = 0; // degrees, north positive
    double Lng = 0; // degrees, east positive
};

// One tile of a tile server: zoom and column/row within 0..2^z − 1.
struct TTileId
{
    int Z = 0;
    int X = 0;
    int Y = 0;
    friend bool operator==(const TTileId &a, const TTileId &b)
    {
        return a.Z == b.Z && a.X == b.X && a.Y == b.Y;
    }
    friend bool operator!=(const TTileId &a, const TTileId &b) { return !(a == b); }
};

// Zoom brought into kMapMinZoom..kMapMaxZoom.
int ClampMapZoom(int zoom);
// Latitude brought into ±kMapMaxLatitude (NaN becomes 0).
double ClampLatitude(double lat);
// Longitude wrapped into −180 (included) .. 180 (excluded) (NaN and infinities become 0).
double WrapLongitude(double lng);

// Number of tiles along one axis at a zoom (2^z), and the world's side in pixels (256 × 2^z).
int TilesPerAxis(int zoom);
double WorldSize(int zoom);

// World pixel of a point at a zoom; the latitude is clamped and the longitude wrapped first, so x lies in
// 0 .. WorldSize and y in 0 .. WorldSize.
QPointF WorldPixel(double lat, double lng, int zoom);
QPointF WorldPixel(const TLatLng &point, int zoom);
// The point at a world pixel: x is taken round the world (any value is accepted), y is clamped to the world.
TLatLng LatLngOfPixel(const QPointF &worldPixel, int zoom);

// The tile that holds a point at a zoom.
TTileId TileOf(double lat, double lng, int zoom);
// Column wrapped into 0 .. 2^z − 1 (columns repeat round the world).
int WrapTileX(int x, int zoom);

// Columns and rows of the tiles a rectangle of world pixels touches (right and bottom edges excluded):
// columns unwrapped (they may go below 0 or past 2^z − 1 where the rectangle crosses the date line), rows
// clamped to the world. An empty rectangle touches nothing (the result is empty).
QRect TileRange(const QRectF &worldRect, int zoom);
// The distinct tiles that cover a rectangle of world pixels, columns wrapped, row by row from the top-left;
// a rectangle wider than the world gives each column once.
QList<TTileId> TilesCovering(const QRectF &worldRect, int zoom);
// The world-pixel rectangle a view of |viewWidth| × |viewHeight| pixels shows around a centre.
QRectF ViewWorldRect(const TLatLng &centre, int zoom, int viewWidth, int viewHeight);

} // namespace vellumo
