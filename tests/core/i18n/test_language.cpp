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

// Parses a language straight from text, so the tests of lookup rules need no file on disk.
std::shared_ptr<const TLanguage> LanguageOf(const QString &text)
{
    return std::make_shared<const TLanguage>(TLanguageFile::fromText(text));
}

// Installs a language for the length of a test and puts the built-in texts back afterwards.
struct Installed
{
    // The installed language is shared by the whole program and is what Tr, WindowText and
    // WindowLine read, so a test has to install it before calling them.
    explicit Installed(std::shared_ptr<const TLanguage> language) { InstallLanguage(std::move(language)); }
    // The destructor also runs when a failed check returns early, so the next test still starts
    // from the built-in texts. It installs none and does not bring back an earlier language, so
    // two of these objects must not overlap.
    ~Installed() { InstallLanguage(nullptr); }
};

// Finds characters from U+0400 to U+04FF, the block with the Russian letters. One such letter is
// enough to mark a text as not translated.
bool HasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every program-wide key of the language files with the section it is read from.
const struct
{
    // The expected section is written out here by hand and not taken from the caption table, so a
    // key moved in the table is noticed by everyFileKeyIsReadFromItsSection. The strings are plain
    // ASCII and are converted with fromLatin1.
    const char *section;
    const char *key;
} kFileKeys[] = {
    {"Version500", "CAPTION_IMAGE"},
    {"Version500", "CAPTION_SHAPE"},
    {"Version500", "CAPTION_LINE"},
    {"Version500", "CAPTION_TEXT"},
    {"Version500", "CAPTION_STATUS_BC"},
    {"Version500", "CAPTION_STATUS_CONTACT"},
    {"Version500", "CAPTION_STATUS_COMPANY"},
    {"Version500", "CAPTION_STATUS_BADGE"},
    {"Version500", "CAPTION_DEFAULT_TEXT"},
    {"Version500", "CAPTION_EXCEPTION"},
    {"Version500", "CAPTION_BOX_ANIMAL"},
    {"Version500", "CAPTION_BOX_PHOTO"},
    {"Version500", "CAPTION_BOX_AUTO"},
    {"Version500", "CAPTION_BOX_BEAUTY"},
    {"Version500", "CAPTION_BOX_COMPUTER"},
    {"Version500", "CAPTION_BOX_CUSTOM"},
    {"Version500", "CAPTION_BOX_FLOWER"},
    {"Version500", "CAPTION_BOX_FOOD"},
    {"Version500", "CAPTION_BOX_GOVERMENT"},
    {"Version500", "CAPTION_BOX_MEDICAL"},
    {"Version500", "CAPTION_BOX_TOURIZM"},
    {"Version500", "CAPTION_BOX_TECHNIK"},
    {"Version500", "CAPTION_BOX_EDUCATION"},
    {"Version500", "CAPTION_BOX_SPORT"},
    {"Version500", "CAPTION_BOX_MISC"},
    {"Version500", "CAPTION_BOX_CONSTRUCTION"},
    {"Version500", "CAPTION_BOX_REALTY"},
    {"Version500", "CAPTION_BOX_WITH_PHOTO"},
    {"Version500", "CAPTION_BOX_CUSTOM_TEMPLATES"},
    {"Version500", "CAPTION_BOX_SIMPLE"},
    {"Version500", "CAPTION_BOX_UNIVERSAL"},
    {"Version500", "CAPTION_BOX_PHOTO_AND_VIDEO"},
    {"Version500", "CAPTION_BOX_DOCTOR"},
    {"Version500", "CAPTION_BOX_LAWYER"},
    {"Version500", "CAPTION_BOX_PSYCHOLOGIST"},
    {"Version500", "CAPTION_BOX_THEMED"},
    {"Version500", "CAPTION_COMPANY"},
    {"Version500", "CAPTION_PERSON"},
    {"Version500", "CAPTION_SLOGAN"},
    {"Version500", "CAPTION_JOB"},
    {"Version500", "CAPTION_ADDRESS"},
    {"Version500", "CAPTION_PHONE"},
    {"Version500", "CAPTION_INFORMATION"},
    {"Version500", "CAPTION_SITE"},
    {"Version500", "CAPTION_CREATE_CARD"},
    {"Version500", "CAPTION_NEXT"},
    {"Version500", "ITEM_NEW_COMPANY"},
    {"Version500", "ITEM_NEW_PERSON"},
    {"Version500", "ITEM_NEW_SPEC"},
    {"Version500", "ITEM_NEW"},
    {"Version500", "MSG_DEL_LAYER"},
    {"Version500", "MSG_FILE_NOT_FOUND"},
    {"Version500", "MSG_SAVE_PROJECT"},
    {"Version500", "MSG_TO_MANY_LAYERS"},
    {"Version500", "MSG_DEL_PROJECT"},
    {"Version500", "MSG_DEL_IMAGE"},
    {"Version500", "MSG_VERTICAL_CARD"},
    {"Version500", "MSG_OBREZ"},
    {"Version500", "MSG_ENTER_COMPANY"},
    {"Version500", "MSG_ENTER_SPEC"},
    {"Version500", "MSG_ENTER_NAME"},
    {"Version500", "MSG_SAVE_CHANGES"},
    {"Version500", "MSG_DEL_COMPANY"},
    {"Version500", "MSG_DEL_PERSON"},
    {"Version500", "MSG_DEL_SPEC"},
    {"Version500", "MSG_DEL_GENERAL"},
    {"Version500", "MSG_COMPANY_FOUND1"},
    {"Version500", "MSG_COMPANY_FOUND2"},
    {"Version500", "MSG_SPEC_FOUND1"},
    {"Version500", "MSG_SPEC_FOUND2"},
    {"Version500", "MSG_NOT_FOUND"},
    {"Version600", "CAPTION_CLOSE"},
    {"Version600", "MSG_ERROR"},
    {"Version600", "MSG_ERROR1"},
    {"Version600", "MSG_ERROR_TITLE"},
    {"Version600", "MEASURE_MM"},
    {"Version600", "MEASURE_INCH"},
    {"Version600", "BUTTON_PP_SAVE"},
    {"Version600", "BUTTON_PP_PRINT"},
    {"Version600", "NEW_PAPER"},
    {"Version600", "MSG_NOT_CHECK_UPDATES"},
    {"Version600", "MSG_NONE_NEW_VERSION"},
    {"Version800", "MSG_SAVE_PROJECT_EXSIST"},
    {"Version800", "MSG_DEL_FIX_LAYER"},
    {"Version800", "PRINT_PAGE_ONE_ONE"},
    {"Version800", "PRINT_PAGE_ONE"},
    {"Version800", "PRINT_PAGE_TWO"},
    {"Version800", "MSG_DEL_TITLE"},
    {"Version800", "MSG_DEL_FRONT"},
    {"Version800", "MSG_DEL_REVERSE"},
    {"Version800", "MSG_PRINT_CRUSH_TITLE"},
    {"Version800", "MSG_PRINT_CRUSH"},
    {"Version900", "MSG_NOT_USER_PIC_FOUND"},
    {"Version900", "MSG_ERR_ADD_COUNT_CARD"},
    {"Version900", "MSG_ERR_ADD_CARD"},
    {"Version900", "MSG_ERR_NOT_PRINT_ALL_DEL"},
    {"Version900", "MSG_ERR_OPEN_BUT_USE"},
    {"Version900", "MSG_BIG_PIC_CANT_CREATE"},
    {"Version900", "MSG_ZEROSIZE"},
    {"Version900", "CAPTION_TMP_LBL1"},
    {"Version900", "CAPTION_TMP_LBL2"},
    {"Version900", "DEF_PROJ_NAME"},
    {"Version900", "MSG_NOT_CHANGE_ORIENT1"},
    {"Version900", "MSG_NOT_CHANGE_ORIENT2_V"},
    {"Version900", "MSG_NOT_CHANGE_ORIENT2_H"},
    {"Version900", "MSG_NOT_CHANGE_ORIENT3"},
    {"Version900", "CAPTION_ALL_IMAGES"},
    {"Version900", "CAPTION_OTHER_IMAGES"},
    {"Version900", "MSG_TEMLATE_GOODSAVE"},
    {"Version900", "CAPTION_MM"},
    {"Version900", "CAPTION_INCH"},
    {"Version900", "CAPTION_BOX_Baby"},
    {"Version900", "CAPTION_BOX_Entertainment"},
    {"Version900", "CAPTION_BOX_Clothing"},
    {"Version900", "CAPTION_BOX_DECOR"},
    {"Version900", "CAPTION_BOX_ICONS"},
    {"Version900", "CAPTION_BOX_Law"},
    {"Version900", "CAPTION_BOX_Finance"},
    {"Version900", "CAPTION_BOX_Design"},
    {"Version900", "CAPTION_TEMPLATES_COUNT1"},
    {"Version900", "CAPTION_TEMPLATES_COUNT2"},
    {"Version900", "MSG_BAD_IMAGE"},
    {"Version900", "MSG_CLEEN_RECENTLY"},
    {"Version900", "MSG_CHANGE_ORIENT_ALL_SIDE"},
    {"Version900", "CAPTION_NOT_FOUND_TEMPLATE"},
    {"Version900", "MESSAGE_IMPORT_FILE_NOT_LOAD"},
    {"Version900", "MESSAGE_NOT_IMPORT_SUPPORT"},
    {"Version900", "MESSAGE_NOT_IMPORT_FILE_SEL"},
    {"Version900", "MESSAGE_CLOSE_BD_IMPORT_PROGRESS"},
    {"Version900", "MESSAGE_IMPORT_FINISHED"},
    {"Version900", "MESSAGE_DELETE_NEW_DB_ITEM"},
    {"Version900", "MESSAGE_EXCEL_NOT_FOUND"},
    {"Version900", "MESSAGE_EXCEL_ROW_NOT_DATA"},
    {"Version900", "MESSAGE_IMPORT_TYPE_BAD"},
    {"Version900", "MESSAGE_IMPORT_TYPE_COPER"},
    {"Version900", "MESSAGE_DELETE_MYTEMPLATE"},
    {"Version900", "MESSAGE_NO_SELECT_DEL_TEMPLATE"},
    {"Version900", "CAPRION_DB_REC_COUNT"},
    {"Version900", "CAPTION_IMPORT_PROGRESS1"},
    {"Version900", "CAPTION_IMPORT_PROGRESS2"},
    {"Version900", "CAPTION_ROWS_1"},
    {"Version900", "CAPTION_ROWS_2"},
    {"Version900", "CAPTION_ROWS_3"},
    {"Version900", "CAPTION_COLS_1"},
    {"Version900", "CAPTION_COLS_2"},
    {"Version900", "CAPTION_COLS_3"},
    {"Version900", "CAPTION_HEADER"},
    {"Version900", "CAPTION_HEADER_SIDE"},
    {"Version900", "CAPTION_PROJECT_VISITING"},
    {"Version900", "CAPTION_PROJECT_CONTACT"},
    {"Version900", "CAPTION_PROJECT_COMPANY"},
    {"Version900", "CAPTION_PROJECT_BADGE"},
    {"Version900", "CAPTION_PROJECT_ALL"},
    {"Version900", "TEXT_NEWVIS_EDIT"},
    {"Version900", "CAPTION_PROJ_SAVE_DLG"},
    {"Version900", "CAPTION_XLS1"},
    {"Version900", "CAPTION_XLS2"},
    {"Version900", "CAPTION_XLS3"},
    {"Version900", "CAPTION_CSV"},
};

} // namespace

// Tests the path of a text from the language file to the window: parsing the file, finding the
// value for a section and key, falling back to the built-in Russian text, and reading through the
// installed language. A TLanguage can be asked directly, while Tr, WindowText and WindowLine go
// through the one that is installed for the whole program. Tests that install one remove it again,
// since missingFileKeepsEveryBuiltInText expects none to be installed.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFileKeyIsReadFromItsSection_data();
    void everyFileKeyIsReadFromItsSection();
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

void TestLanguage::everyFileKeyIsReadFromItsSection_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // The key serves as the row name too, so a failure names the key at once.
    for (const auto &row : kFileKeys)
        QTest::newRow(row.key) << QString::fromLatin1(row.section) << QString::fromLatin1(row.key);
}

void TestLanguage::everyFileKeyIsReadFromItsSection()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    // The table maps an id to its key, so the way back is a search over the ids. They run without
    // gaps from 0 to ProgramCaptionCount() - 1, which makes the cast from int valid.
    std::optional<TCaption> id;
    for (int i = 0; i < ProgramCaptionCount(); ++i) {
        if (CaptionKey(TCaption(i)) == key)
            id = TCaption(i);
    }
    // Has to come before the first use of *id, which must not be read when no key matched.
    QVERIFY2(id, "the program does not know the key");
    QCOMPARE(CaptionSection(*id), section);
    // A blank built-in text would leave nothing to fall back on, and the last comparison below
    // would prove nothing.
    QVERIFY(!BuiltInText(*id).trimmed().isEmpty());
    // Read from its own section, and from no other.
    const auto language = LanguageOf(QStringLiteral("[%1]\n%2=Probe|text\n").arg(section, key));
    // Some captions get a blank added at one end to join them to other text, so both ends are
    // trimmed before comparing. The bar in the middle has to come back as "\r\n".
    QCOMPARE(language->text(*id).trimmed(), QStringLiteral("Probe\r\ntext"));
    // Any section but the right one will do. Keys of Version900 are tried in Version500, and keys
    // of the other three sections in Version900.
    const QString other = section == u"Version900" ? QStringLiteral("Version500") : QStringLiteral("Version900");
    const auto elsewhere = LanguageOf(QStringLiteral("[%1]\n%2=Probe\n").arg(other, key));
    // The value in the wrong section has to be ignored, which leaves the built-in text.
    QCOMPARE(elsewhere->text(*id).trimmed(), BuiltInText(*id).trimmed());
}

void TestLanguage::programTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    // Ids are passed as int and cast back in programTexts().
    const int save = int(TCaption::MSG_SAVE_PROJECT);
    const int notFound = int(TCaption::MSG_FILE_NOT_FOUND);
    QTest::newRow("a bar between two words gives two lines")
        << "[Version500]\nMSG_SAVE_PROJECT=Save|now" << save << "Save\r\nnow";
    // The emptiness test comes after trimming, so four blanks count the same as no value at all.
    QTest::newRow("blanks only keep the built-in text")
        << "[Version500]\nMSG_FILE_NOT_FOUND=    " << notFound << "Файл не найден.";
    QTest::newRow("an empty value keeps the built-in text")
        << "[Version500]\nMSG_FILE_NOT_FOUND=" << notFound << "Файл не найден.";
    // Bars turn into line breaks, and these are trimmed like blanks. Nothing is left, so the value
    // counts as empty.
    QTest::newRow("bars alone keep the built-in text")
        << "[Version500]\nMSG_FILE_NOT_FOUND=||" << notFound << "Файл не найден.";
    // The file does have the right section, only not this key. A section that exists must not hide
    // the built-in texts of the keys it lacks.
    QTest::newRow("a missing key keeps the built-in text")
        << "[Version500]\nMSG_DEL_LAYER=Delete?" << notFound << "Файл не найден.";
    QTest::newRow("a key in another section is not read")
        << "[Version900]\nMSG_FILE_NOT_FOUND=Gone." << notFound << "Файл не найден.";
    QTest::newRow("section and key in other letter case")
        << "[VERSION500]\nmsg_file_not_found=Gone." << notFound << "Gone.";
    // The bar becomes "\r\n" at the end of the value and is removed there. The bar between two
    // words in the first row stays as a line break.
    QTest::newRow("a line break at the end is trimmed")
        << "[Version500]\nMSG_SAVE_PROJECT=Save?|" << save << "Save?";
    // The two keys differ only in letter case, so they count as equal, and the second must not
    // replace the first.
    QTest::newRow("the first of two equal keys wins")
        << "[Version500]\nMSG_SAVE_PROJECT=First\nmsg_save_project=Second" << save << "First";
    // The compiler joins the two neighbouring literals, so the key in the middle section reads
    // DEF_PROJ_NAME. The value is found only if the second [version500] continues the first one
    // and does not replace it or get dropped.
    QTest::newRow("a section written twice is one") << "[Version500]\nMSG_DEL_LAYER=x\n[Version900]\nDEF_"
                                                       "PROJ_NAME=y\n[version500]\nMSG_SAVE_PROJECT=Save?"
                                                    << save << "Save?";
    QTest::newRow("quotes around a value are dropped")
        << "[Version500]\nMSG_SAVE_PROJECT=\"Save?\"" << save << "Save?";
    // The commented line stands first. If it were read as a key, it would win over the real one by
    // the rule for equal keys.
    QTest::newRow("comment lines are skipped")
        << "[Version500]\n;MSG_SAVE_PROJECT=No\nMSG_SAVE_PROJECT=Yes" << save << "Yes";
    // The blanks in the file are trimmed first and then exactly one is added, so "  Delete  "
    // gives "Delete " however many blanks were written.
    QTest::newRow("a blank is appended to the delete question")
        << "[Version500]\nMSG_DEL_GENERAL=  Delete  " << int(TCaption::MSG_DEL_GENERAL) << "Delete ";
    QTest::newRow("a blank is appended to the found company")
        << "[Version500]\nMSG_COMPANY_FOUND1=Found" << int(TCaption::MSG_COMPANY_FOUND1) << "Found ";
    // The program joins this text after a name, so its blank goes in front, while the first half
    // of the same message has it at the end.
    QTest::newRow("a blank is put in front of the company question")
        << "[Version500]\nMSG_COMPANY_FOUND2=Open?" << int(TCaption::MSG_COMPANY_FOUND2) << " Open?";
    QTest::newRow("a blank is appended to the found person")
        << "[Version500]\nMSG_SPEC_FOUND1=Found" << int(TCaption::MSG_SPEC_FOUND1) << "Found ";
    QTest::newRow("a blank is put in front of the person question")
        << "[Version500]\nMSG_SPEC_FOUND2=Open?" << int(TCaption::MSG_SPEC_FOUND2) << " Open?";
    // The fallback already ends in a blank. Adding one to it as well would give two, so the
    // expected text has just one.
    QTest::newRow("the built-in delete question keeps one blank")
        << "[Version500]\nMSG_DEL_GENERAL= " << int(TCaption::MSG_DEL_GENERAL)
        << "Вы действительно хотите удалить ";
    // Here the blank belongs in front, as the mark is put behind other text. The file's value has
    // none, so it has to be added.
    QTest::newRow("the modified mark keeps the blank that joins it")
        << "[Version900]\nCAPTION_MODIFIED=(modified)" << int(TCaption::CAPTION_MODIFIED) << " (modified)";
    QTest::newRow("a bar in the wizard's next button gives two lines")
        << "[Version500]\nCAPTION_NEXT=Next|step" << int(TCaption::CAPTION_NEXT) << "Next\r\nstep";
    QTest::newRow("blanks only for the not-found message keep the built-in text")
        << "[Version500]\nMSG_NOT_FOUND=   " << int(TCaption::MSG_NOT_FOUND) << "Не найдено.";
    QTest::newRow("the bleed note is read from its first version's section")
        << "[Version500]\nMSG_OBREZ=Bleed." << int(TCaption::MSG_OBREZ) << "Bleed.";
    // The counterpart of the rows above: a key outside the joined ones is trimmed at both ends and
    // gets nothing back.
    QTest::newRow("other keys lose their blanks")
        << "[Version500]\nMSG_DEL_LAYER=  Delete?  " << int(TCaption::MSG_DEL_LAYER) << "Delete?";
}

void TestLanguage::programTexts()
{
    QFETCH(QString, file);
    QFETCH(int, id);
    QFETCH(QString, expected);
    const auto language = LanguageOf(file);
    // The first check asks the language object itself, the second goes through the installed one.
    // If only the second fails, the fault lies in installing or in Tr, not in the parsing.
    QCOMPARE(language->text(TCaption(id)), expected);
    // Stays alive until the function ends, so the comparison below still sees this language.
    Installed installed(language);
    QCOMPARE(Tr(TCaption(id)), expected);
}

void TestLanguage::windowTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("component");
    // Window, component and property together form the key, as in Form1.actOpen.Caption. An empty
    // component stands for the window itself, whose key has two parts only, as in
    // StartForm.Caption.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the window's own section renames an action")
        << "[Form1]\nForm1.actNewCard.Caption=New card"
        << "Form1"
        << "actNewCard"
        << "Caption"
        << "New card";
    // Windows and components are matched without regard to letter case, the same as the keys of
    // program texts.
    QTest::newRow("section and key in other letter case") << "[FORM1]\nform1.ACTNEWCARD.caption=New card"
                                                          << "Form1"
                                                          << "actNewCard"
                                                          << "Caption"
                                                          << "New card";
    // The main window also looks in the version sections, where keys added later are written, so
    // no [Form1] section is needed here.
    QTest::newRow("a version section of the main window") << "[VERSION600]\nForm1.actOpen.Caption=Open"
                                                          << "Form1"
                                                          << "actOpen"
                                                          << "Caption"
                                                          << "Open";
    // The window's own section is read first and the version sections after it, so a later value
    // replaces the earlier one. This is the opposite of two equal keys inside one section, where
    // the first wins.
    QTest::newRow("the later section wins")
        << "[Form1]\nForm1.actOpen.Caption=Own\n[VERSION900]\nForm1.actOpen.Caption=Later"
        << "Form1"
        << "actOpen"
        << "Caption"
        << "Later";
    // An empty value counts as not given. It neither clears the earlier value nor brings back the
    // built-in text.
    QTest::newRow("an empty later value leaves the earlier one")
        << "[Form1]\nForm1.actOpen.Caption=Own\n[VERSION900]\nForm1.actOpen.Caption="
        << "Form1"
        << "actOpen"
        << "Caption"
        << "Own";
    // Form1 would take a value from this section, but the start window does not read it, so the
    // built-in text is expected.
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
    // This window reads only its own section, so even the last version section leaves the built-in
    // text in place.
    QTest::newRow("the error report reads no version section")
        << "[VERSION900]\nExceptionForm.btnClose.Caption=Close"
        << "ExceptionForm"
        << "btnClose"
        << "Caption"
        << "Закрыть";
    // The key names Form1, but the section decides who may read it. The value is ignored and the
    // built-in text stays.
    QTest::newRow("another window's section is not read") << "[StartForm]\nForm1.actOpen.Caption=Open"
                                                          << "Form1"
                                                          << "actOpen"
                                                          << "Caption"
                                                          << "Открыть проект";
    // Three rules meet here: window texts break lines with "\n" where program texts use "\r\n",
    // two bars in a row give one break and no empty line, and the blanks at both ends are removed.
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
    // A window's title is a single line, so the bar stays a bar and is not turned into a break as
    // it is in hints.
    QTest::newRow("the window's caption is taken as written") << "[StartForm]\nStartForm.Caption=Start|here"
                                                              << "StartForm"
                                                              << ""
                                                              << "Caption"
                                                              << "Start|here";
    // N5 is accepted as a second name for actNewCard, so a file that only knows the menu item by
    // N5 still renames it.
    QTest::newRow("the menu's N5 renames the new-card item")
        << "[Form1]\nForm1.N5.Caption=New card"
        << "Form1"
        << "actNewCard"
        << "Caption"
        << "New card";
    // The second name has to work in each section the main window reads, not only in its own.
    QTest::newRow("N5 in a version section of the main window")
        << "[VERSION900]\nForm1.N5.Caption=New card"
        << "Form1"
        << "actNewCard"
        << "Caption"
        << "New card";
    QTest::newRow("the item's own name wins over N5")
        << "[Form1]\nForm1.N5.Caption=By place\nForm1.actNewCard.Caption=By name"
        << "Form1"
        << "actNewCard"
        << "Caption"
        << "By name";
    // Guards against the second name being applied to any item of the window that has no value of
    // its own.
    QTest::newRow("N5 names no other item") << "[Form1]\nForm1.N5.Caption=New card"
                                            << "Form1"
                                            << "actOpen"
                                            << "Caption"
                                            << "Открыть проект";
    // No built-in text exists for this key, so the result can only come from the file. Rows of a
    // list are named by property, here items[1].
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
    // WindowText has no parameter for the language and reads the installed one, so installing has
    // to come first.
    Installed installed(LanguageOf(file));
    // The result is optional. The marker keeps a text that was not found apart from one that is
    // empty, and no row expects it.
    QCOMPARE(WindowText(window, component, property).value_or(QStringLiteral("<none>")), expected);
}

void TestLanguage::memoLines_data()
{
    QTest::addColumn<QString>("file");
    // Tells whether the file has anything to say about the line. When it is false, the window
    // keeps the line it already has, and expected is not used.
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("expected");

    // The value fsdef means that the line is to stay as it is. It must not appear as text.
    QTest::newRow("fsdef keeps the line") << "[Form1]\nForm1.memo.lines[2]=fsdef" << false << "";
    QTest::newRow("a missing key keeps the line") << "[Form1]\nForm1.memo.lines[1]=Other" << false << "";
    // Unlike captions, where an empty value keeps the built-in text, an empty memo line is a real
    // value: it clears the line. The result is therefore an empty string and not a missing one.
    QTest::newRow("an empty key empties the line") << "[Form1]\nForm1.memo.lines[2]=" << true << "";
    QTest::newRow("blanks empty the line") << "[Form1]\nForm1.memo.lines[2]=   " << true << "";
    QTest::newRow("a value replaces the line") << "[Form1]\nForm1.memo.lines[2]=Third" << true << "Third";
    // The version section is read after [Form1], but fsdef gives no value there, so the earlier
    // one is not overwritten.
    QTest::newRow("a later fsdef keeps the earlier value")
        << "[Form1]\nForm1.memo.lines[2]=Third\n[VERSION800]\nForm1.memo.lines[2]=fsdef" << true << "Third";
}

void TestLanguage::memoLines()
{
    QFETCH(QString, file);
    QFETCH(bool, replaced);
    QFETCH(QString, expected);
    Installed installed(LanguageOf(file));
    // The index is the number written in the key, with no shift by one: 2 finds lines[2].
    const std::optional<QString> line = WindowLine(u"Form1", u"memo", 2);
    QCOMPARE(line.has_value(), replaced);
    // An empty optional must not be read, so the text is compared only when there is one.
    if (replaced)
        QCOMPARE(*line, expected);
}

void TestLanguage::missingFileKeepsEveryBuiltInText()
{
    QTemporaryDir dir;
    // The temporary folder is empty, so even the Lang folder is missing. That has to give a null
    // result and no error.
    QVERIFY(!TLanguage::fromFile(dir.filePath(QStringLiteral("Lang/English.ini"))));
    // The program folder is passed with a slash at its end. A failed install reports false and
    // must leave no language behind, which the next check confirms.
    QVERIFY(!InstallLanguageFile(dir.path() + u'/', QStringLiteral("English.ini")));
    QVERIFY(!InstalledLanguage());
    // The built-in texts are Russian, so the locale has to be Russian as well when no file is
    // installed.
    QCOMPARE(InstalledLocale().language(), QLocale::Russian);
    for (int i = 0; i < ProgramCaptionCount(); ++i)
        QCOMPARE(Tr(TCaption(i)), BuiltInText(TCaption(i)));
    // The blanks of the joined texts are those written in the table.
    QCOMPARE(Tr(TCaption::MSG_COMPANY_FOUND2), QStringLiteral(" Открыть данные компании?"));
    for (const TCaptionEntry &row : AllCaptions()) {
        // Sections named Version... hold program texts, which the loop above has covered through
        // Tr. The remaining rows are window texts.
        if (row.section.startsWith(QStringLiteral("Version")))
            continue;
        // Splits a key back into the arguments of WindowText: Form1.mnuFile.Caption gives three
        // parts, while StartForm.Caption gives two and so an empty component.
        const QStringList parts = row.key.split(u'.');
        QVERIFY(parts.size() == 2 || parts.size() == 3);
        const QString component = parts.size() == 3 ? parts.at(1) : QString();
        // With nothing installed, WindowText has to return the text of the table unchanged for
        // each of these rows.
        QCOMPARE(WindowText(parts.first(), component, parts.last()), std::optional<QString>(row.text));
    }
}

void TestLanguage::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The lines end in "\r\n", so the row also shows that no "\r" is left at the end of a value.
    const QString text = QStringLiteral("[Version500]\r\nMSG_SAVE_PROJECT=Сохранить?\r\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // The mark FF FE says that the low byte comes first. The loop writes each character in that
    // order, so U+0421 becomes 21 04. All characters of this text fit in one 16-bit unit.
    QByteArray utf16("\xFF\xFE");
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QTest::newRow("UTF-16 with a byte-order mark") << utf16;
}

void TestLanguage::encodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Custom.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Reads from a real file, because the encoding is worked out from the raw bytes. fromText,
    // which the other tests use, starts with text that is already decoded.
    const auto language = TLanguage::fromFile(file.fileName());
    QVERIFY(language);
    QCOMPARE(language->text(TCaption::MSG_SAVE_PROJECT), QStringLiteral("Сохранить?"));
}

void TestLanguage::oversizedFileIsNotRead()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("English.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This content is valid on its own, so the size is the only reason left to refuse the file.
    file.write("[Version500]\nMSG_SAVE_PROJECT=Save?\n");
    // The filler starts with a semicolon and is therefore one long comment. With the 36 bytes
    // written before it, the file is 36 bytes over the limit.
    file.write(QByteArray(TLanguageFile::kMaxBytes, ';'));
    file.close();
    // Both the parser and the language built on it have to refuse the file. A partly read file
    // would silently lack keys.
    QVERIFY(!TLanguageFile::load(file.fileName()));
    QVERIFY(!TLanguage::fromFile(file.fileName()));
}

void TestLanguage::settingsNameOnlyNamesAFileOfTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("a file of the folder") << "English.ini" << true;
    // The extension is matched without regard to letter case, which matters on file systems where
    // Other.INI and Other.ini are two different files.
    QTest::newRow("another letter case of the extension") << "Other.INI" << true;
    QTest::newRow("no such file") << "German.ini" << false;
    QTest::newRow("empty: the built-in texts") << "" << false;
    // Outside.ini does exist one level above Lang, so this name fails only if the part that leads
    // out of the folder is refused.
    QTest::newRow("a path out of the folder") << "../Outside.ini" << false;
    QTest::newRow("a backslash path") << "..\\Outside.ini" << false;
    // This file is in the folder and holds valid keys. Only its extension keeps it from being
    // taken.
    QTest::newRow("not a language file") << "notes.txt" << false;
}

void TestLanguage::settingsNameOnlyNamesAFileOfTheFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QTemporaryDir dir;
    const QString program = dir.path() + u'/';
    QVERIFY(QDir(program).mkpath(QStringLiteral("Lang")));
    // The same text goes into all four files. If a wrong one were read, the caption would become
    // "Save?" and the last check would show it.
    for (const char *file : {"Lang/English.ini", "Lang/Other.INI", "Outside.ini", "Lang/notes.txt"}) {
        QFile f(program + QString::fromLatin1(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Version500]\nMSG_SAVE_PROJECT=Save?\n");
    }
    // The list holds bare file names in a fixed order and leaves out both notes.txt and the file
    // outside Lang.
    QCOMPARE(LanguageFileNames(program),
             (QStringList{QStringLiteral("English.ini"), QStringLiteral("Other.INI")}));
    // An empty path is the sign for a name that is not accepted, so found is compared in the
    // negative.
    QCOMPARE(LanguageFilePath(program, name).isEmpty(), !found);
    QCOMPARE(InstallLanguageFile(program, name), found);
    // After a refused name the built-in text has to be in use, which shows that nothing was
    // installed.
    QCOMPARE(Tr(TCaption::MSG_SAVE_PROJECT),
             found ? QStringLiteral("Save?") : QStringLiteral("Сохранить текущий проект?"));
    // The language is shared by the whole program, so it is removed for the tests that follow.
    InstallLanguage(nullptr);
}

void TestLanguage::localeFromFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("language");
    QTest::newRow("English") << "English.ini" << int(QLocale::English);
    QTest::newRow("German") << "German.ini" << int(QLocale::German);
    QTest::newRow("Czech, lower case") << "czech.ini" << int(QLocale::Czech);
    QTest::newRow("Russian") << "Russian.ini" << int(QLocale::Russian);
    // A file name that is not a known language falls back to English, although the built-in texts
    // are Russian.
    QTest::newRow("a custom file is English") << "Custom.ini" << int(QLocale::English);
}

void TestLanguage::localeFromFileName()
{
    QFETCH(QString, name);
    QFETCH(int, language);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file stays empty. It still loads, and the locale can then come only from its name.
    file.close();
    const auto loaded = TLanguage::fromFile(file.fileName());
    QVERIFY(loaded);
    // Compared as int, matching the type of the column, since the rows store the language as a
    // number.
    QCOMPARE(int(loaded->locale().language()), language);
}

void TestLanguage::englishCoversEveryText()
{
    // The data folder is a string literal set by the build and is joined to the rest of the path
    // by the compiler. This is the file of the data folder itself, not one made for the test.
    const QString path = QStringLiteral(VELLUMO_DATA_DIR "/Lang/English.ini");
    const auto language = TLanguage::fromFile(path);
    QVERIFY2(language, qPrintable(path));
    // A reference into the language object, valid as long as the shared pointer above holds it.
    const TLanguageFile &file = language->file();
    // Matches numbered placeholders such as %1 as well as %s.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|s)"));
    for (const TCaptionEntry &row : AllCaptions()) {
        const QString where = QStringLiteral("[%1] %2").arg(row.section, row.key);
        // Asks the parsed file and not the language. The language would answer with the built-in
        // text for a missing key and so hide the gap.
        const std::optional<QString> value = file.value(row.section, row.key);
        QVERIFY2(value, qPrintable(where + QStringLiteral(" is missing")));
        QVERIFY2(!value->trimmed().isEmpty(), qPrintable(where + QStringLiteral(" is empty")));
        // A Russian text copied into the English file is neither missing nor empty, so only its
        // letters give it away.
        QVERIFY2(!HasCyrillic(*value), qPrintable(where + QStringLiteral(" is not translated")));
        // The numbers and names the program fills in stay in the translation.
        QCOMPARE(value->count(placeholder), row.text.count(placeholder));
    }
    // The loop above looked at the raw file. This second pass reads through Tr, so a value that is
    // in the file but not picked up shows as the Russian built-in text.
    Installed installed(language);
    for (int i = 0; i < ProgramCaptionCount(); ++i)
        QVERIFY2(!HasCyrillic(Tr(TCaption(i))), qPrintable(CaptionKey(TCaption(i))));
    // Two fixed texts, one of the program and one of a window, show that real values arrive by
    // both routes.
    QCOMPARE(Tr(TCaption::MSG_SAVE_PROJECT), QStringLiteral("Save the current project?"));
    QCOMPARE(WindowText(u"Form1", u"actNewCard", u"Caption"),
             std::optional<QString>(QStringLiteral("New card")));
}

// Language files and captions need no window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
