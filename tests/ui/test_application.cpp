// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/commandicons.h"
#include "app/exceptionform.h"
#include "app/registryext.h"
#include "app/skins.h"
#include "app/startform.h"
#include "common/windowcaptions.h"
#include "base/programfolders.h"
#include "templates/cardkeywords.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace vellumo;

// Checks what the program sets up around its windows: captions looked up by object name, command
// icons drawn in the palette's ink, the colours of the two skins, Qt's Russian catalogue, the
// desktop registration and the life of the keyword index. The tests mostly build small windows or
// temporary folders of their own. What they share is the single TApplication that main creates;
// the keyword tests start and finish its index through StartKeywords and FinishKeywords, so each
// of them has to leave the application without one. The last test runs the event loop to its end
// and therefore closes the sequence.
class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsByObjectName();
    void hintsOfActionsAndWidgets();
    void unnamedAndUnknownKeepTheirTexts();
    void startWindowTexts_data();
    void startWindowTexts();
    void exceptionWindowTexts();
    void commandIcon_data();
    void commandIcon();
    void noIconForOtherNames();
    void iconsOfAWindowFollowItsPalette();
    void contrastRatio_data();
    void contrastRatio();
    void skinColours_data();
    void skinColours();
    void skinLinksAndDisabledText_data();
    void skinLinksAndDisabledText();
    void startWindowLinksInLinkColour_data();
    void startWindowLinksInLinkColour();
    void qtCatalogue_data();
    void qtCatalogue();
    void standardButtonsInRussian();
    void programIcon();
    void registryInstallsTheIcons();
    void registryNamesTheIcons();
    void registryFailsWithoutAFolder();
    void installedFilesMatchTheRegistered();
    void ownEntryValidates();
    void installedEntryStopsTheUsersOwn_data();
    void installedEntryStopsTheUsersOwn();
    void keywordsAtStartAndExit_data();
    void keywordsAtStartAndExit();
    void keywordsStartedAgain();
    // Runs the application's event loop once: keep it last.
    void keywordsSavedWhenTheEventLoopEnds();
};

namespace {

// The three channels all differ, so an icon drawn with two of them swapped would be counted as
// another colour in its solid pixels.
const QColor kInk(200, 30, 40);
const QColor kDisabledInk(150, 150, 150);

QPalette InkPalette(QColor ink, QColor disabledInk)
{
    QPalette palette;
    // Without a group, setColor sets the role for all groups, so the disabled ink has to be set
    // after this line or it would be overwritten.
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledInk);
    return palette;
}

// Pixels drawn at all (alpha above 0), and how many of them are at least half covered and of `colour`;
// every drawn pixel must be of that colour, only its coverage varies.
struct Ink
{
    int drawn = 0;
    // Counts matching pixels with an alpha of 128 or more, so that the faint edges of smooth lines
    // don't make an icon look filled.
    int solid = 0;
    int otherColour = 0;
};

Ink InkOf(const QImage &picture, QColor colour)
{
    // This format keeps colour and alpha apart. In a premultiplied picture the channels of half
    // covered pixels would be darkened and could not be compared with the ink.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Fully transparent pixels have no colour to compare, and skipping them also keeps the
            // division by alpha below from dividing by zero.
            if (qAlpha(p) == 0)
                continue;
            ++ink.drawn;
            // Colours that were stored multiplied by their alpha come back less exactly the
            // fainter the pixel is, so the tolerance grows: alpha 255 allows 1, alpha 200 allows
            // 255 / 200 + 1 = 2, alpha 50 allows 6. At alpha 1 it is 256, which accepts any
            // colour.
            const int tolerance = qAlpha(p) > 200 ? 1 : 255 / qAlpha(p) + 1;
            const bool same = std::abs(qRed(p) - colour.red()) <= tolerance &&
                              std::abs(qGreen(p) - colour.green()) <= tolerance &&
                              std::abs(qBlue(p) - colour.blue()) <= tolerance;
            if (!same)
                ++ink.otherColour;
            else if (qAlpha(p) >= 128)
                ++ink.solid;
        }
    }
    return ink;
}

// A window named like the main window, with one control of every kind the caption table can name.
struct Form1
{
    QMainWindow window;
    QMenu *file = nullptr;
    QAction *newCard = nullptr; // owned by the menu
    QAction *open = nullptr;    // owned by the tool bar
    QAction *foreign = nullptr; // owned by nobody inside the window, shown in its menu
    // Declared after window and so destroyed before it; the action it owns removes itself from the
    // menu, which still exists at that point.
    QObject foreignOwner;
    QToolBar *bar = nullptr;
    QToolButton *shapes = nullptr;
    QTabWidget *tabs = nullptr;
    QWidget *background = nullptr;
    QWidget *object = nullptr;
    QGroupBox *group = nullptr;
    QLabel *label = nullptr;
    QCheckBox *check = nullptr;

    // Builds the controls with English texts, so a caption that was really replaced can be told
    // from one left alone. The object names are what the captions are found by; changing one here
    // breaks the matching check.
    Form1()
    {
        window.setObjectName(QStringLiteral("Form1"));
        file = window.menuBar()->addMenu(QStringLiteral("File"));
        file->setObjectName(QStringLiteral("mnuFile"));
        newCard = new QAction(QStringLiteral("New"), file);
        newCard->setObjectName(QStringLiteral("actNewCard"));
        file->addAction(newCard);
        // Searching the window's children doesn't find this action, since its parent is outside.
        // It can be reached through the menu that shows it.
        foreign = new QAction(QStringLiteral("Save"), &foreignOwner);
        foreign->setObjectName(QStringLiteral("actSave"));
        file->addAction(foreign);
        bar = window.addToolBar(QStringLiteral("Tools"));
        bar->setObjectName(QStringLiteral("mainToolBar"));
        open = new QAction(QStringLiteral("Open"), bar);
        open->setObjectName(QStringLiteral("actOpen"));
        bar->addAction(open);
        shapes = new QToolButton(bar);
        shapes->setObjectName(QStringLiteral("mnuShapes"));
        shapes->setText(QStringLiteral("Shapes"));
        bar->addWidget(shapes);

        auto *central = new QWidget;
        tabs = new QTabWidget(central);
        background = new QWidget;
        background->setObjectName(QStringLiteral("tabBackground"));
        object = new QWidget;
        object->setObjectName(QStringLiteral("tabObject"));
        // A tab has no object name of its own, so its caption goes by the name of the page widget
        // that is added here.
        tabs->addTab(background, QStringLiteral("Background"));
        tabs->addTab(object, QStringLiteral("Object"));
        group = new QGroupBox(QStringLiteral("Horizontal"), background);
        group->setObjectName(QStringLiteral("grpGridHorizontal"));
        label = new QLabel(QStringLiteral("Count"), background);
        label->setObjectName(QStringLiteral("lblGridCount"));
        check = new QCheckBox(QStringLiteral("Fix"), object);
        check->setObjectName(QStringLiteral("chkFixPosition"));
        window.setCentralWidget(central);
    }
};

} // namespace

void TestApplication::captionsByObjectName()
{
    Form1 f;
    // One call has to reach all the controls, whether they are children of the window, actions in
    // its menus or pages of its tab widget.
    ApplyWindowCaptions(&f.window);
    QCOMPARE(f.file->title(), QStringLiteral("Файл"));
    // A menu's title and the text of its action are the same property, so the entry in the menu
    // bar changes with it.
    QCOMPARE(f.file->menuAction()->text(), QStringLiteral("Файл"));
    QCOMPARE(f.newCard->text(), QStringLiteral("Новая визитка"));
    QCOMPARE(f.open->text(), QStringLiteral("Открыть проект"));
    // The action owned from outside the window gets its caption too, because the menu shows it.
    QCOMPARE(f.foreign->text(), QStringLiteral("Сохранить проект"));
    QCOMPARE(f.bar->windowTitle(), QStringLiteral("Панель инструментов"));
    QCOMPARE(f.shapes->text(), QStringLiteral("Добавить фигуру"));
    QCOMPARE(f.tabs->tabText(0), QStringLiteral("Фон"));
    QCOMPARE(f.tabs->tabText(1), QStringLiteral("Объект"));
    QCOMPARE(f.group->title(), QStringLiteral("Горизонтальные линии"));
    QCOMPARE(f.label->text(), QStringLiteral("Размер линий сетки"));
    QCOMPARE(f.check->text(), QStringLiteral("Фиксировать положение"));
}

void TestApplication::hintsOfActionsAndWidgets()
{
    // The start window's buttons have hints: a button takes it as tool tip, an action also as status tip.
    QWidget window;
    window.setObjectName(QStringLiteral("StartForm"));
    auto *button = new QPushButton(&window);
    button->setObjectName(QStringLiteral("btnOpen"));
    // This action carries the name of one of the start window's buttons: the captions go by window
    // and object name, not by the class of the control.
    auto *action = new QAction(&window);
    action->setObjectName(QStringLiteral("btnTemplates"));
    ApplyWindowCaptions(&window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Начало работы"));
    QCOMPARE(button->text(), QStringLiteral("Открыть визитку"));
    QCOMPARE(button->toolTip(), QStringLiteral("Открытие ранее созданной визитки"));
    QCOMPARE(action->text(), QStringLiteral("Шаблоны визиток"));
    QCOMPARE(action->toolTip(), QStringLiteral("Создание новой визитки на основе готовых шаблонов"));
    QCOMPARE(action->statusTip(), QStringLiteral("Создание новой визитки на основе готовых шаблонов"));
}

void TestApplication::unnamedAndUnknownKeepTheirTexts()
{
    QWidget window;
    // The window's own name selects which rows apply, so the same child name can be known in one
    // window and unknown in another.
    window.setObjectName(QStringLiteral("Form1"));
    window.setWindowTitle(QStringLiteral("kept"));
    auto *unnamed = new QPushButton(QStringLiteral("unnamed"), &window);
    auto *unknown = new QPushButton(QStringLiteral("unknown"), &window);
    unknown->setObjectName(QStringLiteral("btnNoSuchRow"));
    auto *known = new QPushButton(QStringLiteral("known"), &window);
    known->setObjectName(QStringLiteral("btnGridOn"));
    // A component of another window is not this window's.
    auto *other = new QPushButton(QStringLiteral("other"), &window);
    other->setObjectName(QStringLiteral("btnLoad"));
    ApplyWindowCaptions(&window);
    // There is no title row for this window, and a missing row must leave the existing title
    // instead of clearing it.
    QCOMPARE(window.windowTitle(), QStringLiteral("kept"));
    QCOMPARE(unnamed->text(), QStringLiteral("unnamed"));
    QCOMPARE(unknown->text(), QStringLiteral("unknown"));
    QCOMPARE(known->text(), QStringLiteral("Включить сетку"));
    QCOMPARE(other->text(), QStringLiteral("other"));
    // A row without a hint gives the text alone and leaves the tool tip empty.
    QVERIFY(known->toolTip().isEmpty());
}

// The two links have captions but no hints, so an empty tool tip is the expected value for them
// and not a gap in the data.
void TestApplication::startWindowTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("new card") << "btnNewCard"
                              << "Новая визитка"
                              << "Создание новой визитки с нуля";
    QTest::newRow("templates") << "btnTemplates"
                               << "Шаблоны визиток"
                               << "Создание новой визитки на основе готовых шаблонов";
    QTest::newRow("open") << "btnOpen"
                          << "Открыть визитку"
                          << "Открытие ранее созданной визитки";
    QTest::newRow("recent") << "btnRecent"
                            << "Недавние визитки"
                            << "Открытие визитки из списка недавних визиток";
    QTest::newRow("help link") << "lnkHelp"
                               << "Открыть справку"
                               << "";
    QTest::newRow("tutorial link") << "lnkTutorial"
                                   << "Он-лайн учебник"
                                   << "";
}

void TestApplication::startWindowTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    // The form is neither shown nor passed to ApplyWindowCaptions here, so its texts have to be in
    // place once the constructor is done.
    TStartForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Начало работы"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblQuestion"))->text(),
             QStringLiteral("Что вы хотите сделать?"));
    // The common base class is searched for, which lets the same lines check the large buttons and
    // the links.
    auto *button = form.findChild<QAbstractButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
}

void TestApplication::exceptionWindowTexts()
{
    TExceptionForm form(QStringLiteral("report"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Ошибка"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblCopy"))->text(),
             QStringLiteral("Пожалуйста, скопируйте и отправьте сообщение:"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblText"))->text(),
             QStringLiteral("В процессе работы программы обнаружена ошибка. Просьба сообщить о ней в службу "
                            "поддержки."));
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnSupport"))->text(),
             QStringLiteral("Служба поддержки"));
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("btnClose"))->text(), QStringLiteral("Закрыть"));
    // The report comes back as it was passed in, without text added by the window.
    QCOMPARE(form.Report(), QStringLiteral("report"));
}

void TestApplication::commandIcon_data()
{
    QTest::addColumn<QString>("name");
    const char *names[] = {"actNewCard",
                           "actOpen",
                           "actRecent",
                           "actSave",
                           "actSaveAs",
                           "actUndo",
                           "actRedo",
                           "actOriginal",
                           "actDelete",
                           "actAddText",
                           "mnuShapes",
                           "actAddRect",
                           "actAddOval",
                           "actAddLine",
                           "actAddDashed",
                           "actAddArrow",
                           "mnuPictures",
                           "actPictureFromFile",
                           "actPictureFromCatalogue",
                           "actFixLeft",
                           "actFixCenter",
                           "actFixRight",
                           "actAlignTop",
                           "actAlignBottom",
                           "actAlignMiddle",
                           "actAlignCentre",
                           "actBringToFront",
                           "actRaise",
                           "actSendToBack",
                           "actLower",
                           "actDuplicate",
                           "actZoomIn",
                           "actZoomOut",
                           "actFit",
                           "actZoom100",
                           "actGrid"};
    // Each name is its own row, so a missing or badly drawn icon is reported under its command's
    // name and the others are still checked.
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Renders each icon in three sizes and judges the pixels: enough of them in the palette's ink, not
// the whole square, and none in another colour. The disabled picture has to be the same drawing in
// the disabled ink.
void TestApplication::commandIcon()
{
    QFETCH(QString, name);
    QVERIFY(HasCommandIcon(name));
    const QIcon icon = CommandIcon(name, InkPalette(kInk, kDisabledInk));
    QVERIFY(!icon.isNull());
    for (int size : {16, 24, 32}) {
        const QImage normal = icon.pixmap(QSize(size, size), QIcon::Normal).toImage();
        QCOMPARE(normal.size(), QSize(size, size));
        const Ink ink = InkOf(normal, kInk);
        // An outline icon covers some of its square, never all of it.
        QVERIFY2(ink.solid >= size / 2, qPrintable(QStringLiteral("%1 solid pixels").arg(ink.solid)));
        // For 16 pixels this means at least 8 solid pixels and fewer than 16 * 16 * 3 / 4 = 192
        // drawn ones.
        QVERIFY(ink.drawn < size * size * 3 / 4);
        QCOMPARE(ink.otherColour, 0);

        const QImage disabled = icon.pixmap(QSize(size, size), QIcon::Disabled).toImage();
        QVERIFY(disabled != normal);
        const Ink grey = InkOf(disabled, kDisabledInk);
        // The same number of drawn pixels shows that only the colour changed; a picture that was
        // faded or drawn differently would not match in both checks.
        QCOMPARE(grey.drawn, ink.drawn);
        QCOMPARE(grey.otherColour, 0);
    }
}

void TestApplication::noIconForOtherNames()
{
    // Besides a command without an icon these are an empty name, a path that would lead to an
    // existing icon if names were simply joined to a folder, and a name in the wrong case.
    for (const QString &name : {QStringLiteral("actQuit"), QString(), QStringLiteral("../commands/actSave"),
                                QStringLiteral("actsave")}) {
        QVERIFY2(!HasCommandIcon(name), qPrintable(name));
        QVERIFY(CommandIcon(name, QPalette()).isNull());
    }
}

void TestApplication::iconsOfAWindowFollowItsPalette()
{
    QMainWindow window;
    window.setPalette(InkPalette(kInk, kDisabledInk));
    QToolBar *bar = window.addToolBar(QStringLiteral("tools"));
    auto *save = new QAction(QStringLiteral("save"), &window);
    save->setObjectName(QStringLiteral("actSave"));
    bar->addAction(save);
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("menu"));
    // Destroyed before the window, as locals go in reverse order; its action then leaves the menu
    // by itself.
    QObject elsewhere;
    auto *undo = new QAction(QStringLiteral("undo"), &elsewhere);
    undo->setObjectName(QStringLiteral("actUndo"));
    menu->addAction(undo);
    auto *quit = new QAction(QStringLiteral("quit"), menu);
    quit->setObjectName(QStringLiteral("actQuit"));
    menu->addAction(quit);
    auto *shapes = new QToolButton(bar);
    shapes->setObjectName(QStringLiteral("mnuShapes"));
    bar->addWidget(shapes);

    // Sets the icons once. The checks after the palette change below don't call it again, so the
    // icons have to follow the palette on their own.
    ApplyCommandIcons(&window);
    // An action without an icon of its own stays without one instead of getting a substitute.
    QVERIFY(quit->icon().isNull());
    for (const QIcon &icon : {save->icon(), undo->icon(), shapes->icon()}) {
        QVERIFY(!icon.isNull());
        QVERIFY(InkOf(icon.pixmap(24, 24).toImage(), kInk).solid > 0);
    }

    // Another theme: the icons are drawn again in its colours.
    const QColor lightInk(240, 240, 240);
    window.setPalette(InkPalette(lightInk, QColor(90, 90, 90)));
    // The icon is taken from the action anew; a copy fetched before the palette changed could
    // still hold the old colours.
    const Ink ink = InkOf(save->icon().pixmap(24, 24).toImage(), lightInk);
    QVERIFY(ink.solid > 0);
    QCOMPARE(ink.otherColour, 0);
    QCOMPARE(InkOf(shapes->icon().pixmap(24, 24).toImage(), lightInk).otherColour, 0);
}

void TestApplication::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The next
    // row swaps the colours and expects the same, because the lighter one always goes on top.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
    // Mid grey #777777 against white is the usual example just below 4.5.
    QTest::newRow("grey 77 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.478;
    // Pure blue has a luminance of 0.0722, which gives 1.05 / 0.1222 = 8.592. Equal weights for
    // the three channels would miss this value by far.
    QTest::newRow("pure blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.592;
}

void TestApplication::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
}

// Only the value 1 selects the dark colours. The rows with 7 and -1 hold the rule that an unknown
// number, such as one from a damaged setting, gives the light skin and not an empty palette.
void TestApplication::skinColours_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("windowText");
    QTest::addColumn<QColor>("button");
    QTest::addColumn<QColor>("highlight");
    QTest::newRow("1 is the dark AlterMetro") << 1 << QColor(0x2D, 0x2D, 0x30) << QColor(0xF1, 0xF1, 0xF1)
                                              << QColor(0x3F, 0x3F, 0x46) << QColor(0x00, 0x7A, 0xCC);
    QTest::newRow("0 is the light Office 2007") << 0 << QColor(0xDF, 0xE9, 0xF5) << QColor(0x15, 0x42, 0x8B)
                                                << QColor(0xD5, 0xE4, 0xF2) << QColor(0xFF, 0xD5, 0x5A);
    QTest::newRow("any other value is light") << 7 << QColor(0xDF, 0xE9, 0xF5) << QColor(0x15, 0x42, 0x8B)
                                              << QColor(0xD5, 0xE4, 0xF2) << QColor(0xFF, 0xD5, 0x5A);
    QTest::newRow("negative is light") << -1 << QColor(0xDF, 0xE9, 0xF5) << QColor(0x15, 0x42, 0x8B)
                                       << QColor(0xD5, 0xE4, 0xF2) << QColor(0xFF, 0xD5, 0x5A);
}

void TestApplication::skinColours()
{
    QFETCH(int, skin);
    QFETCH(QColor, window);
    QFETCH(QColor, windowText);
    QFETCH(QColor, button);
    QFETCH(QColor, highlight);
    const QPalette palette = SkinPalette(skin);
    // Both groups must agree, or the colours would change when a window loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(palette.color(group, QPalette::Window), window);
        QCOMPARE(palette.color(group, QPalette::WindowText), windowText);
        // Text on buttons has the colour of the window's text, so the data needs no column for it.
        QCOMPARE(palette.color(group, QPalette::ButtonText), windowText);
        QCOMPARE(palette.color(group, QPalette::Button), button);
        QCOMPARE(palette.color(group, QPalette::Highlight), highlight);
    }
}

void TestApplication::skinLinksAndDisabledText_data()
{
    QTest::addColumn<int>("skin");
    QTest::newRow("dark AlterMetro") << 1;
    QTest::newRow("light Office 2007") << 0;
}

void TestApplication::skinLinksAndDisabledText()
{
    QFETCH(int, skin);
    const QPalette palette = SkinPalette(skin);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    for (QPalette::ColorRole link : {QPalette::Link, QPalette::LinkVisited}) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            // 4.5 is the usual lower limit for the contrast of normal text; visited links have to
            // reach it as well as new ones.
            const double ratio = ContrastRatio(palette.color(group, link), window);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("link contrast %1").arg(ratio)));
        }
    }
    // Disabled texts are their own colour, clearly dimmer than the enabled ones (at most two thirds of
    // their contrast against the background they stand on) and still there (contrast of 2 at least).
    struct Pair
    {
        // Which text role is read on which background; contrast means something only for the two
        // together.
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    };
    for (const Pair &pair :
         {Pair{QPalette::ButtonText, QPalette::Button}, Pair{QPalette::WindowText, QPalette::Window},
          Pair{QPalette::Text, QPalette::Base}}) {
        const QColor active = palette.color(QPalette::Active, pair.text);
        const QColor disabled = palette.color(QPalette::Disabled, pair.text);
        // Checked apart from the ratios, so that a palette with one colour for both states fails
        // at a line that says so.
        QVERIFY(disabled != active);
        const double enabledRatio = ContrastRatio(active, palette.color(QPalette::Active, pair.background));
        const double disabledRatio =
            ContrastRatio(disabled, palette.color(QPalette::Disabled, pair.background));
        // With an enabled contrast of 9 the disabled one has to lie between 2 and 6. Below an
        // enabled contrast of 3 no value could satisfy both limits.
        QVERIFY2(disabledRatio <= enabledRatio * 2 / 3 && disabledRatio >= 2.0,
                 qPrintable(QStringLiteral("role %1: enabled %2, disabled %3")
                                .arg(int(pair.text))
                                .arg(enabledRatio)
                                .arg(disabledRatio)));
    }
}

void TestApplication::startWindowLinksInLinkColour_data()
{
    // Runs the other data function, so both tests go through the same skins and a new skin is
    // added in one place.
    skinLinksAndDisabledText_data();
}

void TestApplication::startWindowLinksInLinkColour()
{
    QFETCH(int, skin);
    const QPalette palette = SkinPalette(skin);
    TStartForm form;
    // Set before the form is shown, so the links are painted with the skin's colours from the
    // start.
    form.setPalette(palette);
    form.show();
    for (const QString &name : {QStringLiteral("lnkHelp"), QStringLiteral("lnkTutorial")}) {
        auto *link = form.findChild<QAbstractButton *>(name);
        QVERIFY(link);
        QVERIFY(link->font().underline());
        // Draws the link into a picture without alpha, which allows comparing its pixels directly
        // with the opaque link colour.
        const QImage shot = link->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor ink = palette.color(QPalette::Active, QPalette::Link);
        int inLinkColour = 0;
        int darkBlue = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                inLinkColour += c == ink;
                // These two are the usual default blues of links. One such pixel would mean that a
                // link was painted without regard to the palette.
                darkBlue += c == QColor(0, 0, 255) || c == QColor(0, 0, 0xEE);
            }
        }
        // The underline alone is a run of pixels as wide as the text, in exactly the link colour.
        QVERIFY2(inLinkColour >= link->fontMetrics().horizontalAdvance(link->text()) / 2,
                 qPrintable(QString::number(inLinkColour)));
        QCOMPARE(darkBlue, 0);
    }
}

void TestApplication::qtCatalogue_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("found");
    const QString qt = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QTest::newRow("Russian from Qt's folder") << qt << "ru" << true;
    // A folder that doesn't exist must give a plain false, just like the empty path in the next
    // row, without borrowing the catalogue from Qt's own folder.
    QTest::newRow("no such folder") << "/nonexistent/translations"
                                    << "ru" << false;
    QTest::newRow("no folder") << ""
                               << "ru" << false;
    // Only the language's own catalogue counts: no fallback to another file of the folder.
    QTest::newRow("a language without a catalogue") << qt << "kl" << false;
}

void TestApplication::qtCatalogue()
{
    QFETCH(QString, folder);
    QFETCH(QString, language);
    QFETCH(bool, found);
    // Only a row that expects the catalogue depends on the installed package; the rows for
    // failures run on every machine.
    if (found && !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("qtbase_ru.qm"))))
        QSKIP("Qt's Russian catalogue is not installed (Debian package qt6-translations-l10n)");
    QTranslator translator;
    QCOMPARE(TApplication::LoadQtCatalogue(translator, QLocale(language), folder), found);
    // After a failed load the translator must be empty, so that installing it would not change any
    // text.
    QCOMPARE(translator.isEmpty(), !found);
    // The texts of Qt's standard dialog buttons are looked up under the context "QPlatformTheme".
    if (found)
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}

void TestApplication::standardButtonsInRussian()
{
    // The test program is itself a TApplication: the catalogue was installed at its start.
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    // The same condition as in qtCatalogue: without the file on this machine the application had
    // nothing to install, which is no failure of the program.
    if (!QFileInfo::exists(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                               .filePath(QStringLiteral("qtbase_ru.qm"))))
        QSKIP("Qt's Russian catalogue is not installed (Debian package qt6-translations-l10n)");
    QVERIFY(app->QtCatalogueInstalled());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // The translations may contain an & that marks the shortcut letter; it is removed so that only
    // the word is compared.
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(u'&'), QStringLiteral("Нет"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
}

void TestApplication::programIcon()
{
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    // The sizes are asked one by one, because an icon would scale another picture for a missing
    // size and hide the gap.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    // The 256-pixel drawing: the card's orange band on the left with a white round logo in it, and a
    // transparent corner below the cards.
    const QImage big = icon.pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(big.size(), QSize(256, 256));
    // qRgb gives a fully opaque colour, so this also fails if the band is partly transparent.
    QCOMPARE(big.pixel(30, 120), qRgb(0xf2, 0x8c, 0x28));
    QCOMPARE(big.pixel(52, 156), qRgb(0xff, 0xff, 0xff));
    QCOMPARE(qAlpha(big.pixel(2, 252)), 0);
}

namespace {

// The desktop databases' refresh tools run detached and would still be writing into a test's folder when
// it is removed; with no PATH they are not found and not started.
struct NoRefreshTools
{
    // Members are initialised before the constructor's body runs, so this holds the real PATH
    // before it is replaced. The destructor puts it back even when a failed check leaves the test
    // early.
    QByteArray path = qgetenv("PATH");
    NoRefreshTools() { qputenv("PATH", "/nonexistent"); }
    ~NoRefreshTools() { qputenv("PATH", path); }
};

} // namespace

void TestApplication::registryInstallsTheIcons()
{
    NoRefreshTools quiet;
    QTemporaryDir home;
    // The first argument stands for the user's data folder, so the registration writes into the
    // temporary folder and not into the real one of whoever runs the test.
    QVERIFY(RegistryExt(home.path(), QStringLiteral("/opt/vellumo/bin/vellumo")));
    const QString shipped = ProgramFolders::programFolder() + QStringLiteral("Resources/icons/hicolor/");
    const QStringList files = ThemeIconFiles();
    // Fixes the number of files, since the loop below would also pass with an empty or shortened
    // list.
    QCOMPARE(files.size(), 16);
    for (const QString &file : files) {
        QFile copy(home.filePath(QStringLiteral("icons/hicolor/") + file));
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(file));
        QFile original(shipped + file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The bytes are compared, so the icons have to be copied as they are and not scaled or
        // saved again.
        QCOMPARE(copy.readAll(), original.readAll());
    }
    // %1 stands twice in the path and both are filled with the size, as in "48x48". A file that is
    // missing or unreadable gives a null image, whose size doesn't match either.
    for (int size : {16, 48, 256}) {
        const QImage program(home.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/vellumo.png").arg(size)));
        QCOMPARE(program.size(), QSize(size, size));
        const QImage project(home.filePath(
            QStringLiteral("icons/hicolor/%1x%1/mimetypes/application-x-vellumo-project.png").arg(size)));
        QCOMPARE(project.size(), QSize(size, size));
    }
    // Registering again changes nothing and still succeeds.
    const QString png = home.filePath(QStringLiteral("icons/hicolor/48x48/apps/vellumo.png"));
    const QDateTime written = QFileInfo(png).lastModified();
    QVERIFY(RegistryExt(home.path(), QStringLiteral("/opt/vellumo/bin/vellumo")));
    // An equal time shows that the second registration left the existing file alone rather than
    // writing the same bytes once more.
    QCOMPARE(QFileInfo(png).lastModified(), written);
}

void TestApplication::registryNamesTheIcons()
{
    NoRefreshTools quiet;
    QTemporaryDir home;
    // The path contains a space: without quotes around it the desktop would take "/opt/my" for the
    // program. The %f stays outside the quotes, where it is replaced by the file to open.
    QVERIFY(RegistryExt(home.path(), QStringLiteral("/opt/my apps/vellumo")));
    QFile desktop(home.filePath(QStringLiteral("applications/vellumo.desktop")));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(desktop.readAll()).split(u'\n');
    QVERIFY(lines.contains(QStringLiteral("Icon=vellumo")));
    QVERIFY(lines.contains(QStringLiteral("Exec=\"/opt/my apps/vellumo\" %f")));
    QFile mime(home.filePath(QStringLiteral("mime/packages/vellumo-prgi.xml")));
    QVERIFY(mime.open(QIODevice::ReadOnly));
    // The name has to match the icon installed under mimetypes, application-x-vellumo-project.png,
    // or project files would appear without their icon.
    QVERIFY(mime.readAll().contains("<icon name=\"application-x-vellumo-project\"/>"));
}

void TestApplication::registryFailsWithoutAFolder()
{
    NoRefreshTools quiet;
    // The data folder is a file: nothing can be written under it.
    QTemporaryDir dir;
    const QString blocked = dir.filePath(QStringLiteral("file"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A path below a plain file cannot be created, and the failure has to come back as false.
    QVERIFY(!RegistryExt(blocked, QStringLiteral("/usr/bin/vellumo")));
}

void TestApplication::installedFilesMatchTheRegistered()
{
    // The system-wide MIME type is the one the program registers for the user.
    const QString apps = QDir::cleanPath(QStringLiteral(VELLUMO_TEST_FIXTURES "/../../../src/apps/vellumo"));
    QFile xml(apps + QStringLiteral("/vellumo-prgi.xml"));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    // Compared as a whole, so a change to the type has to be made in the shipped file and in the
    // program's text together.
    QCOMPARE(QString::fromUtf8(xml.readAll()), ProjectMimeTypeXml());
    // The installed entry is named after the program's id and says what the user's own says but the path.
    QFile desktop(apps + u'/' + QString::fromUtf16(kDesktopId) + QStringLiteral(".desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QStringList installed = QString::fromUtf8(desktop.readAll()).split(u'\n');
    const QStringList own = DesktopEntry(QStringLiteral("/opt/vellumo/bin/vellumo"), QStringLiteral("vellumo")).split(u'\n');
    // Exec is left out of the comparison because it differs by design: the user's own entry holds
    // a full path, the installed one the bare command. The equals sign belongs to the key, so
    // "Comment=" doesn't match the line that begins with "Comment[ru]=".
    for (const QString &key : {QStringLiteral("Icon="), QStringLiteral("MimeType="), QStringLiteral("Categories="),
                               QStringLiteral("Name[ru]="), QStringLiteral("Comment="), QStringLiteral("Comment[ru]=")}) {
        // Gives the first line with the key, or an empty string. The check that follows refuses
        // the empty one, since a key missing from both files would otherwise compare as equal.
        const auto line = [&key](const QStringList &lines) {
            for (const QString &l : lines) {
                if (l.startsWith(key))
                    return l;
            }
            return QString();
        };
        QVERIFY2(!line(installed).isEmpty(), qPrintable(key));
        QCOMPARE(line(own), line(installed));
    }
    QVERIFY(installed.contains(QStringLiteral("Exec=vellumo %f")));
}

void TestApplication::ownEntryValidates()
{
    // The entry written for a program run from a build tree passes the desktop's own check, hints included.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The tool belongs to the desktop and not to the program, so its absence skips the test
    // instead of failing it.
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vellumo.desktop"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(DesktopEntry(QStringLiteral("/home/user/src/vellumo/build/vellumo"), QStringLiteral("vellumo")).toUtf8());
    file.close();
    QProcess check;
    check.start(validator, {path});
    QVERIFY(check.waitForFinished(30000));
    // The validator's hints are printed without changing the exit code, so both outputs are read
    // and have to be empty.
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0 && said.isEmpty(), said.constData());
}

void TestApplication::installedEntryStopsTheUsersOwn_data()
{
    // Each string stands for one data folder in order of search: an empty one leaves the folder
    // without an entry, a path creates that file, and a path with a slash at the end creates a
    // folder of that name.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("installed");
    const QString id = QStringLiteral("applications/") + QString::fromUtf16(kDesktopId) + QStringLiteral(".desktop");
    QTest::newRow("package in the second folder") << QStringList{QString(), id} << true;
    QTest::newRow("install into the user's prefix") << QStringList{id, QString()} << true;
    // The entry the program writes for a build tree is not an installed one.
    QTest::newRow("only the program's own entry") << QStringList{QStringLiteral("applications/vellumo.desktop"), QString()}
                                                  << false;
    QTest::newRow("nothing") << QStringList{QString(), QString()} << false;
    QTest::newRow("a folder of that name") << QStringList{QString(), id + u'/'} << false;
}

void TestApplication::installedEntryStopsTheUsersOwn()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, installed);
    QTemporaryDir root;
    QStringList dirs;
    for (int i = 0; i < entries.size(); ++i) {
        const QString dir = root.filePath(QString::number(i));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/applications")));
        // For the last row mkpath makes a folder whose name ends in ".desktop"; it exists but is
        // no file, so it must not count as an installed entry.
        if (entries[i].endsWith(u'/')) {
            QVERIFY(QDir().mkpath(dir + u'/' + entries[i]));
        } else if (!entries[i].isEmpty()) {
            QFile file(dir + u'/' + entries[i]);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One header line is enough, because the presence of the file decides here and not its
            // contents.
            file.write("[Desktop Entry]\n");
        }
        dirs.append(dir);
    }
    QCOMPARE(DesktopEntryInstalled(dirs), installed);
}

namespace {

// A file that cannot be opened gives an empty array, which compares equal to the contents of an
// empty file; tests that need to tell the two apart have to check for the file itself.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders above the file first, since the user's data folder is missing on a first
// start. A failed open ends this helper but not the test that called it.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

void TestApplication::keywordsAtStartAndExit_data()
{
    QTest::addColumn<QByteArray>("shipped"); // the program folder's Data/Keywords.dat; null for none
    QTest::addColumn<QByteArray>("users");   // the user's Keywords.dat before the start; null for none
    QTest::addColumn<QStringList>("loaded"); // the index after the start
    // The shipped list has Windows line ends, while the expected lines have none: a carriage
    // return left at the end of a keyword would show up as a difference.
    const QByteArray shipped = "\\Data\\Templates\\Auto\\A1.prgi=авто машина\r\n"
                               "\\Data\\Templates\\Food\\F1.prgi=кафе\r\n";
    const QStringList shippedLines{QStringLiteral("\\Data\\Templates\\Auto\\A1.prgi=авто машина"),
                                   QStringLiteral("\\Data\\Templates\\Food\\F1.prgi=кафе")};
    QTest::newRow("first start: the shipped list is copied") << shipped << QByteArray() << shippedLines;
    QTest::newRow("the user's own list is kept")
        << shipped << QByteArray("\\Data\\Templates\\My\\M.prgi=моя\n")
        << QStringList{QStringLiteral("\\Data\\Templates\\My\\M.prgi=моя")};
    QTest::newRow("no list anywhere: empty index") << QByteArray() << QByteArray() << QStringList{};
}

// Follows the index through one run: files laid out, StartKeywords, a line added in memory,
// FinishKeywords, then both files read back. The null arrays in the data mean that a file is not
// created at all, which is different from an empty one.
void TestApplication::keywordsAtStartAndExit()
{
    QFETCH(QByteArray, shipped);
    QFETCH(QByteArray, users);
    QFETCH(QStringList, loaded);
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program/"));
    // The user data folder does not exist yet on a first start.
    const QString user = dir.filePath(QStringLiteral("home/Vellumo/"));
    // The folder is created in every row, so the row without a list misses just the file.
    QDir().mkpath(program + QStringLiteral("Data"));
    if (!shipped.isNull())
        WriteAll(program + QStringLiteral("Data/Keywords.dat"), shipped);
    if (!users.isNull())
        WriteAll(user + QStringLiteral("Keywords.dat"), users);

    app->StartKeywords(program, user);
    QVERIFY(app->Keywords());
    QCOMPARE(app->Keywords()->KeyList(), loaded);
    QCOMPARE(app->Keywords()->KeyListPath(), user + QStringLiteral("Keywords.dat"));
    // Compares bytes, so the first copy has to keep the line ends of the shipped file.
    if (users.isNull() && !shipped.isNull())
        QCOMPARE(ReadAll(user + QStringLiteral("Keywords.dat")), shipped);

    // A change made during the run reaches the user's file when the run ends.
    app->Keywords()->KeyList().append(QStringLiteral("\\Data\\Templates\\New\\N.prgi=новый"));
    app->FinishKeywords();
    // Finishing also removes the index, so anything that asks for it later must be ready for a
    // null pointer.
    QVERIFY(!app->Keywords());
    // Either kind of line end is accepted and empty parts are dropped, so the check is about the
    // lines and their order and not about how the file ends.
    const QStringList saved = QString::fromUtf8(ReadAll(user + QStringLiteral("Keywords.dat")))
                                  .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    QCOMPARE(saved, loaded + QStringList{QStringLiteral("\\Data\\Templates\\New\\N.prgi=новый")});
    // The program folder's list is never written.
    QCOMPARE(ReadAll(program + QStringLiteral("Data/Keywords.dat")),
             shipped.isNull() ? QByteArray() : shipped);
    // A second finish without an index must do nothing; it can happen when the run is finished by
    // hand and the event loop ends afterwards.
    app->FinishKeywords();
}

void TestApplication::keywordsStartedAgain()
{
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first/"));
    const QString second = dir.filePath(QStringLiteral("second/"));
    app->StartKeywords(dir.filePath(QStringLiteral("program/")), first);
    app->Keywords()->KeyList().append(QStringLiteral("a=b"));
    // Started without finishing first. The program folder named here doesn't exist, so the new
    // index has to begin empty and must not keep "a=b" from the old one.
    app->StartKeywords(dir.filePath(QStringLiteral("program/")), second);
    // The first index was written back before the second one took its place.
    QCOMPARE(ReadAll(first + QStringLiteral("Keywords.dat")).trimmed(), QByteArray("a=b"));
    QCOMPARE(app->Keywords()->KeyListPath(), second + QStringLiteral("Keywords.dat"));
    QVERIFY(app->Keywords()->KeyList().isEmpty());
    // The application outlives the test, so the index is finished here while its temporary folder
    // still exists.
    app->FinishKeywords();
}

void TestApplication::keywordsSavedWhenTheEventLoopEnds()
{
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user/"));
    app->StartKeywords(dir.filePath(QStringLiteral("program/")), user);
    app->Keywords()->KeyList().append(QStringLiteral("x=y"));
    // quit has no effect before the event loop runs, so it is queued with a zero timer and takes
    // effect as soon as exec starts.
    QTimer::singleShot(0, app, &QCoreApplication::quit);
    QCOMPARE(QCoreApplication::exec(), 0);
    // FinishKeywords isn't called in this test: the end of the event loop has to save the list and
    // remove the index.
    QVERIFY(!app->Keywords());
    QCOMPARE(ReadAll(user + QStringLiteral("Keywords.dat")).trimmed(), QByteArray("x=y"));
}

// Written out instead of using QTEST_MAIN, which would create a plain QApplication; the tests cast
// the running instance to TApplication. It has to exist before the tests start and is destroyed
// after the test object.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestApplication test;
    // QTEST_MAIN would do this as well: it tells Qt Test where the sources lie, for finding test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_application.moc"
