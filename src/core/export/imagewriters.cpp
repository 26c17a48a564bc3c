// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagewriters.h"

#include "base/safefile.h"
#include "export/jpegwriter.h"
#include "persist/projectfile.h"
#include "persist/tempmanager.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <unistd.h>

#include <lcms2.h>
#include <libdeflate.h>
#ifdef VELLUMO_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vellumo {

namespace {

// v / 2 rounded to the nearest integer, ties to even.
int halfTiesToEven(int v)
{
    const int h = v / 2;
    if (v % 2 == 0)
        return h;
    return (h % 2 == 0) ? h : h + 1;
}

int dotsPerMeter(int dpi)
{
    return qRound(dpi / 0.0254);
}

// The pixels a writer reads: a 24-bit picture, or an opaque 32-bit one read as its RGB32 self (an opaque
// premultiplied pixel is its colour), so that a full-size 24-bit copy is never made of a side.
struct RgbSource
{
    QImage image; // Format_RGB888 or Format_RGB32

    // Fills out with the row's width x 3 bytes R, G, B.
    void row(int y, uchar *out) const
    {
        if (image.format() == QImage::Format_RGB888) {
            memcpy(out, image.constScanLine(y), size_t(image.width()) * 3);
            return;
        }
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const int width = image.width();
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = uchar(qRed(in[x]));
            out[1] = uchar(qGreen(in[x]));
            out[2] = uchar(qBlue(in[x]));
        }
    }
};

bool isOpaque32(const QImage &image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb all = 0xFF000000u;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        if ((all & 0xFF000000u) != 0xFF000000u)
            return false;
    }
    return true;
}

RgbSource rgbSourceOf(const QImage &sideImage)
{
    const QImage::Format f = sideImage.format();
    if ((f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 ||
         f == QImage::Format_RGB32) &&
        (f == QImage::Format_RGB32 || isOpaque32(sideImage))) {
        // A read-only view of the same pixels; the side image outlives the write.
        return {QImage(sideImage.constBits(), sideImage.width(), sideImage.height(), sideImage.bytesPerLine(),
                       QImage::Format_RGB32)};
    }
    return {sideImage.convertToFormat(QImage::Format_RGB888)};
}

ExportResult failure(const QString &message)
{
    return ExportResult{false, message};
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// In the user's words, with the system's reason and the folder when it is full.
QString cannotWrite(const QString &fileName, const QString &reason)
{
    return TFileError::Write(QDir::toNativeSeparators(fileName), WriteFailureReason(fileName, reason)).message();
}

// Writes all of data, or fails with the file's error set. A write cut short by a full disk or a file-size
// limit returns what fit without an error; writing the rest then fails with the system's reason.
bool writeAll(QFile &file, const char *data, qint64 length)
{
    while (length > 0) {
        const qint64 n = file.write(data, length);
        if (n <= 0)
            return false;
        data += n;
        length -= n;
    }
    return true;
}

// The file a side is written to before it is moved over its target, and the name the messages give.
struct SideSink
{
    QFile *file;
    QString target;

    // The system's reason when the file refused a write ("No space left on device", "File too large"),
    // else the encoder's own words, which say nothing useful about a full disk.
    ExportResult failed(const QString &encoderMessage) const
    {
        if (file->error() != QFileDevice::NoError)
            return failure(TFileError::Write(target, WriteFailureReason(target, file->errorString())).message());
        return failure(cannotWrite(target, encoderMessage));
    }
};

ExportResult writeJpeg(const QImage &rgb, const SideSink &sink)
{
    // Encoded in memory (a few megabytes even at 1200 dpi), so that a refused write is reported with the
    // system's reason rather than the JPEG library's.
    QString error;
    const QByteArray encoded = EncodeJpeg(rgb, 100, &error);
    if (encoded.isEmpty())
        return sink.failed(error);
    if (!writeAll(*sink.file, encoded.constData(), encoded.size()))
        return sink.failed(QStringLiteral("the JPEG could not be written"));
    return ExportResult{true, {}};
}

// PNG and the PDF's picture are deflate streams of rows filtered "Up" (the difference to the row above, tag
// byte 2): flat and gradient card areas compress nearly as well as with the per-row trial of all five PNG
// filters, for a fraction of the work. The pixels are the same whatever the filter and the compressor.
//
// At the fastest level the rows are cut into one band per core (up to four), each filtered and compressed
// on a thread of its own with ISA-L's igzip: every band but the last ends on a byte boundary with an empty
// stored block, so the bands join into one stream. On two cores this takes a third of the time libdeflate
// needs on one, for a stream larger by 3 % (a photo card) to a fifth (flat colours). Other levels, and
// builds without ISA-L, compress the whole picture in one piece with libdeflate, which gives a smaller
// stream than zlib at the same level in a third of the time.
struct DeflaterCloser
{
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

// A byte buffer that is not cleared first: every byte is written before it is read.
struct Bytes
{
    std::unique_ptr<uchar[]> data;
    size_t size = 0;

    bool allocate(size_t n)
    {
        data.reset(new (std::nothrow) uchar[n]);
        size = data ? n : 0;
        return bool(data);
    }
};

// Rows [first, end) of a side as PNG filter "Up" gives them, written to `to` (the filtered row `first`
// comes first): each row its filter byte, then width x 3 bytes of R, G, B differences to the row above
// (the first row of the picture against zeros).
void upFilterRows(const RgbSource &rgb, size_t first, size_t end, uchar *to)
{
    const int width = rgb.image.width();
    const size_t rowBytes = size_t(width) * 3;
    // The first row of the picture is taken against zeros: its differences are its bytes.
    if (rgb.image.format() == QImage::Format_RGB888) {
        for (size_t y = first; y < end; ++y) {
            const uchar *c = rgb.image.constScanLine(int(y));
            uchar *o = to + (y - first) * (rowBytes + 1);
            o[0] = 2; // Up
            ++o;
            if (y == 0) {
                std::memcpy(o, c, rowBytes);
                continue;
            }
            const uchar *p = rgb.image.constScanLine(int(y - 1));
            for (size_t i = 0; i < rowBytes; ++i)
                o[i] = uchar(c[i] - p[i]);
        }
        return;
    }
    // 32-bit pixels: the differences are taken from the side image's rows directly, byte by byte within
    // the pixel word (each byte wraps around on its own, as the filter's arithmetic modulo 256 asks).
    for (size_t y = first; y < end; ++y) {
        const auto *c = reinterpret_cast<const QRgb *>(rgb.image.constScanLine(int(y)));
        uchar *o = to + (y - first) * (rowBytes + 1);
        o[0] = 2; // Up
        ++o;
        if (y == 0) {
            for (int x = 0; x < width; ++x, o += 3) {
                o[0] = uchar(c[x] >> 16);
                o[1] = uchar(c[x] >> 8);
                o[2] = uchar(c[x]);
            }
            continue;
        }
        const auto *p = reinterpret_cast<const QRgb *>(rgb.image.constScanLine(int(y - 1)));
        for (int x = 0; x < width; ++x, o += 3) {
            const quint32 a = c[x], b = p[x];
            const quint32 d = ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
            o[0] = uchar(d >> 16); // red
            o[1] = uchar(d >> 8);  // green
            o[2] = uchar(d);       // blue
        }
    }
}

// A zlib stream kept in the pieces it was made in, to be written one after another. No pieces when
// memory ran out.
struct ZlibStream
{
    std::vector<Bytes> pieces;

    size_t size() const
    {
        size_t n = 0;
        for (const Bytes &piece : pieces)
            n += piece.size;
        return n;
    }
};

// The whole picture filtered and compressed in one piece by libdeflate at a zlib-like level 1 (fastest)
// to 9 (smallest); the stream's header names the level class as zlib's would.
ZlibStream libdeflateStream(const RgbSource &rgb, int level)
{
    ZlibStream stream;
    const size_t rowBytes = size_t(rgb.image.width()) * 3 + 1;
    const size_t height = size_t(rgb.image.height());
    Bytes filtered;
    std::unique_ptr<libdeflate_compressor, DeflaterCloser> compressor(
        libdeflate_alloc_compressor(qBound(1, level, 9)));
    if (!compressor || !filtered.allocate(rowBytes * height))
        return stream;
    upFilterRows(rgb, 0, height, filtered.data.get());
    Bytes out;
    if (!out.allocate(libdeflate_zlib_compress_bound(compressor.get(), filtered.size)))
        return stream;
    out.size = libdeflate_zlib_compress(compressor.get(), filtered.data.get(), filtered.size, out.data.get(),
                                        out.size);
    if (out.size > 0)
        stream.pieces.push_back(std::move(out));
    return stream;
}

#ifdef VELLUMO_HAVE_ISAL
// Raw deflate of data into `out` after `head` bytes kept free, with `tail` bytes free at the end: the final
// block when `last`, else blocks ending on a byte boundary (an empty stored block) for the next band to
// follow. False when memory runs out or the compressor fails.
bool igzipBand(const uchar *data, size_t size, bool last, size_t head, size_t tail, Bytes &out)
{
    constexpr int kLevel = 2;
    constexpr size_t kStep = size_t(1) << 30; // the compressor counts in 32 bits
    std::unique_ptr<uchar[]> levelBuffer(new (std::nothrow) uchar[ISAL_DEF_LVL2_DEFAULT]());
    size_t capacity = head + size + size / 64 + 4096 + tail;
    if (!levelBuffer || !out.allocate(capacity))
        return false;
    // The initialiser leaves the input and output fields as they are.
    isal_zstream s{};
    isal_deflate_init(&s);
    s.level = kLevel;
    s.level_buf = levelBuffer.get();
    s.level_buf_size = ISAL_DEF_LVL2_DEFAULT;
    s.gzip_flag = IGZIP_DEFLATE;
    size_t fed = 0;
    size_t written = head;
    for (;;) {
        if (s.avail_in == 0 && fed < size) {
            const size_t n = qMin(kStep, size - fed);
            s.next_in = const_cast<uchar *>(data + fed);
            s.avail_in = uint32_t(n);
            fed += n;
            const bool lastInput = fed == size;
            s.end_of_stream = last && lastInput;
            s.flush = !last && lastInput ? SYNC_FLUSH : NO_FLUSH;
        }
        if (capacity - tail - written < 4096) { // room for the compressor's next step
            Bytes bigger;
            capacity += capacity / 2;
            if (!bigger.allocate(capacity))
                return false;
            std::memcpy(bigger.data.get(), out.data.get(), written);
            out = std::move(bigger);
        }
        s.next_out = out.data.get() + written;
        s.avail_out = uint32_t(qMin(kStep, capacity - tail - written));
        const uint32_t inBefore = s.avail_in;
        if (isal_deflate(&s) != COMP_OK)
            return false;
        const size_t produced = size_t(s.next_out - (out.data.get() + written));
        written += produced;
        if (fed == size && s.avail_in == 0 &&
            (last ? s.internal_state.state == ZSTATE_END : s.avail_out > 0))
            break;
        if (produced == 0 && s.avail_in == inBefore && s.avail_out > 0)
            return false; // no progress with room to write: the compressor is stuck
    }
    out.size = written + tail;
    return true;
}

// The picture cut into up to `bands` bands of rows, filtered and compressed each on a thread of its own,
// joined into one zlib stream (one piece per band).
ZlibStream igzipStream(const RgbSource &rgb, int bands)
{
    ZlibStream stream;
    const size_t rowBytes = size_t(rgb.image.width()) * 3 + 1;
    const size_t height = size_t(rgb.image.height());
    constexpr size_t kMinRows = 64; // a band short enough to compress badly is not worth a thread
    const size_t count = qBound(size_t(1), qMin(size_t(bands), height / kMinRows), size_t(4));
    Bytes filtered;
    if (!filtered.allocate(rowBytes * height))
        return stream;
    std::vector<Bytes> pieces(count);
    std::vector<char> done(count, 0);
    auto band = [&](size_t i) {
        const size_t first = height * i / count;
        const size_t end = height * (i + 1) / count;
        uchar *rows = filtered.data.get() + first * rowBytes;
        upFilterRows(rgb, first, end, rows);
        done[i] = igzipBand(rows, (end - first) * rowBytes, i + 1 == count, i == 0 ? 2 : 0,
                            i + 1 == count ? 4 : 0, pieces[i]);
    };
    // Nothing from here on throws but the start of a thread, so no thread is left running on the way out.
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (size_t i = 1; i < count; ++i) {
        try {
            workers.emplace_back(band, i);
        } catch (const std::system_error &) {
            band(i); // no thread to be had: this one does the band
        }
    }
    band(0);
    for (std::thread &worker : workers)
        worker.join();
    if (std::find(done.begin(), done.end(), 0) != done.end())
        return stream;
    // zlib's header (deflate with a 32 KiB window, the fastest level class) and the Adler-32 of all the
    // filtered rows after the last band.
    pieces.front().data[0] = 0x78;
    pieces.front().data[1] = 0x01;
    const quint32 adler = libdeflate_adler32(1, filtered.data.get(), filtered.size);
    uchar *trailer = pieces.back().data.get() + pieces.back().size - 4;
    for (int i = 0; i < 4; ++i)
        trailer[i] = uchar(adler >> (24 - 8 * i));
    stream.pieces = std::move(pieces);
    return stream;
}
#endif

// The side's rows filtered "Up" and compressed at `level` as one zlib stream. No pieces when memory runs
// out.
ZlibStream compressedRows(const RgbSource &rgb, int level)
{
    if (rgb.image.isNull())
        return {};
#ifdef VELLUMO_HAVE_ISAL
    if (level <= 1)
        return igzipStream(rgb, int(qMax(1u, std::thread::hardware_concurrency())));
#endif
    return libdeflateStream(rgb, level);
}

void appendBigEndian(QByteArray &to, quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    to.append(bytes, 4);
}

// Writes one PNG chunk: length, type, data, CRC of type and data.
bool writePngChunk(QFile &file, const char type[4], const uchar *data, size_t length)
{
    QByteArray head;
    appendBigEndian(head, quint32(length));
    head.append(type, 4);
    quint32 crc = libdeflate_crc32(0, type, 4);
    // libdeflate starts over for a null buffer, so an empty chunk's CRC is its type's alone.
    if (length > 0)
        crc = libdeflate_crc32(crc, data, length);
    QByteArray tail;
    appendBigEndian(tail, crc);
    return writeAll(file, head.constData(), head.size()) &&
           writeAll(file, reinterpret_cast<const char *>(data), qint64(length)) &&
           writeAll(file, tail.constData(), tail.size());
}

ExportResult writePng(const RgbSource &rgb, const SideSink &sink, const ExportOptions &options)
{
    const ZlibStream compressed = compressedRows(rgb, options.pngCompressionLevel);
    if (compressed.pieces.empty())
        return sink.failed(QStringLiteral("not enough memory for the PNG encoder"));

    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    QByteArray header;
    appendBigEndian(header, quint32(rgb.image.width()));
    appendBigEndian(header, quint32(rgb.image.height()));
    header.append(char(8)); // bits per sample
    header.append(char(2)); // RGB
    header.append(3, char(0)); // deflate, adaptive filtering, not interlaced
    QByteArray physical;
    const quint32 dpm = quint32(dotsPerMeter(options.dpi));
    appendBigEndian(physical, dpm);
    appendBigEndian(physical, dpm);
    physical.append(char(1)); // per metre
    bool ok = writeAll(*sink.file, kSignature, sizeof kSignature) &&
              writePngChunk(*sink.file, "IHDR", reinterpret_cast<const uchar *>(header.constData()),
                            size_t(header.size())) &&
              writePngChunk(*sink.file, "pHYs", reinterpret_cast<const uchar *>(physical.constData()),
                            size_t(physical.size()));
    // Chunks hold less than 2^31 bytes; readers take the stream across any number of them.
    constexpr size_t kMaxChunk = size_t(1) << 30;
    for (const Bytes &piece : compressed.pieces) {
        for (size_t at = 0; ok && at < piece.size; at += kMaxChunk)
            ok = writePngChunk(*sink.file, "IDAT", piece.data.get() + at, qMin(kMaxChunk, piece.size - at));
    }
    ok = ok && writePngChunk(*sink.file, "IEND", nullptr, 0);
    if (!ok)
        return sink.failed(QStringLiteral("the PNG could not be written"));
    return ExportResult{true, {}};
}

// libtiff writes through these into the side's temporary file, so a failed write never replaces the old
// file.
tsize_t tiffRead(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

tsize_t tiffWrite(thandle_t handle, tdata_t data, tsize_t size)
{
    return writeAll(*static_cast<QFile *>(handle), static_cast<const char *>(data), size) ? size : -1;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<QFile *>(handle);
    qint64 target = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        target += file->pos();
    else if (whence == SEEK_END)
        target += file->size();
    if (target < 0 || !file->seek(target))
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(target);
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<QFile *>(handle)->size());
}

int tiffMap(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

struct TiffCloser
{
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};

struct CmsProfileCloser
{
    void operator()(void *p) const { cmsCloseProfile(p); }
};

using CmsProfile = std::unique_ptr<void, CmsProfileCloser>;

// Naive separation for machines without a CMYK profile: K from the darkest channel, the rest under it.
void rgbToCmykFormula(const uchar *rgb, uchar *cmyk, int width)
{
    for (int x = 0; x < width; ++x, rgb += 3, cmyk += 4) {
        const int c = 255 - rgb[0], m = 255 - rgb[1], y = 255 - rgb[2];
        const int k = qMin(c, qMin(m, y));
        const int rest = 255 - k;
        cmyk[0] = rest ? static_cast<uchar>((c - k) * 255 / rest) : 0;
        cmyk[1] = rest ? static_cast<uchar>((m - k) * 255 / rest) : 0;
        cmyk[2] = rest ? static_cast<uchar>((y - k) * 255 / rest) : 0;
        cmyk[3] = static_cast<uchar>(k);
    }
}


ExportResult writeTiff(const RgbSource &rgb, const SideSink &sink, const ExportOptions &options)
{
    const QByteArray nativeName = QFile::encodeName(sink.target);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpen(nativeName.constData(), "w", sink.file, tiffRead,
                                                         tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                                         tiffUnmap));
    if (!tif)
        return sink.failed(QStringLiteral("the TIFF encoder failed"));

    const int width = rgb.image.width();
    const int height = rgb.image.height();
    const int samples = options.cmyk ? 4 : 3;
    TIFF *t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(options.dpi));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(options.dpi));
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));

    std::unique_ptr<CmykSeparation> separation;
    if (options.cmyk) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
        separation = std::make_unique<CmykSeparation>(ReadCmykProfile(cmykProfilePath()));
        if (separation->usesProfile())
            TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(separation->profile().size()),
                         separation->profile().constData());
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }

    // libtiff may modify the buffer it is given (the predictor works in place): rows are always copied.
    std::vector<uchar> rgbRow(static_cast<size_t>(width) * 3);
    std::vector<uchar> cmykRow(options.cmyk ? static_cast<size_t>(width) * 4 : 0);
    for (int y = 0; y < height; ++y) {
        rgb.row(y, rgbRow.data());
        uchar *out = rgbRow.data();
        if (separation) {
            separation->convert(rgbRow.data(), cmykRow.data(), width);
            out = cmykRow.data();
        }
        if (TIFFWriteScanline(t, out, static_cast<uint32_t>(y), 0) < 0) {
            tif.reset();
            return sink.failed(QStringLiteral("the TIFF encoder failed"));
        }
    }
    if (!TIFFFlush(t)) {
        tif.reset();
        return sink.failed(QStringLiteral("the TIFF encoder failed"));
    }
    tif.reset();
    return ExportResult{true, {}};
}

// Formats a PDF number: up to four decimals, no trailing zeros.
QByteArray pdfNumber(double v)
{
    QByteArray s = QByteArray::number(v, 'f', 4);
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.')))
        s.chop(1);
    return s;
}

// One page of the card's physical size (pixels x 72 / dpi points, fractions kept) covered by the picture at
// full resolution, deflate-compressed behind the PNG "Up" predictor (lossless, as the PNG export). Written
// directly because the platform's PDF writer rounds page sizes to whole points, which would leave a white
// strip along two edges of every exported card.
ExportResult writePdf(const RgbSource &rgb, const SideSink &sink, const ExportOptions &options)
{
    const int w = rgb.image.width();
    const int h = rgb.image.height();
    const ZlibStream compressed = compressedRows(rgb, options.pngCompressionLevel);
    if (compressed.pieces.empty())
        return sink.failed(QStringLiteral("not enough memory for the PDF picture"));

    const QByteArray pageW = pdfNumber(w * 72.0 / options.dpi);
    const QByteArray pageH = pdfNumber(h * 72.0 / options.dpi);

    // The picture's stream is written where it stands in the file, not copied into it.
    QByteArray pdf;
    qint64 written = 0;
    QList<qint64> offsets;
    bool ok = true;
    auto flush = [&] {
        ok = ok && writeAll(*sink.file, pdf.constData(), pdf.size());
        written += pdf.size();
        pdf.clear();
    };
    auto object = [&](const QByteArray &body) {
        offsets.append(written + pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    pdf += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pageW + ' ' + pageH +
           "] /Resources << /XObject << /Im0 4 0 R >> /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>");
    offsets.append(written + pdf.size());
    pdf += "4 0 obj\n<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) + " /Height " +
           QByteArray::number(h) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 12 "
           "/Colors 3 /BitsPerComponent 8 /Columns " +
           QByteArray::number(w) + " >> /Length " + QByteArray::number(qint64(compressed.size())) +
           " >>\nstream\n";
    flush();
    for (const Bytes &piece : compressed.pieces)
        ok = ok && writeAll(*sink.file, reinterpret_cast<const char *>(piece.data.get()), qint64(piece.size));
    written += qint64(compressed.size());
    pdf += "\nendstream\nendobj\n";
    const QByteArray content = "q " + pageW + " 0 0 " + pageH + " 0 0 cm /Im0 Do Q";
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Producer (Vellumo) /Creator (Vellumo) >>");

    const qint64 xref = written + pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) +
           " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    flush();
    if (!ok)
        return sink.failed(QStringLiteral("the PDF could not be written"));
    return ExportResult{true, {}};
}

// A name beside the target that no file has: a hidden dot name with a random part, so that the half-written
// side never takes the target's place and is not taken for a finished export.
// std::rename with the system's reason on failure; replaces an existing file in one step.
bool renameOver(const QString &from, const QString &to, QString *reason)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (reason)
        *reason = systemReason(errno);
    return false;
}

} // namespace

ExportFormat exportFormatForFileName(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return ExportFormat::None;
    // Any letter case and both usual spellings: cameras and other programs write "card.JPG" and
    // "photo.jpeg", and a name the user typed so must be written as typed, not given a second extension.
    const QString ext = name.mid(dot + 1).toLower();
    if (ext == u"jpg" || ext == u"jpeg")
        return ExportFormat::Jpeg;
    if (ext == u"png")
        return ExportFormat::Png;
    if (ext == u"tif" || ext == u"tiff")
        return ExportFormat::Tiff;
    if (ext == u"pdf")
        return ExportFormat::Pdf;
    return ExportFormat::None;
}

QString reverseSideFileName(const QString &faceFileName)
{
    const QString name = QFileInfo(faceFileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return faceFileName + QStringLiteral("r.test");
    // The extension at the end of the name, not its first occurrence anywhere in the path, so that a folder
    // named like "cards.jpg" never receives the reverse.
    const qsizetype extLength = name.size() - dot;
    return faceFileName.left(faceFileName.size() - extLength) + u'r' + faceFileName.right(extLength);
}

QImage halveSideImage(const QImage &sideImage)
{
    if (sideImage.isNull())
        return {};
    const int w = qMax(1, halfTiesToEven(sideImage.width()));
    const int h = qMax(1, halfTiesToEven(sideImage.height()));
    return sideImage.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

ExportResult writeSideImage(const QImage &sideImage, const QString &fileName, const ExportOptions &options)
{
    TStagedExport staged;
    const ExportResult written = staged.add(sideImage, fileName, options);
    if (!written.ok)
        return written;
    return staged.commit();
}

TStagedExport::~TStagedExport()
{
    for (const Staged &s : std::as_const(mStaged)) {
        QFile::remove(s.temp);
        UnregisterRunPath(s.temp);
        ForgetPartialFile(s.temp);
    }
}

ExportResult TStagedExport::add(const QImage &sideImage, const QString &fileName,
                                const ExportOptions &options)
{
    const ExportFormat format = exportFormatForFileName(fileName);
    if (format == ExportFormat::None)
        return failure(QStringLiteral("Unknown picture format: %1").arg(fileName));
    if (sideImage.isNull())
        return failure(QStringLiteral("The side picture is empty"));
    if (options.dpi <= 0)
        return failure(QStringLiteral("Invalid resolution"));

    // Created new (never an existing file) with the permissions a new file of the user gets.
    QFile file;
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(PartialFileName(fileName));
        // Listed before it exists: a killed export's file goes at the next start.
        JournalPartialFile(file.fileName());
        if (file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        ForgetPartialFile(file.fileName());
        if (!QFileInfo::exists(file.fileName()))
            break;
    }
    if (!file.isOpen())
        return failure(cannotWrite(fileName, file.errorString()));
    mStaged.append({fileName, file.fileName()});
    // A signal that ends the command-line tool mid-write must not leave the hidden file behind.
    RegisterRunPath(file.fileName());
    const QFileInfo existing(fileName);
    if (existing.isFile())
        file.setPermissions(existing.permissions());

    ExportResult result = writeSideImageTo(file, sideImage, format, fileName, options);
    file.close();
    if (result.ok && file.error() != QFileDevice::NoError)
        result = failure(cannotWrite(fileName, file.errorString()));
    if (!result.ok) {
        const QString temp = mStaged.takeLast().temp;
        QFile::remove(temp);
        UnregisterRunPath(temp);
        ForgetPartialFile(temp);
    }
    return result;
}

ExportResult writeSideImageTo(QFile &file, const QImage &sideImage, ExportFormat format,
                              const QString &fileName, const ExportOptions &options)
{
    if (sideImage.isNull())
        return failure(QStringLiteral("The side picture is empty"));
    if (options.dpi <= 0)
        return failure(QStringLiteral("Invalid resolution"));
    RgbSource rgb = rgbSourceOf(sideImage);
    rgb.image.setDotsPerMeterX(dotsPerMeter(options.dpi));
    rgb.image.setDotsPerMeterY(dotsPerMeter(options.dpi));

    const SideSink sink{&file, fileName};
    ExportResult result = failure(QStringLiteral("Unknown picture format: %1").arg(fileName));
    switch (format) {
    case ExportFormat::Jpeg:
        result = writeJpeg(rgb.image, sink);
        break;
    case ExportFormat::Png:
        result = writePng(rgb, sink, options);
        break;
    case ExportFormat::Tiff:
        result = writeTiff(rgb, sink, options);
        break;
    case ExportFormat::Pdf:
        result = writePdf(rgb, sink, options);
        break;
    case ExportFormat::None:
        break;
    }
    if (result.ok && (!file.flush() || file.error() != QFileDevice::NoError))
        result = sink.failed(QStringLiteral("the file could not be completed"));
    return result;
}

void TStagedExport::takeOver(TStagedExport &other)
{
    mStaged.append(other.mStaged);
    other.mStaged.clear();
}

void TStagedExport::forgetStaged()
{
    for (const Staged &s : std::as_const(mStaged)) {
        UnregisterRunPath(s.temp);
        ForgetPartialFile(s.temp);
    }
    mStaged.clear();
}

ExportResult TStagedExport::commit()
{
    // A folder (or anything but a file) where a side goes cannot be replaced: refused before anything moves.
    for (const Staged &s : std::as_const(mStaged)) {
        const QFileInfo target(s.target);
        if (target.exists() && !target.isFile())
            return failure(cannotWrite(s.target, systemReason(EISDIR)));
    }
    // The earlier file of every side but the last stays reachable under a second name until all have moved,
    // so that a side that cannot be moved gives the others their earlier files back.
    struct Earlier
    {
        bool existed = false;
        QString backup;
    };
    QList<Earlier> earlier;
    for (qsizetype i = 0; i < mStaged.size(); ++i) {
        Earlier e;
        e.existed = QFileInfo(mStaged[i].target).isFile();
        if (e.existed && i + 1 < mStaged.size()) {
            e.backup = PartialFileName(mStaged[i].target, TPartialKind::Earlier);
            JournalPartialFile(e.backup);
            if (::link(QFile::encodeName(mStaged[i].target).constData(),
                       QFile::encodeName(e.backup).constData()) != 0) {
                ForgetPartialFile(e.backup);
                e.backup.clear();
            } else {
                RegisterRunPath(e.backup);
            }
        }
        earlier.append(e);
    }
    auto dropBackups = [&earlier] {
        for (const Earlier &e : std::as_const(earlier)) {
            if (!e.backup.isEmpty()) {
                QFile::remove(e.backup);
                UnregisterRunPath(e.backup);
                ForgetPartialFile(e.backup);
            }
        }
    };
    for (qsizetype i = 0; i < mStaged.size(); ++i) {
        QString reason;
        if (renameOver(mStaged[i].temp, mStaged[i].target, &reason))
            continue;
        for (qsizetype j = 0; j < i; ++j) {
            if (!earlier[j].existed)
                QFile::remove(mStaged[j].target);
            else if (!earlier[j].backup.isEmpty() &&
                     renameOver(earlier[j].backup, mStaged[j].target, nullptr)) {
                ForgetPartialFile(earlier[j].backup);
                UnregisterRunPath(std::exchange(earlier[j].backup, QString()));
            }
        }
        const QString failed = mStaged[i].target;
        for (qsizetype j = i; j < mStaged.size(); ++j)
            QFile::remove(mStaged[j].temp);
        forgetStaged();
        dropBackups();
        return failure(cannotWrite(failed, reason));
    }
    forgetStaged();
    dropBackups();
    return ExportResult{true, {}};
}

QByteArray ReadCmykProfile(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // Read one byte beyond the limit: a file that is not a regular one has no size to check first.
    QByteArray bytes = f.read(kMaxCmykProfileBytes + 1);
    return bytes.size() > kMaxCmykProfileBytes ? QByteArray() : bytes;
}

CmykSeparation::CmykSeparation(const QByteArray &profile)
{
    if (profile.isEmpty())
        return;
    CmsProfile srgb(cmsCreate_sRGBProfile());
    CmsProfile cmyk(cmsOpenProfileFromMem(profile.constData(), static_cast<cmsUInt32Number>(profile.size())));
    if (!srgb || !cmyk || cmsGetColorSpace(cmyk.get()) != cmsSigCmykData)
        return;
    mTransform = cmsCreateTransform(srgb.get(), TYPE_RGB_8, cmyk.get(), TYPE_CMYK_8, INTENT_PERCEPTUAL,
                                    cmsFLAGS_BLACKPOINTCOMPENSATION);
    if (mTransform)
        mProfile = profile;
}

CmykSeparation::~CmykSeparation()
{
    if (mTransform)
        cmsDeleteTransform(mTransform);
}

void CmykSeparation::convert(const uchar *rgb, uchar *cmyk, int width) const
{
    if (mTransform)
        cmsDoTransform(mTransform, rgb, cmyk, static_cast<cmsUInt32Number>(width));
    else
        rgbToCmykFormula(rgb, cmyk, width);
}

QString cmykProfilePath()
{
    const QString override = qEnvironmentVariable("VELLUMO_CMYK_PROFILE");
    if (!override.isEmpty())
        return override;
    static const char *const kCandidates[] = {
        "/usr/share/color/icc/ghostscript/default_cmyk.icc",
        "/usr/share/color/icc/ghostscript/ps_cmyk.icc",
    };
    for (const char *candidate : kCandidates) {
        const QString path = QString::fromLatin1(candidate);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace vellumo
