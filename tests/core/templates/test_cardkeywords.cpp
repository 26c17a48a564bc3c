// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/cardkeywords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Exercises keyword search over card templates with real files in a temporary folder. Before each
// test function, and before each data row of search, init writes previews and a keyword list, and
// a TCardKeywords built on that program and user folder then answers queries or edits the list.
// The two folders carry a fresh number each time, because the temporary root lives as long as the
// test object. The later tests also cover the first copy of a delivered list and the encoding in
// which a list is written back.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open creates a file but not its folders, so the parents have to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, which then fails the caller's comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCardKeywords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void search_data();
    void search();
    void copiesDeliveredListOnce();
    void readsCodePage1251AndWritesUtf8();

private:
    QTemporaryDir mRoot;
    QString mProgram;
    QString mUser;
};

void TestCardKeywords::init()
{
    QVERIFY(mRoot.isValid());
    // Static, so it goes on counting across rows: the first run uses program1/ and user1/, the
    // next program2/ and user2/. Both paths end in a slash because file names are appended to them
    // directly.
    static int n = 0;
    ++n;
    mProgram = mRoot.filePath(QStringLiteral("program%1/").arg(n));
    mUser = mRoot.filePath(QStringLiteral("user%1/").arg(n));
    // Two of these count as vertical in the rows below: one has the word in its file name, the
    // other in its folder name, in capitals.
    const char *previews[] = {"Data/Templates/Auto/Red.jpg", "Data/Templates/Auto/Vertical blue.jpg",
                              "Data/Templates/Food/Cafe.jpg", "Data/Templates/Food/VERTICAL/Bar.jpg"};
    for (const char *p : previews)
        writeFile(mProgram + QString::fromLatin1(p), "jpeg");
    // A line is a template path with backslashes, an equals sign and the keywords. The line order
    // (blue, red, bar, cafe) is what the file-order rows expect, and Missing has no preview on
    // disk.
    writeFile(mUser + QStringLiteral("Keywords.dat"),
              QStringLiteral("\\Data\\Templates\\Auto\\Vertical blue.prgi=автомобиль, синий; ремонт\n"
                             "\\Data\\Templates\\Auto\\Red.prgi=автомобили красный сервис\n"
                             "\\Data\\Templates\\Food\\VERTICAL\\Bar.prgi=бар, кафе, ресторан\n"
                             "\\Data\\Templates\\Food\\Cafe.prgi=кафе кофе a.b\n"
                             "\\Data\\Templates\\Food\\Missing.prgi=кафе без картинки\n")
                  .toUtf8());
}

void TestCardKeywords::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("found"); // relative to the program folder

    const QString red = QStringLiteral("Data/Templates/Auto/Red.jpg");
    const QString blue = QStringLiteral("Data/Templates/Auto/Vertical blue.jpg");
    const QString cafe = QStringLiteral("Data/Templates/Food/Cafe.jpg");
    const QString bar = QStringLiteral("Data/Templates/Food/VERTICAL/Bar.jpg");

    // A query without any letters finds nothing, rather than matching every line.
    QTest::newRow("only punctuation and spaces") << QStringLiteral(" ,.; :?! ") << 0 << QStringList();
    QTest::newRow("stem finds longer forms") << QStringLiteral("автомобил") << 0 << QStringList{blue, red};
    QTest::newRow("caseless cyrillic") << QStringLiteral("КАФЕ") << 0 << QStringList{bar, cafe};
    // Bar's line has the first word but not the second, so only cafe is left.
    QTest::newRow("every word required") << QStringLiteral("кафе  кофе") << 0 << QStringList{cafe};
    QTest::newRow("comma and space make two words")
        << QStringLiteral("синий, ремонт") << 0 << QStringList{blue};
    // Cafe's line contains this very text, yet nothing is found: the query loses its full stop and
    // becomes "ab".
    QTest::newRow("full stop joins letters") << QStringLiteral("a.b") << 0 << QStringList();
    // This one letter occurs in the keywords of every line, so the rows with it differ only in the
    // order asked for.
    QTest::newRow("file order") << QStringLiteral("а") << 0 << QStringList{blue, red, bar, cafe};
    // Within each group the list order is kept: red and cafe, then blue and bar. Type 2 swaps the
    // two groups.
    QTest::newRow("horizontal first") << QStringLiteral("а") << 1 << QStringList{red, cafe, blue, bar};
    QTest::newRow("vertical first") << QStringLiteral("а") << 2 << QStringList{blue, bar, red, cafe};
    QTest::newRow("unknown order finds nothing") << QStringLiteral("а") << 3 << QStringList();
    // The word stands only on Missing's line, so the match is dropped for lack of a picture.
    QTest::newRow("missing preview left out") << QStringLiteral("картинки") << 0 << QStringList();
}

void TestCardKeywords::search()
{
    QFETCH(QString, query);
    QFETCH(int, type);
    QFETCH(QStringList, found);
    TCardKeywords keywords(mProgram, mUser);
    QStringList expected;
    for (const QString &f : std::as_const(found))
        expected.append(mProgram + f);
    QCOMPARE(keywords.FillPathesKeywordExist(query, type), expected);
}

void TestCardKeywords::copiesDeliveredListOnce()
{
    QFile::remove(mUser + QStringLiteral("Keywords.dat"));
    // Neither of these two folders exists yet, so storing the user's list has to create both.
    const QString fresh = mRoot.filePath(QStringLiteral("fresh-user/deeper/"));
    writeFile(mProgram + QStringLiteral("Data/Keywords.dat"),
              "\\Data\\Templates\\Auto\\Red.prgi=delivered\n");
    {
        // SaveKW is not called in this block: the appended line must have reached the disk by the
        // time this object is gone.
        TCardKeywords keywords(mProgram, fresh);
        QCOMPARE(keywords.KeyList(),
                 QStringList{QStringLiteral("\\Data\\Templates\\Auto\\Red.prgi=delivered")});
        keywords.KeyList().append(QStringLiteral("\\Data\\x.prgi=own"));
    }
    // The user's list now exists and is kept, with the line added before the end.
    TCardKeywords again(mProgram, fresh);
    // One delivered line plus one own line. Copying the delivered list a second time would lose
    // the own one.
    QCOMPARE(again.KeyList().size(), 2);
    QCOMPARE(again.KeyList().at(1), QStringLiteral("\\Data\\x.prgi=own"));
}

void TestCardKeywords::readsCodePage1251AndWritesUtf8()
{
    // "\Data\Templates\Auto\Red.prgi=красный" in code page 1251, Windows line ends.
    writeFile(mUser + QStringLiteral("Keywords.dat"),
              QByteArray("\\Data\\Templates\\Auto\\Red.prgi=\xEA\xF0\xE0\xF1\xED\xFB\xE9\r\n"));
    {
        TCardKeywords keywords(mProgram, mUser);
        // The capital letter in the query matches only if the bytes were decoded to the right
        // Cyrillic letters. They are not valid UTF-8, since 0xEA may not be followed by 0xF0.
        QCOMPARE(keywords.FillPathesKeywordExist(QStringLiteral("Красный"), 0),
                 QStringList{mProgram + QStringLiteral("Data/Templates/Auto/Red.jpg")});
        QVERIFY(keywords.SaveKW());
    }
    // Compared byte for byte, so the line end must have changed from CR LF to LF as well.
    QCOMPARE(readFile(mUser + QStringLiteral("Keywords.dat")),
             QStringLiteral("\\Data\\Templates\\Auto\\Red.prgi=красный\n").toUtf8());
}

QTEST_GUILESS_MAIN(TestCardKeywords)
#include "test_cardkeywords.moc"
