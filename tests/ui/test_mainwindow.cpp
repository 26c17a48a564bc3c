// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/formrecentlyproj.h"
#include "app/mainwindow.h"
#include "app/startform.h"
#include "base/appsettings.h"
#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "persist/projectmanager.h"
#include "templates/cardsizebox.h"
#include "templates/newvis.h"
#include "templates/vistemps.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vellumo;

namespace {

// Runs `action` on the first modal window of type W that appears, from inside its event loop.
template <class W> class WhenShown
{
public:
    // The action is kept until a matching window appears, so the object must be created before the
    // call that opens the modal window, because that call does not return until the window closes.
    explicit WhenShown(std::function<void(W *)> action) : mAction(std::move(action))
    {
        // A modal window's event loop still delivers timer events, which lets this code run while
        // the test itself is blocked in the call that opened the window. The cast gives null both
        // when no modal window is active and when the active one is of another type, so polling
        // simply goes on.
        QObject::connect(&mTimer, &QTimer::timeout, &mTimer, [this] {
            if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
                // Stopping comes before the action because the action may open another modal
                // window, whose event loop would otherwise let this timer fire again. It also
                // limits the action to one run per object.
                mTimer.stop();
                ++mSeen;
                mAction(w);
            }
        });
        mTimer.start(10);
    }
    // Gives 0 while no matching window has appeared and 1 afterwards. Tests compare it with 1 to
    // prove that the window really was shown.
    int seen() const { return mSeen; }

private:
    std::function<void(W *)> mAction;
    // Owned by value, so destroying the helper ends the polling and its connection.
    QTimer mTimer;
    int mSeen = 0;
};

// Takes every address handed to the desktop (QDesktopServices::openUrl) for the schemes a browser opens,
// so a test sees what would have been opened, and nothing reaches a real browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher()
    {
        // URL handlers are global to the application and are called by slot name, so the string
        // must match the `open` slot below.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1StringView(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // Gives the schemes back to the desktop, so that a catcher affects just the test that
        // created it.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1StringView(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to stay a slot taking a QUrl, since QDesktopServices finds it by name at run time.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Qt Test runs the private slots in declaration order on one instance. A slot ending in `_data`
// fills the table for the test of the same name, which then runs once per row. The members outlive
// a single test, so `init` gives them fresh values before each run.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void opensAndCloses();
    void closingStartWindowGivesBlankCard_data();
    void closingStartWindowGivesBlankCard();
    void newCardCommandAsksFirst_data();
    void newCardCommandAsksFirst();
    void startWindowRecentChoiceOpensProject();
    void recentChoiceAsksToSaveModifiedCard_data();
    void recentChoiceAsksToSaveModifiedCard();
    void openingUpdatesTheEntry_data();
    void openingUpdatesTheEntry();
    void firstStartOpensNothing();
    void startWindowLinksOpenLocalHelp_data();
    void startWindowLinksOpenLocalHelp();
    void wizardTemplatesKeepTheCardUntilApplied_data();
    void wizardTemplatesKeepTheCardUntilApplied();

private:
    TMainWindowOptions options() const;
    std::unique_ptr<MainWindow> startWindow(const TMainWindowOptions &options);
    // A real project file (a copy of the program's blank card) in the temporary folder.
    QString makeProject(const QString &name);
    // The program folder's blank business card as a new, unsaved card.
    void verifyBlankCard(const MainWindow &window);

    // Shared by the whole run and deleted with the test object; tests stay apart through numbered
    // names inside it.
    QTemporaryDir mDir;
    // Ends with a slash, because paths are built by appending to it directly.
    QString mUser;
    QString mSettingsFile;
    QStringList mMessages;
    // Object names of the dialogs passed to the dialog runner, in the order they were requested.
    QStringList mDialogs;
};

void TestMainWindow::initTestCase()
{
    // Moves the QStandardPaths locations to test folders, so the user's own data and settings
    // there are not touched.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

void TestMainWindow::init()
{
    // The counter survives between calls and `init` runs before each data row, so the first run
    // gets `user1/` and `settings1.ini`, the next `user2/` and `settings2.ini`. No run sees the
    // recent list or first-start flag left by another.
    static int n = 0;
    ++n;
    mUser = mDir.filePath(QStringLiteral("user%1/").arg(n));
    mSettingsFile = mDir.filePath(QStringLiteral("settings%1.ini").arg(n));
    mMessages.clear();
    mDialogs.clear();
}

TMainWindowOptions TestMainWindow::options() const
{
    // The base set leaves out the start window and the file type registration and points storage
    // at this run's paths. Tests that need the start window switch it back on in their copy.
    TMainWindowOptions options;
    options.showStartWindow = false;
    options.registerFileType = false;
    options.settingsFile = mSettingsFile;
    options.userDataFolder = mUser;
    return options;
}

std::unique_ptr<MainWindow> TestMainWindow::startWindow(const TMainWindowOptions &options)
{
    // The handlers are installed before the window is shown, because dialogs may already be
    // requested during start-up. Tests replace them later when they need another answer.
    auto window = std::make_unique<MainWindow>(options);
    window->setMessageHandler([this](const QString &text) { mMessages.append(text); });
    // Cancel is the default answer, so a test that wants the current card discarded has to install
    // its own handler.
    window->setQuestionHandler([](const QString &) { return QMessageBox::Cancel; });
    // The program's own dialogs (the new-card wizard, the template browser) are counted and cancelled.
    window->setDialogRunner([this](QDialog &dialog) {
        mDialogs.append(dialog.objectName());
        return int(QDialog::Rejected);
    });
    // The spy must exist before `show()`, or a signal sent during the wait for exposure would be
    // lost.
    QSignalSpy started(window.get(), &MainWindow::firstActivationDone);
    window->resize(1200, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // The wait for exposure runs the event loop, so the signal may have arrived already. `wait()`
    // looks for a new emission, hence the check for a recorded one first. On a timeout the caller
    // gets null and its `QVERIFY(window)` fails.
    if (started.isEmpty() && !started.wait(5000))
        return nullptr;
    return window;
}

QString TestMainWindow::makeProject(const QString &name)
{
    const QString path = mDir.filePath(name);
    // `QFile::copy` does not overwrite, and the folder is shared by the data rows, so a file of
    // the same name from an earlier row has to go first.
    QFile::remove(path);
    QFile::copy(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi"), path);
    return path;
}

void TestMainWindow::opensAndCloses()
{
    auto window = startWindow(options());
    QVERIFY(window);
    QVERIFY(window->windowTitle().contains(QStringLiteral("Vellumo")));
    QVERIFY(!window->menuBar()->actions().isEmpty());
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
}

void TestMainWindow::verifyBlankCard(const MainWindow &window)
{
    // 90 x 50 mm, white, with the eleven contact texts.
    QCOMPARE(window.Geometry().widthMm, 90.0);
    QCOMPARE(window.Geometry().heightMm, 50.0);
    // The pixel size follows from the millimetres at 0.0393 x 600 = 23.58 pixels each: 90 x 23.58
    // = 2122.2 gives 2122, and 50 x 23.58 = 1179.
    QCOMPARE(window.Imaga()->CanvasSize(), QSize(2122, 1179));
    QCOMPARE(window.Document().CardA().BGType, int(bgSolid));
    QCOMPARE(window.Imaga()->Canvas().pixel(3, 3), qRgb(255, 255, 255));
    QCOMPARE(window.Imaga()->Layers().Count(), 11);
    // The count above does not tell which layers are present; looking up each contact tag does.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        QVERIFY(window.Imaga()->Layers().FindByTag(id));
    QCOMPARE(window.Imaga()->Kind(), int(ckBusinessCard));
    QVERIFY(!window.Imagb());
    QVERIFY(!window.ProjectModified());
    // A fresh history holds one step, the starting state, and each added text adds one more.
    QCOMPARE(window.HistoryManager()->StepCount(), 1);
    // A new card, not the program's file: saving asks for a name.
    QCOMPARE(window.CurrentProjFullPath(), QString());
    QCOMPARE(window.CurrentProjName(), QStringLiteral("Новый проект"));
}

void TestMainWindow::closingStartWindowGivesBlankCard_data()
{
    // `button` is the object name of the start window button to click, empty for none. `dialogs`
    // lists the object names the dialog runner should have seen.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("dialogs");
    QTest::newRow("close box") << "" << QStringList();
    QTest::newRow("new card, wizard cancelled") << "btnNewCard" << QStringList{u"NewVis"_qs};
    QTest::newRow("templates cancelled, then the close box") << "btnTemplates" << QStringList{u"VisTemps"_qs};
}

void TestMainWindow::closingStartWindowGivesBlankCard()
{
    QFETCH(QString, button);
    QFETCH(QStringList, dialogs);
    TMainWindowOptions o = options();
    o.showStartWindow = true;
    bool closedByButton = false;
    // The start window is modal and runs inside `startWindow`, so this helper and the variables it
    // captures must exist before that call.
    WhenShown<TStartForm> closer([&](TStartForm *form) {
        if (!button.isEmpty())
            form->findChild<QPushButton *>(button)->click();
        // Visibility is recorded before `reject()`, which hides the form; afterwards one could not
        // tell whether the button or the test had closed it.
        closedByButton = !form->isVisible();
        if (form->isVisible())
            form->reject();
    });
    auto window = startWindow(o);
    QVERIFY(window);
    QCOMPARE(closer.seen(), 1);
    // A cancelled choice leaves the start window open for another one.
    QVERIFY(!closedByButton);
    QCOMPARE(mDialogs, dialogs);
    QVERIFY(mMessages.isEmpty());
    verifyBlankCard(*window);
}

void TestMainWindow::newCardCommandAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("dialogs");
    // With Cancel the command must stop before the wizard, so no dialog is expected. With No it
    // goes on, and the runner from `startWindow` cancels the wizard.
    QTest::newRow("cancel keeps the modified card") << int(QMessageBox::Cancel) << QStringList();
    QTest::newRow("no opens the wizard") << int(QMessageBox::No) << QStringList{u"NewVis"_qs};
}

void TestMainWindow::newCardCommandAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, dialogs);
    auto window = startWindow(options());
    QVERIFY(window);
    // Adding a text marks the card as modified, which is what makes the command ask.
    window->sbAddTextClick();
    const int layers = window->Imaga()->Layers().Count();
    QStringList asked;
    window->setQuestionHandler([&](const QString &text) {
        asked.append(text);
        return static_cast<QMessageBox::StandardButton>(answer);
    });
    auto *action = window->findChild<QAction *>(QStringLiteral("actNewCard"));
    QVERIFY(action);
    action->trigger();
    QCOMPARE(asked, QStringList{QStringLiteral("Сохранить текущий проект?")});
    QCOMPARE(mDialogs, dialogs);
    // A cancelled wizard keeps the card in hand.
    QVERIFY(window->ProjectModified());
    QCOMPARE(window->Imaga()->Layers().Count(), layers);
    // The question handler refers to `asked`, which is destroyed before `window`. With the flag
    // cleared, the window is destroyed without a modified card.
    window->setProjectModified(false);
}

void TestMainWindow::startWindowRecentChoiceOpensProject()
{
    const QString project = makeProject(QStringLiteral("Недавний.prgi"));
    {
        // The inner block ends the catalogue and its settings before the main window opens the
        // same files. Nothing here calls a save, so the entry depends on that end of scope to be
        // there for the window.
        AppSettings settings(mSettingsFile);
        TProjectManager catalogue(mUser, settings);
        TProjInfo entry;
        entry.ProjPathA = project;
        entry.LastOpen = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5));
        entry.ProjectType = 1;
        catalogue.Projects().append(entry);
    }
    TMainWindowOptions o = options();
    o.showStartWindow = true;
    int recentWindows = 0;
    WhenShown<TStartForm> start([&](TStartForm *form) {
        // The recent window opens over the start window; choosing the project closes both.
        auto *chooser = new WhenShown<TFormRecentlyProj>([&](TFormRecentlyProj *recent) {
            ++recentWindows;
            QCOMPARE(recent->Thumbnails()->count(), 1);
            recent->findChild<QPushButton *>(QStringLiteral("btnLoad"))->click();
        });
        // This click does not return until the recent window has closed, so `chooser` must already
        // be polling.
        form->findChild<QPushButton *>(QStringLiteral("btnRecent"))->click();
        // By now the chooser's action has returned and the nested event loop has ended, so the
        // helper is no longer in use.
        delete chooser;
    });
    auto window = startWindow(o);
    QVERIFY(window);
    QCOMPARE(recentWindows, 1);
    QCOMPARE(window->CurrentProjFullPath(), project);
    QCOMPARE(window->CurrentProjName(), QStringLiteral("Недавний"));
    QCOMPARE(window->Imaga()->Layers().Count(), 11);
    QVERIFY(!window->ProjectModified());
}

void TestMainWindow::recentChoiceAsksToSaveModifiedCard_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("cancel keeps the modified card") << int(QMessageBox::Cancel) << false;
    QTest::newRow("no opens the chosen project") << int(QMessageBox::No) << true;
}

void TestMainWindow::recentChoiceAsksToSaveModifiedCard()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    const QString project = makeProject(QStringLiteral("chosen.prgi"));
    auto window = startWindow(options());
    QVERIFY(window);
    // The same project is loaded first and then chosen again, so the path is equal in both rows.
    // The modified flag and the layer count are what tell a reload from a kept card.
    QVERIFY(window->LoadProj(project));
    window->sbAddTextClick();
    QVERIFY(window->ProjectModified());
    const int layers = window->Imaga()->Layers().Count();
    QStringList asked;
    window->setQuestionHandler([&](const QString &text) {
        asked.append(text);
        return static_cast<QMessageBox::StandardButton>(answer);
    });
    WhenShown<TFormRecentlyProj> chooser([&](TFormRecentlyProj *recent) {
        QCOMPARE(recent->windowTitle(), QStringLiteral("Недавние проекты"));
        // Settings and user folder are new for this row, so the one entry comes from the
        // `LoadProj` call above.
        QCOMPARE(recent->ThumbnailProject(0), project);
        recent->ThumbnailDoubleClicked(0);
    });
    // Blocks until the chooser has picked the entry, and returns whether a project was opened.
    QCOMPARE(window->OpenRecentlyCard(), opened);
    QCOMPARE(chooser.seen(), 1);
    QCOMPARE(asked, QStringList{QStringLiteral("Сохранить текущий проект?")});
    QCOMPARE(window->ProjectModified(), !opened);
    // The copied card has 11 layers and the added text makes 12. Cancel keeps the 12, while No
    // reads the file again and drops the unsaved text, leaving 11.
    QCOMPARE(window->Imaga()->Layers().Count(), opened ? layers - 1 : layers);
    QCOMPARE(window->CurrentProjFullPath(), project);
    window->setProjectModified(false);
}

void TestMainWindow::openingUpdatesTheEntry_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("open command") << "open";
    QTest::newRow("dropped file") << "drop";
    QTest::newRow("command line") << "argument";
}

void TestMainWindow::openingUpdatesTheEntry()
{
    QFETCH(QString, how);
    const QString project = makeProject(QStringLiteral("known.prgi"));
    const QString other = makeProject(QStringLiteral("other.prgi"));
    const QDateTime long_ago(QDate(2024, 6, 1), QTime(12, 0, 0));
    {
        AppSettings settings(mSettingsFile);
        TProjectManager catalogue(mUser, settings);
        for (const QString &p : {other, project}) {
            TProjInfo entry;
            entry.ProjName = QFileInfo(p).completeBaseName();
            entry.ProjPathA = p;
            // `other` is one day newer, so `project` starts as the older entry and has to move
            // ahead of it when opened.
            entry.LastOpen = p == other ? long_ago.addDays(1) : long_ago;
            entry.ProjectType = 1;
            catalogue.Projects().append(entry);
        }
    }
    // The second of slack lets the later comparison hold even if the time is stored without
    // milliseconds: an opening at 12:00:00.7 stored as 12:00:00 is still after 11:59:59.7.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    TMainWindowOptions o = options();
    // Arguments are part of the options, so this case has to be set before the window is created;
    // the other two act on a running window.
    if (how == u"argument")
        o.arguments = {project};
    auto window = startWindow(o);
    QVERIFY(window);
    if (how == u"open") {
        window->setOpenNameChooser([&] { return project; });
        QVERIFY(window->OpenProject());
    } else if (how == u"drop") {
        window->DropFiles({project});
    }
    QCOMPARE(window->CurrentProjFullPath(), project);

    // The list on disk: the opened project is now the newest, with a preview of its face.
    AppSettings settings(mSettingsFile);
    // Read while the window is still alive, which shows that opening the project writes the list,
    // without waiting for the program to close.
    TProjectManager reread(mUser, settings);
    // Still two entries: opening a known project updates its entry and adds no duplicate.
    QCOMPARE(reread.Projects().size(), 2);
    const TProjInfo &first = reread.Projects().at(0);
    QCOMPARE(first.ProjPathA, project);
    QCOMPARE(first.ProjName, QStringLiteral("known"));
    QVERIFY(first.LastOpen >= before);
    QCOMPARE(first.ProjPrewPathA, mUser + QStringLiteral("Data/Projects/Pic/1.jpg"));
    const QImage preview(first.ProjPrewPathA);
    // The preview keeps the card's proportions: 150 x 1179 / 2122 = 83.3, so 83 pixels high.
    QCOMPARE(preview.size(), QSize(150, 83));
    QCOMPARE(reread.Projects().at(1).ProjPathA, other);
    QCOMPARE(reread.Projects().at(1).LastOpen, long_ago.addDays(1));
}

void TestMainWindow::firstStartOpensNothing()
{
    // Created before the window so that an address opened at any point of the start-up is caught.
    UrlCatcher catcher;
    TMainWindowOptions o = options();
    o.showStartWindow = true;
    WhenShown<TStartForm> closer([](TStartForm *form) { form->reject(); });
    auto window = startWindow(o);
    QVERIFY(window);
    // The start timer's work, done now.
    auto *timer = window->findChild<QTimer *>(QStringLiteral("tmStart"));
    QVERIFY(timer);
    // Restarting with a zero interval makes the timer fire on the next pass of the event loop, so
    // the test need not sit out the normal delay.
    timer->stop();
    timer->setInterval(0);
    timer->start();
    QTRY_VERIFY(!timer->isActive());
    // Delivers events the timer's work may have posted, so that a late request to open an address
    // is still counted below.
    QCoreApplication::processEvents();
    QCOMPARE(catcher.opened, QList<QUrl>());
    // The first start is over: the setting says so.
    QVERIFY(!AppSettings(mSettingsFile).readBool(QStringLiteral("vnFirstStart"), true));
}

void TestMainWindow::startWindowLinksOpenLocalHelp_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("page");
    // `page` is relative to the program folder, and the test also requires that the file exists
    // there.
    QTest::newRow("Открыть справку") << "lnkHelp" << "Help/index.html";
    QTest::newRow("Он-лайн учебник") << "lnkTutorial" << "Help/start.html";
}

void TestMainWindow::startWindowLinksOpenLocalHelp()
{
    QFETCH(QString, link);
    QFETCH(QString, page);
    UrlCatcher catcher;
    TMainWindowOptions o = options();
    o.showStartWindow = true;
    bool stayedOpen = false;
    WhenShown<TStartForm> clicker([&](TStartForm *form) {
        auto *button = form->findChild<QAbstractButton *>(link);
        QVERIFY(button);
        button->click();
        // Read before `reject()`, so it tells whether the link left the start window open.
        stayedOpen = form->isVisible();
        form->reject();
    });
    auto window = startWindow(o);
    QVERIFY(window);
    QCOMPARE(clicker.seen(), 1);
    QVERIFY(stayedOpen);
    QCOMPARE(catcher.opened.size(), 1);
    const QUrl url = catcher.opened.constFirst();
    // On failure the whole address is printed, which shows where the link led.
    QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
    QCOMPARE(url.toLocalFile(), QFileInfo(ProgramFolders::programFolder() + page).absoluteFilePath());
    QVERIFY(QFileInfo::exists(url.toLocalFile()));
    QVERIFY(mMessages.isEmpty());
}

void TestMainWindow::wizardTemplatesKeepTheCardUntilApplied_data()
{
    QTest::addColumn<bool>("apply");
    QTest::newRow("browser cancelled keeps the card and its history") << false;
    QTest::newRow("template applied at the wizard's size and bleed") << true;
}

void TestMainWindow::wizardTemplatesKeepTheCardUntilApplied()
{
    QFETCH(bool, apply);
    auto window = startWindow(options());
    QVERIFY(window);
    window->sbAddTextClick();
    window->sbAddTextClick();
    const int layers = window->Imaga()->Layers().Count();
    const int steps = window->HistoryManager()->StepCount();
    // One step for the starting card and one for each of the two added texts.
    QCOMPARE(steps, 3);
    // The Cancel answer set by `startWindow` would end the command before the wizard appears.
    window->setQuestionHandler([](const QString &) { return QMessageBox::No; });
    // This runner is entered twice, one call inside the other: the wizard's button click asks for
    // the template browser before the wizard's own call has returned. Names are recorded on entry,
    // which gives the order NewVis, VisTemps.
    window->setDialogRunner([&](QDialog &dialog) {
        mDialogs.append(dialog.objectName());
        if (auto *wizard = qobject_cast<TNewVis *>(&dialog)) {
            // ISO 7810 with a 2 mm bleed, then "Готовые шаблоны".
            wizard->SizeBox().ApplyPreset(TSizePreset::Cred);
            wizard->SizeBox().setBleed(2, true);
            wizard->findChild<QPushButton *>(QStringLiteral("btnTemplates"))->click();
            // The wizard is not run with `exec()`, so its result is whatever the click left
            // behind. A QDialog starts with 0, which equals Rejected, so a cancelled browser
            // leaves the wizard rejected too.
            return dialog.result();
        }
        auto *browser = qobject_cast<TVisTemps *>(&dialog);
        // An empty template list counts as cancelled, so the row that applies a template then
        // fails at the size checks below.
        if (!apply || !browser || browser->View()->count() == 0)
            return int(QDialog::Rejected);
        browser->View()->setCurrentRow(0);
        browser->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        return dialog.result();
    });
    window->findChild<QAction *>(QStringLiteral("actNewCard"))->trigger();
    QCOMPARE(mDialogs, (QStringList{u"NewVis"_qs, u"VisTemps"_qs}));
    if (!apply) {
        QCOMPARE(window->Imaga()->Layers().Count(), layers);
        QCOMPARE(window->HistoryManager()->StepCount(), steps);
        QVERIFY(window->ProjectModified());
        QCOMPARE(window->Geometry().widthMm, 90.0);
        // Its history still undoes the texts added.
        window->UndoClick();
        QCOMPARE(window->Imaga()->Layers().Count(), layers - 1);
        window->setProjectModified(false);
        return;
    }
    const QSizeF size(window->Geometry().widthMm, window->Geometry().heightMm);
    // The chosen template may be upright or lying, so both orientations of the preset size are
    // accepted.
    QVERIFY2(size == QSizeF(86, 54) || size == QSizeF(54, 86), qPrintable(QString::number(size.width())));
    QCOMPARE(window->Geometry().bleedMm, 2);
    // round(86 x 0.0393 x 600) = 2028, round(54 x 0.0393 x 600) = 1273, a bleed of 2 x 47 pixels.
    const QSize canvas = size.width() > size.height() ? QSize(2122, 1367) : QSize(1367, 2122);
    // The bleed is added on both sides: 2028 + 94 = 2122 and 1273 + 94 = 1367. The long side
    // equals the width of the blank 90 mm card without bleed, so it is the short side, 1367
    // against 1179, that proves the change.
    QCOMPARE(window->Imaga()->CanvasSize(), canvas);
    QCOMPARE(window->Document().CardA().CardW, size.width());
    // Applying a template starts a new history, so the two added texts can no longer be undone
    // into the new card.
    QCOMPARE(window->HistoryManager()->StepCount(), 1);
    QVERIFY(!window->ProjectModified());
}

// Provides `main` with a QApplication and runs the class. The moc include after it is needed
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
