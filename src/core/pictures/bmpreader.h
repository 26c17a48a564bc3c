// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vellumo {

struct TBmpRead
{
    // False: a BMP this reader leaves to the image library (run-length and embedded JPEG or PNG data).
    bool handled = false;
    // The picture upright, ARGB32 with straight alpha; null on failure.
    QImage image;
    // The file ends before the last row: the rows that are there show, the rest is transparent.
    bool damaged = false;
    QString error;
};

// Decodes an uncompressed BMP picture (the file's bytes) of any header version (OS/2 1 and 2, Windows 3
// to 5, the 52- and 56-byte variants): 1, 4 and 8 bits with a palette, 16, 24 and 32 bits, with bit-field
// masks of any width (each channel scaled to 0..255 exactly: 16-bit white is white), an alpha mask where the
// header gives one, rows stored bottom-up or top-down. A picture declaring more than maxPixels pixels is
// refused before its pixels are allocated.
TBmpRead ReadBmp(const QByteArray &bytes, qint64 maxPixels);

} // namespace vellumo
