// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and opening a project of 30 layers (texts, shapes, lines, pictures), one of them a 5 MB photo.
#include "benchphoto.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

// Draws an ellipse on a 300 x 200 image, saves it as a PNG and returns its path. n sets both the
// file name and the hue, so different numbers give different files; the hue wraps at 360, as n = 6
// gives 420 and hence 60. folder must end in a slash.
QString writeLogo(const QString &folder, int n)
{
    QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared; the corners outside the
    // ellipse stay transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(n * 70 % 360, 200, 220));
    p.drawEllipse(QRectF(10, 10, 280, 180));
    // Ends painting before the image is saved.
    p.end();
    const QString path = folder + QStringLiteral("logo%1.png").arg(n);
    img.save(path);
    return path;
}

// 10 texts, 6 rectangles, 5 ellipses, 5 lines and 4 pictures on a 90 x 50 mm face at 600 dpi.
void buildCard(TCardDocument &document, const QString &folder)
{
    TPageBC &side = document.Imaga();
    TLayerCollection &layers = side.Layers();
    const QString photo = bench::WritePhotoJpeg(folder);
    for (int i = 0; i < 10; ++i) {
        auto *text = layers.Create<TTextLayer>();
        // The first four texts take contact tags and the other six free-text tags, starting at
        // kFreeTextFirst for i = 4.
        const int tag = i < 4 ? CardIds::kContactFirst + i : CardIds::kFreeTextFirst + i - 4;
        text->setTag(tag);
        text->setOriginalText(QStringLiteral("Строка текста %1").arg(i));
        // A contact text is also written to the card's own contact field, so that layer and card
        // data agree. The test relies on free-text tags lying above kContactLast.
        if (tag <= CardIds::kContactLast)
            *document.CardA().ContactText(tag) = text->OriginalText();
        text->Text().setFontName(i % 2 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Serif"));
        text->Text().setFontHeight(50 + 6 * i);
        text->Text().setFillSolid(0xFF203060);
        text->setLocation(QRectF(100 + 40 * i, 80 + 100 * i, 1, 1));
        // Comes after the string, font, colour and location are set, so the text is drawn with the
        // final values.
        text->RepaintText();
    }
    for (int i = 0; i < 6; ++i) {
        auto *rect = layers.Create<TShapesRectangle>();
        rect->setTag(CardIds::kRectangleFirst + i);
        // Type and rounding vary independently: 0 is solid and rounded, 1 gradient and square, 2
        // solid and square, 3 gradient and rounded. The colours for both fills are set on each
        // rectangle, whichever type it has.
        rect->setFillType(i % 2 ? ftGradient : ftSolid);
        rect->setFillColor(0xFFE0A020);
        rect->setGradientColor1(0xFF2050A0);
        rect->setGradientColor2(0xFFA0D0FF);
        rect->setOutlineWidth(4);
        rect->setRounded(i % 3 == 0);
        rect->setLocation(QRectF(1200 + 120 * i, 100 + 60 * i, 300, 200));
    }
    for (int i = 0; i < 5; ++i) {
        auto *oval = layers.Create<TShapesOval>();
        oval->setTag(CardIds::kOvalFirst + i);
        oval->setFillColor(0xFF40A0E0);
        oval->setOutlineWidth(3);
        oval->setLocation(QRectF(300 + 250 * i, 700, 200, 200));
    }
    for (int i = 0; i < 5; ++i) {
        auto *line = layers.Create<TShapesLine>();
        line->setTag(CardIds::kLineFirst + i);
        line->setOutlineWidth(4 + i);
        // Odd lines are dashed and even ones solid, with widths from 4 to 8; the dash length is
        // set on the solid ones too.
        line->setOutlineType(i % 2 ? otDashed : otSolid);
        line->setDashLength(23);
        line->setLocation(QRectF(100, 950 + 40 * i, 1800, 20));
    }
    for (int i = 0; i < 4; ++i) {
        auto *picture = layers.Create<TPicturesLayer>();
        picture->setTag(CardIds::kPictureFirst + i);
        // The first picture is the large photo and the other three are small logos, so the photo
        // should dominate the file size. The logos' 240 x 160 frames keep the 3:2 shape of their
        // images.
        picture->Image = i == 0 ? photo : writeLogo(folder, i);
        picture->setLocation(i == 0 ? QRectF(1300, 500, 640, 480) : QRectF(150 + 300 * i, 500, 240, 160));
        picture->RebuildBitmap(TPictureSources{});
    }
}

struct Setup
{
    // Must stay above project, whose initialiser already uses it: members are initialised in the
    // order they are declared.
    QTemporaryDir dir;
    TCardDocument document;
    QString project = dir.filePath(QStringLiteral("card.prgi"));

    // Adds the slash that writeLogo expects at the end of the folder. The project path is merely a
    // name at this point; the benchmarks write the file.
    Setup() { buildCard(document, dir.path() + u'/'); }
};

// Builds the card once, on first use, and shares it between both benchmarks, so drawing layers and
// writing pictures stay outside the timed loops.
Setup &setup()
{
    static Setup s;
    return s;
}

// Saves the same document to the same path each time, so after the first save an existing file is
// being replaced.
void BM_SaveProject(benchmark::State &state)
{
    Setup &s = setup();
    TSaveOptions options;
    for (auto _ : state) {
        const TSaveResult saved = SaveMyCardXML(s.project, s.document, options);
        if (!saved.written)
            state.SkipWithError(qPrintable(saved.error));
    }
    // buildCard adds 10 + 6 + 5 + 5 + 4 = 30 layers. The size is read after the loop, from the
    // last file saved.
    state.counters["layers"] = s.document.Imaga().Layers().Count();
    state.counters["file_mb"] = double(QFileInfo(s.project).size()) / (1024 * 1024);
}

void BM_OpenProject(benchmark::State &state)
{
    Setup &s = setup();
    // Writes the project here so that opening also works when a filter leaves out the save
    // benchmark; it happens before timing starts.
    SaveMyCardXML(s.project, s.document, TSaveOptions{});
    // The options keep a plain pointer to this manager, so it has to live until the last open is
    // done.
    TTempManager temp(s.dir.path());
    TLoadOptions options;
    options.tempManager = &temp;
    // One document for every open, as the editor window keeps its own: opening replaces its card (and
    // frees the card it held), but making a new blank document is no part of it.
    TCardDocument opened;
    for (auto _ : state) {
        const TLoadResult loaded = LoadProjectFile(s.project, opened, options);
        if (!loaded.ok)
            state.SkipWithError(qPrintable(loaded.error));
        benchmark::DoNotOptimize(opened.Imaga().Layers().Count());
        // The clock is stopped while the manager's files are cleared, so clean-up between opens
        // does not count as opening time.
        state.PauseTiming();
        temp.ClearFiles();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);
