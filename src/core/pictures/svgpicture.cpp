// SPDX-License-Identifier: GPL-3.0-or-later
// librsvg pulls in GLib, whose headers use names that Qt defines as macros: they come first.
#include <librsvg/rsvg.h>

#include "pictures/svgpicture.h"

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace {

// Cairo draws into image surfaces of at most this many pixels per side; larger pictures are drawn in parts.
constexpr int kMaxSurfaceSide = 32767;

QString takeError(GError *error)
{
    if (!error)
        return QStringLiteral("The vector picture cannot be drawn");
    QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

bool usable(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

TSvgPicture::TSvgPicture(const QByteArray &text)
{
    GInputStream *stream = g_memory_input_stream_new_from_data(text.constData(), text.size(), nullptr);
    GError *error = nullptr;
    // No base file and no flags: the parser keeps its limits on entity expansion and nesting, and the
    // renderer refuses every link it would have to resolve against a base.
    mHandle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(stream);
    if (!mHandle) {
        mError = takeError(error);
        return;
    }
    rsvg_handle_set_dpi(mHandle, 96.0);
    double width = 0;
    double height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(mHandle, &width, &height) && usable(width) &&
        usable(height)) {
        mNatural = QSizeF(width, height);
        return;
    }
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(mHandle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    if (hasViewBox && usable(viewBox.width) && usable(viewBox.height))
        mNatural = QSizeF(viewBox.width, viewBox.height);
    else
        mError = QStringLiteral("The vector picture has no size");
}

TSvgPicture::~TSvgPicture()
{
    if (mHandle)
        g_object_unref(mHandle);
}

QImage TSvgPicture::render(const QSize &size) const
{
    if (!mHandle || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        mError = QStringLiteral("Not enough memory for %1 x %2 pixels").arg(size.width()).arg(size.height());
        return {};
    }
    // Cairo's ARGB32 is premultiplied native-endian ARGB, the picture's own layout: it draws straight
    // into the picture's rows.
    image.fill(Qt::transparent);
    const RsvgRectangle viewport{0, 0, double(size.width()), double(size.height())};
    for (int y = 0; y < size.height(); y += kMaxSurfaceSide) {
        for (int x = 0; x < size.width(); x += kMaxSurfaceSide) {
            const int w = std::min(kMaxSurfaceSide, size.width() - x);
            const int h = std::min(kMaxSurfaceSide, size.height() - y);
            cairo_surface_t *surface = cairo_image_surface_create_for_data(
                image.bits() + qsizetype(y) * image.bytesPerLine() + qsizetype(x) * 4, CAIRO_FORMAT_ARGB32, w,
                h, int(image.bytesPerLine()));
            cairo_t *cr = cairo_create(surface);
            cairo_translate(cr, -x, -y);
            GError *error = nullptr;
            const bool drawn = rsvg_handle_render_document(mHandle, cr, &viewport, &error);
            cairo_destroy(cr);
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
            if (!drawn) {
                mError = takeError(error);
                return {};
            }
        }
    }
    return image;
}

} // namespace vellumo
