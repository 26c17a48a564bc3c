// SPDX-License-Identifier: GPL-3.0-or-later
#include "programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vellumo::ProgramFolders {

namespace {

// Locates the program's and the user's data folders and resolves stored paths inside the former.
// Both folders leave through withSlash, cleaned and ending in one slash, so names can be appended
// directly. Nothing is cached: each call consults the environment again.
QString withSlash(QString path)
{
    path = QDir::cleanPath(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString programFolder()
{
    // This override wins without a check that the folder exists; a relative value is taken from
    // the current directory.
    const QString home = qEnvironmentVariable("VELLUMO_HOME");
    if (!home.isEmpty())
        return withSlash(QFileInfo(home).absoluteFilePath());

    // applicationDirPath needs an application object; without one the search moves on to the
    // built-in folders.
    if (QCoreApplication::instance()) {
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vellumo");
        if (QFileInfo(installed + QStringLiteral("/Data")).isDir())
            return withSlash(QFileInfo(installed).absoluteFilePath());
    }
    if (QFileInfo(QStringLiteral(VELLUMO_SOURCE_DATA_DIR)).isDir())
        return withSlash(QStringLiteral(VELLUMO_SOURCE_DATA_DIR));
    return withSlash(QStringLiteral(VELLUMO_INSTALL_DATA_DIR));
}

QString userDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(base + QStringLiteral("/Vellumo"));
}

QString resolveProgramRelative(const QString &stored)
{
    QString rel = stored;
    rel.replace(u'\\', u'/');
    // A leading slash would otherwise be doubled in the join; "\Data\a" becomes "Data/a".
    while (rel.startsWith(u'/'))
        rel.remove(0, 1);
    const QString program = programFolder();
    if (rel.isEmpty())
        return program;
    // Stored paths come from files: "..", "." and doubled separators are resolved here, and a path that
    // climbs out of the program folder names nothing.
    const QString joined = QDir::cleanPath(program + rel);
    // The prefix ends in a slash, so with "/opt/v/" the path "../v2/a" gives "/opt/v2/a" and is
    // rejected.
    if (!joined.startsWith(program) || joined.size() == program.size())
        return {};
    return joined;
}

} // namespace vellumo::ProgramFolders
