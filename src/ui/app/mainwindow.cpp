// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainwindow.h"

#include "app/formrecentlyproj.h"
#include "app/registryext.h"
#include "app/startform.h"
#include "base/appsettings.h"
#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/gridlayer.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/selectiontransform.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "editor/sideview.h"
#include "history/cardrecorder.h"
#include "persist/projectio.h"
#include "persist/projectmanager.h"
#include "pictures/pictureloader.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vellumo {

namespace {

const QString kProductName = QStringLiteral("Vellumo");
const QString kMsgSaveProject = QStringLiteral("Сохранить текущий проект?");
const QString kMsgTooMany =
    QStringLiteral("Программа позволяет добавлять не более 10 объектов каждого типа.");
const QString kNotYet = QStringLiteral("Эта возможность появится в следующей версии программы.");
const QString kWelcomePage = QStringLiteral("https://vellumo.example.org/welcome");

// Settings value names and their defaults.
const QString kWindowState = QStringLiteral("WindowState");
const QString kWindowWidth = QStringLiteral("WindowWidth");
const QString kWindowHeight = QStringLiteral("WindowHeight");
const QString kIsInch = QStringLiteral("isInch");
const QString kGridVal = QStringLiteral("GridVal");
const QString kActiveSkin = QStringLiteral("ActiveSkin");
const QString kFirstStart = QStringLiteral("vnFirstStart");
const QStringList kContactNames = {
    QStringLiteral("vnCompany"), QStringLiteral("vnSlogan"), QStringLiteral("vnDesc"),
    QStringLiteral("vnAdres"),   QStringLiteral("vnSite"),   QStringLiteral("vnPerson"),
    QStringLiteral("vnJob"),     QStringLiteral("vnPhone1"), QStringLiteral("vnPhone2"),
    QStringLiteral("vnEmail"),   QStringLiteral("vnInfo2")};

std::unique_ptr<AppSettings> OpenSettings(const TMainWindowOptions &options)
{
    if (!options.settingsFile.isEmpty())
        return std::make_unique<AppSettings>(options.settingsFile);
    return std::make_unique<AppSettings>();
}

} // namespace

// The history's view of the window's card.
class MainWindow::Recorder : public TCardRecorder
{
public:
    explicit Recorder(MainWindow &window) : w(window) {}

    TPageBC *Side(int page) const override { return w.mDoc->Side(page == 1); }
    TCardInfo *Info(int page) const override { return &w.mDoc->Card(page == 1); }
    CardGeometry *Geometry() const override { return &w.mDoc->Geometry(); }
    void BackgroundRestored(int page) override
    {
        if (TSideView *view = page == 1 ? w.mReverseView : w.mFaceView)
            view->setSafeMarginPixels(w.mDoc->Geometry().safeMarginPixels);
    }
    void ShowPage(int page) override
    {
        if (page == 1 && !w.mDoc->Imagb())
            return;
        w.mSidePages->setCurrentIndex(page);
    }
    void CreateReverse(const QString &record) override
    {
        w.mReverseView->setSide(&w.mDoc->CreateReverse());
        LoadFull(record);
        ShowPage(1);
    }
    void DeleteReverse() override
    {
        ShowPage(0);
        w.mReverseView->setSide(nullptr);
        w.mDoc->DeleteReverse();
    }
    void ReplaceFaceByReverse() override {}
    void RecreateBothSides(const QString &record) override { LoadFull(record); }
    void Deselect() override
    {
        w.mFaceView->Deselect();
        w.mReverseView->Deselect();
    }

private:
    MainWindow &w;
};

namespace {

// A window that starts on its own: no start window, no web page.
TMainWindowOptions QuietOptions()
{
    TMainWindowOptions options;
    options.showStartWindow = false;
    options.openWebPages = false;
    return options;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : MainWindow(QuietOptions(), parent) {}

MainWindow::MainWindow(const TMainWindowOptions &options, QWidget *parent)
    : QMainWindow(parent), mOptions(options), mDoc(new TCardDocument(this))
{
    setAcceptDrops(true);
    if (mOptions.registerFileType)
        RegistryExt(QString(), QCoreApplication::applicationFilePath());
    mRecorder = std::make_unique<Recorder>(*this);
    connect(mDoc, &TCardDocument::modifiedChanged, this, [this] {
        RefreshTitle();
        RefreshStatus();
    });
    connect(mDoc, &TCardDocument::projectChanged, this, [this] {
        RefreshTitle();
        RefreshStatus();
    });
    {
        CardGeometry geometry = mDoc->Geometry();
        geometry.bleedMm = 0;
        geometry.dpi = 600;
        mDoc->setGeometry(geometry);
    }

    BuildMenus();
    BuildPanels();
    NewImaga();
    NewHistory();

    {
        auto settings = OpenSettings(mOptions);
        bool ok = false;
        const int grid = settings->readString(kGridVal, QStringLiteral("20")).toInt(&ok);
        QSignalBlocker block(mGridCount);
        mGridCount->setValue(ok ? std::clamp(grid, 1, 50) : 20);
    }
    Imaga()->Canvas().fill(QColor(128, 128, 128));
    Imaga()->CanvasChanged();

    mStartTimer = new QTimer(this);
    mStartTimer->setSingleShot(true);
    mStartTimer->setInterval(1000);
    connect(mStartTimer, &QTimer::timeout, this, [this] {
        setWindowOpacity(1.0);
        auto settings = OpenSettings(mOptions);
        if (settings->readBool(kFirstStart, true)) {
            // Without a screen (tests, build machines) nobody could see the page.
            const QString platform = QGuiApplication::platformName();
            if (mOptions.openWebPages && platform != u"offscreen" && platform != u"minimal")
                QDesktopServices::openUrl(QUrl(kWelcomePage));
            settings->writeBool(kFirstStart, false);
        }
    });
    mStartTimer->start();

    mAsk = [this](const QString &text) {
        QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        return QMessageBox::question(owner, owner->windowTitle(), text,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    };
    mTell = [this](const QString &text) {
        QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        QMessageBox::warning(owner, owner->windowTitle(), text);
    };
    mChooseSaveName = [this](const QString &name) {
        return QFileDialog::getSaveFileName(this, QString(), name, QStringLiteral("Проект визитки (*.prgi)"));
    };
    mChooseOpenName = [this] {
        return QFileDialog::getOpenFileName(QApplication::activeWindow() ? QApplication::activeWindow()
                                                                         : this,
                                            QString(), QString(), QStringLiteral("Проект визитки (*.prgi)"));
    };
    mLoader = [this](const QString &fileName) { return ReadCardFile(fileName); };
    mSaver = [this](const QString &fileName) {
        TSaveOptions options;
        options.project = true;
        options.catalogue = &Catalogue();
        const TSaveResult saved = SaveMyCardXML(fileName, *mDoc, options);
        if (!saved.written) {
            Tell(saved.error.isEmpty() ? QStringLiteral("Не удалось сохранить проект.") : saved.error);
            return false;
        }
        return true;
    };
    RefreshTitle();
    RefreshStatus();
}

MainWindow::~MainWindow()
{
    // Views go before the sides they show.
    mFaceView->setSide(nullptr);
    mReverseView->setSide(nullptr);
    mHistory.reset();
}

void MainWindow::BuildMenus()
{
    auto add = [this](QMenu *menu, const QString &name, const QString &text, auto slot,
                      const QKeySequence &key = {}) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    QAction *newCard = add(
        file, QStringLiteral("actNewCard"), QStringLiteral("Новая визитка"),
        [this] {
            // The card in hand is offered for saving before it is replaced.
            if (MSGSave() == QMessageBox::Cancel)
                return;
            Tell(kNotYet);
            LoadBlankCard();
        },
        QKeySequence::New);
    QAction *open = add(
        file, QStringLiteral("actOpen"), QStringLiteral("Открыть проект"), [this] { OpenProject(); },
        QKeySequence::Open);
    add(file, QStringLiteral("actRecent"), QStringLiteral("Недавние проекты"),
        [this] { OpenRecentlyCard(); });
    file->addSeparator();
    QAction *save = add(
        file, QStringLiteral("actSave"), QStringLiteral("Сохранить проект"), [this] { SaveProj(); },
        QKeySequence::Save);
    add(
        file, QStringLiteral("actSaveAs"), QStringLiteral("Сохранить проект как..."),
        [this] { SaveProjAs(); }, QKeySequence::SaveAs);
    file->addSeparator();
    add(
        file, QStringLiteral("actQuit"), QStringLiteral("Выход"), [this] { close(); }, QKeySequence::Quit);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Правка"));
    mUndoAction = add(
        edit, QStringLiteral("actUndo"), QStringLiteral("Отменить"), [this] { UndoClick(); },
        QKeySequence(Qt::CTRL | Qt::Key_Z));
    mRedoAction = add(edit, QStringLiteral("actRedo"), QStringLiteral("Повторить"), [this] { RedoClick(); });
    mRedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mOriginalAction = add(edit, QStringLiteral("actOriginal"), QStringLiteral("Вернуться к исходному"),
                          [this] { OriginalClick(); });
    edit->addSeparator();
    add(edit, QStringLiteral("actDelete"), QStringLiteral("Удалить"), [this] { DeleteSelection(); });

    QMenu *design = menuBar()->addMenu(QStringLiteral("Дизайн"));
    QAction *addText = add(design, QStringLiteral("actAddText"), QStringLiteral("Добавить текст"),
                           [this] { sbAddTextClick(); });
    auto *shapes = new QMenu(QStringLiteral("Добавить фигуру"), this);
    add(shapes, QStringLiteral("actAddRect"), QStringLiteral("Прямоугольник"), [this] { sbAddRectClick(); });
    add(shapes, QStringLiteral("actAddOval"), QStringLiteral("Овал"), [this] { sbAddOvalClick(); });
    add(shapes, QStringLiteral("actAddLine"), QStringLiteral("Линия"), [this] { AddLineShape(1); });
    add(shapes, QStringLiteral("actAddDashed"), QStringLiteral("Пунктир"), [this] { AddLineShape(0); });
    add(shapes, QStringLiteral("actAddArrow"), QStringLiteral("Стрелка"), [this] { AddLineShape(2); });
    design->addMenu(shapes);
    auto *pictures = new QMenu(QStringLiteral("Добавить картинку"), this);
    pictures->addAction(QStringLiteral("Картинка из каталога"), this, [this] { Tell(kNotYet); });
    QAction *fromFile = pictures->addAction(QStringLiteral("Картинка из файла"), this, [this] {
        const QString name = QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("Изображения (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp *.svg)"));
        if (!name.isEmpty())
            AddPictureFromFile(name);
    });
    fromFile->setObjectName(QStringLiteral("actPictureFromFile"));
    design->addMenu(pictures);

    QMenu *object = menuBar()->addMenu(QStringLiteral("Объект"));
    add(object, QStringLiteral("actFixRight"), QStringLiteral("Правый край"),
        [this] { FixPositClick(taRight); });
    add(object, QStringLiteral("actFixLeft"), QStringLiteral("Левый край"),
        [this] { FixPositClick(taLeft); });
    add(object, QStringLiteral("actFixCenter"), QStringLiteral("Посередине"),
        [this] { FixPositClick(taCenter); });
    object->addSeparator();
    add(object, QStringLiteral("actAlignTop"), QStringLiteral("По верхнему краю"),
        [this] { AlighObject(1, -1); });
    add(object, QStringLiteral("actAlignBottom"), QStringLiteral("По нижнему краю"),
        [this] { AlighObject(2, -1); });
    add(object, QStringLiteral("actAlignMiddle"), QStringLiteral("По центру"),
        [this] { AlighObject(0, -1); });
    add(object, QStringLiteral("actAlignCentre"), QStringLiteral("Центр холста"),
        [this] { AlighObject(0, 0); });

    QMenu *view = menuBar()->addMenu(QStringLiteral("Вид"));
    QAction *zoomIn = add(
        view, QStringLiteral("actZoomIn"), QStringLiteral("Увеличить"),
        [this] {
            mFaceView->ZoomIn();
            mReverseView->ZoomIn();
        },
        QKeySequence::ZoomIn);
    QAction *zoomOut = add(
        view, QStringLiteral("actZoomOut"), QStringLiteral("Уменьшить"),
        [this] {
            mFaceView->ZoomOut();
            mReverseView->ZoomOut();
        },
        QKeySequence::ZoomOut);
    QAction *fit = add(view, QStringLiteral("actFit"), QStringLiteral("Уместить в окне"),
                       [this] { ShownView()->AdaptiveFit(); });
    add(view, QStringLiteral("actZoom100"), QStringLiteral("Масштаб 100%"),
        [this] { ShownView()->Zoom100(); });
    view->addSeparator();
    add(view, QStringLiteral("actGrid"), QStringLiteral("Сетка"), [this] {
        mRightPanel->setTabVisible(2, true);
        mRightPanel->setCurrentIndex(2);
    });
    QMenu *skins = view->addMenu(QStringLiteral("Тема окна"));
    auto *skinGroup = new QActionGroup(this);
    mSkinDefault = skins->addAction(QStringLiteral("Office 2007 (По умолчанию)"));
    mSkinMetro = skins->addAction(QStringLiteral("AlterMetro"));
    for (QAction *a : {mSkinDefault, mSkinMetro}) {
        a->setCheckable(true);
        skinGroup->addAction(a);
    }
    connect(mSkinDefault, &QAction::triggered, this, [this] {
        OpenSettings(mOptions)->writeInteger(kActiveSkin, 0);
        ApplySkin(0);
    });
    connect(mSkinMetro, &QAction::triggered, this, [this] {
        OpenSettings(mOptions)->writeInteger(kActiveSkin, 1);
        ApplySkin(1);
    });

    QToolBar *tools = addToolBar(QStringLiteral("Панель инструментов"));
    tools->setObjectName(QStringLiteral("mainToolBar"));
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tools->addAction(newCard);
    tools->addAction(open);
    tools->addAction(save);
    tools->addSeparator();
    tools->addAction(mUndoAction);
    tools->addAction(mRedoAction);
    tools->addSeparator();
    tools->addAction(addText);
    for (QMenu *menu : {shapes, pictures}) {
        auto *button = new QToolButton(tools);
        button->setText(menu->title());
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tools->addWidget(button);
    }
    tools->addSeparator();
    tools->addAction(zoomIn);
    tools->addAction(zoomOut);
    tools->addAction(fit);
}

void MainWindow::BuildPanels()
{
    auto *splitter = new QSplitter(this);
    mSidePages = new QStackedWidget(splitter);
    mFaceView = new TSideView(mSidePages);
    mFaceView->setObjectName(QStringLiteral("faceView"));
    mReverseView = new TSideView(mSidePages);
    mReverseView->setObjectName(QStringLiteral("reverseView"));
    mReverseView->setReverse(true);
    mSidePages->addWidget(mFaceView);
    mSidePages->addWidget(mReverseView);
    mSidePages->setCurrentIndex(0);
    splitter->addWidget(mSidePages);

    for (TSideView *view : {mFaceView, mReverseView}) {
        connect(view, &TSideView::selectionChanged, this, &MainWindow::SelectionChanged);
        connect(view, &TSideView::dragFinished, this, &MainWindow::DragFinished);
        connect(view, &TSideView::fixedReleased, this, [this](TBitmapLayer *layer) {
            QSignalBlocker block(mFixCheck);
            mFixCheck->setChecked(false);
            NewRecord(asLayerChange, layer->Tag());
        });
        connect(view, &TSideView::nudged, this,
                [this](TBitmapLayer *layer) { NewRecord(asLayerChange, layer->Tag()); });
        connect(view, &TSideView::deleteRequested, this, [this] { DeleteSelection(); });
        connect(view, &TSideView::scaleChanged, this, [this] { RefreshStatus(); });
    }

    mRightPanel = new QTabWidget(splitter);
    mRightPanel->setObjectName(QStringLiteral("rightPanel"));
    mRightPanel->setMinimumWidth(300);
    auto *background = new QWidget;
    auto *bgLayout = new QVBoxLayout(background);
    bgLayout->addWidget(new QLabel(QStringLiteral("Дизайн проекта")));
    bgLayout->addStretch();
    mRightPanel->addTab(background, QStringLiteral("Фон"));

    auto *object = new QWidget;
    auto *objLayout = new QVBoxLayout(object);
    mObjectPages = new QTabWidget(object);
    mObjectPages->setObjectName(QStringLiteral("objectPages"));
    for (const QString &caption :
         {QStringLiteral("Текст"), QStringLiteral("Картинка"), QStringLiteral("Фигура"),
          QStringLiteral("Линия"), QStringLiteral("Карта")})
        mObjectPages->addTab(new QWidget, caption);
    objLayout->addWidget(mObjectPages, 1);
    auto *fixBox = new QGroupBox(object);
    auto *fixLayout = new QGridLayout(fixBox);
    mFixCheck = new QCheckBox(QStringLiteral("Фиксировать положение"), fixBox);
    mFixLeft = new QRadioButton(QStringLiteral("Слева"), fixBox);
    mFixCenter = new QRadioButton(QStringLiteral("По центру"), fixBox);
    mFixRight = new QRadioButton(QStringLiteral("Справа"), fixBox);
    mFixCenter->setChecked(true);
    fixLayout->addWidget(mFixCheck, 0, 0, 1, 3);
    int column = 0;
    for (QRadioButton *r : {mFixLeft, mFixCenter, mFixRight}) {
        r->setEnabled(false);
        fixLayout->addWidget(r, 1, column++);
        connect(r, &QRadioButton::clicked, this, [this] {
            if (mFixCheck->isChecked())
                FixPositClick(mFixLeft->isChecked() ? taLeft : mFixRight->isChecked() ? taRight : taCenter);
        });
    }
    connect(mFixCheck, &QCheckBox::clicked, this, [this](bool on) {
        FixPositClick(!on                      ? taNone
                      : mFixLeft->isChecked()  ? taLeft
                      : mFixRight->isChecked() ? taRight
                                               : taCenter);
    });
    objLayout->addWidget(fixBox);
    mRightPanel->addTab(object, QStringLiteral("Объект"));

    auto *grid = new QWidget;
    auto *gridLayout = new QVBoxLayout(grid);
    auto *countRow = new QFormLayout;
    mGridCount = new QSpinBox(grid);
    mGridCount->setObjectName(QStringLiteral("gridCount"));
    mGridCount->setRange(1, 50);
    mGridCount->setValue(20);
    countRow->addRow(QStringLiteral("Размер линий сетки"), mGridCount);
    gridLayout->addLayout(countRow);
    auto *hBox = new QGroupBox(QStringLiteral("Горизонтальные линии"), grid);
    auto *hLayout = new QVBoxLayout(hBox);
    mShowH = new QCheckBox(QStringLiteral("Показывать"), hBox);
    mSnapH = new QCheckBox(QStringLiteral("Привязка к сетке"), hBox);
    mSnapTop = new QRadioButton(QStringLiteral("Сверху"), hBox);
    mSnapBottom = new QRadioButton(QStringLiteral("Снизу"), hBox);
    mSnapTop->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             mShowH, mSnapH, new QLabel(QStringLiteral("Выровнять"), hBox), mSnapTop, mSnapBottom})
        hLayout->addWidget(w);
    auto *vBox = new QGroupBox(QStringLiteral("Вертикальные линии"), grid);
    auto *vLayout = new QVBoxLayout(vBox);
    mShowV = new QCheckBox(QStringLiteral("Показывать"), vBox);
    mSnapV = new QCheckBox(QStringLiteral("Привязка к сетке"), vBox);
    mSnapLeft = new QRadioButton(QStringLiteral("Слева"), vBox);
    mSnapRight = new QRadioButton(QStringLiteral("Справа"), vBox);
    mSnapLeft->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             mShowV, mSnapV, new QLabel(QStringLiteral("Выровнять"), vBox), mSnapLeft, mSnapRight})
        vLayout->addWidget(w);
    gridLayout->addWidget(hBox);
    gridLayout->addWidget(vBox);
    auto *onOff = new QHBoxLayout;
    auto *on = new QToolButton(grid);
    on->setText(QStringLiteral("Включить сетку"));
    auto *off = new QToolButton(grid);
    off->setText(QStringLiteral("Выключить сетку"));
    connect(on, &QToolButton::clicked, this, [this] { SetGridAll(true); });
    connect(off, &QToolButton::clicked, this, [this] { SetGridAll(false); });
    onOff->addWidget(on);
    onOff->addWidget(off);
    gridLayout->addLayout(onOff);
    gridLayout->addStretch();
    for (QCheckBox *b : {mShowH, mSnapH, mShowV, mSnapV})
        connect(b, &QCheckBox::toggled, this, &MainWindow::GridBoxesChanged);
    for (QRadioButton *r : {mSnapTop, mSnapBottom, mSnapLeft, mSnapRight})
        connect(r, &QRadioButton::toggled, this, &MainWindow::GridBoxesChanged);
    connect(mGridCount, &QSpinBox::valueChanged, this, &MainWindow::GridBoxesChanged);
    mRightPanel->addTab(grid, QStringLiteral("Сетка"));

    mRightPanel->setTabVisible(1, false);
    mRightPanel->setTabVisible(2, false);
    mRightPanel->setCurrentIndex(0);
    splitter->addWidget(mRightPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    setCentralWidget(splitter);

    mStatusKind = new QLabel(this);
    mStatusProject = new QLabel(this);
    mStatusScale = new QLabel(this);
    statusBar()->addWidget(mStatusKind);
    statusBar()->addWidget(mStatusProject, 1);
    statusBar()->addPermanentWidget(mStatusScale);
}

void MainWindow::NewImaga()
{
    CreateNewProject(mDoc->Imaga(), mDoc->Geometry());
    CleanCard(mDoc->CardA());
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->setSide(&mDoc->Imaga());
}

void MainWindow::NewHistory()
{
    mHistory = std::make_unique<THistoryManager>(*mRecorder);
    connect(mHistory.get(), &THistoryManager::projectModified, this, [this] { setProjectModified(true); });
    connect(mHistory.get(), &THistoryManager::stateChanged, this, [this](bool canUndo, bool canRedo) {
        mUndoAction->setEnabled(canUndo);
        mRedoAction->setEnabled(canRedo);
    });
    mUndoAction->setEnabled(false);
    mRedoAction->setEnabled(false);
}

TSideView *MainWindow::ShownView() const
{
    return mSidePages->currentIndex() == 1 && mDoc->Imagb() ? mReverseView : mFaceView;
}

int MainWindow::ShownPage() const
{
    return ShownView() == mReverseView ? 1 : 0;
}

TBitmapLayer *MainWindow::FSelection() const
{
    return ShownView()->FSelection();
}

void MainWindow::RefreshTitle()
{
    setWindowTitle(CurrentProjName() + (ProjectModified() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - ") + kProductName);
}

void MainWindow::RefreshStatus()
{
    mStatusKind->setText(CardKindDefaultCaption(Imaga()->Kind()));
    mStatusProject->setText(CurrentProjName() +
                            (ProjectModified() ? QStringLiteral(" (изменён)") : QString()));
    mStatusScale->setText(QStringLiteral("%1 %").arg(qRound(ShownView()->Scale() * 100)));
}

void MainWindow::Tell(const QString &text)
{
    if (mTell)
        mTell(text);
}

void MainWindow::NewRecord(TActionSave action, int changed)
{
    if (mHistoryLoad)
        return;
    mHistory->NewRecord(action, changed, ShownPage());
}

// Selection ------------------------------------------------------------------------------------------

void MainWindow::SelectionChanged(TBitmapLayer *layer)
{
    if (!layer) {
        mRightPanel->setTabVisible(1, false);
        if (mRightPanel->currentIndex() != 2)
            mRightPanel->setCurrentIndex(0);
        return;
    }
    const TLayerKind kind = LayerKindOfId(layer->Tag());
    int page = 0; // "Текст"
    if (kind == TLayerKind::Picture)
        page = 1;
    else if (kind == TLayerKind::Rectangle || kind == TLayerKind::Oval)
        page = 2;
    else if (kind == TLayerKind::Line)
        page = 3;
    else if (kind == TLayerKind::Map)
        page = 4;
    for (int i = 0; i < mObjectPages->count(); ++i)
        mObjectPages->setTabVisible(i, i == page);
    mRightPanel->setTabVisible(1, true);
    mRightPanel->setCurrentIndex(1);
    const TTextAlign align = TSideView::FixedPosition(layer);
    QSignalBlocker b1(mFixCheck), b2(mFixLeft), b3(mFixCenter), b4(mFixRight);
    mFixCheck->setChecked(align != taNone);
    mFixLeft->setChecked(align == taLeft);
    mFixRight->setChecked(align == taRight);
    mFixCenter->setChecked(align == taCenter || align == taNone);
    for (QRadioButton *r : {mFixLeft, mFixCenter, mFixRight})
        r->setEnabled(align != taNone);
}

void MainWindow::DragFinished(TBitmapLayer *layer, bool modified)
{
    if (modified)
        NewRecord(asLayerChange, layer->Tag());
}

void MainWindow::FixPositClick(int position)
{
    TSideView *view = ShownView();
    TBitmapLayer *layer = view->FSelection();
    if (!layer)
        return;
    const auto align = static_cast<TTextAlign>(position);
    {
        QSignalBlocker b1(mFixCheck), b2(mFixLeft), b3(mFixCenter), b4(mFixRight);
        mFixCheck->setChecked(align != taNone);
        if (align != taNone) {
            mFixLeft->setChecked(align == taLeft);
            mFixCenter->setChecked(align == taCenter);
            mFixRight->setChecked(align == taRight);
        }
        for (QRadioButton *r : {mFixLeft, mFixCenter, mFixRight})
            r->setEnabled(align != taNone);
    }
    TSideView::setFixedPosition(layer, align);
    if (align != taNone)
        layer->setLocation(Selection::PlaceFixed(layer->Location(), view->Side()->CanvasSize().width(),
                                                 view->SafeMarginPixels(), align));
    NewRecord(asLayerChange, layer->Tag());
}

void MainWindow::AlighObject(int vertical, int horizontal)
{
    TSideView *view = ShownView();
    TBitmapLayer *layer = view->FSelection();
    if (!layer)
        return;
    layer->setLocation(Selection::AlighRect(layer->Location(), view->Side()->CanvasSize(),
                                            view->SafeMarginPixels(), vertical, horizontal));
    NewRecord(asLayerChange, layer->Tag());
}

void MainWindow::DeleteSelection()
{
    TSideView *view = ShownView();
    TBitmapLayer *layer = view->FSelection();
    if (!layer)
        return;
    const int id = layer->Tag();
    view->Deselect();
    view->Side()->Layers().Remove(layer);
    NewRecord(asLayerDelete, id);
}

// Grid -----------------------------------------------------------------------------------------------

void MainWindow::GridBoxesChanged()
{
    if (mGridLoad)
        return;
    TGridOptions options;
    options.count = mGridCount->value();
    options.showHorizontal = mShowH->isChecked();
    options.snapHorizontal = mSnapH->isChecked();
    options.showVertical = mShowV->isChecked();
    options.snapVertical = mSnapV->isChecked();
    options.snapBottom = mSnapBottom->isChecked();
    options.snapRight = mSnapRight->isChecked();
    ShownView()->setGridOptions(options);
}

void MainWindow::SetGridAll(bool on)
{
    {
        const QScopedValueRollback guard(mGridLoad, true);
        for (QCheckBox *b : {mShowH, mSnapH, mShowV, mSnapV})
            b->setChecked(on);
    }
    GridBoxesChanged();
    if (!on)
        ShownView()->RemoveGrid();
}

// Adding objects -------------------------------------------------------------------------------------

TTextLayer *MainWindow::CreateTextXY(TPageBC &side, double x, int tag, const QString &text, double y)
{
    auto *layer = side.Layers().Create<TTextLayer>();
    layer->setTag(tag);
    layer->setOriginalText(text);
    TGR32_Text &t = layer->Text();
    t.setFillMode(tfmSolid);
    t.setFillSolid(0xFF000000u);
    t.setContureEnable(false);
    t.setContureLength(0);
    t.setContureColor(0xFF7F7F7Fu);
    t.setCoreAngle(0);
    t.setFontStyle({});
    layer->setMasterAlpha(255);
    layer->setLocation(QRectF(x, y, 1, 1));
    layer->RepaintText();
    return layer;
}

void MainWindow::sbAddTextClick()
{
    TSideView *view = ShownView();
    TPageBC *side = view->Side();
    if (!side)
        return;
    view->Deselect();
    const bool reverse = view->IsReverse();
    const int id = GetFreeItemVal(side->Layers(), SideId(20, reverse), SideId(31, reverse));
    if (id > SideId(CardIds::kFreeTextLast, reverse)) {
        Tell(kMsgTooMany);
        return;
    }
    const QPointF P = view->ViewportCentre();
    TTextLayer *layer = CreateTextXY(*side, P.x() - 100, id, QStringLiteral("Текст"), P.y() - 50);
    view->SetSelection(layer);
    NewRecord(asLayerCreate, id);
}

bool MainWindow::AddPictureFromFile(const QString &fileName)
{
    TSideView *view = ShownView();
    TPageBC *side = view->Side();
    if (!side || !QFileInfo(fileName).isFile())
        return false;
    const bool reverse = view->IsReverse();
    const int id = GetFreeItemVal(side->Layers(), SideId(300, reverse), SideId(312, reverse));
    if (id > SideId(CardIds::kPictureLast, reverse)) {
        Tell(kMsgTooMany);
        return false;
    }
    auto picture = std::make_unique<TPicturesLayer>();
    picture->setTag(id);
    picture->Image = QFileInfo(fileName).absoluteFilePath();
    picture->IsCat = false;
    picture->CatGroup.clear();
    picture->IsCrop = false;
    picture->IsGrayscale = false;
    picture->IsFlipH = false;
    picture->IsFlipV = false;
    picture->Fixa = 4;
    picture->AspectProp = true;
    if (!picture->RebuildBitmap(TPictureSources{ProgramFolders::programFolder(), {}}) ||
        picture->Bitmap().isNull())
        return false;
    picture->setMasterAlpha(255);
    picture->setLocation(Selection::PicturePlacement(picture->Bitmap().size(), side->CanvasSize()));
    TBitmapLayer *layer = side->Layers().Add(std::move(picture));
    view->Deselect();
    view->SetSelection(layer);
    NewRecord(asLayerCreate, id);
    return true;
}

void MainWindow::AddShape(std::unique_ptr<TShapesLayer> shape, int minId, int maxId, int lastId,
                          const QRectF &location)
{
    TSideView *view = ShownView();
    TPageBC *side = view->Side();
    if (!side)
        return;
    const bool reverse = view->IsReverse();
    const int id = GetFreeItemVal(side->Layers(), SideId(minId, reverse), SideId(maxId, reverse));
    if (id > SideId(lastId, reverse)) {
        Tell(kMsgTooMany);
        return;
    }
    shape->setTag(id);
    shape->setCropped(true);
    shape->FShapeFix = 4;
    shape->setOpacity(255);
    shape->setLocation(location);
    TBitmapLayer *layer = side->Layers().Add(std::move(shape));
    view->Deselect();
    view->SetSelection(layer);
    NewRecord(asLayerCreate, id);
}

void MainWindow::sbAddRectClick()
{
    const QPointF P = ShownView()->ViewportCentre();
    auto rect = std::make_unique<TShapesRectangle>();
    rect->setFillType(ftSolid);
    rect->setFillColor(Color32(0x004080FF));
    rect->setOutline(true);
    rect->setOutlineWidth(2);
    rect->setOutlineColor(0xFF000000u);
    rect->setRounded(false);
    rect->FShapePosit = 1;
    AddShape(std::move(rect), 900, 911, CardIds::kRectangleLast,
             QRectF(P - QPointF(200, 120), P + QPointF(200, 120)));
}

void MainWindow::sbAddOvalClick()
{
    const QPointF P = ShownView()->ViewportCentre();
    auto oval = std::make_unique<TShapesOval>();
    oval->setFillType(ftGradient);
    oval->setGradientColor1(0xFF0000FFu);
    oval->setGradientColor2(0xFFFFFFFFu);
    oval->setOutline(true);
    oval->setOutlineWidth(3);
    oval->setOutlineColor(0xFF000000u);
    oval->setCircle(false);
    oval->FShapePosit = 0;
    AddShape(std::move(oval), 500, 511, CardIds::kOvalLast,
             QRectF(P - QPointF(200, 120), P + QPointF(200, 120)));
}

void MainWindow::AddLineShape(int type)
{
    TPageBC *side = ShownView()->Side();
    if (!side)
        return;
    auto line = std::make_unique<TShapesLine>();
    line->setOutlineWidth(6);
    line->setAngle(0);
    line->setOutline(true);
    line->setOutlineColor(0xFF000000u);
    line->FShapePosit = 0;
    line->setOutlineType(type == 0 ? otDashed : otSolid);
    line->setDashLength(type == 1 ? 0 : 50);
    line->setArrows(type == 2 ? TArrows(akOrigin) : TArrows());
    line->setArrowSize(type == 2 ? 100 : 2);
    AddShape(std::move(line), 800, 811, CardIds::kLineLast,
             Selection::FitIntoCentre(QSizeF(1600, 200), side->CanvasSize()));
}

// History --------------------------------------------------------------------------------------------

void MainWindow::UndoClick()
{
    if (!mHistory->CanUndo())
        return;
    ShownView()->Deselect();
    const QScopedValueRollback guard(mHistoryLoad, true);
    mHistory->Undo();
    GridBoxesChanged();
    RefreshStatus();
}

void MainWindow::RedoClick()
{
    if (!mHistory->CanRedo())
        return;
    ShownView()->Deselect();
    const QScopedValueRollback guard(mHistoryLoad, true);
    mHistory->Redo();
    GridBoxesChanged();
    RefreshStatus();
}

void MainWindow::OriginalClick()
{
    ShownView()->Deselect();
    {
        const QScopedValueRollback guard(mHistoryLoad, true);
        mHistory->Original();
    }
    GridBoxesChanged();
}

// Files ----------------------------------------------------------------------------------------------

QString MainWindow::WithProjectExtension(const QString &fileName)
{
    if (fileName.endsWith(QStringLiteral(".prgi"), Qt::CaseInsensitive))
        return fileName.left(fileName.size() - 5) + QStringLiteral(".prgi");
    return fileName + QStringLiteral(".prgi");
}

QString MainWindow::UserDataFolder() const
{
    if (mOptions.userDataFolder.isEmpty())
        return ProgramFolders::userDataFolder();
    return mOptions.userDataFolder.endsWith(u'/') ? mOptions.userDataFolder : mOptions.userDataFolder + u'/';
}

TProjectManager &MainWindow::Catalogue()
{
    // Opened on first use, so a session that neither opens nor saves a project leaves the recent list alone.
    if (!mCatalogue) {
        mCatalogueSettings = OpenSettings(mOptions);
        mCatalogue = std::make_unique<TProjectManager>(UserDataFolder(), *mCatalogueSettings);
    }
    return *mCatalogue;
}

bool MainWindow::ReadCardFile(const QString &fileName)
{
    TLoadOptions options;
    options.tempManager = &mTempFiles;
    const TLoadResult loaded = LoadProjectFile(fileName, *mDoc, options);
    if (!loaded.ok) {
        Tell(loaded.error);
        return false;
    }
    // The sides were rebuilt: show them afresh, fitted to the window.
    mFaceView->setSide(nullptr);
    mFaceView->setSide(&mDoc->Imaga());
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->AdaptiveFit();
    mReverseView->setSide(mDoc->Imagb());
    if (mDoc->Imagb()) {
        mReverseView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
        mReverseView->AdaptiveFit();
    }
    return true;
}

bool MainWindow::LoadProj(const QString &fileName)
{
    if (!mLoader) {
        Tell(kNotYet);
        return false;
    }
    // The catalogue and the status bar keep full paths: a name given relative to the working folder
    // would name another file, or none, once that folder changes.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    ShownView()->Deselect();
    if (!mLoader(path))
        return false;
    Catalogue().ProjectOpened(path, Imaga()->Kind(), SidePreview(*Imaga(), mDoc->Geometry()));
    mDoc->setCurrentProject(QFileInfo(path).completeBaseName(), path);
    NewHistory();
    mHistory->NewRecord(asSideCreate, 0, 0);
    setProjectModified(false);
    RefreshTitle();
    RefreshStatus();
    return true;
}

bool MainWindow::SaveProjAs()
{
    const QString chosen = mChooseSaveName ? mChooseSaveName(CurrentProjName()) : QString();
    if (chosen.isEmpty())
        return false;
    const QString name = WithProjectExtension(chosen);
    if (!mSaver) {
        Tell(kNotYet);
        return false;
    }
    if (!mSaver(name))
        return false;
    mDoc->setCurrentProject(QFileInfo(name).completeBaseName(), name);
    setProjectModified(false);
    RefreshTitle();
    RefreshStatus();
    return true;
}

bool MainWindow::SaveProj()
{
    if (CurrentProjFullPath().isEmpty())
        return SaveProjAs();
    if (!mSaver) {
        Tell(kNotYet);
        return false;
    }
    if (!mSaver(CurrentProjFullPath()))
        return false;
    setProjectModified(false);
    return true;
}

QMessageBox::StandardButton MainWindow::MSGSave()
{
    if (!ProjectModified())
        return QMessageBox::No;
    QMessageBox::StandardButton answer = mAsk ? mAsk(kMsgSaveProject) : QMessageBox::Cancel;
    if (answer == QMessageBox::Yes && !SaveProj())
        answer = QMessageBox::Cancel;
    return answer;
}

bool MainWindow::OpenProject(const QString &fileName)
{
    ShownView()->Deselect();
    bool opened = false;
    if (MSGSave() != QMessageBox::Cancel) {
        const QString name = !fileName.isEmpty() ? fileName : mChooseOpenName ? mChooseOpenName() : QString();
        if (!name.isEmpty())
            opened = LoadProj(name);
    }
    RefreshStatus();
    return opened;
}

bool MainWindow::OpenRecentlyCard()
{
    TFormRecentlyProj form(Catalogue(), QApplication::activeWindow() ? QApplication::activeWindow() : this);
    if (form.exec() != TFormRecentlyProj::ProjectChosen)
        return false;
    return OpenProject(form.Path);
}

void MainWindow::DropFiles(const QStringList &paths)
{
    QStringList existing;
    for (const QString &path : paths) {
        if (path.size() <= 260 && QFileInfo::exists(path))
            existing.append(path);
    }
    if (existing.isEmpty())
        return;
    // A dropped project replaces the card: a modified card is offered for saving first.
    if (MSGSave() == QMessageBox::Cancel)
        return;
    ShownView()->Deselect();
    LoadProj(existing.first());
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DropFiles(paths);
    QApplication::restoreOverrideCursor();
    event->acceptProposedAction();
}

// Lifecycle ------------------------------------------------------------------------------------------

void MainWindow::ApplySkin(int skin)
{
    mActiveSkin = skin;
    mSkinMetro->setChecked(skin == 1);
    mSkinDefault->setChecked(skin != 1);
    QPalette palette;
    if (skin == 1) {
        // A flat dark theme.
        palette.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x30));
        palette.setColor(QPalette::WindowText, QColor(0xF1, 0xF1, 0xF1));
        palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x37));
        palette.setColor(QPalette::Text, QColor(0xF1, 0xF1, 0xF1));
        palette.setColor(QPalette::Button, QColor(0x3F, 0x3F, 0x46));
        palette.setColor(QPalette::ButtonText, QColor(0xF1, 0xF1, 0xF1));
        palette.setColor(QPalette::Highlight, QColor(0x00, 0x7A, 0xCC));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        palette.setColor(QPalette::ToolTipBase, QColor(0x3F, 0x3F, 0x46));
        palette.setColor(QPalette::ToolTipText, QColor(0xF1, 0xF1, 0xF1));
    } else {
        // Light blue office look.
        palette.setColor(QPalette::Window, QColor(0xDF, 0xE9, 0xF5));
        palette.setColor(QPalette::WindowText, QColor(0x15, 0x42, 0x8B));
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF3, 0xFA));
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Button, QColor(0xD5, 0xE4, 0xF2));
        palette.setColor(QPalette::ButtonText, QColor(0x15, 0x42, 0x8B));
        palette.setColor(QPalette::Highlight, QColor(0xFF, 0xD5, 0x5A));
        palette.setColor(QPalette::HighlightedText, Qt::black);
    }
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(palette);
}

void MainWindow::ReadSettings()
{
    auto settings = OpenSettings(mOptions);
    if (QScreen *screen = this->screen()) {
        const QSize s = screen->availableSize();
        resize(s.width() / 4 * 3, s.height() / 4 * 3);
    }
    const int state = settings->readInteger(kWindowState, 2);
    if (state == 0) {
        resize(settings->readInteger(kWindowWidth, width()), settings->readInteger(kWindowHeight, height()));
    } else if (state == 1) {
        setWindowState(Qt::WindowMinimized);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
    mIsInch = settings->readBool(kIsInch, true);
    mContactValues.clear();
    for (const QString &name : kContactNames)
        mContactValues.append(settings->readString(name, QString()));
}

void MainWindow::WriteSettings()
{
    auto settings = OpenSettings(mOptions);
    for (int i = 0; i < kContactNames.size() && i < mContactValues.size(); ++i)
        settings->writeString(kContactNames[i], mContactValues[i]);
    settings->writeBool(kIsInch, mIsInch);
    settings->writeString(kGridVal, QString::number(mGridCount->value()));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (mFirstActive)
        FirstActivation();
}

void MainWindow::FirstActivation()
{
    mFirstActive = false;
    ApplySkin(OpenSettings(mOptions)->readInteger(kActiveSkin, 1));
    ReadSettings();
    CardGeometry geometry = mDoc->Geometry();
    geometry.widthMm = 90;
    geometry.heightMm = 50;
    mDoc->setGeometry(geometry);
    Imaga()->Canvas().fill(QColor(128, 128, 128));
    Imaga()->CanvasChanged();
    // The start step runs once the window is on screen.
    QTimer::singleShot(0, this, &MainWindow::StartStep);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !mFirstActive)
        mGeometrySaving = true;
}

void MainWindow::StartStep()
{
    PathLoad = mOptions.arguments.value(0);
    if (!PathLoad.trimmed().isEmpty()) {
        BlankCard();
        if (QFileInfo(PathLoad).isFile())
            LoadProj(PathLoad);
    } else if (mOptions.showStartWindow) {
        ShowStartForm();
    } else {
        BlankCard();
    }
    Q_EMIT firstActivationDone();
}

void MainWindow::ShowStartForm()
{
    TStartForm form(this);
    connect(&form, &TStartForm::newCardRequested, this, [this, &form] {
        Tell(kNotYet);
        LoadBlankCard();
        form.accept();
    });
    // Without the template browser there is nothing to choose: the window stays for another choice and
    // closing it gives the blank card.
    connect(&form, &TStartForm::templatesRequested, this, [this] { Tell(kNotYet); });
    connect(&form, &TStartForm::openRequested, this, [this, &form] {
        if (OpenProject())
            form.accept();
    });
    connect(&form, &TStartForm::recentRequested, this, [this, &form] {
        if (OpenRecentlyCard())
            form.accept();
    });
    form.exec();
    // However the window closed: when no card was opened, the blank business card.
    if (mHistory->StepCount() == 0)
        LoadBlankCard();
}

void MainWindow::LoadBlankCard()
{
    ShownView()->Deselect();
    const QString blank = ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi");
    if (!QFileInfo(blank).isFile() || !ReadCardFile(blank)) {
        BlankCard();
        return;
    }
    mSidePages->setCurrentIndex(0);
    Imaga()->setKind(ckBusinessCard);
    // The blank is where a new card starts, not a project of its own: saving asks for a name instead of
    // writing over the program's file.
    mDoc->ResetProject();
    mRightPanel->setTabVisible(1, false);
    mRightPanel->setCurrentIndex(0);
    NewHistory();
    mHistory->NewRecord(asSideCreate, 0, 0);
    setProjectModified(false);
    RefreshTitle();
    RefreshStatus();
}

void MainWindow::BlankCard()
{
    ShownView()->Deselect();
    CardGeometry geometry = mDoc->Geometry();
    geometry.widthMm = 90;
    geometry.heightMm = 50;
    mDoc->setGeometry(geometry);
    mDoc->CardA().CardW = 90;
    mDoc->CardA().CardH = 50;
    mReverseView->setSide(nullptr);
    mDoc->DeleteReverse();
    mSidePages->setCurrentIndex(0);
    Imaga()->Layers().Clear();
    CreateNewProject(mDoc->Imaga(), mDoc->Geometry());
    Imaga()->setKind(ckBusinessCard);
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->AdaptiveFit();
    mRightPanel->setTabVisible(1, false);
    mRightPanel->setCurrentIndex(0);
    mDoc->ResetProject();
    NewHistory();
    mHistory->NewRecord(asSideCreate, 0, 0);
    setProjectModified(false);
    RefreshTitle();
    RefreshStatus();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!mGeometrySaving)
        return;
    auto settings = OpenSettings(mOptions);
    const Qt::WindowStates s = windowState();
    const int state = s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0;
    if (state == 0) {
        settings->writeInteger(kWindowWidth, width());
        settings->writeInteger(kWindowHeight, height());
    }
    settings->writeInteger(kWindowState, state);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (MSGSave() == QMessageBox::Cancel) {
        event->ignore();
        return;
    }
    hide();
    if (mSidePages->currentIndex() == 1)
        mSidePages->setCurrentIndex(0);
    WriteSettings();
    event->accept();
}

QString MainWindow::LayerCountReport() const
{
    auto counts = [](const TPageBC &side, int offset) {
        int text = 0, line = 0, image = 0, rect = 0, ellipse = 0;
        for (const auto &layer : side.Layers()) {
            const int id = layer->Tag() - offset;
            text += id >= 10 && id <= 30;
            line += id >= 800 && id <= 810;
            image += id >= 300 && id <= 311;
            rect += id >= 900 && id <= 910;
            ellipse += id >= 500 && id <= 510;
        }
        return QStringList{QStringLiteral("General Layers: %1").arg(side.Layers().Count() - 1),
                           QStringLiteral("Text: %1").arg(text),
                           QStringLiteral("Line: %1").arg(line),
                           QStringLiteral("Image: %1").arg(image),
                           QStringLiteral("Rectangle: %1").arg(rect),
                           QStringLiteral("Ellipse: %1").arg(ellipse)};
    };
    QStringList lines;
    lines << QStringLiteral("Card: %1x%2").arg(mDoc->CardA().CardW).arg(mDoc->CardA().CardH);
    lines << QStringLiteral("Front side:") << counts(mDoc->Imaga(), 0);
    if (const TPageBC *reverse = mDoc->Imagb())
        lines << QStringLiteral("Reverse side:") << counts(*reverse, CardIds::kReverseIdOffset);
    return lines.join(QLatin1Char('\n'));
}

} // namespace vellumo
