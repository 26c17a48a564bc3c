// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: one Qt application for the run (a GUI one where fonts are drawn) and a
// temporary folder that receives each input as a file.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vellumo::fuzz {

struct Harness
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> dir;
};

inline Harness &harness()
{
    static Harness h;
    return h;
}

// Call from LLVMFuzzerInitialize. Texts and SVG are drawn with fonts, which need a GUI application.
inline void StartHarness(int *argc, char ***argv, bool gui)
{
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        harness().app = std::make_unique<QGuiApplication>(*argc, *argv);
    } else {
        harness().app = std::make_unique<QCoreApplication>(*argc, *argv);
    }
    harness().dir = std::make_unique<QTemporaryDir>();
}

// The input written to `name` in the harness folder; empty when it could not be written.
inline QString WriteInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = harness().dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return {};
    return path;
}

} // namespace vellumo::fuzz
