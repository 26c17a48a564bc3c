// SPDX-License-Identifier: GPL-3.0-or-later
// The template browser: opening it on a category of 250 templates until the first thumbnails show, and
// a keyword search over 1,000 templates.
#include "templates/vistemps.h"
#include "templates/cardkeywords.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vellumo;

namespace {

// A program folder with one category of 250 templates (previews 1050 x 583, the size the library's
// previews are drawn at before they are scaled) and 1,000 keyword lines.
struct Library
{
    QTemporaryDir dir;
    QString program;
    QString user;

    Library()
    {
        program = dir.path() + QStringLiteral("/program/");
        user = dir.path() + QStringLiteral("/user/");
        const QString folder = program + QStringLiteral("Data/Templates/Flowers/");
        QDir().mkpath(folder + QStringLiteral("Vertical"));
        QDir().mkpath(program + QStringLiteral("Data/Templates/Z-Custom"));
        QImage preview(1050, 583, QImage::Format_RGB32);
        QByteArray keywords;
        for (int i = 0; i < 1000; ++i) {
            const QString base = folder + QString::number(i);
            if (i < 250) {
                preview.fill(QColor::fromHsv(i % 360, 120, 220));
                QPainter(&preview).fillRect(100, 100, 400 + i, 200, Qt::darkBlue);
                preview.save(base + QStringLiteral(".jpg"), "jpg", 90);
                QFile(base + QStringLiteral(".prgi")).open(QIODevice::WriteOnly);
            }
            keywords += "\\Data\\Templates\\Flowers\\" + QByteArray::number(i) +
                        ".prgi=цветы розы flowers roses garden keyword" + QByteArray::number(i % 50) + "\n";
        }
        QFile file(program + QStringLiteral("Data/Keywords.dat"));
        file.open(QIODevice::WriteOnly);
        file.write(keywords);
    }
};

Library &Shared()
{
    static Library library;
    return library;
}

// From making the browser (the first category shown) until the first row's preview is decoded and shown.
void BM_OpenCategoryOf250(benchmark::State &state)
{
    Library &library = Shared();
    TCardKeywords keywords(library.program, library.user);
    for (auto _ : state) {
        TVisTemps browser(library.program, library.user, &keywords);
        bool first = false;
        QObject::connect(browser.View()->model(), &QAbstractItemModel::dataChanged, &browser,
                         [&first] { first = true; });
        while (!first && !browser.ThumbnailsLoaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        benchmark::DoNotOptimize(browser.Shown().size());
    }
}
BENCHMARK(BM_OpenCategoryOf250)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One keyword search over 1,000 templates, 250 of which have previews.
void BM_KeywordSearch1000(benchmark::State &state)
{
    Library &library = Shared();
    TCardKeywords keywords(library.program, library.user);
    for (auto _ : state) {
        const QStringList found = keywords.FillPathesKeywordExist(QStringLiteral("розы garden"), 0);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(BM_KeywordSearch1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
