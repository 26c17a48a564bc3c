// SPDX-License-Identifier: GPL-3.0-or-later
// Editor figures: dragging a text over a 600-dpi card in a large window, including the repaint, and the
// cost and memory of whole-card history records.
#include "app/mainwindow.h"
#include "benchwindow.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "editor/sideview.h"
#include "history/cardrecorder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace vellumo;

namespace {

using bench::PaintCounter;
using bench::Percentile;

// Builds one synthetic mouse event and delivers it with sendEvent, which runs the target's
// handlers before it returns. A repaint that those handlers request with update() is merely
// queued, so the caller has to run the event loop to see it. pos is in the target's own
// coordinates, and the global position is derived from it.
void SendMouse(QWidget *target, QEvent::Type type, QPointF pos)
{
    // button names the button that caused the event and buttons the state after it. A move
    // therefore has no cause but still reports the left button held, or it would not count as a
    // drag, while a release names the left button and reports nothing held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// One drag of 300 mouse steps; every step is measured from the mouse event to the end of the repaint.
void BM_DragText(benchmark::State &state)
{
    // Declared before the window, so the folder with its settings and data is removed after the
    // window has been destroyed.
    QTemporaryDir dir;
    TMainWindowOptions options;
    options.showStartWindow = false;
    options.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    options.userDataFolder = dir.filePath(QStringLiteral("data/"));
    options.registerFileType = false;
    MainWindow window(options);
    window.setMessageHandler([](const QString &) {});
    window.show();
    // Handled events can post further ones, so a fixed number of rounds is run instead of a single
    // pass.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // The first activation sizes the window from the settings; the figures are for a large window.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1600, 1000);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    TSideView *view = window.FaceView();
    PaintCounter paints;
    // A scroll area's paint events go to its viewport, so the filter sits there and not on the
    // view. Counting starts before the view is fitted and the text added, so the "paints" figure
    // can include repaints from the set-up.
    view->viewport()->installEventFilter(&paints);
    view->AdaptiveFit();
    window.sbAddTextClick();
    // Relies on the click above leaving the new text selected, since the layer is reached through
    // the selection.
    auto *text = dynamic_cast<TTextLayer *>(view->FSelection());
    text->setOriginalText(QStringLiteral("Визитная карточка"));
    text->Text().setFontHeight(160);
    text->RepaintText();
    QApplication::processEvents();

    // Gathers the steps of the whole run, 3 drags of 300 moves or 900 samples, so the percentiles
    // are not taken per drag.
    std::vector<double> steps;
    for (auto _ : state) {
        // Worked out afresh for each drag, because the drag before may have moved the text and the
        // press has to land on it. The layer's location is in canvas units and the mouse needs
        // view pixels.
        const QPointF start = view->CanvasToView(text->Location().center());
        SendMouse(view->viewport(), QEvent::MouseButtonPress, start);
        QApplication::processEvents();
        for (int i = 1; i <= 300; ++i) {
            // Sweeps x from -148 to +148 in steps of 2, then jumps back to -150 at i = 150, while
            // y cycles from -30 to +29. At i = 1 the offset is (-148, -29), at i = 150 it is
            // (-150, 0).
            const QPointF at = start + QPointF((i % 150) * 2.0 - 150, (i % 60) - 30);
            const auto t0 = std::chrono::steady_clock::now();
            SendMouse(view->viewport(), QEvent::MouseMove, at);
            // Inside the timed span on purpose: the move merely queues its repaint, and this call
            // carries it out.
            QApplication::processEvents();
            const auto t1 = std::chrono::steady_clock::now();
            steps.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        // The release comes at the press point, not at the last move's offset of (-150, -30).
        SendMouse(view->viewport(), QEvent::MouseButtonRelease, start);
        QApplication::processEvents();
    }
    state.counters["scale"] = view->Scale();
    state.counters["viewport_w"] = view->viewport()->width();
    state.counters["viewport_h"] = view->viewport()->height();
    state.counters["paints"] = paints.count;
    state.counters["step_median_ms"] = Percentile(steps, 0.5);
    state.counters["step_p95_ms"] = Percentile(steps, 0.95);
    // Clears the changed mark before the window goes out of scope.
    window.setProjectModified(false);
}
// The reported time is that of a whole drag with its press and release; the cost of one step is in
// the counters.
BENCHMARK(BM_DragText)->Iterations(3)->Unit(benchmark::kMillisecond);

// A one-sided 90 x 50 card at 600 dpi with 10 texts, 10 pictures (one photo file) and 10 rectangles.
class BenchCard : public TCardRecorder
{
public:
    TPageBC face;
    TCardInfo info;
    // Mutable because the const Geometry() hands out a non-const pointer to it.
    mutable CardGeometry geometry;
    QTemporaryDir dir;

    BenchCard()
    {
        CreateNewProject(face, geometry);
        for (int i = 0; i < 10; ++i) {
            auto *text = face.Layers().Create<TTextLayer>();
            // Tags run from 21 to 30. The undo benchmark looks up 25, the text made at i = 4, so a
            // change here must keep that tag.
            text->setTag(21 + i);
            text->setOriginalText(QStringLiteral("Строка текста номер %1").arg(i));
            text->Text().setFontHeight(60);
            text->setLocation(QRectF(50, 50 + i * 90, 1, 1));
            text->RepaintText();
        }
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(10, 100, 200));
        const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
        photo.save(photoPath);
        TPictureSources sources;
        for (int i = 0; i < 10; ++i) {
            auto *picture = face.Layers().Create<TPicturesLayer>();
            // Tags run from 301 to 310; the record benchmark moves 305, the picture made at i = 4.
            picture->setTag(301 + i);
            picture->Image = photoPath;
            picture->setLocation(QRectF(1000 + i * 20, 100 + i * 30, 400, 300));
            picture->RebuildBitmap(sources);
            auto *rect = face.Layers().Create<TShapesRectangle>();
            rect->setTag(901 + i);
            rect->setFillColor(0xFF336699);
            rect->setLocation(QRectF(200 + i * 40, 600 + i * 20, 300, 200));
        }
    }
    // Page 0 is the face and other pages give null, which is how this card reports that it has no
    // reverse. The casts are needed because the const overrides return pointers through which the
    // card can be changed.
    TPageBC *Side(int page) const override { return page == 0 ? const_cast<TPageBC *>(&face) : nullptr; }
    TCardInfo *Info(int) const override { return const_cast<TCardInfo *>(&info); }
    CardGeometry *Geometry() const override { return &geometry; }
    // There is no window to switch and no second side to build, so these overrides do nothing.
    void ShowPage(int) override {}
    void CreateReverse(const QString &) override {}
    void DeleteReverse() override {}
    void ReplaceFaceByReverse() override {}
    void RecreateBothSides(const QString &) override {}
    void Deselect() override {}
};

// Shifts one picture and records the step, over and over, with the shift inside the timed span.
// The history is kept for the whole run, so its size can be read afterwards.
void BM_HistoryNewRecord(benchmark::State &state)
{
    BenchCard card;
    THistoryManager history(card);
    TBitmapLayer *moved = card.face.Layers().FindByTag(305);
    for (auto _ : state) {
        // One unit further each time, so the card differs from the state recorded before.
        moved->setLocation(moved->Location().translated(1, 0));
        history.NewRecord(asLayerChange, 305, 0);
    }
    // A QString's size counts 16-bit units, so a record of 1,000 units adds 2,000 bytes. Spare
    // capacity is not included.
    qint64 bytes = 0;
    for (const QString &record : history.Records())
        bytes += record.size() * qint64(sizeof(QChar));
    state.counters["records"] = history.StepCount();
    state.counters["record_kB"] = double(history.Records().last().size() * sizeof(QChar)) / 1024;
    state.counters["all_records_kB"] = double(bytes) / 1024;
}
// The count is fixed because the total size grows with the number of records; a count chosen by
// speed would make all_records_kB differ between machines.
BENCHMARK(BM_HistoryNewRecord)->Iterations(201)->Unit(benchmark::kMicrosecond);

// Records the card as built and again after a text has moved by 40, then steps back and forth
// between the two. An undo followed by a redo ends where it began, so iterations start alike, and
// the reported time covers the pair.
void BM_HistoryUndoRedo(benchmark::State &state)
{
    BenchCard card;
    THistoryManager history(card);
    history.NewRecord(asSideCreate, 0, 0);
    auto *text = card.face.Layers().FindByTag(25);
    text->setLocation(text->Location().translated(40, 0));
    history.NewRecord(asLayerChange, 25, 0);
    for (auto _ : state) {
        history.Undo();
        history.Redo();
    }
}
BENCHMARK(BM_HistoryUndoRedo)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is made, since its constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Points the standard locations at Qt's separate test folders, away from the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
