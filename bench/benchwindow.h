// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window the interactive benchmarks measure: no start window, settings and user data in a
// temporary folder, messages dropped, and a large 1600 x 1000 window so the figures are comparable.
#pragma once

#include "app/mainwindow.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace vellumo::bench {

// Lets the window finish what its events started (activation, layout, repaints).
inline void Settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Counts the repaints of a widget it filters the events of, to show that every step was drawn.
class PaintCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// The value at fraction p (0.5 the median) of the measured values; 0 for none.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

inline std::unique_ptr<MainWindow> MakeBenchWindow(const QTemporaryDir &dir)
{
    TMainWindowOptions options;
    options.showStartWindow = false;
    options.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    options.userDataFolder = dir.filePath(QStringLiteral("data/"));
    options.registerFileType = false;
    auto window = std::make_unique<MainWindow>(options);
    window->setMessageHandler([](const QString &) {});
    window->show();
    Settle();
    // The first activation sizes the window from the settings; the figures are for a large window.
    window->setWindowState(Qt::WindowNoState);
    window->resize(1600, 1000);
    Settle();
    return window;
}

} // namespace vellumo::bench
