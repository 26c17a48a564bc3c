// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/textlayer.h"

namespace vellumo {

class TBitmapLayer;

// Where an object is pinned horizontally: on the left safe-margin line, centred on the canvas, on the
// right safe-margin line, or not at all. A pinned object moves only vertically.
enum class TFixedPosition
{
    Left,
    Centre,
    Right,
    None,
};

// The two codes a position is stored as, side by side:
//
// | position | text (`TTextAlign`, the selection's) | file ("Pos_fixa", `FShapeFix`, `Fixa`) |
// |----------|--------------------------------------|----------------------------------------|
// | left     | 0 taLeft                             | 1                                      |
// | centre   | 1 taCenter                           | 0                                      |
// | right    | 2 taRight                            | 2                                      |
// | free     | 3 taNone                             | 4 (texts write 3; any other code reads as free) |
namespace FixedPositionCodes {

inline constexpr int kFileLeft = 1;
inline constexpr int kFileCentre = 0;
inline constexpr int kFileRight = 2;
inline constexpr int kFileFree = 4;
inline constexpr int kFileFreeText = 3;

} // namespace FixedPositionCodes

TTextAlign TextAlignOf(TFixedPosition position);
TFixedPosition FixedPositionOfTextAlign(TTextAlign align);

// The file code; a free position is written as `freeCode` (4 for shapes and pictures, 3 for texts).
int FileCodeOf(TFixedPosition position, int freeCode = FixedPositionCodes::kFileFree);
TFixedPosition FixedPositionOfFileCode(int code);

// The fixed position of any kind of object (texts, shapes, pictures, the map); None for the others.
TFixedPosition FixedPositionOf(const TBitmapLayer &layer);
// Stores the position in the object's own code; objects that cannot be pinned are left alone.
void SetFixedPositionOf(TBitmapLayer &layer, TFixedPosition position);

} // namespace vellumo
