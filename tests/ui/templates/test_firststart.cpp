// SPDX-License-Identifier: GPL-3.0-or-later
// First start of a user: the six folders copied once, "Confyg.ini" read into the settings, old contact
// files converted with the progress bar, the working copies placed; the program's fonts and face names.
#include "templates/firststartform.h"

#include "base/appsettings.h"
#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/simploxml.h"
#include "templates/firststart.h"
#include "templates/programfonts.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace vellumo;
using namespace Qt::Literals::StringLiterals;

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList FilesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// A program folder with a contact file, a settings file, an empty projects folder, own-template folders
// with a placeholder and one template.
void MakeProgramFolder(const QString &program, bool withVdf)
{
    Write(program + u"Data/Base/All.bcdb"_s, "db");
    Write(program + u"Data/Base/Confyg.ini"_s, "[Main]\r\nComp=0\r\nDefa=1\r\nPriva=0\r\nDefComp=3\r\n");
    QVERIFY(QDir().mkpath(program + u"Data/Projects"_s));
    Write(program + u"Data/Templates/Z-Custom/Vertical/.keep"_s, "");
    Write(program + u"Data/Temp_pers/Z-Custom/7.prgi"_s, "t");
    QVERIFY(QDir().mkpath(program + u"Data/Temp_comp/Z-Custom"_s));
    QVERIFY(QDir().mkpath(program + u"Data/Temp_badge/Z-Custom"_s));
    if (withVdf) {
        // Code page 1251, as older installations wrote it.
        Write(program + u"Data/Base/Private/old.vdf"_s,
              QByteArray("[Item1]\r\nCompany=\xD0\xEE\xE3\xE0\r\nPerson=Ivan\r\n[Item2]\r\nCompany=B\r\n"));
        Write(program + u"Data/Base/Private/upper.VDF"_s, "[X]\r\nA=1\r\n");
        Write(program + u"Data/Blank/MyTemp.prgi"_s, "blank");
        Write(program + u"Data/Temp/MyTemp.prgi"_s, "temp");
    }
}

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartCopiesTheFolders();
    void secondStartCopiesNothing_data();
    void secondStartCopiesNothing();
    void interruptedCopyIsMadeAgain();
    void contactFilesConvertedWithProgress();
    void fontsAddedUnlessInstalled();
    void faceNamesResolveToShippedFamilies_data();
    void faceNamesResolveToShippedFamilies();
    void cardReadWhileFontsAreAddedWaitsForThem();
    void folderOfFontsDrawsAsTheFilesOneByOne();
    void languageOfferedForTheLocale_data();
    void languageOfferedForTheLocale();
};

void TestFirstStart::firstStartCopiesTheFolders()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(u"program/"_s);
    const QString user = dir.filePath(u"home/Vellumo/"_s);
    MakeProgramFolder(program, false);
    AppSettings settings(dir.filePath(u"settings.ini"_s));
    TFirstStartForm form(program, user, settings);
    QVERIFY(form.FirstStart());
    // No old contact file: the form is not shown, so no working copies either.
    QVERIFY(!form.ShowFlag());
    QCOMPARE(FilesBelow(user),
             QStringList({u"Data"_s, u"Data/Base"_s, u"Data/Base/All.bcdb"_s, u"Data/Projects"_s, u"Data/Temp_badge"_s,
                          u"Data/Temp_badge/Z-Custom"_s, u"Data/Temp_comp"_s, u"Data/Temp_comp/Z-Custom"_s, u"Data/Temp_pers"_s,
                          u"Data/Temp_pers/Z-Custom"_s, u"Data/Temp_pers/Z-Custom/7.prgi"_s, u"Data/Templates"_s,
                          u"Data/Templates/Z-Custom"_s, u"Data/Templates/Z-Custom/Vertical"_s}));
    QCOMPARE(settings.readInteger(u"Base/Company"_s, -1), 0);
    QCOMPARE(settings.readInteger(u"Base/Person"_s, -1), 1);
    QCOMPARE(settings.readInteger(u"Base/Private"_s, -1), 0);
    QCOMPARE(settings.readInteger(u"Base/BaseIndex"_s, -1), 3);
}

void TestFirstStart::secondStartCopiesNothing_data()
{
    QTest::addColumn<QString>("present");
    QTest::newRow("after a first start") << QString();
    QTest::newRow("only one of the six folders") << QStringLiteral("Data/Projects");
    QTest::newRow("only own badge templates") << QStringLiteral("Data/Temp_badge/Z-Custom");
}

void TestFirstStart::secondStartCopiesNothing()
{
    QFETCH(QString, present);
    QTemporaryDir dir;
    const QString program = dir.filePath(u"program/"_s);
    const QString user = dir.filePath(u"home/Vellumo/"_s);
    MakeProgramFolder(program, true);
    AppSettings settings(dir.filePath(u"settings.ini"_s));
    if (present.isEmpty()) {
        TFirstStartForm first(program, user, settings);
        QVERIFY(first.FirstStart());
    } else {
        QVERIFY(QDir().mkpath(user + present));
    }
    const QStringList before = FilesBelow(user);
    Write(program + u"Data/Projects/new.prgi"_s, "n");
    TFirstStartForm second(program, user, settings);
    QVERIFY(!second.FirstStart());
    QVERIFY(!second.ShowFlag());
    QCOMPARE(FilesBelow(user), before);
}

void TestFirstStart::interruptedCopyIsMadeAgain()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(u"program/"_s);
    const QString user = dir.filePath(u"home/Vellumo/"_s);
    MakeProgramFolder(program, false);
    // What a start killed half-way leaves: a partial copy aside, none of the six folders in place.
    Write(user + u".firststart/Data/Base/half.bcdb"_s, "half");
    Write(user + u"Keywords.dat"_s, "k");
    AppSettings settings(dir.filePath(u"settings.ini"_s));
    QVERIFY(FirstStart::IsFirstStart(user));
    QVERIFY(FirstStart::SetUp(program, user, settings));
    QVERIFY(!QFileInfo::exists(user + u".firststart"_s));
    QVERIFY(!QFileInfo::exists(user + u"Data/Base/half.bcdb"_s));
    QVERIFY(QFileInfo::exists(user + u"Data/Base/All.bcdb"_s));
    QVERIFY(QFileInfo::exists(user + u"Keywords.dat"_s));
    // Into a "Data" folder the user has already, folder by folder.
    QTemporaryDir other;
    const QString user2 = other.filePath(u"Vellumo/"_s);
    Write(user2 + u"Data/Keywords.dat"_s, "k");
    QVERIFY(FirstStart::SetUp(program, user2, settings));
    QVERIFY(QFileInfo::exists(user2 + u"Data/Keywords.dat"_s));
    QVERIFY(QFileInfo::exists(user2 + u"Data/Temp_pers/Z-Custom/7.prgi"_s));
    QVERIFY(QFileInfo(user2 + u"Data/Projects"_s).isDir());
}

void TestFirstStart::contactFilesConvertedWithProgress()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(u"program/"_s);
    const QString user = dir.filePath(u"home/Vellumo/"_s);
    MakeProgramFolder(program, true);
    // A working copy the user has already is kept.
    Write(user + u"Data/Temp/MyTemp.prgi"_s, "mine");
    AppSettings settings(dir.filePath(u"settings.ini"_s));
    TFirstStartForm form(program, user, settings);
    QVERIFY(form.FirstStart());
    QVERIFY(form.ShowFlag());
    form.FormActivate();
    QCOMPARE(form.Progress()->maximum(), 1);
    QCOMPARE(form.Progress()->value(), 1);
    QVERIFY(form.CloseTimer()->isActive());
    QCOMPARE(form.CloseTimer()->interval(), 1000);

    const QString converted = user + u"Data/Base/Private/old.bcdb"_s;
    QVERIFY(QFileInfo::exists(user + u"Data/Base/Private/old.vdf"_s));
    QVERIFY(!QFileInfo::exists(user + u"Data/Base/Private/upper.bcdb"_s));
    TProjectFile file;
    file.SetFileName(converted);
    file.OpenFile(true);
    const TElementDocXML *root = file.GetRoot();
    QVERIFY(root);
    QCOMPARE(root->Name, QStringLiteral("DataBase"));
    const TElementDocXML *item1 = file.GetElementXML(u"Item1"_s, root);
    const TElementDocXML *item2 = file.GetElementXML(u"Item2"_s, root);
    QVERIFY(item1 && item2);
    QCOMPARE(file.ReadString(item1, u"Company"_s, QString()), QStringLiteral("Рога"));
    QCOMPARE(file.ReadString(item1, u"Person"_s, QString()), QStringLiteral("Ivan"));
    QCOMPARE(file.ReadString(item2, u"Company"_s, QString()), QStringLiteral("B"));
    file.CloseFile();

    auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QCOMPARE(bytes(user + u"Data/Blank/MyTemp.prgi"_s), QByteArray("blank"));
    QCOMPARE(bytes(user + u"Data/Temp/MyTemp.prgi"_s), QByteArray("mine"));

    // The timer closes the form with OK.
    form.open();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 5000);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestFirstStart::fontsAddedUnlessInstalled()
{
    const QString shipped = ProgramFolders::programFolder() + u"Fonts/"_s;
    QTemporaryDir dir;
    const QString fonts = dir.filePath(u"Fonts/"_s);
    QVERIFY(QDir().mkpath(fonts));
    // Known names whose faces are (said to be) installed or not, and a name not in the table.
    QVERIFY(QFile::copy(shipped + u"LiberationSansNarrow-Regular.ttf"_s, fonts + u"Arial Narrow.ttf"_s));
    QVERIFY(QFile::copy(shipped + u"PTF55F.ttf"_s, fonts + u"PT Serif Caption.ttf"_s));
    QVERIFY(QFile::copy(shipped + u"Comfortaa-Regular.ttf"_s, fonts + u"Comfortaa-Regular.ttf"_s));
    QVERIFY(QFile::copy(shipped + u"BebasNeue-Regular.otf"_s, fonts + u"BebasNeue-Regular.otf"_s));
    QStringList asked;
    TProgramFonts programFonts;
    const QStringList added = programFonts.Add(fonts, [&asked](const QString &face) {
        asked << face;
        // Everything counts as installed except the caption face.
        return face.compare(QStringLiteral("pt serif caption"), Qt::CaseInsensitive) != 0;
    });
    QCOMPARE(asked, QStringList({u"Arial Narrow"_s, u"PT Serif Caption"_s}));
    // .ttf files first, then .otf; the file not in the table is added whatever is installed.
    QCOMPARE(added, QStringList({fonts + u"Comfortaa-Regular.ttf"_s, fonts + u"PT Serif Caption.ttf"_s,
                                 fonts + u"BebasNeue-Regular.otf"_s}));
    QCOMPARE(programFonts.Added(), added);
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Comfortaa")));
    programFonts.RemoveAll();
    QVERIFY(programFonts.Added().isEmpty());
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Comfortaa")));

    QCOMPARE(TProgramFonts::KnownFace(u"NeSkid.ttf"_s), QStringLiteral("NeSkid (Comica BD) ID120055769"));
    QCOMPARE(TProgramFonts::KnownFace(u"neskid.ttf"_s), QStringLiteral("none"));
}

void TestFirstStart::faceNamesResolveToShippedFamilies_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("family");
    QTest::newRow("Arial") << u"Arial"_s << u"Liberation Sans"_s;
    QTest::newRow("Times New Roman") << u"Times New Roman"_s << u"Liberation Serif"_s;
    QTest::newRow("Courier New") << u"Courier New"_s << u"Liberation Mono"_s;
    QTest::newRow("Arial Narrow") << u"Arial Narrow"_s << u"Liberation Sans Narrow"_s;
}

void TestFirstStart::faceNamesResolveToShippedFamilies()
{
    QFETCH(QString, face);
    QFETCH(QString, family);
    TProgramFonts fonts;
    fonts.SetUp(ProgramFolders::programFolder());
    QVERIFY(fonts.Added().contains(ProgramFolders::programFolder() + u"Fonts/LiberationSansNarrow-Regular.ttf"_s));
    QVERIFY(fonts.Added().contains(ProgramFolders::programFolder() + u"Fonts/Comfortaa-Regular.ttf"_s));
    // Qt keeps substitutes in lower case.
    QCOMPARE(QFont::substitutes(face).join(u'|').toLower(), family.toLower());
    QCOMPARE(QFontInfo(QFont(face)).family(), family);
}

namespace {

// A card whose only free text is set in a shipped family no system has, the last one the program adds.
void WriteShippedFontCard(const QString &path)
{
    TProjectFile file;
    file.SetFileName(path);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML(u"DataBase"_s);
    TElementDocXML *back = file.AddElementXML(u"Back"_s, root);
    file.WriteString(back, u"Kind"_s, u"Solid"_s);
    file.WriteString(back, u"Color"_s, u"clWhite"_s);
    TElementDocXML *text = file.AddElementXML(u"21"_s, root);
    file.WriteString(text, u"Text"_s, u"Miama Nueva"_s);
    file.WriteString(text, u"Font_name"_s, u"Miama Nueva"_s);
    file.WriteInteger(text, u"Size"_s, 600);
    file.WriteInteger(text, u"PosX"_s, 20);
    file.WriteInteger(text, u"PosY"_s, 20);
    file.FlushXML();
    file.CloseFile();
}

// The free text's picture of the card, read as the program reads it.
QImage ShippedFontText(const QString &path)
{
    TCardDocument doc;
    if (!LoadProjectFile(path, doc).ok)
        return {};
    const auto *text = dynamic_cast<const TTextLayer *>(doc.Imaga().Layers().FindByTag(21));
    return text ? text->Bitmap() : QImage();
}

} // namespace

void TestFirstStart::cardReadWhileFontsAreAddedWaitsForThem()
{
    QTemporaryDir dir;
    const QString card = dir.filePath(u"card.prgi"_s);
    WriteShippedFontCard(card);
    QVERIFY(!QFontDatabase::families().contains(u"Miama Nueva"_s));
    const QImage fallback = ShippedFontText(card);

    QImage set;
    {
        TProgramFonts fonts;
        fonts.SetUp(ProgramFolders::programFolder());
        set = ShippedFontText(card);
    }
    QVERIFY(!set.isNull());
    // Without the shipped font the text falls back to another face: the comparison below can tell.
    QVERIFY(fallback != set);

    // A program folder whose fonts are added slowly: a known face first, whose check takes 300 ms, then
    // the card's family.
    const QString program = dir.filePath(u"program/"_s);
    QVERIFY(QDir().mkpath(program + u"Fonts"_s));
    const QString shipped = ProgramFolders::programFolder() + u"Fonts/"_s;
    QVERIFY(QFile::copy(shipped + u"LiberationSansNarrow-Regular.ttf"_s, program + u"Fonts/Arial Narrow.ttf"_s));
    QVERIFY(QFile::copy(shipped + u"miama.otf"_s, program + u"Fonts/miama.otf"_s));
    TProgramFonts fonts;
    // The card is read at once, while the fonts are still being added on their thread.
    fonts.SetUpInBackground(program, [](const QString &) {
        QThread::msleep(300);
        return false;
    });
    const QImage whileAdding = ShippedFontText(card);
    QCOMPARE(whileAdding, set);
    TProgramFonts::WaitForSetUp();
    QCOMPARE(fonts.Added(), QStringList({program + u"Fonts/Arial Narrow.ttf"_s, program + u"Fonts/miama.otf"_s}));
    QCOMPARE(QFontInfo(QFont(u"Arial"_s)).family(), u"Liberation Sans"_s);
}

void TestFirstStart::folderOfFontsDrawsAsTheFilesOneByOne()
{
    QTemporaryDir dir;
    const QString card = dir.filePath(u"card.prgi"_s);
    WriteShippedFontCard(card);
    const QString shipped = ProgramFolders::programFolder() + u"Fonts/"_s;

    QImage oneByOne;
    {
        TProgramFonts fonts;
        QVERIFY(fonts.Add(shipped).contains(shipped + u"miama.otf"_s));
        oneByOne = ShippedFontText(card);
    }
    QVERIFY(!QFontDatabase::families().contains(u"Miama Nueva"_s));

    TProgramFonts fonts;
    QVERIFY(fonts.AddFolder(shipped));
    QVERIFY(fonts.Added().contains(shipped + u"miama.otf"_s));
    QVERIFY(fonts.Added().contains(shipped + u"LiberationSans-Regular.ttf"_s));
    QVERIFY(QFontDatabase::families().contains(u"Miama Nueva"_s));
    QCOMPARE(ShippedFontText(card), oneByOne);

    // An application font coming and going resets Qt's font database: the folder's fonts stay.
    {
        const QString other = dir.filePath(u"other/"_s);
        QVERIFY(QDir().mkpath(other));
        QVERIFY(QFile::copy(shipped + u"Comfortaa-Regular.ttf"_s, other + u"Comfortaa-Regular.ttf"_s));
        TProgramFonts more;
        QCOMPARE(more.Add(other).size(), 1);
    }
    QVERIFY(QFontDatabase::families().contains(u"Miama Nueva"_s));
    QCOMPARE(ShippedFontText(card), oneByOne);

    // A second folder is not taken; the files of the table of known files are added one by one.
    QVERIFY(!fonts.AddFolder(shipped));
    const QString known = dir.filePath(u"known/"_s);
    QVERIFY(QDir().mkpath(known));
    QVERIFY(QFile::copy(shipped + u"LiberationSansNarrow-Regular.ttf"_s, known + u"Arial Narrow.ttf"_s));
    TProgramFonts other;
    QVERIFY(!other.AddFolder(known));

    fonts.RemoveAll();
    QVERIFY(fonts.Added().isEmpty());
    QVERIFY(!QFontDatabase::families().contains(u"Miama Nueva"_s));
}

// The first start offers every language, with the English file preselected on a system whose locale is not
// Russian; the locale is handed in, so the machine's own one plays no part.
void TestFirstStart::languageOfferedForTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("preselected");
    const QStringList both{u"Deutsch.ini"_s, u"English.ini"_s};
    QTest::newRow("ru_RU: built-in Russian") << u"ru_RU"_s << both << QString();
    QTest::newRow("ru_UA: built-in Russian") << u"ru_UA"_s << both << QString();
    QTest::newRow("en_US: English") << u"en_US"_s << both << u"English.ini"_s;
    QTest::newRow("en_GB: English") << u"en_GB"_s << both << u"English.ini"_s;
    QTest::newRow("de_DE: English") << u"de_DE"_s << both << u"English.ini"_s;
    QTest::newRow("uk_UA: English") << u"uk_UA"_s << both << u"English.ini"_s;
    QTest::newRow("C: English") << u"C"_s << both << u"English.ini"_s;
    QTest::newRow("de_DE without an English file: built-in")
        << u"de_DE"_s << QStringList{u"Deutsch.ini"_s} << QString();
}

void TestFirstStart::languageOfferedForTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, files);
    QFETCH(QString, preselected);
    QTemporaryDir dir;
    const QString program = dir.filePath(u"program/"_s);
    for (const QString &file : files)
        Write(program + u"Lang/"_s + file, "[Form1]\r\n");
    TFirstLanguageForm form(program, QLocale(locale));
    QComboBox *languages = form.Languages();
    QCOMPARE(languages->count(), files.size() + 1);
    QCOMPARE(languages->itemText(0), u"Русский (встроенный)"_s);
    QCOMPARE(form.ChosenFile(), preselected);
    QCOMPARE(TFirstLanguageForm::PreselectedFile(files, QLocale(locale)), preselected);
    // The user's choice is what counts.
    languages->setCurrentIndex(0);
    QCOMPARE(form.ChosenFile(), QString());
    languages->setCurrentIndex(languages->findText(u"Deutsch"_s));
    QCOMPARE(form.ChosenFile(), u"Deutsch.ini"_s);
}

QTEST_MAIN(TestFirstStart)
#include "test_firststart.moc"
