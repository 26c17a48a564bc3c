// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace vellumo {

// Names the temporary files that embedded pictures are extracted into and deletes them at the end.
//
// Everything lives in a private folder of this user (mode 0700, random name) made on the first request
// under $XDG_RUNTIME_DIR or the system temporary folder, so no other user can predict or replace a path.
// Inside it each request gets a new numbered folder "TempN" and a file named after the counter ("7.png").
// The program makes one manager and passes it to whoever extracts files.
class TTempManager
{
public:
    // baseFolder: where the private folder is made; empty for the default place.
    explicit TTempManager(const QString &baseFolder = {});
    // Deletes the handed-out files and the private folder with everything in it.
    ~TTempManager();

    TTempManager(const TTempManager &) = delete;
    TTempManager &operator=(const TTempManager &) = delete;

    // A new path ending in ext (which includes its dot, or is empty). The caller creates the file.
    // Empty when no private folder could be made.
    QString AddFile(const QString &ext);
    // Deletes every handed-out file that still exists and restarts the numbering at 1.
    void ClearFiles();

    const QStringList &FilesList() const { return FFilesList; }
    // Number of files handed out since the last ClearFiles.
    int Counter() const { return FCounter; }
    // The private folder ending in '/', or empty before the first request.
    QString PrivateFolder() const;

private:
    QString FBaseFolder;
    std::unique_ptr<QTemporaryDir> FPrivate;
    // The folder that received the last file, ending in '/', and its number ("TempN"); 0 before the first.
    QString FTempPath;
    int FFolderNumber = 0;
    int FCounter = 0;
    QStringList FFilesList;
};

// Makes a write beyond the file-size limit fail with "File too large" instead of ending the program
// without a word, so that the caller can say which file could not be written. Called at start.
void IgnoreFileSizeSignal();

} // namespace vellumo
