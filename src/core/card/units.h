// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vellumo::Units {

// Rounds to the nearest integer; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

// Card width, height and bleed in mm to pixels at dpi. Card sizes use the factor 0.0393 pixels per mm
// and inch rather than 1 / 25.4, so that sizes match cards made by earlier versions of the program.
int CardMmToPixels(double mm, double dpi);

// Margin, frame and every other length in mm to pixels at dpi (25.4 mm to the inch).
int MmToPixels(double mm, double dpi);

// The same lengths without rounding, for geometry that stays fractional (layer locations).
double MmToPixelsF(double mm, double dpi);
double PixelsToMm(double pixels, double dpi);

int InchesToPixels(double inches, double dpi);
double PixelsToInches(double pixels, double dpi);

} // namespace vellumo::Units
