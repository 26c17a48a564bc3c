// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"
#include "card/picturelayer.h"

#include <QList>

namespace vellumo {

// What the map editor hands to the card besides the picture: where the map was and what was drawn on it.
struct TMapParams
{
    double Lat = 0; // latitude of the map centre, degrees
    double Lng = 0; // longitude, degrees
    int Zoom = 0;
    TColor32 LineColor = 0xFF00FF00u;
    QList<TMapMarker> Markers;
    QList<TMapOtherImage> OtherImages;
};

namespace MapBounds {
inline constexpr double kMaxLat = 90;
inline constexpr double kMaxLng = 180;
inline constexpr int kMinZoom = 0;
inline constexpr int kMaxZoom = 19;

// A value read from a file or the settings, kept within its range; what is no number gives `fallback`.
double Lat(double value, double fallback = 0);
double Lng(double value, double fallback = 0);
int Zoom(qint64 value);
} // namespace MapBounds

// Clears the layer's markers and other pictures, then takes those of the editor with its line colour.
void SaveParamFromImage32(TMapLayer &layer, const TMapParams &params);

} // namespace vellumo
