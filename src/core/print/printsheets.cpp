// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printsheets.h"

#include "base/programfolders.h"
#include "base/safefile.h"
#include "export/imagewriters.h"
#include "export/jpegwriter.h"
#include "persist/projectfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace {

// The key the heads of stored card images are scrambled with. It only keeps the files from being opened
// as ordinary pictures by accident; it protects nothing and is not a secret.
constexpr char16_t kCardStreamKey[] = u"Vellumo card sheet stream key 01";
// std::size also counts the terminating zero, hence 33 for 32 characters.
static_assert(std::size(kCardStreamKey) == 33, "the key has 32 characters");

// Must stay within the key's length, since ScrambleCardStream indexes the key without wrapping
// round.
constexpr int kScrambledBytes = 21;

} // namespace

// Works in place by XOR, which undoes itself: StoreCardImage calls it to scramble and
// LoadCardImage calls it again to restore. Changing the key or the byte count makes image files
// stored earlier unreadable. Arrays shorter than the scrambled head are handled up to their own
// length.
void ScrambleCardStream(QByteArray &bytes)
{
    const int n = std::min<qsizetype>(kScrambledBytes, bytes.size());
    for (int i = 0; i < n; ++i)
        bytes[i] = char(uchar(bytes[i]) ^ uchar(kCardStreamKey[i] & 0xFF));
}

// The result ends in a slash, so callers append a file name directly.
QString PrintFolder(const QString &userDataFolder)
{
    QString folder = userDataFolder.isEmpty() ? ProgramFolders::userDataFolder() : userDataFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("PRINT_TEMP/");
}

// Card 3 has its front in PRINT_TEMP/Card3A.bmp and its back in PRINT_TEMP/Card3B.bmp.
QString CardImagePath(int cardN, bool back, const QString &userDataFolder)
{
    return PrintFolder(userDataFolder) + QStringLiteral("Card") + QString::number(cardN) +
           (back ? QStringLiteral("B.bmp") : QStringLiteral("A.bmp"));
}

// Returns an empty string on success, else the message to show. The whole file is built in memory
// first, so its size is known and its head can be scrambled before anything is written.
QString StoreCardImage(const QImage &image, const QString &fileName)
{
    if (image.isNull())
        return QStringLiteral("No image to store");
    // A 32-bit bottom-up BMP: file header, info header, then the rows as blue, green, red, alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Four bytes per pixel make every row a multiple of four, so the BMP rows need no padding. The
    // 64-bit type keeps the products from overflowing an int.
    const qint64 rowBytes = qint64(argb.width()) * 4;
    const qint64 pixelBytes = rowBytes * argb.height();
    // Checked before the buffer is allocated, and against the same limit LoadCardImage applies, so
    // a file stored here is never refused there for its size.
    if (pixelBytes + 54 > kMaxCardImageBytes)
        return QStringLiteral("The card image is too large");
    // The zero fill also supplies the header fields not set below, among them the compression
    // field, where zero means plain uncompressed pixels.
    QByteArray bytes(54 + pixelBytes, '\0');
    auto put16 = [&bytes](int at, quint16 v) { qToLittleEndian(v, bytes.data() + at); };
    auto put32 = [&bytes](int at, quint32 v) { qToLittleEndian(v, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, quint32(bytes.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(argb.width()));
    // A positive height tells readers that the rows run from bottom to top, which the row loop
    // below has to match.
    put32(22, quint32(argb.height()));
    put16(26, 1);
    put16(28, 32);
    put32(34, quint32(pixelBytes));
    put32(38, 23622); // 600 dpi in pixels per metre
    put32(42, 23622);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // Image row 0 goes last: with three rows it is written at row position 2, and row 2 at
        // position 0.
        uchar *out = reinterpret_cast<uchar *>(bytes.data()) + 54 + rowBytes * (argb.height() - 1 - y);
        for (int x = 0; x < argb.width(); ++x) {
            out[4 * x] = uchar(qBlue(line[x]));
            out[4 * x + 1] = uchar(qGreen(line[x]));
            out[4 * x + 2] = uchar(qRed(line[x]));
            out[4 * x + 3] = uchar(qAlpha(line[x]));
        }
    }
    // Has to come after the header is filled in, because the scrambled bytes lie inside it.
    ScrambleCardStream(bytes);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    TSafeFile file(fileName);
    // The conditions run in order, so commit is reached only when the file opened and took every
    // byte.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.reason());
    return {};
}

// Returns a null image when the file cannot be opened, is over the size limit or does not decode;
// callers test isNull and get no reason.
QImage LoadCardImage(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCardImageBytes)
        return {};
    QByteArray bytes = file.readAll();
    ScrambleCardStream(bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The limit is in megabytes and the setter is static, so it applies to every QImageReader in
    // the program.
    reader.setAllocationLimit(1024);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// ---------------------------------------------------------------- image cache

void TCardImageCache::insert(const QString &fileName, const QImage &imageAtDesign)
{
    // sideImage looks paths up trimmed, so a name with surrounding spaces would not be found
    // again. The scaled copy is dropped because it was made from the previous picture.
    mDecoded.insert(fileName, imageAtDesign.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    mScaled.remove(fileName);
}

void TCardImageCache::clear()
{
    mDecoded.clear();
    mScaled.clear();
}

// Looks for the image in three steps: the copy scaled for the current resolution, then the decoded
// one, then the file. A null image means the card has no picture for this side or it could not be
// read.
QImage TCardImageCache::sideImage(const TPrintLayout &layout, const TPrintCardInfo &card, TSheetSide side)
{
    const QString path = (side == TSheetSide::Front ? card.CardAImg : card.CardBImg).trimmed();
    if (path.isEmpty())
        return {};
    // Scaled copies fit one print resolution only. The decoded images do not depend on it and are
    // kept, so a change of resolution costs a rescale but no file reading.
    if (mScaledDpi != layout.printDpi) {
        mScaled.clear();
        mScaledDpi = layout.printDpi;
    }
    const auto scaled = mScaled.constFind(path);
    if (scaled != mScaled.constEnd())
        return *scaled;
    auto decoded = mDecoded.constFind(path);
    if (decoded == mDecoded.constEnd()) {
        // A missing file is not remembered, so it is picked up once it appears. A file that exists
        // but fails to decode is cached as a null image and not read again until insert or clear.
        if (!QFileInfo::exists(path))
            return {};
        decoded = mDecoded.insert(path, LoadCardImage(path));
    }
    QImage image = *decoded;
    if (!image.isNull()) {
        const QSize size = layout.ScaledCardSize(image.width(), image.height());
        // At equal size the image is passed on untouched, which spares it the smoothing.
        if (size != image.size())
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    mScaled.insert(path, image);
    return image;
}

// ---------------------------------------------------------------- drawing

namespace {

// Marks one pixel wide straight into the sheet's pixels; dashed lines show two pixels and skip two, the
// pattern running on from one line to the next.
void DrawMarksRaster(QImage &sheet, const QList<TMarkSegment> &segments, int &dashCounter)
{
    // Pixels are set without the painter and so without its clipping; marks running off the sheet
    // have to be cut here.
    const QRect bounds = sheet.rect();
    for (const TMarkSegment &s : segments) {
        // Segments must be horizontal or vertical and run rightwards or downwards. From (10, 5) to
        // (14, 5) gives dx 1, dy 0 and n 4, which sets the five pixels 10 to 14.
        const int dx = s.to.x() > s.from.x() ? 1 : 0;
        const int dy = s.to.y() > s.from.y() ? 1 : 0;
        const int n = std::max(s.to.x() - s.from.x(), s.to.y() - s.from.y());
        for (int i = 0; i <= n; ++i) {
            const QPoint pt(s.from.x() + i * dx, s.from.y() + i * dy);
            bool on = true;
            if (s.dashed) {
                // The counter steps through 0, 2, 4, 6 and back to 0, giving two pixels on and two
                // off. It also advances for pixels outside the sheet, so clipping does not shift
                // the pattern.
                on = dashCounter < 4;
                dashCounter = (dashCounter + 2) % 8;
            }
            // The cast needs a sheet with 32 bits per pixel, as ComposeSheet creates it.
            if (on && bounds.contains(pt))
                reinterpret_cast<QRgb *>(sheet.scanLine(pt.y()))[pt.x()] = 0xFF000000u;
        }
    }
}

// The same marks as lines through the pixels' centres, so a PDF or printer draws them sharp at any
// resolution.
void DrawMarksVector(QPainter &painter, const QList<TMarkSegment> &segments, int &dashCounter)
{
    for (const TMarkSegment &s : segments) {
        // A flat cap ends the line exactly at its end points; a square one would lengthen it by
        // half a pixel at each end.
        QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap);
        const bool vertical = s.from.x() == s.to.x();
        const QPointF a(s.from.x() + (vertical ? 0.5 : 0.0), s.from.y() + (vertical ? 0.0 : 0.5));
        // The far end moves one pixel on because the segment includes its last pixel: (10, 5) to
        // (14, 5) becomes a line from (10, 5.5) to (15, 5.5), five pixels long.
        const QPointF b(s.to.x() + (vertical ? 0.5 : 1.0), s.to.y() + (vertical ? 1.0 : 0.5));
        const int length = std::max(s.to.x() - s.from.x(), s.to.y() - s.from.y()) + 1;
        if (s.dashed) {
            pen.setDashPattern({2.0, 2.0});
            // Qt counts dashes in pen widths, here one pixel each, while the counter goes up by
            // two per pixel. A counter of 4 becomes offset 2, so the line starts with a gap.
            pen.setDashOffset(dashCounter / 2);
            // Advances just as the raster loop does: five pixels from 0 give 10 % 8 = 2.
            dashCounter = (dashCounter + 2 * length) % 8;
        }
        painter.setPen(pen);
        painter.drawLine(a, b);
    }
}

} // namespace

// Draws one side in sheet pixels at the painter's origin, taking the layout's metrics as they are;
// ComposeSheet and StagePdf update them beforehand. With vectorMarks false, marks are still drawn
// as lines when the device is not an image.
void PaintSheet(QPainter &painter, TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                bool vectorMarks)
{
    QImage *raster = nullptr;
    if (!vectorMarks && painter.device() && painter.device()->devType() == QInternal::Image)
        raster = static_cast<QImage *>(painter.device());
    painter.save();
    // Combined with the transform already set rather than replacing it, so the shift and scale
    // from PaintSheetOnPage stay in force.
    painter.setTransform(layout.SheetTransform(side), true);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A PDF or a print job keeps the cards as they were drawn: a lossy picture would put compression
    // noise around every letter. Each distinct card image is still stored once.
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    // One counter serves the whole side, which lets the dash pattern run on from card to card.
    int dashCounter = 0;
    const QList<TCellPlacement> cells = layout.Placements(side);
    for (const TCellPlacement &p : cells) {
        const QList<TMarkSegment> marks = layout.CutMarkSegments(p.cardRect);
        // Direct pixel writes ignore the painter's transform, so they are right only while it is
        // the identity. A turned or scaled sheet gets its marks as lines.
        if (raster && painter.transform().isIdentity())
            DrawMarksRaster(*raster, marks, dashCounter);
        else
            DrawMarksVector(painter, marks, dashCounter);
        const QImage image = images.sideImage(layout, layout.PrintCardArr[std::size_t(p.card)], side);
        // A card with no image for this side, such as a one-sided card on the reverse, becomes a
        // white area. As with an image, it is painted over the marks already drawn for the cell.
        if (image.isNull())
            painter.fillRect(QRect(p.cardRect.topLeft(), p.cell.size()), Qt::white);
        else
            painter.drawImage(p.cardRect.topLeft(), image);
    }
    painter.restore();
}

// Renders one side as a bitmap at the print resolution, or returns a null image when no cell fits
// or the bitmap cannot be allocated. Updating the metrics can also change the copy counts in the
// caller's layout.
QImage ComposeSheet(TPrintLayout &layout, TCardImageCache &images, TSheetSide side)
{
    layout.UpdateSheetMetrics();
    const QPoint cells = layout.GetMaxCardVal();
    const QSize size = layout.SheetSize();
    if (cells.x() * cells.y() == 0 || size.isEmpty())
        return {};
    QImage sheet(size, QImage::Format_RGB32);
    if (sheet.isNull())
        return {};
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        // The reverse's turn is applied after the marks are set pixel by pixel.
        const TFlipEdge edge = layout.flipEdge;
        // Has to be worked out before flipEdge is swapped, since the answer depends on it.
        const bool turned = side == TSheetSide::Reverse && layout.ReverseTurnedOver();
        // The opposite edge makes SheetTransform the identity, which PaintSheet needs for pixel
        // marks. A portrait sheet flipped on its short edge is painted as if flipped on the long
        // one and turned afterwards.
        if (turned)
            layout.flipEdge = edge == TFlipEdge::Long ? TFlipEdge::Short : TFlipEdge::Long;
        PaintSheet(painter, layout, images, side, false);
        // The layout belongs to the caller, so the swapped edge must not outlive the painting.
        layout.flipEdge = edge;
        // The painter has to let go of the sheet before the bitmap is replaced below.
        painter.end();
        // Mirroring both ways equals the half turn that was left out and moves whole pixels, so
        // the marks stay sharp.
        if (turned)
            sheet = sheet.mirrored(true, true);
    }
    return sheet;
}

// Centres the sheet on a page given in millimetres, with the painter working in device units at
// paintDpi. The placing must agree with SheetRectOnPaperMm, or the printable area check would
// describe a different position from the one printed.
void PaintSheetOnPage(QPainter &painter, double paintDpi, double pageWidthMm, double pageHeightMm,
                      TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                      const TPageOptions &options)
{
    const QSize size = layout.SheetSize();
    // Device units per sheet pixel: 2 for a 600 dpi layout painted at 1200 dpi.
    const double scale = paintDpi / layout.printDpi;
    const double pageW = pageWidthMm / 25.4 * paintDpi;
    const double pageH = pageHeightMm / 25.4 * paintDpi;
    painter.save();
    // The shift comes before the scale because it is already in device units; the other way round
    // it would be scaled too.
    painter.translate((pageW - size.width() * scale) / 2 + options.offsetXMm / 25.4 * paintDpi,
                      (pageH - size.height() * scale) / 2 + options.offsetYMm / 25.4 * paintDpi);
    painter.scale(scale, scale);
    PaintSheet(painter, layout, images, side, true);
    painter.restore();
}

// ---------------------------------------------------------------- files

TSheetFormat SheetFormatForFileName(const QString &fileName)
{
    // Only the part after the last dot counts, in any letter case.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg")
        return TSheetFormat::Jpeg;
    if (suffix == u"tif" || suffix == u"tiff")
        return TSheetFormat::Tiff;
    if (suffix == u"bmp")
        return TSheetFormat::Bmp;
    if (suffix == u"pdf")
        return TSheetFormat::Pdf;
    if (suffix == u"png")
        return TSheetFormat::Png;
    return TSheetFormat::None;
}

// Filter numbers start at 1; a number outside 1 to 4 gives an empty extension.
QString SheetExtensionForFilter(int filterIndex)
{
    switch (filterIndex) {
    case 1:
        return QStringLiteral(".jpg");
    case 2:
        return QStringLiteral(".tif");
    case 3:
        return QStringLiteral(".bmp");
    case 4:
        return QStringLiteral(".pdf");
    default:
        return {};
    }
}

// With filter 1, "sheet" and "sheet.bmp" both become "sheet.jpg".
QString SheetNameForFilter(const QString &fileName, int filterIndex)
{
    const QString extension = SheetExtensionForFilter(filterIndex);
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return fileName + extension;
    // A name already in the filter's format keeps the spelling typed ("sheet.JPEG" stays as it is).
    if (SheetFormatForFileName(fileName) == SheetFormatForFileName(extension))
        return fileName;
    // The extra 1 removes the dot, which the extension brings along itself.
    return fileName.left(fileName.size() - suffix.size() - 1) + extension;
}

namespace {

// "cards.pdf" gives "cardsr.pdf", and a name without a suffix just gains the r.
QString ReverseName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return fileName + u'r';
    return fileName.left(fileName.size() - suffix.size() - 1) + QStringLiteral("r.") + suffix;
}

TSheetSaveResult Failed(const QString &message)
{
    TSheetSaveResult r;
    r.error = message;
    return r;
}

// In the user's words, with the system's reason and the folder when it is full.
QString cannotWrite(const QString &fileName, const QString &reason)
{
    return TFileError::Write(QDir::toNativeSeparators(fileName), WriteFailureReason(fileName, reason)).message();
}

// Why a staged file is incomplete, or empty when every write reached it.
QString writeFailure(const TSafeFile &file)
{
    if (file.writeFailed())
        return file.reason();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}

// Writes the sheet as one PDF page into the group; empty on success, else the message.
QString StagePdf(TFileGroup &group, TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                 const QString &fileName)
{
    // The metrics have to be current before the cells are counted and the page is painted.
    layout.UpdateSheetMetrics();
    const QPoint cells = layout.GetMaxCardVal();
    if (cells.x() * cells.y() == 0)
        return QStringLiteral("No card fits on the sheet");
    const double widthMm = layout.PaperSheetMain.laidOutWidthMm();
    const double heightMm = layout.PaperSheetMain.laidOutHeightMm();
    TSafeFile *file = group.add(fileName);
    if (!file)
        return group.error();
    bool painted = false;
    {
        QPdfWriter writer(file);
        writer.setCreator(QStringLiteral("Vellumo"));
        // With the writer at the print resolution, PaintSheetOnPage normally scales by 1 and a
        // sheet pixel is one PDF device unit.
        writer.setResolution(layout.printDpi);
        // QPageLayout expects the portrait size and swaps the sides itself for landscape: a sheet
        // 297 mm wide and 210 mm high is passed as 210 × 297 with Landscape.
        const QSizeF portrait(std::min(widthMm, heightMm), std::max(widthMm, heightMm));
        const QPageLayout pageLayout(
            QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            widthMm > heightMm ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
        writer.setPageLayout(pageLayout);
        QPainter painter;
        if (painter.begin(&writer)) {
            PaintSheetOnPage(painter, writer.resolution(), widthMm, heightMm, layout, images, side);
            painted = painter.end();
        }
    }
    // The PDF writer goes on after a refused write and its painter may still end well: only the file
    // knows whether every byte arrived (a full disk, a file-size limit).
    if (const QString reason = writeFailure(*file); !reason.isEmpty())
        return cannotWrite(fileName, reason);
    // Asked after the file, so that a write failure is reported with its own reason rather than
    // this general one.
    if (!painted)
        return cannotWrite(fileName, QStringLiteral("the PDF could not be drawn"));
    return {};
}

// Writes the composed sheet into the group; empty on success, else the message.
QString StageRaster(TFileGroup &group, const QImage &sheet, TSheetFormat format, int dpi,
                    const QString &fileName, const TSheetSaveOptions &options)
{
    // The card exporter writes these two formats and receives the resolution as an option; for
    // JPEG and BMP it is set on the image below.
    if (format == TSheetFormat::Png || format == TSheetFormat::Tiff) {
        ExportOptions exportOptions;
        exportOptions.dpi = dpi;
        // TIFF is read back while it is written.
        TSafeFile *file = group.add(fileName, QIODevice::ReadWrite);
        if (!file)
            return group.error();
        const ExportResult written = writeSideImageTo(
            *file, sheet, format == TSheetFormat::Png ? ExportFormat::Png : ExportFormat::Tiff, fileName,
            exportOptions);
        if (!written.ok)
            return written.error;
        if (const QString reason = writeFailure(*file); !reason.isEmpty())
            return cannotWrite(fileName, reason);
        return {};
    }
    QImage image = sheet;
    // Dots per metre, the unit QImage uses: 600 / 0.0254 rounds to 23622.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    TSafeFile *file = group.add(fileName);
    if (!file)
        return group.error();
    if (format == TSheetFormat::Jpeg) {
        QString error;
        const QByteArray encoded = EncodeJpeg(image, options.jpegQuality, &error);
        // The JPEG is encoded in memory first, and an empty result means the encoder failed, with
        // its reason in error.
        if (encoded.isEmpty())
            return cannotWrite(fileName, error);
        file->write(encoded);
        if (const QString reason = writeFailure(*file); !reason.isEmpty())
            return cannotWrite(fileName, reason);
        return {};
    }
    QImageWriter writer(file, "bmp");
    const bool written = writer.write(image.convertToFormat(QImage::Format_RGB888));
    // The file's reason is tried before the writer's, as it is nearer to the cause.
    if (const QString reason = writeFailure(*file); !reason.isEmpty())
        return cannotWrite(fileName, reason);
    if (!written)
        return cannotWrite(fileName, writer.errorString());
    return {};
}

// One sheet written into the group, not yet in place; empty on success, else the message.
QString StageSheet(TFileGroup &group, TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                   const QString &fileName, const TSheetSaveOptions &options)
{
    // The name alone decides the format, and an unknown one is refused before any drawing or
    // staging.
    const TSheetFormat format = SheetFormatForFileName(fileName);
    if (format == TSheetFormat::None)
        return QStringLiteral("Unknown file type: \"%1\"").arg(fileName);
    if (format == TSheetFormat::Pdf)
        return StagePdf(group, layout, images, side, fileName);
    const QImage sheet = ComposeSheet(layout, images, side);
    if (sheet.isNull())
        return QStringLiteral("No card fits on the sheet");
    return StageRaster(group, sheet, format, layout.printDpi, fileName, options);
}

// Moves every staged sheet into place together.
TSheetSaveResult CommitSheets(TFileGroup &group)
{
    // The names are reported to the caller only when the commit succeeds; on failure the result
    // carries the error and no files.
    const QStringList targets = group.targets();
    if (!group.commit())
        return Failed(group.error());
    TSheetSaveResult r;
    r.ok = true;
    r.files = targets;
    return r;
}

} // namespace

TSheetSaveResult SaveSheet(TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                           const QString &fileName, const TSheetSaveOptions &options)
{
    TFileGroup group;
    // Returning here skips the commit, so a sheet that was only partly staged is not moved into
    // place.
    if (const QString error = StageSheet(group, layout, images, side, fileName, options); !error.isEmpty())
        return Failed(error);
    return CommitSheets(group);
}

TSheetSaveResult SaveSheets(TPrintLayout &layout, TCardImageCache &images, const QString &fileName,
                            const TSheetSaveOptions &options)
{
    // Both sheets are complete before either replaces its earlier file: a failure or a kill leaves the
    // earlier pair as it was, never a new face beside an old reverse.
    TFileGroup group;
    QString error = StageSheet(group, layout, images, TSheetSide::Front, fileName, options);
    // Asked only after the front is staged, because staging updates the metrics and may change the
    // copy counts that decide whether a card with a back is on the sheet.
    if (error.isEmpty() && layout.IsDoubleSided())
        error = StageSheet(group, layout, images, TSheetSide::Reverse, ReverseName(fileName), options);
    if (!error.isEmpty())
        return Failed(error);
    return CommitSheets(group);
}

} // namespace vellumo
