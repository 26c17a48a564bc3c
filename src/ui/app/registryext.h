// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vellumo {

// Registers the project file type for the user: a shared-mime-info type for ".prgi" ("Business card
// project") and a desktop entry that opens such files with the program. `dataHome` is the user's data
// folder ($XDG_DATA_HOME, ~/.local/share when empty). True when every file was written; the desktop
// databases are told to refresh either way.
bool RegistryExt(const QString &dataHome, const QString &executable);

// The texts of the two files, also installed system-wide.
QString ProjectMimeTypeXml();
QString DesktopEntry(const QString &executable, const QString &icon);

} // namespace vellumo
