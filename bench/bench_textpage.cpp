// SPDX-License-Identifier: GPL-3.0-or-later
// Text page figures: from a property change on the page to the repainted side view of a 600-dpi card in
// a large window, for a step of the rotation bar on a two-line text and for a step of the size field.
// The apply timer's deliberate wait (it gathers a burst of changes) is not counted: each step is timed
// from the moment the apply runs to the end of the repaint. The typing figures are the other way round:
// from the key to the first repaint of the side view that shows it, timers and all, as a user sees it.
#include "app/mainwindow.h"
#include "benchwindow.h"
#include "card/textlayer.h"
#include "editing/cardeditor.h"
#include "editor/sideview.h"
#include "panels/kdspinedit.h"
#include "panels/textpage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStandardPaths>
#include <QStyleOptionSlider>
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

// An editor window with a selected two-line text of 120 pixels on a 600-dpi card.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    TTextPage *page = nullptr;
    TTextLayer *text = nullptr;
    PaintCounter paints;

    Fixture()
    {
        window = bench::MakeBenchWindow(dir);
        window->FaceView()->AdaptiveFit();
        window->FaceView()->viewport()->installEventFilter(&paints);
        window->sbAddTextClick();
        text = dynamic_cast<TTextLayer *>(window->FSelection());
        page = window->findChild<TTextPage *>();
        TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
        p.text = QStringLiteral("Визитная карточка\nOrvane Studio");
        p.fontHeight = 120;
        window->Editor().ApplyTextProperties(text, p, true);
        page->SetTextFields();
        QApplication::processEvents();
    }
    ~Fixture() { window->setProjectModified(false); }

    // Runs the pending apply and the repaint it asks for; milliseconds.
    double ApplyAndPaint()
    {
        const auto t0 = std::chrono::steady_clock::now();
        page->Flush();
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
};

void SendMouse(QWidget *w, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

QPoint HandleCentre(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// The rotation bar dragged over 120 steps, each one pixel, as a user turns a text.
void BM_RotationBarStep(benchmark::State &state)
{
    Fixture f;
    auto *bar = f.window->findChild<QSlider *>(QStringLiteral("TextRotateBar"));
    std::vector<double> steps;
    for (auto _ : state) {
        const QPoint start = HandleCentre(bar);
        SendMouse(bar, QEvent::MouseButtonPress, start);
        for (int i = 1; i <= 120; ++i) {
            SendMouse(bar, QEvent::MouseMove, start + QPoint((i % 60) - 30, 0));
            steps.push_back(f.ApplyAndPaint());
        }
        SendMouse(bar, QEvent::MouseButtonRelease, start);
        f.ApplyAndPaint();
    }
    state.counters["step_median_ms"] = Percentile(steps, 0.5);
    state.counters["step_p95_ms"] = Percentile(steps, 0.95);
    state.counters["paints"] = f.paints.count;
    state.counters["bitmap_w"] = f.text->Bitmap().width();
    state.counters["bitmap_h"] = f.text->Bitmap().height();
}
BENCHMARK(BM_RotationBarStep)->Iterations(3)->Unit(benchmark::kMillisecond);

// The size field stepped up and down by its buttons' keys, 120 steps.
void BM_FontSizeStep(benchmark::State &state)
{
    Fixture f;
    auto *size = f.window->findChild<TsKdSpinEdit *>(QStringLiteral("TextSizeEdit"));
    std::vector<double> steps;
    for (auto _ : state) {
        for (int i = 0; i < 120; ++i) {
            size->stepBy((i / 10) % 2 == 0 ? 1 : -1);
            steps.push_back(f.ApplyAndPaint());
        }
    }
    state.counters["step_median_ms"] = Percentile(steps, 0.5);
    state.counters["step_p95_ms"] = Percentile(steps, 0.95);
    state.counters["paints"] = f.paints.count;
    state.counters["font_height"] = f.text->Text().FontHeight();
}
BENCHMARK(BM_FontSizeStep)->Iterations(3)->Unit(benchmark::kMillisecond);

// Milliseconds from now until the view has painted once more (at most `limit`), the event loop running.
double UntilPainted(PaintCounter &paints, double limit = 2000)
{
    const int before = paints.count;
    const auto t0 = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (paints.count == before && elapsed < limit) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    return elapsed;
}

// Typing a three-word Russian name into the text box, key by key, 60 ms apart as a quick typist types:
// each key timed until the side view has drawn it. The history gets one record per word, written when
// the typing pauses.
void BM_MemoKeyToView(benchmark::State &state)
{
    Fixture f;
    auto *memo = f.window->findChild<QPlainTextEdit *>(QStringLiteral("TextMemo"));
    memo->setFocus();
    std::vector<double> keys;
    int records = 0;
    const QStringList words{QStringLiteral(" Ёлкина"), QStringLiteral(" Дарья"), QStringLiteral(" Юрьевна")};
    for (auto _ : state) {
        memo->moveCursor(QTextCursor::End);
        const int steps0 = f.window->Editor().History().StepCount();
        for (const QString &word : words) {
            for (QChar c : word) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(memo, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(memo, &release);
                const double shown = UntilPainted(f.paints);
                keys.push_back(shown);
                // The rest of the 60 ms between keys.
                const auto t0 = std::chrono::steady_clock::now();
                while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() <
                       std::max(0.0, 60 - shown))
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            // The pause after the word: its record is written.
            f.page->Flush();
            QApplication::processEvents();
        }
        records += f.window->Editor().History().StepCount() - steps0;
    }
    state.counters["key_median_ms"] = Percentile(keys, 0.5);
    state.counters["key_p95_ms"] = Percentile(keys, 0.95);
    state.counters["key_max_ms"] = Percentile(keys, 1.0);
    state.counters["records_per_run"] = double(records) / double(state.iterations());
}
BENCHMARK(BM_MemoKeyToView)->Iterations(3)->Unit(benchmark::kMillisecond);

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
