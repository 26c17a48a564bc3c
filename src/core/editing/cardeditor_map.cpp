// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: the map on the card.

#include "editing/cardeditor_p.h"

namespace vellumo {

// Map: the map editor's picture on the card -------------------------------------------------------------

TCardEditor::AddResult TCardEditor::AddOrReplaceMap(const QImage &bitmap, const TMapParams &params)
{
    // The map belongs to the face alone; the reverse is not considered.
    TPageBC *face = Side(0);
    if (!face || bitmap.isNull())
        return {};
    // Shared by a new map and a replaced one, so both end up with the same picture settings and
    // map position.
    auto take = [&](TMapLayer &map) {
        map.setBitmap(bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        map.setResampler(TResampler::Draft);
        // MapLocationX holds the latitude and MapLocationY the longitude.
        map.MapLocationX = MapBounds::Lat(params.Lat);
        map.MapLocationY = MapBounds::Lng(params.Lng);
        map.MapZoom = MapBounds::Zoom(params.Zoom);
        SaveParamFromImage32(map, params);
        // These settings applied to the former picture; the new bitmap starts without them.
        map.IsCrop = false;
        map.IsGrayscale = false;
        map.IsFlipH = false;
        map.IsFlipV = false;
    };
    if (auto *map = dynamic_cast<TMapLayer *>(face->Layers().FindByTag(CardIds::kMap))) {
        take(*map);
        const QRectF r = map->Location();
        // Keeps the corner and the width and takes the height from the new bitmap: 400 by 300
        // shown 200 wide becomes 150 high.
        map->setLocation(QRectF(r.left(), r.top(), r.width(), r.width() * bitmap.height() / bitmap.width()));
        Emit(TCardChange::What::LayerProperties, 0, map->Tag());
        Record(asLayerChange, map->Tag());
        return {map, false};
    }
    auto map = std::make_unique<TMapLayer>();
    map->setTag(CardIds::kMap);
    map->setCropped(true);
    map->IsCat = false;
    map->CatGroup.clear();
    map->Fixa = FixedPositionCodes::kFileFree;
    map->AspectProp = true;
    take(*map);
    map->setMasterAlpha(255);
    map->setLocation(Selection::PicturePlacement(bitmap.size(), face->CanvasSize()));
    // The side owns the map from here on, so only the returned pointer may be used.
    TBitmapLayer *added = face->Layers().Add(std::move(map));
    Emit(TCardChange::What::LayerAdded, 0, CardIds::kMap);
    Record(asLayerCreate, CardIds::kMap);
    return {added, false};
}

} // namespace vellumo
