// SPDX-License-Identifier: GPL-3.0-or-later
// The picture catalogues: the logo catalogue on a folder of 100 SVG logos and the background catalogue
// on 60 pictures of the shipped size, from making the window until the first thumbnails show, and until
// all of them are in.
#include "pictures/galleries.h"
#include "pictures/gallery.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

// A program folder with 100 logos in one category and 60 background pictures of 2400 x 1334 (the size
// of the shipped ones) listed in three categories, and a user folder.
struct Library
{
    // Owns both folders below and deletes them with their contents when the library is destroyed.
    QTemporaryDir dir;
    QString program;
    QString user;

    Library()
    {
        // Both paths end in a slash, because file and folder names are appended to them directly.
        program = dir.path() + QStringLiteral("/program/");
        user = dir.path() + QStringLiteral("/user/");
        const QString logos = program + QStringLiteral("Data/Logo/Sport/");
        QDir().mkpath(logos);
        for (int i = 0; i < 100; ++i) {
            // Pads the number to three digits, giving logo000.svg to logo099.svg, so order by name
            // is also order by number.
            QFile svg(logos + QStringLiteral("logo%1.svg").arg(i, 3, 10, QLatin1Char('0')));
            svg.open(QIODevice::WriteOnly);
            // The first arg fills both places marked %1, the hue and the rotation, and the second
            // fills %2, the square's x. For i = 50 these are 150 and 90. The percent signs after
            // 70 and 50 have no digit behind them, so arg leaves them alone.
            svg.write(QStringLiteral(
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"240\" "
                          "viewBox=\"0 0 240 240\"><defs><linearGradient id=\"g\"><stop offset=\"0\" "
                          "stop-color=\"hsl(%1,70%,50%)\"/><stop offset=\"1\" stop-color=\"#fff\"/>"
                          "</linearGradient></defs><circle cx=\"120\" cy=\"120\" r=\"100\" fill=\"url(#g)\"/>"
                          "<path d=\"M40 200 C 80 40, 160 40, 200 200 Z\" fill=\"none\" stroke=\"#123\" "
                          "stroke-width=\"8\"/><rect x=\"%2\" y=\"60\" width=\"40\" height=\"40\" "
                          "transform=\"rotate(%1 120 120)\"/></svg>")
                          .arg(i * 3 % 360)
                          .arg(40 + i)
                          .toUtf8());
        }
        const QString pictures = program + QStringLiteral("Data/Images/Pictures/");
        QDir().mkpath(pictures);
        QDir().mkpath(user);
        QImage picture(2400, 1334, QImage::Format_RGB32);
        // The list opens with the UTF-8 byte order mark.
        QByteArray list("\xEF\xBB\xBF");
        for (int i = 0; i < 60; ++i) {
            // Filling covers the former picture completely, so one image serves for the 60 files.
            // The hue runs from 0 to 354.
            picture.fill(QColor::fromHsv(i * 6, 120, 220));
            // The painter is a temporary that ends with this statement, so drawing is finished
            // before the image is saved. The second hue is 90 degrees on and wraps: i = 50 gives
            // 390, hence 30.
            QPainter(&picture).fillRect(200, 200, 800 + i * 10, 600,
                                        QColor::fromHsv((i * 6 + 90) % 360, 200, 120));
            const QString name = QStringLiteral("bg-%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            picture.save(pictures + name, "jpg", 90);
            // The remainder spreads the pictures over categories 0 to 2, 20 in each; i = 4 gives
            // "Category 1=bg-04.jpg".
            list += QStringLiteral("Category %1=%2\r\n").arg(i % 3).arg(name).toUtf8();
        }
        // The list goes into the user folder although the pictures it names are in the program
        // folder, so the background catalogue needs both paths.
        QFile file(user + QStringLiteral("BGImages.dat"));
        file.open(QIODevice::WriteOnly);
        file.write(list);
    }
};

// Builds the library on the first call and hands out the same one afterwards. Callers fetch it
// before their timed loop, which keeps writing the files out of the figures, also when the
// benchmark library runs a function several times to settle its iteration count.
Library &Shared()
{
    static Library library;
    return library;
}

// Runs events until the view shows `count` thumbnails or has nothing more to decode.
void WaitFor(TThumbnailView *view, int count)
{
    // The second condition ends the wait when fewer than count thumbnails can be had, which would
    // otherwise loop forever. With nothing pending, processEvents returns at once, so this polls,
    // and the polling adds to the measured CPU time.
    while (view->count() < count && view->Loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The window is made and destroyed inside the loop, so the time covers both as well as the wait
// for one thumbnail.
void BM_LogoGallery100SvgFirst(benchmark::State &state)
{
    Library &library = Shared();
    for (auto _ : state) {
        TVisLogos gallery(library.program);
        WaitFor(gallery.Thumbnails(), 1);
        benchmark::DoNotOptimize(gallery.Thumbnails()->count());
    }
}
// Process CPU time takes in work done on other threads, and real time decides how many iterations
// are run.
BENCHMARK(BM_LogoGallery100SvgFirst)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_LogoGallery100SvgAll(benchmark::State &state)
{
    Library &library = Shared();
    for (auto _ : state) {
        TVisLogos gallery(library.program);
        WaitFor(gallery.Thumbnails(), 100);
        // Read inside the loop because the gallery is gone after it. A figure below 100 means
        // loading ended early.
        state.counters["shown"] = gallery.Thumbnails()->count();
    }
}
BENCHMARK(BM_LogoGallery100SvgAll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BackgroundGallery60First(benchmark::State &state)
{
    Library &library = Shared();
    for (auto _ : state) {
        TFormBGImages gallery(library.program, library.user);
        WaitFor(gallery.Thumbnails(), 1);
        benchmark::DoNotOptimize(gallery.Thumbnails()->count());
    }
}
BENCHMARK(BM_BackgroundGallery60First)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BackgroundGallery60All(benchmark::State &state)
{
    Library &library = Shared();
    for (auto _ : state) {
        TFormBGImages gallery(library.program, library.user);
        WaitFor(gallery.Thumbnails(), 60);
        // As with the logos, a figure below 60 shows that the wait ended because nothing was left
        // to load.
        state.counters["shown"] = gallery.Thumbnails()->count();
    }
}
BENCHMARK(BM_BackgroundGallery60All)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Runs after QApplication has taken its own options out of argc and argv, leaving the
    // benchmark flags to be read here.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
