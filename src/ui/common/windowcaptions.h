// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace vellumo {

// Sets a window's texts from the caption table. The window's object name is its name in the table
// ("Form1", "StartForm"); every named object inside it (widgets, and the actions of the window, its menus
// and its tool bars) takes its "Caption" row as its text (action text, menu title, button text, label
// text, group box title, tool bar title, or the tab text of a tab page), its "Hint" row as tool tip
// (and status tip of an action) and its "TextHint" row as the placeholder of an edit field; a string
// property of the same name takes "Caption2" and the other named hints. The lines of a multi-line edit
// take their "lines[N]" texts and the items of a combo or list box their "items[N]" texts. The installed
// language comes before the table (see i18n/language.h). Objects without a text keep what they have, so a
// window may be built with texts and applied again later, as when the user picks another language.
void ApplyWindowCaptions(QWidget *window);

} // namespace vellumo
