// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/cardinfo.h"
#include "card/rendercontext.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTemporaryDir;
class QTimer;

namespace vellumo {

class TCardDocument;
class TTempManager;

// The open card as it stood at one moment, taken on the thread that owns the document in a few
// milliseconds and written later by any thread: each side as the XML text of an undo record (pictures
// named by their files, which stay while the program runs), the two side records, the geometry, and the
// project the card belongs to.
struct TAutosaveSnapshot
{
    QString faceRecord;
    // Empty for a one-sided card.
    QString reverseRecord;
    TCardInfo cardA;
    TCardInfo cardB;
    CardGeometry geometry;
    QString projectName;
    // Empty for a card that has no file yet.
    QString projectPath;
    // Bitmaps that have no file of their own (the map) and the paths the records name for them; the
    // writer puts each there before it rebuilds the card.
    QList<QPair<QString, QImage>> keptBitmaps;
};

// What an autosave file says about itself.
struct TAutosaveInfo
{
    QString fileName;
    // The process that wrote it (from its name).
    qint64 ownerPid = 0;
    QString projectName;
    QString projectPath;
    QDateTime savedAt;
    // The owner is still running: its autosave is not offered.
    bool ownerRuns = false;
};

namespace Autosave {

// "Autosave/" in the user data folder (which ends in '/').
QString Folder(const QString &userDataFolder);
// "Backups/" in the user data folder.
QString BackupFolder(const QString &userDataFolder);
// The autosave of the process `pid`: "autosave-<pid>.prgi" in `folder`.
QString FileName(const QString &folder, qint64 pid);
// The process id an autosave file name carries; 0 when the name is not one.
qint64 OwnerOfFileName(const QString &fileName);

// Takes the snapshot (on the document's thread). keptFolder: where bitmaps without a file go.
TAutosaveSnapshot TakeSnapshot(const TCardDocument &document, const QString &keptFolder);

// Rebuilds the card of the snapshot and writes it as a project file to fileName, put in place only when
// complete; the root also holds "Autosave" with the project's name and path and the time. Runs on any
// thread. False (and *error) when it could not be written; the previous file is then untouched.
bool Write(const TAutosaveSnapshot &snapshot, const QString &fileName, QString *error = nullptr);

// Reads what an autosave file says about itself; nullopt when it is not a readable autosave.
std::optional<TAutosaveInfo> ReadInfo(const QString &fileName);

// Every readable autosave in folder, newest first; unreadable ones are left where they are.
QList<TAutosaveInfo> List(const QString &folder);
// The autosaves a start-up offers back: those whose owner is gone. Our own process id counts as gone:
// a file with it was left by an earlier run that had the same id.
QList<TAutosaveInfo> Abandoned(const QString &folder);

// Opens an autosave into the document as the card it was: the project's name and path (so that Save
// writes where the card came from), modified. False (and *error) when it cannot be read; the document
// is then unchanged.
bool Recover(const QString &fileName, TCardDocument &document, TTempManager *tempManager,
             QString *error = nullptr);

// Gives our own process's autosave left by an earlier run another name, so that this run's autosave
// does not write over it before the user decided. Returns the new name, empty when there was none.
QString SetAsideOwnName(const QString &folder);

} // namespace Autosave

// Writes the autosave of one document: `minutes` after the first change since the last autosave (or
// save), the snapshot is taken on this thread and written on a worker thread. The file goes when the card
// is saved (no longer modified) or the autosaver is ended by a normal close (Discard).
class TAutosaver : public QObject
{
    Q_OBJECT

public:
    // The document must outlive the autosaver. fileName: this process's autosave.
    TAutosaver(TCardDocument &document, const QString &fileName, QObject *parent = nullptr);
    // Waits for a write in flight; the file stays (only Discard removes it).
    ~TAutosaver() override;

    // 0 turns autosaving off (the file, if any, stays until Discard).
    void setMinutes(int minutes);
    int Minutes() const { return mMinutes; }
    QString FileName() const { return mFileName; }

    // The card changed: starts the timer unless it already runs.
    void CardChanged();
    // Whether a change waits for the timer.
    bool Pending() const;
    // What the timer does: takes the snapshot and starts the write. Nothing when no change waits.
    void Flush();
    // Waits until the write in flight is done.
    void Wait();
    // Stops the timer, waits, and removes the file (the card was saved or closed normally).
    void Discard();
    // How many writes were started.
    int WritesStarted() const { return mWrites; }

Q_SIGNALS:
    // A write ended (on this thread); ok false when it failed.
    void written(bool ok);

private:
    struct Worker;
    TCardDocument &mDoc;
    QString mFileName;
    int mMinutes = 2;
    bool mChanged = false;
    int mWrites = 0;
    QTimer *mTimer;
    std::unique_ptr<QTemporaryDir> mKept;
    std::shared_ptr<Worker> mWorker;
};

} // namespace vellumo
