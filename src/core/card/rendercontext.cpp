// SPDX-License-Identifier: GPL-3.0-or-later
#include "rendercontext.h"

#include "card/units.h"

namespace vellumo {

QSize CardGeometry::CanvasSize() const
{
    return QSize(Units::CardMmToPixels(widthMm, dpi) + BleedPixels(),
                 Units::CardMmToPixels(heightMm, dpi) + BleedPixels());
}

int CardGeometry::BleedPixels() const
{
    // One edge's bleed is converted first and then doubled.
    return 2 * Units::CardMmToPixels(bleedMm, dpi);
}

int CardGeometry::SafeMarginPixels() const
{
    // Both distances are added in millimetres before the conversion, which leaves a single
    // rounding.
    return Units::MmToPixels(marginMm + bleedMm, dpi);
}

} // namespace vellumo
