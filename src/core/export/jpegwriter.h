// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vellumo {

// From this quality up a JPEG keeps the colour at full resolution (4:4:4): halving it (4:2:0) blurs the
// edges of coloured text and thin lines, which is what a card is made of.
inline constexpr int kJpegFullChromaQuality = 90;

// Encodes a picture as a baseline JFIF JPEG of quality 1 to 100, with the picture's resolution (its dots
// per metre) as the file's density. Empty, with *error set, when the encoder fails.
QByteArray EncodeJpeg(const QImage &image, int quality, QString *error = nullptr);

} // namespace vellumo
