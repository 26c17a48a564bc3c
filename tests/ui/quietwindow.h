// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainwindow.h"

#include <QDir>
#include <QStringList>

namespace vellumo {

// An editor window for tests: no start window, no web page, no file-type registration, settings and user
// data inside `dir`; its messages are collected in `messages`, every question is answered Cancel and every
// dialog of the program is cancelled.
inline MainWindow *MakeQuietWindow(const QDir &dir, QStringList &messages, const QStringList &arguments = {})
{
    TMainWindowOptions options;
    options.arguments = arguments;
    options.showStartWindow = false;
    options.settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    options.userDataFolder = dir.filePath(QStringLiteral("user/"));
    options.registerFileType = false;
    auto *window = new MainWindow(options);
    window->setMessageHandler([&messages](const QString &text) { messages.append(text); });
    window->setQuestionHandler([](const QString &) { return QMessageBox::Cancel; });
    // The program's own dialogs are cancelled; a test that needs one sets its own runner.
    window->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    return window;
}

} // namespace vellumo
