// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/pngreader.h"

#include "pictures/colorprofile.h"
#include "pictures/picturemeta.h"

#include <QIODevice>

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace vellumo {

namespace {

// libpng reports fatal errors through the error function, which must not return: it jumps back to the call
// that started the step. Only plain data lives in the frames it jumps over.
struct Reader
{
    png_structp png;
    png_infop info;
    std::jmp_buf jump;
    char message[200];
    QIODevice *device;
    bool endedEarly;
    png_uint_32 rowsDone;
};

void rowDone(png_structp png, png_uint_32, int)
{
    ++static_cast<Reader *>(png_get_io_ptr(png))->rowsDone;
}

void pngError(png_structp png, png_const_charp text)
{
    auto *r = static_cast<Reader *>(png_get_error_ptr(png));
    qstrncpy(r->message, text ? text : "PNG error", sizeof r->message);
    std::longjmp(r->jump, 1);
}

// Warnings (a damaged chunk that is skipped) are not shown anywhere.
void pngWarning(png_structp, png_const_charp) {}

void readData(png_structp png, png_bytep data, png_size_t length)
{
    auto *r = static_cast<Reader *>(png_get_io_ptr(png));
    const qint64 n = r->device->read(reinterpret_cast<char *>(data), qint64(length));
    if (n == qint64(length))
        return;
    if (n <= 0 || r->endedEarly) {
        r->endedEarly = true;
        png_error(png, "The picture's data ends early");
    }
    // The last piece is handed over, padded: the decoder then stops at the first row it cannot finish,
    // after decoding those it can.
    std::memset(data + n, 0, size_t(qint64(length) - n));
    r->endedEarly = true;
}

// Reads the header; false on a fatal error.
bool readHeader(Reader &r, png_uint_32 &width, png_uint_32 &height)
{
    if (setjmp(r.jump))
        return false;
    png_read_info(r.png, r.info);
    width = png_get_image_width(r.png, r.info);
    height = png_get_image_height(r.png, r.info);
    return true;
}

// Sets the output to 8-bit BGRA; false on a fatal error. The decoder allocates its row buffers here, so the
// size is checked before.
bool setOutput(Reader &r)
{
    if (setjmp(r.jump))
        return false;
    const int colourType = png_get_color_type(r.png, r.info);
    png_set_expand(r.png); // palette to RGB, grey below 8 bits to 8 bits
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(r.png); // compared with the key at the stored depth, before scaling
    png_set_scale_16(r.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return true;
}

bool readRows(Reader &r, png_bytepp rows)
{
    if (setjmp(r.jump))
        return false;
    png_read_image(r.png, rows);
    return true;
}

// The profile and orientation: chunks after the pixels count too, so this reads the end of the file.
bool readEnd(Reader &r)
{
    if (setjmp(r.jump))
        return false;
    png_read_end(r.png, r.info);
    return true;
}

void takeExtras(Reader &r, TPngRead &result)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(r.png, r.info, &name, &compression, &profile, &length) && profile &&
        length <= png_uint_32(kMaxIccProfileBytes))
        result.icc = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(length));
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(r.png, r.info, &exifLength, &exif) && exif)
        result.orientation = ExifOrientation(QByteArray(reinterpret_cast<const char *>(exif), qsizetype(exifLength)));
}

} // namespace

TPngRead ReadPng(QIODevice &device, qint64 maxPixels)
{
    TPngRead result;
    if (!device.seek(0)) {
        result.error = QStringLiteral("The picture cannot be read");
        return result;
    }
    Reader r{};
    r.device = &device;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngError, pngWarning);
    if (!r.png) {
        result.error = QStringLiteral("Not enough memory");
        return result;
    }
    r.info = png_create_info_struct(r.png);
    if (!r.info) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        result.error = QStringLiteral("Not enough memory");
        return result;
    }
    png_set_read_fn(r.png, &r, readData);
    png_set_read_status_fn(r.png, rowDone);
    // Compressed chunks (text, profiles) inflate into at most this much: a few bytes must not claim
    // gigabytes.
    png_set_chunk_malloc_max(r.png, png_alloc_size_t(kMaxIccProfileBytes) + 1024);
    png_set_user_limits(r.png, 0x7FFFFFFF, 0x7FFFFFFF);
    // Colour profiles are applied by the loader; libpng only hands them over, even those it does not trust.
    png_set_benign_errors(r.png, 1);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!readHeader(r, width, height)) {
        result.error = QString::fromLocal8Bit(r.message);
    } else if (width == 0 || height == 0 || qint64(width) * qint64(height) > maxPixels ||
               width > 0x7FFFFFFFu / 4) {
        result.error = QStringLiteral("Picture too large (%1 x %2 pixels)").arg(width).arg(height);
    } else if (!setOutput(r)) {
        result.error = QString::fromLocal8Bit(r.message);
    } else {
        QImage image(int(width), int(height), QImage::Format_ARGB32);
        if (image.isNull()) {
            result.error = QStringLiteral("Not enough memory for %1 x %2 pixels").arg(width).arg(height);
        } else {
            // Rows never reached stay transparent.
            image.fill(Qt::transparent);
            std::vector<png_bytep> rows(height);
            for (png_uint_32 y = 0; y < height; ++y)
                rows[y] = image.scanLine(int(y));
            if (readRows(r, rows.data())) {
                if (!readEnd(r))
                    result.damaged = true;
            } else {
                // A picture cut short shows the rows that were read, as a JPEG does; one whose data is
                // broken, or cut before its first row, fails.
                result.damaged = true;
                if (!r.endedEarly || r.rowsDone == 0)
                    result.error = QString::fromLocal8Bit(r.message);
            }
            takeExtras(r, result);
            if (result.error.isEmpty())
                result.image = std::move(image);
        }
    }
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    return result;
}

} // namespace vellumo
