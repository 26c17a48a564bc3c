// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/softshadow.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vellumo {

namespace {

// Box radii of the three passes: as even as possible, largest first, summing to `radius`.
std::array<int, 3> passRadii(int radius)
{
    const int base = radius / 3;
    const int extra = radius % 3;
    return {base + (extra > 0 ? 1 : 0), base + (extra > 1 ? 1 : 0), base};
}

// One horizontal box pass of radius k over every row; pixels outside the plane count as 0.
void boxRows(const quint8 *src, quint8 *dst, int width, int height, int k)
{
    const int window = 2 * k + 1;
    for (int y = 0; y < height; ++y) {
        const quint8 *s = src + qsizetype(y) * width;
        quint8 *d = dst + qsizetype(y) * width;
        int sum = 0;
        for (int x = 0; x < std::min(k, width); ++x)
            sum += s[x];
        for (int x = 0; x < width; ++x) {
            if (x + k < width)
                sum += s[x + k];
            if (x - k - 1 >= 0)
                sum -= s[x - k - 1];
            d[x] = quint8((sum + window / 2) / window);
        }
    }
}

// One vertical box pass of radius k, walking rows so that memory is read in order.
void boxColumns(const quint8 *src, quint8 *dst, int width, int height, int k)
{
    const int window = 2 * k + 1;
    std::vector<int> sum(width, 0);
    for (int y = 0; y < std::min(k, height); ++y) {
        const quint8 *s = src + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            sum[x] += s[x];
    }
    for (int y = 0; y < height; ++y) {
        if (y + k < height) {
            const quint8 *add = src + qsizetype(y + k) * width;
            for (int x = 0; x < width; ++x)
                sum[x] += add[x];
        }
        if (y - k - 1 >= 0) {
            const quint8 *sub = src + qsizetype(y - k - 1) * width;
            for (int x = 0; x < width; ++x)
                sum[x] -= sub[x];
        }
        quint8 *d = dst + qsizetype(y) * width;
        for (int x = 0; x < width; ++x)
            d[x] = quint8((sum[x] + window / 2) / window);
    }
}

} // namespace

void BoxBlurAlpha(QByteArray &plane, int width, int height, int radius)
{
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    QByteArray scratch(plane.size(), Qt::Uninitialized);
    auto *a = reinterpret_cast<quint8 *>(plane.data());
    auto *b = reinterpret_cast<quint8 *>(scratch.data());
    for (int k : passRadii(radius)) {
        if (k == 0)
            continue;
        boxRows(a, b, width, height, k);
        boxColumns(b, a, width, height, k);
    }
}

QPoint AddSoftShadow(QImage &image, int radius, int offset, TColor32 color)
{
    if (image.isNull())
        return {0, 0};
    radius = std::max(0, radius);
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width();
    const int h = src.height();

    // The shadow of a pixel at c covers c + offset - radius .. c + offset + radius.
    const int lead = std::max(0, radius - offset);
    const int trail = std::max(0, offset + radius);
    const int nw = lead + w + trail;
    const int nh = lead + h + trail;
    const int sx = lead + offset; // where the shadow copy of the image starts
    const QPoint origin(lead, lead);

    QByteArray plane(qsizetype(nw) * nh, '\0');
    auto *p = reinterpret_cast<quint8 *>(plane.data());
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        quint8 *row = p + qsizetype(y + sx) * nw + sx;
        for (int x = 0; x < w; ++x)
            row[x] = quint8(qAlpha(line[x]));
    }
    BoxBlurAlpha(plane, nw, nh, radius);

    const int ca = AlphaComponent(color);
    const int cr = RedComponent(color);
    const int cg = GreenComponent(color);
    const int cb = BlueComponent(color);
    QImage out(nw, nh, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < nh; ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        const quint8 *row = p + qsizetype(y) * nw;
        const int iy = y - origin.y();
        const QRgb *s = (iy >= 0 && iy < h) ? reinterpret_cast<const QRgb *>(src.constScanLine(iy)) : nullptr;
        for (int x = 0; x < nw; ++x) {
            // Shadow pixel, premultiplied.
            const int a = (row[x] * ca + 127) / 255;
            QRgb shadow = qRgba((cr * a + 127) / 255, (cg * a + 127) / 255, (cb * a + 127) / 255, a);
            const int ix = x - origin.x();
            if (s && ix >= 0 && ix < w) {
                const QRgb fg = s[ix];
                const int inv = 255 - qAlpha(fg);
                shadow = qRgba(qRed(fg) + (qRed(shadow) * inv + 127) / 255,
                               qGreen(fg) + (qGreen(shadow) * inv + 127) / 255,
                               qBlue(fg) + (qBlue(shadow) * inv + 127) / 255,
                               qAlpha(fg) + (qAlpha(shadow) * inv + 127) / 255);
            }
            o[x] = shadow;
        }
    }
    image = out;
    return origin;
}

} // namespace vellumo
