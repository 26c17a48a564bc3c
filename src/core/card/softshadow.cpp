// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/softshadow.h"

#include "base/largeimage.h"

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
// sum / window, rounded, without a division per pixel.
struct WindowAverage
{
    explicit WindowAverage(int window) : mul((65536 + window / 2) / window) {}
    quint8 operator()(int sum) const
    {
        return quint8(std::min(255, int((quint32(sum) * mul + 32768) >> 16)));
    }
    quint32 mul;
};

void boxRows(const quint8 *src, quint8 *dst, int width, int height, int k)
{
    const WindowAverage average(2 * k + 1);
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
            d[x] = average(sum);
        }
    }
}

// One vertical box pass of radius k, walking rows so that memory is read in order.
void boxColumns(const quint8 *src, quint8 *dst, int width, int height, int k)
{
    const WindowAverage average(2 * k + 1);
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
            d[x] = average(sum[x]);
    }
}

// Every channel of a premultiplied pixel times a / 255, rounded; two channels per multiplication.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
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

    // The shadow colour at its own alpha, premultiplied; a shadow pixel is this times the blurred coverage.
    const quint32 base = qPremultiply(color);
    QImage out = NewImage(QSize(nw, nh), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < nh; ++y) {
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        const quint8 *row = p + qsizetype(y) * nw;
        const int iy = y - origin.y();
        const QRgb *s = (iy >= 0 && iy < h) ? reinterpret_cast<const QRgb *>(src.constScanLine(iy)) : nullptr;
        for (int x = 0; x < nw; ++x) {
            const quint32 shadow = row[x] ? byteMul(base, row[x]) : 0;
            const int ix = x - origin.x();
            if (s && ix >= 0 && ix < w) {
                // The image over its shadow.
                const QRgb fg = s[ix];
                const quint32 inverse = 255 - qAlpha(fg);
                o[x] = inverse == 0 || shadow == 0 ? fg : fg + byteMul(shadow, inverse);
            } else {
                o[x] = shadow;
            }
        }
    }
    image = out;
    return origin;
}

} // namespace vellumo
