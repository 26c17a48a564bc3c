// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/exceptionform.h"
#include "app/startform.h"
#include "app/windowcaptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace vellumo;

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
};

namespace {

// A window named like the main window, with one control of every kind the caption table can name.
struct Form1
{
    QMainWindow window;
    QMenu *file = nullptr;
    QAction *newCard = nullptr;   // owned by the menu
    QAction *open = nullptr;      // owned by the tool bar
    QAction *foreign = nullptr;   // owned by nobody inside the window, shown in its menu
    QObject foreignOwner;
    QToolBar *bar = nullptr;
    QToolButton *shapes = nullptr;
    QTabWidget *tabs = nullptr;
    QWidget *background = nullptr;
    QWidget *object = nullptr;
    QGroupBox *group = nullptr;
    QLabel *label = nullptr;
    QCheckBox *check = nullptr;

    Form1()
    {
        window.setObjectName(QStringLiteral("Form1"));
        file = window.menuBar()->addMenu(QStringLiteral("File"));
        file->setObjectName(QStringLiteral("mnuFile"));
        newCard = new QAction(QStringLiteral("New"), file);
        newCard->setObjectName(QStringLiteral("actNewCard"));
        file->addAction(newCard);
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
    ApplyWindowCaptions(&f.window);
    QCOMPARE(f.file->title(), QStringLiteral("Файл"));
    QCOMPARE(f.file->menuAction()->text(), QStringLiteral("Файл"));
    QCOMPARE(f.newCard->text(), QStringLiteral("Новая визитка"));
    QCOMPARE(f.open->text(), QStringLiteral("Открыть проект"));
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
    QCOMPARE(window.windowTitle(), QStringLiteral("kept"));
    QCOMPARE(unnamed->text(), QStringLiteral("unnamed"));
    QCOMPARE(unknown->text(), QStringLiteral("unknown"));
    QCOMPARE(known->text(), QStringLiteral("Включить сетку"));
    QCOMPARE(other->text(), QStringLiteral("other"));
    QVERIFY(known->toolTip().isEmpty());
}

void TestApplication::startWindowTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("new card") << "btnNewCard" << "Новая визитка" << "Создание новой визитки с нуля";
    QTest::newRow("templates") << "btnTemplates" << "Шаблоны визиток"
                               << "Создание новой визитки на основе готовых шаблонов";
    QTest::newRow("open") << "btnOpen" << "Открыть визитку" << "Открытие ранее созданной визитки";
    QTest::newRow("recent") << "btnRecent" << "Недавние визитки"
                            << "Открытие визитки из списка недавних визиток";
    QTest::newRow("help link") << "lnkHelp" << "Открыть справку" << "";
    QTest::newRow("tutorial link") << "lnkTutorial" << "Он-лайн учебник" << "";
}

void TestApplication::startWindowTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    TStartForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Начало работы"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lblQuestion"))->text(),
             QStringLiteral("Что вы хотите сделать?"));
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
    QCOMPARE(form.Report(), QStringLiteral("report"));
}

QTEST_MAIN(TestApplication)
#include "test_application.moc"
