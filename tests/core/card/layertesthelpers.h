// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers the card tests share: solid bitmaps, the bounds of a bitmap's ink, a layer that counts
// its destructions.
#pragma once

#include "card/bitmaplayer.h"

#include <QImage>

#include <algorithm>

namespace vellumo::testing {

inline QImage solid(int w, int h, QRgb argb)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(qPremultiply(argb));
    return img;
}

struct Ink
{
    int left = -1, top = -1, right = -1, bottom = -1; // inclusive pixel bounds; -1 when nothing
    bool empty() const { return left < 0; }
};

// Pixels whose alpha exceeds `threshold`.
inline Ink inkBounds(const QImage &image, int threshold = 0)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) <= threshold)
                continue;
            if (ink.empty()) {
                ink = {x, y, x, y};
            } else {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

// Counts destructions so that the tests can see ownership at work.
class CountingLayer : public TBitmapLayer
{
public:
    explicit CountingLayer(int *destroyed) : mDestroyed(destroyed) {}
    ~CountingLayer() override { ++*mDestroyed; }

private:
    int *mDestroyed;
};

} // namespace vellumo::testing
