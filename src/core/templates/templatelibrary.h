// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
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
// portrait entries; then newest first, entries of equal time keeping that order. At most `limit`.
QList<TTemplateInfo> FillTemplates(const QString &horPath, int fillType, int limit = 100000);
// `SortByDate`: newest first, stable.
void SortByDate(QList<TTemplateInfo> &templates);

// The number of shipped templates ("*.prgi" below the four kind folders of the program folder).
int CountTemplates(const QString &programFolder);
// The count as shown: rounded down to a multiple of ten, in "более %s".
QString CountText(int count);
// The heading of the panel shown when a keyword search finds nothing: the trimmed text, or for a text
// longer than 24 characters its first 22 trimmed characters and "...".
QString NotFoundHeading(const QString &searchText);

} // namespace TemplateLibrary

} // namespace vellumo
