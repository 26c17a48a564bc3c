// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QCoreApplication;
class QTemporaryDir;

namespace vellumo {

// An embedded file that could not be copied out of its container: where its bytes still lie, so that a
// save copies them across instead of dropping the file.
struct TEmbeddedSource
{
    // The container that holds it, with its size and time of change when it was read: a container
    // replaced since then no longer holds these bytes.
    QString container;
    qint64 containerSize = 0;
    QDateTime containerModified;
    // Where the bytes start in the container, and how many there are.
    qint64 contentPos = 0;
    qint64 size = 0;
    // The stored name of the embedded file.
    QString name;
};

// Names the temporary files that embedded pictures are extracted into and deletes them at the end.
//
// Everything lives in a private folder of this user (mode 0700, random name) made on the first request
// in the user's cache folder ($XDG_CACHE_HOME, which lies on the disk with room for large pictures), else
// under $XDG_RUNTIME_DIR (often a small memory disk) or the system temporary folder, so no other user can
// predict or replace a path.
// Inside it each request gets a new numbered folder "TempN" and a file named after the counter ("7.png").
// The program makes one manager and passes it to whoever extracts files.
//
// The private folder holds a lock file, "owner.pid", with the id of the process that made it, so that a
// later run can remove the folders of processes that ended without cleaning up (RemoveAbandonedFolders).
class TTempManager
{
public:
    // The lock file in each private folder.
    static constexpr const char *kLockFileName = "owner.pid";

    // Removes the private folders under baseFolder (empty: the default place) that belong to this user,
    // are named as this program names them and whose lock file names a process that no longer runs. Folders
    // without a readable lock file are left alone: they may be being made right now. Returns how many went.
    static int RemoveAbandonedFolders(const QString &baseFolder = {});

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

    // A stand-in path for an embedded file that could not be copied out: it names no file and never will,
    // and HeldSource gives back where the bytes are. Kept until ClearFiles.
    QString HoldInContainer(const QString &ext, const TEmbeddedSource &source);
    // Where the bytes of a stand-in path of any manager lie; nullopt for every other path.
    static std::optional<TEmbeddedSource> HeldSource(const QString &path);
    // After a save, the bytes of a stand-in path lie in the container just written.
    static void MoveHeld(const QString &path, const TEmbeddedSource &source);
    // The folder the private folder is (or would be) made in, ending in '/': for messages.
    QString CopyFolder() const;
    // Why the last AddFile gave no path, in the system's words.
    QString LastError() const { return FLastError; }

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
    QStringList FHeld;
    QString FLastError;
};

// Whether the process `pid` still runs (also when it runs under another user); the lock files of the
// private folders and the autosaves name their owner by it.
bool ProcessRuns(qint64 pid);

// Paths removed when the process is ended by a signal before their owners could remove them (a private
// folder, an export side not yet moved into place). Owners register a path while it exists.
void RegisterRunPath(const QString &path);
void UnregisterRunPath(const QString &path);

// SIGTERM, SIGINT and SIGHUP: the handler only writes the signal into a pipe; what follows runs outside
// it. Both install the handlers once; call one of them at start.
//
// The desktop program: the event loop reads the pipe and quits with 128 + the signal, as if the user had
// quit (no question is asked), so every owner removes its temporary files on the way out.
void QuitOnTerminationSignals(QCoreApplication &application);
// The command-line tool, which works without an event loop: a thread waits on the pipe, removes the
// registered paths and ends the process with 128 + the signal.
void CleanUpAndExitOnTerminationSignals();

// Makes a write beyond the file-size limit fail with "File too large" instead of ending the program
// without a word, so that the caller can say which file could not be written. Called at start.
void IgnoreFileSizeSignal();

} // namespace vellumo
