// SPDX-License-Identifier: GPL-3.0-or-later
// Contact-field figures on a 600-dpi card in a large window: from a key pressed in a contact field to
// the side view repainted with the new text, and applying the design dialog's fonts and colours.
//
// The text timer's rest (250 ms after the last key) is left out: each key's change is applied at once
// by running the timer's work, so the figure is what the program does, not how long it waits.
#include "app/mainwindow.h"
#include "benchwindow.h"
#include "base/programfolders.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "editor/sideview.h"
#include "panels/contactpanel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

using namespace vellumo;

namespace {

using bench::PaintCounter;
using bench::Percentile;

// CPU time of this thread, milliseconds: the figure that a machine busy with other work does not inflate.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// A large editor window holding the blank business card with its eleven contact texts.
std::unique_ptr<MainWindow> MakeWindow(const QTemporaryDir &dir)
{
    auto window = bench::MakeBenchWindow(dir);
    // The blank business card with its eleven contact texts, as a new card starts.
    const QString copy = dir.filePath(QStringLiteral("blank.prgi"));
    QFile::copy(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi"), copy);
    window->LoadProj(copy);
    bench::Settle();
    window->FaceView()->AdaptiveFit();
    bench::Settle();
    return window;
}

void SendKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Types 120 keys (letters, then erasing them) into the company field; each is measured from the key
// event to the end of the repaint of the side.
void BM_ContactKeystroke(benchmark::State &state)
{
    QTemporaryDir dir;
    auto window = MakeWindow(dir);
    TContactPanel *panel = window->ContactPanel();
    QLineEdit *company = panel->Field(0);
    company->setFocus();
    company->end(false);
    TSideView *view = window->FaceView();
    PaintCounter paints;
    view->viewport()->installEventFilter(&paints);
    const int stepsBefore = window->HistoryManager()->StepCount();

    std::vector<double> keys;
    std::vector<double> cpu;
    const QString letters = QStringLiteral("абвгдежзиклмнопрстуфхцчшщэюя");
    for (auto _ : state) {
        for (int i = 0; i < 120; ++i) {
            const bool typing = (i / 20) % 2 == 0;
            const QString letter = letters.mid(i % letters.size(), 1);
            const double c0 = ThreadCpuMs();
            const auto t0 = std::chrono::steady_clock::now();
            if (typing)
                SendKey(company, Qt::Key_A, letter);
            else
                SendKey(company, Qt::Key_Backspace, QString());
            panel->FlushTyping();
            QApplication::processEvents();
            const auto t1 = std::chrono::steady_clock::now();
            keys.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            cpu.push_back(ThreadCpuMs() - c0);
        }
    }
    const auto *text = dynamic_cast<const TTextLayer *>(window->Imaga()->Layers().FindByTag(10));
    state.counters["text_w_px"] = text ? text->Location().width() : 0;
    state.counters["scale"] = view->Scale();
    state.counters["paints"] = paints.count;
    state.counters["records"] = window->HistoryManager()->StepCount() - stepsBefore;
    state.counters["key_median_ms"] = Percentile(keys, 0.5);
    state.counters["key_p95_ms"] = Percentile(keys, 0.95);
    state.counters["key_cpu_median_ms"] = Percentile(cpu, 0.5);
    window->setProjectModified(false);
}
BENCHMARK(BM_ContactKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

// The design dialog's choice applied to the eleven contact texts and the background, with the repaint.
void BM_ApplyDesign(benchmark::State &state)
{
    QTemporaryDir dir;
    auto window = MakeWindow(dir);
    TCardEditor::TDesignStyle styles[2];
    styles[0].mainFont = styles[0].otherFont = QStringLiteral("DejaVu Sans");
    styles[1].mainFont = styles[1].otherFont = QStringLiteral("DejaVu Serif");
    styles[1].applyBackground = true;
    styles[1].background = 0xC0E0F0;
    std::vector<double> runs;
    std::vector<double> cpu;
    int i = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        window->Editor().ApplyDesign(0, styles[i++ % 2]);
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpu.push_back(ThreadCpuMs() - c0);
    }
    state.counters["apply_median_ms"] = Percentile(runs, 0.5);
    state.counters["apply_cpu_median_ms"] = Percentile(cpu, 0.5);
    window->setProjectModified(false);
}
BENCHMARK(BM_ApplyDesign)->Iterations(20)->Unit(benchmark::kMillisecond);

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
