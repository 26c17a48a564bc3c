// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/tempmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace vellumo;

namespace {

bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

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
};

void TestTempManager::privateFolderOnFirstRequest()
{
    QTemporaryDir base;
    TTempManager temp(base.path());
    QVERIFY(temp.PrivateFolder().isEmpty());
    QVERIFY(QDir(base.path()).isEmpty());
    const QString first = temp.AddFile(QStringLiteral(".jpg"));
    const QString folder = temp.PrivateFolder();
    QVERIFY(folder.startsWith(base.path() + u'/'));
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
    QCOMPARE(temp.AddFile(QString()), temp.PrivateFolder() + QStringLiteral("Temp3/3"));
}

void TestTempManager::numberingSkipsExistingFolders()
{
    QTemporaryDir base;
    TTempManager temp(base.path());
    temp.AddFile(QStringLiteral(".jpg"));
    for (int n = 2; n <= 4; ++n)
        QVERIFY(QDir().mkdir(temp.PrivateFolder() + QStringLiteral("Temp") + QString::number(n)));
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
    QCOMPARE(temp.AddFile(QStringLiteral(".png")), temp.PrivateFolder() + QStringLiteral("Temp3/1.png"));
}

void TestTempManager::destructionRemovesEverything()
{
    QTemporaryDir base;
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

QTEST_GUILESS_MAIN(TestTempManager)
#include "test_tempmanager.moc"
