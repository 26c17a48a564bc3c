// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/fixedposition.h"

#include "card/picturelayer.h"
#include "card/shapeslayer.h"

namespace vellumo {

using namespace FixedPositionCodes;

// There is no default case, so a compiler can warn when a new position is added without a mapping.
// None, like a value outside the enum, ends up as taNone.
TTextAlign TextAlignOf(TFixedPosition position)
{
    switch (position) {
    case TFixedPosition::Left:
        return taLeft;
    case TFixedPosition::Centre:
        return taCenter;
    case TFixedPosition::Right:
        return taRight;
    case TFixedPosition::None:
        break;
    }
    return taNone;
}

// The exact inverse of TextAlignOf, so a position survives a trip through the text code.
TFixedPosition FixedPositionOfTextAlign(TTextAlign align)
{
    switch (align) {
    case taLeft:
        return TFixedPosition::Left;
    case taCenter:
        return TFixedPosition::Centre;
    case taRight:
        return TFixedPosition::Right;
    case taNone:
        break;
    }
    return TFixedPosition::None;
}

// The file numbers left 1 and centre 0, while the text code has left 0 and centre 1. Casting one
// code to the other would therefore swap left and centre.
int FileCodeOf(TFixedPosition position, int freeCode)
{
    switch (position) {
    case TFixedPosition::Left:
        return kFileLeft;
    case TFixedPosition::Centre:
        return kFileCentre;
    case TFixedPosition::Right:
        return kFileRight;
    case TFixedPosition::None:
        break;
    }
    return freeCode;
}

// Both free codes, 3 and 4, read as None. The distinction is lost here, so code writing a text has
// to pass freeCode 3 again to FileCodeOf.
TFixedPosition FixedPositionOfFileCode(int code)
{
    switch (code) {
    case kFileLeft:
        return TFixedPosition::Left;
    case kFileCentre:
        return TFixedPosition::Centre;
    case kFileRight:
        return TFixedPosition::Right;
    default:
        return TFixedPosition::None;
    }
}

// Texts hold a TTextAlign, whereas FShapeFix and Fixa hold the file code itself, so each class
// goes through its own converter.
TFixedPosition FixedPositionOf(const TBitmapLayer &layer)
{
    if (const auto *text = dynamic_cast<const TTextLayer *>(&layer))
        return FixedPositionOfTextAlign(text->PageTextAlign());
    if (const auto *shape = dynamic_cast<const TShapesLayer *>(&layer))
        return FixedPositionOfFileCode(shape->FShapeFix);
    if (const auto *picture = dynamic_cast<const TPicturesLayer *>(&layer))
        return FixedPositionOfFileCode(picture->Fixa);
    return TFixedPosition::None;
}

// For shapes and pictures only the code is stored, with 4 for a free position; their coordinates
// are not touched here.
void SetFixedPositionOf(TBitmapLayer &layer, TFixedPosition position)
{
    if (auto *text = dynamic_cast<TTextLayer *>(&layer))
        text->setPageTextAlign(TextAlignOf(position));
    else if (auto *shape = dynamic_cast<TShapesLayer *>(&layer))
        shape->FShapeFix = FileCodeOf(position);
    else if (auto *picture = dynamic_cast<TPicturesLayer *>(&layer))
        picture->Fixa = FileCodeOf(position);
}

} // namespace vellumo
