// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a side's background in every fill mode at 600 and 1200 dpi, and flattening a side with many
// picture layers. Pictures are generated at start-up in a temporary folder. Times are wall-clock; the CPU
// column counts every thread of the process, since Qt scales large pictures on worker threads.
#include "benchphoto.h"
#include "card/backgroundpainter.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "pictures/pictureloader.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace vellumo;

namespace {

// Times how long a card side takes to paint, stretch, adjust and flatten at a given resolution.
// The pictures are generated once, through fixtures(), and shared by every benchmark that needs
// one. Each benchmark builds its own side and card outside the timed loop, so the loop holds only
// the painting call under test. The fill-mode benchmarks all go through paintMode and differ just
// in mode and style; the others set up a RenderContext or canvas of their own. The first benchmark
// argument is the resolution in dpi.
struct Fixtures
{
    QTemporaryDir dir;
    QString texture;
    QString photo;
    // Decoded once here, so the stretch, contrast and flatten benchmarks spend no time on reading
    // the JPEG.
    QImage decodedPhoto;

    Fixtures()
    {
        texture = dir.filePath(QStringLiteral("texture.png"));
        bench::MakePhoto(512, 512).save(texture, "PNG");
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        bench::MakePhoto(4000, 3000).save(photo, "JPEG", 90); // 12 megapixels
        decodedPhoto = LoadPicture(photo).Bitmap;
    }
};

Fixtures &fixtures()
{
    // A local static is built on the first call and then reused; main makes that call before the
    // benchmarks run.
    static Fixtures f;
    return f;
}

// Sets only bleed and resolution; the card's size stays at the CardGeometry defaults, so figures
// for two resolutions compare the same card.
CardGeometry geometryAt(int dpi)
{
    CardGeometry g;
    g.bleedMm = 2;
    g.dpi = dpi;
    return g;
}

// The side is created once and repainted on the same canvas in every iteration, so creating the
// project is not in the figure. Both picture paths are filled in whatever the mode is, which
// leaves mode and style as the only difference between callers.
void paintMode(benchmark::State &state, int mode, int style)
{
    const int dpi = static_cast<int>(state.range(0));
    CardGeometry geometry = geometryAt(dpi);
    TPageBC side;
    CreateNewProject(side, geometry);
    TCardInfo card;
    card.BGType = mode;
    card.BGStyle = style;
    card.BGColor1 = 0x336699;
    card.BGColor2 = 0xEEDDCC;
    // The card and the side's own background hold the same pair of colours, so the result does not
    // depend on which of the two the painter reads.
    side.Background().Color1 = card.BGColor1;
    side.Background().Color2 = card.BGColor2;
    card.BGPictureTexture = fixtures().texture;
    card.BGPictureUser = fixtures().photo;
    for (auto _ : state) {
        // Takes the geometry alone, while BM_PhotoRepaint passes a RenderContext that lives across
        // iterations. That is the difference between painting from the file and painting from a
        // kept photo.
        SetVisaBack(side, card, geometry);
        // Keeps the compiler from dropping the paint as unused work. constBits() is used because,
        // unlike bits(), it never detaches a shared QImage and so adds no copy to the time.
        benchmark::DoNotOptimize(side.Canvas().constBits());
    }
    // One factor is made a double before multiplying, so the product cannot overflow an int; a
    // canvas of 2000 x 1000 pixels gives 2.0.
    state.counters["megapixels"] = side.Canvas().width() * double(side.Canvas().height()) / 1e6;
}

void BM_Solid(benchmark::State &s)
{
    paintMode(s, bgSolid, 0);
}
void BM_Split(benchmark::State &s)
{
    paintMode(s, bgTwoColors, 1);
}
void BM_GradientLinear(benchmark::State &s)
{
    paintMode(s, bgTwoColors, 5);
}
void BM_GradientReflected(benchmark::State &s)
{
    paintMode(s, bgTwoColors, 7);
}
void BM_GradientRadial(benchmark::State &s)
{
    paintMode(s, bgTwoColors, 9);
}
void BM_GradientDiagonal(benchmark::State &s)
{
    paintMode(s, bgTwoColors, 10);
}
void BM_GradientButterfly(benchmark::State &s)
{
    paintMode(s, bgTwoColors, 11);
}
void BM_Texture(benchmark::State &s)
{
    paintMode(s, bgTexture, 0);
}
// Reading the 12-megapixel JPEG and stretching it: what choosing a picture costs.
void BM_PhotoFromFile(benchmark::State &s)
{
    paintMode(s, bgPicture, 0);
}

// Painting a photo background again (a brightness slider, undo): the decoded photo is kept.
void BM_PhotoRepaint(benchmark::State &state)
{
    RenderContext context;
    context.geometry = geometryAt(static_cast<int>(state.range(0)));
    TPageBC side;
    CreateNewProject(side, context.geometry);
    TCardInfo card;
    card.BGType = bgPicture;
    card.BGPictureUser = fixtures().photo;
    // An untimed first paint decodes the photo into the context, so the loop measures repaints
    // only. The context must outlive the loop for this to hold.
    SetVisaBack(side, card, context);
    for (auto _ : state) {
        SetVisaBack(side, card, context);
        benchmark::DoNotOptimize(side.Canvas().constBits());
    }
}

// Stretching an already decoded 12-megapixel photo over the canvas.
void BM_PhotoStretch(benchmark::State &state)
{
    CardGeometry geometry = geometryAt(static_cast<int>(state.range(0)));
    TPageBC side;
    CreateNewProject(side, geometry);
    const QImage &photo = fixtures().decodedPhoto;
    for (auto _ : state) {
        WholeDraw(photo, side.Canvas());
        benchmark::DoNotOptimize(side.Canvas().constBits());
    }
}

// Brightness, contrast and saturation over a whole canvas.
void BM_ContrastParams(benchmark::State &state)
{
    CardGeometry geometry = geometryAt(static_cast<int>(state.range(0)));
    TPageBC side;
    CreateNewProject(side, geometry);
    // Filled once, outside the loop, so stretching the photo is not counted. The adjustment works
    // on the canvas in place, and each pass starts from the pixels the previous one left.
    WholeDraw(fixtures().decodedPhoto, side.Canvas());
    for (auto _ : state) {
        ApplyContrastParams(side.Canvas(), 55, 60, 40);
        benchmark::DoNotOptimize(side.Canvas().constBits());
    }
}

// A side with 20 picture layers (second argument 1: every layer changed before each flatten), each a photo of
// 1600 x 1200 pixels drawn smaller than its bitmap, some half transparent.
void BM_FlattenSave20Pictures(benchmark::State &state)
{
    RenderContext context;
    context.geometry = geometryAt(static_cast<int>(state.range(0)));
    TPageBC side;
    CreateNewProject(side, context.geometry);
    TCardInfo card;
    card.BGType = bgTwoColors;
    card.BGStyle = 9;
    SetVisaBack(side, card, context.geometry);

    // 4000 x 3000 and 1600 x 1200 are both 4:3, so scaling does not distort the photo although the
    // default ignores the aspect ratio.
    const QImage photo = fixtures().decodedPhoto.scaled(1600, 1200);
    const QSize canvas = side.CanvasSize();
    for (int i = 0; i < 20; ++i) {
        auto *layer = side.Layers().Create<TBitmapLayer>();
        // Tags run from 301 to 311 and then repeat: layer 11 gets 301 again, so a tag does not
        // identify one layer here.
        layer->setTag(301 + (i % 11));
        layer->setBitmap(photo);
        const double w = canvas.width() / 5.0;
        const double h = canvas.height() / 4.0;
        // Lays the pictures out in five columns and four rows, each filling nine tenths of its
        // cell. Layer 7 falls in column 2, row 1, at x = 2w + 3.5 and y = h + 2.25. The added
        // fractions keep the layers from simply lining up with the canvas corner.
        layer->setLocation(QRectF((i % 5) * w + 3.5, (i / 5) * h + 2.25, w * 0.9, h * 0.9));
        // Every third layer from 0 to 18, seven of the twenty, is drawn at alpha 128; the rest are
        // opaque.
        layer->setMasterAlpha(i % 3 == 0 ? 128 : 255);
    }
    const bool cold = state.range(1) != 0;
    // An untimed flatten first, so with second argument 0 the loop measures repeated flattening of
    // unchanged layers rather than the first one.
    FlattenSave(side, context);
    for (auto _ : state) {
        if (cold) {
            // As after a change of every layer, or the first flatten at a new resolution.
            for (const auto &layer : side.Layers())
                layer->Changed();
        }
        FlattenSave(side, context);
        benchmark::DoNotOptimize(context.sideImage.constBits());
    }
}
} // namespace

// UseRealTime makes wall-clock time decide how many iterations are run; by default the library
// would go by CPU time, which misleads when worker threads share the work.
BENCHMARK(BM_Solid)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Split)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_GradientLinear)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_GradientReflected)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_GradientRadial)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_GradientDiagonal)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_GradientButterfly)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_Texture)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoStretch)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRepaint)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoFromFile)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ContrastParams)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// Crosses both resolutions with both values of the second argument, giving four runs.
BENCHMARK(BM_FlattenSave20Pictures)
    ->ArgsProduct({{600, 1200}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
