// SPDX-License-Identifier: GPL-3.0-or-later
// The whole export command as a user runs it: `vellumo-cli export sample.prgi -o card.EXT --dpi N`, process
// start, fonts, reading, building, flattening and writing, for the sample side (one object of every kind)
// and for the reference card of the comparison with Inkscape (bench/compare_inkscape.sh): a stretched
// 1.9 MB photo background, twelve texts with outlines, gradient fills and soft shadows, shapes and a logo.
#include "benchproject.h"
#include "referencecard.h"

#include "card/carddocument.h"
#include "card/rendercontext.h"
#include "persist/projectio.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace vellumo;

namespace {

struct ReferenceProject
{
    QTemporaryDir dir;
    bench::ReferenceCardFiles files = bench::WriteReferenceCard(dir.filePath(QStringLiteral("reference")));
};

void runCliExport(benchmark::State &state, const QString &project, const QString &folder, const char *ext)
{
    const QString dpi = QString::number(state.range(0));
    const QString out = folder + QStringLiteral("/card.") + QLatin1StringView(ext);
    const QStringList arguments{QStringLiteral("export"), project, QStringLiteral("-o"), out,
                                QStringLiteral("--dpi"),  dpi};
    // VELLUMO_BENCH_CLI names another build of the tool to compare with.
    const QString program = qEnvironmentVariableIsEmpty("VELLUMO_BENCH_CLI")
                                ? QStringLiteral(VELLUMO_CLI)
                                : qEnvironmentVariable("VELLUMO_BENCH_CLI");
    const double cpuBefore = bench::childCpuMs();
    for (auto _ : state) {
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cli.setStandardOutputFile(QProcess::nullDevice());
        cli.start(program, arguments);
        if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
            state.SkipWithError("vellumo-cli export failed");
            break;
        }
    }
    // Wall time is what the user waits for; the command's own CPU time shows the work apart from what
    // other programs on the machine take.
    state.counters["cli_cpu_ms"] = benchmark::Counter((bench::childCpuMs() - cpuBefore) / double(state.iterations()),
                                                      benchmark::Counter::kDefaults);
    state.counters["bytes"] = double(QFileInfo(out).size());
}

void BM_CliExport(benchmark::State &state, const char *ext)
{
    bench::SampleProject &s = bench::sampleProject();
    if (!s.ok) {
        state.SkipWithError("sample project not written");
        return;
    }
    runCliExport(state, s.project, s.dir.path(), ext);
}

// Both sides of a two-sided card are flattened and encoded at once, one per core.
void BM_CliExportReference(benchmark::State &state, const char *ext, bool twoSided)
{
    static ReferenceProject r;
    if (!r.files.ok) {
        state.SkipWithError("reference card not written");
        return;
    }
    runCliExport(state, twoSided ? r.files.twoSidedProject : r.files.project, r.dir.path(), ext);
}

} // namespace

BENCHMARK_CAPTURE(BM_CliExport, png, "png")
    ->Arg(600)
    ->Arg(1200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliExport, jpeg, "jpg")
    ->Arg(600)
    ->Arg(1200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliExport, tiff, "tif")
    ->Arg(600)
    ->Arg(1200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliExportReference, png, "png", false)
    ->Arg(600)
    ->Arg(1200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliExportReference, pdf, "pdf", false)
    ->Arg(600)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CliExportReference, png_two_sided, "png", true)
    ->Arg(600)
    ->Arg(1200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
