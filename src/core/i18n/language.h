// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "i18n/captions.h"
#include "i18n/languagefile.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace vellumo {

// The texts of one interface language read from a language file. Program-wide texts are read once, in
// the key's own section ("Version500" ...): every "|" becomes a line break (CR LF), the value is trimmed,
// and an empty value keeps the built-in text. The keys that are joined with a name keep the blank that
// joins them. Window texts are looked up in the window's own section and then in the sections of the
// versions that added texts to it (WindowSections); a later section overrides an earlier one.
class TLanguage
{
public:
    explicit TLanguage(TLanguageFile file, QLocale locale = QLocale(QLocale::English));

    // The language of a file of the language folder, its locale taken from its name ("German.ini" is
    // German; any other name English); null when the file cannot be read.
    static std::shared_ptr<const TLanguage> fromFile(const QString &path);

    QString text(TCaption id) const;
    // The file's text for a component property ("Caption", "Hint", "items[2]"), or for the window itself
    // when `component` is empty; nothing when no section has a non-empty value.
    std::optional<QString> windowText(QStringView window, QStringView component, QStringView property) const;
    // The replacement of memo line `line` (from 0): nothing when every section leaves it ("fsdef" or no
    // key); a present but empty key empties it.
    std::optional<QString> windowLine(QStringView window, QStringView component, int line) const;

    // The language of Qt's own dialogs and buttons while this language is shown.
    const QLocale &locale() const { return mLocale; }
    const TLanguageFile &file() const { return mFile; }

private:
    TLanguageFile mFile;
    QLocale mLocale;
    std::vector<QString> mTexts; // by TCaption
};

// The language's sections for a window: its own name first, then the version sections it reads.
QStringList WindowSections(QStringView window);

// The language that Tr() and WindowText() consult; null (the built-in Russian) until one is installed.
// It is installed at start-up before any window is made, and again when the user picks another one.
void InstallLanguage(std::shared_ptr<const TLanguage> language);
std::shared_ptr<const TLanguage> InstalledLanguage();
// Qt's locale for the installed language: Russian for the built-in texts.
QLocale InstalledLocale();

// The settings value that names the chosen language file; empty for the built-in Russian.
QString LanguageSettingName();
// The language folder of a program folder ("<program folder>Lang/").
QString LanguageFolder(const QString &programFolder);
// The language files there ("English.ini" ...), sorted without regard to case.
QStringList LanguageFileNames(const QString &programFolder);
// The full path of a language file named by the settings: only a plain "*.ini" name of a file that
// exists in the language folder; empty otherwise.
QString LanguageFilePath(const QString &programFolder, const QString &fileName);
// Installs the language of the file named by the settings, or the built-in one when the name is empty
// or names no readable file; true when a file was installed.
bool InstallLanguageFile(const QString &programFolder, const QString &fileName);

} // namespace vellumo
