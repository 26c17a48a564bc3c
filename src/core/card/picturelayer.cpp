// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/picturelayer.h"

#include "pictures/pictureloader.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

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

void TMapLayer::ClearParams()
{
    Markers.clear();
    OtherImages.clear();
}

bool TMapLayer::RebuildBitmap(const TPictureSources &sources)
{
    return rebuild(this, sources);
}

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
    // Vector pictures are drawn at one and a half times the layer's width, so a logo keeps its detail.
    int width = -1;
    if (ext == u"svg" || ext == u"svgz" || ext == u"wmf" || ext == u"emf") {
        const int locationWidth = static_cast<int>(std::nearbyint(std::abs(layer->Location().width())));
        if (locationWidth > 0)
            width = static_cast<int>(std::nearbyint(1.5 * locationWidth));
    }
    TPictureLoadResult loaded = LoadPicture(path, width, -1);
    if (!loaded.ok())
        return false;
    layer->setBitmap(loaded.Bitmap);
    layer->setResampler(TResampler::Draft);
    return true;
}

void ApplyCropTo(TPicturesLayer *layer)
{
    if (!layer || layer->Bitmap().isNull())
        return;
    const QRect r = layer->CropRect;
    // Right and bottom are exclusive edges; a crop drawn backwards still names the same area.
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    const QSize size(std::abs(right - left), std::abs(bottom - top));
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
        const QRectF source(QPointF(std::min(left, right), std::min(top, bottom)), QSizeF(size));
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), layer->Bitmap(), source);
    }
    layer->setBitmap(cropped);
}

} // namespace vellumo
