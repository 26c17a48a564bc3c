// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainwindow.h"

#include <QDir>
#include <QStringList>

namespace vellumo {

// An editor window for tests: no start window, no web page, no file-type registration, settings and user
// data inside `dir`; its messages are collected in `messages` and every question is answered Cancel.
inline MainWindow *MakeQuietWindow(const QDir &dir, QStringList &messages, const QStringList &arguments = {})
{
    TMainWindowOptions options;
    options.arguments = arguments;
    options.showStartWindow = false;
    options.openWebPages = false;
    options.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    options.userDataFolder = dir.filePath(QStringLiteral("user/"));
    options.registerFileType = false;
    auto *window = new MainWindow(options);
    window->setMessageHandler([&messages](const QString &text) { messages.append(text); });
    window->setQuestionHandler([](const QString &) { return QMessageBox::Cancel; });
    return window;
}

} // namespace vellumo
