// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading back a container with a 5 MB picture and a 20,000-element document.
#include "persist/projectfile.h"
#include "persist/tempmanager.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace vellumo;

namespace {

// Times writing a project container through TProjectFile and reading it back, and reports the
// process's peak memory with each. A single Setup supplies the picture and the container path to
// both benchmarks. The reading benchmark writes the container itself before its loop, so it can be
// run alone through a filter.
constexpr int kLayers = 2000;
constexpr int kValuesPerLayer = 9; // with the layer itself: 20,000 elements besides the root

struct Setup
{
    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in order of declaration.
    QTemporaryDir dir;
    QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    QString file = dir.filePath(QStringLiteral("card.prgi"));

    Setup()
    {
        QByteArray bytes(5 * 1024 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run, and random bytes hardly compress, so the
        // picture keeps its full weight in the container.
        QRandomGenerator gen(42);
        gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile f(picture);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void writeCard(const QString &file, const QString &picture)
{
    TProjectFile pf;
    pf.SetFileName(file);
    pf.OpenFile(false);
    TElementDocXML *root = pf.AddElementXML(QStringLiteral("Card"));
    pf.WriteFile(root, QStringLiteral("Picture"), picture);
    for (int i = 0; i < kLayers; ++i) {
        TElementDocXML *layer = pf.AddElementXML(QStringLiteral("Layer"), root);
        pf.WriteInteger(layer, QStringLiteral("Tag"), 21 + i % 10);
        pf.WriteDouble(layer, QStringLiteral("PosX"), i * 1.25);
        pf.WriteDouble(layer, QStringLiteral("PosY"), i * 0.5);
        pf.WriteDouble(layer, QStringLiteral("Angle"), 0.0);
        // The angle brackets and ampersand have to be escaped in XML, so this text exercises that
        // path in writing and reading.
        pf.WriteString(layer, QStringLiteral("Text"), QStringLiteral("Line <%1> & more").arg(i));
        pf.WriteString(layer, QStringLiteral("Color"), ColorToString(0x00FF8040));
        pf.WriteBoolean(layer, QStringLiteral("Visible"), true);
        pf.WriteInteger(layer, QStringLiteral("Alpha"), 255);
        pf.WriteString(layer, QStringLiteral("Font"), QStringLiteral("Arial"));
    }
    pf.FlushXML();
    pf.CloseFile();
}

// ru_maxrss is the highest value since the process started, in kilobytes on Linux; it never falls,
// so a later benchmark's figure includes earlier peaks.
void addPeakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = double(usage.ru_maxrss);
}

void BM_WriteContainer(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        writeCard(s.file, s.picture);
    addPeakMemory(state);
}
BENCHMARK(BM_WriteContainer)->Unit(benchmark::kMillisecond);

void BM_ReadContainer(benchmark::State &state)
{
    Setup &s = setup();
    writeCard(s.file, s.picture);
    for (auto _ : state) {
        TTempManager temp(s.dir.path());
        TProjectFile pf(&temp);
        pf.SetFileName(s.file);
        pf.OpenFile(true);
        double sum = 0;
        // Visits every element under the root, with 0 for one lacking the value. The layers add up
        // to 1.25 x (0 + ... + 1999) = 2,498,750.
        for (const auto &layer : pf.GetRoot()->Elements())
            sum += pf.ReadDouble(layer.get(), QStringLiteral("PosX"), 0);
        const QString picture = pf.ReadFile(nullptr, QStringLiteral("Picture"), QString());
        benchmark::DoNotOptimize(sum);
        // Random data has no header to check, so the extracted size is what shows that the picture
        // came back.
        if (QFile(picture).size() != 5 * 1024 * 1024)
            state.SkipWithError("picture not extracted");
        pf.CloseFile();
    }
    addPeakMemory(state);
}
BENCHMARK(BM_ReadContainer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
