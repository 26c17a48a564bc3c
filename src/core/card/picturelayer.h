// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"
#include "card/bitmaplayer.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

namespace vellumo {

// The most pixels a vector picture is drawn with for its layer (64 MB): more than a whole card at its
// 1200-dpi export, so a logo enlarged to the whole card is still drawn sharp.
inline constexpr qint64 kMaxVectorPixels = 16'000'000;

// Where a picture layer's image comes from besides its own file: the program folder that holds the logo
// catalogue, and the last map made by the map editor (for map layers).
struct TPictureSources
{
    QString ProgramFolder; // ends with a separator
    QImage MapImage;
};

// A picture (logo or image) on a side. The layer keeps the name of its source and the settings that rebuild
// its bitmap from it: crop, flips and grey levels.
class TPicturesLayer : public TBitmapLayer
{
public:
    TPicturesLayer();
    ~TPicturesLayer() override;

    // A full path, or for catalogue pictures the file name inside its group folder.
    QString Image;
    // The picture is in the program's logo catalogue: "Data/Logo/" + CatGroup + "/" + Image.
    bool IsCat = false;
    QString CatGroup;
    // Crop on, and the part of the uncropped picture shown (picture pixels; right and bottom exclusive).
    bool IsCrop = false;
    QRect CropRect;
    // Kept with the picture.
    int Border = 0;
    QString Maskname;
    bool IsMasked = false;
    bool IsGrayscale = false;
    bool IsFlipH = false;
    bool IsFlipV = false;
    // The card's logo.
    bool IsLogo = false;
    bool IsVector = false;
    // Fixed-position code (fixedposition.h; 4 free) and whether resizing keeps the aspect ratio. The
    // code alone says whether the picture is pinned, so it survives saving and undo.
    int Fixa = 4;
    bool AspectProp = false;

    // The file the picture is read from.
    QString SourcePath(const QString &programFolder) const;
    // The file a card read from disk named for this picture when that file was not found (the layer
    // then has no picture): export and print name it instead of leaving the picture out unsaid.
    QString MissingImage;

    // Bitmap pixels per picture pixel before cropping: 1 for a picture read whole. A large photo on a
    // layer of known size is decoded reduced (by 2, 4 or 8) when that still gives at least one bitmap
    // pixel per canvas pixel of its location; CropRect stays in picture pixels. A cropped vector picture is
    // drawn larger than its own size, which counts as its picture pixels.
    double PictureScale() const { return mPictureScale; }

    // A reduced picture is read again, larger, when the location grows beyond what it covers; a vector
    // picture is drawn again at its new size (up to kMaxVectorPixels) instead of being stretched.
    void setLocation(const QRectF &location) override;

    // Reloads the source (OpenForPics), crops it when IsCrop, mirrors it and turns it grey when asked (alpha
    // kept). A picture that cannot be read leaves the layer's bitmap as it was; the result says whether the
    // source was read.
    virtual bool RebuildBitmap(const TPictureSources &sources);

private:
    friend bool OpenForPics(TPicturesLayer *layer, const TPictureSources &sources);
    double mPictureScale = 1;
    // The width a vector picture was last drawn at or asked for; it is drawn again only larger.
    int mVectorWidth = 0;
    // The size a cropped vector picture declares: CropRect is in its pixels.
    QSize mVectorSize;
    // The program folder of the last rebuild, to read the picture again.
    QString mProgramFolder;
};

// One marker placed on a map.
struct TMapMarker
{
    QPointF Position;
    bool Visible = true;
    QString ImagePath;
    QImage UserImage;
};

// A picture placed on a map, by file name and location on the map.
struct TMapOtherImage
{
    QString ImageName;
    QRectF ImageLocation;
};

// The map picture made by the map editor, with what is needed to open the map there again.
class TMapLayer : public TPicturesLayer
{
public:
    // Latitude and longitude of the map centre.
    double MapLocationX = 0;
    double MapLocationY = 0;
    int MapZoom = 0;
    TColor32 FLineColor = 0;
    QList<TMapMarker> Markers;
    QList<TMapOtherImage> OtherImages;

    // Empties the markers and the other pictures.
    void ClearParams();

    // Takes the map editor's last map image instead of a file, then crops, mirrors and greys like a picture.
    bool RebuildBitmap(const TPictureSources &sources) override;
};

// (Re)loads the uncropped picture of a picture or map layer into its bitmap. A map layer takes a copy of
// sources.MapImage. A picture layer reads SourcePath(); a vector source (IsVector) is drawn at one and a half
// times the layer's width, or its height times the picture's proportions when that is more, with no more
// than kMaxVectorPixels, so a vector logo keeps its detail; without a location, at its own size. Every
// failure leaves the layer as it was and returns false.
bool OpenForPics(TPicturesLayer *layer, const TPictureSources &sources);

// Replaces the layer's bitmap by its CropRect part, stretched to |width| x |height| of CropRect.
void ApplyCropTo(TPicturesLayer *layer);

} // namespace vellumo
