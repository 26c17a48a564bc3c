// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/cardunits.h"

#include "card/units.h"

#include <QtGlobal>

namespace vellumo {

namespace CardUnits {

int PositionToUnits(double pixel, int length, int m)
{
    const int trimmed = length - 2 * m;
    if (trimmed <= 0)
        return 0;
    return Units::RoundHalfEven((pixel - m) / trimmed * 300.0);
}

int UnitsToPosition(double units, int length, int m)
{
    return Units::RoundHalfEven((length - 2 * m) * units / 300.0) + m;
}

int TextSizeToUnits(double fontHeight, int height, int m)
{
    const int trimmed = height - 2 * m;
    if (trimmed <= 0)
        return 0;
    return Units::RoundHalfEven(fontHeight / trimmed * 10000.0);
}

int UnitsToTextSize(double units, int height, int m, double dpi)
{
    // The size is a share of the trimmed height, so it already scales with the canvas: a card read at
    // 1200 dpi gets twice the font height of the same card at 600. Dividing again by the resolution, as
    // files read only at 600 dpi could afford, would halve every text of a 1200-dpi export.
    Q_UNUSED(dpi);
    return Units::RoundHalfEven((height - 2 * m) * units / 10000.0);
}

int StrokeFromUnits(double units, int length)
{
    return Units::RoundHalfEven(units / kStrokeBase * length);
}

} // namespace CardUnits

} // namespace vellumo
