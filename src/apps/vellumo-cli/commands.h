// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QCommandLineParser;

namespace vellumo::cli {

// Each command takes its own arguments (the command name first) and returns the process exit status.
// Messages go to standard error; results to standard output.
using Command = int (*)(const QStringList &arguments);

// A command's help with the usage line as the user types it: "Usage: vellumo-cli export [options] project".
QString CommandHelp(const QCommandLineParser &parser, const QString &command);

// A message about a file that names it: "FILE: message", unless the message already names it.
QString AboutFile(const QString &file, const QString &message);

int dumpCommand(const QStringList &arguments);
int convertCommand(const QStringList &arguments);
int exportCommand(const QStringList &arguments);
int langTemplateCommand(const QStringList &arguments);
int langCheckCommand(const QStringList &arguments);
int importCommand(const QStringList &arguments);
// Sheets of cards for printing (print.cpp).
int printCommand(const QStringList &arguments);

} // namespace vellumo::cli
