// SPDX-License-Identifier: GPL-3.0-or-later
// The sample side (one object of every kind): building it (every layer rendered) and flattening it.
#include "samplecard.h"

#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

void BM_BuildSampleSide(benchmark::State &state)
{
    QTemporaryDir work;
    RenderContext context;
    context.geometry.dpi = static_cast<double>(state.range(0));
    for (auto _ : state) {
        // Made anew in each pass, so the layers go into a fresh side every time; constructing and
        // destroying both objects is part of the measured time.
        TPageBC side;
        TCardInfo card;
        BuildSampleSide(side, card, context, work.path() + u'/');
        benchmark::DoNotOptimize(side.Layers().Count());
    }
}

void BM_FlattenSampleSide(benchmark::State &state)
{
    QTemporaryDir work;
    RenderContext context;
    context.geometry.dpi = static_cast<double>(state.range(0));
    TPageBC side;
    TCardInfo card;
    // Built once before the loop, so the timing covers the flattening and not the building of the
    // layers.
    BuildSampleSide(side, card, context, work.path() + u'/');
    for (auto _ : state) {
        // SkipWithError ends the loop before the next pass but does not leave this one, so the
        // line below still runs after a failure.
        if (!FlattenSave(side, context))
            state.SkipWithError("flatten failed");
        benchmark::DoNotOptimize(context.sideImage.constBits());
    }
}

} // namespace

BENCHMARK(BM_BuildSampleSide)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenSampleSide)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);
