// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/appsettings.h"
#include "persist/projectfile.h"
#include "persist/projectmanager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Checks how TProjectManager keeps the list of recently opened projects, through real files in a
// temporary folder. The helpers plant project files, build entries and flat pictures, and read the
// stored list back as text. A typical test fills a manager in an inner block, lets its destructor
// write RecentlyProjects.data, then builds a second manager on the same folder and compares what
// it loads. The folder and the settings object are shared state that init() renews before each
// run, so no test sees another's list.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// ProjPathB and OldProject keep their defaults. The preview path is the whole project path plus
// ".jpg", so a.prgi gets a.prgi.jpg, and no such picture is made on disk.
TProjInfo entry(const QString &path, const QDateTime &when, int kind)
{
    TProjInfo p;
    p.ProjName = QFileInfo(path).completeBaseName();
    p.ProjPathA = path;
    p.ProjPrewPathA = path + QStringLiteral(".jpg");
    p.LastOpen = when;
    p.ProjectType = kind;
    return p;
}

// One flat colour lets a test recognise the picture after JPEG compression by looking at a single
// pixel. The size equals the one openingAppendsANewProject expects of the saved preview.
QImage picture(QRgb colour)
{
    QImage image(150, 83, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

QStringList pathsOf(const QList<TProjInfo> &list)
{
    QStringList paths;
    for (const TProjInfo &p : list)
        paths.append(p.ProjPathA);
    return paths;
}

// The recent list as stored: the root's document text.
QString storedList(const QString &path)
{
    TProjectFile file;
    file.SetFileName(path);
    file.OpenFile(true);
    file.CloseFile();
    return file.SimploXML().AsString();
}

} // namespace

// QTest runs the private slots as tests and calls init() before each one, once more for every data
// row. A slot ending in _data supplies the rows for the slot it is named after.
class TestProjectManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void recentListRoundTripNewestFirst();
    void missingProjectsAreDropped();
    void builtInProjectsAreListedButNotStored();
    void clearingWritesAnEmptyList();
    void countLargerThanTheEntries_data();
    void countLargerThanTheEntries();
    void filterByKind_data();
    void filterByKind();
    void openingAppendsANewProject();
    void openingUpdatesAKnownProject_data();
    void openingUpdatesAKnownProject();
    void previewNumberSkipsTakenNames();
    void openingABuiltInProjectKeepsItsPicture();
    void clearRecently();

private:
    // Members are destroyed in reverse order, so the settings object goes before this folder and
    // the ini file in it are removed.
    QTemporaryDir mDir;
    QString mUser;
    std::unique_ptr<AppSettings> mSettings;
    // Single-digit day, month, hour, minute and second show that the stored form has no leading
    // zeros.
    QDateTime mT0 = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
};

void TestProjectManager::init()
{
    // The counter is static because mDir serves the whole run: the first call gets user1/, the
    // next user2/, and so on. The trailing slash matters, since the tests append file names
    // directly to mUser.
    static int n = 0;
    mUser = mDir.filePath(QStringLiteral("user%1/").arg(++n));
    QDir().mkpath(mUser);
    mSettings = std::make_unique<AppSettings>(mUser + QStringLiteral("settings.ini"));
}

// Nothing calls SaveRecently() here: leaving the inner block destroys the manager, and that writes
// the file.
void TestProjectManager::recentListRoundTripNewestFirst()
{
    const QString a = mUser + QStringLiteral("a.prgi"), b = mUser + QStringLiteral("b.prgi");
    touch(a);
    touch(b);
    {
        TProjectManager m(mUser, *mSettings);
        m.Projects().append(entry(a, mT0, 1));
        m.Projects().append(entry(b, mT0.addSecs(60), 2));
        // Opening the first again makes it the newest.
        m.Projects()[0].LastOpen = mT0.addSecs(120);
    }
    // Entries are stored under their index as element name, and ProjCount follows them. An empty
    // ProjPathB is still written as an open and close pair.
    QCOMPARE(storedList(mUser + QStringLiteral("RecentlyProjects.data")),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><RecentProject>"
                            "<0><ProjName>a</ProjName><ProjPathA>%1</ProjPathA><ProjPathB></ProjPathB>"
                            "<ProjPrewPathA>%1.jpg</ProjPrewPathA><LastOpen>5.3.2026 9:9:3</LastOpen>"
                            "<ProjectType>1</ProjectType></0>"
                            "<1><ProjName>b</ProjName><ProjPathA>%2</ProjPathA><ProjPathB></ProjPathB>"
                            "<ProjPrewPathA>%2.jpg</ProjPrewPathA><LastOpen>5.3.2026 9:8:3</LastOpen>"
                            "<ProjectType>2</ProjectType></1>"
                            "<ProjCount>2</ProjCount></RecentProject>")
                 .arg(a, b));
    // Loading checks that each project exists, which is why both files were touched first.
    TProjectManager again(mUser, *mSettings);
    QCOMPARE(pathsOf(again.Projects()), (QStringList{a, b}));
    QCOMPARE(again.Projects().at(0).LastOpen, mT0.addSecs(120));
    QCOMPARE(again.Projects().at(1).ProjectType, 2);
    QVERIFY(!again.Projects().at(0).OldProject);
}

// Both projects exist while the first manager stores them. Removing one in between means the
// second manager has to drop it on load, and the list it leaves behind no longer names it.
void TestProjectManager::missingProjectsAreDropped()
{
    const QString a = mUser + QStringLiteral("a.prgi"), gone = mUser + QStringLiteral("gone.prgi");
    touch(a);
    touch(gone);
    {
        TProjectManager m(mUser, *mSettings);
        m.Projects().append(entry(a, mT0, 1));
        m.Projects().append(entry(gone, mT0, 1));
    }
    QFile::remove(gone);
    {
        TProjectManager m(mUser, *mSettings);
        QCOMPARE(pathsOf(m.Projects()), QStringList{a});
    }
    QVERIFY(!storedList(mUser + QStringLiteral("RecentlyProjects.data")).contains(QStringLiteral("gone")));
}

// The file is planted before the manager is built because the constructor does the scan. A project
// under Data/Projects/Badge is listed with kind 4, its base name as the name and a .jpg beside it
// as the preview.
void TestProjectManager::builtInProjectsAreListedButNotStored()
{
    const QString badge = mUser + QStringLiteral("Data/Projects/Badge/Conference.prgi");
    touch(badge);
    TProjectManager m(mUser, *mSettings);
    QVERIFY(m.OldProjectsFound());
    QCOMPARE(m.Projects().size(), 1);
    // This reference points into the manager's list, so it must not be used after ReloadProjects()
    // below, which builds the list again.
    const TProjInfo &p = m.Projects().first();
    QCOMPARE(p.ProjPathA, badge);
    QCOMPARE(p.ProjName, QStringLiteral("Conference"));
    QCOMPARE(p.ProjPrewPathA, mUser + QStringLiteral("Data/Projects/Badge/Conference.jpg"));
    QCOMPARE(p.ProjectType, 4);
    QVERIFY(p.OldProject);
    QVERIFY(m.SaveRecently());
    // One project is listed but zero are stored: entries with OldProject set are left out of the
    // file and come from the scan instead.
    QVERIFY(storedList(m.RecentListPath()).contains(QStringLiteral("<ProjCount>0</ProjCount>")));

    // Once the user cleared the list, built-in projects no longer count as found, yet are still listed.
    mSettings->writeBool(QStringLiteral("ClearOldCards"), true);
    m.ReloadProjects();
    QVERIFY(!m.OldProjectsFound());
    QCOMPARE(m.Projects().size(), 1);
}

void TestProjectManager::clearingWritesAnEmptyList()
{
    const QString a = mUser + QStringLiteral("a.prgi");
    touch(a);
    TProjectManager m(mUser, *mSettings);
    m.Projects().append(entry(a, mT0, 1));
    // Saving one entry first means that the empty list below must have replaced a filled file, not
    // merely been written into a new one.
    QVERIFY(m.SaveRecently());
    m.Clear();
    QVERIFY(m.SaveRecently());
    QCOMPARE(
        storedList(m.RecentListPath()),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><RecentProject><ProjCount>0</ProjCount>"
                       "</RecentProject>"));
}

// ProjCount is read from a file and may not match the entries present. With 1 << 62, a loader that
// reserved space or looped by the count alone would not finish, so loading has to stop at the
// entries that exist.
void TestProjectManager::countLargerThanTheEntries_data()
{
    QTest::addColumn<qint64>("count");
    QTest::newRow("one more than stored") << qint64(2);
    QTest::newRow("absurdly large") << (qint64(1) << 62);
}

void TestProjectManager::countLargerThanTheEntries()
{
    QFETCH(qint64, count);
    const QString a = mUser + QStringLiteral("a.prgi");
    // The project must exist, or the entry would be dropped for that reason and the count would
    // not be tested.
    touch(a);
    {
        TProjectFile file;
        file.SetFileName(mUser + QStringLiteral("RecentlyProjects.data"));
        file.OpenFile(false);
        // The list is built by hand with an entry that holds just a path. The other fields are
        // absent, and the entry still has to load.
        TElementDocXML *root = file.AddElementXML(QStringLiteral("RecentProject"));
        TElementDocXML *e = file.AddElementXML(QStringLiteral("0"), root);
        file.WriteString(e, QStringLiteral("ProjPathA"), a);
        file.WriteInteger(root, QStringLiteral("ProjCount"), count);
        file.FlushXML();
        file.CloseFile();
    }
    TProjectManager m(mUser, *mSettings);
    QCOMPARE(pathsOf(m.Projects()), QStringList{a});
}

// Kind 0 means no filter, so it finds all three entries. Kinds outside the range, such as 5 and
// -1, give an empty result instead of falling back to the full list.
void TestProjectManager::filterByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("found");
    QTest::newRow("all") << 0 << 3;
    QTest::newRow("business cards") << 1 << 2;
    QTest::newRow("badges") << 4 << 0;
    QTest::newRow("out of range") << 5 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TestProjectManager::filterByKind()
{
    QFETCH(int, kind);
    QFETCH(int, found);
    TProjectManager m(mUser, *mSettings);
    // These paths do not exist. That does no harm, because entries assigned directly are not
    // checked the way loaded ones are.
    m.Projects() = {entry(QStringLiteral("/x/1.prgi"), mT0, 1), entry(QStringLiteral("/x/2.prgi"), mT0, 2),
                    entry(QStringLiteral("/x/3.prgi"), mT0, 1)};
    QCOMPARE(m.FillProjListByCat(kind).size(), found);
    // Emptied so that the destructor does not store the made-up paths.
    m.Clear();
}

void TestProjectManager::openingAppendsANewProject()
{
    const QString a = mUser + QStringLiteral("a.prgi"), b = mUser + QStringLiteral("b.prgi");
    const QString c = mUser + QStringLiteral("c.prgi");
    for (const QString &p : {a, b, c})
        touch(p);
    {
        TProjectManager m(mUser, *mSettings);
        m.Projects() = {entry(a, mT0, 1), entry(b, mT0.addSecs(60), 2)};
    }
    // The stored time has whole seconds, so it can lie before the moment of opening. Opened at
    // 10:00:05.9 it reads back as 10:00:05, which is still later than this mark at 10:00:04.9.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    TProjectManager m(mUser, *mSettings);
    // Appended after the two known ones, so its preview is numbered from 2.
    QCOMPARE(m.ProjectOpened(c, 3, picture(qRgb(255, 0, 0))), qsizetype(2));

    // The first manager is still alive here, so its destructor has not run: ProjectOpened() itself
    // must have saved the list. The new entry was at index 2 in memory but comes first on reading,
    // because its time is the newest.
    TProjectManager reread(mUser, *mSettings);
    QCOMPARE(pathsOf(reread.Projects()), (QStringList{c, b, a}));
    const TProjInfo &opened = reread.Projects().first();
    QVERIFY(opened.LastOpen >= before);
    QCOMPARE(opened.ProjectType, 3);
    // A project added by opening has no name yet, unlike one found by the scan.
    QCOMPARE(opened.ProjName, QString());
    QCOMPARE(opened.ProjPrewPathA, mUser + QStringLiteral("Data/Projects/Pic/2.jpg"));
    const QImage preview(opened.ProjPrewPathA);
    QCOMPARE(preview.size(), QSize(150, 83));
    // JPEG is lossy, so the colour is tested against limits near the middle of the picture instead
    // of for equality.
    QVERIFY(qRed(preview.pixel(75, 40)) > 240 && qGreen(preview.pixel(75, 40)) < 15);
    QCOMPARE(reread.Projects().at(1).LastOpen, mT0.addSecs(60));
}

// The rows differ in where the old preview lies. One inside Data/Projects/Pic belongs to the
// manager and may be deleted. One elsewhere is the user's own and has to survive. An empty path
// means there is nothing to delete.
void TestProjectManager::openingUpdatesAKnownProject_data()
{
    QTest::addColumn<QString>("oldPreview");
    QTest::addColumn<bool>("oldRemoved");
    QTest::newRow("own preview replaced") << "Data/Projects/Pic/0.jpg" << true;
    QTest::newRow("picture elsewhere left alone") << "elsewhere/a.jpg" << false;
    QTest::newRow("no preview yet") << "" << false;
}

void TestProjectManager::openingUpdatesAKnownProject()
{
    QFETCH(QString, oldPreview);
    QFETCH(bool, oldRemoved);
    const QString a = mUser + QStringLiteral("a.prgi");
    touch(a);
    const QString old = oldPreview.isEmpty() ? QString() : mUser + oldPreview;
    if (!old.isEmpty()) {
        QDir().mkpath(QFileInfo(old).path());
        QVERIFY(picture(qRgb(0, 0, 255)).save(old));
    }
    {
        TProjectManager m(mUser, *mSettings);
        TProjInfo known = entry(a, mT0, 2);
        known.ProjPrewPathA = old;
        m.Projects() = {known};
    }
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    TProjectManager m(mUser, *mSettings);
    // Kind 1 is passed for a project stored with kind 2, so the check below can tell a kept kind
    // from an overwritten one.
    QCOMPARE(m.ProjectOpened(a, 1, picture(qRgb(0, 255, 0))), qsizetype(0));
    QCOMPARE(m.Projects().size(), 1);
    const TProjInfo &known = m.Projects().first();
    // The kind and name it had stay; the time and the preview are new.
    QCOMPARE(known.ProjectType, 2);
    QCOMPARE(known.ProjName, QStringLiteral("a"));
    QVERIFY(known.LastOpen >= before);
    const QString expected = mUser + QStringLiteral("Data/Projects/Pic/0.jpg");
    QCOMPARE(known.ProjPrewPathA, expected);
    QVERIFY(qGreen(QImage(expected).pixel(75, 40)) > 240);
    // In the first row the old path is also the new one and now holds the green picture, so the
    // blue one is looked for just where it should have been left alone.
    if (!old.isEmpty() && !oldRemoved)
        QVERIFY(qBlue(QImage(old).pixel(75, 40)) > 240);
    // Exactly one file shows that the old 0.jpg was removed before a number was chosen. Had it
    // still been there, the new preview would have become 1.jpg.
    QCOMPARE(QDir(mUser + QStringLiteral("Data/Projects/Pic")).entryList(QDir::Files),
             QStringList{QStringLiteral("0.jpg")});
    TProjectManager reread(mUser, *mSettings);
    // The list stores whole seconds.
    QCOMPARE(reread.Projects().first().LastOpen.secsTo(known.LastOpen), 0);
}

void TestProjectManager::previewNumberSkipsTakenNames()
{
    const QString a = mUser + QStringLiteral("a.prgi"), b = mUser + QStringLiteral("b.prgi");
    touch(a);
    touch(b);
    const QString pics = mUser + QStringLiteral("Data/Projects/Pic/");
    QDir().mkpath(pics);
    // Other projects' previews: the new one takes the first free number from the entry's index up.
    for (const QString &name : {QStringLiteral("1.jpg"), QStringLiteral("2.jpg")})
        QVERIFY(picture(qRgb(0, 0, 255)).save(pics + name));
    TProjectManager m(mUser, *mSettings);
    m.Projects() = {entry(a, mT0.addSecs(60), 1), entry(b, mT0, 1)};
    // With no earlier preview there is nothing to delete, so the number depends on the files
    // present alone: entry 1 starts at 1, finds 1.jpg and 2.jpg taken and gets 3.jpg.
    m.Projects()[1].ProjPrewPathA.clear();
    QCOMPARE(m.ReplacePreview(1, picture(qRgb(255, 0, 0))), pics + QStringLiteral("3.jpg"));
    QCOMPARE(m.Projects()[1].ProjPrewPathA, pics + QStringLiteral("3.jpg"));
    QVERIFY(qBlue(QImage(pics + QStringLiteral("1.jpg")).pixel(5, 5)) > 240);
    QVERIFY(qBlue(QImage(pics + QStringLiteral("2.jpg")).pixel(5, 5)) > 240);
    // Nothing to write: the entry keeps what it had.
    QCOMPARE(m.ReplacePreview(0, QImage()), QString());
    QCOMPARE(m.Projects()[0].ProjPrewPathA, a + QStringLiteral(".jpg"));
    m.Clear();
}

void TestProjectManager::openingABuiltInProjectKeepsItsPicture()
{
    const QString badge = mUser + QStringLiteral("Data/Projects/Badge/Conference.prgi");
    touch(badge);
    TProjectManager m(mUser, *mSettings);
    // The path matches the scanned entry, so no second entry is added. Kind 1 and the red picture
    // are both ignored: the entry keeps kind 4 and its own .jpg, and the Pic folder is not even
    // created.
    const qsizetype index = m.ProjectOpened(badge, 1, picture(qRgb(255, 0, 0)));
    QCOMPARE(index, qsizetype(0));
    QCOMPARE(m.Projects().size(), 1);
    QVERIFY(m.Projects().first().OldProject);
    QCOMPARE(m.Projects().first().ProjectType, 4);
    QCOMPARE(m.Projects().first().ProjPrewPathA,
             mUser + QStringLiteral("Data/Projects/Badge/Conference.jpg"));
    QVERIFY(!QFileInfo::exists(mUser + QStringLiteral("Data/Projects/Pic")));
    QVERIFY(storedList(m.RecentListPath()).contains(QStringLiteral("<ProjCount>0</ProjCount>")));
}

// ClearRecently() does more than Clear(): it also sets ClearOldCards and writes the empty list at
// once, which is why the file can be checked while the manager is alive.
void TestProjectManager::clearRecently()
{
    const QString a = mUser + QStringLiteral("a.prgi");
    touch(a);
    touch(mUser + QStringLiteral("Data/Projects/Standart/Classic.prgi"));
    TProjectManager m(mUser, *mSettings);
    m.Projects().append(entry(a, mT0, 1));
    QVERIFY(m.SaveRecently());
    QVERIFY(m.OldProjectsFound());
    QVERIFY(m.ClearRecently());
    QVERIFY(m.Projects().isEmpty());
    QVERIFY(!m.OldProjectsFound());
    QVERIFY(mSettings->readBool(QStringLiteral("ClearOldCards"), false));
    QVERIFY(storedList(m.RecentListPath()).contains(QStringLiteral("<ProjCount>0</ProjCount>")));
    // Built-in projects are found again by the next scan; the cleared recent ones are gone.
    m.ReloadProjects();
    QCOMPARE(pathsOf(m.Projects()),
             QStringList{mUser + QStringLiteral("Data/Projects/Standart/Classic.prgi")});
}

// Runs without a GUI application. Loading, filling and saving a QImage does not need one.
QTEST_GUILESS_MAIN(TestProjectManager)
#include "test_projectmanager.moc"
