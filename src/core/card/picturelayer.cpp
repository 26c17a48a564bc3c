// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/picturelayer.h"

#include "pictures/pictureloader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <tuple>

namespace vellumo {

TPicturesLayer::TPicturesLayer()
{
    setResampler(TResampler::Draft);
}

TPicturesLayer::~TPicturesLayer() = default;

QString TPicturesLayer::SourcePath(const QString &programFolder) const
{
    if (!IsCat)
        return Image;
    return programFolder + QStringLiteral("Data/Logo/") + CatGroup + u'/' + Image;
}

namespace {

// Grey levels by the usual 11:16:5 weighting of red, green and blue; alpha kept.
void toGrayscale(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = qUnpremultiply(line[x]);
            const int v = qGray(c);
            line[x] = qPremultiply(qRgba(v, v, v, qAlpha(c)));
        }
    }
}

// The width a vector picture is drawn at for its layer's location; -1 (its own size) without one. A
// cropped picture whose own size is known (`natural`) is drawn so that its cropped part covers the location.
int vectorDrawWidth(const TPicturesLayer &layer, QSize natural)
{
    const QRectF location = layer.Location();
    const int locationWidth = static_cast<int>(std::nearbyint(std::abs(location.width())));
    if (locationWidth <= 0)
        return -1;
    const QRect crop = layer.CropRect.normalized();
    const bool cropped = layer.IsCrop && !natural.isEmpty() && !crop.isEmpty();
    // The proportions of what covers the location: the cropped part, or the whole picture as drawn before.
    const QImage &drawn = layer.Bitmap();
    const double aspect =
        cropped ? double(crop.width()) / crop.height()
        : !layer.IsCrop && !drawn.isNull() && drawn.height() > 0
            ? double(drawn.width()) / drawn.height()
            : (location.height() != 0 ? std::abs(location.width() / location.height()) : 1.0);
    double width = std::max(1.5 * locationWidth, 1.5 * std::abs(location.height()) * aspect);
    if (cropped)
        width *= double(natural.width()) / crop.width();
    const double wholeAspect = cropped ? double(natural.width()) / natural.height() : aspect;
    const double pixels = width * (width / wholeAspect);
    if (pixels > double(kMaxVectorPixels))
        width *= std::sqrt(double(kMaxVectorPixels) / pixels);
    return std::max(1, static_cast<int>(std::nearbyint(width)));
}

bool rebuild(TPicturesLayer *layer, const TPictureSources &sources)
{
    if (!OpenForPics(layer, sources))
        return false;
    if (layer->IsCrop)
        ApplyCropTo(layer);
    QImage image = layer->Bitmap();
    if (image.isNull())
        return true;
    if (layer->IsFlipH || layer->IsFlipV)
        image.mirror(layer->IsFlipH, layer->IsFlipV);
    if (layer->IsGrayscale)
        toGrayscale(image);
    layer->setBitmap(image);
    return true;
}

} // namespace

bool TPicturesLayer::RebuildBitmap(const TPictureSources &sources)
{
    return rebuild(this, sources);
}

void TPicturesLayer::setLocation(const QRectF &location)
{
    TBitmapLayer::setLocation(location);
    if (Bitmap().isNull())
        return;
    // The bitmap covers the location while it has at least one pixel per canvas pixel on both axes.
    if (std::ceil(std::abs(location.width())) <= Bitmap().width() &&
        std::ceil(std::abs(location.height())) <= Bitmap().height())
        return;
    if (IsVector) {
        // Drawn again only when that gives more pixels; a failed read is not tried again at this size.
        const int width = vectorDrawWidth(*this, mVectorSize);
        if (width <= mVectorWidth)
            return;
        mVectorWidth = width;
    } else if (mPictureScale >= 1) {
        return;
    }
    rebuild(this, TPictureSources{mProgramFolder, {}});
}

void TMapLayer::ClearParams()
{
    Markers.clear();
    OtherImages.clear();
}

bool TMapLayer::RebuildBitmap(const TPictureSources &sources)
{
    return rebuild(this, sources);
}

namespace {

// The size to ask the loader for so that the part of the picture shown covers the layer's location with at
// least one pixel per canvas pixel, and the picture's upright size; (-1, -1) and no size when the whole
// picture is needed (no location yet, or a picture that is not much larger than its location).
std::tuple<int, int, QSize> reducedDecodeSize(const TPicturesLayer &layer, const QString &path)
{
    const QSizeF location(std::ceil(std::abs(layer.Location().width())),
                          std::ceil(std::abs(layer.Location().height())));
    if (location.isEmpty())
        return {-1, -1, {}};
    QImageReader reader(path);
    // The reader's SVG plugin would load the pictures an SVG names just to tell its size; vector pictures
    // are drawn at the size asked for anyway.
    if (reader.format().startsWith("svg"))
        return {-1, -1, {}};
    reader.setAutoTransform(true);
    QSize upright = reader.size();
    if (!upright.isValid() || upright.isEmpty())
        return {-1, -1, {}};
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        upright.transpose();
    QSizeF shown(upright);
    if (layer.IsCrop) {
        const QRect crop = layer.CropRect.normalized();
        if (crop.isEmpty())
            return {-1, -1, {}};
        shown = QSizeF(crop.size());
    }
    const double scale = std::max(location.width() / shown.width(), location.height() / shown.height());
    // Only halving and more is worth a second look at the file.
    if (!(scale <= 0.5))
        return {-1, -1, {}};
    return {int(std::ceil(upright.width() * scale)), int(std::ceil(upright.height() * scale)), upright};
}

} // namespace

bool OpenForPics(TPicturesLayer *layer, const TPictureSources &sources)
{
    if (!layer)
        return false;
    if (dynamic_cast<TMapLayer *>(layer)) {
        if (sources.MapImage.isNull())
            return false;
        layer->setBitmap(sources.MapImage.copy());
        layer->setResampler(TResampler::Draft);
        return true;
    }
    const QString path = layer->SourcePath(sources.ProgramFolder);
    const QString ext = QFileInfo(path).suffix().toLower();
    // Vector pictures are drawn at one and a half times the layer's size, so a logo keeps its detail.
    int width = -1;
    const bool vector = ext == u"svg" || ext == u"svgz" || ext == u"wmf" || ext == u"emf";
    // A crop is in the pixels of the picture's own size.
    const QSize natural = vector && layer->IsCrop ? VectorPictureSize(path) : QSize();
    if (vector)
        width = vectorDrawWidth(*layer, natural);
    int height = -1;
    QSize upright;
    if (!vector)
        std::tie(width, height, upright) = reducedDecodeSize(*layer, path);
    TPictureLoadResult loaded = LoadPicture(path, width, height);
    if (!loaded.ok())
        return false;
    layer->mProgramFolder = sources.ProgramFolder;
    layer->IsVector = vector;
    layer->mVectorWidth = vector ? std::max(width, loaded.Bitmap.width()) : 0;
    layer->mVectorSize = natural;
    layer->mPictureScale = 1;
    if (upright.isValid() && loaded.Bitmap.width() < upright.width())
        layer->mPictureScale = double(loaded.Bitmap.width()) / upright.width();
    if (!natural.isEmpty())
        layer->mPictureScale = double(loaded.Bitmap.width()) / natural.width();
    layer->setBitmap(loaded.Bitmap);
    layer->setResampler(TResampler::Draft);
    return true;
}

void ApplyCropTo(TPicturesLayer *layer)
{
    if (!layer || layer->Bitmap().isNull())
        return;
    const QRect r = layer->CropRect;
    // Right and bottom are exclusive edges; a crop drawn backwards still names the same area. The crop is
    // in picture pixels; a picture read reduced has fewer.
    const double k = layer->PictureScale();
    const double left = r.x() * k;
    const double top = r.y() * k;
    const double right = (r.x() + r.width()) * k;
    const double bottom = (r.y() + r.height()) * k;
    const QSize size(int(std::ceil(std::abs(right - left))), int(std::ceil(std::abs(bottom - top))));
    if (size.isEmpty())
        return;
    QImage cropped(size, QImage::Format_ARGB32_Premultiplied);
    if (cropped.isNull())
        return;
    cropped.fill(Qt::transparent);
    {
        QPainter painter(&cropped);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRectF source(QPointF(std::min(left, right), std::min(top, bottom)),
                            QSizeF(std::abs(right - left), std::abs(bottom - top)));
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), layer->Bitmap(), source);
    }
    layer->setBitmap(cropped);
}

} // namespace vellumo
