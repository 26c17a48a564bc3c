// SPDX-License-Identifier: GPL-3.0-or-later
// The whole export command as a user runs it: `vellumo-cli export sample.prgi -o card.EXT --dpi N`, process
// start, fonts, reading, building, flattening and writing, for the sample side (one object of every kind).
#include "samplecard.h"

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

struct Setup
{
    QTemporaryDir dir;
    QString project = dir.filePath(QStringLiteral("sample.prgi"));
    bool ok = false;

    Setup()
    {
        QTemporaryDir work;
        TCardDocument document;
        RenderContext context;
        BuildSampleSide(document.Imaga(), document.CardA(), context, work.path() + u'/');
        ok = SaveMyCardXML(project, document, TSaveOptions{}).written;
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void BM_CliExport(benchmark::State &state, const char *ext)
{
    Setup &s = setup();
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
    const double cpuBefore = childCpuMs();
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
    state.counters["cli_cpu_ms"] = benchmark::Counter((childCpuMs() - cpuBefore) / double(state.iterations()),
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
