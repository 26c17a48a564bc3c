// SPDX-License-Identifier: GPL-3.0-or-later
#include "map/mapparams.h"

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace MapBounds {

double Lat(double value, double fallback)
{
    // The finite test must come first, since std::clamp would let NaN through. Infinities give the
    // fallback as well.
    return std::isfinite(value) ? std::clamp(value, -kMaxLat, kMaxLat) : fallback;
}

double Lng(double value, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, -kMaxLng, kMaxLng) : fallback;
}

int Zoom(qint64 value)
{
    // Clamped in 64 bits before narrowing: 4294967301 gives 19, where a plain cast would wrap to
    // 5.
    return int(std::clamp<qint64>(value, kMinZoom, kMaxZoom));
}

} // namespace MapBounds

void SaveParamFromImage32(TMapLayer &layer, const TMapParams &params)
{
    // The old lists are cleared before the new ones are assigned. Lat, Lng and Zoom are not stored
    // here.
    layer.ClearParams();
    layer.FLineColor = params.LineColor;
    layer.Markers = params.Markers;
    layer.OtherImages = params.OtherImages;
}

} // namespace vellumo
