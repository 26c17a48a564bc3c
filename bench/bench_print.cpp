// SPDX-License-Identifier: GPL-3.0-or-later
// Print sheets: the whole `vellumo-cli print sample.prgi -o sheet.EXT` of an A4 sheet of ten cards at 600 dpi
// (process start, reading, flattening once, composing and writing), with the command's peak memory, and the
// print window's recomposition of its preview after a change.
#include "benchproject.h"

#include "card/carddocument.h"
#include "card/rendercontext.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"
#include "print/printcards.h"
#include "print/printlayout.h"
#include "print/printsheets.h"

#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace vellumo;

namespace {

double childPeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_CliPrint(benchmark::State &state, const char *ext)
{
    bench::SampleProject &s = bench::sampleProject();
    if (!s.ok) {
        state.SkipWithError("sample project not written");
        return;
    }
    const QString out = s.dir.filePath(QStringLiteral("sheet.") + QLatin1StringView(ext));
    const QStringList arguments{QStringLiteral("print"), s.project, QStringLiteral("-o"), out,
                                QStringLiteral("--dpi"), QStringLiteral("600")};
    const double cpuBefore = bench::childCpuMs();
    for (auto _ : state) {
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.setStandardOutputFile(QProcess::nullDevice());
        cli.start(QStringLiteral(VELLUMO_CLI), arguments);
        if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
            state.SkipWithError("vellumo-cli print failed");
            break;
        }
    }
    state.counters["cli_cpu_ms"] = benchmark::Counter((bench::childCpuMs() - cpuBefore) / double(state.iterations()));
    // The largest resident size any command of this run reached.
    state.counters["peak_mb"] = childPeakMb();
    state.counters["bytes"] = double(QFileInfo(out).size());
}

// Ten copies of the sample side on A4, as the print window holds them after the card was added.
struct Sheet
{
    TPrintLayout layout;
    TCardImageCache images;
    bool ok = false;

    Sheet()
    {
        TTempManager temp;
        const TPrintSides sides = RenderProjectForPrint(bench::sampleProject().project, &temp);
        if (!sides.ok)
            return;
        TPrintCardInfo card;
        card.CardAImg = QStringLiteral("mem:sample");
        card.CardWMax = sides.face.width();
        card.CardHMax = sides.face.height();
        images.insert(card.CardAImg, sides.face);
        layout.PaperSheetMain.Name = QStringLiteral("A4");
        layout.PrintCardArr.push_back(card);
        layout.Maximize = true;
        layout.UpdateSheetMetrics();
        ok = layout.TotalCount() == 10;
    }
};

// The preview the window shows after a change: the sheet drawn at the scale that fits a 900-pixel-high view.
void BM_Recompose(benchmark::State &state)
{
    static Sheet sheet;
    if (!sheet.ok) {
        state.SkipWithError("sample sheet not made");
        return;
    }
    const QSize size = sheet.layout.SheetSize();
    const double scale = 900.0 / size.height();
    for (auto _ : state) {
        sheet.layout.UpdateSheetMetrics();
        QImage preview(int(size.width() * scale), int(size.height() * scale), QImage::Format_RGB32);
        preview.fill(Qt::white);
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(scale, scale);
        PaintSheet(painter, sheet.layout, sheet.images, TSheetSide::Front, true);
        painter.end();
        benchmark::DoNotOptimize(preview.constBits());
    }
}

// The full sheet picture at 600 dpi, as saved to a picture file.
void BM_ComposeSheet600(benchmark::State &state)
{
    static Sheet sheet;
    if (!sheet.ok) {
        state.SkipWithError("sample sheet not made");
        return;
    }
    for (auto _ : state) {
        const QImage image = ComposeSheet(sheet.layout, sheet.images, TSheetSide::Front);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_CliPrint, pdf, "pdf")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliPrint, png, "png")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recompose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeSheet600)->Unit(benchmark::kMillisecond);
