// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding a flattened side to each export format at 600 and 1200 dpi.
#include "export/imagewriters.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

// A card-like picture: a gradient, flat areas and some detail, at 90 x 50 mm.
QImage sampleSide(int dpi)
{
    // The 1200-dpi sides are exactly twice the 600-dpi ones, giving four times the pixels. Any
    // value other than 1200 gets the 600-dpi size.
    const int w = dpi == 1200 ? 4244 : 2122;
    const int h = dpi == 1200 ? 2358 : 1179;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x20, 0x40, 0x90));
    g.setColorAt(1, QColor(0xF0, 0xE0, 0xC0));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // Alpha 200 lets the gradient show through the ellipses, so their insides are not one flat
    // colour.
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 200));
    // Eight columns by five rows, each ellipse centred in its cell. At 600 dpi, i = 9 is column 1,
    // row 1, with its centre at about (397.9, 353.7). The radii are close to half the distance to
    // the cell edge, so neighbours do not touch.
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF(w * (i % 8) / 8.0 + w / 16.0, h * (i / 8) / 5.0 + h / 10.0), w / 30.0,
                      h / 20.0);
    p.end();
    return img;
}

void BM_Export(benchmark::State &state, const char *ext, bool cmyk)
{
    const int dpi = static_cast<int>(state.range(0));
    const QImage side = sampleSide(dpi);
    QTemporaryDir dir;
    // The extension is what tells the formats apart: the options carry the resolution and the
    // colour choice but no format.
    const QString path = dir.filePath(QStringLiteral("card.") + QLatin1StringView(ext));
    for (auto _ : state) {
        // Every iteration writes to the same path, so the size read after the loop is that of the
        // last file.
        const ExportResult r = writeSideImage(side, path, ExportOptions{dpi, cmyk, 1});
        if (!r.ok)
            state.SkipWithError(qPrintable(r.error));
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}

} // namespace

BENCHMARK_CAPTURE(BM_Export, jpeg, "jpg", false)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, png, "png", false)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, tiff_rgb, "tif", false)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
// Differs from the RGB run in the cmyk flag alone, so the gap between the two is the price of CMYK
// output.
BENCHMARK_CAPTURE(BM_Export, tiff_cmyk, "tif", true)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, pdf, "pdf", false)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
