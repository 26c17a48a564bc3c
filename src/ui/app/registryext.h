// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace vellumo {

// Registers the project file type for the user: a shared-mime-info type for ".prgi" ("Business card
// project") with its icon, a desktop entry that opens such files with the program under the program's
// icon, and both icons (the program folder's "Resources/icons/hicolor/") in the user's "hicolor" icon
// theme. `dataHome` is the user's data folder ($XDG_DATA_HOME, ~/.local/share when empty). True when
// every file was written; the desktop databases are told to refresh either way.
bool RegistryExt(const QString &dataHome, const QString &executable);

// The program's id on the desktop: the installed desktop entry's and software-centre description's name.
inline constexpr char16_t kDesktopId[] = u"io.github.orvane.Vellumo";

// True when an installed desktop entry of the program is in one of `dataDirs` ("applications/<id>.desktop";
// the user's and the system's data folders when empty). Then the package or an install into a prefix the
// desktop reads has registered the file type, and the program writes no entry of its own that would go stale
// or stand beside the installed one.
bool DesktopEntryInstalled(const QStringList &dataDirs = {});

// The icon names in the desktop's icon theme: the program's and its project files'.
inline constexpr char16_t kProgramIconName[] = u"vellumo";
inline constexpr char16_t kProjectIconName[] = u"application-x-vellumo-project";

// The icon files RegistryExt installs, relative to a "hicolor" folder ("48x48/apps/vellumo.png").
QStringList ThemeIconFiles();

// The texts of the two files, also installed system-wide.
QString ProjectMimeTypeXml();
QString DesktopEntry(const QString &executable, const QString &icon);

} // namespace vellumo
