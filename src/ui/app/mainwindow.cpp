// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/commandicons.h"
#include "app/mainwindow_p.h"
#include "app/registryext.h"
#include "common/windowcaptions.h"
#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "panels/mappage.h"
#include "panels/backgroundpanel.h"
#include "panels/colorswatch.h"
#include "panels/contactpanel.h"
#include "panels/gridpanel.h"
#include "panels/objectpanel.h"
#include "panels/objectpagebase.h"
#include "panels/picturepage.h"
#include "panels/sideselector.h"
#include "persist/projectio.h"
#include "persist/projectmanager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace vellumo {

namespace {

// A window that starts on its own: no start window, no web page.
TMainWindowOptions QuietOptions()
{
    // Every other option keeps its default.
    TMainWindowOptions options;
    options.showStartWindow = false;
    return options;
}

// Tabs of the right-hand panel.
constexpr int kTabBackground = 0;
// The values are the positions in which BuildPanels adds the tabs. Hiding a tab does not shift the
// others, so they hold while the object or grid tab is out of sight.
constexpr int kTabObject = 1;
constexpr int kTabGrid = 2;

} // namespace

// Delegates to the full constructor, so a window made with a parent alone goes through the same
// set-up.
MainWindow::MainWindow(QWidget *parent) : MainWindow(QuietOptions(), parent) {}

// Steps here depend on each other: the geometry comes before the first card, the menus and panels
// before the captions and icons that look for them, and the panels before NewImaga, which needs
// the face view. Menu commands may name panels that do not exist yet, because their bodies run
// only when triggered. The editor is made from *mDoc, so the class has to declare mDoc ahead of
// mEditor.
MainWindow::MainWindow(const TMainWindowOptions &options, QWidget *parent)
    : QMainWindow(parent), mOptions(options), mDoc(new TCardDocument(this)),
      mEditor(new TCardEditor(*mDoc, this))
{
    // The window's name in the caption table.
    setObjectName(QStringLiteral("Form1"));
    setAcceptDrops(true);
    // Registration is skipped when the options do not ask for it or when a desktop entry is
    // already installed.
    if (mOptions.registerFileType && !DesktopEntryInstalled())
        RegistryExt(QString(), QCoreApplication::applicationFilePath());
    mEditor->setProgramFolder(ProgramFolders::programFolder());
    connect(mDoc, &TCardDocument::modifiedChanged, this, [this] {
        RefreshTitle();
        RefreshStatus();
    });
    connect(mDoc, &TCardDocument::projectChanged, this, [this] {
        RefreshTitle();
        RefreshStatus();
    });
    {
        // The geometry is changed on a copy and set back as a whole. It has to be in place before
        // NewImaga, which builds the face from it.
        CardGeometry geometry = mDoc->Geometry();
        geometry.bleedMm = 0;
        geometry.dpi = 600;
        mDoc->setGeometry(geometry);
    }

    BuildMenus();
    BuildPanels();
    BuildSidePanel();
    ApplyWindowCaptions(this);
    ApplyCommandIcons(this);
    // Tool buttons show their icon; the caption is the hint.
    for (QToolButton *button : findChildren<QToolButton *>()) {
        // The title is read after ApplyWindowCaptions has run, otherwise the hint would be empty.
        // The mnemonic sign is dropped, so "&Shapes" gives "Shapes".
        if (QMenu *menu = button->menu())
            button->setToolTip(menu->title().remove(u'&'));
    }
    // The first blank face, put in before the editor's signals are connected below.
    NewImaga();

    connect(mEditor, &TCardEditor::changed, this, &MainWindow::CardChanged);
    connect(mEditor, &TCardEditor::pageShowRequested, this, &MainWindow::ShowPage);
    connect(mEditor, &TCardEditor::deselectRequested, this, &MainWindow::DeselectAll);
    // The editor alone knows whether there is a step to take; the two actions just mirror it,
    // starting from disabled.
    connect(mEditor, &TCardEditor::historyStateChanged, this, [this](bool canUndo, bool canRedo) {
        mUndoAction->setEnabled(canUndo);
        mRedoAction->setEnabled(canRedo);
    });
    // A reverse made or dropped by a history step is shown by its own view.
    connect(mDoc, &TCardDocument::sidesChanged, this, [this] {
        // Imagb is null for a card without a reverse. The view is then emptied and the window goes
        // back to the face, since the page shown may just have disappeared.
        mReverseView->setSide(mDoc->Imagb());
        if (mDoc->Imagb())
            mReverseView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
        if (!mDoc->Imagb())
            ShowPage(0);
    });
    mUndoAction->setEnabled(false);
    mRedoAction->setEnabled(false);

    {
        auto settings = OpenSettings(mOptions);
        bool ok = false;
        // The setting is stored as text. "35" gives 35, while text that is not a number clears ok
        // and gives 20, the same as a missing value.
        const int grid = settings->readString(kGridVal, QStringLiteral("20")).toInt(&ok);
        mGridPanel->setCount(ok ? grid : 20);
    }
    mDoc->ShowNoCard();

    mStartTimer = new QTimer(this);
    mStartTimer->setObjectName(QStringLiteral("tmStart"));
    // Fires once, a second after it is started, and so only when the event loop runs and the
    // constructor is long done.
    mStartTimer->setSingleShot(true);
    mStartTimer->setInterval(1000);
    connect(mStartTimer, &QTimer::timeout, this, [this] {
        setWindowOpacity(1.0);
        // The first start opens nothing of its own accord (no browser, no page): the start window and the
        // Help menu lead to the help when the user asks for it.
        auto settings = OpenSettings(mOptions);
        // A missing value counts as a first start. The flag is written only then, so later starts
        // leave the settings alone.
        if (settings->readBool(kFirstStart, true))
            settings->writeBool(kFirstStart, false);
    });
    mStartTimer->start();

    // The questions, messages, file dialogs, loading and saving are kept as replaceable functions.
    // The box belongs to the active window, so it opens over a dialog on top of this window and
    // takes that dialog's title.
    mAsk = [this](const QString &text) {
        QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        return QMessageBox::question(owner, owner->windowTitle(), text,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    mTell = [this](const QString &text) {
        QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        QMessageBox::warning(owner, owner->windowTitle(), text);
    };
    // The filter is read when a dialog opens, so it follows a change of the interface language.
    mChooseSaveName = [this](const QString &name) {
        return QFileDialog::getSaveFileName(this, QString(), name, Tr(TCaption::CAPTION_PROJ_SAVE_DLG));
    };
    mChooseOpenName = [this] {
        // As with the messages, an open dialog becomes the owner, and this window only when none
        // is active.
        return QFileDialog::getOpenFileName(QApplication::activeWindow() ? QApplication::activeWindow() : this,
                                            QString(), QString(), Tr(TCaption::CAPTION_PROJ_SAVE_DLG));
    };
    mLoader = [this](const QString &fileName) { return ReadCardFile(fileName); };
    mSaver = [this](const QString &fileName) {
        TSaveOptions saveOptions;
        saveOptions.project = true;
        saveOptions.catalogue = &Catalogue();
        // The backup has to be taken before the save, which writes to the same file name.
        KeepBackupOf(fileName);
        const TSaveResult saved = SaveMyCardXML(fileName, *mDoc, saveOptions);
        if (!saved.written) {
            // The reason comes from the system and is not translated: it follows the message.
            Tell(Tr(TCaption::MSG_SAVE_FAILED) +
                 (saved.error.isEmpty() ? QString() : QStringLiteral("\n\n") + saved.error));
            // The user has already been told the reason; false only lets the caller know that the
            // card is still unsaved.
            return false;
        }
        return true;
    };
    // Help stays the last menu, whatever the other menus were built after it.
    if (auto *help = findChild<QMenu *>(QStringLiteral("mnuHelp")))
        menuBar()->addAction(help->menuAction());
    StartAutosave();
    // First fill of the title and status bar; from here on the signals connected above keep them
    // up to date.
    RefreshTitle();
    RefreshStatus();
}

MainWindow::~MainWindow()
{
    // A window destroyed without closing keeps its autosave; the write in flight ends first.
    delete mAutosaver;
    // Cleared so that nothing that runs later in the tear-down can reach the deleted object.
    mAutosaver = nullptr;
    // Views go before the sides they show.
    mFaceView->setSide(nullptr);
    mReverseView->setSide(nullptr);
}

// Puts both sides back into their views after the document has built them anew, with the margin
// and the fit set again for each.
void MainWindow::ShowRebuiltSides()
{
    // The view lets go of its old side before the rebuilt face is put in.
    mFaceView->setSide(nullptr);
    mFaceView->setSide(&mDoc->Imaga());
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->AdaptiveFit();
    // Null when the card has no reverse, which empties the view; the margin and fit below are then
    // skipped.
    mReverseView->setSide(mDoc->Imagb());
    if (mDoc->Imagb()) {
        mReverseView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
        mReverseView->AdaptiveFit();
    }
}

// Actions used again further down, in the layer menu or on the toolbar, are kept in local
// variables or members; the rest are reached by object name. The menus appear in the menu bar in
// the order they are added.
void MainWindow::BuildMenus()
{
    // A generic lambda, so each command can pass its own lambda type as the slot. Without a key
    // the action gets no shortcut.
    auto add = [this](QMenu *menu, const char *name, auto slot, const QKeySequence &key = {}) {
        return AddCommand(this, menu, name, slot, key);
    };
    auto menu = [this](const char *name) { return NamedMenu(this, name); };

    QMenu *file = menu("mnuFile");
    menuBar()->addMenu(file);
    QAction *newCard = add(
        file, "actNewCard",
        [this] {
            // The card in hand is offered for saving before it is replaced.
            if (MSGSave() == QMessageBox::Cancel)
                return;
            OpenNewCard();
        },
        QKeySequence::New);
    QAction *open = add(
        file, "actOpen", [this] { OpenProject(); }, QKeySequence::Open);
    add(file, "actRecent", [this] { OpenRecentlyCard(); });
    add(file, "actOpenBackup", [this] { OpenBackup(); });
    file->addSeparator();
    QAction *save = add(
        file, "actSave", [this] { SaveProj(); }, QKeySequence::Save);
    add(
        file, "actSaveAs", [this] { SaveProjAs(); }, QKeySequence::SaveAs);
    add(file, "actSaveTemplate", [this] { N29Click(); });
    file->addSeparator();
    BuildExportMenu(file);
    BuildPrintMenu(file);
    file->addSeparator();
    add(
        file, "actQuit", [this] { close(); }, QKeySequence::Quit);

    QMenu *edit = menu("mnuEdit");
    menuBar()->addMenu(edit);
    mUndoAction = add(
        edit, "actUndo", [this] { UndoClick(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    mRedoAction = add(edit, "actRedo", [this] { RedoClick(); });
    // Redo answers to two key combinations, which takes setShortcuts because AddCommand accepts a
    // single key.
    mRedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mOriginalAction = add(edit, "actOriginal", [this] { OriginalClick(); });
    add(edit, "actResizeCard", [this] { sbResizeBCClick(); });
    add(edit, "actTemplates", [this] { OpenTemplates(); });
    edit->addSeparator();
    // The views' deleteRequested signal runs the same N53Click, so both ways of deleting behave
    // alike.
    QAction *remove = add(edit, "actDelete", [this] { N53Click(); });

    QMenu *design = menu("mnuDesign");
    menuBar()->addMenu(design);
    QAction *addText = add(
        design, "actAddText", [this] { sbAddTextClick(); }, QKeySequence(Qt::CTRL | Qt::Key_T));
    QMenu *shapes = menu("mnuShapes");
    add(shapes, "actAddRect", [this] { sbAddRectClick(); });
    add(shapes, "actAddOval", [this] { sbAddOvalClick(); });
    // The three line commands share one method and differ only in the number passed: 1 for the
    // line, 0 for the dashed line and 2 for the arrow.
    add(shapes, "actAddLine", [this] { AddLineShape(1); });
    add(shapes, "actAddDashed", [this] { AddLineShape(0); });
    add(shapes, "actAddArrow", [this] { AddLineShape(2); });
    design->addMenu(shapes);
    QMenu *pictures = menu("mnuPictures");
    add(pictures, "actPictureFromCatalogue", [this] { PictureFromCatalogue(); });
    add(pictures, "actPictureFromFile", [this] {
        const QString name = QFileDialog::getOpenFileName(
            this, QString(), QString(),
            WindowText(u"Form1", u"dlgPictureFilter", u"Caption").value_or(QString()));
        // A cancelled file dialog returns an empty name, and the card stays as it is.
        if (!name.isEmpty())
            AddPictureFromFile(name);
    });
    pictures->addSeparator();
    add(pictures, "actLogoFromCatalogue", [this] { LogoFromCatalogue(); });
    add(pictures, "actLogoFromFile", [this] { LogoFromFile(); });
    add(pictures, "actNoLogo", [this] { NoLogo(); });
    design->addMenu(pictures);
    add(design, "actMapEditor", [this] { OpenMapEditor(); });
    design->addSeparator();
    add(design, "actDesignColors", [this] { DesignColorsClick(); });
    add(design, "actBackgroundFromCatalogue", [this] {
        // The background tab is brought forward first, so the panel whose picture is being chosen
        // is the one in view.
        mRightPanel->setCurrentWidget(mBackgroundPanel);
        mBackgroundPanel->SelPictClick();
    });

    QMenu *object = menu("mnuObject");
    menuBar()->addMenu(object);
    // N18Click: the menu's commands work on the selection; opened without one they are disabled, and
    // enabled again when it closes so that their shortcuts follow the selection.
    connect(object, &QMenu::aboutToShow, this, [this, object] {
        // The selection is that of the side shown; an object on the hidden side does not count.
        const bool selected = FSelection() != nullptr;
        for (QAction *a : object->actions())
            a->setEnabled(selected || a->menu());
    });
    connect(object, &QMenu::aboutToHide, this, [object] {
        for (QAction *a : object->actions())
            a->setEnabled(true);
    });
    add(object, "actFixRight", [this] { FixPositClick(TFixedPosition::Right); });
    add(object, "actFixLeft", [this] { FixPositClick(TFixedPosition::Left); });
    add(object, "actFixCenter", [this] { FixPositClick(TFixedPosition::Centre); });
    object->addSeparator();
    add(object, "actAlignTop", [this] { AlighObject(1, -1); });
    add(object, "actAlignBottom", [this] { AlighObject(2, -1); });
    add(object, "actAlignMiddle", [this] { AlighObject(0, -1); });
    add(object, "actAlignCentre", [this] { AlighObject(0, 0); });
    object->addSeparator();
    QAction *front = add(
        object, "actBringToFront", [this] { RestackSelection(TCardEditor::Restack::BringToFront); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight));
    mRaiseAction = add(
        object, "actRaise", [this] { RestackSelection(TCardEditor::Restack::Raise); },
        QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    QAction *back = add(
        object, "actSendToBack", [this] { RestackSelection(TCardEditor::Restack::SendToBack); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft));
    mLowerAction = add(
        object, "actLower", [this] { RestackSelection(TCardEditor::Restack::Lower); },
        QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    object->addSeparator();
    QAction *duplicate = add(
        object, "actDuplicate", [this] { DuplicateSelection(); }, QKeySequence(Qt::CTRL | Qt::Key_D));

    // The side's context menu over an object.
    mLayerMenu = menu("mnuLayer");
    // These are the same QAction objects as in the object menu, not copies, so they share caption,
    // shortcut and enabled state. That is another reason to enable them again when the object menu
    // closes: otherwise they would stay grey here as well.
    mLayerMenu->addAction(front);
    mLayerMenu->addAction(mRaiseAction);
    mLayerMenu->addAction(mLowerAction);
    mLayerMenu->addAction(back);
    mLayerMenu->addSeparator();
    // An action of its own, with its own name and so its own caption, though it runs the same call
    // as actAlignCentre.
    add(mLayerMenu, "actCentreScreen", [this] { AlighObject(0, 0); });
    mLayerMenu->addSeparator();
    mLayerMenu->addAction(duplicate);
    mLayerMenu->addAction(remove);

    QMenu *view = menu("mnuView");
    menuBar()->addMenu(view);
    // Zooming in or out steps both views, so the sides change scale together. Fitting and the 100%
    // command below act only on the side shown.
    QAction *zoomIn = add(
        view, "actZoomIn",
        [this] {
            mFaceView->ZoomIn();
            mReverseView->ZoomIn();
        },
        QKeySequence::ZoomIn);
    QAction *zoomOut = add(
        view, "actZoomOut",
        [this] {
            mFaceView->ZoomOut();
            mReverseView->ZoomOut();
        },
        QKeySequence::ZoomOut);
    QAction *fit = add(
        view, "actFit", [this] { ShownView()->AdaptiveFit(); }, QKeySequence(Qt::CTRL | Qt::Key_0));
    add(
        view, "actZoom100", [this] { ShownView()->Zoom100(); }, QKeySequence(Qt::CTRL | Qt::Key_1));
    view->addSeparator();
    add(view, "actGrid", [this] {
        // The grid tab starts hidden, so it is made visible before it becomes the current one.
        mRightPanel->setTabVisible(kTabGrid, true);
        mRightPanel->setCurrentIndex(kTabGrid);
    });
    QMenu *skins = menu("mnuSkins");
    view->addMenu(skins);
    BuildLanguageMenu(view);
    BuildFullScreenCommand(view);
    // An action group is exclusive by default, so checking one skin unchecks the other.
    auto *skinGroup = new QActionGroup(this);
    mSkinDefault = add(skins, "actSkinDefault", [this] {
        // The choice is stored before it is applied, so the next start can read it.
        OpenSettings(mOptions)->writeInteger(kActiveSkin, 0);
        ApplySkin(0);
    });
    mSkinMetro = add(skins, "actSkinMetro", [this] {
        OpenSettings(mOptions)->writeInteger(kActiveSkin, 1);
        ApplySkin(1);
    });
    for (QAction *a : {mSkinDefault, mSkinMetro}) {
        a->setCheckable(true);
        skinGroup->addAction(a);
    }

    BuildHelpMenu();

    BuildDatabaseMenu();

    QToolBar *tools = addToolBar(QString());
    tools->setObjectName(QStringLiteral("mainToolBar"));
    tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tools->setIconSize(QSize(24, 24));
    tools->addAction(newCard);
    // Found by name because the edit menu did not keep it in a variable; if it is not there, the
    // toolbar simply goes without it.
    if (QAction *templates = findChild<QAction *>(QStringLiteral("actTemplates")))
        tools->addAction(templates);
    tools->addAction(open);
    tools->addAction(save);
    // The save button saves the project when clicked and offers the picture formats on its arrow.
    if (auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(save))) {
        if (QMenu *formats = findChild<QMenu *>(QStringLiteral("mnuSaveFormats"))) {
            button->setMenu(formats);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            // The pop-up also keeps the card as an own template.
            QAction *first = formats->actions().value(0);
            // AddCommand has already put the action at the end of the menu; inserting it again
            // moves it ahead of the first format. In an empty menu first is null, and the
            // insertion then appends.
            formats->insertAction(first, AddCommand(this, formats, "actSaveTemplatePopup", [this] { N29Click(); }));
            formats->insertSeparator(first);
        }
    }
    AddPrintButton(tools);
    tools->addSeparator();
    tools->addAction(mUndoAction);
    tools->addAction(mRedoAction);
    tools->addSeparator();
    tools->addAction(addText);
    for (QMenu *m : {shapes, pictures}) {
        auto *button = new QToolButton(tools);
        // The button shares its menu's name, so it takes the menu's caption and icon.
        button->setObjectName(m->objectName());
        button->setMenu(m);
        // The button has no action of its own: a click anywhere on it opens the menu.
        button->setPopupMode(QToolButton::InstantPopup);
        tools->addWidget(button);
    }
    tools->addSeparator();
    tools->addAction(zoomIn);
    tools->addAction(zoomOut);
    tools->addAction(fit);
}

void MainWindow::BuildPanels()
{
    // The eyedropper of the colour swatches works on the side shown; the panels find it as the window's.
    auto *eyedropper = new TEyedropper(this);
    // The view is asked for each time and not stored, so the eyedropper follows a change of side.
    eyedropper->setViewProvider([this] { return ShownView(); });

    auto *splitter = new QSplitter(this);
    mSidePages = new QStackedWidget(splitter);
    mFaceView = new TSideView(mSidePages);
    mFaceView->setObjectName(QStringLiteral("faceView"));
    mReverseView = new TSideView(mSidePages);
    mReverseView->setObjectName(QStringLiteral("reverseView"));
    mReverseView->setReverse(true);
    // The order of the two pages is fixed: ShownView and ShowPage take index 0 as the face and 1
    // as the reverse.
    mSidePages->addWidget(mFaceView);
    mSidePages->addWidget(mReverseView);
    mSidePages->setCurrentIndex(0);
    splitter->addWidget(BuildContactPanel(mSidePages));

    // Both views get the same editor and the same handlers, so a command does not have to know
    // which side a signal came from.
    for (TSideView *view : {mFaceView, mReverseView}) {
        view->setEditor(mEditor);
        connect(view, &TSideView::selectionChanged, this, &MainWindow::SelectionChanged);
        connect(view, &TSideView::fixedReleased, this,
                [this](TBitmapLayer *layer) { mObjectPanel->ShowLayer(layer); });
        connect(view, &TSideView::deleteRequested, this, [this] { N53Click(); });
        connect(view, &TSideView::layerMenuRequested, this, &MainWindow::ShowLayerMenu);
        connect(view, &TSideView::scaleChanged, this, [this] { RefreshStatus(); });
    }
    // A double click on the face's map opens the map editor there.
    connect(mFaceView, &TSideView::layerDoubleClicked, this, [this](TBitmapLayer *layer) {
        // Any other kind of layer fails the cast, and the double click does nothing here.
        if (auto *map = dynamic_cast<TMapLayer *>(layer))
            OpenMapEditor(map);
    });

    mRightPanel = new QTabWidget(splitter);
    mRightPanel->setObjectName(QStringLiteral("rightPanel"));
    mRightPanel->setMinimumWidth(300);
    // The panels are made without a parent; addTab hands them to the tab widget, which then owns
    // them.
    mBackgroundPanel = new TBackgroundPanel;
    mBackgroundPanel->setObjectName(QStringLiteral("tabBackground"));
    mBackgroundPanel->setEditor(mEditor);
    // mRunDialog is looked up when a dialog is run, so a runner set after the panels are built is
    // used as well.
    mBackgroundPanel->setDialogRunner([this](QDialog &dialog) { return mRunDialog(dialog); });
    mRightPanel->addTab(mBackgroundPanel, QString());
    mObjectPanel = new TObjectPanel;
    mObjectPanel->setObjectName(QStringLiteral("tabObject"));
    mObjectPanel->setEditor(mEditor);
    // The picture, line and shape pages write through the editor.
    for (TObjectPageBase *page : mObjectPanel->findChildren<TObjectPageBase *>())
        page->setEditor(mEditor);
    mRightPanel->addTab(mObjectPanel, QString());
    connect(mObjectPanel, &TObjectPanel::fixedPositionRequested, this, &MainWindow::FixPositClick);
    // Pictures: the crop window and the catalogue in the picture page.
    if (auto *picturePage = mObjectPanel->findChild<TPicturePage *>()) {
        connect(picturePage, &TPicturePage::cropRequested, this, &MainWindow::sSpeedButton15Click);
        connect(picturePage, &TPicturePage::catalogueRequested, this, &MainWindow::N61Click);
    }
    // The map page opens the map editor for the map it shows.
    if (auto *mapPage = mObjectPanel->findChild<TMapPage *>())
        connect(mapPage, &TMapPage::editorRequested, this, [this](TMapLayer *map) { OpenMapEditor(map); });
    BuildLogoCommands();
    mGridPanel = new TGridPanel;
    mGridPanel->setObjectName(QStringLiteral("tabGrid"));
    mRightPanel->addTab(mGridPanel, QString());
    connect(mGridPanel, &TGridPanel::optionsChanged, this, &MainWindow::GridChanged);
    connect(mGridPanel, &TGridPanel::gridOffRequested, this, [this] { ShownView()->RemoveGrid(); });

    // Both tabs wait for a reason to appear: the object tab for a selection, the grid tab for its
    // command in the view menu.
    mRightPanel->setTabVisible(kTabObject, false);
    mRightPanel->setTabVisible(kTabGrid, false);
    mRightPanel->setCurrentIndex(kTabBackground);
    splitter->addWidget(mRightPanel);
    // When the window grows, the extra width goes to the card and the right panel keeps its own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    setCentralWidget(splitter);

    mStatusKind = new QLabel(this);
    mStatusProject = new QLabel(this);
    mStatusScale = new QLabel(this);
    statusBar()->addWidget(mStatusKind);
    // The stretch gives the project label all the spare room, which pushes the scale to the right
    // edge.
    statusBar()->addWidget(mStatusProject, 1);
    statusBar()->addPermanentWidget(mStatusScale);
}

// Builds a blank face with the document's current geometry, cleans the card data of that side, and
// only then gives the face to its view. The constructor calls it once the view exists.
void MainWindow::NewImaga()
{
    CreateNewProject(mDoc->Imaga(), mDoc->Geometry());
    CleanCard(mDoc->CardA());
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->setSide(&mDoc->Imaga());
}

TSideView *MainWindow::ShownView() const
{
    // Index 1 alone is not enough: if the reverse has been dropped while its page is still
    // current, the face view is returned, so callers never get a view without a side from here.
    return mSidePages->currentIndex() == 1 && mDoc->Imagb() ? mReverseView : mFaceView;
}

int MainWindow::ShownPage() const
{
    // Derived from ShownView and not from the page index, so the two agree even when the reverse
    // is missing.
    return ShownView() == mReverseView ? 1 : 0;
}

TBitmapLayer *MainWindow::FSelection() const
{
    return ShownView()->FSelection();
}

// Everything that depends on the side shown is brought into line here, so a change of page should
// go through this method. Asking for page 1 on a card without a reverse shows page 0.
void MainWindow::ShowPage(int page)
{
    // Done while the old page is still shown, so that waiting text is flushed before the contact
    // panel turns to the other side.
    DeselectAll();
    mSidePages->setCurrentIndex(page == 1 && mDoc->Imagb() ? 1 : 0);
    // The editor and panels are told the page actually shown, which can differ from the one
    // requested; that is why ShownPage is read after the index is set.
    mEditor->setShownPage(ShownPage());
    mContactPanel->setPage(ShownPage());
    if (mSideSelector)
        mSideSelector->setShownPage(ShownPage());
    mBackgroundPanel->SetBCBackgroundPanel(ShownPage());
    GridChanged();
    RefreshStatus();
}

// During a history step the waiting text is not flushed, as it would write the older typing into
// the card being restored. Both views are cleared, including the hidden one, so no selection
// survives on a side that is out of sight.
void MainWindow::DeselectAll()
{
    // Typing that waits for its timer belongs to the card as it is now.
    if (!mEditor->HistoryLoad())
        mContactPanel->FlushTyping();
    mFaceView->Deselect();
    mReverseView->Deselect();
}

void MainWindow::Tell(const QString &text)
{
    // An empty handler drops the message without showing it.
    if (mTell)
        mTell(text);
}

// Runs for each change of selection in either view; a null layer means that nothing is selected.
// The panel and its pages are given the layer in both cases, so they also let go of the previous
// one.
void MainWindow::SelectionChanged(TBitmapLayer *layer)
{
    mObjectPanel->ShowLayer(layer);
    for (TObjectPageBase *page : mObjectPanel->findChildren<TObjectPageBase *>())
        page->ShowLayer(layer);
    if (!layer) {
        mRightPanel->setTabVisible(kTabObject, false);
        // Someone working on the grid tab keeps it when the selection goes; from any other tab the
        // panel returns to the background.
        if (mRightPanel->currentIndex() != kTabGrid)
            mRightPanel->setCurrentIndex(kTabBackground);
        return;
    }
    // The object tab is named after what it shows.
    static constexpr TCaption kPageCaptions[] = {TCaption::CAPTION_IMAGE, TCaption::CAPTION_DEFAULT_TEXT,
                                                 TCaption::CAPTION_LINE, TCaption::CAPTION_SHAPE,
                                                 TCaption::CAPTION_MAP};
    // PageOfTag serves as the index into the five captions above, so its results have to stay
    // within 0 to 4 and in that order: picture, text, line, shape, map. A new page needs its
    // caption in the same place.
    mRightPanel->setTabText(kTabObject, Tr(kPageCaptions[TObjectPanel::PageOfTag(layer->Tag())]));
    mRightPanel->setTabVisible(kTabObject, true);
    mRightPanel->setCurrentIndex(kTabObject);
}

// Brings the window up to date after the editor has changed the card. The kind of change decides
// how much is refreshed, so a small edit does not lay the grid again.
void MainWindow::CardChanged(const TCardChange &change)
{
    using What = TCardChange::What;
    switch (change.what) {
    case What::LayerProperties:
    // Both kinds share this branch. The tags are compared because the change may concern a layer
    // other than the selected one, and then the panel is left alone.
    case What::LayerGeometry:
        // The panel shows the selection as it now is (a pinned object freed by a drag, say).
        if (TBitmapLayer *selection = FSelection(); selection && selection->Tag() == change.tag)
            mObjectPanel->ShowLayer(selection);
        break;
    case What::Background:
        // change.page picks the view: 1 is the reverse, any other value the face.
        if (TSideView *view = change.page == 1 ? mReverseView : mFaceView)
            view->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
        break;
    case What::Card:
        // A history step rebuilt layers: the grid is laid again on the side now shown.
        GridChanged();
        RefreshStatus();
        break;
    // Other kinds of change need nothing from the window itself.
    default:
        break;
    }
}

} // namespace vellumo
