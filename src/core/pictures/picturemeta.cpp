// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/picturemeta.h"

#include "pictures/colorprofile.h"

#include <QIODevice>
#include <QTransform>

namespace vellumo {

namespace {

// The caller guarantees four readable bytes at p. Each high byte is widened before its shift,
// since a byte of 0x80 or more moved up 24 bits would overflow a signed int.
quint32 read32(const uchar *p, bool bigEndian)
{
    return bigEndian ? (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3])
                     : (quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0]);
}

quint16 read16(const uchar *p, bool bigEndian)
{
    return bigEndian ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
}

// The EXIF block of a WebP or PNG file is read at most this large: the orientation sits in the first
// directory, near its start.
constexpr qint64 kMaxExifBytes = 1024 * 1024;

} // namespace

// Walks the first directory of the TIFF block; a missing, malformed or cut-off entry gives 1,
// which means no turn.
int ExifOrientation(const QByteArray &exif)
{
    QByteArray block = exif;
    // The literal macro keeps the two zero bytes, so all six are compared. They must go because
    // directory offsets count from the byte order mark.
    if (block.startsWith(QByteArrayLiteral("Exif\0\0")))
        block = block.mid(6);
    const auto *p = reinterpret_cast<const uchar *>(block.constData());
    const qint64 size = block.size();
    if (size < 8)
        return 1;
    bool big;
    if (p[0] == 'M' && p[1] == 'M')
        big = true;
    else if (p[0] == 'I' && p[1] == 'I')
        big = false;
    else
        return 1;
    if (read16(p + 2, big) != 42)
        return 1;
    // Held in 64 bits, so an offset near 4 GB cannot wrap past the bounds check below.
    const qint64 directory = read32(p + 4, big);
    if (directory + 2 > size)
        return 1;
    const int entries = read16(p + directory, big);
    for (int i = 0; i < entries; ++i) {
        // Entries are 12 bytes: tag, type, count, then the value at byte 8. With the directory at
        // 8, entry 1 starts at 8 + 2 + 12 = 22.
        const qint64 at = directory + 2 + qint64(i) * 12;
        if (at + 12 > size)
            return 1;
        if (read16(p + at, big) != 0x0112)
            continue;
        // SHORT, one value, held in the entry itself.
        if (read16(p + at + 2, big) != 3)
            return 1;
        const int value = read16(p + at + 8, big);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

QImageIOHandler::Transformations OrientationTransformation(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// Mirroring comes before the quarter turn, the order the combined values (orientations 5 and 7)
// rely on. A half turn is both mirrorings at once; a quarter turn makes 4000 x 3000 into 3000 x
// 4000.
QImage Upright(QImage image, QImageIOHandler::Transformations turn)
{
    if (turn == QImageIOHandler::TransformationNone)
        return image;
    // This value contains the mirror, flip and quarter-turn flags together, so one direct turn
    // replaces the two steps below.
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform(0, -1, 1, 0, 0, 0));
    image.mirror(turn.testFlag(QImageIOHandler::TransformationMirror),
                 turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform(0, 1, -1, 0, 0, 0));
    return image;
}

// Puts the device back where it was once the walk ends; whatever was found before a broken chunk
// is kept.
TWebpExtras ReadWebpExtras(QIODevice &device)
{
    TWebpExtras extras;
    const qint64 start = device.pos();
    const qint64 fileSize = device.size();
    if (!device.seek(0))
        return extras;
    QByteArray head = device.read(12);
    if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WEBP") {
        device.seek(start);
        return extras;
    }
    qint64 at = 12;
    // A file has a handful of chunks; a broken one cannot make this walk for long.
    for (int n = 0; n < 64 && at + 8 <= fileSize; ++n) {
        if (!device.seek(at))
            break;
        const QByteArray header = device.read(8);
        if (header.size() != 8)
            break;
        const qint64 length = read32(reinterpret_cast<const uchar *>(header.constData()) + 4, false);
        const QByteArray type = header.left(4);
        // A chunk reaching past the end of the file stops the walk before its length is used for a
        // read.
        if (at + 8 + length > fileSize)
            break;
        if (type == "ICCP" && length <= kMaxIccProfileBytes)
            extras.icc = device.read(length);
        else if (type == "EXIF" && length <= kMaxExifBytes)
            extras.orientation = ExifOrientation(device.read(length));
        // A 5-byte chunk advances 8 + 5 + 1 = 14 bytes. Oversized or unrelated chunks are stepped
        // over unread.
        at += 8 + length + (length & 1); // chunks are padded to an even length
    }
    device.seek(start);
    return extras;
}

} // namespace vellumo
