// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/filestamp.h"
#include "database/bdrecord.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace vellumo {

class TProjectFile;

// The user's contact records, held in memory and kept in one container file ("Data/Base/All.bcdb" in
// the user data folder): a root "DataBase" with one element "Item<n>" per record and "ItemCount".
// The file is written whole or not at all; a file that cannot be read is never written over.
// Several programs may use the file at once (the database window, command-line imports): a save holds
// the lock file beside it ("All.bcdb.lock"), and when the file was written by someone else since it was
// read, the other program's additions and deletions are merged into the records in memory first, so
// that neither side's records are lost.
class TVLDataBase
{
public:
    // userDataFolder ends in '/'; the file is "Data/Base/All.bcdb" below it.
    explicit TVLDataBase(const QString &userDataFolder);
    ~TVLDataBase();

    TVLDataBase(const TVLDataBase &) = delete;
    TVLDataBase &operator=(const TVLDataBase &) = delete;

    static QString DefaultFileName(const QString &userDataFolder);
    QString FileName() const { return FFileName; }
    // Another database file; the records in memory are dropped.
    void SetFileName(const QString &fileName);

    // Replaces the records by the file's. A missing file is first built from the older one-file-per-record
    // layout; when there is none the database is empty. False, with the database empty and the file
    // left alone (SaveDB refuses to overwrite it), when the file cannot be read; LastError() says why.
    bool LoadNewDB();
    // The message of the last failed LoadNewDB, SaveDB or AddNewRec, in the user's language.
    QString LastError() const { return FLastError; }

    bool IsLoaded() const { return FDBIsLoad; }
    bool IsChanged() const { return FDBChanged; }
    void SetChanged(bool changed);

    // With hold, the first change takes the file's lock and keeps it until the changes are saved or
    // ReleaseLock is called: while a window holds unsaved edits no other program writes the file (a
    // writer waits, then refuses with a message). Without, the lock is held only while saving.
    void SetHoldLockWhileChanged(bool hold) { FHoldWhileChanged = hold; }
    bool HoldsLock() const;
    void ReleaseLock();
    // How long a save waits for another program's lock, in milliseconds.
    void SetLockWait(int milliseconds) { FLockWaitMs = milliseconds; }
    // The file is not the one LoadNewDB read or SaveDB wrote (another program saved it since).
    bool ChangedOnDisk() const;

    int Count() const { return int(FDBRecords.size()); }
    const QList<TBDRecord> &Records() const { return FDBRecords; }
    // The record whose IDx is id, or a cleared record.
    TBDRecord LoadNewDBItem(int id) const;

    // The record numbers of the records whose company, person or e-mail contains searchText (compared in
    // upper case, "Ё" as "Е"), or whose phone contains its digits (spaces, dashes and brackets left out of
    // both); every record when the trimmed text is empty; in record order. Loads the file when needed.
    // The result is also kept as RecList().
    const QList<int> &ReloadMem(const QString &searchText);
    const QList<int> &RecList() const { return RecListData; }
    // The text the record list shows: the company, and " | " with the person when there is one.
    static QString ListEntry(const TBDRecord &record);

    // Removes the record at position id when confirm() agrees; later records move one place down and
    // keep their numbers equal to their positions. The database counts as changed either way.
    bool DeleteItem(int id, const std::function<bool()> &confirm);
    // Copies the eleven values and the logo; the number only with copyIDx.
    static void CopyItem(const TBDRecord &from, TBDRecord &to, bool copyIDx);
    // Overwrites the record numbered idx (only while loaded).
    void UpdateItem(int idx, const TBDRecord &itemData);
    // Appends a copy numbered with its position. False when all eleven values are blank, or when the
    // file could not hold it any more (LastError() says so).
    bool AddNewRec(const TBDRecord &newItem);
    // Whether one more record like this one still fits in the file.
    bool CanHold(const TBDRecord &item) const;

    // Writes every record (only while loaded and when the file was readable), under the file's lock.
    // When the file changed on disk since it was read, its new state is merged in first (Merge); when
    // the result equals the file, nothing is written. False, with the earlier file as it was, when
    // writing fails or another program holds the lock; LastError() says why.
    bool SaveDB();

    // The records after two programs changed the same `base`: `ours` with the records that `theirs`
    // deleted left out (unless ours changed them), followed by the records theirs added, in their order.
    // Records are told apart by their values; every record comes out numbered by its position.
    static QList<TBDRecord> Merge(const QList<TBDRecord> &base, const QList<TBDRecord> &ours,
                                  const QList<TBDRecord> &theirs);

    // Position of the first record with exactly this company and person; 0 when there is none.
    int FindID(const QString &companyName, const QString &fio) const;

    // Builds the file from the older layout ("Data/Base/Private/", "Data/Base/Company/" and
    // "Data/Base/Person/<company>/"); nothing when neither old folder exists. True when a file was
    // written.
    bool ConvertDB();

    // Width in pixels of the list's number column for a database of `count` records.
    static int UpdateIDxPaintSize(int count);

    // The most tokens and characters a database document may have: one more and it would not load back.
    static qint64 MaxTokens();
    static constexpr qint64 kMaxChars = 50'000'000;

private:
    // Reads the file into records; false with the reason (in the user's words) when it cannot be used.
    bool ReadRecords(QList<TBDRecord> &records, TFileStamp &stamp, QString &reason) const;
    bool WriteRecords(const QList<TBDRecord> &records, QString &reason);
    bool TakeLock(int waitMs);
    QString LockHolder() const;
    void MarkChanged();
    void Renumber(int from);
    static qint64 RecordTokens(const TBDRecord &record);
    static qint64 RecordChars(const TBDRecord &record);
    void Recount();
    static void WriteItems(TProjectFile &file, const QList<TBDRecord> &records);

    QString FUserDataFolder;
    QString FFileName;
    QList<TBDRecord> FDBRecords;
    bool FDBIsLoad = false;
    bool FDBChanged = false;
    // The file exists but could not be read: it must not be written over.
    bool FUnreadable = false;
    QList<int> RecListData;
    QString FLastError;
    // The records as the file held them when last read or written, and what the file was then.
    QList<TBDRecord> FBase;
    TFileStamp FStamp;
    std::unique_ptr<QLockFile> FLock;
    bool FHoldWhileChanged = false;
    int FLockWaitMs = 30'000;
    // Tokens and characters the document of the records in memory has.
    qint64 FTokens = 0;
    qint64 FChars = 0;
};

} // namespace vellumo
