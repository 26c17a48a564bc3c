// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"

#include <QString>

namespace vellumo {

// How a side's background is filled. The numbers are stored in card files.
enum TFillMode : int
{
    bgSolid = 0,
    bgTwoColors = 1,
    bgTexture = 2,
    bgPictureIn = 3, // a ready picture from the program's gallery
    bgPicture = 4,   // the user's own picture
};

// Adjustments of one picture kind, each 0..100 with 50 meaning no change.
struct TBCS
{
    int Brightness = 50;
    int Contrast = 50;
    int Saturation = 50;
    // Below 50 washes the picture towards white, above 50 towards black.
    int Transparent = 50;

    bool operator==(const TBCS &) const = default;
};

// Two-colour styles 0..4 split the side vertically; 5..11 are gradients.
inline constexpr int kLastSplitStyle = 4;
inline constexpr int kLastTwoColorStyle = 11;

// The background of one side. Each picture kind keeps its own file name, adjustments and flips, so
// switching the fill mode back and forth loses none of them.
class TBCBackground
{
public:
    TFillMode FillMode = bgSolid;
    TColor Color = 0xFFFFFF;
    TColor Color1 = 0xFFFFFF;
    TColor Color2 = 0xFFFFFF;
    int ColorFillStyle = 0; // 0..11
    QString PictureUser;
    QString PictureTexture;  // from the gallery "Data\Images\Textures"
    QString PictureTemplate; // from the gallery "Data\Images\Pictures\"
    bool Frame = false;
    TColor FrameColor = 0xFFFFFF;
    int FrameWidth = 0; // mm
    int Margins = 0;    // mm
    int Beveel = 0;     // bleed, mm
    TBCS BCSPictureUser;
    TBCS BCSPictureTexture;
    TBCS BCSPictureTemplate;
    bool FlipPicTextureH = false;
    bool FlipPicTextureV = false;
    bool FlipPicTemplateH = false;
    bool FlipPicTemplateV = false;
    bool FlipPicUserH = false;
    bool FlipPicUserV = false;

    void Assign(const TBCBackground &from) { *this = from; }

    bool operator==(const TBCBackground &) const = default;
};

} // namespace vellumo
