// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>

class QIODevice;

namespace vellumo {

// The orientation (1 to 8) an EXIF block gives, as stored in a PNG eXIf chunk, a WebP EXIF chunk or after
// the "Exif" mark of a JPEG: a TIFF header, optionally after "Exif\0\0", and a first directory holding tag
// 0x0112. 1 (as stored) when there is none or the block is broken; every offset is checked against the block.
int ExifOrientation(const QByteArray &exif);

// The turn that brings a picture stored with EXIF orientation 1 to 8 upright.
QImageIOHandler::Transformations OrientationTransformation(int orientation);

// A picture as stored turned upright by that turn.
QImage Upright(QImage image, QImageIOHandler::Transformations turn);

// What the chunks of a WebP file say beyond its pixels.
struct TWebpExtras
{
    QByteArray icc;      // ICCP chunk
    int orientation = 1; // from the EXIF chunk
};

// Walks the chunks of the WebP file the device holds (its position is kept). Chunk sizes are checked
// against the file before anything is read; a profile larger than kMaxIccProfileBytes is left out.
TWebpExtras ReadWebpExtras(QIODevice &device);

} // namespace vellumo
