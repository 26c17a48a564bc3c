// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/registryext.h"

#include "base/programfolders.h"
#include "i18n/captions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace vellumo {

namespace {

// The largest file written here: the icons are a few kilobytes, the texts less.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Returns true when the file holds these bytes at the end, whether or not it had to be written. An
// unchanged file isn't touched and keeps its modification time.
bool WriteIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile existing(path);
    // The sizes are compared first, so a file of another length is never read. A missing file has
    // size 0 and fails to open, which leads on to the writing below.
    if (existing.size() == bytes.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The bytes go to a temporary file that takes the place of the old one at commit, so a failure
    // leaves the old file whole. commit also reports a failed write, which is why the result of
    // write isn't tested.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool CopyIfChanged(const QString &from, const QString &to)
{
    QFile source(from);
    // A missing source has size 0, passes the size limit and then fails to open. A file of exactly
    // 4194304 bytes is still copied.
    if (source.size() > kMaxFileBytes || !source.open(QIODevice::ReadOnly))
        return false;
    return WriteIfChanged(to, source.readAll());
}

void Refresh(const QString &program, const QString &folder)
{
    // A tool that isn't on the search path is skipped without an error. A tool that is found runs
    // detached: nobody waits for it, and its outcome isn't reported.
    const QString tool = QStandardPaths::findExecutable(program);
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {folder});
}

} // namespace

// Lists paths relative to an icon theme folder, 16 in all: seven PNG sizes and one SVG for each of
// the two contexts. RegistryExt uses each path for both the source and the target.
QStringList ThemeIconFiles()
{
    QStringList files;
    for (const QString &context : {QStringLiteral("apps"), QStringLiteral("mimetypes")}) {
        const QString name =
            context == u"apps" ? QString::fromUtf16(kProgramIconName) : QString::fromUtf16(kProjectIconName);
        // Both %1 marks take the size, so 16 in "apps" gives "16x16/apps/" and the icon name with
        // ".png". The two remaining marks are filled together.
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            files.append(QStringLiteral("%1x%1/%2/%3.png").arg(size).arg(context, name));
        files.append(QStringLiteral("scalable/%1/%2.svg").arg(context, name));
    }
    return files;
}

// The type name here must stay the same as the one in DesktopEntry's MimeType line, since that
// name is what ties *.prgi files to the program.
QString ProjectMimeTypeXml()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"application/x-vellumo-project\">\n"
                          "    <comment>Business card project</comment>\n"
                          "    <icon name=\"application-x-vellumo-project\"/>\n"
                          "    <glob pattern=\"*.prgi\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n");
}

// The three texts are filled in with one call, so a "%2" inside the path isn't taken for a mark.
// "%f" has no digit and stays in the entry, where the desktop puts the opened file.
QString DesktopEntry(const QString &executable, const QString &icon)
{
    // The path is quoted as desktop entries require, so blanks and quotes in it stay one argument.
    QString quoted = executable;
    // Backslashes go first; later they would double the ones added for the other characters. A
    // folder named a$b becomes a\$b.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"))
        .replace(QLatin1Char('$'), QStringLiteral("\\$"));
    // Comment[ru] is the entry's Russian comment whatever language the program runs in: the built-in text.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vellumo\n"
                          "Name[ru]=Vellumo\n"
                          "Comment=Design and print business cards, badges and company cards\n"
                          "Comment[ru]=%3\n"
                          "Exec=\"%1\" %f\n"
                          "Icon=%2\n"
                          "MimeType=application/x-vellumo-project;\n"
                          "Categories=Graphics;2DGraphics;VectorGraphics;Publishing;Qt;\n"
                          "Terminal=false\n")
        .arg(quoted, icon, BuiltInText(TCaption::CAPTION_DESKTOP_COMMENT));
}

// Searches the given folders, or the system's standard data folders when the list is empty. Only
// the presence of the file counts; its content isn't compared.
bool DesktopEntryInstalled(const QStringList &dataDirs)
{
    const QStringList dirs =
        dataDirs.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation) : dataDirs;
    const QString entry = QStringLiteral("/applications/") + QString::fromUtf16(kDesktopId) + QStringLiteral(".desktop");
    for (const QString &dir : dirs) {
        // An empty folder name is skipped, because it would turn the entry into a path from the
        // root.
        if (!dir.isEmpty() && QFileInfo(dir + entry).isFile())
            return true;
    }
    return false;
}

// Writes the file type, the menu entry and the icons below the data folder, then has the desktop's
// databases refreshed. It can be run again: files that are already right stay as they are.
bool RegistryExt(const QString &dataHome, const QString &executable)
{
    const QString home = !dataHome.isEmpty()
                             ? dataHome
                             : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        return false;
    bool ok = WriteIfChanged(home + QStringLiteral("/mime/packages/vellumo-prgi.xml"),
                             ProjectMimeTypeXml().toUtf8());
    // The call stands left of &&, so the entry is written even when the file type failed, and the
    // earlier failure still reaches the result. The icons below follow the same pattern.
    ok = WriteIfChanged(home + QStringLiteral("/applications/vellumo.desktop"),
                        DesktopEntry(executable, QString::fromUtf16(kProgramIconName)).toUtf8()) &&
         ok;
    // The desktop finds both icons by name in the user's icon theme.
    const QString shipped = ProgramFolders::programFolder() + QStringLiteral("Resources/icons/hicolor/");
    const QString theme = home + QStringLiteral("/icons/hicolor/");
    for (const QString &file : ThemeIconFiles())
        ok = CopyIfChanged(shipped + file, theme + file) && ok;
    // The refresh comes after the files are in place and runs even when some failed, so those that
    // were written get noticed.
    Refresh(QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"));
    Refresh(QStringLiteral("update-desktop-database"), home + QStringLiteral("/applications"));
    return ok;
}

} // namespace vellumo
