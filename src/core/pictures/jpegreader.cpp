// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/jpegreader.h"

#include "pictures/colorprofile.h"

#include <QIODevice>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace vellumo {

namespace {

// The decoder reports fatal errors through error_exit, which must not return: it jumps back to the call
// that started the step. Only plain data lives in the frames it jumps over.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (a damaged stream that still decodes) are not shown anywhere.
void outputMessage(j_common_ptr) {}

// Feeds the decoder from a device in large pieces: every refill costs the decoder a slow step.
struct DeviceSource
{
    jpeg_source_mgr pub;
    QIODevice *device;
    std::vector<JOCTET> buffer;
    bool endedEarly;
};

constexpr size_t kSourceChunk = 256 * 1024;
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<DeviceSource *>(info->src);
    const qint64 n =
        source->device->read(reinterpret_cast<char *>(source->buffer.data()), qint64(source->buffer.size()));
    if (n <= 0) {
        // A stream cut short ends here: the decoder finishes the picture with what it had, as the image
        // library's reader does.
        source->pub.next_input_byte = kEndOfImage;
        source->pub.bytes_in_buffer = 2;
        source->endedEarly = true;
        return TRUE;
    }
    source->pub.next_input_byte = source->buffer.data();
    source->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<DeviceSource *>(info->src);
    while (count > 0) {
        if (source->pub.bytes_in_buffer == 0)
            fillInputBuffer(info);
        const size_t step = std::min(size_t(count), source->pub.bytes_in_buffer);
        source->pub.next_input_byte += step;
        source->pub.bytes_in_buffer -= step;
        count -= long(step);
    }
}

void termSource(j_decompress_ptr) {}

struct Decoder
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    DeviceSource source;
    // The embedded colour profile (malloc'ed by the decoder) and its length.
    JOCTET *icc;
    unsigned int iccLength;
    bool cmyk;
};

// Reads the header and fixes the output; false on a fatal error.
bool readHeader(Decoder &d, int reduction, bool &handled)
{
    if (setjmp(d.errors.jump))
        return false;
    // The colour profile travels in APP2 markers (several when it is larger than one marker holds).
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
        handled = true;
        // Opaque BGRA is the byte order of a 32-bit ARGB pixel in memory on this platform, and
        // premultiplied already.
        d.info.out_color_space = JCS_EXT_BGRA;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        handled = true;
        d.cmyk = true;
        // Four bytes a pixel as well: the rows are turned into colours once they are all decoded.
        d.info.out_color_space = JCS_CMYK;
        break;
    default:
        return true;
    }
    if (!jpeg_read_icc_profile(&d.info, &d.icc, &d.iccLength)) {
        d.icc = nullptr;
        d.iccLength = 0;
    }
    d.info.scale_num = 1;
    d.info.scale_denom = 1u << reduction;
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

// Decodes every row into the picture; false on a fatal error.
bool readRows(Decoder &d, QImage &image)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = image.scanLine(int(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

TJpegRead ReadJpeg(QIODevice &device, int reduction, int memoryLimitMb)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA rows are ARGB32 pixels on little-endian machines");
    TJpegRead result;
    if (!device.seek(0))
        return result;
    Decoder d;
    d.info.err = jpeg_std_error(&d.errors.pub);
    d.errors.pub.error_exit = errorExit;
    d.errors.pub.output_message = outputMessage;
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = long(memoryLimitMb) * 1024 * 1024;
    d.source.device = &device;
    d.source.buffer.resize(kSourceChunk);
    d.source.pub.init_source = initSource;
    d.source.pub.fill_input_buffer = fillInputBuffer;
    d.source.pub.skip_input_data = skipInputData;
    d.source.pub.resync_to_restart = jpeg_resync_to_restart;
    d.source.pub.term_source = termSource;
    d.source.pub.next_input_byte = nullptr;
    d.source.pub.bytes_in_buffer = 0;
    d.source.endedEarly = false;
    d.info.src = &d.source.pub;
    d.icc = nullptr;
    d.iccLength = 0;
    d.cmyk = false;

    bool handled = false;
    if (!readHeader(d, std::clamp(reduction, 0, 3), handled)) {
        result.handled = true;
        result.error = QString::fromLocal8Bit(d.errors.message);
    } else if (handled) {
        result.handled = true;
        QImage image(int(d.info.output_width), int(d.info.output_height),
                     QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            result.error = QStringLiteral("Not enough memory for %1 x %2 pixels")
                               .arg(d.info.output_width)
                               .arg(d.info.output_height);
        } else if (readRows(d, image)) {
            result.damaged = d.source.endedEarly || d.errors.pub.num_warnings > 0;
            const QByteArray icc = d.iccLength <= kMaxIccProfileBytes
                                       ? QByteArray(reinterpret_cast<const char *>(d.icc), qsizetype(d.iccLength))
                                       : QByteArray();
            if (d.cmyk)
                CmykToSrgb(image, icc, d.info.saw_Adobe_marker);
            else if (!icc.isEmpty())
                ConvertToSrgb(image, icc);
            result.image = std::move(image);
        } else {
            result.error = QString::fromLocal8Bit(d.errors.message);
        }
    }
    free(d.icc);
    jpeg_destroy_decompress(&d.info);
    return result;
}

} // namespace vellumo
