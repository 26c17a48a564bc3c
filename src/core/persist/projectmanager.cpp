// SPDX-License-Identifier: GPL-3.0-or-later
#include "projectmanager.h"

#include "base/appsettings.h"
#include "base/safefile.h"
#include "persist/projectfile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>

namespace vellumo {

namespace {

// Returns bare file names sorted by name; callers put the folder in front themselves. A folder
// that does not exist gives an empty list, so categories need not be created first.
QStringList projectFilesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.prgi")}, QDir::Files, QDir::Name);
}

} // namespace

bool SavePreviewJpeg(const QImage &image, const QString &fileName, TFileGroup *staging)
{
    if (image.isNull())
        return false;
    TFileGroup own;
    // Without a caller's group the picture gets one of its own, which is committed at the end.
    // With one, true means only that the file is staged: it appears on disk when the caller
    // commits.
    TFileGroup &group = staging ? *staging : own;
    TSafeFile *out = group.add(fileName);
    if (!out)
        return false;
    QImageWriter writer(out, "jpg");
    writer.setQuality(100);
    // Both checks are needed: the writer reports whether the picture was encoded, the file whether
    // its bytes were taken. Cancelling drops the staged file.
    if (!writer.write(image) || out->writeFailed()) {
        out->cancelWriting();
        return false;
    }
    return staging ? true : own.commit();
}

TProjectManager::TProjectManager(const QString &userDataFolder, AppSettings &settings)
    : FUserDataFolder(userDataFolder), FSettings(settings)
{
    ReloadProjects();
}

TProjectManager::~TProjectManager()
{
    // Keeps changes made to the list since the last save. The outcome is ignored, as a destructor
    // has nobody to report it to.
    SaveRecently();
}

QString TProjectManager::CategoryFolder(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Data/Projects/Standart/");
    case 2:
        return QStringLiteral("Data/Projects/Person/");
    case 3:
        return QStringLiteral("Data/Projects/Company/");
    case 4:
        return QStringLiteral("Data/Projects/Badge/");
    default:
        return {};
    }
}

QString TProjectManager::RecentListPath() const
{
    return FUserDataFolder + QStringLiteral("RecentlyProjects.data");
}

void TProjectManager::ReloadProjects()
{
    FProjects.clear();
    FOldProjectsFound = false;
    // "ClearOldCards" only keeps the found flag down; the built-in projects are still added below.
    // The search stops at the first category that has a project.
    if (!FSettings.readBool(QStringLiteral("ClearOldCards"), false)) {
        for (int kind = 1; kind <= 4 && !FOldProjectsFound; ++kind)
            FOldProjectsFound = !projectFilesIn(FUserDataFolder + CategoryFolder(kind)).isEmpty();
    }
    // Must come before LoadRecently, whose closing sort then covers both groups.
    addBuiltInProjects();
    LoadRecently();
}

void TProjectManager::addBuiltInProjects()
{
    for (int kind = 1; kind <= 4; ++kind) {
        const QString folder = FUserDataFolder + CategoryFolder(kind);
        const QStringList files = projectFilesIn(folder);
        for (const QString &file : files) {
            const QFileInfo info(folder + file);
            TProjInfo p;
            p.ProjPathA = folder + file;
            p.ProjName = info.completeBaseName();
            // The picture's path is derived from the project's name and not checked, so it may
            // name a file that does not exist.
            p.ProjPrewPathA = folder + info.completeBaseName() + QStringLiteral(".jpg");
            p.LastOpen = info.lastRead().toLocalTime();
            p.OldProject = true;
            p.ProjectType = kind;
            FProjects.append(p);
        }
    }
}

void TProjectManager::LoadRecently()
{
    const QString path = RecentListPath();
    if (QFileInfo::exists(path)) {
        try {
            TProjectFile file;
            file.SetFileName(path);
            file.OpenFile(true);
            // The file can be closed already: the element tree stays in memory and is read from
            // there.
            file.CloseFile();
            const TElementDocXML *root = file.GetRoot();
            // Only elements that are there can name an existing file, so a count larger than the document
            // (however large the stored number) never makes more passes than the root has children.
            const qint64 count =
                root ? std::min<qint64>(file.ReadInteger(root, QStringLiteral("ProjCount"), 0),
                                        root->Elements().size())
                     : 0;
            // One moment serves every entry without a stored time, so such entries tie and the
            // stable sort keeps their stored order.
            const QDateTime now = QDateTime::currentDateTime();
            for (qint64 i = 0; i < count; ++i) {
                // Entries are elements named "0", "1" and so on, as SaveRecently numbers them. A
                // missing number is skipped and the rest are still read.
                const TElementDocXML *e = file.GetElementXML(QString::number(i), root);
                if (!e)
                    continue;
                TProjInfo p;
                p.ProjName = file.ReadString(e, QStringLiteral("ProjName"), {});
                p.ProjPathA = file.ReadString(e, QStringLiteral("ProjPathA"), {});
                // Entries whose project file is gone are left out of the list, and so also out of
                // the file at the next save.
                if (p.ProjPathA.isEmpty() || !QFileInfo::exists(p.ProjPathA))
                    continue;
                p.ProjPrewPathA = file.ReadString(e, QStringLiteral("ProjPrewPathA"), {});
                p.LastOpen = file.ReadDateTime(e, QStringLiteral("LastOpen"), now);
                p.ProjectType = int(file.ReadInteger(e, QStringLiteral("ProjectType"), 0));
                FProjects.append(p);
            }
        } catch (const TFileError &) {
            // A damaged list is as good as none; the next save writes a sound one.
        }
    }
    // Runs also when there is no recent list or it broke off halfway; entries read before the
    // fault stay in the list.
    SortByDate();
}

bool TProjectManager::SaveRecently() const
{
    try {
        QDir().mkpath(FUserDataFolder);
        TProjectFile file;
        file.SetFileName(RecentListPath());
        file.OpenFile(false);
        TElementDocXML *root = file.AddElementXML(QStringLiteral("RecentProject"));
        // Counts the entries written, not the passes, so the names have no gaps. Built-in, X,
        // built-in, Y is stored as X under "0" and Y under "1" with ProjCount 2, which is what
        // LoadRecently counts through.
        int n = 0;
        for (const TProjInfo &p : FProjects) {
            if (p.OldProject || p.ProjPathA.isEmpty())
                continue;
            TElementDocXML *e = file.AddElementXML(QString::number(n), root);
            file.WriteString(e, QStringLiteral("ProjName"), p.ProjName);
            file.WriteString(e, QStringLiteral("ProjPathA"), p.ProjPathA);
            file.WriteString(e, QStringLiteral("ProjPathB"), p.ProjPathB);
            file.WriteString(e, QStringLiteral("ProjPrewPathA"), p.ProjPrewPathA);
            file.WriteDateTime(e, QStringLiteral("LastOpen"), p.LastOpen);
            file.WriteInteger(e, QStringLiteral("ProjectType"), p.ProjectType);
            ++n;
        }
        file.WriteInteger(root, QStringLiteral("ProjCount"), n);
        file.FlushXML();
        file.CloseFile();
        return true;
    } catch (const TFileError &) {
        return false;
    }
}

void TProjectManager::SortByDate()
{
    std::stable_sort(FProjects.begin(), FProjects.end(),
                     [](const TProjInfo &a, const TProjInfo &b) { return a.LastOpen > b.LastOpen; });
}

QList<TProjInfo> TProjectManager::FillProjListByCat(int projCategory) const
{
    QList<TProjInfo> list;
    if (projCategory < 0 || projCategory > 4)
        return list;
    // Entries of unknown kind 0 turn up only in the full list.
    for (const TProjInfo &p : FProjects) {
        if (projCategory == 0 || p.ProjectType == projCategory)
            list.append(p);
    }
    return list;
}

qsizetype TProjectManager::IndexOf(const QString &projectPath) const
{
    for (qsizetype i = 0; i < FProjects.size(); ++i) {
        if (FProjects[i].ProjPathA == projectPath)
            return i;
    }
    return -1;
}

QString TProjectManager::PreviewFolder() const
{
    return FUserDataFolder + QStringLiteral("Data/Projects/Pic/");
}

QString TProjectManager::ReplacePreview(qsizetype index, const QImage &preview)
{
    // Refused before anything is deleted, so a null preview costs the entry nothing.
    if (index < 0 || index >= FProjects.size() || FUserDataFolder.isEmpty() || preview.isNull())
        return {};
    TProjInfo &entry = FProjects[index];
    const QString folder = PreviewFolder();
    // Only pictures the program made itself are ever deleted: the path comes from the recent list file.
    if (!entry.ProjPrewPathA.isEmpty()) {
        // Cleaning resolves ".." first, so a path such as "Pic/../x.jpg" no longer counts as
        // inside the folder. The slash added to the prefix keeps out a neighbour like "Pic2".
        const QString old = QDir::cleanPath(QFileInfo(entry.ProjPrewPathA).absoluteFilePath());
        if (old.startsWith(QDir::cleanPath(folder) + u'/') &&
            old.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
            QFile::remove(old);
    }
    if (!QDir().mkpath(folder))
        return {};
    // Chosen after the old picture is removed, so its number can be used again. For index 3 with
    // 3.jpg and 4.jpg still present, the new file is 5.jpg.
    qsizetype n = index;
    while (QFileInfo::exists(folder + QString::number(n) + QStringLiteral(".jpg")))
        ++n;
    const QString path = folder + QString::number(n) + QStringLiteral(".jpg");
    if (!SavePreviewJpeg(preview, path))
        return {};
    entry.ProjPrewPathA = path;
    return path;
}

qsizetype TProjectManager::ProjectOpened(const QString &projectPath, int kind, const QImage &preview)
{
    // Rebuilds the list from disk: indexes and references taken earlier no longer hold, and
    // changes not yet saved are lost.
    ReloadProjects();
    qsizetype index = IndexOf(projectPath);
    if (index < 0) {
        TProjInfo entry;
        entry.ProjPathA = projectPath;
        entry.ProjectType = kind;
        FProjects.append(entry);
        index = FProjects.size() - 1;
    }
    // The list is not sorted again after this, so the returned index stays right, though the
    // newest entry may not stand first until the next sort.
    FProjects[index].LastOpen = QDateTime::currentDateTime();
    // A built-in project is never stored in the recent list, so a preview made for it would be lost and
    // left behind; it is shown with the picture beside it.
    if (!FProjects[index].OldProject)
        ReplacePreview(index, preview);
    SaveRecently();
    return index;
}

bool TProjectManager::ClearRecently()
{
    // Stored as a setting because the found flag is worked out anew at each reload; resetting the
    // member alone would last only until then.
    FSettings.writeBool(QStringLiteral("ClearOldCards"), true);
    FOldProjectsFound = false;
    Clear();
    // The list has to be emptied first: this writes whatever it holds, now a file with ProjCount
    // 0.
    return SaveRecently();
}

} // namespace vellumo
