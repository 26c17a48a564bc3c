// SPDX-License-Identifier: GPL-3.0-or-later
// The photo the picture benchmarks load: made here, so that no photo has to be shipped.
#pragma once

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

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

// A photo-like JPEG of about 5 MB written into folder (which ends with a slash): soft colour fields under
// fine grain, which JPEG cannot squeeze much. Returns its path.
inline QString WritePhotoJpeg(const QString &folder)
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(0x30, 0x70, 0xD0));
    sky.setColorAt(1, QColor(0xF0, 0xC0, 0x80));
    p.fillRect(img.rect(), sky);
    p.setBrush(QColor(0x20, 0x80, 0x30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(1200, 3300), 2600, 1300);
    p.end();
    QRandomGenerator grain(7);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int d = int(grain.bounded(40u)) - 20;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255),
                           qBound(0, qBlue(c) + d, 255));
        }
    }
    const QString path = folder + QStringLiteral("photo.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    writer.write(img);
    return path;
}

} // namespace vellumo::bench
