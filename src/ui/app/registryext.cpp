// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/registryext.h"

#include "base/programfolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace vellumo {

namespace {

bool WriteIfChanged(const QString &path, const QString &text)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text.toUtf8())
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

void Refresh(const QString &program, const QString &folder)
{
    const QString tool = QStandardPaths::findExecutable(program);
    if (!tool.isEmpty())
        QProcess::startDetached(tool, {folder});
}

} // namespace

QString ProjectMimeTypeXml()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"application/x-vellumo-project\">\n"
                          "    <comment>Business card project</comment>\n"
                          "    <icon name=\"vellumo\"/>\n"
                          "    <glob pattern=\"*.prgi\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n");
}

QString DesktopEntry(const QString &executable, const QString &icon)
{
    // The path is quoted as desktop entries require, so blanks and quotes in it stay one argument.
    QString quoted = executable;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"))
        .replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vellumo\n"
                          "Comment=Business card designer\n"
                          "Exec=\"%1\" %f\n"
                          "Icon=%2\n"
                          "MimeType=application/x-vellumo-project;\n"
                          "Categories=Graphics;Office;\n"
                          "Terminal=false\n")
        .arg(quoted, icon);
}

bool RegistryExt(const QString &dataHome, const QString &executable)
{
    const QString home = !dataHome.isEmpty()
                             ? dataHome
                             : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (home.isEmpty())
        return false;
    const QString icon = ProgramFolders::programFolder() + QStringLiteral("Data/VIS.ico");
    bool ok = WriteIfChanged(home + QStringLiteral("/mime/packages/vellumo-prgi.xml"), ProjectMimeTypeXml());
    ok = WriteIfChanged(home + QStringLiteral("/applications/vellumo.desktop"),
                        DesktopEntry(executable, icon)) &&
         ok;
    Refresh(QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"));
    Refresh(QStringLiteral("update-desktop-database"), home + QStringLiteral("/applications"));
    return ok;
}

} // namespace vellumo
