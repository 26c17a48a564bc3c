// SPDX-License-Identifier: GPL-3.0-or-later
// The photo the picture benchmarks load: made here, so that no photo has to be shipped.
#pragma once

#include <QImage>

#include <cmath>

namespace vellumo::bench {

// A photo-like picture: smooth colour fields with fine detail, so that JPEG does real work.
inline QImage MakePhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = (x * 255 / w + ((x * 7 + y * 13) & 15)) & 0xFF;
            const int g = (y * 255 / h + ((x ^ y) & 31)) & 0xFF;
            const int b = static_cast<int>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013)) & 0xFF;
            line[x] = qRgb(r, g, b);
        }
    }
    return img;
}

} // namespace vellumo::bench
