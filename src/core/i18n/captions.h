// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "i18n/captionlist.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vellumo {

// Every text the user sees has a key here with its built-in Russian text; a language file may replace
// it. Two kinds: program-wide texts (messages, captions built in code, default names), used through
// their `TCaption` id, and the captions and hints of windows, found by window, component and property
// name ("Form1" "actNewCard" "Caption"), which each window applies to its components by object name.
enum class TCaption
{
#define VELLUMO_CAPTION_ID(section, key, text) key,
    VELLUMO_PROGRAM_CAPTIONS(VELLUMO_CAPTION_ID)
#undef VELLUMO_CAPTION_ID
};

// The text of a program-wide key in the installed language (see language.h), else the built-in text.
QString Tr(TCaption id);
// The built-in Russian text of a key, whatever the language.
QString BuiltInText(TCaption id);
// The number of program-wide keys; their ids are 0 to this minus 1.
int ProgramCaptionCount();
// Its key name ("MSG_SAVE_PROJECT") and language-file section ("Version500").
QString CaptionKey(TCaption id);
QString CaptionSection(TCaption id);

// The text of a window's component property ("Caption", "Hint", "items[0]" ...) in the installed
// language, else the table's; nothing when neither has one. The window's own caption is component ""
// ("Form1.Caption").
std::optional<QString> WindowText(QStringView window, QStringView component, QStringView property);
// The table's own text of a component property, whatever the language.
std::optional<QString> BuiltInWindowText(QStringView window, QStringView component, QStringView property);
// The text of line `line` (from 0) of a multi-line edit: the installed language's replacement (which may
// be empty), else the table's "lines[N]" row; nothing when the line keeps what it has.
std::optional<QString> WindowLine(QStringView window, QStringView component, int line);

// The other names a language file may give a component: the key list translators work from names some
// items by their place in the menu ("Form1.N5.Caption" is the menu item "Новая визитка", here
// "actNewCard"). A file's value under such a name counts as the component's own; under both, the own
// name's wins.
QStringList ComponentAliases(QStringView window, QStringView component);

// One row of the table, for translators and for applying window texts.
struct TCaptionEntry
{
    QString section; // "Version500" ... for program-wide keys, the window name for window texts
    QString key;     // "MSG_SAVE_PROJECT", "Form1.actNewCard.Caption"
    QString text;
};
// Every row: the program-wide keys first, then the window texts.
QList<TCaptionEntry> AllCaptions();
// The window-text rows of one window.
QList<TCaptionEntry> WindowCaptions(QStringView window);

} // namespace vellumo
