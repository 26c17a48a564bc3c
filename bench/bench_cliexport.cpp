// SPDX-License-Identifier: GPL-3.0-or-later
// The whole export command as a user runs it: `vellumo-cli export sample.prgi -o card.EXT --dpi N`, process
// start, fonts, reading, building, flattening and writing, for the sample side (one object of every kind).
#include "benchproject.h"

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

void BM_CliExport(benchmark::State &state, const char *ext)
{
    bench::SampleProject &s = bench::sampleProject();
    if (!s.ok) {
        state.SkipWithError("sample project not written");
        return;
    }
    const QString dpi = QString::number(state.range(0));
    const QString out = s.dir.filePath(QStringLiteral("card.") + QLatin1StringView(ext));
    const QStringList arguments{QStringLiteral("export"), s.project, QStringLiteral("-o"), out,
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
