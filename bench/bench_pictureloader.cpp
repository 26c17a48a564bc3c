// SPDX-License-Identifier: GPL-3.0-or-later
// The picture loader on the shipped catalogues, on one thread: the 60 background pictures at the size of
// the background catalogue's thumbnails (144 x 80) and at their own size, and the first 100 SVG logos (by
// path) at the size of the logo catalogue's thumbnails (96 x 96) and at the size of a logo on a card at
// 600 dpi (600 pixels wide).
#include "pictures/pictureloader.h"

#include <QDirIterator>
#include <QStringList>

#include <algorithm>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

QStringList Files(const QString &folder, const QStringList &patterns, int count)
{
    QStringList files;
    QDirIterator it(QStringLiteral(VELLUMO_BENCH_DATA "/") + folder, patterns, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    return files.mid(0, count);
}

const QStringList &Backgrounds()
{
    static const QStringList files =
        Files(QStringLiteral("Data/Images/Pictures"), {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, 60);
    return files;
}

const QStringList &Logos()
{
    static const QStringList files = Files(QStringLiteral("Data/Logo"), {QStringLiteral("*.svg")}, 100);
    return files;
}

void Load(benchmark::State &state, const QStringList &files, int width, int height)
{
    qint64 pixels = 0;
    for (auto _ : state) {
        for (const QString &file : files) {
            const TPictureLoadResult result = LoadPicture(file, width, height);
            pixels += qint64(result.Bitmap.width()) * result.Bitmap.height();
        }
    }
    state.counters["files"] = double(files.size());
    benchmark::DoNotOptimize(pixels);
}

void BM_Backgrounds60Thumbnails(benchmark::State &state)
{
    Load(state, Backgrounds(), 144, 80);
}
BENCHMARK(BM_Backgrounds60Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Backgrounds60Whole(benchmark::State &state)
{
    Load(state, Backgrounds(), -1, -1);
}
BENCHMARK(BM_Backgrounds60Whole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Logos100SvgThumbnails(benchmark::State &state)
{
    Load(state, Logos(), 96, 96);
}
BENCHMARK(BM_Logos100SvgThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Logos100SvgOnCard(benchmark::State &state)
{
    Load(state, Logos(), 600, 600);
}
BENCHMARK(BM_Logos100SvgOnCard)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
