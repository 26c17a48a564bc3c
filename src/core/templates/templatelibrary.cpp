// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/templatelibrary.h"

#include "i18n/captions.h"
#include "persist/legacyimport.h"
#include "persist/projectfile.h"
#include "persist/simploxml.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace vellumo::TemplateLibrary {

namespace {

// Every preview of the folder: the newest may have any name, so none is left out before sorting.
QList<TTemplateInfo> Previews(const QString &folder)
{
    // The name order matters beyond this function: SortByDate is stable, so previews with the same
    // time come out in the order read here. A folder that does not exist gives an empty list,
    // which FillTemplates relies on for categories without "Vertical/".
    QList<TTemplateInfo> list;
    QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    list.reserve(files.size());
    for (const QFileInfo &file : files)
        list.append({file.absoluteFilePath(), file.lastModified()});
    return list;
}

} // namespace

// The index is clamped rather than checked, so it never reads outside the table: -1 gives
// "Templates" and 7 gives "Temp_badge".
QString RootName(int kindIndex)
{
    static const char *const kRoots[kKindCount] = {"Templates", "Temp_pers", "Temp_comp", "Temp_badge"};
    return QString::fromLatin1(kRoots[std::clamp(kindIndex, 0, kKindCount - 1)]);
}

QStringList CategoryFolders(const QString &programFolder, int kindIndex)
{
    // The path is joined as plain text, so programFolder has to end with a slash; CountTemplates
    // needs the same.
    QDir dir(programFolder + QStringLiteral("Data/") + RootName(kindIndex));
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString &n) { return n.size() <= 2; }),
                names.end());
    return names;
}

// Looks the folder up by its whole name, with letter case respected, so the order of the rows has
// no effect. The table is built once and holds caption ids instead of texts; Tr runs on each call.
QString CategoryCaption(const QString &folder)
{
    struct Row
    {
        const char *folder;
        TCaption caption;
    };
    static const Row kRows[] = {
        {"Photo", TCaption::CAPTION_BOX_WITH_PHOTO},
        {"A-Simple", TCaption::CAPTION_BOX_SIMPLE},
        {"Simple", TCaption::CAPTION_BOX_SIMPLE},
        {"Auto", TCaption::CAPTION_BOX_AUTO},
        {"All", TCaption::CAPTION_BOX_UNIVERSAL},
        {"Beauty", TCaption::CAPTION_BOX_BEAUTY},
        {"Y-Misc", TCaption::CAPTION_BOX_MISC},
        {"Misc", TCaption::CAPTION_BOX_MISC},
        {"Computers", TCaption::CAPTION_BOX_COMPUTER},
        {"VideoPhoto", TCaption::CAPTION_BOX_PHOTO_AND_VIDEO},
        {"Z-Custom", TCaption::CAPTION_BOX_CUSTOM_TEMPLATES},
        {"Construction", TCaption::CAPTION_BOX_CONSTRUCTION},
        {"Flowers", TCaption::CAPTION_BOX_FLOWER},
        {"Realty", TCaption::CAPTION_BOX_REALTY},
        {"Foods", TCaption::CAPTION_BOX_FOOD},
        {"Baby", TCaption::CAPTION_BOX_Baby},
        {"Gover", TCaption::CAPTION_BOX_GOVERMENT},
        {"Entertainment", TCaption::CAPTION_BOX_Entertainment},
        {"Medical", TCaption::CAPTION_BOX_MEDICAL},
        {"Clothing", TCaption::CAPTION_BOX_Clothing},
        {"Tourism", TCaption::CAPTION_BOX_TOURIZM},
        {"Doctor", TCaption::CAPTION_BOX_DOCTOR},
        {"Technic", TCaption::CAPTION_BOX_TECHNIK},
        {"Lawyer", TCaption::CAPTION_BOX_LAWYER},
        {"Education", TCaption::CAPTION_BOX_EDUCATION},
        {"Psychologist", TCaption::CAPTION_BOX_PSYCHOLOGIST},
        {"Sport", TCaption::CAPTION_BOX_SPORT},
        {"Themed", TCaption::CAPTION_BOX_THEMED},
        {"Design", TCaption::CAPTION_BOX_Design},
        {"Finance and banking", TCaption::CAPTION_BOX_Finance},
        {"Law", TCaption::CAPTION_BOX_Law},
    };
    for (const Row &row : kRows) {
        if (folder == QLatin1String(row.folder))
            return Tr(row.caption);
    }
    return folder;
}

void SortByDate(QList<TTemplateInfo> &templates)
{
    std::stable_sort(templates.begin(), templates.end(),
                     [](const TTemplateInfo &a, const TTemplateInfo &b) { return a.LastOpen > b.LastOpen; });
}

// Collects the wanted previews in alternating blocks, sorts them by date and cuts the list last. A
// fillType other than 1 or 2 reads both orientations. The interleaving survives only among
// previews of equal time, since the sort is stable.
QList<TTemplateInfo> FillTemplates(const QString &horPath, int fillType, int limit, int *notShown)
{
    const QList<TTemplateInfo> landscape = fillType == 2 ? QList<TTemplateInfo>() : Previews(horPath);
    const QList<TTemplateInfo> portrait =
        fillType == 1 ? QList<TTemplateInfo>() : Previews(horPath + QStringLiteral("Vertical/"));
    QList<TTemplateInfo> list;
    // Six landscape and five portrait previews give L1-L4, P1-P4, L5, L6, P5: when one list runs
    // out, the other goes on alone. Each pass takes at least one entry, so the loop ends.
    for (qsizetype l = 0, p = 0; l < landscape.size() || p < portrait.size();) {
        for (int i = 0; i < 4 && l < landscape.size(); ++i)
            list.append(landscape.at(l++));
        for (int i = 0; i < 4 && p < portrait.size(); ++i)
            list.append(portrait.at(p++));
    }
    // Sorted first, then cut: the newest are the ones shown.
    SortByDate(list);
    // A negative limit shows nothing and one above the size shows everything. With 130 previews
    // and a limit of 100, 100 stay and notShown receives 30.
    const qsizetype shown = std::clamp<qsizetype>(limit, 0, list.size());
    if (notShown)
        *notShown = int(list.size() - shown);
    list.resize(shown);
    return list;
}

// Walks each kind's folder with all its subfolders, so portrait templates in "Vertical/" count
// too. A kind folder that is missing adds nothing.
int CountTemplates(const QString &programFolder)
{
    int count = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        QDirIterator it(programFolder + QStringLiteral("Data/") + RootName(kind), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // Upper-casing the suffix lets "card.prgi" and "CARD.PRGI" count alike.
            if (it.fileInfo().suffix().toUpper() == u"PRGI")
                ++count;
        }
    }
    return count;
}

QString CountText(int count)
{
    // Integer division drops the last digit: 137 gives 130, and a count below ten gives 0.
    return Tr(TCaption::CAPTION_TEMPLATES_COUNT2).arg(count / 10 * 10);
}

QString NotFoundHeading(const QString &searchText)
{
    QString shown = searchText.trimmed();
    if (searchText.size() > 24)
        shown = shown.left(22) + QStringLiteral("...");
    return Tr(TCaption::CAPTION_NOT_FOUND_TEMPLATE).arg(shown);
}

// Starts from 90 by 50 and replaces these only with what the file yields, so a path that is no
// file, or a project without a root element, keeps them. Read errors end here and do not reach the
// caller.
QSizeF TemplateSize(const QString &templateFile)
{
    double width = 90;
    double height = 50;
    if (QFileInfo(templateFile).isFile()) {
        try {
            TProjectFile file;
            file.SetFileName(templateFile);
            file.OpenFile(true);
            if (const TElementDocXML *root = file.GetRoot()) {
                const TElementDocXML *back = file.GetElementXML(QStringLiteral("Back"), root);
                width = double(file.ReadInteger(back, QStringLiteral("Width"), 90));
                height = double(file.ReadInteger(back, QStringLiteral("Height"), 50));
            }
            file.CloseFile();
        } catch (const TFileError &) {
            // Both are set again because the error may come after the width was read; otherwise a
            // stored width could be paired with the default height.
            width = 90;
            height = 50;
        }
    }
    // Each side is judged by itself: a stored 0 by 50 gives -1 by 50.
    return {width <= 0 ? -1 : width, height <= 0 ? -1 : height};
}

// Decides by where the preview lies whether and where an old file is converted. A new-format file
// beside the preview wins over everything, and conversion errors turn into the ".prgi" path, so
// the caller has to cope with a path that does not exist.
QString TemplateFileFor(const QString &previewPath, const QString &programFolder, const QString &userDataFolder)
{
    const QFileInfo preview(previewPath);
    // completeBaseName cuts only the last suffix: "card.v2.jpg" gives "card.v2", where baseName
    // would give "card".
    const QString stem = preview.absolutePath() + u'/' + preview.completeBaseName();
    const QString prgi = stem + QStringLiteral(".prgi");
    const QString vlt = stem + QStringLiteral(".vlt");
    if (QFileInfo(prgi).isFile() || !QFileInfo(vlt).isFile())
        return prgi;
    // Compares absolute paths as text. The slash put after the root keeps "/data/cards2/a.prgi"
    // from passing as inside "/data/cards".
    auto inside = [](const QString &path, const QString &folder) {
        const QString root = QFileInfo(folder).absoluteFilePath();
        return !root.isEmpty() && path.startsWith(root.endsWith(u'/') ? root : root + u'/');
    };
    QString target;
    // The user folder is tested first, so if it lies within the program folder, the user's
    // templates are still converted beside themselves. No age check is needed here: an earlier
    // copy would be the ".prgi" already returned above.
    if (inside(prgi, userDataFolder)) {
        target = prgi;
    } else if (inside(prgi, programFolder)) {
        // "Data/Templates/Law/a.jpg" in the program folder leads to
        // "Cache/Data/Templates/Law/a.prgi" in the user's. Keeping the relative path stops
        // templates of the same name in different categories from overwriting each other.
        const QString relative = QDir(QFileInfo(programFolder).absoluteFilePath()).relativeFilePath(prgi);
        target = QDir(userDataFolder).absoluteFilePath(QStringLiteral("Cache/") + relative);
        // A copy made earlier from the same old file is read again.
        const QFileInfo cached(target);
        // A copy as old as its source still counts as current; a ".vlt" changed later is converted
        // again.
        if (cached.isFile() && cached.lastModified() >= QFileInfo(vlt).lastModified())
            return target;
    } else {
        return prgi;
    }
    try {
        // The cache repeats the folder tree of the program folder, so on first use the target's
        // parent folders have to be made before the import writes there.
        QDir().mkpath(QFileInfo(target).path());
        return ImportLegacyFile(vlt, target);
    } catch (const TFileError &) {
        return prgi;
    }
}

} // namespace vellumo::TemplateLibrary
