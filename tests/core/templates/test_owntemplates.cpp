// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/owntemplates.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "persist/projectio.h"
#include "../../testlists.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how a card becomes one of the user's own templates: the folder follows from kind and
// shape, the name from the first free number, and Save writes a project and a preview for each
// side kept. The folder and number rules are tested alone first, then together through Save,
// called twice on one card held in memory. Tests that write files do so in a new temporary folder
// and compare everything FilesBelow finds there, so an unexpected extra file fails them too.
void Touch(const QString &path)
{
    // The file may lie in a folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Opening for writing is enough to create the file, and it stays empty: the number is expected
    // to follow from file names alone.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestOwnTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindFolder_data();
    void kindFolder();
    void nextNumber_data();
    void nextNumber();
    void savesNumberedFiles_data();
    void savesNumberedFiles();
    void landscapeAndPortraitCountApart();
    void nothingKeptWritesNothing();
};

void TestOwnTemplates::kindFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("folder");
    // The kind picks the folder below Data, and the last part is the same for all four. Paths are
    // only composed and compared here, so /u/ need not exist.
    QTest::newRow("business") << 1 << QStringLiteral("/u/Data/Templates/Z-Custom/");
    QTest::newRow("personal") << 2 << QStringLiteral("/u/Data/Temp_pers/Z-Custom/");
    QTest::newRow("company") << 3 << QStringLiteral("/u/Data/Temp_comp/Z-Custom/");
    QTest::newRow("badge") << 4 << QStringLiteral("/u/Data/Temp_badge/Z-Custom/");
}

void TestOwnTemplates::kindFolder()
{
    QFETCH(int, kind);
    QFETCH(QString, folder);
    QCOMPARE(OwnTemplates::KindFolder(QStringLiteral("/u/"), kind), folder);
    // Width comes before height: 90 by 50 stays in the folder itself, 50 by 90 goes one level
    // down. The result keeps its closing slash, as a file name is appended to it.
    QCOMPARE(OwnTemplates::TargetFolder(folder, 90, 50), folder);
    QCOMPARE(OwnTemplates::TargetFolder(folder, 50, 90), folder + QStringLiteral("Vertical/"));
    // Square cards count as vertical.
    QCOMPARE(OwnTemplates::TargetFolder(folder, 60, 60), folder + QStringLiteral("Vertical/"));
}

void TestOwnTemplates::nextNumber_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<int>("number");
    QTest::newRow("empty folder") << QStringList() << 0;
    QTest::newRow("after a one-sided 0") << QStringList({QStringLiteral("0.prgi")}) << 1;
    // The two sides of one card share a number, so this pair uses up only 0.
    QTest::newRow("after 0A and 0B") << QStringList({QStringLiteral("0A.prgi"), QStringLiteral("0B.prgi")}) << 1;
    // Number 0 is taken although neither 0.prgi nor 0A.prgi is there. Reusing it would join a new
    // face to an unrelated reverse.
    QTest::newRow("a reverse alone takes its number") << QStringList({QStringLiteral("0B.prgi")}) << 1;
    // 0 and 2 are taken, so the gap at 1 is filled. Counting on from the highest number would give
    // 3.
    QTest::newRow("first gap") << QStringList({QStringLiteral("0.prgi"), QStringLiteral("2A.prgi")}) << 1;
    // Only .prgi files hold a number, so leftover pictures do not block 0.
    QTest::newRow("previews do not count") << QStringList({QStringLiteral("0.jpg"), QStringLiteral("0A.jpg")}) << 0;
}

void TestOwnTemplates::nextNumber()
{
    QFETCH(QStringList, present);
    QFETCH(int, number);
    QTemporaryDir dir;
    for (const QString &name : present)
        Touch(dir.filePath(name));
    // QTemporaryDir::path has no closing slash, so it is added here.
    QCOMPARE(OwnTemplates::NextNumber(dir.path() + u'/'), number);
}

void TestOwnTemplates::savesNumberedFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<bool>("face");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // Paths are relative to the user folder and listed in sorted order, as FilesBelow returns
    // them. The second list repeats the first, because the second save must leave the earlier
    // files in place.
    const QString b = QStringLiteral("Data/Templates/Z-Custom/");
    // The reverse is asked for here too, but the card has none, so the name carries no letter and
    // no B file appears.
    QTest::newRow("one-sided landscape business card")
        << 1 << 90.0 << 50.0 << false << true << true << QStringList({b + u"0.jpg"_s, b + u"0.prgi"_s})
        << QStringList({b + u"0.jpg"_s, b + u"0.prgi"_s, b + u"1.jpg"_s, b + u"1.prgi"_s});
    QTest::newRow("two-sided card: 0A and 0B, then 1A and 1B")
        << 1 << 90.0 << 50.0 << true << true << true
        << QStringList({b + u"0A.jpg"_s, b + u"0A.prgi"_s, b + u"0B.jpg"_s, b + u"0B.prgi"_s})
        << QStringList({b + u"0A.jpg"_s, b + u"0A.prgi"_s, b + u"0B.jpg"_s, b + u"0B.prgi"_s, b + u"1A.jpg"_s, b + u"1A.prgi"_s,
                        b + u"1B.jpg"_s, b + u"1B.prgi"_s});
    // The letter depends on the card having two sides, not on both being kept. 0B alone holds
    // number 0, so the next save gives 1B.
    QTest::newRow("reverse only gives the B files")
        << 1 << 90.0 << 50.0 << true << false << true << QStringList({b + u"0B.jpg"_s, b + u"0B.prgi"_s})
        << QStringList({b + u"0B.jpg"_s, b + u"0B.prgi"_s, b + u"1B.jpg"_s, b + u"1B.prgi"_s});
    const QString v = QStringLiteral("Data/Temp_badge/Z-Custom/Vertical/");
    QTest::newRow("portrait badge goes to Vertical")
        << 4 << 54.0 << 86.0 << false << true << true << QStringList({v + u"0.jpg"_s, v + u"0.prgi"_s})
        << QStringList({v + u"0.jpg"_s, v + u"0.prgi"_s, v + u"1.jpg"_s, v + u"1.prgi"_s});
    const QString s = QStringLiteral("Data/Temp_comp/Z-Custom/Vertical/");
    // Equal sides take the vertical branch, as in kindFolder.
    QTest::newRow("square company card goes to Vertical")
        << 3 << 60.0 << 60.0 << false << true << true << QStringList({s + u"0.jpg"_s, s + u"0.prgi"_s})
        << QStringList({s + u"0.jpg"_s, s + u"0.prgi"_s, s + u"1.jpg"_s, s + u"1.prgi"_s});
}

void TestOwnTemplates::savesNumberedFiles()
{
    QFETCH(int, kind);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, twoSided);
    QFETCH(bool, face);
    QFETCH(bool, reverse);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QTemporaryDir user;
    const QString root = user.path() + u'/';
    TCardDocument doc;
    doc.NewBlankCard(width, height);
    // Save is given no kind of its own: it has to take it from the document to find the folder.
    doc.setFaceKind(kind);
    if (twoSided)
        doc.CreateReverse();
    // Set by hand so that the check after Save can tell whether the flag was cleared.
    doc.setProjectModified(true);

    TSaveResult saved = OwnTemplates::Save(root, doc, face, reverse);
    // On failure the error text from Save is printed with the test result.
    QVERIFY2(saved.written, qPrintable(saved.error));
    QCOMPARE(FilesBelow(root), first);
    // The card itself was not saved: closing must still offer to save it.
    QVERIFY(doc.ProjectModified());
    // A blank card has no project path, and it must not take on the path of the template just
    // written.
    QCOMPARE(doc.CurrentProjFullPath(), QString());

    // The same card again: it must take the next number instead of overwriting, so 0A and 0B are
    // joined by 1A and 1B.
    saved = OwnTemplates::Save(root, doc, face, reverse);
    QVERIFY2(saved.written, qPrintable(saved.error));
    QCOMPARE(FilesBelow(root), second);
    // Previews are 150 pixels wide, in the card's proportions.
    const QImage preview(root + second.first());
    // The first path in sorted order is the .jpg with number 0. At 90 by 50 the exact height is
    // 150 * 50 / 90 = 83.3, so 83 and 84 both pass.
    QCOMPARE(preview.width(), 150);
    // (the canvas is whole pixels, so the height may be one off the exact proportion)
    QVERIFY2(qAbs(preview.height() - 150.0 * height / width) <= 1.0, qPrintable(QString::number(preview.height())));
}

void TestOwnTemplates::landscapeAndPortraitCountApart()
{
    QTemporaryDir user;
    const QString root = user.path() + u'/';
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    // Called without the two side flags, so the defaults decide which sides are kept.
    QVERIFY(OwnTemplates::Save(root, doc).written);
    // The same document becomes a portrait card. Its number starts at 0 again because each folder
    // is counted on its own.
    doc.NewBlankCard(50, 90);
    QVERIFY(OwnTemplates::Save(root, doc).written);
    QCOMPARE(FilesBelow(root), QStringList({QStringLiteral("Data/Templates/Z-Custom/0.jpg"),
                                            QStringLiteral("Data/Templates/Z-Custom/0.prgi"),
                                            QStringLiteral("Data/Templates/Z-Custom/Vertical/0.jpg"),
                                            QStringLiteral("Data/Templates/Z-Custom/Vertical/0.prgi")}));
    // The saved template opens as a card of its size.
    TCardDocument opened;
    // Read into a second document, so the sizes below can come only from the file.
    QVERIFY(LoadProjectFile(root + QStringLiteral("Data/Templates/Z-Custom/Vertical/0.prgi"), opened).ok);
    QCOMPARE(opened.CardA().CardW, 50.0);
    QCOMPARE(opened.CardA().CardH, 90.0);
}

void TestOwnTemplates::nothingKeptWritesNothing()
{
    QTemporaryDir user;
    const QString root = user.path() + u'/';
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    // With a reverse present, both flags have a side to leave out.
    doc.CreateReverse();
    const TSaveResult saved = OwnTemplates::Save(root, doc, false, false);
    QVERIFY(!saved.written);
    // FilesBelow lists files only, so an empty folder would not show up here.
    QCOMPARE(FilesBelow(root), QStringList());
}

QTEST_MAIN(TestOwnTemplates)
#include "test_owntemplates.moc"
