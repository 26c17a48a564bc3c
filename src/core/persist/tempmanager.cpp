// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempmanager.h"

#include "base/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <thread>

namespace vellumo {

namespace {

// The user's cache folder, made when missing; empty when it cannot be used.
QString cacheBaseFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    if (!QFileInfo(cache).isDir() && !QDir().mkpath(cache))
        return {};
    const QFileInfo info(cache);
    if (!info.isDir() || !info.isWritable())
        return {};
    const QString own = cache + QStringLiteral("/Vellumo");
    return QDir().mkpath(own) ? own : QString();
}

QString defaultBaseFolder()
{
    if (const QString cache = cacheBaseFolder(); !cache.isEmpty())
        return cache;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

// The private folders are "vellumo-" and six characters of mkdtemp.
constexpr QLatin1StringView kFolderPrefix("vellumo-");
// 8 characters of prefix and 6 random ones; a longer or shorter name with the same prefix is not
// ours to delete.
constexpr qsizetype kFolderNameLength = 14;

// The process id in a lock file, or 0 when it holds none.
pid_t lockOwner(const QString &lockFile)
{
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // "4242\n" gives 4242. Zero and negative numbers are refused because kill() would take them
    // for process groups.
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid_t(pid) : 0;
}

// Signal 0 delivers nothing and only tests for the process. An id since reused by another program
// counts as running, so that folder is kept.
bool processRuns(pid_t pid)
{
    // EPERM: it runs under another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

struct HeldSources
{
    QMutex mutex;
    QHash<QString, TEmbeddedSource> sources;
    int counter = 0;
};

HeldSources &heldSources()
{
    static HeldSources held;
    return held;
}

QMutex &runPathsMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &runPaths()
{
    static QStringList paths;
    return paths;
}

void removeRunPaths()
{
    const QMutexLocker lock(&runPathsMutex());
    for (const QString &path : std::as_const(runPaths())) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    RemoveOwnPartialFiles();
}

int gSignalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

// The pipe and the handlers, once. The write end never blocks the handler.
bool installTerminationHandlers()
{
    // The read end doubles as the mark that the handlers are in place.
    if (gSignalPipe[0] >= 0)
        return true;
    if (::pipe2(gSignalPipe, O_CLOEXEC) != 0)
        return false;
    ::fcntl(gSignalPipe[1], F_SETFL, ::fcntl(gSignalPipe[1], F_GETFL) | O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the handler resume where they can instead of failing with EINTR
    // in unrelated code.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace

bool ProcessRuns(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && processRuns(pid_t(pid));
}

int TTempManager::RemoveAbandonedFolders(const QString &baseFolder)
{
    // Earlier runs may have made their folders in any of the places the default can be.
    QStringList bases;
    if (!baseFolder.isEmpty()) {
        bases << baseFolder;
    } else {
        bases << cacheBaseFolder() << qEnvironmentVariable("XDG_RUNTIME_DIR") << QDir::tempPath();
        bases.removeAll(QString());
        bases.removeDuplicates();
    }
    const uint user = ::getuid();
    int removed = 0;
    QFileInfoList folders;
    for (const QString &base : std::as_const(bases)) {
        if (QFileInfo(base).isDir())
            folders += QDir(base).entryInfoList({kFolderPrefix + u'*'},
                                                QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    for (const QFileInfo &folder : std::as_const(folders)) {
        if (folder.fileName().size() != kFolderNameLength || folder.isSymLink() || folder.ownerId() != user)
            continue;
        const pid_t owner = lockOwner(folder.filePath() + u'/' + QLatin1StringView(kLockFileName));
        if (owner == 0 || owner == ::getpid() || processRuns(owner))
            continue;
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

void RegisterRunPath(const QString &path)
{
    const QMutexLocker lock(&runPathsMutex());
    runPaths().append(path);
}

// Takes off one entry, so a path registered twice has to be unregistered twice.
void UnregisterRunPath(const QString &path)
{
    const QMutexLocker lock(&runPathsMutex());
    runPaths().removeOne(path);
}

void QuitOnTerminationSignals(QCoreApplication &application)
{
    if (!installTerminationHandlers())
        return;
    ::fcntl(gSignalPipe[0], F_SETFL, ::fcntl(gSignalPipe[0], F_GETFL) | O_NONBLOCK);
    auto *notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte = 0;
        // SIGTERM is 15, so the exit code is 143. The read end does not block, so a wake-up
        // without data cannot stall the event loop.
        if (::read(gSignalPipe[0], &byte, 1) == 1)
            QCoreApplication::exit(128 + byte);
    });
}

void CleanUpAndExitOnTerminationSignals()
{
    if (!installTerminationHandlers())
        return;
    std::thread([] {
        char byte = 0;
        ssize_t n = 0;
        do {
            n = ::read(gSignalPipe[0], &byte, 1);
        } while (n < 0 && errno == EINTR);
        if (n != 1)
            return;
        // Must come before _exit, which runs no destructors and so leaves temporary files to this
        // call.
        removeRunPaths();
        ::_exit(128 + byte);
    }).detach();
}

TTempManager::TTempManager(const QString &baseFolder) : FBaseFolder(baseFolder) {}

TTempManager::~TTempManager()
{
    ClearFiles();
    // QTemporaryDir removes the private folder and the numbered folders in it.
    if (FPrivate && FPrivate->isValid())
        UnregisterRunPath(FPrivate->path());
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
        FPrivate = std::make_unique<QTemporaryDir>(base + u'/' + kFolderPrefix + QStringLiteral("XXXXXX"));
        if (!FPrivate->isValid()) {
            FLastError = FPrivate->errorString();
            return {};
        }
        RegisterRunPath(FPrivate->path());
        QFile lock(PrivateFolder() + QLatin1StringView(kLockFileName));
        if (lock.open(QIODevice::WriteOnly))
            lock.write(QByteArray::number(qint64(::getpid())) + '\n');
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
    if (!FHeld.isEmpty()) {
        HeldSources &held = heldSources();
        const QMutexLocker lock(&held.mutex);
        for (const QString &path : std::as_const(FHeld))
            held.sources.remove(path);
        FHeld.clear();
    }
}

QString TTempManager::HoldInContainer(const QString &ext, const TEmbeddedSource &source)
{
    HeldSources &held = heldSources();
    const QMutexLocker lock(&held.mutex);
    // Below a device, where no folder can ever be made: the stand-in can never be replaced by a file.
    const QString path =
        QStringLiteral("/dev/null/vellumo-embedded/") + QString::number(++held.counter) + ext;
    held.sources.insert(path, source);
    FHeld.append(path);
    return path;
}

std::optional<TEmbeddedSource> TTempManager::HeldSource(const QString &path)
{
    HeldSources &held = heldSources();
    const QMutexLocker lock(&held.mutex);
    const auto found = held.sources.constFind(path);
    if (found == held.sources.cend())
        return std::nullopt;
    return *found;
}

void TTempManager::MoveHeld(const QString &path, const TEmbeddedSource &source)
{
    HeldSources &held = heldSources();
    const QMutexLocker lock(&held.mutex);
    if (const auto found = held.sources.find(path); found != held.sources.end())
        *found = source;
}

QString TTempManager::CopyFolder() const
{
    // The folder the user can free room in, not the private one inside it.
    if (FPrivate && FPrivate->isValid())
        return QFileInfo(FPrivate->path()).absolutePath() + u'/';
    const QString base = FBaseFolder.isEmpty() ? defaultBaseFolder() : FBaseFolder;
    return base.endsWith(u'/') ? base : base + u'/';
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vellumo
