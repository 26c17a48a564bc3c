// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the map view takes its tiles and address search from: the user's settings, one tile server per map
// type, each an address template with {z}, {x} and {y} and the attribution line its licence asks for.

#include "map/tilemapview.h"

#include <QString>
#include <QUrl>

namespace vellumo {

class AppSettings;

// Settings names of the tile server address templates and their attribution lines.
QString MapTilesSettingName(TTileMapView::TMapType type);       // "MapTilesRoadmap", "MapTilesOsm" ...
QString MapAttributionSettingName(TTileMapView::TMapType type); // "MapAttributionRoadmap" ...
// Settings name of the address search service (a Nominatim-compatible "search" address).
inline constexpr char16_t kMapSearchUrlSetting[] = u"MapSearchUrl";

// OpenStreetMap's standard tiles, the source of the road and OSM types unless the settings say otherwise.
inline constexpr char16_t kOsmTileTemplate[] = u"https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr char16_t kOsmAttribution[] = u"\u00a9 OpenStreetMap contributors";
inline constexpr char16_t kDefaultMapSearchUrl[] = u"https://nominatim.openstreetmap.org/search";

struct TMapTileSource
{
    QString UrlTemplate; // empty when the type has no usable source
    QString Attribution;
    bool isValid() const { return !UrlTemplate.isEmpty(); }
};

// The tile source of a map type as the settings give it; a template that is not an http(s) address with
// {z}, {x} and {y} gives an invalid source.
TMapTileSource MapTileSource(const AppSettings &settings, TTileMapView::TMapType type);
// The address of one tile from a checked template.
QUrl MapTileUrl(const QString &urlTemplate, int z, int x, int y);
// The search service address from the settings, or an empty QUrl when it is not an http(s) address.
QUrl MapSearchBaseUrl(const AppSettings &settings);
// The search request for |text|: the service address with format, q, accept-language, countrycodes and limit
// set as query items (any other items of the address are kept).
QUrl MapSearchUrl(const QUrl &base, const QString &text);

} // namespace vellumo
