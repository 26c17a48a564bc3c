// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vellumo {

class AppSettings;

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
