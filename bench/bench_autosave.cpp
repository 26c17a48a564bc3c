// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's pause for an autosave of a two-sided card with a 5 MB photo: the snapshot taken on the
// editor's thread (and the start of the write), then the write itself, which runs on a worker thread.
#include "benchphoto.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/textlayer.h"
#include "persist/autosave.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

// Eleven contact texts and a photo on the face, five texts on the reverse, 90 x 50 mm at 600 dpi.
void buildCard(TCardDocument &document, const QString &folder)
{
    document.NewBlankCard(90, 50);
    document.CreateReverse();
    for (int reverse = 0; reverse < 2; ++reverse) {
        TLayerCollection &layers = document.Side(reverse)->Layers();
        const int count = reverse ? 5 : 11;
        for (int i = 0; i < count; ++i) {
            auto *text = layers.Create<TTextLayer>();
            const int tag = reverse ? CardIds::kFreeTextFirst + i : CardIds::kContactFirst + i;
            text->setTag(SideId(tag, reverse));
            text->setOriginalText(QStringLiteral("Ёлкина Анастасия Геннадьевна, строка %1").arg(i));
            if (!reverse)
                *document.CardA().ContactText(tag) = text->OriginalText();
            text->Text().setFontHeight(40 + 4 * i);
            text->Text().setFillSolid(0xFF203060);
            text->setLocation(QRectF(100 + 20 * i, 60 + 90 * i, 1, 1));
            text->RepaintText();
        }
    }
    auto *picture = document.Imaga().Layers().Create<TPicturesLayer>();
    picture->setTag(CardIds::kPictureFirst);
    picture->Image = bench::WritePhotoJpeg(folder);
    picture->setLocation(QRectF(1300, 400, 640, 480));
    picture->RebuildBitmap(TPictureSources{});
}

struct Setup
{
    QTemporaryDir dir;
    TCardDocument document;
    QString autosave = dir.filePath(QStringLiteral("autosave-1.prgi"));

    Setup() { buildCard(document, dir.path() + u'/'); }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// What the editor's thread does when the timer fires: the snapshot and starting the writer.
void BM_AutosavePause(benchmark::State &state)
{
    Setup &s = setup();
    TAutosaver autosaver(s.document, s.autosave);
    for (auto _ : state) {
        autosaver.CardChanged();
        autosaver.Flush();
        state.PauseTiming();
        autosaver.Wait();
        state.ResumeTiming();
    }
    state.counters["photo_mb"] =
        double(QFileInfo(s.dir.filePath(QStringLiteral("photo.jpg"))).size()) / (1024 * 1024);
}

// The snapshot alone.
void BM_AutosaveSnapshot(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(Autosave::TakeSnapshot(s.document, s.dir.path()).faceRecord.size());
}

// The write, on the worker thread: the card rebuilt from the snapshot and written with the photo.
void BM_AutosaveWrite(benchmark::State &state)
{
    Setup &s = setup();
    const TAutosaveSnapshot snapshot = Autosave::TakeSnapshot(s.document, s.dir.path());
    for (auto _ : state) {
        if (!Autosave::Write(snapshot, s.autosave))
            state.SkipWithError("not written");
    }
    state.counters["file_mb"] = double(QFileInfo(s.autosave).size()) / (1024 * 1024);
}

} // namespace

BENCHMARK(BM_AutosavePause)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AutosaveSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutosaveWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
