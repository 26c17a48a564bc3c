// SPDX-License-Identifier: GPL-3.0-or-later
// Card sides: switching between the face and the reverse of a 600-dpi card in a large window, from the
// click to the end of the repaint, the side left's thumbnail included; and creating a reverse as a copy.
#include "app/mainwindow.h"
#include "benchwindow.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "editor/sideview.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace vellumo;

namespace {

using bench::Percentile;

// A large editor window with a 90 x 50 mm card at 600 dpi: a red face with ten texts, five rectangles and
// five ovals.
std::unique_ptr<MainWindow> MakeWindow(QTemporaryDir &dir)
{
    auto window = bench::MakeBenchWindow(dir);
    window->Document().NewBlankCard(90, 50);
    window->Editor().NewHistory();
    TCardEditor &editor = window->Editor();
    editor.ChangeBackground(0, 0, [](TCardInfo &card, TBCBackground &background) {
        card.BGType = bgTwoColors;
        card.BGStyle = 7;
        card.BGColor1 = 0x0000FF;
        card.BGColor2 = 0xFFFF00;
        background.Color1 = 0x0000FF;
        background.Color2 = 0xFFFF00;
    });
    for (int i = 0; i < 10; ++i) {
        if (auto added = editor.AddText(0, QPointF(600 + i * 40, 150 + i * 90)))
            editor.ChangeLayer(added.layer, [i](TBitmapLayer &layer) {
                auto &text = static_cast<TTextLayer &>(layer);
                text.setOriginalText(QStringLiteral("Строка текста номер %1").arg(i));
                text.RepaintText();
            });
    }
    for (int i = 0; i < 5; ++i) {
        editor.AddRectangle(0, QPointF(400 + i * 150, 500 + i * 40));
        editor.AddOval(0, QPointF(1300 + i * 60, 300 + i * 80));
    }
    bench::Settle();
    return window;
}

// One click on the other side's caption, measured to the end of the repaint; the side left's thumbnail is
// drawn on the way.
void BM_SwitchSide(benchmark::State &state)
{
    QTemporaryDir dir;
    auto window = MakeWindow(dir);
    window->Editor().CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace);
    window->FaceView()->AdaptiveFit();
    window->ShownView()->AdaptiveFit();
    bench::Settle();

    std::vector<double> switches;
    for (auto _ : state) {
        for (int page : {0, 1}) {
            const auto t0 = std::chrono::steady_clock::now();
            window->ShowSide(page);
            QApplication::processEvents();
            const auto t1 = std::chrono::steady_clock::now();
            switches.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    state.counters["canvas_w"] = window->Imaga()->CanvasSize().width();
    state.counters["canvas_h"] = window->Imaga()->CanvasSize().height();
    state.counters["switches"] = double(switches.size());
    state.counters["switch_median_ms"] = Percentile(switches, 0.5);
    state.counters["switch_p95_ms"] = Percentile(switches, 0.95);
    window->setProjectModified(false);
}
BENCHMARK(BM_SwitchSide)->Iterations(50)->Unit(benchmark::kMillisecond);

// Creating the reverse as a copy of the face, then deleting it again (both recorded).
void BM_CreateCopyOfFace(benchmark::State &state)
{
    QTemporaryDir dir;
    auto window = MakeWindow(dir);
    std::vector<double> creates;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        window->Editor().CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace);
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        creates.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        window->Editor().DeleteCardBack();
        QApplication::processEvents();
    }
    state.counters["create_median_ms"] = Percentile(creates, 0.5);
    window->setProjectModified(false);
}
BENCHMARK(BM_CreateCopyOfFace)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
