// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace vellumo::cli {

// Each command takes its own arguments (the command name first) and returns the process exit status.
// Messages go to standard error; results to standard output.
using Command = int (*)(const QStringList &arguments);

int dumpCommand(const QStringList &arguments);
int convertCommand(const QStringList &arguments);
int exportCommand(const QStringList &arguments);
int langTemplateCommand(const QStringList &arguments);
int langCheckCommand(const QStringList &arguments);
int importCommand(const QStringList &arguments);
// Sheets of cards for printing (print.cpp).
int printCommand(const QStringList &arguments);

} // namespace vellumo::cli
