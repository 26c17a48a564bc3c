// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

class QIODevice;

namespace vellumo {

struct TJpegRead
{
    // False: a JPEG this reader leaves to the image library (colour spaces other than grey, RGB, YCbCr, CMYK
    // and YCCK).
    bool handled = false;
    // The picture, opaque, as stored (before any EXIF turn), its colours in sRGB: an embedded RGB or CMYK
    // colour profile is applied; null on failure.
    QImage image;
    // The data ended early or was damaged: the picture shows what could be decoded (the rest grey, as the
    // decoder fills it).
    bool damaged = false;
    // Why it failed: the decoder's message.
    QString error;
};

// Decodes the JPEG picture the device holds from its start, reduced by 2^reduction per side (0 to 3), into
// ARGB32 premultiplied pixels. It reads the file in large pieces straight into the decoder and writes the
// decoder's rows straight into the picture: a 12-megapixel photo is read several milliseconds sooner than
// through the image library's reader. The decoder may use at most memoryLimitMb megabytes of its own.
TJpegRead ReadJpeg(QIODevice &device, int reduction, int memoryLimitMb);

} // namespace vellumo
