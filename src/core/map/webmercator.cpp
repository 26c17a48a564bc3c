// SPDX-License-Identifier: GPL-3.0-or-later
#include "webmercator.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace vellumo {

// Converts between latitude/longitude and world pixels, and turns pixel rectangles into tile
// lists. The functions share no state: each takes the zoom and derives the world's size from it
// through TilesPerAxis, which clamps it. A map view flows from ViewWorldRect through TileRange,
// whose columns stay unwrapped, to TilesCovering, which wraps them into tile ids.
int ClampMapZoom(int zoom)
{
    return std::clamp(zoom, kMapMinZoom, kMapMaxZoom);
}

double ClampLatitude(double lat)
{
    // NaN compares false with both bounds, so std::clamp would let it through; infinities clamp
    // normally.
    if (std::isnan(lat))
        return 0;
    return std::clamp(lat, -kMapMaxLatitude, kMapMaxLatitude);
}

double WrapLongitude(double lng)
{
    if (!std::isfinite(lng))
        return 0;
    // fmod keeps the sign of its dividend, hence the shift below: -190 gives -10, then 350, and
    // returns 170.
    double w = std::fmod(lng + 180.0, 360.0);
    if (w < 0)
        w += 360.0;
    // fmod of a tiny negative number plus 360 can round to exactly 360.
    if (w >= 360.0)
        w = 0;
    return w - 180.0;
}

int TilesPerAxis(int zoom)
{
    // The clamp keeps the shift count within 0..19, so the result fits an int and is never zero.
    return 1 << ClampMapZoom(zoom);
}

double WorldSize(int zoom)
{
    return double(kMapTileSize) * TilesPerAxis(zoom);
}

QPointF WorldPixel(double lat, double lng, int zoom)
{
    const double size = WorldSize(zoom);
    const double x = (WrapLongitude(lng) + 180.0) / 360.0 * size;
    const double s = std::sin(qDegreesToRadians(ClampLatitude(lat)));
    // The clamped latitude keeps s away from ±1, where the logarithm would be infinite. The
    // equator gives s = 0 and so half of size.
    const double y = (0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * M_PI)) * size;
    return {x, std::clamp(y, 0.0, size)};
}

QPointF WorldPixel(const TLatLng &point, int zoom)
{
    return WorldPixel(point.Lat, point.Lng, zoom);
}

TLatLng LatLngOfPixel(const QPointF &worldPixel, int zoom)
{
    const double size = WorldSize(zoom);
    double px = std::isfinite(worldPixel.x()) ? worldPixel.x() : 0;
    double py = std::isfinite(worldPixel.y()) ? worldPixel.y() : size / 2;
    py = std::clamp(py, 0.0, size);
    const double lng = WrapLongitude(px / size * 360.0 - 180.0);
    // Inverse of the projection in WorldPixel: n runs from pi at the top edge to -pi at the
    // bottom.
    const double n = M_PI * (1.0 - 2.0 * py / size);
    const double lat = ClampLatitude(qRadiansToDegrees(std::atan(std::sinh(n))));
    return {lat, lng};
}

int WrapTileX(int x, int zoom)
{
    const int n = TilesPerAxis(zoom);
    const int w = x % n;
    return w < 0 ? w + n : w;
}

TTileId TileOf(double lat, double lng, int zoom)
{
    // The returned id must carry the clamped zoom, matching its column and row.
    const int z = ClampMapZoom(zoom);
    const int n = TilesPerAxis(z);
    const QPointF p = WorldPixel(lat, lng, z);
    // The east and south edges of the world belong to the last column and row.
    const int x = std::clamp(int(std::floor(p.x() / kMapTileSize)), 0, n - 1);
    const int y = std::clamp(int(std::floor(p.y() / kMapTileSize)), 0, n - 1);
    return {z, x, y};
}

QRect TileRange(const QRectF &worldRect, int zoom)
{
    // Normalizing comes first because a rectangle with negative width or height would count as
    // empty.
    const QRectF r = worldRect.normalized();
    if (r.isEmpty() || !std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
        !std::isfinite(r.bottom()))
        return {};
    const int n = TilesPerAxis(zoom);
    const double size = WorldSize(zoom);
    const double top = std::max(r.top(), 0.0);
    const double bottom = std::min(r.bottom(), size);
    if (bottom <= top)
        return {};
    // A view is never many worlds wide; bounding the columns keeps a silly rectangle from making a huge list.
    const double limit = 4.0 * size;
    const double left = std::clamp(r.left(), -limit, limit);
    const double right = std::clamp(r.right(), -limit, limit);
    if (right <= left)
        return {};
    const int x0 = int(std::floor(left / kMapTileSize));
    // An edge exactly on a boundary adds no column: right = 512 gives 1, 513 gives 2.
    const int x1 = int(std::ceil(right / kMapTileSize)) - 1;
    const int y0 = std::clamp(int(std::floor(top / kMapTileSize)), 0, n - 1);
    const int y1 = std::clamp(int(std::ceil(bottom / kMapTileSize)) - 1, 0, n - 1);
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QList<TTileId> TilesCovering(const QRectF &worldRect, int zoom)
{
    QList<TTileId> tiles;
    const QRect range = TileRange(worldRect, zoom);
    if (range.isEmpty())
        return tiles;
    const int z = ClampMapZoom(zoom);
    const int n = TilesPerAxis(z);
    // Columns beyond n would repeat tiles. At zoom 2, a range starting at -1 begins with column 3.
    const int columns = std::min(range.width(), n);
    for (int y = range.top(); y <= range.bottom(); ++y)
        for (int i = 0; i < columns; ++i)
            tiles.append({z, WrapTileX(range.left() + i, z), y});
    return tiles;
}

QRectF ViewWorldRect(const TLatLng &centre, int zoom, int viewWidth, int viewHeight)
{
    // The rectangle may extend past the world's edges; TileRange trims the rows.
    const QPointF c = WorldPixel(centre, zoom);
    const double w = std::max(viewWidth, 0);
    const double h = std::max(viewHeight, 0);
    return QRectF(c.x() - w / 2.0, c.y() - h / 2.0, w, h);
}

} // namespace vellumo
