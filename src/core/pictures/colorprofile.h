// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

namespace vellumo {

// The largest colour profile a picture may carry: camera and printer profiles are a few kilobytes to a few
// hundred; a larger one is ignored (the picture is shown as if it had none).
inline constexpr qsizetype kMaxIccProfileBytes = 4 * 1024 * 1024;

// Converts the colours of a picture from its embedded RGB colour profile to sRGB, in place, as LittleCMS
// gives them (perceptual intent: for the common matrix profiles the colorimetric mapping). Alpha is kept.
// A profile that is broken, larger than kMaxIccProfileBytes, not an RGB profile, or the same as sRGB
// changes nothing. True when the colours were converted; the picture is then in ARGB32 (premultiplied when
// it was so before).
bool ConvertToSrgb(QImage &image, const QByteArray &icc);

// Turns CMYK pixels, stored four bytes (C, M, Y, K) per pixel in the rows of a 32-bit picture, into opaque
// sRGB pixels of that picture: through the CMYK profile when one is given and usable, otherwise by the
// plain formula every reader uses for CMYK without a profile. inverted: the bytes are stored as 255 minus
// the ink (as Adobe programs write CMYK JPEG pictures).
void CmykToSrgb(QImage &image, const QByteArray &icc, bool inverted);

} // namespace vellumo
