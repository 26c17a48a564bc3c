// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

namespace vellumo {

namespace {

QString defaultBaseFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

} // namespace

TTempManager::TTempManager(const QString &baseFolder) : FBaseFolder(baseFolder) {}

TTempManager::~TTempManager()
{
    ClearFiles();
    // QTemporaryDir removes the private folder and the numbered folders in it.
}

QString TTempManager::PrivateFolder() const
{
    return FPrivate ? FPrivate->path() + u'/' : QString();
}

QString TTempManager::AddFile(const QString &ext)
{
    if (!FPrivate || !FPrivate->isValid()) {
        const QString base = FBaseFolder.isEmpty() ? defaultBaseFolder() : FBaseFolder;
        // mkdtemp: a fresh folder with a random name, readable and writable by this user alone.
        FPrivate = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vellumo-XXXXXX"));
        if (!FPrivate->isValid())
            return {};
    }
    const QString root = PrivateFolder();
    // The first number without a folder. Folders of this private folder are made by this manager alone and
    // stay until the end, so the search goes on from the last one made instead of stepping over all of them
    // again: a long session makes thousands.
    int n = FFolderNumber + 1;
    while (QFileInfo::exists(root + QStringLiteral("Temp") + QString::number(n)))
        ++n;
    const QString folder = root + QStringLiteral("Temp") + QString::number(n) + u'/';
    if (QDir().mkdir(folder)) {
        FTempPath = folder;
        FFolderNumber = n;
    }
    if (FTempPath.isEmpty())
        return {};
    QDir().mkpath(FTempPath);
    ++FCounter;
    const QString path = FTempPath + QString::number(FCounter) + ext;
    FFilesList.append(path);
    return path;
}

void TTempManager::ClearFiles()
{
    for (const QString &path : std::as_const(FFilesList))
        QFile::remove(path);
    FFilesList.clear();
    FCounter = 0;
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vellumo
