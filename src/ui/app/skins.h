// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

namespace vellumo {

// The two window themes, by the value of the setting "ActiveSkin".
enum TSkin
{
    skOffice2007 = 0, // light blue, the default
    skAlterMetro = 1, // flat dark
};

// The palette of a window theme: 1 is the dark "AlterMetro", any other value the light "Office 2007".
// Disabled controls get their own dimmer colours, and links are readable on the window background
// (contrast ratio at least 4.5) in both themes.
QPalette SkinPalette(int skin);

// WCAG 2 contrast ratio of two colours, from 1 (same luminance) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

} // namespace vellumo
