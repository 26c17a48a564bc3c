// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/cardkeywords.h"

#include "i18n/captions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vellumo;

namespace {

// Creates missing parent folders and replaces what the file held. QVERIFY returns only from this
// helper: when the open fails the test is marked as failed, but its remaining lines still run.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened gives an empty array, the same as an empty file, so a comparison
// proves something only against bytes that aren't empty.
QByteArray readFile(const QString &path)
{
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
    void refusesWhatIsNoList_data();
    void refusesWhatIsNoList();
    void unchangedListIsNotRewritten();
    void keysLeavingTheProgramFolderAreRefused_data();
    void keysLeavingTheProgramFolderAreRefused();

private:
    // One temporary folder serves the whole run and is removed with the test object; init() keeps
    // the tests apart inside it.
    QTemporaryDir mRoot;
    QString mProgram;
    QString mUser;
};

void TestCardKeywords::init()
{
    QVERIFY(mRoot.isValid());
    static int n = 0;
    // Qt Test calls init() before each test function and each data row, so the first gets
    // program1/ and user1/, the next program2/ and user2/. Files left by one row can't reach
    // another. Both paths end in a slash because the tests append file names directly.
    ++n;
    mProgram = mRoot.filePath(QStringLiteral("program%1/").arg(n));
    mUser = mRoot.filePath(QStringLiteral("user%1/").arg(n));
    const char *previews[] = {"Data/Templates/Auto/Red.jpg", "Data/Templates/Auto/Vertical blue.jpg",
                              "Data/Templates/Food/Cafe.jpg", "Data/Templates/Food/VERTICAL/Bar.jpg"};
    for (const char *p : previews)
        writeFile(mProgram + QString::fromLatin1(p), "jpeg");
    // The lines stand in an order that is neither alphabetical nor that of the previews above, so
    // the expected results show that the order comes from the list. Missing.prgi has no preview on
    // purpose.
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

    // Without its punctuation and spaces the query holds no word at all, and that must find
    // nothing rather than every template.
    QTest::newRow("only punctuation and spaces") << QStringLiteral(" ,.; :?! ") << 0 << QStringList();
    // The query is part of both "автомобиль" and "автомобили", so it finds both lines, blue first
    // as in the list.
    QTest::newRow("stem finds longer forms") << QStringLiteral("автомобил") << 0 << QStringList{blue, red};
    QTest::newRow("caseless cyrillic") << QStringLiteral("КАФЕ") << 0 << QStringList{bar, cafe};
    QTest::newRow("every word required") << QStringLiteral("кафе  кофе") << 0 << QStringList{cafe};
    QTest::newRow("comma and space make two words")
        << QStringLiteral("синий, ремонт") << 0 << QStringList{blue};
    // The Cafe line contains "a.b" literally, yet nothing is found: with the stop dropped, the
    // word looked for is "ab", which is in no line.
    QTest::newRow("full stop joins letters") << QStringLiteral("a.b") << 0 << QStringList();
    // The Cyrillic letter occurs in all five lines, so this row and the next two differ only in
    // the order asked for. The fifth line drops out for want of a preview.
    QTest::newRow("file order") << QStringLiteral("а") << 0 << QStringList{blue, red, bar, cafe};
    // Each group keeps the order of the list: red and cafe, then blue and bar. Blue is vertical by
    // its file name, bar by its folder, whatever the case of the letters.
    QTest::newRow("horizontal first") << QStringLiteral("а") << 1 << QStringList{red, cafe, blue, bar};
    QTest::newRow("vertical first") << QStringLiteral("а") << 2 << QStringList{blue, bar, red, cafe};
    QTest::newRow("unknown order finds nothing") << QStringLiteral("а") << 3 << QStringList();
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
    const QString fresh = mRoot.filePath(QStringLiteral("fresh-user/deeper/"));
    writeFile(mProgram + QStringLiteral("Data/Keywords.dat"),
              "\\Data\\Templates\\Auto\\Red.prgi=delivered\n");
    {
        TCardKeywords keywords(mProgram, fresh);
        QCOMPARE(keywords.KeyList(),
                 QStringList{QStringLiteral("\\Data\\Templates\\Auto\\Red.prgi=delivered")});
        // KeyList() gives access to the object's own list, so this append changes it. SaveKW()
        // isn't called: the line reaches the disk when the object is destroyed, hence the block
        // that ends before the second object reads the file.
        keywords.KeyList().append(QStringLiteral("\\Data\\x.prgi=own"));
    }
    // The user's list now exists and is kept, with the line added before the end.
    TCardKeywords again(mProgram, fresh);
    // Copying the delivered list over the user's again would give 1 here.
    QCOMPARE(again.KeyList().size(), 2);
    QCOMPARE(again.KeyList().at(1), QStringLiteral("\\Data\\x.prgi=own"));
}

void TestCardKeywords::readsCodePage1251AndWritesUtf8()
{
    // "\Data\Templates\Auto\Red.prgi=красный" in code page 1251, Windows line ends.
    writeFile(mUser + QStringLiteral("Keywords.dat"),
              QByteArray("\\Data\\Templates\\Auto\\Red.prgi=\xEA\xF0\xE0\xF1\xED\xFB\xE9\r\n"));
    {
        // The bytes aren't valid UTF-8, since EA must be followed by a continuation byte and F0 is
        // none; that is how the two encodings can be told apart.
        TCardKeywords keywords(mProgram, mUser);
        QCOMPARE(keywords.FillPathesKeywordExist(QStringLiteral("Красный"), 0),
                 QStringList{mProgram + QStringLiteral("Data/Templates/Auto/Red.jpg")});
        QVERIFY(keywords.SaveKW());
    }
    QCOMPARE(readFile(mUser + QStringLiteral("Keywords.dat")),
             QStringLiteral("\\Data\\Templates\\Auto\\Red.prgi=красный\n").toUtf8());
}

namespace {

// A line of the list as the program writes it, about as long as the delivered ones.
QByteArray ListLine(int n)
{
    return QStringLiteral("\\Data\\Templates\\Auto\\Шаблон %1.prgi=автомобиль грузовой сервис ремонт "
                          "шиномонтаж эвакуатор горизонтальная horizontal\n")
        .arg(n)
        .toUtf8();
}

} // namespace

void TestCardKeywords::refusesWhatIsNoList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero") << QStringLiteral("MSG_NOT_A_FILE");
    QTest::newRow("a named pipe") << QStringLiteral("fifo") << QStringLiteral("MSG_NOT_A_FILE");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("MSG_NOT_A_FILE");
    QTest::newRow("one byte over 4 MB") << QStringLiteral("large") << QStringLiteral("MSG_FILE_TOO_LARGE");
    QTest::newRow("20 001 lines") << QStringLiteral("lines") << QStringLiteral("MSG_LIST_TOO_LONG");
}

// What cannot be the list is not read (the program starts with an empty list at once) and is left as it is.
void TestCardKeywords::refusesWhatIsNoList()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString path = mUser + QStringLiteral("Keywords.dat");
    // The list written by init() must go first: a link, a pipe or a folder can't be created under
    // a name that is taken.
    QFile::remove(path);
    QByteArray bytes;
    if (kind == u"zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"large") {
        // Whole lines are added until the limit is reached, then cut to exactly the limit. The
        // line end added after that makes the smallest size that must be refused.
        while (bytes.size() < TCardKeywords::kMaxFileBytes)
            bytes += ListLine(int(bytes.size()));
        bytes.truncate(TCardKeywords::kMaxFileBytes);
        bytes += '\n';
        writeFile(path, bytes);
    } else {
        // The "<=" gives one line more than the limit allows.
        for (int i = 0; i <= TCardKeywords::kMaxLines; ++i)
            bytes += "\\Data\\Templates\\Auto\\Red.prgi=" + QByteArray::number(i) + '\n';
        // The size has to stay below the byte limit, or the file would be refused for its size and
        // not its lines. A line takes at most 36 bytes, so 20 001 of them stay under 721 000.
        QVERIFY(bytes.size() < TCardKeywords::kMaxFileBytes);
        writeFile(path, bytes);
    }
    const QFileInfo before(path);
    {
        TCardKeywords keywords(mProgram, mUser);
        QVERIFY(keywords.KeyList().isEmpty());
        QVERIFY(keywords.FillPathesKeywordExist(QStringLiteral("красный"), 0).isEmpty());
        const TCaption caption = error == u"MSG_NOT_A_FILE"       ? TCaption::MSG_NOT_A_FILE
                                 : error == u"MSG_FILE_TOO_LARGE" ? TCaption::MSG_FILE_TOO_LARGE
                                                                  : TCaption::MSG_LIST_TOO_LONG;
        // Only the text before the first placeholder is fixed, so the comparison stops at "%"; the
        // path filled in is checked separately.
        const QString words = Tr(caption).section(u'%', 0, 0);
        QVERIFY2(keywords.LoadError().startsWith(words), qPrintable(keywords.LoadError()));
        QVERIFY2(keywords.LoadError().contains(path), qPrintable(keywords.LoadError()));
        // After a refused load the list in memory is empty, and saving it would replace what lies
        // at the path.
        QVERIFY(!keywords.SaveKW());
    }
    // Still the same thing, not replaced by a list the program wrote.
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isFile(), before.isFile());
    // Only the two regular files have bytes to compare. Reading the pipe would wait for a writer,
    // and /dev/zero never ends.
    if (!bytes.isEmpty())
        QCOMPARE(readFile(path), bytes);
}

void TestCardKeywords::unchangedListIsNotRewritten()
{
    const QString path = mUser + QStringLiteral("Keywords.dat");
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += ListLine(i);
    // Windows line ends: a rewrite would show in the bytes too.
    bytes.replace("\n", "\r\n");
    writeFile(path, bytes);
    // A time 30 days back makes any rewrite visible, even one that puts the same bytes back.
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    {
        QFile f(path);
        // ReadWrite keeps the contents; WriteOnly alone would empty the file before its time is
        // set.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    {
        // The block ends the object before the checks, because a changed list is written at
        // destruction.
        TCardKeywords keywords(mProgram, mUser);
        QCOMPARE(keywords.KeyList().size(), 300);
    }
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

void TestCardKeywords::keysLeavingTheProgramFolderAreRefused_data()
{
    QTest::addColumn<QString>("key");
    // From the program folder this key leads to outside/ beside it. The other two rows reach the
    // same file after first going down one or two folders.
    QTest::newRow("up from the program folder") << QStringLiteral("\\..\\outside\\Evil.prgi");
    QTest::newRow("up from inside Data") << QStringLiteral("\\Data\\..\\..\\outside\\Evil.prgi");
    QTest::newRow("forward slashes") << QStringLiteral("/Data/Templates/../../../outside/Evil.prgi");
}

// A key that leads out of the program folder makes the browser offer nothing from there, though a preview
// lies at that place.
void TestCardKeywords::keysLeavingTheProgramFolderAreRefused()
{
    QFETCH(QString, key);
    // The preview has to exist, otherwise the key would be left out merely for lacking one and the
    // test would prove nothing.
    writeFile(mRoot.filePath(QStringLiteral("outside/Evil.jpg")), "jpeg");
    // Both lines contain the word searched for, so finding Red alone shows that the search works
    // and that one bad key doesn't spoil the rest of the list.
    writeFile(
        mUser + QStringLiteral("Keywords.dat"),
        (key + QStringLiteral("=чужой шаблон\n\\Data\\Templates\\Auto\\Red.prgi=чужой свой\n")).toUtf8());
    TCardKeywords keywords(mProgram, mUser);
    QCOMPARE(keywords.FillPathesKeywordExist(QStringLiteral("чужой"), 0),
             QStringList{mProgram + QStringLiteral("Data/Templates/Auto/Red.jpg")});
}

QTEST_GUILESS_MAIN(TestCardKeywords)
#include "test_cardkeywords.moc"
