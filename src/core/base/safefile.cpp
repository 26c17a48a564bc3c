// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/safefile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vellumo {

namespace {

// Replaces files by writing a hidden neighbour and renaming it over the target. TSafeFile does
// this for one file: open, write, finish (which syncs), then moveIntoPlace. TFileGroup finishes
// all its files before it moves the first, and undoes earlier moves through backups when a later
// one fails. Partial files and backups are listed in a journal named after the process before they
// are created, so that a later run can remove what a killed process left behind.
QString suffixOf(TPartialKind kind)
{
    return kind == TPartialKind::Partial ? QStringLiteral(".vlpart") : QStringLiteral(".vlold");
}

// A journal larger than this is not from this program.
constexpr qint64 kMaxJournalBytes = 4 * 1024 * 1024;

// One per process, shared by all threads; the functions that use it hold `mutex` throughout.
// `listed` is complete even when the journal file could not be opened, which `fd` shows by staying
// -1.
struct Journal
{
    QMutex mutex;
    QSet<QString> listed;
    // This process's journal, opened on the first listing and removed when nothing is listed.
    QString path;
    int fd = -1;
};

Journal &journal()
{
    static Journal j;
    return j;
}

// Removes the files a journal lists that are named as belonging to pid, then the journal. Returns how
// many files went.
int removeListedFiles(const QString &journalPath, qint64 pid);

// Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH counts as gone.
bool processRuns(qint64 pid)
{
    // EPERM: it runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// rename replaces the target in one step but works only within one file system, which holds here
// because partial files and backups lie in the target's own folder.
bool renameOver(const QString &from, const QString &to, QString *reason)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (reason)
        *reason = SystemReason(errno);
    return false;
}

QString cannotWrite(const QString &target, const QString &reason)
{
    return QStringLiteral("Cannot write file \"%1\": %2").arg(QDir::toNativeSeparators(target), reason);
}

} // namespace

// For "/a/card.prgi" in process 4711 this gives a name like "/a/.card.prgi.4711-0012ab9f.vlpart".
// PartialFileOwner reads the process id back, so the two formats must change together. The cut at
// 64 keeps the name short enough: at most 192 bytes in UTF-8 plus 28 for the rest makes 220, below
// the usual limit of 255.
QString PartialFileName(const QString &target, TPartialKind kind)
{
    const QFileInfo info(target);
    // Built by concatenation: a "%1" in the user's file name must stay as it is.
    const QString name =
        u'.' + info.fileName().left(64) + u'.' + QString::number(qint64(::getpid())) + u'-' +
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')) + suffixOf(kind);
    return info.dir().filePath(name);
}

// Returns 0 for a name PartialFileName could not have made. The last id in the name counts:
// ".x.12-0000000a.vlpart.34-0000000b.vlold" belongs to 34.
qint64 PartialFileOwner(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..*\\.([1-9][0-9]{0,9})-[0-9a-f]{8}\\.vl(part|old)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(QFileInfo(fileName).fileName());
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qint64 pid = m.captured(1).toLongLong(&ok);
    // Ten digits can exceed pid_t, and a cast would then name some other process.
    return ok && pid <= std::numeric_limits<pid_t>::max() ? pid : 0;
}

QString PartialJournalFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/Vellumo/writing/");
}

// Call this before the file is created. A process killed in between then leaves a line that names
// nothing, not a file that no journal knows.
void JournalPartialFile(const QString &path)
{
    Journal &j = journal();
    const QMutexLocker lock(&j.mutex);
    if (j.fd < 0) {
        const QString folder = PartialJournalFolder();
        QDir().mkpath(folder);
        j.path = folder + QString::number(qint64(::getpid())) + QStringLiteral(".list");
        // A journal under this process's id is an earlier process's that had the same id: nothing of this
        // one is listed yet, so whatever it names is left over.
        removeListedFiles(j.path, qint64(::getpid()));
        j.fd = ::open(QFile::encodeName(j.path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    j.listed.insert(path);
    if (j.fd < 0)
        return;
    // One write per line, straight to the system: what a killed process listed is there to be read.
    const QByteArray line = QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(j.fd, line.constData(), size_t(line.size()));
}

// Single lines are never taken out of the journal; the whole file goes once nothing is listed.
// Until then it may name files already moved or removed, which removeListedFiles passes over.
void ForgetPartialFile(const QString &path)
{
    Journal &j = journal();
    const QMutexLocker lock(&j.mutex);
    j.listed.remove(path);
    if (j.listed.isEmpty() && j.fd >= 0) {
        ::close(j.fd);
        j.fd = -1;
        QFile::remove(j.path);
    }
}

// Works from the set in memory, so it needs no journal file. A TSafeFile still open is not told:
// its partial file is gone and its later move fails.
void RemoveOwnPartialFiles()
{
    Journal &j = journal();
    const QMutexLocker lock(&j.mutex);
    for (const QString &path : std::as_const(j.listed))
        QFile::remove(path);
    j.listed.clear();
    if (j.fd >= 0) {
        ::close(j.fd);
        j.fd = -1;
        QFile::remove(j.path);
    }
}

// The journal's name gives its owner: "4711.list" belongs to process 4711. Journals of running
// processes are left alone, as their files may still be in use; if an id has been reused, the
// journal waits for a later run.
int RemoveAbandonedPartialFiles(const QString &journalFolder)
{
    const QDir folder(journalFolder.isEmpty() ? PartialJournalFolder() : journalFolder);
    int removed = 0;
    const QFileInfoList lists = folder.entryInfoList({QStringLiteral("*.list")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &list : lists) {
        bool ok = false;
        const qint64 pid = list.completeBaseName().toLongLong(&ok);
        if (!ok || pid <= 0 || pid == qint64(::getpid()) || processRuns(pid))
            continue;
        removed += removeListedFiles(list.filePath(), pid);
    }
    return removed;
}

namespace {

int removeListedFiles(const QString &journalPath, qint64 pid)
{
    const QFileInfo list(journalPath);
    if (!list.exists())
        return 0;
    int removed = 0;
    {
        // Removing a link here removes the link itself, not the file it points at.
        if (list.isSymLink() || !list.isFile() || list.size() > kMaxJournalBytes) {
            QFile::remove(journalPath);
            return 0;
        }
        QFile file(journalPath);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        // A process killed while writing may leave its last line cut off; a file name without its
        // full suffix fails the owner test below.
        const QList<QByteArray> lines = file.read(kMaxJournalBytes).split('\n');
        file.close();
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            const QString path = QFile::decodeName(line);
            const QFileInfo info(path);
            // Only a file this program named for that process, and never what a link points at.
            if (!QDir::isAbsolutePath(path) || PartialFileOwner(path) != pid ||
                !(info.isFile() || info.isSymLink()))
                continue;
            if (QFile::remove(path))
                ++removed;
        }
        // The journal goes after its files, so a run killed in between leaves it for the next one
        // to work through.
        QFile::remove(journalPath);
    }
    return removed;
}

} // namespace

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes a rename in the folder durable; syncing the file itself covers only its content.
bool SyncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// ---------------------------------------------------------------- TSafeFile

TSafeFile::TSafeFile(const QString &target) : mTarget(target)
{
    // A link stays a link: the file it points at is the one replaced.
    const QFileInfo info(target);
    // The partial file is then made beside the real file, not beside the link.
    if (info.isSymLink() && !info.symLinkTarget().isEmpty())
        mTarget = info.symLinkTarget();
}

// A file that was finished but never moved is dropped too, so without a commit the target stays as
// it was.
TSafeFile::~TSafeFile()
{
    if (!mMoved)
        dropPartial();
}

bool TSafeFile::open(OpenMode mode)
{
    if (isOpen() || mFinished)
        return false;
    mWriteFailed = false;
    mReason.clear();
    const QFileInfo existing(mTarget);
    if (existing.exists() && !existing.isFile()) {
        mReason = SystemReason(EISDIR);
        setErrorString(mReason);
        return false;
    }
    // NewOnly refuses a name already taken, and only then is another random name tried. Any other
    // refusal, such as a folder without write permission, would meet the next name as well and
    // ends the loop.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString partial = PartialFileName(mTarget);
        JournalPartialFile(partial);
        setFileName(partial);
        // Unbuffered lets writeData see the system's refusal at the write itself, not at a later
        // flush.
        if (QFile::open(mode | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            // The new file takes over the permissions of the one it will replace.
            if (existing.isFile())
                setPermissions(existing.permissions());
            return true;
        }
        ForgetPartialFile(partial);
        if (!QFileInfo::exists(partial))
            break;
    }
    mReason = errorString();
    // With no name set, dropPartial has nothing to remove.
    setFileName(QString());
    return false;
}

qint64 TSafeFile::writeData(const char *data, qint64 len)
{
    // A write the system takes only in part is followed up, so that the reason of the refusal ("File too
    // large", "No space left on device") is what gets reported.
    qint64 written = 0;
    while (written < len) {
        const qint64 n = QFile::writeData(data + written, len - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != len) {
        // Stays set until the next open, so finish refuses the file even when later writes
        // succeed.
        mWriteFailed = true;
        mReason = error() != QFileDevice::NoError ? errorString() : SystemReason(EIO);
    }
    return written;
}

// Flushes, syncs and closes the partial file without touching the target. Repeated calls after
// success return true; a failure drops the partial file and leaves the cause in mReason.
bool TSafeFile::finish()
{
    if (mFinished)
        return true;
    if (!isOpen()) {
        if (mReason.isEmpty())
            mReason = QStringLiteral("The file is not open");
        dropPartial();
        return false;
    }
    bool ok = !mWriteFailed && error() == QFileDevice::NoError && flush();
    // The content must be on disk before the rename, or a power cut could leave the target's name
    // on an incomplete file.
    if (ok && ::fsync(handle()) != 0) {
        mReason = SystemReason(errno);
        ok = false;
    }
    if (!ok && mReason.isEmpty())
        mReason = errorString();
    QFile::close();
    if (ok && error() != QFileDevice::NoError) {
        mReason = errorString();
        ok = false;
    }
    if (!ok) {
        dropPartial();
        return false;
    }
    mFinished = true;
    return true;
}

// Needs a successful finish first, and returns true again once moved. A failed rename leaves the
// partial file in place for the caller to drop.
bool TSafeFile::moveIntoPlace(bool syncFolder)
{
    if (!mFinished || mMoved)
        return mMoved;
    if (!renameOver(fileName(), mTarget, &mReason))
        return false;
    mMoved = true;
    ForgetPartialFile(fileName());
    if (syncFolder)
        SyncFolder(QFileInfo(mTarget).absolutePath());
    return true;
}

bool TSafeFile::commit()
{
    if (!finish())
        return false;
    if (!moveIntoPlace()) {
        dropPartial();
        return false;
    }
    return true;
}

void TSafeFile::cancelWriting()
{
    dropPartial();
}

void TSafeFile::dropPartial()
{
    const QString partial = fileName();
    if (isOpen())
        QFile::close();
    if (partial.isEmpty())
        return;
    // Removed first and forgotten second, so that the journal still lists the file if the process
    // dies in between.
    QFile::remove(partial);
    ForgetPartialFile(partial);
    setFileName(QString());
    mFinished = false;
}

// ---------------------------------------------------------------- TFileGroup

TFileGroup::TFileGroup() = default;

TFileGroup::~TFileGroup() = default;

// The group owns the file; the pointer stays valid as more are added, until commit or cancel. When
// opening fails, the files added before remain in the group.
TSafeFile *TFileGroup::add(const QString &target, QIODevice::OpenMode mode)
{
    auto file = std::make_unique<TSafeFile>(target);
    if (!file->open(mode)) {
        mError = cannotWrite(target, file->reason());
        return nullptr;
    }
    mFiles.push_back(std::move(file));
    return mFiles.back().get();
}

bool TFileGroup::adopt(std::unique_ptr<TSafeFile> file)
{
    if (!file)
        return false;
    mFiles.push_back(std::move(file));
    return true;
}

QStringList TFileGroup::targets() const
{
    QStringList list;
    for (const auto &f : mFiles)
        list << f->target();
    return list;
}

void TFileGroup::cancel()
{
    // Destroying the files drops the partial ones not yet moved.
    mFiles.clear();
}

// Runs in three stages: finish all files, keep backups, move. A full disk typically shows in the
// first, while the targets are still untouched.
bool TFileGroup::commit()
{
    for (const auto &f : mFiles) {
        if (!f->finish()) {
            mError = cannotWrite(f->target(), f->reason());
            cancel();
            return false;
        }
    }
    // The earlier file of every target but the last stays reachable under a second name until all have
    // moved.
    struct Earlier
    {
        bool existed = false;
        QString backup;
    };
    std::vector<Earlier> earlier(mFiles.size());
    for (size_t i = 0; i < mFiles.size(); ++i) {
        const QString target = mFiles[i]->target();
        earlier[i].existed = QFileInfo(target).isFile();
        // The last target needs no backup: if its move fails it was not replaced, and if it
        // succeeds there is nothing left to undo. Of three files, the first two get one.
        if (earlier[i].existed && i + 1 < mFiles.size()) {
            const QString backup = PartialFileName(target, TPartialKind::Earlier);
            JournalPartialFile(backup);
            // A hard link copies no data and leaves the target under its own name throughout.
            // Where it cannot be made, `backup` stays empty and the undo below passes that target
            // over.
            if (::link(QFile::encodeName(target).constData(), QFile::encodeName(backup).constData()) == 0)
                earlier[i].backup = backup;
            else
                ForgetPartialFile(backup);
        }
    }
    auto dropBackups = [&earlier] {
        for (Earlier &e : earlier) {
            if (!e.backup.isEmpty()) {
                QFile::remove(e.backup);
                ForgetPartialFile(e.backup);
                e.backup.clear();
            }
        }
    };
    // The moves follow one another with nothing slow between them, so that the moment in which some
    // targets are new and others not is as short as the system allows.
    for (size_t i = 0; i < mFiles.size(); ++i) {
        if (mFiles[i]->moveIntoPlace(false))
            continue;
        mError = cannotWrite(mFiles[i]->target(), mFiles[i]->reason());
        // Only moves already made are undone: when the third file (i = 2) fails, targets 0 and 1.
        // A target that did not exist before is removed; the others get their backup renamed over
        // them.
        for (size_t j = 0; j < i; ++j) {
            const QString target = mFiles[j]->target();
            if (!earlier[j].existed)
                QFile::remove(target);
            else if (!earlier[j].backup.isEmpty() && renameOver(earlier[j].backup, target, nullptr)) {
                ForgetPartialFile(earlier[j].backup);
                earlier[j].backup.clear();
            }
        }
        dropBackups();
        cancel();
        return false;
    }
    // Each folder is synced once, however many targets it holds.
    QStringList folders;
    for (const auto &f : mFiles) {
        const QString folder = QFileInfo(f->target()).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : std::as_const(folders))
        SyncFolder(folder);
    // Backups go only after the folders were synced, when all the new files are in place.
    dropBackups();
    mFiles.clear();
    return true;
}

} // namespace vellumo
