// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vellumo {

// Conversions between canvas pixels and the units of the card file, which keep geometry independent of
// the design resolution. L is the canvas width or height, m the bleed of one side in pixels; the trimmed
// length is L - 2m.
namespace CardUnits {

// Stroke measures (line width, dash, arrow and outline sizes) are stored over this length: 90 mm at
// 600 pixels per inch, 25.4 mm to the inch.
inline constexpr double kStrokeBase = 2126;

// 1/300 of the trimmed length, from the trimmed area's edge.
int PositionToUnits(double pixel, int length, int m);
int UnitsToPosition(double units, int length, int m);

// Font height in 1/10000 of the trimmed height; reading also undoes a design resolution above 600.
int TextSizeToUnits(double fontHeight, int height, int m);
int UnitsToTextSize(double units, int height, int m, double dpi);

// round(value / 2126 * L).
int StrokeFromUnits(double units, int length);

} // namespace CardUnits

} // namespace vellumo
