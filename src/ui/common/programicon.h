// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace vellumo {

// The program's icon, from the program folder's "Resources/icons/hicolor/<n>x<n>/apps/vellumo.png"
// (16 to 256 pixels), or the desktop theme's "vellumo" when those files are missing. Every window of
// the program shows it.
QIcon ProgramIcon();

} // namespace vellumo
