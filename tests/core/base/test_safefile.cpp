// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../filesizelimit.h"
#include "base/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace vellumo;

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one. A check that some text is not contained also passes when the file is gone.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An existing file is truncated first. The local QFile closes when the function returns, so the
// bytes are on disk for whatever the test does next.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A process id that no process has: a child that has ended and been waited for.
pid_t deadPid()
{
    const pid_t child = ::fork();
    // _exit ends the child without running destructors or exit handlers it inherited from the test
    // process.
    if (child == 0)
        ::_exit(0);
    // An ended child keeps its process id until it is waited for, so returning the id without this
    // wait would hand out one that still looks taken.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Hidden entries must be listed, because partial names begin with a dot and a leftover would
// otherwise go unseen. Sorting by name lets callers compare with a fixed list. An absent folder
// gives an empty list, the same as an empty one.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The tests look at a write from two sides: what a reader finds at the target path, and what else
// is left in the folder. A leftover partial file therefore fails a test even when the target is
// right.
class TestSafeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void partialNames_data();
    void partialNames();
    void commitReplacesWhole();
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();
    void killedWriterLeavesNothingAfterNextStart();
    void abandonedJournals_data();
    void abandonedJournals();
    void groupIsAllOrNothing();
    void journalOfAnEarlierProcessWithThisId();
    void linkStaysALink();

private:
    // Replaced before each test row; destroying the old object deletes its folder with all its
    // contents.
    std::unique_ptr<QTemporaryDir> mDir;
};

// QTest runs this before each test function and each data row, so no row sees another's files. The
// journals' folder lies inside the test's own folder, which is why the listings below expect a
// "cache" entry.
void TestSafeFile::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // Journals of this test go to a folder of its own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir->filePath(QStringLiteral("cache"))));
}

void TestSafeFile::partialNames_data()
{
    QTest::addColumn<QString>("name");
    // The process id read from the name; 0 means the name is not taken for a partial file.
    QTest::addColumn<qint64>("owner");
    QTest::newRow("partial file") << QStringLiteral(".Визитка.prgi.4242-0a1b2c3d.vlpart") << qint64(4242);
    QTest::newRow("earlier file") << QStringLiteral(".cardr.png.17-ffffffff.vlold") << qint64(17);
    QTest::newRow("name with dots and spaces")
        << QStringLiteral(".Ёлкин Пётр. v2.pdf.99-00000000.vlpart") << qint64(99);
    // From here on the rows are near misses that must give 0, so that a file of the user's is not
    // mistaken for a partial one. An accepted name starts with a dot and ends in a nonzero decimal
    // id, a dash, eight lower-case hex digits and .vlpart or .vlold.
    QTest::newRow("user's own hidden file") << QStringLiteral(".card.prgi") << qint64(0);
    QTest::newRow("not hidden") << QStringLiteral("card.prgi.4242-0a1b2c3d.vlpart") << qint64(0);
    QTest::newRow("upper-case digits") << QStringLiteral(".card.prgi.4242-0A1B2C3D.vlpart") << qint64(0);
    QTest::newRow("short random part") << QStringLiteral(".card.prgi.4242-0a1b2c.vlpart") << qint64(0);
    QTest::newRow("process 0") << QStringLiteral(".card.prgi.0-0a1b2c3d.vlpart") << qint64(0);
    QTest::newRow("other suffix") << QStringLiteral(".card.prgi.4242-0a1b2c3d.part") << qint64(0);
}

void TestSafeFile::partialNames()
{
    QFETCH(QString, name);
    QFETCH(qint64, owner);
    QCOMPARE(PartialFileOwner(mDir->filePath(name)), owner);
    // The round trip below does not depend on the row's name, so it runs just for the rows that
    // expect 0.
    if (owner != 0)
        return;
    // Every name the program makes is its own, for this process.
    const QString made = PartialFileName(mDir->filePath(QStringLiteral("Карточка Ёлкиной.prgi")));
    QCOMPARE(QFileInfo(made).path(), mDir->path());
    QVERIFY(QFileInfo(made).fileName().startsWith(QStringLiteral(".Карточка Ёлкиной.prgi.")));
    QCOMPARE(PartialFileOwner(made), qint64(::getpid()));
    // A name that is already partial can be wrapped again: the result has two id parts and must
    // still be readable.
    QCOMPARE(PartialFileOwner(PartialFileName(made, TPartialKind::Earlier)), qint64(::getpid()));
}

void TestSafeFile::commitReplacesWhole()
{
    const QString target = mDir->filePath(QStringLiteral("card.prgi"));
    QVERIFY(writeBytes(target, "earlier"));
    TSafeFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // While the file is open, fileName() is the partial file's path and not the target's; the
    // owner read from it is this process.
    QCOMPARE(PartialFileOwner(file.fileName()), qint64(::getpid()));
    QCOMPARE(file.write("new content"), qint64(11));
    // Until the commit the earlier file is what a reader sees, and the partial file is listed.
    QCOMPARE(readAll(target), QByteArray("earlier"));
    // The id is appended straight to the folder, so PartialJournalFolder() must end with a
    // separator. The journal holds paths in the file system's encoding, hence encodeName in the
    // next check.
    const QString journal = PartialJournalFolder() + QString::number(::getpid()) + QStringLiteral(".list");
    QVERIFY(readAll(journal).contains(QFile::encodeName(file.fileName())));
    QVERIFY(file.commit());
    QCOMPARE(readAll(target), QByteArray("new content"));
    QCOMPARE(entries(mDir->path()), QStringList({QStringLiteral("cache"), QStringLiteral("card.prgi")}));
    // Nothing is listed any more: the journal is gone.
    QVERIFY(!QFileInfo::exists(journal));
}

void TestSafeFile::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("bytes");
    QTest::newRow("limit reached by the first write") << qint64(0) << 100;
    QTest::newRow("limit reached halfway") << qint64(4096) << 64 * 1024;
    // The writes come in 1024-byte chunks: 64 of them make 65536 bytes, one more than this limit,
    // so just the last chunk fails to fit. The row with 100 bytes still writes one whole chunk.
    QTest::newRow("limit one byte short") << qint64(65535) << 64 * 1024;
}

void TestSafeFile::failedWriteKeepsEarlierFile()
{
    QFETCH(qint64, limit);
    QFETCH(int, bytes);
    const QString target = mDir->filePath(QStringLiteral("sheet.pdf"));
    QVERIFY(writeBytes(target, "earlier sheet"));
    TSafeFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    {
        const FileSizeLimit guard(rlim_t(limit + 0));
        // A writer that goes on after a refused write, as the PDF writer does.
        const QByteArray chunk(1024, 'x');
        for (int written = 0; written < bytes; written += chunk.size())
            file.write(chunk);
    }
    // Asked before commit, so the failure must already be known from the writes themselves,
    // although the loop ignored what they returned.
    QVERIFY(file.writeFailed());
    QVERIFY(!file.commit());
    // The system's own error text has to survive the later refused writes and the refused commit.
    QVERIFY2(file.reason().contains(QStringLiteral("File too large")), qPrintable(file.reason()));
    QCOMPARE(readAll(target), QByteArray("earlier sheet"));
    QCOMPARE(entries(mDir->path()), QStringList({QStringLiteral("cache"), QStringLiteral("sheet.pdf")}));
}

void TestSafeFile::killedWriterLeavesNothingAfterNextStart()
{
    const QString target = mDir->filePath(QStringLiteral("card.prgi"));
    QVERIFY(writeBytes(target, "earlier"));
    // The pipe tells the parent when the child's data has been written; killing it earlier could
    // leave no partial file to find.
    int pipeFds[2];
    QCOMPARE(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        TSafeFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(100000, 'n')) != 100000)
            ::_exit(3);
        const char ready = 1;
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &ready, 1);
        // The child never leaves this block, so its TSafeFile is neither committed nor destroyed
        // and nothing tidies up after it.
        for (;;)
            ::pause();
    }
    char ready = 0;
    QCOMPARE(::read(pipeFds[0], &ready, 1), ssize_t(1));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // SIGKILL cannot be caught, so the child gets no chance to clean up. The wait that follows
    // releases its id, without which the owner could still seem to be running.
    QCOMPARE(::kill(child, SIGKILL), 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The killed writer left its partial file beside the target, which is as it was.
    QCOMPARE(entries(mDir->path()).size(), 3);
    QCOMPARE(readAll(target), QByteArray("earlier"));
    // The result counts the files removed: the one partial file here. The journal that listed it
    // goes too, as the last check shows.
    QCOMPARE(RemoveAbandonedPartialFiles(), 1);
    QCOMPARE(entries(mDir->path()), QStringList({QStringLiteral("cache"), QStringLiteral("card.prgi")}));
    QCOMPARE(entries(PartialJournalFolder()), QStringList());
}

void TestSafeFile::abandonedJournals_data()
{
    QTest::addColumn<bool>("ownerRuns");
    // A selector and not a finished name: the owner's id is known only when the test runs, so the
    // name is built there.
    QTest::addColumn<QString>("listedName");
    QTest::addColumn<bool>("removed");
    QTest::newRow("its own partial file, owner gone") << false << QStringLiteral("%1") << true;
    QTest::newRow("its own partial file, owner runs") << true << QStringLiteral("%1") << false;
    QTest::newRow("a partial file of another process") << false << QStringLiteral("other") << false;
    QTest::newRow("the user's file") << false << QStringLiteral("user") << false;
}

void TestSafeFile::abandonedJournals()
{
    QFETCH(bool, ownerRuns);
    QFETCH(QString, listedName);
    QFETCH(bool, removed);
    // The parent of this test runs; a waited-for child does not.
    const qint64 owner = ownerRuns ? qint64(::getppid()) : qint64(deadPid());
    QString name;
    // A journal may remove only names that carry its own process id. With owner 500, "%1" gives a
    // name with 500, which can go, while "other" gives 501, which must stay although the journal
    // lists it.
    if (listedName == u"%1")
        name = QStringLiteral(".Визитка.prgi.%1-0a1b2c3d.vlpart").arg(owner);
    else if (listedName == u"other")
        name = QStringLiteral(".Визитка.prgi.%1-0a1b2c3d.vlpart").arg(owner + 1);
    else
        name = QStringLiteral("Визитка.prgi");
    const QString listed = mDir->filePath(name);
    QVERIFY(writeBytes(listed, "left behind"));
    QVERIFY(QDir().mkpath(PartialJournalFolder()));
    const QString journal = PartialJournalFolder() + QString::number(owner) + QStringLiteral(".list");
    QVERIFY(writeBytes(journal, QFile::encodeName(listed) + '\n'));
    QCOMPARE(RemoveAbandonedPartialFiles(), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(listed), !removed);
    // A journal is dropped once its process is gone, kept while it runs.
    QCOMPARE(QFileInfo::exists(journal), ownerRuns);
}

void TestSafeFile::groupIsAllOrNothing()
{
    const QString face = mDir->filePath(QStringLiteral("sheet.png"));
    const QString reverse = mDir->filePath(QStringLiteral("sheetr.png"));
    QVERIFY(writeBytes(face, "earlier face"));
    QVERIFY(writeBytes(reverse, "earlier reverse"));
    {
        // The reverse cannot be completed: the face stays as it was too.
        TFileGroup group;
        TSafeFile *a = group.add(face);
        QVERIFY(a);
        QCOMPARE(a->write("new face"), qint64(8));
        TSafeFile *b = group.add(reverse);
        QVERIFY(b);
        {
            // The face is written before the limit applies. The reverse needs 11 bytes and only 4
            // are allowed, so it alone fails.
            const FileSizeLimit guard(4);
            b->write("new reverse");
        }
        QVERIFY(!group.commit());
        QVERIFY2(group.error().contains(QStringLiteral("sheetr.png")), qPrintable(group.error()));
    }
    QCOMPARE(readAll(face), QByteArray("earlier face"));
    QCOMPARE(readAll(reverse), QByteArray("earlier reverse"));
    {
        // The reverse cannot be moved into place (a folder of its name): the face gets its earlier file back.
        QVERIFY(QFile::remove(reverse));
        TFileGroup group;
        TSafeFile *a = group.add(face);
        QVERIFY(a);
        a->write("new face");
        TSafeFile *b = group.add(reverse);
        QVERIFY(b);
        b->write("new reverse");
        // Made after both files were added and written, so the failure comes at the move inside
        // commit. A file cannot be renamed over a folder.
        QVERIFY(QDir().mkdir(reverse));
        QVERIFY(!group.commit());
    }
    QCOMPARE(readAll(face), QByteArray("earlier face"));
    // Here sheetr.png is the folder. No .vlpart or .vlold file may remain once the face has been
    // put back.
    QCOMPARE(entries(mDir->path()), QStringList({QStringLiteral("cache"), QStringLiteral("sheet.png"),
                                                 QStringLiteral("sheetr.png")}));
    QVERIFY(QDir().rmdir(reverse));
    {
        // The face replaces an existing file and the reverse is created anew, since its folder was
        // just removed; one commit must handle both.
        TFileGroup group;
        group.add(face)->write("new face");
        group.add(reverse)->write("new reverse");
        QVERIFY2(group.commit(), qPrintable(group.error()));
    }
    QCOMPARE(readAll(face), QByteArray("new face"));
    QCOMPARE(readAll(reverse), QByteArray("new reverse"));
    QCOMPARE(entries(mDir->path()), QStringList({QStringLiteral("cache"), QStringLiteral("sheet.png"),
                                                 QStringLiteral("sheetr.png")}));
}

// Checking whether the owner runs cannot help here, because the id belongs to this very process.
// The clean-up has to happen when a file is opened, before the new partial file is listed.
void TestSafeFile::journalOfAnEarlierProcessWithThisId()
{
    // A process that had this one's id was killed while writing; its journal has this process's name.
    const QString left = mDir->filePath(QStringLiteral(".Визитка.prgi.%1-0a1b2c3d.vlpart").arg(::getpid()));
    QVERIFY(writeBytes(left, "left behind"));
    QVERIFY(QDir().mkpath(PartialJournalFolder()));
    const QString journal = PartialJournalFolder() + QString::number(::getpid()) + QStringLiteral(".list");
    QVERIFY(writeBytes(journal, QFile::encodeName(left) + '\n'));
    // The first file this process writes finds it and removes what it lists, which cannot be its own.
    TSafeFile file(mDir->filePath(QStringLiteral("card.prgi")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(!readAll(journal).contains(QFile::encodeName(left)));
    file.write("new");
    QVERIFY(file.commit());
    QVERIFY(!QFileInfo::exists(journal));
}

void TestSafeFile::linkStaysALink()
{
    const QString real = mDir->filePath(QStringLiteral("Проекты/Визитка.prgi"));
    QVERIFY(QDir().mkpath(QFileInfo(real).path()));
    QVERIFY(writeBytes(real, "earlier"));
    const QString link = mDir->filePath(QStringLiteral("Визитка.prgi"));
    QVERIFY(QFile::link(real, link));
    TSafeFile file(link);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("new");
    QVERIFY(file.commit());
    // Renaming the partial file over the link's own path would leave a plain file here and the old
    // bytes in the real one, so both this check and the next are needed.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(real), QByteArray("new"));
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safefile.moc"
