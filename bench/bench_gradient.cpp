// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a side's canvas with a two-colour gradient, and loading and stretching a photo over it, at the
// 600-dpi design resolution (2122 x 1179) and the 1200-dpi export (4244 x 2358) of a 90 x 50 mm card.
#include "card/gradient.h"
#include "pictures/pictureloader.h"

#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

// Times the ways a card side gets its background: filling with a gradient, building a shape's
// gradient pattern, and decoding, resampling or stretching a large photo. canvasSize turns the
// benchmark argument, 600 or 1200, into the pixel size the canvas-sized runs share. The photo is
// drawn and saved once, on first use of photoPath, and loadedPhoto decodes it ahead of the timed
// loops of the two scaling benchmarks. Gradient and stretch runs reuse one canvas, except for the
// run that starts from a null image to include the cost of making it.
QSize canvasSize(int dpi)
{
    return dpi == 1200 ? QSize(4244, 2358) : QSize(2122, 1179);
}

void BM_Gradient(benchmark::State &state, TGR32_GradientStyle style)
{
    const QSize size = canvasSize(static_cast<int>(state.range(0)));
    TGR32_Gradient gradient;
    gradient.setColor1(0xFF204090u);
    gradient.setColor2(0xFFF0E0C0u);
    gradient.setStyle(style);
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied); // the side's canvas already exists
    for (auto _ : state) {
        gradient.Draw(canvas, QRect(QPoint(0, 0), size));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_GradientNewCanvas(benchmark::State &state)
{
    const QSize size = canvasSize(static_cast<int>(state.range(0)));
    TGR32_Gradient gradient;
    gradient.setStyle(gsRadialC);
    for (auto _ : state) {
        // A null image each time, so Draw has to provide the pixels itself; compared with the
        // RadialC run of BM_Gradient, this shows what a fresh canvas adds.
        QImage canvas;
        gradient.Draw(canvas, QRect(QPoint(0, 0), size));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

void BM_ShapeGradient(benchmark::State &state, TGradientType type)
{
    // A shape's gradient pattern over a quarter of the canvas.
    const QSize size = canvasSize(static_cast<int>(state.range(0))) / 2;
    // Half of each side, a quarter of the area: 2122 x 1179 becomes 1061 x 590, as QSize rounds
    // 589.5 up.
    TGradientPolygonFiller filler;
    filler.MyType = type;
    filler.Color1 = 0xFF0000FFu;
    filler.Color2 = 0xFFFFFFFFu;
    filler.setRect(QRectF(QPointF(0, 0), QSizeF(size)));
    for (auto _ : state) {
        // A new pattern image is returned on every pass, so its allocation is part of the time.
        QImage pattern = filler.Pattern(QRect(QPoint(0, 0), size));
        benchmark::DoNotOptimize(pattern.constBits());
    }
}

// A 12-megapixel (4000 x 3000) photo-like JPEG, written once.
const QString &photoPath()
{
    // Static like the path below it, so the folder and the photo stay until the program exits.
    static QTemporaryDir dir;
    // The lambda runs once, when the function is first called; later calls return the stored path.
    static const QString path = [] {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient g(0, 0, 4000, 3000);
        g.setColorAt(0, QColor(0x30, 0x60, 0x20));
        g.setColorAt(1, QColor(0xC0, 0xD0, 0xF0));
        p.fillRect(photo.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 300; ++i) {
            // Multiples taken modulo the ranges scatter the ellipses without a random generator,
            // so each run encodes the same picture. For i = 10 the hue is 10, the centre (1310,
            // 710) and the radii 50 and 40.
            p.setBrush(QColor::fromHsv((i * 37) % 360, 180, 200));
            p.drawEllipse(QPointF((i * 131) % 4000, (i * 71) % 3000), 40 + i % 90, 30 + i % 60);
        }
        // The painter must let go of the image before it is saved.
        p.end();
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        photo.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

void BM_LoadPhoto(benchmark::State &state)
{
    // Fetched before the loop so that drawing and encoding the photo stay out of the decoding
    // time.
    const QString &path = photoPath();
    for (auto _ : state) {
        // Starts empty on each pass, so that every load has to fill a new bitmap.
        QImage bitmap;
        QString message;
        if (!LoadPictureToBitmap32(&bitmap, path, -1, -1, message))
            state.SkipWithError(qPrintable(message));
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}

QImage loadedPhoto()
{
    QImage bitmap;
    QString message;
    LoadPictureToBitmap32(&bitmap, photoPath(), -1, -1, message);
    return bitmap;
}

// ResizeBitmap32Into: smooth resampling to the canvas size.
void BM_ResizePhoto(benchmark::State &state)
{
    const QSize size = canvasSize(static_cast<int>(state.range(0)));
    const QImage photo = loadedPhoto();
    // Kept across iterations, so each pass after the first is handed the result of the one before
    // as its target.
    QImage target;
    for (auto _ : state) {
        ResizeBitmap32Into(&photo, &target, size.width(), size.height(), false);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// Stretched over an existing canvas by QPainter with bilinear filtering, as a background picture is drawn.
void BM_StretchPhotoPainter(benchmark::State &state)
{
    const QSize size = canvasSize(static_cast<int>(state.range(0)));
    const QImage photo = loadedPhoto();
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode replaces the canvas pixels instead of blending with them, so what an earlier
        // pass left there has no effect on the result.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The whole photo is fitted to the canvas without keeping its proportions: 4:3 becomes
        // about 9:5.
        p.drawImage(QRect(QPoint(0, 0), size), photo);
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_Gradient, LinearH, gsLinearH)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, LinearV, gsLinearV)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, ReflectedH, gsReflectedH)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, RadialC, gsRadialC)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, RadialTL, gsRadialTL)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, DiagonalLB, gsDiagonalLB)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, ArrowL, gsArrowL)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, Diamond, gsDiamond)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gradient, Butterfly, gsButterfly)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientNewCanvas)->Arg(600)->Arg(1200)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShapeGradient, Horizontal, gtHorisontal)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShapeGradient, Vertical, gtVertical)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShapeGradient, Radial, gtRadial)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
// Takes no resolution argument, as the photo is decoded the same way whatever the canvas.
BENCHMARK(BM_LoadPhoto)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizePhoto)->Arg(600)->Arg(1200)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchPhotoPainter)
    ->Arg(600)
    ->Arg(1200)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
