// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/programfolders.h"

#include <QTest>

using namespace vellumo;

// Checks where the program folder lies and how stored file names are turned into paths inside it.
// VELLUMO_HOME decides the folder, so both tests set it, compare and then put the earlier value
// back. The paths are judged as text; the test creates none of them.
class TestProgramFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programFolderFollowsEnvironment();
    void resolveProgramRelative_data();
    void resolveProgramRelative();
};

void TestProgramFolders::programFolderFollowsEnvironment()
{
    const QByteArray old = qgetenv("VELLUMO_HOME");
    qputenv("VELLUMO_HOME", "/opt/somewhere/../vellumo-data");
    // The ".." is resolved and a slash ends the path, so a relative name can be appended directly.
    QCOMPARE(ProgramFolders::programFolder(), QStringLiteral("/opt/vellumo-data/"));
    qputenv("VELLUMO_HOME", old);
}

void TestProgramFolders::resolveProgramRelative_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backslashes") << QStringLiteral("\\Data\\Images\\x.jpg")
                                 << QStringLiteral("/p/Data/Images/x.jpg");
    QTest::newRow("slashes") << QStringLiteral("/Data/Images/x.jpg")
                             << QStringLiteral("/p/Data/Images/x.jpg");
    QTest::newRow("doubled separator")
        << QStringLiteral("\\\\Data\\x.jpg") << QStringLiteral("/p/Data/x.jpg");
    QTest::newRow("parent folder inside")
        << QStringLiteral("\\Data\\Logos\\..\\Images\\x.jpg") << QStringLiteral("/p/Data/Images/x.jpg");
    QTest::newRow("climbing out is missing")
        << QStringLiteral("\\..\\..\\home\\u\\.ssh\\id_rsa") << QString();
    // This comes to /p2/x.jpg, which begins with the same letters as the folder /p; comparing
    // prefixes without the closing slash would let it through.
    QTest::newRow("climbing out to a sibling") << QStringLiteral("/Data/../../p2/x.jpg") << QString();
    // "\Data\.." comes back to /p itself, hence the empty result.
    QTest::newRow("the folder itself is no file") << QStringLiteral("\\Data\\..") << QString();
}

void TestProgramFolders::resolveProgramRelative()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const QByteArray old = qgetenv("VELLUMO_HOME");
    qputenv("VELLUMO_HOME", "/p");
    QCOMPARE(ProgramFolders::resolveProgramRelative(stored), expected);
    qputenv("VELLUMO_HOME", old);
}

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "test_programfolders.moc"
