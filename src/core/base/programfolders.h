// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vellumo {

// Where the program's installed data and the user's own files live.
//
// The program folder holds Data/, Lang/, Fonts/, Resources/ and Help/. It is, in order of preference:
// the folder named by VELLUMO_HOME, the installed <prefix>/share/vellumo beside the running program,
// or the source tree's data/ folder when running from a build.
namespace ProgramFolders {

// The program folder as an absolute path ending in '/'.
QString programFolder();

// The user data folder ($XDG_DATA_HOME/Vellumo/) as an absolute path ending in '/'.
QString userDataFolder();

// Joins a path stored relative to the program folder ("\Data\Images\x.jpg" or "/Data/Images/x.jpg")
// to the program folder, turning either separator into '/' and resolving "." and "..". Empty when the
// path leads out of the program folder.
QString resolveProgramRelative(const QString &stored);

} // namespace ProgramFolders
} // namespace vellumo
