// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QtGlobal>

namespace vellumo {

// A colour the user chose: 0x00BBGGRR, or a system colour (0xFF000000 + index), clNone or clDefault.
using TColor = qint32;

// A colour as drawn: 0xAARRGGBB, the layout of QImage::Format_ARGB32(_Premultiplied) pixels and QRgb.
using TColor32 = quint32;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr bool isSystemColor(TColor c)
{
    return (static_cast<quint32>(c) & 0xFF000000u) == 0xFF000000u;
}

// The colour the platform currently uses for a system colour index (clBtnFace is 15, clWindow 5, ...).
QColor systemColor(int index);

// TColor to TColor32: system colours resolved, alpha 255.
TColor32 Color32(TColor c);

// TColor32 to TColor (alpha dropped).
inline constexpr TColor WinColor(TColor32 c)
{
    return static_cast<TColor>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

inline constexpr TColor32 SetAlpha(TColor32 c, quint8 alpha)
{
    return (c & 0x00FFFFFFu) | (static_cast<TColor32>(alpha) << 24);
}

inline constexpr quint8 RedComponent(TColor32 c) { return (c >> 16) & 0xFF; }
inline constexpr quint8 GreenComponent(TColor32 c) { return (c >> 8) & 0xFF; }
inline constexpr quint8 BlueComponent(TColor32 c) { return c & 0xFF; }
inline constexpr quint8 AlphaComponent(TColor32 c) { return (c >> 24) & 0xFF; }

} // namespace vellumo
