// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/bmpreader.h"

#include <array>
#include <bit>
#include <cstdlib>

namespace vellumo {

namespace {

// Turns the bytes of an uncompressed BMP into an upright ARGB32 picture. ReadBmp first reads the
// header fields; whatever it does not take on returns there with handled still false. Once handled
// is set, each failure carries an error text instead. Pixels of up to 8 bits are looked up in a
// palette, 24-bit ones are copied byte by byte, and 16- and 32-bit ones pass through four Channel
// objects built from the masks. The byte readers check no bounds, so the size checks must come
// before them.
constexpr quint32 kRgb = 0;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

quint32 u32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// One channel of a bit-field pixel: its bits scaled so that all ones give 255.
struct Channel
{
    quint32 mask = 0;
    int shift = 0;
    quint64 max = 0;

    explicit Channel(quint32 m = 0) : mask(m)
    {
        // A zero mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined. Such
        // a channel keeps max at 0, so value() must return before it divides.
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        max = quint64(mask >> shift);
    }
    int value(quint32 pixel, int otherwise) const
    {
        if (mask == 0)
            return otherwise;
        const quint64 v = quint64((pixel & mask) >> shift);
        // Adding half of max rounds to the nearest. With mask 0x03E0, shift is 5 and max 31, so a
        // stored 16 gives (4080 + 15) / 31 = 132. A mask of all 32 bits would overflow in 32-bit
        // arithmetic, hence quint64.
        return int((v * 255 + max / 2) / max);
    }
};

} // namespace

TBmpRead ReadBmp(const QByteArray &bytes, qint64 maxPixels)
{
    TBmpRead result;
    // 26 bytes hold the 14-byte file header and the smallest, 12-byte info header, which covers
    // the reads made for that header.
    if (bytes.size() < 26 || !bytes.startsWith("BM"))
        return result;
    const quint32 dataAt = u32(bytes, 10);
    const quint32 headerSize = u32(bytes, 14);
    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    quint32 compression = kRgb;
    quint32 coloursUsed = 0;
    std::array<quint32, 4> masks = {0, 0, 0, 0};
    qsizetype paletteAt = 14 + qsizetype(headerSize);
    int paletteEntry = 4;
    if (headerSize == 12) {
        width = u16(bytes, 18);
        height = qint16(u16(bytes, 20));
        bits = u16(bytes, 24);
        paletteEntry = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
               headerSize == 108 || headerSize == 124) {
        if (bytes.size() < 14 + qsizetype(headerSize))
            return result;
        width = qint32(u32(bytes, 18));
        height = qint32(u32(bytes, 22));
        bits = u16(bytes, 28);
        compression = u32(bytes, 30);
        coloursUsed = u32(bytes, 46);
        // In the OS/2 2 header, 3 and 4 mean Huffman and 24-bit run lengths, not bit fields.
        if (headerSize == 64 && compression != kRgb)
            return result;
        if (compression == kBitFields || compression == kAlphaBitFields) {
            const int count = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
            // The 40-byte header is followed by the masks; the longer ones hold them.
            const qsizetype masksAt = 54;
            if (headerSize == 40)
                paletteAt += 4 * count;
            // With a 40-byte header the masks lie past the part already checked, so the size is
            // tested again: three masks end at byte 66, four at byte 70.
            if (bytes.size() < masksAt + 4 * count)
                return result;
            for (int i = 0; i < count; ++i)
                masks[size_t(i)] = u32(bytes, masksAt + 4 * i);
        } else if (compression != kRgb) {
            return result; // run lengths, JPEG or PNG inside: the image library's part
        }
    } else {
        return result;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return result;
    if (compression != kRgb && bits != 16 && bits != 32)
        return result;
    result.handled = true;

    const bool topDown = height < 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0) {
        result.error = QStringLiteral("The picture has no pixels");
        return result;
    }
    // Neither side exceeds 2^31 here, so the product fits in 64 bits.
    if (width * height > maxPixels) {
        result.error = QStringLiteral("Picture too large (%1 x %2 pixels)").arg(width).arg(height);
        return result;
    }
    if (compression == kRgb) {
        if (bits == 16)
            masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (bits == 32 || bits == 24)
            masks = {0xFF0000, 0xFF00, 0xFF, 0};
    }

    std::array<QRgb, 256> palette;
    // Indexes with no stored colour, because the table is short or cut off, show as black.
    palette.fill(qRgb(0, 0, 0));
    if (bits <= 8) {
        const qint64 entries = coloursUsed == 0 || coloursUsed > (1u << bits) ? (1 << bits) : coloursUsed;
        for (qint64 i = 0; i < entries; ++i) {
            const qsizetype at = paletteAt + qsizetype(i) * paletteEntry;
            if (at + 3 > bytes.size())
                break;
            const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
            palette[size_t(i)] = qRgb(p[2], p[1], p[0]);
        }
    }

    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    if (dataAt >= quint32(bytes.size())) {
        result.error = QStringLiteral("The picture's data ends early");
        return result;
    }
    // Only whole rows count: with 12-byte rows and 100 bytes left, at most 8 rows are read and the
    // last 4 bytes are ignored.
    const qint64 rowsThere = std::min<qint64>(height, (bytes.size() - qint64(dataAt)) / stride);
    if (rowsThere == 0) {
        result.error = QStringLiteral("The picture's data ends early");
        return result;
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        result.error = QStringLiteral("Not enough memory for %1 x %2 pixels").arg(width).arg(height);
        return result;
    }
    image.fill(Qt::transparent);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + dataAt;
    for (qint64 r = 0; r < rowsThere; ++r) {
        const uchar *row = data + r * stride;
        // Bottom-up files start with the lowest row, so file row 0 goes to height - 1. The full
        // height is used even when rows are missing, which leaves the gap at the top.
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(topDown ? r : height - 1 - r)));
        for (qint64 x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 10 takes byte 1, shifted right
                // by 5.
                out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                break;
            case 8:
                out[x] = palette[row[x]];
                break;
            case 16: {
                const quint32 v = quint32(row[2 * x] | row[2 * x + 1] << 8);
                out[x] = qRgba(red.value(v, 0), green.value(v, 0), blue.value(v, 0), alpha.value(v, 255));
                break;
            }
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default: {
                const uchar *p = row + 4 * x;
                const quint32 v = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
                out[x] = qRgba(red.value(v, 0), green.value(v, 0), blue.value(v, 0), alpha.value(v, 255));
                break;
            }
            }
        }
    }
    result.damaged = rowsThere < height;
    result.image = std::move(image);
    return result;
}

} // namespace vellumo
