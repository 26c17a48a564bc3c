// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace vellumo {

// One template listed in the browser: its preview picture ("*.jpg", the template "*.prgi" beside it) and
// the preview's modification time.
struct TTemplateInfo
{
    QString TemplateName; // full path of the preview
    QDateTime LastOpen;   // invalid when it cannot be read
};

// The template library: card kinds with their category folders below "Data/" of the program folder
// (the user's own templates in "Z-Custom" below the user data folder), landscape templates in a
// category folder and portrait ones in its "Vertical/" subfolder.
namespace TemplateLibrary {

constexpr int kKindCount = 4;
// The folder of a kind's categories (index 0 business, 1 personal, 2 company, 3 badge).
QString RootName(int kindIndex);
// The category folder that holds the user's own templates.
inline const QString kCustomFolder = QStringLiteral("Z-Custom");

// The categories of a kind: the subfolder names longer than two characters of "Data/<root>/" in the
// program folder, sorted without regard to case.
QStringList CategoryFolders(const QString &programFolder, int kindIndex);
// The name shown for a category folder; a folder the program does not know shows its own name.
QString CategoryCaption(const QString &folder);

// `FillListViewWithSort`: the previews of a category folder (with a trailing separator): fillType 1 the
// landscape ones, 2 the portrait ones of "Vertical/", 0 both in blocks of four landscape and four
// portrait entries; then newest first, entries of equal time keeping that order. At most `limit`: the
// newest of all the folder's previews; `notShown` (when given) receives how many were cut off.
QList<TTemplateInfo> FillTemplates(const QString &horPath, int fillType, int limit = 100000,
                                   int *notShown = nullptr);
// `SortByDate`: newest first, stable.
void SortByDate(QList<TTemplateInfo> &templates);

// The number of shipped templates ("*.prgi" below the four kind folders of the program folder).
int CountTemplates(const QString &programFolder);
// The count as shown: rounded down to a multiple of ten, in "более %s".
QString CountText(int count);
// The heading of the panel shown when a keyword search finds nothing: the trimmed text, or for a text
// longer than 24 characters its first 22 trimmed characters and "...".
QString NotFoundHeading(const QString &searchText);

// The size a template is made for, in millimetres: its "Back" element's "Width" and "Height" (90 and 50
// when missing or unreadable, -1 for a stored value of 0 or less).
QSizeF TemplateSize(const QString &templateFile);

// The template file to apply for a preview: the ".prgi" beside it, or, when only an old-format ".vlt" is
// there, its converted copy, made on first use. The program folder may be read-only, so the copy of a
// shipped template goes below the user data folder ("Cache/" + its path in the program folder) and is
// read from there next time; the user's own old templates are converted beside themselves. When neither
// file exists (or the conversion fails) the missing ".prgi" beside the preview.
QString TemplateFileFor(const QString &previewPath, const QString &programFolder, const QString &userDataFolder);

} // namespace TemplateLibrary

} // namespace vellumo
