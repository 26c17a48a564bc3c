// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/filestamp.h"
#include "card/carddocument.h"
#include "card/fixedposition.h"
#include "editing/cardeditor.h"
#include "database/vldatabase.h"
#include "history/historymanager.h"
#include "persist/tempmanager.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QUrl;

namespace vellumo {

class AppSettings;
enum class THelpPage;
class TBackgroundPanel;
class TContactPanel;
class TMasterForm;
class TNewVis;
class TBitmapLayer;
class TGridPanel;
class TObjectPanel;
class TPageBC;
class TPicturesLayer;
class TMapLayer;
class TProjectManager;
class TDataVisa;
class TFormImportExcel;
class TSideSelector;
class TSideView;
class TAutosaver;
class TFormRecovery;
struct TExportFilter;

// How the window starts; tests and tools turn off what needs a user.
struct TMainWindowOptions
{
    QStringList arguments;        // the program's arguments without the program name
    bool showStartWindow = true;  // the start window when no project is named
    QString settingsFile;         // an INI file instead of the user's settings (tests)
    QString userDataFolder;       // instead of the user's own data folder (tests); ends in '/'
    bool registerFileType = true; // tell the desktop that the program opens ".prgi" files
};

// The editor window. It owns the card (face `Imaga`, reverse `Imagb`) and its editor with the history for
// the whole run, builds the menus, the side views and the right-hand panel, and wires them to the
// editor: the commands ask the editor for changes, and the views and panels follow its typed changes.
//
// The commands are split by menu: mainwindow_file.cpp (projects), _edit.cpp (history and deleting),
// _object.cpp (adding, aligning, pinning and stacking objects), _view.cpp (zoom, grid, status) and
// _settings.cpp (settings, themes, start-up and closing); mainwindow_p.h holds what they share.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(const TMainWindowOptions &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    TCardDocument &Document() const { return *mDoc; }
    TPageBC *Imaga() const { return &mDoc->Imaga(); }
    TPageBC *Imagb() const { return mDoc->Imagb(); }
    TSideView *FaceView() const { return mFaceView; }
    TSideView *ShownView() const;
    TCardEditor &Editor() const { return *mEditor; }
    THistoryManager *HistoryManager() const { return &mEditor->History(); }
    TBitmapLayer *FSelection() const;
    const CardGeometry &Geometry() const { return mDoc->Geometry(); }

    bool ProjectModified() const { return mDoc->ProjectModified(); }
    void setProjectModified(bool modified) { mDoc->setProjectModified(modified); }
    QString CurrentProjName() const { return mDoc->CurrentProjName(); }
    QString CurrentProjFullPath() const { return mDoc->CurrentProjFullPath(); }

    // Editing commands; each asks the editor, which records one history step.
    void sbAddTextClick();
    // Adds a picture from a file; false when nothing was added.
    bool AddPictureFromFile(const QString &fileName);
    void sbAddRectClick();
    void sbAddOvalClick();
    // type 0 dashed line, 1 line, 2 arrow.
    void AddLineShape(int type);
    void AlighObject(int vertical, int horizontal);
    // Pins the selection at a fixed position or frees it.
    void FixPositClick(TFixedPosition position);
    // Pictures: "Обрезать" runs the crop window for a picture; a picture without a bitmap is only told so.
    void sSpeedButton15Click(TPicturesLayer *layer);
    // "Карта" and a double click on the face's map: the map editor, opened where the face's map (or
    // `layer`) was made; its result becomes the face's map.
    void OpenMapEditor(TMapLayer *layer = nullptr);
    // "Картинка из каталога": the logo catalogue; the chosen picture is added as a catalogue picture.
    bool PictureFromCatalogue();
    // "Из каталога" of the picture page's replace menu: the picture shows one of the logo catalogue.
    bool N61Click(TPicturesLayer *layer);
    // The logo choice of the contact panel: "Из каталога" (the logo catalogue), "Из файла" (a file) and
    // "Нет" (the topmost picture deleted). A cancelled choice leaves the side's logo kind shown as it was.
    bool LogoFromCatalogue();
    bool LogoFromFile();
    void NoLogo();
    void setLogoFileChooser(std::function<QString()> chooser) { mChooseLogoFile = std::move(chooser); }
    // Deletes the selection without asking; a contact-field text is hidden and its field unticked instead.
    void DeleteSelection();
    // "Удалить": asks first (hiding a contact-field text, or deleting any other object), then deletes.
    void N53Click();
    void RestackSelection(TCardEditor::Restack how);
    void DuplicateSelection();
    void UndoClick();
    void RedoClick();
    void OriginalClick();

    // The save question; Cancel when the user cancels or the save fails.
    QMessageBox::StandardButton MSGSave();
    // Loads a project file without asking anything and records it in the catalogue; false when it
    // could not be loaded.
    bool LoadProj(const QString &fileName);
    // Opens a project: a modified card is offered for saving first, and without a name the user picks a
    // file. True when a project was loaded.
    bool OpenProject(const QString &fileName = {});
    // Shows the recent projects and opens the one chosen; true when a project was loaded.
    bool OpenRecentlyCard();
    // The catalogue of projects with the recent list, opened on first use.
    TProjectManager &Catalogue();
    // The user data folder the window works with.
    QString UserDataFolder() const;
    bool SaveProj();
    bool SaveProjAs();
    // Before writing over `fileName`: Yes when it is still the file this window opened or saved (or
    // the user chose to write over another program's version), Save for "save as", Cancel to stop.
    QMessageBox::StandardButton CheckChangedOnDisk(const QString &fileName);
    // Opens the files dropped on the window: the first that exists.
    void DropFiles(const QStringList &paths);

    // The number of objects of each kind on a side, for the error report.
    QString LayerCountReport() const;

    // Seams for the file commands and message boxes, so tests and the project loader can stand in.
    using Question = std::function<QMessageBox::StandardButton(const QString &text)>;
    void setQuestionHandler(Question handler) { mAsk = std::move(handler); }
    void setMessageHandler(std::function<void(const QString &)> handler) { mTell = std::move(handler); }
    // Opens a page of the help or a file in the desktop's program for it; tests record the address.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { mOpenUrl = std::move(opener); }
    // Shows a modal window of the program (the about window); tests look at it instead.
    void setDialogRunner(std::function<int(QDialog &)> runner) { mRunDialog = std::move(runner); }
    void setProjectLoader(std::function<bool(const QString &)> loader) { mLoader = std::move(loader); }
    void setProjectSaver(std::function<bool(const QString &)> saver) { mSaver = std::move(saver); }
    void setSaveNameChooser(std::function<QString(const QString &)> chooser)
    {
        mChooseSaveName = std::move(chooser);
    }
    void setOpenNameChooser(std::function<QString()> chooser) { mChooseOpenName = std::move(chooser); }
    // The export dialog: shown with its filter entries ("PNG (*.png)"), it returns the file name given
    // (empty when cancelled) and sets the index of the entry chosen.
    using ExportNameChooser = std::function<QString(const QStringList &filters, int *chosenFilter)>;
    void setExportNameChooser(ExportNameChooser chooser) { mChooseExportName = std::move(chooser); }
    // Puts the shown side, flattened at the design size, on the clipboard (mainwindow_export.cpp).
    void CopyCardToClipboard();

    // The contact database (mainwindow_database.cpp). `mode`: 0 show the window, 1 make a new record at
    // once, 2 search.
    TVLDataBase &DataBase();
    void OpenDataBase(int mode);
    // "Импорт из файла": the import window over the database.
    void ImportFromFile();
    // Fills the shown side's eleven contact fields from a record, as one step.
    void ApplySelData(const TContactValues &values);
    // The database and import windows are shown modally; tests drive them instead.
    void setDataVisaRunner(std::function<int(TDataVisa &)> runner) { mRunDataVisa = std::move(runner); }
    void setImportFormRunner(std::function<void(TFormImportExcel &)> runner) { mRunImportForm = std::move(runner); }

    // Card sides (mainwindow_sides.cpp): the side selector's commands.
    TSideSelector *SideSelector() const { return mSideSelector; }
    // The button offering a reverse: asks what the reverse starts with and creates it.
    void sSpeedButton9Click();
    // Shows a side; `record` for a click on its caption or cover, not for a press on its frame.
    void ShowSide(int page, bool record = true);
    // Delete the face or the reverse, after asking (Yes/No).
    void BCFaceCancelClick();
    void BCReverseCancelClick();
    // The question before a side is deleted; tests answer it.
    void setDeleteSideQuestionHandler(Question handler) { mAskDeleteSide = std::move(handler); }
    // The Yes/No question before the selected object is deleted or hidden.
    void setDeleteLayerQuestionHandler(Question handler) { mAskDeleteLayer = std::move(handler); }
    // The question when the project file was changed by another program since it was opened or saved
    // here: Yes writes over it, Save saves under another name, Cancel keeps the file and the card.
    void setChangedFileQuestionHandler(Question handler) { mAskChangedFile = std::move(handler); }

    // The contact fields and the design dialog (mainwindow_contacts.cpp).
    TContactPanel *ContactPanel() const { return mContactPanel; }
    // "Цвета и шрифты": restyles the contact texts of the shown side with the design dialog's choice.
    void DesignColorsClick();
    // Shows the design dialog; true when the user applies its choice. Tests stand in.
    void setDesignDialogRunner(std::function<bool(TMasterForm &)> runner)
    {
        mRunDesignDialog = std::move(runner);
    }

    // Autosave, crash recovery and backups (mainwindow_autosave.cpp). The card's autosave, written a few
    // minutes ("AutoSaveMinutes", 0 off) after a change and removed when it is saved or closed normally.
    TAutosaver *Autosaver() const { return mAutosaver; }
    // Offers the autosaves of programs that ended without saving; true when one was opened.
    bool OfferRecovery();
    // Opens an autosave as the modified project it was; false (after telling why) when it cannot.
    bool RecoverAutosave(const QString &fileName);
    // "Открыть резервную копию": the earlier versions kept before saves, opened as a project.
    void OpenBackup();
    // Keeps the file about to be written over among the backups ("BackupCount", 0 none).
    void KeepBackupOf(const QString &fileName);
    // The recovery window is modal; tests drive it instead.
    void setRecoveryRunner(std::function<int(TFormRecovery &)> runner) { mRunRecovery = std::move(runner); }
    void setBackupNameChooser(std::function<QString(const QString &folder)> chooser)
    {
        mChooseBackupName = std::move(chooser);
    }

    // Appends ".prgi" unless the name already ends with it (any letter case).
    static QString WithProjectExtension(const QString &fileName);

Q_SIGNALS:
    void firstActivationDone();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildMenus();
    // The export commands of the "Файл" menu (mainwindow_export.cpp).
    void BuildExportMenu(QMenu *file);
    // Asks for a file name with the filters and writes the face and, for a two-sided card, the reverse.
    void ExportCard(int dpi, const QList<TExportFilter> &filters);
    // The interface language choice of the "Вид" menu (mainwindow_language.cpp).
    void BuildLanguageMenu(QMenu *view);
    // The print commands of the "Файл" menu and the full-screen preview of "Вид" (mainwindow_print.cpp).
    void BuildPrintMenu(QMenu *file);
    void AddPrintButton(QToolBar *tools);
    void BuildFullScreenCommand(QMenu *view);
    void BuildHelpMenu();
    // Opens a page of the help in the interface language, or says that the help is missing.
    void OpenHelpPage(THelpPage which);
    void BuildPanels();
    // The side selector above the right-hand panel and the card size in the status bar.
    void BuildSidePanel();
    void UpdStatusInfo();
    void NewImaga();
    void FirstActivation();
    void StartStep();
    void ShowStartForm();
    void BlankCard();
    // The blank business card of the program folder ("Data/Blank/5.prgi") as a new, unsaved card; the
    // card built in code when that file cannot be read.
    void LoadBlankCard();
    // Templates and new cards: the new-card wizard (kept from one showing to the next) builds the card
    // from its choices; false when no card was made.
    bool OpenNewCard();
    // Before export and print: names the card's pictures whose files are gone and asks whether to go on
    // without them; true when none are missing or the user goes on.
    bool GoOnWithoutMissingPictures();
    // "Размер визитки": the resize dialog.
    void sbResizeBCClick();
    // "Каталог шаблонов": the template browser applies a template to the side shown (kind index -1: the
    // browser's own choice); false when nothing was applied. With `newCard` (the new-card wizard) the
    // template starts a new card of the wizard's size and bleed instead.
    bool OpenTemplates(int kindIndex = -1, bool newCard = false);
    // "Сохранить как шаблон": the card as the next own template of its kind ("Мои шаблоны"); a two-sided
    // card asks which sides to keep.
    void N29Click();
    // Reads a project file into the card and shows it; false (after telling why) when it cannot be read.
    bool ReadCardFile(const QString &fileName);
    void ApplySkin(int skin);
    void ReadSettings();
    void WriteSettings();
    void RefreshStatus();
    void RefreshTitle();
    void SelectionChanged(TBitmapLayer *layer);
    // Views and panels follow what the editor changed.
    void CardChanged(const TCardChange &change);
    void ShowPage(int page);
    // The document's sides were rebuilt (a project opened or recovered): the views show them afresh,
    // fitted to the window.
    void ShowRebuiltSides();
    void DeselectAll();
    // Selects a newly added object, or says why nothing was added.
    void Added(const TCardEditor::AddResult &added);
    void ShowLayerMenu(QPoint globalPos);

    // The contact panel beside the sides, wired to the editor; returns the area holding both.
    QWidget *BuildContactPanel(QWidget *sides);
    // Selects the contact text of a field the user entered.
    void ContactEntered(int tag);
    void GridChanged();
    void Tell(const QString &text);
    int ShownPage() const;

    TMainWindowOptions mOptions;
    TCardDocument *mDoc;    // child QObject
    TCardEditor *mEditor; // child QObject

    bool mFirstActive = true;
    bool mGeometrySaving = false;
    bool mIsInch = true;
    int mActiveSkin = 1;
    QStringList mContactValues;
    QString PathLoad;

    QStackedWidget *mSidePages = nullptr;
    TSideView *mFaceView = nullptr;
    TSideView *mReverseView = nullptr;
    QTabWidget *mRightPanel = nullptr;
    TBackgroundPanel *mBackgroundPanel = nullptr;
    TObjectPanel *mObjectPanel = nullptr;
    TGridPanel *mGridPanel = nullptr;
    TContactPanel *mContactPanel = nullptr;
    std::function<bool(TMasterForm &)> mRunDesignDialog;
    TNewVis *mNewVis = nullptr;
    // The template browser's category of the last template applied, shown first next time.
    int mTemplateCategory = 0;
    QMenu *mLayerMenu = nullptr;
    QAction *mRaiseAction = nullptr;
    QAction *mLowerAction = nullptr;
    QLabel *mStatusKind = nullptr;
    QLabel *mStatusProject = nullptr;
    QLabel *mStatusScale = nullptr;
    QAction *mUndoAction = nullptr;
    QAction *mRedoAction = nullptr;
    QAction *mOriginalAction = nullptr;
    QAction *mSkinDefault = nullptr;
    QAction *mSkinMetro = nullptr;
    QTimer *mStartTimer = nullptr;

    Question mAsk;
    Question mAskDeleteSide;
    Question mAskDeleteLayer;
    Question mAskChangedFile;
    // What the project file was when this window last opened or saved it.
    TFileStamp mProjectStamp;
    TSideSelector *mSideSelector = nullptr;
    QLabel *mStatusSize = nullptr;
    std::function<void(const QString &)> mTell;
    std::function<bool(const QUrl &)> mOpenUrl;
    std::function<int(QDialog &)> mRunDialog;
    std::function<QString()> mChooseLogoFile; // pictures: the logo file
    void BuildLogoCommands();
    void ShowLogoType();
    std::function<bool(const QString &)> mLoader;
    std::function<bool(const QString &)> mSaver;
    std::function<QString(const QString &)> mChooseSaveName;
    std::function<QString()> mChooseOpenName;
    ExportNameChooser mChooseExportName;
    // Pictures embedded in opened projects are extracted here for as long as the window lives.
    TTempManager mTempFiles;
    std::unique_ptr<AppSettings> mCatalogueSettings;
    std::unique_ptr<TProjectManager> mCatalogue;
    // The contact database, loaded when a database window is first needed.
    void BuildDatabaseMenu();
    void RunImport(QWidget *parent);
    std::unique_ptr<TVLDataBase> mDataBase;
    std::function<int(TDataVisa &)> mRunDataVisa;
    std::function<void(TFormImportExcel &)> mRunImportForm;
    void StartAutosave();
    TAutosaver *mAutosaver = nullptr; // child QObject
    std::function<int(TFormRecovery &)> mRunRecovery;
    std::function<QString(const QString &)> mChooseBackupName;
};

} // namespace vellumo
