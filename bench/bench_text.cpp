// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a text layer of twelve contact lines, as the editor does after every text change and the
// 1200-dpi export does for each text.
#include "card/gradient.h"
#include "card/textlayer.h"

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

enum Look
{
    Solid,
    Gradient,
    ContourShadow
};

const char *const kLines[] = {
    "Orvane Print Studio", "Business cards and badges", "Anna Petrova",
    "Art director",        "12 Harbour Street",         "Suite 405",
    "Riverside, 10115",    "+1 555 0100 200",           "+1 555 0100 201",
    "anna@orvane.example", "www.orvane.example",        "Open Mon-Fri 9-18",
};

void configure(TTextLayer &layer, int dpi, Look look)
{
    QStringList lines;
    for (const char *line : kLines)
        lines << QString::fromUtf8(line);
    layer.setOriginalText(lines.join(QLatin1Char('\n')));
    // Ten-point type.
    layer.Text().setFontHeight(10.0 / 72.0 * dpi);
    layer.Text().setFillSolid(0xFF202830);
    if (look == Gradient) {
        layer.Text().setFillMode(tfmGradient);
        layer.Text().FillGradient().setColor1(0xFFCC2200);
        layer.Text().FillGradient().setColor2(0xFF0022CC);
        layer.Text().FillGradient().setStyle(gsLinearV);
    } else if (look == ContourShadow) {
        layer.Text().setContureEnable(true);
        layer.Text().setContureLength(4);
        layer.Text().setContureColor(0xFF000000);
        layer.Text().setShadowEnable(true);
    }
}

void BM_TextLayer(benchmark::State &state)
{
    const int dpi = int(state.range(0));
    const Look look = Look(state.range(1));
    TTextLayer layer;
    configure(layer, dpi, look);
    for (auto _ : state) {
        // Any attribute change drops the shaped glyphs, as an edit in the text panel does.
        layer.Text().setFontStyle(layer.Text().FontStyle() ^ fsBold);
        layer.RepaintText();
        benchmark::DoNotOptimize(layer.Bitmap().constBits());
    }
    state.counters["width"] = layer.Bitmap().width();
    state.counters["height"] = layer.Bitmap().height();
}

// The same text drawn again without any change (glyph outlines already shaped).
void BM_TextLayerRedraw(benchmark::State &state)
{
    const int dpi = int(state.range(0));
    const Look look = Look(state.range(1));
    TTextLayer layer;
    configure(layer, dpi, look);
    for (auto _ : state) {
        layer.RepaintText();
        benchmark::DoNotOptimize(layer.Bitmap().constBits());
    }
}

} // namespace

BENCHMARK(BM_TextLayer)
    ->ArgNames({"dpi", "look"})
    ->ArgsProduct({{600, 1200}, {Solid, Gradient, ContourShadow}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayerRedraw)
    ->ArgNames({"dpi", "look"})
    ->ArgsProduct({{600, 1200}, {Solid, Gradient, ContourShadow}})
    ->Unit(benchmark::kMillisecond);
