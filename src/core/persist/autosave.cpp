// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/autosave.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "persist/cardschema.h"
#include "persist/cardwriter.h"
#include "persist/historyschema.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <mutex>
#include <thread>

#include <unistd.h>

namespace vellumo {

namespace {

// Keeps a crash copy of the open card as a project file named after the writing process, and
// finds, reads back and recovers such files. On the document's thread, Flush has TakeSnapshot turn
// each side into undo-record text; a worker thread then lets Write rebuild a separate card from
// that text and save it, so the live document is not touched off its own thread. The mutex-guarded
// busy flag is the state both threads use to tell whether a write is still running. At start-up,
// SetAsideOwnName has to run before the first Flush, or a leftover file with the same process id
// would be written over.
const QString kPageRoot = QStringLiteral("AutosavePage");
const QString kInfo = QStringLiteral("Autosave");
const QString kProjName = QStringLiteral("ProjName");
const QString kProjPath = QStringLiteral("ProjPath");
const QString kSavedAt = QStringLiteral("SavedAt");

// The project file here serves only as an XML builder: it is given no file name and is not opened,
// and its tree is returned as text. LoadRecord accepts the text because both use the same root
// name.
QString SideRecord(const TPageBC &side, const TCardInfo &card, const CardGeometry &geometry,
                   const HistorySchema::TKeepBitmap &keep)
{
    TProjectFile file;
    TElementDocXML *root = file.AddElementXML(kPageRoot);
    HistorySchema::WritePage(file, root, side, card, geometry, keep);
    return file.SimploXML().AsString();
}

// Returns false only when the text yields no root or a root of another name. The side, card and
// geometry are filled in place, so the caller must have set their starting values before the call.
bool LoadRecord(const QString &record, TPageBC &side, TCardInfo &card, CardGeometry &geometry, bool reverse)
{
    TProjectFile file;
    file.SimploXML().LoadFromString(record);
    const TElementDocXML *root = file.GetRoot();
    if (!root || root->Name != kPageRoot)
        return false;
    HistorySchema::LoadSide(file, root, side, card, geometry, reverse);
    return true;
}

} // namespace

namespace Autosave {

QString Folder(const QString &userDataFolder)
{
    return userDataFolder + QStringLiteral("Autosave/");
}

QString BackupFolder(const QString &userDataFolder)
{
    return userDataFolder + QStringLiteral("Backups/");
}

QString FileName(const QString &folder, qint64 pid)
{
    return folder + QStringLiteral("autosave-%1.prgi").arg(pid);
}

// Both name forms give the same owner: "autosave-4321.prgi" and "autosave-4321-2.prgi" give 4321.
// Ten digits always fit a qint64 but may exceed pid_t, so with a 32-bit pid_t
// "autosave-9999999999.prgi" gives 0, as does process id 0 itself.
qint64 OwnerOfFileName(const QString &fileName)
{
    // "autosave-<pid>.prgi", or "autosave-<pid>-<n>.prgi" once set aside.
    static const QRegularExpression pattern(QStringLiteral("^autosave-([0-9]{1,10})(-[0-9]{1,20})?\\.prgi$"));
    const QRegularExpressionMatch match = pattern.match(QFileInfo(fileName).fileName());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 pid = match.captured(1).toLongLong(&ok);
    return ok && pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid : 0;
}

TAutosaveSnapshot TakeSnapshot(const TCardDocument &document, const QString &keptFolder)
{
    TAutosaveSnapshot snapshot;
    // Gives a bitmap without a file the path its record will name, and queues the bitmap for
    // writing. An empty result means there is no folder or no bitmap, and the record then names no
    // picture. The lambda fills the local snapshot by reference, so it must not be kept after this
    // function returns.
    const HistorySchema::TKeepBitmap keep = [&](const QImage &bitmap) -> QString {
        if (keptFolder.isEmpty() || bitmap.isNull())
            return {};
        // The cache key changes when the image's contents change, so an unchanged map gets the
        // same path in the next snapshot and Write finds its PNG already there.
        const QString path = keptFolder + QStringLiteral("/%1.png").arg(bitmap.cacheKey());
        for (const auto &kept : std::as_const(snapshot.keptBitmaps)) {
            if (kept.first == path)
                return path;
        }
        // Only a shared copy here: the worker encodes it.
        snapshot.keptBitmaps.append({path, bitmap});
        return path;
    };
    snapshot.geometry = document.Geometry();
    snapshot.cardA = document.CardA();
    snapshot.cardB = document.CardB();
    snapshot.faceRecord = SideRecord(document.Imaga(), document.CardA(), document.Geometry(), keep);
    if (const TPageBC *reverse = document.Imagb())
        snapshot.reverseRecord = SideRecord(*reverse, document.CardB(), document.Geometry(), keep);
    snapshot.projectName = document.CurrentProjName();
    snapshot.projectPath = document.CurrentProjFullPath();
    return snapshot;
}

bool Write(const TAutosaveSnapshot &snapshot, const QString &fileName, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The PNGs must exist before the records are loaded, because an undo record's picture path is
    // taken only when it names an existing file. A file already present is left alone, as its name
    // stands for its contents.
    for (const auto &kept : snapshot.keptBitmaps) {
        if (!QFileInfo::exists(kept.first) && !kept.second.save(kept.first, "PNG"))
            return fail(QStringLiteral("Cannot write \"%1\"").arg(kept.first));
    }
    TCardDocument document{TCardDocument::WithoutCanvas()};
    // Geometry and card data go in before the records, since LoadRecord passes these same objects
    // to the side loader.
    document.setGeometry(snapshot.geometry);
    document.CardA() = snapshot.cardA;
    document.CardB() = snapshot.cardB;
    if (!LoadRecord(snapshot.faceRecord, document.Imaga(), document.CardA(), document.Geometry(), false))
        return fail(QStringLiteral("The card could not be rebuilt"));
    // An empty reverse record means a one-sided card. No reverse is created then, and the Imagb()
    // test below leaves the second side out of the file.
    if (!snapshot.reverseRecord.isEmpty()) {
        TPageBC &reverse = document.CreateReverse(false);
        if (!LoadRecord(snapshot.reverseRecord, reverse, document.CardB(), document.Geometry(), true))
            return fail(QStringLiteral("The card could not be rebuilt"));
    }
    if (!QDir().mkpath(QFileInfo(fileName).path()))
        return fail(QStringLiteral("Cannot create the folder \"%1\"").arg(QFileInfo(fileName).path()));
    // A TFileError from any step between opening and closing the file becomes a false result with
    // its message, so it does not escape into the worker thread, where an uncaught exception would
    // end the program.
    try {
        TProjectFile file;
        file.SetFileName(fileName);
        file.OpenFile(false);
        TElementDocXML *root = file.AddElementXML(CardSchema::kRoot);
        TElementDocXML *info = file.AddElementXML(kInfo, root);
        file.WriteString(info, kProjName, snapshot.projectName);
        file.WriteString(info, kProjPath, snapshot.projectPath);
        file.WriteDateTime(info, kSavedAt, QDateTime::currentDateTime());
        TSideWriteSource source;
        source.faceCard = &document.CardA();
        source.contacts = &document.CardA();
        source.geometry = &document.Geometry();
        source.side = &document.Imaga();
        source.card = &document.CardA();
        WriteSideXML(file, root, source, TCardFileKind::Project);
        // The same source is used again for the reverse: only the side, its card and the reverse
        // flag change, while the face card, contacts and geometry still come from side A.
        if (document.Imagb()) {
            source.side = document.Imagb();
            source.card = &document.CardB();
            source.reverse = true;
            WriteSideXML(file, root, source, TCardFileKind::Project);
        }
        file.FlushXML();
        file.CloseFile();
    } catch (const TFileError &e) {
        return fail(e.message());
    }
    return true;
}

// The name is checked before the file is opened, so a file not named like an autosave is rejected
// without being read. A project file without the "Autosave" element gives nullopt too, even if its
// name fits.
std::optional<TAutosaveInfo> ReadInfo(const QString &fileName)
{
    const qint64 owner = OwnerOfFileName(fileName);
    if (owner == 0)
        return std::nullopt;
    TAutosaveInfo result;
    result.fileName = fileName;
    result.ownerPid = owner;
    try {
        TProjectFile file;
        file.SetFileName(fileName);
        file.OpenFile(true);
        const TElementDocXML *root = file.GetRoot();
        const TElementDocXML *info = root ? file.GetElementXML(kInfo, root) : nullptr;
        if (!info)
            return std::nullopt;
        result.projectName = file.ReadString(info, kProjName, QString());
        result.projectPath = file.ReadString(info, kProjPath, QString());
        // A missing time falls back to the file's modification time, so the entry still gets a
        // sensible place in the newest-first list.
        result.savedAt = file.ReadDateTime(info, kSavedAt, QFileInfo(fileName).lastModified());
        file.CloseFile();
    } catch (const TFileError &) {
        return std::nullopt;
    }
    // Our own id would always test as running. Leaving it out keeps a file from an earlier run
    // with the same id among those Abandoned returns.
    result.ownerRuns = owner != ::getpid() && ProcessRuns(owner);
    return result;
}

QList<TAutosaveInfo> List(const QString &folder)
{
    QList<TAutosaveInfo> found;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("autosave-*.prgi")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (auto info = ReadInfo(file.filePath()))
            found.append(*info);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TAutosaveInfo &a, const TAutosaveInfo &b) { return a.savedAt > b.savedAt; });
    return found;
}

QList<TAutosaveInfo> Abandoned(const QString &folder)
{
    QList<TAutosaveInfo> found = List(folder);
    found.removeIf([](const TAutosaveInfo &info) { return info.ownerRuns; });
    return found;
}

bool Recover(const QString &fileName, TCardDocument &document, TTempManager *tempManager, QString *error)
{
    // Reading the info first turns away files that are not autosaves before the document is
    // touched, and keeps the original project's name and path for use after the load.
    const std::optional<TAutosaveInfo> info = ReadInfo(fileName);
    if (!info) {
        if (error)
            *error = QStringLiteral("Invalid file header");
        return false;
    }
    TLoadOptions options;
    options.tempManager = tempManager;
    const TLoadResult loaded = LoadProjectFile(fileName, document, options);
    if (!loaded.ok) {
        if (error)
            *error = loaded.error;
        return false;
    }
    // The loaded file is the autosave itself, so the project has to be pointed back to where the
    // card came from. A path ending in "Card.v2.prgi" gives the project name "Card.v2"; an empty
    // path leaves a card without a project file.
    if (info->projectPath.isEmpty())
        document.ResetProject();
    else
        document.setCurrentProject(QFileInfo(info->projectPath).completeBaseName(), info->projectPath);
    document.setProjectModified(true);
    return true;
}

// Takes the first free number from 1 to 999. The new name still carries the process id in the form
// OwnerOfFileName accepts, so List goes on finding the file. The result is also empty when the
// rename fails or every number is taken.
QString SetAsideOwnName(const QString &folder)
{
    const QString own = FileName(folder, ::getpid());
    if (!QFileInfo::exists(own))
        return {};
    for (int n = 1; n < 1000; ++n) {
        const QString aside = folder + QStringLiteral("autosave-%1-%2.prgi").arg(::getpid()).arg(n);
        if (!QFileInfo::exists(aside))
            return QFile::rename(own, aside) ? aside : QString();
    }
    return {};
}

} // namespace Autosave

// The write in flight: one thread at a time, joined before the next starts or the autosaver ends.
struct TAutosaver::Worker
{
    std::mutex mutex;
    std::thread thread;
    // Guarded by the mutex. It turns false when the write is over, but the thread stays joinable
    // until join() is called.
    bool busy = false;

    // Does nothing when no thread was started or it was already joined, so callers need not check
    // first.
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
    bool isBusy()
    {
        std::lock_guard lock(mutex);
        return busy;
    }
};

TAutosaver::TAutosaver(TCardDocument &document, const QString &fileName, QObject *parent)
    : QObject(parent), mDoc(document), mFileName(fileName), mTimer(new QTimer(this)),
      mWorker(std::make_shared<Worker>())
{
    mTimer->setSingleShot(true);
    mTimer->setInterval(mMinutes * 60 * 1000);
    connect(mTimer, &QTimer::timeout, this, &TAutosaver::Flush);
    // A save or an open leaves the card unmodified: the autosave of the old state has nothing more to
    // keep.
    connect(&mDoc, &TCardDocument::modifiedChanged, this, [this](bool modified) {
        if (modified)
            CardChanged();
        else
            Discard();
    });
}

TAutosaver::~TAutosaver()
{
    mTimer->stop();
    mWorker->join();
}

// Zero stops the timer but leaves a pending change marked, so a direct Flush still writes it. The
// upper limit of 1440 minutes is 86,400,000 ms, which fits the timer's int interval.
void TAutosaver::setMinutes(int minutes)
{
    mMinutes = std::clamp(minutes, 0, 24 * 60);
    if (mMinutes == 0) {
        mTimer->stop();
        return;
    }
    mTimer->setInterval(mMinutes * 60 * 1000);
}

void TAutosaver::CardChanged()
{
    mChanged = true;
    // A running timer is not restarted, so steady editing cannot keep putting the autosave off:
    // with 2 minutes, it comes 2 minutes after the first change.
    if (mMinutes > 0 && !mTimer->isActive())
        mTimer->start();
}

bool TAutosaver::Pending() const
{
    return mChanged;
}

void TAutosaver::Flush()
{
    if (!mChanged)
        return;
    if (mWorker->isBusy()) {
        // The last write has not ended: try again soon rather than stall the editor.
        mTimer->start(5000);
        return;
    }
    // The last thread has finished its write but may still be joinable, and assigning a new
    // std::thread over a joinable one ends the program.
    mWorker->join();
    // Made on first need and kept as long as the autosaver, so later snapshots can reuse the PNGs
    // already written there.
    if (!mKept)
        mKept = std::make_unique<QTemporaryDir>();
    TAutosaveSnapshot snapshot = Autosave::TakeSnapshot(mDoc, mKept->isValid() ? mKept->path() : QString());
    // Cleared once the snapshot is taken, so a change made during the write marks the card again
    // and gets its own autosave.
    mChanged = false;
    ++mWrites;
    {
        // Set before the thread starts; set afterwards, it could overwrite the worker's false and
        // leave the autosaver busy for good.
        std::lock_guard lock(mWorker->mutex);
        mWorker->busy = true;
    }
    // The destructor joins the thread before the object goes, so `this` outlives the write; the queued
    // call is dropped if the object is gone by the time the event loop delivers it.
    mWorker->thread = std::thread([this, snapshot = std::move(snapshot), fileName = mFileName,
                                   worker = mWorker.get()] {
        const bool ok = Autosave::Write(snapshot, fileName);
        {
            std::lock_guard lock(worker->mutex);
            worker->busy = false;
        }
        // The signal is delivered by the event loop of this object's thread, so Wait can return
        // before written has been emitted.
        QMetaObject::invokeMethod(this, [this, ok] { Q_EMIT written(ok); }, Qt::QueuedConnection);
    });
}

void TAutosaver::Wait()
{
    mWorker->join();
}

void TAutosaver::Discard()
{
    mTimer->stop();
    mChanged = false;
    // The join must come before the removal, or a write still in flight could put the file back
    // after it was deleted.
    mWorker->join();
    QFile::remove(mFileName);
}

} // namespace vellumo
