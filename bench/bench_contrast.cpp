// SPDX-License-Identifier: GPL-3.0-or-later
// The brightness and contrast window: one preview step (a slider moved, the preview timer's work) on a
// 90 x 50 mm card at 600 dpi whose background is the user's own photo, first on the side alone, then
// until the editor's side view has drawn it. Besides wall time each benchmark reports the CPU time of
// the whole process per step (getrusage: user + system), which a shared machine disturbs less.
#include "base/appsettings.h"
#include "benchphoto.h"
#include "benchwindow.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "pictures/formcontrast.h"
#include "editing/cardeditor.h"
#include "editor/sideview.h"

#include <QApplication>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace vellumo;

namespace {

double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The photo: 2400 x 1350 pixels, a little more than the 600-dpi canvas of the card.
const QString &Photo()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        bench::MakePhoto(2400, 1350).save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

void UsePhoto(TCardEditor &editor)
{
    editor.ChangeBackground(0, 0, [](TCardInfo &card, TBCBackground &bg) {
        card.BGType = bgPicture;
        bg.FillMode = bgPicture;
        card.BGPictureUser = Photo();
        bg.PictureUser = Photo();
    });
}

// Moves the brightness slider to the other of two values and runs the preview the timer would run.
void Step(TFormContrast &dialog, QSlider *slider)
{
    slider->setValue(slider->value() == 30 ? 70 : 30);
    dialog.FlushPreview();
}

// The side alone: the background repainted with the new values.
void BM_ContrastPreviewStep(benchmark::State &state)
{
    TCardDocument doc;
    TCardEditor editor(doc);
    editor.NewHistory();
    UsePhoto(editor);
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    TFormContrast dialog(editor, 0, &settings);
    auto *slider = dialog.findChild<QSlider *>(QStringLiteral("tbBrightness"));
    // The first preview decodes the photo; the steps after it work on the kept copy.
    dialog.FlushPreview();
    const double cpu0 = ProcessCpuMs();
    for (auto _ : state) {
        Step(dialog, slider);
        benchmark::DoNotOptimize(doc.Imaga().Canvas().constBits());
    }
    state.counters["cpu_ms_per_step"] = (ProcessCpuMs() - cpu0) / double(state.iterations());
    state.counters["canvas_w"] = doc.Imaga().CanvasSize().width();
    state.counters["canvas_h"] = doc.Imaga().CanvasSize().height();
    dialog.Cancel();
}
BENCHMARK(BM_ContrastPreviewStep)->Iterations(40)->Unit(benchmark::kMillisecond);

// In the editor window: the step until the side view has drawn the new look.
void BM_ContrastPreviewToView(benchmark::State &state)
{
    QTemporaryDir dir;
    auto window = bench::MakeBenchWindow(dir);
    TCardEditor &editor = window->Editor();
    UsePhoto(editor);
    window->FaceView()->AdaptiveFit();
    bench::Settle();
    AppSettings settings(dir.filePath(QStringLiteral("contrast.ini")));
    TFormContrast dialog(editor, 0, &settings);
    auto *slider = dialog.findChild<QSlider *>(QStringLiteral("tbBrightness"));
    dialog.FlushPreview();
    bench::Settle();
    const double cpu0 = ProcessCpuMs();
    for (auto _ : state) {
        Step(dialog, slider);
        QApplication::processEvents();
    }
    state.counters["cpu_ms_per_step"] = (ProcessCpuMs() - cpu0) / double(state.iterations());
    dialog.Cancel();
    window->setProjectModified(false);
}
BENCHMARK(BM_ContrastPreviewToView)->Iterations(40)->Unit(benchmark::kMillisecond);

// A drag of the brightness slider as a user makes it, one value every 16 ms (a mouse move per frame):
// each move timed until the editor's side view has drawn the new look, timers and all.
void BM_ContrastDragToView(benchmark::State &state)
{
    QTemporaryDir dir;
    auto window = bench::MakeBenchWindow(dir);
    TCardEditor &editor = window->Editor();
    UsePhoto(editor);
    window->FaceView()->AdaptiveFit();
    bench::PaintCounter paints;
    window->FaceView()->viewport()->installEventFilter(&paints);
    bench::Settle();
    AppSettings settings(dir.filePath(QStringLiteral("drag.ini")));
    TFormContrast dialog(editor, 0, &settings);
    auto *slider = dialog.findChild<QSlider *>(QStringLiteral("tbBrightness"));
    dialog.FlushPreview();
    bench::Settle();
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t0) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    std::vector<double> moves;
    const int steps0 = editor.History().StepCount();
    for (auto _ : state) {
        slider->setSliderDown(true);
        for (int i = 0; i < 30; ++i) {
            const int before = paints.count;
            const auto t0 = Clock::now();
            slider->setValue(20 + (i % 15) * 4);
            while (paints.count == before && since(t0) < 2000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            moves.push_back(since(t0));
            while (since(t0) < 16)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        slider->setSliderDown(false);
    }
    state.counters["move_median_ms"] = bench::Percentile(moves, 0.5);
    state.counters["move_p95_ms"] = bench::Percentile(moves, 0.95);
    state.counters["move_max_ms"] = bench::Percentile(moves, 1.0);
    // The previews record nothing.
    state.counters["records"] = editor.History().StepCount() - steps0;
    dialog.Cancel();
    window->setProjectModified(false);
}
BENCHMARK(BM_ContrastDragToView)->Iterations(3)->Unit(benchmark::kMillisecond);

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
