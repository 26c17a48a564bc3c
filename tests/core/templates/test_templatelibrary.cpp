// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/templatelibrary.h"

#include "i18n/captions.h"
#include "../../testlists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Checks TemplateLibrary on a small folder tree in a temporary directory, so the results do not
// depend on the shipped templates. init() builds the tree anew before each test function and data
// row: six templates in the category folder, three in its Vertical subfolder. All of them start
// with this one fixed time, so a test changes the order only by giving single files a later one
// through MakeTemplate(). Names() then turns the returned list into short labels that can be
// compared in one line.
const QDateTime kDate(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// An empty preview file with its template beside it, modified at `time`.
void MakeTemplate(const QString &base, const QDateTime &time)
{
    // The name without extension is shared by both files. Calling this again for the same base
    // rewrites the pair and so only changes its time, which the ordering tests use.
    for (const char *ext : {".jpg", ".prgi"}) {
        QFile file(base + QString::fromLatin1(ext));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // The time is set after closing and reopening, because a buffered write flushed later
        // would replace it with the current time. ReadWrite keeps the content already written.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
}

// "L" stands before a template outside the Vertical folder and "P" before one inside it, then the
// file name without its extension: ".../Flowers/Vertical/3" gives "P3" and ".../Flowers/5" gives
// "L5". The order of the list is kept.
QStringList Names(const QList<TTemplateInfo> &list)
{
    QStringList names;
    for (const TTemplateInfo &info : list)
        names << (info.TemplateName.contains(QStringLiteral("/Vertical/")) ? QStringLiteral("P")
                                                                           : QStringLiteral("L")) +
                     QFileInfo(info.TemplateName).completeBaseName();
    return names;
}

} // namespace

class TestTemplateLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void blocksOfFourForAnyOrientation();
    void oneOrientation();
    void aNewerPreviewMovesToTheFront();
    void limitKeepsTheNewest_data();
    void limitKeepsTheNewest();
    void categories();
    void categoryCaptions();
    void count_data();
    void count();
    void countOfTheFolders();
    void notFoundHeading_data();
    void notFoundHeading();
    void oldTemplatesConvertedIntoTheUserCache();

private:
    // Replaced in init(); the assignment deletes the previous directory with all a former test
    // left in it.
    std::unique_ptr<QTemporaryDir> mDir;
    // Ends with a slash, so file and subfolder names are appended directly.
    QString mCategory;
};

void TestTemplateLibrary::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mCategory = mDir->path() + QStringLiteral("/Data/Templates/Flowers/");
    // Creates the category folder and its parents as well, which MakeTemplate() needs since it
    // makes no folders.
    QVERIFY(QDir().mkpath(mCategory + QStringLiteral("Vertical")));
    // Six is more than one block of four and three is less than one, so both a split and a short
    // block occur.
    for (int i = 1; i <= 6; ++i)
        MakeTemplate(mCategory + QString::number(i), kDate);
    for (int i = 1; i <= 3; ++i)
        MakeTemplate(mCategory + QStringLiteral("Vertical/") + QString::number(i), kDate);
}

void TestTemplateLibrary::blocksOfFourForAnyOrientation()
{
    // Fill type 0 mixes the orientations: four landscape, then up to four portrait (here just
    // three), then the remaining landscape ones.
    QCOMPARE(Names(TemplateLibrary::FillTemplates(mCategory, 0)),
             Latin({"L1", "L2", "L3", "L4", "P1", "P2", "P3", "L5", "L6"}));
}

void TestTemplateLibrary::oneOrientation()
{
    // Fill type 1 leaves out the Vertical subfolder, and 2 takes nothing else.
    QCOMPARE(Names(TemplateLibrary::FillTemplates(mCategory, 1)),
             Latin({"L1", "L2", "L3", "L4", "L5", "L6"}));
    QCOMPARE(Names(TemplateLibrary::FillTemplates(mCategory, 2)), Latin({"P1", "P2", "P3"}));
}

void TestTemplateLibrary::aNewerPreviewMovesToTheFront()
{
    // One day and one minute later than the rest: P3 comes first, then L5. The seven with equal
    // times keep the order of the blocks, L1 to L4, P1, P2, L6.
    MakeTemplate(mCategory + QStringLiteral("Vertical/3"), kDate.addDays(1));
    MakeTemplate(mCategory + QStringLiteral("5"), kDate.addSecs(60));
    QCOMPARE(Names(TemplateLibrary::FillTemplates(mCategory, 0)),
             Latin({"P3", "L5", "L1", "L2", "L3", "L4", "P1", "P2", "L6"}));
}

void TestTemplateLibrary::limitKeepsTheNewest_data()
{
    QTest::addColumn<int>("fillType");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    // What the limit cut off: with all nine found and two shown it is 7, with six landscape ones
    // and three shown it is 3.
    QTest::addColumn<int>("notShown");
    // L6 and P3 are the newest, and last by name.
    QTest::newRow("both orientations, two shown")
        << 0 << 2 << Latin({"P3", "L6"}) << 7;
    QTest::newRow("landscape, three shown") << 1 << 3 << Latin({"L6", "L1", "L2"}) << 3;
    QTest::newRow("portrait, one shown") << 2 << 1 << Latin({"P3"}) << 2;
    QTest::newRow("all fit") << 2 << 250 << Latin({"P3", "P1", "P2"}) << 0;
    // Nine templates and a limit of nine: a limit applied one too early would drop L5 and report
    // 1.
    QTest::newRow("exactly the limit") << 0 << 9 << Latin({"P3", "L6", "L1", "L2", "L3", "L4", "P1", "P2", "L5"})
                                       << 0;
}

void TestTemplateLibrary::limitKeepsTheNewest()
{
    QFETCH(int, fillType);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QFETCH(int, notShown);
    MakeTemplate(mCategory + QStringLiteral("Vertical/3"), kDate.addDays(2));
    MakeTemplate(mCategory + QStringLiteral("6"), kDate.addDays(1));
    // No row expects -1, so a call that leaves the count unset fails the comparison below.
    int cut = -1;
    QCOMPARE(Names(TemplateLibrary::FillTemplates(mCategory, fillType, limit, &cut)), expected);
    QCOMPARE(cut, notShown);
}

void TestTemplateLibrary::categories()
{
    const QString root = mDir->path() + QStringLiteral("/Data/Templates/");
    for (const char *name : {"Z-Custom", "auto", "A-Simple", "Y-Misc", "ab", "Medical"})
        QVERIFY(QDir().mkpath(root + QString::fromLatin1(name)));
    // Opening it is enough to create it; a plain file among the folders must not be listed as a
    // category.
    QFile file(root + QStringLiteral("Readme.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Flowers comes from init(). The order ignores case, as "auto" stands between "A-Simple" and
    // "Flowers", and the folder "ab" is not listed.
    QCOMPARE(TemplateLibrary::CategoryFolders(mDir->path() + u'/', 0),
             Latin({"A-Simple", "auto", "Flowers", "Medical", "Y-Misc", "Z-Custom"}));
    QVERIFY(TemplateLibrary::CategoryFolders(mDir->path() + u'/', 3).isEmpty());
}

void TestTemplateLibrary::categoryCaptions()
{
    // Known folder names get a Russian caption; a name that is not known comes back unchanged.
    QCOMPARE(TemplateLibrary::CategoryCaption(QStringLiteral("Z-Custom")), QStringLiteral("Мои шаблоны"));
    QCOMPARE(TemplateLibrary::CategoryCaption(QStringLiteral("A-Simple")), QStringLiteral("Простые"));
    QCOMPARE(TemplateLibrary::CategoryCaption(QStringLiteral("Finance and banking")),
             QStringLiteral("Финансы"));
    // Compared exactly: another spelling is shown as it is.
    QCOMPARE(TemplateLibrary::CategoryCaption(QStringLiteral("flowers")), QStringLiteral("flowers"));
}

void TestTemplateLibrary::count_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    // The number is rounded down, so 257 and 250 give the same text, and 9 goes down to 0.
    QTest::newRow("257") << 257 << QStringLiteral("более 250");
    QTest::newRow("250") << 250 << QStringLiteral("более 250");
    QTest::newRow("9") << 9 << QStringLiteral("более 0");
}

void TestTemplateLibrary::count()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    QCOMPARE(TemplateLibrary::CountText(count), shown);
}

void TestTemplateLibrary::countOfTheFolders()
{
    // Nine in the business cards, one badge; a preview alone is no template.
    QVERIFY(QDir().mkpath(mDir->path() + QStringLiteral("/Data/Temp_badge/All")));
    MakeTemplate(mDir->path() + QStringLiteral("/Data/Temp_badge/All/1"), kDate);
    // An extension in capitals counts too, which makes the total 9 + 1 + 1 = 11 with the three in
    // Vertical included.
    QFile upper(mDir->path() + QStringLiteral("/Data/Temp_badge/All/2.PRGI"));
    QVERIFY(upper.open(QIODevice::WriteOnly));
    QFile preview(mDir->path() + QStringLiteral("/Data/Temp_badge/All/3.jpg"));
    QVERIFY(preview.open(QIODevice::WriteOnly));
    QCOMPARE(TemplateLibrary::CountTemplates(mDir->path() + u'/'), 11);
}

void TestTemplateLibrary::notFoundHeading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Spaces around the search text are removed before it is quoted.
    QTest::newRow("short") << QStringLiteral("  цветы ") << QStringLiteral("цветы");
    // A long text keeps its first 22 characters and gets three dots; one of 24 is still shown
    // whole.
    QTest::newRow("30 characters") << QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэ")
                                   << QStringLiteral("абвгдежзийклмнопрстуфх...");
    QTest::newRow("24 characters") << QStringLiteral("абвгдежзийклмнопрстуфхцч")
                                   << QStringLiteral("абвгдежзийклмнопрстуфхцч");
}

void TestTemplateLibrary::notFoundHeading()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(TemplateLibrary::NotFoundHeading(text),
             QStringLiteral("Тематических визиток по запросу \"") + shown + QStringLiteral("\" не найдено."));
}

void TestTemplateLibrary::oldTemplatesConvertedIntoTheUserCache()
{
    const QString program = mDir->path() + QStringLiteral("/program/");
    const QString user = mDir->path() + QStringLiteral("/user/");
    const QString flowers = program + QStringLiteral("Data/Templates/Flowers/");
    QVERIFY(QDir().mkpath(flowers));
    MakeTemplate(flowers + QStringLiteral("new"), kDate);
    // Makes the missing parent folders first, so the user's folders need no separate setup.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    const QByteArray old = "[Back]\r\nWidth=90\r\nHeight=50\r\nBGColor1=255\r\n";
    write(flowers + QStringLiteral("old.jpg"), "x");
    write(flowers + QStringLiteral("old.vlt"), old);

    // A template in the new format is used as it is.
    QCOMPARE(TemplateLibrary::TemplateFileFor(flowers + QStringLiteral("new.jpg"), program, user),
             flowers + QStringLiteral("new.prgi"));
    // A shipped old template is converted below the user data folder, at its path in the program folder;
    // nothing is written into the program folder.
    const QString cached = user + QStringLiteral("Cache/Data/Templates/Flowers/old.prgi");
    QCOMPARE(TemplateLibrary::TemplateFileFor(flowers + QStringLiteral("old.jpg"), program, user), cached);
    QVERIFY(QFileInfo(cached).isFile());
    QVERIFY(!QFileInfo::exists(flowers + QStringLiteral("old.prgi")));
    // Reading back the 90 by 50 of the old text shows that the conversion carried the content
    // over, not just that a file appeared.
    QCOMPARE(TemplateLibrary::TemplateSize(cached), QSizeF(90, 50));
    // Next time the copy is read again, not made again.
    const QDateTime later = QFileInfo(flowers + QStringLiteral("old.vlt")).lastModified().addSecs(60);
    {
        // The copy gets a time one minute after its source. It is then newer than the source, and
        // a second conversion would show by replacing this time.
        QFile marker(cached);
        QVERIFY(marker.open(QIODevice::ReadWrite));
        QVERIFY(marker.setFileTime(later, QFileDevice::FileModificationTime));
    }
    QCOMPARE(TemplateLibrary::TemplateFileFor(flowers + QStringLiteral("old.jpg"), program, user), cached);
    QCOMPARE(QFileInfo(cached).lastModified(), later);

    // The user's own old template is converted beside itself.
    const QString own = user + QStringLiteral("Data/Templates/Z-Custom/");
    // This folder lies below the user folder, so the result goes next to the source and not under
    // Cache.
    write(own + QStringLiteral("mine.jpg"), "x");
    write(own + QStringLiteral("mine.vlt"), old);
    QCOMPARE(TemplateLibrary::TemplateFileFor(own + QStringLiteral("mine.jpg"), program, user),
             own + QStringLiteral("mine.prgi"));
    QVERIFY(QFileInfo(own + QStringLiteral("mine.prgi")).isFile());

    // Neither file: the missing template beside the preview, which applies as nothing.
    write(flowers + QStringLiteral("gone.jpg"), "x");
    QCOMPARE(TemplateLibrary::TemplateFileFor(flowers + QStringLiteral("gone.jpg"), program, user),
             flowers + QStringLiteral("gone.prgi"));
    // A missing source must not leave a file in the cache either.
    QVERIFY(!QFileInfo::exists(user + QStringLiteral("Cache/Data/Templates/Flowers/gone.prgi")));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTemplateLibrary)
#include "test_templatelibrary.moc"
