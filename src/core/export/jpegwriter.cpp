// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/jpegwriter.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace vellumo {

namespace {

// Turns a QImage into JPEG bytes in memory with libjpeg: EncodeJpeg converts the picture to
// RGB888, sets up the compressor, feeds it one row at a time and copies the result into a
// QByteArray. libjpeg reports a fatal error by calling error_exit, which must not return, so
// OnError keeps the message here and jumps back to the setjmp in EncodeJpeg. The jump buffer has
// to be filled before the first libjpeg call that can fail, and it is valid only while EncodeJpeg
// runs. No state outlives a call.
struct ErrorManager
{
    // Has to stay the first member: libjpeg hands back a pointer to base, and OnError casts it to
    // the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which prints the message and ends the process. The text is
// formatted before the jump, while the compressor still holds the error's code and parameters.
void OnError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Swallows warnings and trace messages, which the default handler would print to stderr; encoding
// goes on after them.
void OnMessage(j_common_ptr, int) {}

} // namespace

QByteArray EncodeJpeg(const QImage &image, int quality, QString *error)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // A null picture and a failed conversion end here too, with the same message as a side longer
    // than the format allows.
    if (rgb.isNull() || rgb.width() > JPEG_MAX_DIMENSION || rgb.height() > JPEG_MAX_DIMENSION) {
        if (error)
            *error = QStringLiteral("the picture is too large for a JPEG");
        return {};
    }
    // Zeroed so that jpeg_destroy_compress finds no memory manager and does nothing if
    // jpeg_create_compress itself fails.
    jpeg_compress_struct info{};
    ErrorManager errors{};
    // jpeg_std_error fills in every handler, so the two replacements must come after it; info.err
    // must be set before jpeg_create_compress, which can already report an error.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Returns 0 when called directly and 1 when OnError jumps here, so this branch runs only after
    // a libjpeg error.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        if (error)
            *error = QString::fromLocal8Bit(errors.message);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks the file's colour space from in_color_space, so that is set first. It also resets
    // quality and sampling, so the settings below have to follow it.
    jpeg_set_defaults(&info);
    const int q = std::clamp(quality, 1, 100);
    // TRUE limits the quantisation values to 255, which a baseline JPEG requires even at low
    // quality.
    jpeg_set_quality(&info, q, TRUE);
    if (q >= kJpegFullChromaQuality) {
        // The defaults sample luminance 2x2 against 1x1 for the colour components, which halves
        // colour both ways; equal factors of 1 keep one colour sample per pixel.
        for (int c = 0; c < info.num_components; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
    }
    // Computes Huffman tables for this picture instead of using the standard ones: a smaller file
    // for a second pass, with the same pixels.
    info.optimize_coding = TRUE;
    if (rgb.dotsPerMeterX() > 0 && rgb.dotsPerMeterY() > 0) {
        // Unit 1 means dots per inch, and an inch is 0.0254 m. A 600-dpi picture holds 23622 dots
        // per metre, and 23622 * 0.0254 = 599.9988, which rounds to 600 where truncation would
        // give 599. The clamp fits the 16-bit fields of the file header.
        info.density_unit = 1;
        info.X_density = UINT16(std::clamp<long>(std::lround(rgb.dotsPerMeterX() * 0.0254), 1, 65535));
        info.Y_density = UINT16(std::clamp<long>(std::lround(rgb.dotsPerMeterY() * 0.0254), 1, 65535));
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are fetched one by one because QImage pads each to a multiple of 4 bytes: 3 pixels
        // take 9 bytes but occupy 12. The cast only satisfies libjpeg's non-const type; the
        // encoder reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress. The bytes are copied because the
    // buffer comes from malloc and is freed below.
    QByteArray encoded(reinterpret_cast<const char *>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return encoded;
}

} // namespace vellumo
