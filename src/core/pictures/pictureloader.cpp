// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/pictureloader.h"

#include "pictures/bmpreader.h"
#include "pictures/colorprofile.h"
#include "pictures/jpegreader.h"
#include "pictures/pictureheader.h"
#include "pictures/picturemeta.h"
#include "pictures/pngreader.h"
#include "pictures/svgpicture.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <exception>
#include <memory>
#include <optional>

namespace vellumo {

namespace {

const QString kPrefix = QStringLiteral("LoadPictureToBitmap32: ");

QString fileNotFound()
{
    return QStringLiteral("File not found");
}

QString invalidFormat()
{
    return QStringLiteral("Invalid image format");
}

QString tooLarge(const QSize &size)
{
    return kPrefix +
           QStringLiteral("Picture too large (%1 x %2 pixels)").arg(size.width()).arg(size.height());
}

qint64 pixelCount(const QSize &size)
{
    return static_cast<qint64>(size.width()) * size.height();
}

// Nearest integer, ties to even.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// The largest size with the proportions of size that holds at most maxPixels pixels.
QSize shrinkToPixels(const QSize &size, qint64 maxPixels)
{
    const double f = std::sqrt(static_cast<double>(maxPixels) / static_cast<double>(pixelCount(size)));
    QSize s(std::max(1, static_cast<int>(size.width() * f)),
            std::max(1, static_cast<int>(size.height() * f)));
    // A sliver one pixel high (or wide) cannot shrink in that direction: the long side gives way.
    if (pixelCount(s) > maxPixels) {
        if (s.height() == 1)
            s.setWidth(static_cast<int>(std::min<qint64>(s.width(), maxPixels)));
        else
            s.setHeight(static_cast<int>(std::min<qint64>(s.height(), maxPixels)));
    }
    return s;
}

// Reads a vector picture, checked; the message when it cannot be drawn, else empty.
QString openVector(const QString &fileName, std::unique_ptr<TSvgPicture> &picture)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return kPrefix + file.errorString();
    if (file.size() > kMaxSvgBytes)
        return kPrefix + QStringLiteral("Vector picture too large");
    const QByteArray text = SvgText(file.readAll());
    if (text.isEmpty())
        return invalidFormat();
    // The renderer resolves no link to another file (it has no base file), but a picture that names one
    // would be drawn without it: it is refused with a message instead.
    switch (CheckSvg(text)) {
    case TSvgCheck::SelfContained:
        break;
    case TSvgCheck::NamesOtherFiles:
        return kPrefix + QStringLiteral("The vector picture refers to other files");
    case TSvgCheck::NotSvg:
        return invalidFormat();
    }
    if (!EmbeddedPicturesFit(text, kMaxPicturePixels))
        return kPrefix + QStringLiteral("A picture inside the vector picture is too large");
    picture = std::make_unique<TSvgPicture>(text);
    if (!picture->isValid())
        return invalidFormat();
    return {};
}

// The natural size of a vector picture in whole pixels, at least one each way; a size beyond the pixel
// limit is brought under it here, in floating point, before anything can overflow.
QSize naturalPixels(const QSizeF &natural)
{
    double w = natural.width();
    double h = natural.height();
    if (w * h > double(kMaxPicturePixels)) {
        const double f = std::sqrt(double(kMaxPicturePixels) / (w * h));
        // A sliver one pixel high (or wide) cannot shrink in that direction: the long side gives way.
        if (h * f < 1) {
            w = std::min(w, double(kMaxPicturePixels) / std::max(1.0, h));
        } else if (w * f < 1) {
            h = std::min(h, double(kMaxPicturePixels) / std::max(1.0, w));
        } else {
            w *= f;
            h *= f;
        }
    }
    return QSize(std::max(1, roundEven(std::min(w, double(kMaxPicturePixels)))),
                 std::max(1, roundEven(std::min(h, double(kMaxPicturePixels)))));
}

TPictureLoadResult loadVector(const QString &fileName, int width, int height)
{
    std::unique_ptr<TSvgPicture> picture;
    if (const QString message = openVector(fileName, picture); !message.isEmpty())
        return {{}, message};
    const QSizeF natural = picture->naturalSize();
    QSize size = naturalPixels(natural);
    // The picture is drawn again at the size it is shown, never scaled from a drawing at another size.
    if (height < width) {
        size = QSize(width, std::max(1, roundEven(std::min(double(width) * natural.height() / natural.width(),
                                                           double(kMaxPicturePixels)))));
    } else if (height > 0) {
        size = QSize(std::max(1, roundEven(std::min(double(height) * natural.width() / natural.height(),
                                                    double(kMaxPicturePixels)))),
                     height);
    }
    // A vector picture can be drawn at any size: an oversized one is drawn smaller instead of refused.
    if (pixelCount(size) > kMaxPicturePixels)
        size = shrinkToPixels(size, kMaxPicturePixels);
    QImage image = picture->render(size);
    if (image.isNull())
        return {{}, kPrefix + picture->error()};
    return {image, {}};
}

// Reduction 1/2^k per side of a JPEG decode, as the size asked of the reader (libjpeg then picks exactly
// 2^k).
QSize reducedJpegSize(const QSize &size, int k)
{
    return QSize(std::max(1, size.width() >> k), std::max(1, size.height() >> k));
}

// The picture in the loader's format, no larger than the pixel limit.
TPictureLoadResult finished(QImage image, const QSize &stored, bool damaged)
{
    if (image.width() <= 0 || image.height() <= 0)
        return {{}, invalidFormat()};
    if (pixelCount(image.size()) > kMaxPicturePixels)
        image = image.scaled(shrinkToPixels(image.size(), kMaxPicturePixels), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    if (image.format() != kPictureFormat)
        image.convertTo(kPictureFormat);
    if (image.isNull())
        return {{}, tooLarge(stored)};
    return {image, {}, damaged};
}

bool isPngHeader(const QByteArray &head)
{
    return head.startsWith("\x89PNG\r\n\x1A\n");
}

// PNG pictures are decoded with libpng: the image library garbles 16-bit pictures with a transparent
// colour and neither turns them by their EXIF orientation nor hands over their colour profile whole.
TPictureLoadResult loadPng(QFile &file)
{
    TPngRead read = ReadPng(file, kMaxPicturePixels);
    if (read.image.isNull()) {
        if (read.error.startsWith(u"Picture too large"))
            return {{}, kPrefix + read.error};
        return {{}, read.error.isEmpty() ? invalidFormat() : kPrefix + read.error};
    }
    const QSize stored = read.image.size();
    ConvertToSrgb(read.image, read.icc);
    return finished(Upright(std::move(read.image), OrientationTransformation(read.orientation)), stored,
                    read.damaged);
}

// Uncompressed BMP pictures are decoded here: the image library scales 16-bit colours short of white
// (248, 252, 248), draws masks wider than 8 bits black and refuses several header versions. Run lengths and
// the rest it reads as before.
std::optional<TPictureLoadResult> loadBmp(QFile &file)
{
    // The file is read no further than its largest picture could reach.
    const qint64 most = 4 * kMaxPicturePixels + 64 * 1024;
    const QByteArray bytes = file.read(std::min(file.size(), most));
    TBmpRead read = ReadBmp(bytes, kMaxPicturePixels);
    if (!read.handled) {
        file.seek(0);
        return std::nullopt;
    }
    if (read.image.isNull())
        return TPictureLoadResult{{}, kPrefix + read.error};
    const QSize stored = read.image.size();
    return finished(std::move(read.image), stored, read.damaged);
}

// The colour profile the image library found in a picture (it tags the picture with it, keeping the bytes
// even of a profile it cannot use itself).
QByteArray profileOf(const QImage &image)
{
    return image.colorSpace().iccProfile();
}

// jpegDecoder: JPEG pictures go to ReadJpeg; the image library reads those it leaves.
TPictureLoadResult loadRaster(const QString &fileName, bool forceJpeg, int width, int height,
                              bool jpegDecoder = true)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, kPrefix + file.errorString()};
    // A JPEG by its first bytes goes straight to the JPEG reader: finding it by content would load and ask
    // every image plugin first, which costs more than reading the header. A PNG goes to libpng.
    const QByteArray head = file.peek(8);
    if (!forceJpeg && isPngHeader(head))
        return loadPng(file);
    if (!forceJpeg && head.startsWith("BM")) {
        if (std::optional<TPictureLoadResult> bmp = loadBmp(file))
            return *std::move(bmp);
    }
    const bool jpegFormat = forceJpeg || IsJpegHeader(head);
    QImageReader reader(&file, jpegFormat ? QByteArrayLiteral("jpeg") : QByteArray());
    if (jpegFormat)
        reader.setAutoDetectImageFormat(false);
    else
        reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kReaderAllocationLimitMb);
    if (!reader.canRead()) {
        if (reader.error() == QImageReader::UnsupportedFormatError ||
            reader.error() == QImageReader::UnknownError)
            return {{}, invalidFormat()};
        return {{}, kPrefix + reader.errorString()};
    }

    // SVG text under another name is drawn by the checked vector path, not by the reader's plugin.
    if (!forceJpeg && reader.format().startsWith("svg")) {
        file.close();
        return loadVector(fileName, width, height);
    }

    const QSize stored = reader.size(); // before the EXIF turn
    const bool jpeg = reader.format() == "jpeg";
    QSize decode;
    int k = 0;
    if (stored.isValid() && !stored.isEmpty()) {
        if (jpeg) {
            if (width > 0 && height > 0) {
                QSize wished(width, height);
                if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                    wished.transpose();
                while (k < 3 && reducedJpegSize(stored, k + 1).width() >= wished.width() &&
                       reducedJpegSize(stored, k + 1).height() >= wished.height())
                    ++k;
            }
            while (k < 3 && pixelCount(reducedJpegSize(stored, k)) > kMaxPicturePixels)
                ++k;
            if (pixelCount(reducedJpegSize(stored, k)) > kMaxPicturePixels)
                return {{}, tooLarge(stored)};
            if (k > 0)
                decode = reducedJpegSize(stored, k);
        } else if (pixelCount(stored) > kMaxPicturePixels) {
            return {{}, tooLarge(stored)};
        }
    }
    QImage image;
    bool damaged = false;
    if (jpegDecoder && jpeg && stored.isValid() && !stored.isEmpty()) {
        const QImageIOHandler::Transformations turn = reader.transformation();
        TJpegRead read = ReadJpeg(file, k, kReaderAllocationLimitMb);
        if (!read.handled)
            return loadRaster(fileName, forceJpeg, width, height, false);
        if (read.image.isNull())
            return {{}, kPrefix + read.error};
        image = std::move(read.image);
        damaged = read.damaged;
        // The decoder rounds a reduced side up; the picture keeps the size the reduction names.
        if (decode.isValid() && image.size() != decode)
            image = image.scaled(decode, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = Upright(std::move(image), turn);
    } else {
        if (decode.isValid())
            reader.setScaledSize(decode);
        const bool webp = reader.format() == "webp";
        // The image library turns JPEG and TIFF pictures by their EXIF orientation, not WebP pictures.
        const bool turnedByReader = reader.transformation() != QImageIOHandler::TransformationNone;
        image = reader.read();
        if (!image.isNull()) {
            QByteArray icc = profileOf(image);
            int orientation = 1;
            if (webp) {
                const TWebpExtras extras = ReadWebpExtras(file);
                if (icc.isEmpty())
                    icc = extras.icc;
                orientation = extras.orientation;
            }
            if (!icc.isEmpty()) {
                // CMYK pictures of other formats come already turned into RGB by the image library.
                ConvertToSrgb(image, icc);
            }
            if (!turnedByReader && orientation != 1)
                image = Upright(std::move(image), OrientationTransformation(orientation));
        }
    }
    if (image.isNull()) {
        if (reader.error() == QImageReader::UnsupportedFormatError ||
            reader.error() == QImageReader::UnknownError)
            return {{}, invalidFormat()};
        return {{}, kPrefix + reader.errorString()};
    }
    return finished(std::move(image), stored, damaged);
}

} // namespace

TPictureLoadResult LoadPicture(const QString &FileName, int Width, int Height)
{
    const QFileInfo info(FileName);
    if (FileName.isEmpty() || !info.isFile())
        return {{}, fileNotFound()};
    try {
        const QString ext = info.suffix().toLower();
        // No reader of Windows metafiles is available; they count as an unknown format.
        if (ext == u"wmf" || ext == u"emf")
            return {{}, invalidFormat()};
        if (ext == u"svg" || ext == u"svgz")
            return loadVector(FileName, Width, Height);
        return loadRaster(FileName, ext == u"mask", Width, Height);
    } catch (const std::exception &e) {
        return {{}, kPrefix + QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {{}, kPrefix + QStringLiteral("unknown error")};
    }
}

QSize VectorPictureSize(const QString &FileName)
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext != u"svg" && ext != u"svgz")
        return {};
    std::unique_ptr<TSvgPicture> picture;
    if (!openVector(FileName, picture).isEmpty())
        return {};
    return naturalPixels(picture->naturalSize());
}

bool LoadPictureToBitmap32(QImage *Bitmap32, const QString &FileName, int Width, int Height, QString &Message)
{
    Message.clear();
    if (!Bitmap32) {
        Message = QStringLiteral("Bitmap32 for LoadPictureToBitmap32 is nil");
        return false;
    }
    // A file that is not there leaves the caller's picture as it was; only a read that starts empties it.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) {
        Message = fileNotFound();
        return false;
    }
    TPictureLoadResult result = LoadPicture(FileName, Width, Height);
    *Bitmap32 = std::move(result.Bitmap);
    Message = result.Message;
    return Message.isEmpty();
}

QRectF FitPictureRect(const QRectF &R, qreal width, qreal height, int hAlign, int vAlign)
{
    if (width < 1 || height < 1)
        return R;
    const qreal g = R.width();
    const qreal k = R.height();
    QRectF r;
    if (width / height > g / k) {
        const qreal h = g * height / width;
        r = QRectF(R.left(), R.top() + (k - h) / 2, g, h);
    } else {
        const qreal w = k * width / height;
        r = QRectF(R.left() + (g - w) / 2, R.top(), w, k);
    }
    if (hAlign == paStart)
        r.moveLeft(R.left());
    else if (hAlign == paEnd)
        r.moveRight(R.right());
    if (vAlign == paStart)
        r.moveTop(R.top());
    else if (vAlign == paEnd)
        r.moveBottom(R.bottom());
    return r;
}

QRect FitPictureRect(const QRect &R, int width, int height, int hAlign, int vAlign)
{
    if (width < 1 || height < 1)
        return R;
    // Edges as the picture routines measure them: right and bottom are exclusive.
    const int rLeft = R.x();
    const int rTop = R.y();
    const int rRight = R.x() + R.width();
    const int rBottom = R.y() + R.height();
    const int g = R.width();
    const int k = R.height();
    const double w = width;
    const double h = height;
    int left, top, right, bottom;
    if (w / h > double(g) / double(k)) {
        left = rLeft;
        top = roundEven((k - g * h / w) / 2 + rTop);
        right = left + g;
        bottom = top + roundEven(g * h / w);
    } else {
        left = roundEven(rLeft + (g - k * w / h) / 2);
        top = rTop;
        right = left + roundEven(k * w / h);
        bottom = top + k;
    }
    if (hAlign == paStart) {
        right = rLeft + (right - left);
        left = rLeft;
    } else if (hAlign == paEnd) {
        left = rRight - (right - left);
        right = rRight;
    }
    if (vAlign == paStart) {
        bottom = rTop + (bottom - top);
        top = rTop;
    } else if (vAlign == paEnd) {
        top = rBottom - (bottom - top);
        bottom = rBottom;
    }
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

namespace {

QSize resizedSize(const QImage &source, int width, int height, bool proportional)
{
    if (!proportional)
        return QSize(width, height);
    return FitPictureRect(QRect(0, 0, width, height), source.width(), source.height()).size();
}

QImage resized(const QImage &source, const QSize &size)
{
    if (size.width() <= 0 || size.height() <= 0 || source.isNull())
        return {};
    QImage image = source.format() == kPictureFormat ? source : source.convertToFormat(kPictureFormat);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

bool ResizeBitmap32(QImage *bitmap, int width, int height, bool proportional)
{
    if (!bitmap)
        return false;
    if (bitmap->size() == QSize(width, height))
        return true;
    *bitmap = resized(*bitmap, resizedSize(*bitmap, width, height, proportional));
    return true;
}

bool ResizeBitmap32Into(const QImage *source, QImage *target, int width, int height, bool proportional)
{
    if (!source || !target)
        return false;
    if (source->size() == QSize(width, height)) {
        *target = source->copy();
        return true;
    }
    *target = resized(*source, resizedSize(*source, width, height, proportional));
    return true;
}

void CropBitmap32(QImage *bitmap, const QRect &rect)
{
    if (!bitmap)
        return;
    if (rect.width() <= 0 || rect.height() <= 0) {
        *bitmap = QImage();
        return;
    }
    QImage cropped(rect.size(), kPictureFormat);
    if (cropped.isNull())
        return;
    cropped.fill(Qt::white);
    if (!bitmap->isNull()) {
        QPainter painter(&cropped);
        painter.drawImage(QPoint(-rect.x(), -rect.y()), *bitmap);
    }
    *bitmap = std::move(cropped);
}

} // namespace vellumo
