// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace vellumo {

struct TPngRead
{
    // The picture as stored (before any EXIF turn), ARGB32 with straight alpha; null on failure.
    QImage image;
    // The embedded colour profile (iCCP), empty without one.
    QByteArray icc;
    // EXIF orientation 1 to 8 (eXIf), 1 without one.
    int orientation = 1;
    // The data ended early or was damaged: the rows that could be decoded show, the rest is transparent.
    bool damaged = false;
    // Why it failed.
    QString error;
};

// Decodes the PNG picture the device holds from its start with libpng: every bit depth and colour type,
// 16-bit channels scaled to 8 bits, a transparent colour key of any depth turned into alpha, the first frame
// of an animated picture. A picture declaring more than maxPixels pixels is refused before its pixels are
// allocated; the decoder's own buffers (compressed text and profiles) are bounded too.
TPngRead ReadPng(QIODevice &device, qint64 maxPixels);

} // namespace vellumo
