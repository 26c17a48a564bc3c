// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vellumo {

// Files being written are made beside their target under a hidden name that says whose they are:
// "." + the target's name + "." + the writing process's id + "-" + eight random hexadecimal digits +
// ".vlpart" (a file being written) or ".vlold" (an earlier file kept while a group of files is moved into
// place). Each name is also listed in a journal of the writing process in the user's cache folder
// ("Vellumo/writing/<pid>.list"), so that the next start finds and removes what a killed process left,
// wherever it wrote.
enum class TPartialKind
{
    Partial,
    Earlier
};

// A fresh hidden name beside target for a file of this process.
QString PartialFileName(const QString &target, TPartialKind kind = TPartialKind::Partial);
// The id of the process a hidden name of PartialFileName belongs to, or 0 when the name is not one.
qint64 PartialFileOwner(const QString &fileName);

// Lists a hidden file in this process's journal before it is made; Forget takes it off again once it is
// gone or moved into place (the journal itself goes when nothing is listed any more).
void JournalPartialFile(const QString &path);
void ForgetPartialFile(const QString &path);

// Removes every hidden file this process still lists, and its journal: for a process ended by a signal.
void RemoveOwnPartialFiles();

// The journal folder: $XDG_CACHE_HOME/Vellumo/writing/ (~/.cache when XDG_CACHE_HOME is not set).
QString PartialJournalFolder();

// Removes the hidden files named in the journals of processes that no longer run (only files whose name
// says they belong to that process), then the journals. Called at start. Returns how many files went.
int RemoveAbandonedPartialFiles(const QString &journalFolder = {});

// The system's reason for an errno value, in the user's words where the system has them.
QString SystemReason(int error);

// Flushes a folder's entries to the disk, so that a file renamed into it survives a power cut.
bool SyncFolder(const QString &folder);

// A file written whole or not at all, like QSaveFile, with three differences: the partial file has a name
// of PartialFileName and is listed in the journal (a killed writer's partial file goes at the next start),
// every failed write is remembered until the end (a writer that ignores a failure cannot make a short
// file look complete), and the file and its folder are flushed to the disk before and after the rename,
// so that "saved" survives a power cut.
class TSafeFile : public QFile
{
public:
    // A target that is a symbolic link stands for the file it points at, which is then replaced.
    explicit TSafeFile(const QString &target);
    // Removes the partial file unless it was moved into place.
    ~TSafeFile() override;

    TSafeFile(const TSafeFile &) = delete;
    TSafeFile &operator=(const TSafeFile &) = delete;

    using QFile::open;
    // Creates the partial file (never an existing one), unbuffered so that every failed write is seen.
    // The target's permissions carry over when it exists.
    bool open(OpenMode mode) override;

    QString target() const { return mTarget; }
    // Whether a write failed since open (the device may still say nothing).
    bool writeFailed() const { return mWriteFailed; }

    // Checks every write, flushes the bytes to the disk and closes the file, which stays under its hidden
    // name. False, with reason() set, when anything failed.
    bool finish();
    // finish, then the partial file replaces the target in one step and the folder is flushed. False, the
    // target untouched and the partial file removed, when anything failed.
    bool commit();
    // Moves a finished file into place (after finish), then flushes the folder unless told not to (a
    // group flushes its folders once all its files have moved). False, with reason(), when the rename
    // failed.
    bool moveIntoPlace(bool syncFolder = true);
    // Drops what was written; the target stays as it was.
    void cancelWriting();

    // Why the last step failed, in the system's words.
    QString reason() const { return mReason; }

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    void dropPartial();

    QString mTarget;
    QString mReason;
    bool mWriteFailed = false;
    bool mFinished = false;
    bool mMoved = false;
};

// Files that replace their targets together: each is written under its hidden name, and only when all are
// complete are they moved into place, the earlier file of each kept under a second name until all have
// moved, so that a move that fails gives the others their earlier files back.
class TFileGroup
{
public:
    TFileGroup();
    ~TFileGroup();

    TFileGroup(const TFileGroup &) = delete;
    TFileGroup &operator=(const TFileGroup &) = delete;

    // A new file for target, opened for writing; null, with error() set, when it cannot be made.
    TSafeFile *add(const QString &target, QIODevice::OpenMode mode = QIODevice::WriteOnly);
    // Takes a file written elsewhere; it is finished here when it is not yet.
    bool adopt(std::unique_ptr<TSafeFile> file);
    // Finishes every file and moves all into place. False, with error() set and every target as it was,
    // when anything failed.
    bool commit();
    // Drops every file; the targets stay as they were.
    void cancel();

    QString error() const { return mError; }
    QStringList targets() const;
    bool isEmpty() const { return mFiles.empty(); }

private:
    std::vector<std::unique_ptr<TSafeFile>> mFiles;
    QString mError;
};

} // namespace vellumo
