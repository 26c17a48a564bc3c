// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/tempmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

using namespace vellumo;

namespace {

// Opening with WriteOnly creates the file or empties one that is there, and the destructor closes
// it. It does not create folders, so a true result also shows that the parent folder exists. The
// tests rely on this when they touch a path that AddFile returned.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// A process id that no process has: a child that has ended and been waited for.
pid_t deadPid()
{
    const pid_t child = ::fork();
    // The child leaves through _exit, which runs no exit handlers and flushes no stdio buffers
    // copied from the parent. A plain exit could print the parent's pending test output a second
    // time.
    if (child == 0)
        ::_exit(0);
    // Waiting reaps the child. Until then it would remain as a zombie whose number still counts as
    // a process, and a lock file naming it would not look abandoned.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A folder as a run of the program leaves it: a lock file naming its owner and an extracted picture.
bool plantFolder(const QString &folder, const QByteArray &lockText)
{
    if (!QDir().mkpath(folder + QStringLiteral("/Temp1")) || !touch(folder + QStringLiteral("/Temp1/1.png")))
        return false;
    // A null array and an empty one differ here: null leaves the folder without a lock file, while
    // an empty but non-null array would create a lock file of zero bytes.
    if (lockText.isNull())
        return true;
    QFile lock(folder + u'/' + QLatin1StringView(TTempManager::kLockFileName));
    return lock.open(QIODevice::WriteOnly) && lock.write(lockText) == lockText.size();
}

// The child process of signalLeavesNoFolder: makes its private folder with one file in it, says where on
// standard output and waits for a signal, in the desktop program's way ("quit") or the command line's
// ("exit").
int childMain(int argc, char *argv[], const QByteArray &mode)
{
    QCoreApplication app(argc, argv);
    TTempManager temp(qEnvironmentVariable("VELLUMO_TEST_TEMP_BASE"));
    // The handlers go in before AddFile makes the folder, so a signal that arrives once the folder
    // exists already finds them in place.
    if (mode == "quit")
        QuitOnTerminationSignals(app);
    else
        CleanUpAndExitOnTerminationSignals();
    const QString path = temp.AddFile(QStringLiteral(".png"));
    if (path.isEmpty() || !touch(path))
        return 3;
    // The parent reads standard output through a pipe, where stdio buffers whole blocks. Without
    // the flush the line would stay in this process and the parent would wait until its time
    // limit.
    std::printf("%s\n", qPrintable(temp.PrivateFolder()));
    std::fflush(stdout);
    // In "quit" mode the event loop ends and this function returns, so the destructor of temp runs
    // and the loop's result becomes the exit code. In "exit" mode the loop below has no way out
    // and that destructor is not reached, so the signal handling itself has to remove the folder
    // and end the process.
    if (mode == "quit")
        return QCoreApplication::exec();
    // Busy the way the command-line tool is while it works: no event loop.
    for (;;)
        ::pause();
}

} // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data supplies the rows
// for the slot of the same name. Most tests give the manager a fresh QTemporaryDir as its base, so
// checks such as "the base is empty" or "one folder was removed" see only what the test itself
// made.
class TestTempManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void privateFolderOnFirstRequest();
    void eachRequestGetsNewFolder();
    void numberingSkipsExistingFolders();
    void clearFilesRestartsCounter();
    void destructionRemovesEverything();
    void privateFoldersAreDistinct();
    void lockFileNamesTheOwner();
    void abandonedFolders_data();
    void abandonedFolders();
    void defaultPlacePrefersTheCache_data();
    void defaultPlacePrefersTheCache();
    void signalLeavesNoFolder_data();
    void signalLeavesNoFolder();
};

void TestTempManager::privateFolderOnFirstRequest()
{
    QTemporaryDir base;
    TTempManager temp(base.path());
    // Constructing the manager touches nothing on disk: the folder name is empty and the base has
    // no entries until the first AddFile.
    QVERIFY(temp.PrivateFolder().isEmpty());
    QVERIFY(QDir(base.path()).isEmpty());
    const QString first = temp.AddFile(QStringLiteral(".jpg"));
    const QString folder = temp.PrivateFolder();
    QVERIFY(folder.startsWith(base.path() + u'/'));
    // PrivateFolder ends in a slash. cleanPath strips it, because with the slash QFileInfo would
    // take the private folder itself as the directory instead of its parent.
    QCOMPARE(QFileInfo(QDir::cleanPath(folder)).dir().path(), base.path());
    const QFile::Permissions mode = QFileInfo(folder).permissions();
    QCOMPARE(mode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                     QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(first, folder + QStringLiteral("Temp1/1.jpg"));
}

void TestTempManager::eachRequestGetsNewFolder()
{
    QTemporaryDir base;
    TTempManager temp(base.path());
    const QString first = temp.AddFile(QStringLiteral(".jpg"));
    const QString second = temp.AddFile(QStringLiteral(".png"));
    QCOMPARE(first, temp.PrivateFolder() + QStringLiteral("Temp1/1.jpg"));
    QCOMPARE(second, temp.PrivateFolder() + QStringLiteral("Temp2/2.png"));
    QVERIFY(QFileInfo(first).dir().exists());
    QVERIFY(QFileInfo(second).dir().exists());
    QCOMPARE(temp.FilesList(), (QStringList{first, second}));
    QCOMPARE(temp.Counter(), 2);
    // The extension is appended as given, dot included, so an empty one yields the bare number:
    // Temp3/3.
    QCOMPARE(temp.AddFile(QString()), temp.PrivateFolder() + QStringLiteral("Temp3/3"));
}

void TestTempManager::numberingSkipsExistingFolders()
{
    QTemporaryDir base;
    TTempManager temp(base.path());
    temp.AddFile(QStringLiteral(".jpg"));
    for (int n = 2; n <= 4; ++n)
        QVERIFY(QDir().mkdir(temp.PrivateFolder() + QStringLiteral("Temp") + QString::number(n)));
    // Folder and file numbers run separately. Temp2 to Temp4 are taken, so the folder becomes
    // Temp5, while the file is still the second one requested and is named 2.png.
    QCOMPARE(temp.AddFile(QStringLiteral(".png")), temp.PrivateFolder() + QStringLiteral("Temp5/2.png"));
}

void TestTempManager::clearFilesRestartsCounter()
{
    QTemporaryDir base;
    TTempManager temp(base.path());
    const QString a = temp.AddFile(QStringLiteral(".jpg"));
    const QString b = temp.AddFile(QStringLiteral(".jpg"));
    QVERIFY(touch(a));
    QVERIFY(touch(b));
    temp.ClearFiles();
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(!QFileInfo::exists(b));
    QVERIFY(temp.FilesList().isEmpty());
    QCOMPARE(temp.Counter(), 0);
    // Clearing resets the file number but not the folder number: after Temp1 and Temp2 the next
    // request gives Temp3/1.png.
    QCOMPARE(temp.AddFile(QStringLiteral(".png")), temp.PrivateFolder() + QStringLiteral("Temp3/1.png"));
}

void TestTempManager::destructionRemovesEverything()
{
    QTemporaryDir base;
    // Declared outside the block so that the name outlives the manager, whose destructor at the
    // closing brace does the removal being checked.
    QString folder;
    {
        TTempManager temp(base.path());
        QVERIFY(touch(temp.AddFile(QStringLiteral(".jpg"))));
        QVERIFY(touch(temp.AddFile(QStringLiteral(".png"))));
        folder = temp.PrivateFolder();
        QVERIFY(QFileInfo(folder).isDir());
    }
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir(base.path()).isEmpty());
}

void TestTempManager::privateFoldersAreDistinct()
{
    // Two runs never share a folder, so nobody can prepare files where the next run will look.
    TTempManager one;
    TTempManager two;
    one.AddFile(QStringLiteral(".jpg"));
    two.AddFile(QStringLiteral(".jpg"));
    QVERIFY(!one.PrivateFolder().isEmpty());
    QVERIFY(one.PrivateFolder() != two.PrivateFolder());
    QCOMPARE(QFileInfo(one.PrivateFolder()).ownerId(), uint(::getuid()));
}

void TestTempManager::lockFileNamesTheOwner()
{
    QTemporaryDir base;
    TTempManager temp(base.path());
    QVERIFY(!temp.AddFile(QStringLiteral(".png")).isEmpty());
    QFile lock(temp.PrivateFolder() + QLatin1StringView(TTempManager::kLockFileName));
    QVERIFY(lock.open(QIODevice::ReadOnly));
    // toLongLong gives 0 for text that is no number, which cannot equal a process id, so a
    // malformed lock file fails here too.
    QCOMPARE(lock.readAll().trimmed().toLongLong(), qint64(::getpid()));
    // A live owner's folder survives a sweep by another run.
    QCOMPARE(TTempManager::RemoveAbandonedFolders(base.path()), 0);
    QVERIFY(QFileInfo(temp.PrivateFolder()).isDir());
}

void TestTempManager::abandonedFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("removed");
    // One dead process id serves several rows. It is written with a line end, while the row for
    // this process has none, so both spellings of a lock file are read.
    const QByteArray dead = QByteArray::number(qint64(deadPid())) + '\n';
    QTest::newRow("owner has ended") << QStringLiteral("vellumo-a1B2c3") << dead << true;
    QTest::newRow("owner still runs")
        << QStringLiteral("vellumo-a1B2c3") << QByteArray::number(qint64(::getppid())) + '\n'
        << false;
    QTest::newRow("owner is this process")
        << QStringLiteral("vellumo-a1B2c3") << QByteArray::number(qint64(::getpid())) << false;
    QTest::newRow("no lock file, maybe being made")
        << QStringLiteral("vellumo-a1B2c3") << QByteArray() << false;
    QTest::newRow("lock file without a number")
        << QStringLiteral("vellumo-a1B2c3") << QByteArray("x\n") << false;
    QTest::newRow("another program's naming") << QStringLiteral("vellumoX-a1B2c3") << dead << false;
    // Seven characters follow the dash here instead of six, so the name does not match although
    // its lock file names a dead owner.
    QTest::newRow("longer name") << QStringLiteral("vellumo-a1B2c3d") << dead << false;
}

void TestTempManager::abandonedFolders()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, lock);
    QFETCH(bool, removed);
    QTemporaryDir base;
    const QString folder = base.filePath(name);
    QVERIFY(plantFolder(folder, lock));
    // A folder of a run that ended, beside it, goes in every case.
    const QString other = base.filePath(QStringLiteral("vellumo-zzzzzz"));
    QVERIFY(plantFolder(other, QByteArray::number(qint64(deadPid()))));
    // The count includes the neighbour planted above: 2 when the row's own folder goes as well, 1
    // when it stays.
    QCOMPARE(TTempManager::RemoveAbandonedFolders(base.path()), removed ? 2 : 1);
    QCOMPARE(QFileInfo::exists(folder), !removed);
    QVERIFY(!QFileInfo::exists(other));
    // A folder that is kept must be kept whole, with the picture inside it.
    if (!removed)
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Temp1/1.png")));
}

void TestTempManager::defaultPlacePrefersTheCache_data()
{
    QTest::addColumn<bool>("cacheUsable");
    QTest::newRow("the user's cache folder, on the disk") << true;
    QTest::newRow("a file where the cache folder goes: the runtime folder") << false;
}

void TestTempManager::defaultPlacePrefersTheCache()
{
    QFETCH(bool, cacheUsable);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    // A plain file at the cache path makes it impossible to create a folder below it, which forces
    // the fallback to the runtime folder. In the other row the cache folder does not exist yet and
    // has to be made.
    if (!cacheUsable)
        QVERIFY(touch(cache));
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString expected = cacheUsable ? QString(cache + QStringLiteral("/Vellumo/")) : QString(runtime + u'/');
    {
        // The block ends the manager's life while the changed environment and dir still exist, so
        // its clean-up happens before either goes away.
        TTempManager temp;
        const QString path = temp.AddFile(QStringLiteral(".png"));
        QVERIFY2(path.startsWith(expected + QStringLiteral("vellumo-")), qPrintable(path));
        QCOMPARE(temp.CopyFolder(), expected);
        // A run that ended left its folder there: the next start finds it without being told where.
        const QString left = expected + QStringLiteral("vellumo-zzzzzz");
        QVERIFY(plantFolder(left, QByteArray::number(qint64(deadPid()))));
        QCOMPARE(TTempManager::RemoveAbandonedFolders(), 1);
        QVERIFY(!QFileInfo::exists(left));
    }
    qputenv("XDG_CACHE_HOME", savedCache);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    // qgetenv returns a null array for a variable that was not set, and the qputenv above turned
    // that into an empty value. Unsetting restores the difference between unset and empty.
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
}

void TestTempManager::signalLeavesNoFolder_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("signal");
    QTest::newRow("desktop, SIGTERM") << QByteArray("quit") << SIGTERM;
    QTest::newRow("desktop, SIGINT") << QByteArray("quit") << SIGINT;
    QTest::newRow("desktop, SIGHUP") << QByteArray("quit") << SIGHUP;
    QTest::newRow("command line, SIGTERM") << QByteArray("exit") << SIGTERM;
    QTest::newRow("command line, SIGINT") << QByteArray("exit") << SIGINT;
    QTest::newRow("command line, SIGHUP") << QByteArray("exit") << SIGHUP;
}

void TestTempManager::signalLeavesNoFolder()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, signal);
    QTemporaryDir base;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is this same executable. main() sees this variable and runs childMain with the
    // mode instead of the tests.
    env.insert(QStringLiteral("VELLUMO_TEST_TEMP_CHILD"), QString::fromLatin1(mode));
    env.insert(QStringLiteral("VELLUMO_TEST_TEMP_BASE"), base.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // The child prints its folder once the folder and the handlers are in place.
    while (!child.canReadLine())
        QVERIFY2(child.waitForReadyRead(60000), "the child never made its folder");
    const QString folder = QString::fromLocal8Bit(child.readLine()).trimmed();
    QVERIFY(folder.startsWith(base.path()));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("Temp1/1.png")));
    QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
    QVERIFY(child.waitForFinished(60000));
    // A process killed by the signal's default action would count as CrashExit. NormalExit with
    // 128 plus the signal number, such as 143 for SIGTERM (15), shows that the program handled the
    // signal and ended by itself.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 128 + signal);
    QVERIFY2(QDir(base.path()).isEmpty(), qPrintable(QDir(base.path()).entryList().join(u' ')));
}

int main(int argc, char *argv[])
{
    // Decided before any application object exists, because childMain creates its own and a
    // process may hold only one QCoreApplication at a time.
    const QByteArray mode = qgetenv("VELLUMO_TEST_TEMP_CHILD");
    if (!mode.isEmpty())
        return childMain(argc, argv, mode);
    QCoreApplication app(argc, argv);
    TestTempManager test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_tempmanager.moc"
