// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QStringView>

class QPalette;
class QWidget;

namespace vellumo {

// The icon of a command, named by the command's object name ("actSave", "mnuShapes"), drawn from the
// program's outline icons in the palette's ButtonText colour, and in the Disabled group's ButtonText
// colour for a command that cannot be used, so that it shows in the light and in the dark theme. The icon
// is drawn sharp at every size. A null icon when the command has none.
QIcon CommandIcon(QStringView actionName, const QPalette &palette);

// Whether the command has an icon.
bool HasCommandIcon(QStringView actionName);

// Gives every action and tool button of the window (its named descendants and the actions its widgets
// show) whose object name has an icon that icon, tinted with the window's palette; when the palette
// changes later (another window theme), the icons are drawn again in its colours.
void ApplyCommandIcons(QWidget *window);

} // namespace vellumo
