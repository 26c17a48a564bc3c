// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/captions.h"
#include "i18n/language.h"
#include "i18n/languagefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Builds a language from text in memory, so most rows need no file on disk. The result is shared
// because the installed language is held by shared pointer.
std::shared_ptr<const TLanguage> LanguageOf(const QString &text)
{
    return std::make_shared<const TLanguage>(TLanguageFile::fromText(text));
}

// Installs a language for the length of a test and puts the built-in texts back afterwards.
struct Installed
{
    explicit Installed(std::shared_ptr<const TLanguage> language) { InstallLanguage(std::move(language)); }
    // The destructor also runs when a failed comparison leaves the test early, so one failing row
    // does not carry its language into the next. It goes back to the built-in texts, not to a
    // language installed earlier.
    ~Installed() { InstallLanguage(nullptr); }
};

// Looks for one character from U+0400 to U+04FF. The expression is static, so it is built once for
// the many texts checked with it.
bool HasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

} // namespace

// The installed language is shared by the whole process. Each test that installs one also removes
// it, since other tests compare against the built-in texts and would otherwise depend on the order
// of running.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programTexts_data();
    void programTexts();
    void windowTexts_data();
    void windowTexts();
    void memoLines_data();
    void memoLines();
    void missingFileKeepsEveryBuiltInText();
    void encodings_data();
    void encodings();
    void oversizedFileIsNotRead();
    void settingsNameOnlyNamesAFileOfTheFolder_data();
    void settingsNameOnlyNamesAFileOfTheFolder();
    void localeFromFileName_data();
    void localeFromFileName();
    void englishCoversEveryText();
};

// Each row gives the text of a language file, a caption number and the text the program should
// show. The numbers travel as int because that is the column's type.
void TestLanguage::programTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    const int save = int(TCaption::MSG_SAVE_PROJECT);
    const int notFound = int(TCaption::MSG_FILE_NOT_FOUND);
    // Program texts get "\r\n" for a bar, while the window texts further down get "\n".
    QTest::newRow("a bar between two words gives two lines")
        << "[Version500]\nMSG_SAVE_PROJECT=Save|now" << save << "Save\r\nnow";
    QTest::newRow("blanks only keep the built-in text")
        << "[Version500]\nMSG_FILE_NOT_FOUND=    " << notFound << "Файл не найден.";
    QTest::newRow("an empty value keeps the built-in text")
        << "[Version500]\nMSG_FILE_NOT_FOUND=" << notFound << "Файл не найден.";
    // The bars stand for line breaks, and nothing remains once those are trimmed, so the value
    // counts as empty.
    QTest::newRow("bars alone keep the built-in text")
        << "[Version500]\nMSG_FILE_NOT_FOUND=||" << notFound << "Файл не найден.";
    QTest::newRow("a missing key keeps the built-in text")
        << "[Version500]\nMSG_DEL_LAYER=Delete?" << notFound << "Файл не найден.";
    // The key exists, but under Version900. A lookup that ignored the section would return "Gone."
    // here.
    QTest::newRow("a key in another section is not read")
        << "[Version900]\nMSG_FILE_NOT_FOUND=Gone." << notFound << "Файл не найден.";
    QTest::newRow("section and key in other letter case")
        << "[VERSION500]\nmsg_file_not_found=Gone." << notFound << "Gone.";
    QTest::newRow("a line break at the end is trimmed")
        << "[Version500]\nMSG_SAVE_PROJECT=Save?|" << save << "Save?";
    // Letter case does not tell keys apart, so the second line is a duplicate and not a key of its
    // own.
    QTest::newRow("the first of two equal keys wins")
        << "[Version500]\nMSG_SAVE_PROJECT=First\nmsg_save_project=Second" << save << "First";
    // The third header differs from the first only in case, and its key is still found although
    // another section stands between them.
    QTest::newRow("a section written twice is one") << "[Version500]\nMSG_DEL_LAYER=x\n[Version900]\nDEF_"
                                                       "PROJ_NAME=y\n[version500]\nMSG_SAVE_PROJECT=Save?"
                                                    << save << "Save?";
    QTest::newRow("quotes around a value are dropped")
        << "[Version500]\nMSG_SAVE_PROJECT=\"Save?\"" << save << "Save?";
    QTest::newRow("comment lines are skipped")
        << "[Version500]\n;MSG_SAVE_PROJECT=No\nMSG_SAVE_PROJECT=Yes" << save << "Yes";
    // The blanks in the file do not count: "  Delete  " is trimmed to "Delete", then exactly one
    // blank is added so that a name can follow.
    QTest::newRow("a blank is appended to the delete question")
        << "[Version500]\nMSG_DEL_GENERAL=  Delete  " << int(TCaption::MSG_DEL_GENERAL) << "Delete ";
    QTest::newRow("a blank is appended to the found company")
        << "[Version500]\nMSG_COMPANY_FOUND1=Found" << int(TCaption::MSG_COMPANY_FOUND1) << "Found ";
    // This text follows a name, so its blank goes in front. The file's author cannot supply it, as
    // outer blanks are trimmed.
    QTest::newRow("a blank is put in front of the company question")
        << "[Version500]\nMSG_COMPANY_FOUND2=Open?" << int(TCaption::MSG_COMPANY_FOUND2) << " Open?";
    QTest::newRow("a blank is appended to the found person")
        << "[Version500]\nMSG_SPEC_FOUND1=Found" << int(TCaption::MSG_SPEC_FOUND1) << "Found ";
    QTest::newRow("a blank is put in front of the person question")
        << "[Version500]\nMSG_SPEC_FOUND2=Open?" << int(TCaption::MSG_SPEC_FOUND2) << " Open?";
    // The value is blank, so the built-in text is used. It already ends with its own blank, and a
    // second one must not be added.
    QTest::newRow("the built-in delete question keeps one blank")
        << "[Version500]\nMSG_DEL_GENERAL= " << int(TCaption::MSG_DEL_GENERAL)
        << "Вы действительно хотите удалить ";
    QTest::newRow("the modified mark keeps the blank that joins it")
        << "[Version900]\nCAPTION_MODIFIED=(modified)" << int(TCaption::CAPTION_MODIFIED) << " (modified)";
    QTest::newRow("other keys lose their blanks")
        << "[Version500]\nMSG_DEL_LAYER=  Delete?  " << int(TCaption::MSG_DEL_LAYER) << "Delete?";
}

// Checks each text twice: directly on the language object, and through the global lookup once the
// language is installed.
void TestLanguage::programTexts()
{
    QFETCH(QString, file);
    QFETCH(int, id);
    QFETCH(QString, expected);
    const auto language = LanguageOf(file);
    QCOMPARE(language->text(TCaption(id)), expected);
    Installed installed(language);
    QCOMPARE(Tr(TCaption(id)), expected);
}

// Rows name a window, a component and a property, which together make the key. They show which
// sections a window reads and which value wins when several hold the key.
void TestLanguage::windowTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the window's own section renames an action")
        << "[Form1]\nForm1.actNewCard.Caption=New card"
        << "Form1"
        << "actNewCard"
        << "Caption"
        << "New card";
    QTest::newRow("section and key in other letter case") << "[FORM1]\nform1.ACTNEWCARD.caption=New card"
                                                          << "Form1"
                                                          << "actNewCard"
                                                          << "Caption"
                                                          << "New card";
    QTest::newRow("a version section of the main window") << "[VERSION600]\nForm1.actOpen.Caption=Open"
                                                          << "Form1"
                                                          << "actOpen"
                                                          << "Caption"
                                                          << "Open";
    // Across sections the later value wins, unlike two equal keys inside one section, where the
    // first one counts.
    QTest::newRow("the later section wins")
        << "[Form1]\nForm1.actOpen.Caption=Own\n[VERSION900]\nForm1.actOpen.Caption=Later"
        << "Form1"
        << "actOpen"
        << "Caption"
        << "Later";
    // An empty value does not override, so the search result from the window's own section stays
    // "Own".
    QTest::newRow("an empty later value leaves the earlier one")
        << "[Form1]\nForm1.actOpen.Caption=Own\n[VERSION900]\nForm1.actOpen.Caption="
        << "Form1"
        << "actOpen"
        << "Caption"
        << "Own";
    // VERSION600 serves the main window in a row above, yet the start window ignores it and keeps
    // its built-in text. The next row shows that VERSION900 is read.
    QTest::newRow("the start window reads the last version only")
        << "[VERSION600]\nStartForm.btnOpen.Caption=Open"
        << "StartForm"
        << "btnOpen"
        << "Caption"
        << "Открыть визитку";
    QTest::newRow("the start window's version section") << "[VERSION900]\nStartForm.btnOpen.Caption=Open"
                                                        << "StartForm"
                                                        << "btnOpen"
                                                        << "Caption"
                                                        << "Open";
    QTest::newRow("the error report reads no version section")
        << "[VERSION900]\nExceptionForm.btnClose.Caption=Close"
        << "ExceptionForm"
        << "btnClose"
        << "Caption"
        << "Закрыть";
    QTest::newRow("another window's section is not read") << "[StartForm]\nForm1.actOpen.Caption=Open"
                                                          << "Form1"
                                                          << "actOpen"
                                                          << "Caption"
                                                          << "Открыть проект";
    // The doubled bar gives a single line break and the outer blanks go, so " Open||a card|made
    // earlier " comes out as three lines without an empty one.
    QTest::newRow("bars become line breaks")
        << "[StartForm]\nStartForm.btnOpen.Hint= Open||a card|made earlier "
        << "StartForm"
        << "btnOpen"
        << "Hint"
        << "Open\na card\nmade earlier";
    QTest::newRow("blanks keep the built-in text") << "[StartForm]\nStartForm.btnOpen.Hint=   "
                                                   << "StartForm"
                                                   << "btnOpen"
                                                   << "Hint"
                                                   << "Открытие ранее созданной визитки";
    // An empty component means the window itself, so the key has two parts, "StartForm.Caption".
    // Its bar is kept and does not become a line break.
    QTest::newRow("the window's caption is taken as written") << "[StartForm]\nStartForm.Caption=Start|here"
                                                              << "StartForm"
                                                              << ""
                                                              << "Caption"
                                                              << "Start|here";
    // A key needs no built-in counterpart to be found; here the value comes from the file alone.
    QTest::newRow("a text the table does not have") << "[Form1]\nForm1.cmbKinds.items[1]=Badge"
                                                    << "Form1"
                                                    << "cmbKinds"
                                                    << "items[1]"
                                                    << "Badge";
}

void TestLanguage::windowTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, window);
    QFETCH(QString, component);
    QFETCH(QString, property);
    QFETCH(QString, expected);
    Installed installed(LanguageOf(file));
    // The lookup may return nothing. The marker turns that into a readable mismatch instead of
    // reading an empty optional.
    QCOMPARE(WindowText(window, component, property).value_or(QStringLiteral("<none>")), expected);
}

void TestLanguage::memoLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("expected");

    // The word "fsdef" as a value means that the line keeps its present text.
    QTest::newRow("fsdef keeps the line") << "[Form1]\nForm1.memo.lines[2]=fsdef" << false << "";
    QTest::newRow("a missing key keeps the line") << "[Form1]\nForm1.memo.lines[1]=Other" << false << "";
    // Here an empty value is a real replacement. For captions an empty value falls back to the
    // built-in text instead.
    QTest::newRow("an empty key empties the line") << "[Form1]\nForm1.memo.lines[2]=" << true << "";
    QTest::newRow("blanks empty the line") << "[Form1]\nForm1.memo.lines[2]=   " << true << "";
    QTest::newRow("a value replaces the line") << "[Form1]\nForm1.memo.lines[2]=Third" << true << "Third";
    // "fsdef" in a later section does not cancel an earlier replacement; it is passed over, so
    // "Third" remains.
    QTest::newRow("a later fsdef keeps the earlier value")
        << "[Form1]\nForm1.memo.lines[2]=Third\n[VERSION800]\nForm1.memo.lines[2]=fsdef" << true << "Third";
}

void TestLanguage::memoLines()
{
    QFETCH(QString, file);
    QFETCH(bool, replaced);
    QFETCH(QString, expected);
    Installed installed(LanguageOf(file));
    const std::optional<QString> line = WindowLine(u"Form1", u"memo", 2);
    QCOMPARE(line.has_value(), replaced);
    // The optional may be read only when it holds a value, so rows that keep the line end with the
    // check above.
    if (replaced)
        QCOMPARE(*line, expected);
}

// With no language file, loading and installing both report failure, nothing is installed, the
// locale is Russian, and each lookup must return its table text unchanged.
void TestLanguage::missingFileKeepsEveryBuiltInText()
{
    QTemporaryDir dir;
    QVERIFY(!TLanguage::fromFile(dir.filePath(QStringLiteral("Lang/English.ini"))));
    // The program folder is passed with a slash at its end, as the other calls in this test class
    // do.
    QVERIFY(!InstallLanguageFile(dir.path() + u'/', QStringLiteral("English.ini")));
    QVERIFY(!InstalledLanguage());
    QCOMPARE(InstalledLocale().language(), QLocale::Russian);
    // Caption numbers run from 0 without gaps up to the count, so a plain loop with a cast reaches
    // each of them.
    for (int i = 0; i < ProgramCaptionCount(); ++i)
        QCOMPARE(Tr(TCaption(i)), BuiltInText(TCaption(i)));
    // The blanks of the joined texts are those written in the table.
    QCOMPARE(Tr(TCaption::MSG_COMPANY_FOUND2), QStringLiteral(" Открыть данные компании?"));
    for (const TCaptionEntry &row : AllCaptions()) {
        // The Version sections hold program texts, whose keys are not built from window, component
        // and property.
        if (row.section.startsWith(QStringLiteral("Version")))
            continue;
        // "Form1.mnuFile.Caption" splits into window, component and property. "StartForm.Caption"
        // has only two parts and is looked up with an empty component, which means the window
        // itself.
        const QStringList parts = row.key.split(u'.');
        QVERIFY(parts.size() == 2 || parts.size() == 3);
        const QString component = parts.size() == 3 ? parts.at(1) : QString();
        QCOMPARE(WindowText(parts.first(), component, parts.last()), std::optional<QString>(row.text));
    }
}

// The same text is stored in three encodings. It contains Cyrillic letters, so a wrong decoding
// changes the result; plain ASCII would hide a mix-up between UTF-8 and a single-byte encoding.
void TestLanguage::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("[Version500]\r\nMSG_SAVE_PROJECT=Сохранить?\r\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QByteArray utf16("\xFF\xFE");
    // The bytes are written low half first to match the mark FF FE, whatever the byte order of the
    // machine. The letter U+0421, for example, is stored as 21 04.
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QTest::newRow("UTF-16 with a byte-order mark") << utf16;
}

// Goes through a real file, since the encoding is decided while bytes are loaded; the in-memory
// helper starts from decoded text and would skip that step.
void TestLanguage::encodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Custom.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const auto language = TLanguage::fromFile(file.fileName());
    QVERIFY(language);
    QCOMPARE(language->text(TCaption::MSG_SAVE_PROJECT), QStringLiteral("Сохранить?"));
}

// A file above the size limit is refused as a whole, by the parser's loader and by the language
// built on it. The valid first lines are not used.
void TestLanguage::oversizedFileIsNotRead()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("English.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Version500]\nMSG_SAVE_PROJECT=Save?\n");
    // The filler alone has the size of the limit, so the 36 bytes written before it push the file
    // over. It consists of semicolons, which form a comment line, so size is the only reason to
    // refuse the file.
    file.write(QByteArray(TLanguageFile::kMaxBytes, ';'));
    file.close();
    QVERIFY(!TLanguageFile::load(file.fileName()));
    QVERIFY(!TLanguage::fromFile(file.fileName()));
}

// The rows pair a name from the settings with whether it may be used. Path parts, other extensions
// and an empty name are refused.
void TestLanguage::settingsNameOnlyNamesAFileOfTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("a file of the folder") << "English.ini" << true;
    QTest::newRow("another letter case of the extension") << "Other.INI" << true;
    QTest::newRow("no such file") << "German.ini" << false;
    QTest::newRow("empty: the built-in texts") << "" << false;
    QTest::newRow("a path out of the folder") << "../Outside.ini" << false;
    QTest::newRow("a backslash path") << "..\\Outside.ini" << false;
    QTest::newRow("not a language file") << "notes.txt" << false;
}

void TestLanguage::settingsNameOnlyNamesAFileOfTheFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QTemporaryDir dir;
    const QString program = dir.path() + u'/';
    QVERIFY(QDir(program).mkpath(QStringLiteral("Lang")));
    // Outside.ini is really created next to the Lang folder, so the rows with a path fail because
    // of the name's form and not because the file is absent.
    for (const char *file : {"Lang/English.ini", "Lang/Other.INI", "Outside.ini", "Lang/notes.txt"}) {
        QFile f(program + QString::fromLatin1(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Version500]\nMSG_SAVE_PROJECT=Save?\n");
    }
    // The list is sorted, accepts the extension in either case and leaves out notes.txt and the
    // file outside the folder.
    QCOMPARE(LanguageFileNames(program),
             (QStringList{QStringLiteral("English.ini"), QStringLiteral("Other.INI")}));
    // A refused or unknown name gives an empty path. The install call must agree with that answer.
    QCOMPARE(LanguageFilePath(program, name).isEmpty(), !found);
    QCOMPARE(InstallLanguageFile(program, name), found);
    // For a refused name the text must still be the built-in one, so a failed install leaves no
    // trace.
    QCOMPARE(Tr(TCaption::MSG_SAVE_PROJECT),
             found ? QStringLiteral("Save?") : QStringLiteral("Сохранить текущий проект?"));
    // Later rows and tests expect to start from the built-in texts.
    InstallLanguage(nullptr);
}

// The locale is taken from the file's name without its extension, regardless of letter case. A
// name that is no known language gives English.
void TestLanguage::localeFromFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("language");
    QTest::newRow("English") << "English.ini" << int(QLocale::English);
    QTest::newRow("German") << "German.ini" << int(QLocale::German);
    QTest::newRow("Czech, lower case") << "czech.ini" << int(QLocale::Czech);
    QTest::newRow("Russian") << "Russian.ini" << int(QLocale::Russian);
    QTest::newRow("a custom file is English") << "Custom.ini" << int(QLocale::English);
}

void TestLanguage::localeFromFileName()
{
    QFETCH(QString, name);
    QFETCH(int, language);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file stays empty on purpose. It still loads as a language, which shows that the locale
    // depends on the name and not on the contents.
    file.close();
    const auto loaded = TLanguage::fromFile(file.fileName());
    QVERIFY(loaded);
    QCOMPARE(int(loaded->locale().language()), language);
}

// Compares the shipped English file with the whole caption table, then checks the texts again as
// the program would show them.
void TestLanguage::englishCoversEveryText()
{
    const QString path = QStringLiteral(VELLUMO_DATA_DIR "/Lang/English.ini");
    const auto language = TLanguage::fromFile(path);
    QVERIFY2(language, qPrintable(path));
    const TLanguageFile &file = language->file();
    // Matches "%1"-style numbers and "%s". Only their count is compared, so a translation may put
    // them in a different order.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|s)"));
    for (const TCaptionEntry &row : AllCaptions()) {
        const QString where = QStringLiteral("[%1] %2").arg(row.section, row.key);
        // The value is read from the file itself. The language object would fill a gap with the
        // built-in text and hide that the key is missing.
        const std::optional<QString> value = file.value(row.section, row.key);
        QVERIFY2(value, qPrintable(where + QStringLiteral(" is missing")));
        QVERIFY2(!value->trimmed().isEmpty(), qPrintable(where + QStringLiteral(" is empty")));
        QVERIFY2(!HasCyrillic(*value), qPrintable(where + QStringLiteral(" is not translated")));
        // The numbers and names the program fills in stay in the translation.
        QCOMPARE(value->count(placeholder), row.text.count(placeholder));
    }
    // The second pass includes the fallback: a key that the program does not pick up from the file
    // would show its Russian text and be caught here.
    Installed installed(language);
    for (int i = 0; i < ProgramCaptionCount(); ++i)
        QVERIFY2(!HasCyrillic(Tr(TCaption(i))), qPrintable(CaptionKey(TCaption(i))));
    QCOMPARE(Tr(TCaption::MSG_SAVE_PROJECT), QStringLiteral("Save the current project?"));
    QCOMPARE(WindowText(u"Form1", u"actNewCard", u"Caption"),
             std::optional<QString>(QStringLiteral("New card")));
}

// These tests need no windows or fonts, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
