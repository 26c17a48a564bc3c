// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/exceptionform.h"
#include "pictures/cropla.h"
#include "pictures/formcontrast.h"
#include "pictures/galleries.h"
#include "pictures/gallery.h"
#include "help/aboutwindow.h"
#include "card/carddocument.h"
#include "templates/newvis.h"
#include "templates/resizebc.h"
#include "templates/firststartform.h"
#include "templates/savebctemplate.h"
#include "templates/vistemps.h"
#include "editing/cardeditor.h"
#include "app/formrecentlyproj.h"
#include "app/mainwindow.h"
#include "app/startform.h"
#include "common/windowcaptions.h"
#include "base/appsettings.h"
#include "base/programfolders.h"
#include "i18n/captions.h"
#include "i18n/language.h"
#include "panels/contactpanel.h"
#include "persist/projectmanager.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace vellumo;

namespace {

// Installs a language for the length of a test and puts the built-in texts back afterwards.
struct Installed
{
    // Parses the text as if it were a language file and installs it for the whole program, so a
    // window must be built or captioned while this object lives.
    explicit Installed(const QString &text)
    {
        InstallLanguage(std::make_shared<const TLanguage>(TLanguageFile::fromText(text)));
    }
    // Runs also when a failed check leaves the test early, so the language does not reach the next
    // test.
    ~Installed() { InstallLanguage(nullptr); }
};

// A window of the tests' own with a multi-line edit, a rich edit, a combo box and a list box.
struct TestWindow
{
    // Owns the four widgets below through Qt's parent relation; the raw pointers are good as long
    // as this struct lives.
    QWidget window;
    QPlainTextEdit *memo;
    QTextEdit *rich;
    QComboBox *combo;
    QListWidget *list;

    TestWindow()
    {
        // The object names are what the language lines refer to: TestWindow.memoNotes.lines[1]
        // means the second line of the widget named memoNotes in this window.
        window.setObjectName(QStringLiteral("TestWindow"));
        memo = new QPlainTextEdit(QStringLiteral("first\nsecond\nthird"), &window);
        memo->setObjectName(QStringLiteral("memoNotes"));
        rich = new QTextEdit(&window);
        rich->setPlainText(QStringLiteral("one\ntwo"));
        rich->setObjectName(QStringLiteral("memoRich"));
        combo = new QComboBox(&window);
        combo->setObjectName(QStringLiteral("cmbKinds"));
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        list = new QListWidget(&window);
        list->setObjectName(QStringLiteral("lstSides"));
        list->addItems({QStringLiteral("face"), QStringLiteral("reverse")});
    }
};

bool HasCyrillic(const QString &text)
{
    // Built once and then reused. One letter from the range is enough, so a mostly English text
    // with a single Russian word left in it is found as well.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// The one-line captions of a shown window that are narrower than their text needs (a check box showing
// "Descriptio"), with the object and the widths.
QStringList CutTexts(QWidget &window)
{
    QStringList cut;
    auto check = [&cut](QWidget *widget, const QString &text) {
        // Hidden widgets are passed over, as their width says nothing about what the user sees.
        if (!widget->isVisibleTo(widget->window()) || text.isEmpty())
            return;
        // The size hint stands for the width the widget needs to show its text whole, including
        // its own margins and, for a check box, the box.
        const int needed = widget->sizeHint().width();
        // What the widget itself has, less what its parent cuts off on the right.
        int room = widget->width();
        // A label 100 px wide at x = 80 in a parent 150 px wide has only min(100, 70) = 70 px to
        // show. If it needs 90 px, it is listed as "70 of 90 px", though its own width would have
        // been enough.
        if (const QWidget *parent = widget->parentWidget())
            room = std::min(room, parent->width() - widget->x());
        if (room < needed)
            cut.append(QStringLiteral("%1 \"%2\": %3 of %4 px").arg(widget->objectName(), text).arg(room).arg(needed));
    };
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        // Other buttons, such as tool buttons, are not measured.
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button) ||
            qobject_cast<QPushButton *>(button))
            check(button, button->text());
    }
    for (QLabel *label : window.findChildren<QLabel *>()) {
        // Wrapped texts, pictures and texts with line breaks are left out, since the one-line
        // width does not judge them.
        if (!label->wordWrap() && label->pixmap().isNull() && !label->text().contains(u'\n'))
            check(label, label->text());
    }
    return cut;
}

// Every text of a window that a user can see, with the object that shows it, when it has a Cyrillic letter.
QStringList RussianTexts(QWidget &window)
{
    // Collects one "object name: text" entry per find, so a failing test lists all the
    // untranslated texts at once and not just the first. Visibility is not asked, so the window
    // need not be shown and hidden texts count too.
    QStringList russian;
    auto check = [&russian](const QObject *object, const QString &text) {
        if (HasCyrillic(text))
            russian.append(object->objectName() + QStringLiteral(": ") + text);
    };
    check(&window, window.windowTitle());
    for (QAction *action : window.findChildren<QAction *>()) {
        check(action, action->text());
        check(action, action->toolTip());
    }
    for (QMenu *menu : window.findChildren<QMenu *>())
        check(menu, menu->title());
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        check(button, button->text());
        check(button, button->toolTip());
    }
    for (QLabel *label : window.findChildren<QLabel *>())
        check(label, label->text());
    for (QGroupBox *group : window.findChildren<QGroupBox *>())
        check(group, group->title());
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            check(tabs, tabs->tabText(i));
    }
    for (QComboBox *combo : window.findChildren<QComboBox *>()) {
        // All items are read, not just the current one, as the others appear once the list is
        // opened.
        for (int i = 0; i < combo->count(); ++i)
            check(combo, combo->itemText(i));
    }
    for (QListWidget *list : window.findChildren<QListWidget *>()) {
        for (int i = 0; i < list->count(); ++i)
            check(list, list->item(i)->text());
    }
    return russian;
}

// Searches the window's actions at any depth and returns the first of that name, or null when
// there is none.
QAction *NamedAction(QWidget &window, const QString &name)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

} // namespace

// Tests how windows follow the installed language. The first tests install small texts written in
// the test and look at single captions, lines and items; the menu tests switch languages in a
// running main window; the last ones install English.ini from the program folder and search whole
// windows for Russian letters or cut texts. The installed language is shared by the whole program,
// so cleanup() puts the built-in one back after each test, and a language goes in before the
// window under test is built.
class TestLanguageUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void linesAndItems_data();
    void linesAndItems();
    void captionsAndHints_data();
    void captionsAndHints();
    void mainWindowActionRenamed();
    void languageMenuSwitchesAtOnce();
    void languageMenuKeepsTheLanguageWhenTheFileIsGone();
    void englishMainWindowHasNoRussianText();
    void englishDialogsHaveNoRussianText_data();
    void englishDialogsHaveNoRussianText();
    void qtDialogsFollowTheLanguage();
    void englishTextsHaveRoom_data();
    void englishTextsHaveRoom();

private:
    TMainWindowOptions options() const;

    // Made anew by init(), which also deletes the folder of the run before.
    std::unique_ptr<QTemporaryDir> mDir;
    // The main window writes the chosen language here, and the tests open the file a second time
    // to see what was stored.
    QString mSettingsFile;
    // The texts the main window would have shown in message boxes, collected by the handler each
    // test sets.
    QStringList mMessages;
    // A window of the program by its object name, built for the test.
    std::unique_ptr<QWidget> makeWindow(const QString &window, AppSettings &settings, TCardEditor &editor);
    // A member and not a local of makeWindow(), because the recent projects window is built on a
    // reference to it and is used after makeWindow() has returned. The next call replaces it.
    std::unique_ptr<TProjectManager> mCatalogue;
};

void TestLanguageUi::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mSettingsFile = mDir->filePath(QStringLiteral("settings.ini"));
    // The folder that options() and makeWindow() hand out as the user's own must exist before a
    // window is built.
    QDir(mDir->path()).mkpath(QStringLiteral("user"));
    mMessages.clear();
}

void TestLanguageUi::cleanup()
{
    // Needed even where a test restores the language itself, since a failed check leaves the test
    // before it gets that far.
    InstallLanguage(nullptr);
}

// Settings for a main window that keeps to itself: no start window, no registering of the file
// type, and both the settings file and the user data inside the test's folder.
TMainWindowOptions TestLanguageUi::options() const
{
    TMainWindowOptions options;
    options.showStartWindow = false;
    options.registerFileType = false;
    options.settingsFile = mSettingsFile;
    options.userDataFolder = mDir->filePath(QStringLiteral("user/"));
    return options;
}

// Each row installs one line and lists the full contents expected in all four widgets, so a change
// to the wrong widget is caught as well.
void TestLanguageUi::linesAndItems_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("rich");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("listItems");

    const QStringList abc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const QStringList sides = {QStringLiteral("face"), QStringLiteral("reverse")};
    // fsdef as a value stands for the text already there.
    QTest::newRow("fsdef keeps the line") << "TestWindow.memoNotes.lines[1]=fsdef"
                                          << "first\nsecond\nthird"
                                          << "one\ntwo" << abc << sides;
    // For a line of an edit an empty value is a text of its own, unlike for an item of a list,
    // where it changes nothing.
    QTest::newRow("an empty key empties the line") << "TestWindow.memoNotes.lines[1]="
                                                   << "first\n\nthird"
                                                   << "one\ntwo" << abc << sides;
    // Shows two rules together: letter case in the key does not matter, and blanks around the
    // value are dropped.
    QTest::newRow("a value replaces the line") << "testwindow.MEMONOTES.Lines[2]=  last "
                                               << "first\nsecond\nlast"
                                               << "one\ntwo" << abc << sides;
    QTest::newRow("a line past the end adds none") << "TestWindow.memoNotes.lines[3]=more"
                                                   << "first\nsecond\nthird"
                                                   << "one\ntwo" << abc << sides;
    QTest::newRow("a rich edit's line") << "TestWindow.memoRich.lines[0]=uno"
                                        << "first\nsecond\nthird"
                                        << "uno\ntwo" << abc << sides;
    // The bar in a value becomes a line break, so B|b is shown as B over b.
    QTest::newRow("a combo box item")
        << "TestWindow.cmbKinds.items[1]=B|b"
        << "first\nsecond\nthird"
        << "one\ntwo" << QStringList{QStringLiteral("a"), QStringLiteral("B\nb"), QStringLiteral("c")}
        << sides;
    QTest::newRow("an empty item keeps its text") << "TestWindow.cmbKinds.items[1]="
                                                  << "first\nsecond\nthird"
                                                  << "one\ntwo" << abc << sides;
    QTest::newRow("a list box item") << "TestWindow.lstSides.items[1]=back"
                                     << "first\nsecond\nthird"
                                     << "one\ntwo" << abc
                                     << QStringList{QStringLiteral("face"), QStringLiteral("back")};
}

void TestLanguageUi::linesAndItems()
{
    QFETCH(QString, line);
    QFETCH(QString, memo);
    QFETCH(QString, rich);
    QFETCH(QStringList, items);
    QFETCH(QStringList, listItems);
    // The section is written in small letters while the window is named TestWindow, so the lookup
    // of sections is tested for letter case too.
    Installed installed(QStringLiteral("[testwindow]\n") + line);
    TestWindow w;
    // The language must be in place by now, and the widgets must have their names and first texts,
    // because the lines are changed on top of what the widgets hold.
    ApplyWindowCaptions(&w.window);
    QCOMPARE(w.memo->toPlainText(), memo);
    QCOMPARE(w.rich->toPlainText(), rich);
    QStringList comboItems;
    for (int i = 0; i < w.combo->count(); ++i)
        comboItems.append(w.combo->itemText(i));
    QCOMPARE(comboItems, items);
    QStringList listTexts;
    for (int i = 0; i < w.list->count(); ++i)
        listTexts.append(w.list->item(i)->text());
    QCOMPARE(listTexts, listItems);
}

// Each row gives a language file and the title, caption and hint expected from it. Where the file
// is silent or blank, the Russian built-in text is expected.
void TestLanguageUi::captionsAndHints_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");

    QTest::newRow("own section") << "[StartForm]\nStartForm.Caption=Start\nStartForm.btnOpen.Caption=Open\n"
                                    "StartForm.btnOpen.Hint=Open a card"
                                 << "Start"
                                 << "Open"
                                 << "Open a card";
    // Keys in this section count as well as those under the window's name; the title and the hint,
    // which the file lacks, stay built in.
    QTest::newRow("its version section") << "[VERSION900]\nStartForm.btnOpen.Caption=Open"
                                         << "Начало работы"
                                         << "Open"
                                         << "Открытие ранее созданной визитки";
    QTest::newRow("a hint on two lines") << "[StartForm]\nStartForm.btnOpen.Hint=Open|a card"
                                         << "Начало работы"
                                         << "Открыть визитку"
                                         << "Open\na card";
    QTest::newRow("blanks keep the built-in texts")
        << "[StartForm]\nStartForm.Caption= \nStartForm.btnOpen.Caption=  "
        << "Начало работы"
        << "Открыть визитку"
        << "Открытие ранее созданной визитки";
}

void TestLanguageUi::captionsAndHints()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    Installed installed(file);
    QWidget window;
    // The bare widget gets its name and no texts, so whatever title, caption or hint is found
    // later was put there by ApplyWindowCaptions(), the built-in ones included.
    window.setObjectName(QStringLiteral("StartForm"));
    auto *button = new QPushButton(&window);
    button->setObjectName(QStringLiteral("btnOpen"));
    ApplyWindowCaptions(&window);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
}

void TestLanguageUi::mainWindowActionRenamed()
{
    // Declared before the window on purpose: the texts are read while the window is built, and the
    // window is destroyed before the language is taken back.
    Installed installed(QStringLiteral("[Form1]\nForm1.actNewCard.Caption=Brand-new card\n"));
    MainWindow window(options());
    QAction *newCard = NamedAction(window, QStringLiteral("actNewCard"));
    QVERIFY(newCard);
    QCOMPARE(newCard->text(), QStringLiteral("Brand-new card"));
    // Texts the file does not have stay built in.
    QCOMPARE(NamedAction(window, QStringLiteral("actOpen"))->text(), QStringLiteral("Открыть проект"));
}

// Goes from Russian to English and back in one window, checking after each step that open menus,
// tabs and actions have changed without a restart and that the choice was saved.
void TestLanguageUi::languageMenuSwitchesAtOnce()
{
    MainWindow window(options());
    window.setMessageHandler([this](const QString &text) { mMessages.append(text); });
    auto *menu = window.findChild<QMenu *>(QStringLiteral("mnuLanguage"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Язык"));
    // The entries are filled in when the menu is about to open, so the signal is sent by hand;
    // nothing has to appear on screen.
    Q_EMIT menu->aboutToShow();
    QList<QAction *> actions;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            actions.append(action);
    }
    // The built-in Russian, then the files of the program folder's Lang folder.
    QVERIFY(actions.size() >= 2);
    QCOMPARE(actions.first()->text(), QStringLiteral("Русский (встроенный)"));
    QVERIFY(actions.first()->isChecked());
    QAction *english = nullptr;
    // Looked up by its text, since the position depends on which other language files the folder
    // holds.
    for (QAction *action : actions) {
        if (action->text() == u"English")
            english = action;
    }
    QVERIFY(english);
    QVERIFY(!english->isChecked());

    english->trigger();
    QVERIFY(mMessages.isEmpty());
    // A second AppSettings object reads the file itself, which shows that the choice was written
    // at once. The bare file name is stored, not its path.
    QCOMPARE(AppSettings(mSettingsFile).readString(QStringLiteral("Language"), QString()),
             QStringLiteral("English.ini"));
    QCOMPARE(NamedAction(window, QStringLiteral("actNewCard"))->text(), QStringLiteral("New card"));
    QCOMPARE(window.findChild<QMenu *>(QStringLiteral("mnuFile"))->title(), QStringLiteral("File"));
    QCOMPARE(menu->title(), QStringLiteral("Language"));
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("rightPanel"));
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Background"));
    // Texts fetched in code, not just those of widgets, come from the new language too.
    QCOMPARE(Tr(TCaption::MSG_SAVE_PROJECT), QStringLiteral("Save the current project?"));
    QCOMPARE(InstalledLocale().language(), QLocale::English);

    // Filled again, so the entry for the built-in language now has its English name and is no
    // longer ticked.
    Q_EMIT menu->aboutToShow();
    QAction *builtIn = menu->actions().first();
    QCOMPARE(builtIn->text(), QStringLiteral("Russian (built-in)"));
    QVERIFY(!builtIn->isChecked());
    builtIn->trigger();
    // The default "x" tells two cases apart: an empty result means that the key is there with an
    // empty value, while a missing key would give "x".
    QCOMPARE(AppSettings(mSettingsFile).readString(QStringLiteral("Language"), QStringLiteral("x")),
             QString());
    QCOMPARE(NamedAction(window, QStringLiteral("actNewCard"))->text(), QStringLiteral("Новая визитка"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Фон"));
    QCOMPARE(menu->title(), QStringLiteral("Язык"));
    // With the built-in texts no language object is installed.
    QVERIFY(!InstalledLanguage());
}

// Removes a language file between the opening of the menu and the click. The user must get the
// "not found" message, while the texts and the settings stay as they were.
void TestLanguageUi::languageMenuKeepsTheLanguageWhenTheFileIsGone()
{
    // A program folder of the test's own, with a single language file, makes the number of menu
    // entries predictable.
    const QString program = mDir->filePath(QStringLiteral("program/"));
    QVERIFY(QDir(program).mkpath(QStringLiteral("Lang")));
    QFile file(program + QStringLiteral("Lang/Test.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Form1]\nForm1.actNewCard.Caption=Test card\n");
    file.close();

    MainWindow window(options());
    window.setMessageHandler([this](const QString &text) { mMessages.append(text); });
    auto *menu = window.findChild<QMenu *>(QStringLiteral("mnuLanguage"));
    QVERIFY(menu);
    const QByteArray home = qgetenv("VELLUMO_HOME");
    // Changed only after the window was built, so the window starts from the real program folder;
    // the menu looks at the variable's folder when it fills its entries.
    qputenv("VELLUMO_HOME", program.toUtf8());
    Q_EMIT menu->aboutToShow();
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 3); // built-in, separator, Test
    QCOMPARE(actions.last()->text(), QStringLiteral("Test"));
    // The entry remains in the menu although its file is gone, so the click below has nothing to
    // load.
    QVERIFY(QFile::remove(file.fileName()));
    actions.last()->trigger();
    // The variable belongs to the whole process, so it is put back before the results are
    // compared.
    qputenv("VELLUMO_HOME", home);
    QCOMPARE(mMessages, QStringList{Tr(TCaption::MSG_FILE_NOT_FOUND)});
    QVERIFY(!InstalledLanguage());
    QCOMPARE(NamedAction(window, QStringLiteral("actNewCard"))->text(), QStringLiteral("Новая визитка"));
    // Getting the default back shows that the key was never written, not even with an empty value.
    QCOMPARE(AppSettings(mSettingsFile).readString(QStringLiteral("Language"), QStringLiteral("none")),
             QStringLiteral("none"));
}

void TestLanguageUi::englishMainWindowHasNoRussianText()
{
    // Installed before the window is built. A missing or unreadable English.ini ends the test
    // here.
    QVERIFY(InstallLanguageFile(ProgramFolders::programFolder(), QStringLiteral("English.ini")));
    MainWindow window(options());
    window.setMessageHandler([this](const QString &text) { mMessages.append(text); });
    QSignalSpy started(&window, &MainWindow::firstActivationDone);
    window.resize(1200, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first activation may be over by the time the window is exposed, so a signal already
    // counted is accepted; otherwise up to five seconds are allowed.
    QVERIFY(!started.isEmpty() || started.wait(5000));

    const QStringList russian = RussianTexts(window);
    QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'\n')));
    // The texts set in code follow the language too: the blank business card's kind in the status bar.
    bool kindShown = false;
    // Searches all labels for the text, so the test does not depend on which label of the status
    // bar shows it.
    for (QLabel *label : window.findChildren<QLabel *>())
        kindShown = kindShown || label->text() == u"Business card";
    QVERIFY(kindShown);
    window.close();
}

// The values are the windows' object names; makeWindow() picks the class by them and the test
// compares them with the finished window.
void TestLanguageUi::englishDialogsHaveNoRussianText_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("start window") << "StartForm";
    QTest::newRow("recent projects") << "FormRecentlyProj";
    QTest::newRow("error report") << "ExceptionForm";
    QTest::newRow("about") << "Abouto";
    QTest::newRow("crop window") << "CropLa";
    QTest::newRow("logo catalogue") << "VisLogos";
    QTest::newRow("background pictures") << "FormBGImages";
    QTest::newRow("background textures") << "FmTextur";
    QTest::newRow("text textures") << "TxtTexture";
    QTest::newRow("colour schemes") << "ShemColor";
    QTest::newRow("new-card wizard") << "NewVis";
    QTest::newRow("resize dialog") << "frmResizeBC";
    QTest::newRow("template browser") << "VisTemps";
    QTest::newRow("template sides") << "frmSaveBCTemplate";
    QTest::newRow("first start") << "FirstStartForm";
    QTest::newRow("brightness and contrast") << "FormContrast";
}

// Builds the window without showing it and hands it to the caller. The settings and the editor are
// passed on by reference to some of the windows, so they must outlive the result. A name that
// matches no branch gives the error report window; that is how "ExceptionForm" itself is served,
// and a mistyped name is caught where the caller compares object names.
std::unique_ptr<QWidget> TestLanguageUi::makeWindow(const QString &window, AppSettings &settings, TCardEditor &editor)
{
    mCatalogue = std::make_unique<TProjectManager>(mDir->filePath(QStringLiteral("user/")), settings);
    TProjectManager &catalogue = *mCatalogue;
    std::unique_ptr<QWidget> dialog;
    if (window == u"StartForm")
        dialog = std::make_unique<TStartForm>();
    else if (window == u"FormRecentlyProj")
        dialog = std::make_unique<TFormRecentlyProj>(catalogue);
    else if (window == u"Abouto")
        dialog = std::make_unique<TAbouto>(ProgramFolders::programFolder());
    else if (window == u"CropLa")
        dialog = std::make_unique<TCropLa>(QImage(40, 30, QImage::Format_ARGB32));
    else if (window == u"VisLogos")
        dialog = std::make_unique<TVisLogos>(ProgramFolders::programFolder());
    // The category names of the background list are the user's own words: an empty folder shows none.
    else if (window == u"FormBGImages")
        dialog = std::make_unique<TFormBGImages>(mDir->filePath(QStringLiteral("none/")),
                                                 mDir->filePath(QStringLiteral("none/")));
    else if (window == u"FmTextur")
        dialog = std::make_unique<TFmTextur>(ProgramFolders::programFolder());
    else if (window == u"TxtTexture")
        dialog = std::make_unique<TTxtTexture>(ProgramFolders::programFolder());
    else if (window == u"ShemColor")
        dialog = std::make_unique<TShemColor>();
    else if (window == u"NewVis")
        dialog = std::make_unique<TNewVis>(ProgramFolders::programFolder());
    else if (window == u"frmResizeBC")
        dialog = std::make_unique<TfrmResizeBC>(editor, false, false, 2);
    else if (window == u"FormContrast")
        dialog = std::make_unique<TFormContrast>(editor, 0, &settings);
    else if (window == u"frmSaveBCTemplate")
        dialog = std::make_unique<TfrmSaveBCTemplate>(QImage(), QImage());
    // Nothing to copy from an empty program folder.
    else if (window == u"FirstStartForm")
        dialog = std::make_unique<TFirstStartForm>(mDir->filePath(QStringLiteral("none/")),
                                                   mDir->filePath(QStringLiteral("first/")), settings);
    else if (window == u"VisTemps")
        dialog = std::make_unique<TVisTemps>(ProgramFolders::programFolder(), mDir->filePath(QStringLiteral("user/")),
                                             nullptr);
    else
        dialog = std::make_unique<TExceptionForm>(QStringLiteral("Error report"));
    return dialog;
}

void TestLanguageUi::englishDialogsHaveNoRussianText()
{
    QFETCH(QString, window);
    QVERIFY(InstallLanguageFile(ProgramFolders::programFolder(), QStringLiteral("English.ini")));
    AppSettings settings(mSettingsFile);
    TCardDocument document;
    // The document, the editor and the settings are declared before the dialog, so the dialog is
    // destroyed first and never outlives what it refers to.
    TCardEditor editor(document);
    std::unique_ptr<QWidget> dialog = makeWindow(window, settings, editor);
    // Guards against a row that fell through to the last branch of makeWindow().
    QCOMPARE(dialog->objectName(), window);
    // An empty title has no Russian letter and would pass the search below, so it is ruled out
    // separately.
    QVERIFY(!dialog->windowTitle().isEmpty());
    const QStringList russian = RussianTexts(*dialog);
    QVERIFY2(russian.isEmpty(), qPrintable(russian.join(u'\n')));
}

void TestLanguageUi::qtDialogsFollowTheLanguage()
{
    // This test program is a TApplication, like the editor: Qt's own buttons change with the language.
    const bool russianCatalogue = QFileInfo::exists(
        QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_ru.qm")));
    MainWindow window(options());
    auto *menu = window.findChild<QMenu *>(QStringLiteral("mnuLanguage"));
    QVERIFY(menu);
    Q_EMIT menu->aboutToShow();
    QAction *english = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == u"English")
            english = action;
    }
    QVERIFY(english);
    english->trigger();
    // Asks Qt for the word on its own Cancel button. This half needs no catalogue, because English
    // is the source text.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // The first entry is the built-in Russian.
    menu->actions().first()->trigger();
    // The test is skipped only at this point, so the English half has been checked even where the
    // Russian catalogue is missing; the switch back is made either way.
    if (!russianCatalogue)
        QSKIP("Qt's Russian catalogue is not installed (Debian package qt6-translations-l10n)");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}

void TestLanguageUi::englishTextsHaveRoom_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("portrait");
    QTest::newRow("main window") << "Form1" << false;
    QTest::newRow("main window with a vertical card") << "Form1" << true;
    // The window's name serves as the row name too, so a failure names the window directly. Only
    // the main window is tried with a vertical card.
    for (const char *name : {"StartForm", "FormRecentlyProj", "ExceptionForm", "Abouto", "CropLa", "VisLogos",
                             "FmTextur", "TxtTexture", "ShemColor", "NewVis", "frmResizeBC", "VisTemps",
                             "frmSaveBCTemplate", "FirstStartForm", "FormContrast"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestLanguageUi::englishTextsHaveRoom()
{
    QFETCH(QString, window);
    QFETCH(bool, portrait);
    QVERIFY(InstallLanguageFile(ProgramFolders::programFolder(), QStringLiteral("English.ini")));
    AppSettings settings(mSettingsFile);
    TCardDocument document;
    TCardEditor editor(document);
    // Just one of the two owners is filled, depending on the row; shown points to that window and
    // owns nothing.
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<QWidget> dialog;
    QWidget *shown = nullptr;
    if (window == u"Form1") {
        main = std::make_unique<MainWindow>(options());
        main->setMessageHandler([this](const QString &text) { mMessages.append(text); });
        // Created before show(), so that an early activation is counted.
        QSignalSpy started(main.get(), &MainWindow::firstActivationDone);
        main->resize(1200, 800);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(!started.isEmpty() || started.wait(5000));
        // The fields beside a vertical card, as the window puts them.
        if (portrait)
            main->ContactPanel()->SetPanelPosition(true, 300);
        shown = main.get();
    } else {
        dialog = makeWindow(window, settings, editor);
        // Unlike the search for Russian letters, this needs the window shown, because the widgets
        // get their real widths only when the layouts have run.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        shown = dialog.get();
    }
    // Lets pending layout and resize events finish; measured earlier, the widths could still be
    // old ones.
    QCoreApplication::processEvents();
    const QStringList cut = CutTexts(*shown);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

// Written out because the tests need a TApplication, where QTEST_MAIN would create a plain
// QApplication; qtDialogsFollowTheLanguage() relies on it for Qt's own texts.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestLanguageUi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_language.moc"
