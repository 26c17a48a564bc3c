// SPDX-License-Identifier: GPL-3.0-or-later
// Background tab figures: the time from a change of the two-colour style (and of the one colour) in the
// "Фон" tab to the repainted side view, for a 90 x 50 mm card at 600 dpi in a large window.
#include "app/mainwindow.h"
#include "benchwindow.h"
#include "card/pagebc.h"
#include "editor/sideview.h"
#include "panels/backgroundpanel.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace vellumo;

namespace {

using bench::PaintCounter;
using bench::Percentile;

struct Window
{
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    TBackgroundPanel *panel = nullptr;
    TSideView *view = nullptr;

    Window()
    {
        window = bench::MakeBenchWindow(dir);
        panel = window->findChild<TBackgroundPanel *>(QStringLiteral("tabBackground"));
        view = window->FaceView();
        view->AdaptiveFit();
        QApplication::processEvents();
    }
    ~Window() { window->setProjectModified(false); }
};

// Every step picks the next of the twelve two-colour styles: the side is repainted at 600 dpi, the
// history records the step and the view draws it.
void BM_TwoColourStyleToView(benchmark::State &state)
{
    Window w;
    w.panel->ChooseColor(TBackgroundPanel::Swatch::First, QColor(30, 60, 160));
    w.panel->ChooseColor(TBackgroundPanel::Swatch::Second, QColor(240, 200, 40));
    auto *styles = w.panel->findChild<QComboBox *>(QStringLiteral("vbTwoKind"));
    PaintCounter paints;
    w.view->viewport()->installEventFilter(&paints);
    QApplication::processEvents();

    std::vector<double> steps;
    int style = 0;
    for (auto _ : state) {
        style = (style + 1) % styles->count();
        const auto t0 = std::chrono::steady_clock::now();
        styles->setCurrentIndex(style);
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        steps.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    state.counters["canvas_w"] = w.window->Imaga()->CanvasSize().width();
    state.counters["paints"] = paints.count;
    state.counters["step_median_ms"] = Percentile(steps, 0.5);
    state.counters["step_p95_ms"] = Percentile(steps, 0.95);
}
BENCHMARK(BM_TwoColourStyleToView)->Iterations(60)->Unit(benchmark::kMillisecond);

// Every step switches between one colour and two colours with the fill radios.
void BM_FillKindToView(benchmark::State &state)
{
    Window w;
    auto *solid = w.panel->findChild<QRadioButton *>(QStringLiteral("vbSolid"));
    auto *two = w.panel->findChild<QRadioButton *>(QStringLiteral("vbTwoColor"));
    std::vector<double> steps;
    bool toTwo = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        (toTwo ? two : solid)->click();
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        steps.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        toTwo = !toTwo;
    }
    state.counters["step_median_ms"] = Percentile(steps, 0.5);
    state.counters["step_p95_ms"] = Percentile(steps, 0.95);
}
BENCHMARK(BM_FillKindToView)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
