// SPDX-License-Identifier: GPL-3.0-or-later
#include "units.h"

#include <cmath>

namespace vellumo::Units {

int RoundHalfEven(double value)
{
    const double down = std::floor(value);
    const double frac = value - down;
    double r = down;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(down, 2.0) != 0.0))
        r = down + 1.0;
    return static_cast<int>(r);
}

int CardMmToPixels(double mm, double dpi)
{
    // 393 / 10000 instead of 0.0393: whole mm at whole dpi then give an exact product, so a
    // value that lies exactly on a half is seen as one and rounds to even.
    return RoundHalfEven(mm * dpi * 393.0 / 10000.0);
}

int MmToPixels(double mm, double dpi)
{
    return RoundHalfEven(MmToPixelsF(mm, dpi));
}

double MmToPixelsF(double mm, double dpi)
{
    return mm * dpi * 10.0 / 254.0;
}

double PixelsToMm(double pixels, double dpi)
{
    return dpi > 0 ? pixels * 254.0 / (dpi * 10.0) : 0.0;
}

int InchesToPixels(double inches, double dpi)
{
    return RoundHalfEven(inches * dpi);
}

double PixelsToInches(double pixels, double dpi)
{
    return dpi > 0 ? pixels / dpi : 0.0;
}

} // namespace vellumo::Units
