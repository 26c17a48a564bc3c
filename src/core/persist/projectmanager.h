// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

namespace vellumo {

class AppSettings;
class TFileGroup;

// Writes a preview picture as a JPEG of quality 100, whole or not at all; false when nothing was written.
// With a group, the file is only staged there, to be moved into place with the group's other files.
bool SavePreviewJpeg(const QImage &image, const QString &fileName, TFileGroup *staging = nullptr);

// One project the user can reopen from the recent-projects window.
struct TProjInfo
{
    // File name without folder and extension; may be empty for entries added by opening.
    QString ProjName;
    QString ProjPathA;
    // Always empty; kept because the recent list stores it.
    QString ProjPathB;
    QString ProjPrewPathA;
    // Found in a built-in category folder; such entries are never written to the recent list.
    bool OldProject = false;
    // Last opening or saving; for built-in projects the file's last access time, local time.
    QDateTime LastOpen;
    // Card kind 1 to 4; 0 when unknown.
    int ProjectType = 0;
};

// The catalogue of projects: those in the four built-in category folders of the user data folder and the
// ones the user opened or saved, kept in "RecentlyProjects.data", newest first.
class TProjectManager
{
public:
    // userDataFolder ends in '/'. The settings hold "ClearOldCards".
    TProjectManager(const QString &userDataFolder, AppSettings &settings);
    // Writes the recent list.
    ~TProjectManager();

    TProjectManager(const TProjectManager &) = delete;
    TProjectManager &operator=(const TProjectManager &) = delete;

    QList<TProjInfo> &Projects() { return FProjects; }
    const QList<TProjInfo> &Projects() const { return FProjects; }
    bool OldProjectsFound() const { return FOldProjectsFound; }
    QString RecentListPath() const;

    // Empties the list, scans the built-in folders and appends the recent list, newest first.
    void ReloadProjects();
    // Appends the entries of the recent list whose project file still exists, then sorts.
    void LoadRecently();
    // Writes every entry that is not built-in and has a path; false when the file cannot be written.
    bool SaveRecently() const;
    // Newest first; entries with equal times keep their order.
    void SortByDate();
    void Clear() { FProjects.clear(); }
    // Copies of the entries of one kind (all for 0; none for a kind outside 0 to 4).
    QList<TProjInfo> FillProjListByCat(int projCategory) const;

    // The index of the entry of a project file (exact comparison of the paths), -1 when there is none.
    qsizetype IndexOf(const QString &projectPath) const;
    // Where the previews of opened and saved projects go: "Data/Projects/Pic/" in the user data folder.
    QString PreviewFolder() const;
    // Gives entry `index` a new preview: the entry's previous picture is deleted when it is one of the
    // previews folder's own, and `preview` is written there as "<n>.jpg", n being the first number from
    // `index` up that names no file yet. Returns the new path, empty when nothing could be written (the
    // entry then keeps its previous path).
    QString ReplacePreview(qsizetype index, const QImage &preview);
    // A project file was opened: the catalogue is reloaded, the file's entry found or appended (kind
    // `kind`), its time of last use set to now and its preview replaced, and the recent list saved.
    // Built-in projects keep the picture beside them. Returns the entry's index.
    qsizetype ProjectOpened(const QString &projectPath, int kind, const QImage &preview);
    // The user cleared the list: built-in projects no longer count as found ("ClearOldCards"), the list
    // is emptied and the empty recent list written. False when the file cannot be written.
    bool ClearRecently();

    // The built-in category folder of a card kind 1 to 4, relative to the user data folder.
    static QString CategoryFolder(int kind);

private:
    void addBuiltInProjects();

    QString FUserDataFolder;
    AppSettings &FSettings;
    QList<TProjInfo> FProjects;
    bool FOldProjectsFound = false;
};

} // namespace vellumo
