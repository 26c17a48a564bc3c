// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSizeF>

#include <algorithm>

namespace vellumo::CardLimits {

// The sizes a card may have, in millimetres: the new-card wizard and the resize dialog accept them and the
// card reader keeps a stored size that lies within them, so a card reopens with the size it was given.
// Either side at least 10; one side may be longer than 200 while the other is not, up to 300, which
// keeps a side's canvas within what the program can hold at 1200 dots per inch.
inline constexpr int kMinMm = 10;
inline constexpr int kMaxMm = 200;
inline constexpr int kMaxLongMm = 300;

constexpr bool Acceptable(double widthMm, double heightMm)
{
    return widthMm >= kMinMm && heightMm >= kMinMm && widthMm <= kMaxLongMm && heightMm <= kMaxLongMm
           && !(widthMm > kMaxMm && heightMm > kMaxMm);
}

// The acceptable size nearest to a stored one: each side within 10 to 300, and both within 200 when both
// were longer.
inline QSizeF Limited(double widthMm, double heightMm)
{
    double w = std::clamp(widthMm, double(kMinMm), double(kMaxLongMm));
    double h = std::clamp(heightMm, double(kMinMm), double(kMaxLongMm));
    if (w > kMaxMm && h > kMaxMm) {
        w = kMaxMm;
        h = kMaxMm;
    }
    return QSizeF(w, h);
}

} // namespace vellumo::CardLimits
