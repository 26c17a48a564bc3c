// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/papersheet.h"
#include "print/printlayout.h"
#include "print/printsheets.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QGroupBox;

namespace vellumo {

class AppSettings;
class TCardDocument;
class TSheetView;

// "Печать визиток": lays out copies of the open card and of cards from other projects on sheets of a
// paper format, shows the front and the reverse sheet, and prints them or saves them as files. Every card
// is flattened once when it is added and kept as a stored image; changes of paper, margins, gaps, counts,
// marks or resolution only recompose the sheets.
class TPrintPreview : public QDialog
{
    Q_OBJECT

public:
    // settings: where the paper settings and the printer offsets are kept (the user's when null);
    // userDataFolder: where the paper list and the print folder are (the user's when empty).
    TPrintPreview(const TCardDocument &document, QWidget *parent = nullptr, AppSettings *settings = nullptr,
                  const QString &userDataFolder = {});
    ~TPrintPreview() override;

    // Save mode: the print button becomes "Сохранить" and opens the file-format menu; the printer group
    // and the separate save button are hidden.
    void setSaveMode(const QString &caption);
    bool saveMode() const { return mSaveMode; }

    // ---- seams, so tests never need a printer, a dialog or a message box
    // Shows the system's print dialog for the printer; false when cancelled.
    std::function<bool(QPrinter &)> runPrintDialog;
    // The turn-over question between the front and the reverse; false when cancelled.
    std::function<bool()> askTurnOver;
    // A warning that asks whether to go on (the printer cannot print part of the sheet); false goes back.
    std::function<bool(const QString &)> askGoOn;
    // Information messages.
    std::function<void(const QString &)> tell;
    // The sheet file name for a save-dialog filter index (1 jpg, 2 tif, 3 bmp, 4 pdf); *filter receives
    // the index finally chosen. Empty when cancelled.
    std::function<QString(int filter, int *chosenFilter)> chooseSheetName;
    // A project file to add; empty when cancelled.
    std::function<QString()> chooseProjectFile;
    std::function<QString()> chooseRecentProject;

    // The result of exec() when the user asked to resize the card to the paper's pre-cut cards.
    static constexpr int ResizeRequested = 2;
    // Why the open card does not fit the pre-cut cards of the chosen card stock; empty when it does (or the
    // paper is a plain sheet).
    QString StockMismatchText() const;

    // ---- the layout and its state, for the owner and tests
    TPrintLayout &layout() { return mLayout; }
    const TPaperList &paperList() const { return mPapers; }
    int paperIndex() const;
    bool currentSideIsReverse() const;
    // The sheet shown last, at preview scale, and whether a card fits at all.
    const QImage &previewImage() const { return mPreview; }
    // How large the sheet shown is on the screen: the preview at the zoom chosen.
    QSize previewShownSize() const;
    bool cardFits() const;

    // Composes the side shown now (what the recomposition timer does when it fires).
    void Recompose();
    // Fires the pending timers at once (copies, delete, recomposition).
    void FlushTimers();

    // Window operations.
    void CreateCurrentBMPs();
    void SetFieldsMain();
    void ChkDblSide();
    void AddCardRow(int index);
    // Adds a project file as a new card; false (with a message) when it cannot be added.
    bool AddProjectFile(const QString &fileName);
    // The copies field of a card; a change starts the copies timer.
    QSpinBox *copiesField(int card) const;
    // Asks to delete a card (starts the delete timer).
    void requestDelete(int card);
    void ShowPage(bool reverse);
    void SelectPaper(int index);
    // Prints through the printer (the dialog comes from runPrintDialog).
    void PrintClick();
    // Saves the sheets for a menu item: filter index 1 to 4 and the JPEG quality.
    void SaveLayout(int filterIndex, int jpegQuality);
    // Opens the paper-format editor.
    void PaperOptionsClick();
    // Prints the calibration sheet with its rulers.
    void PrintCalibrationSheet();
    // Writes the settings of the selected format.
    void WriteSettings();
    // Paints one side onto a printer page, with the printer's offsets.
    void PaintSide(QPainter &painter, QPrinter &printer, TSheetSide side);
    // The printer offsets stored for a printer name, in mm.
    QPointF printerOffsets(const QString &printerName) const;
    void setPrinterOffsets(const QString &printerName, QPointF offsetsMm);
    // The printer chosen in the window's printer group (the system's default at first).
    QString selectedPrinter() const;
    void selectPrinter(const QString &printerName);
    // What the chosen printer cannot print of the sheet, as the warning shown before printing says it;
    // empty when everything lies inside its printable area.
    QString PrintableAreaWarning(QPrinter &printer, bool bothSides);

    // Called by the paper-format editor after it saved: the new list and the index to select.
    void ReplacePaperList(const TPaperList &list, int selected);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildUi();
    void FillPaperPicker();
    void ReadPaperFieldsInto(TPaperSheet &sheet) const;
    void PaperFieldChanged();
    void StartRecompose();
    void CopiesTimerFired();
    void DeleteTimerFired();
    void ApplyZoom();
    void SizeCardsGroup();
    void RemoveCardImages();
    void ShowCount(int card);
    // Runs the print dialog; when confirmed, the printer keeps the sheet's paper whatever the dialog set.
    bool ConfirmPrinter(QPrinter &printer);
    // Fills the printer group from what is kept for the printer.
    void LoadPrinterChoice(const QString &printerName);
    void StoreShownPrinterChoice();
    void ShowStockMismatch();
    bool PrintSidesTo(QPrinter &printer, bool both, bool duplex);
    QString TextOf(const char *component, const char16_t *fallback = u"") const;
    AppSettings &settings() const;

    const TCardDocument &mDocument;
    AppSettings *mSettings = nullptr;
    QString mUserFolder;
    std::unique_ptr<AppSettings> mOwnSettings;
    TPaperList mPapers;
    TPrintLayout mLayout;
    TCardImageCache mImages;
    int CardN = 0;
    bool MainLoading = false;
    bool FirstActive = true;
    bool mSaveMode = false;
    bool mReverseShown = false;
    QImage mPreview;
    bool mFits = true;
    int mPendingCopies = -1;
    int mPendingDelete = -1;
    int mOldCount = 0;

    // Controls named as the window's caption rows name them.
    QComboBox *BumBox = nullptr;
    QPushButton *PaperOptions = nullptr;
    QRadioButton *bmVert = nullptr;
    QRadioButton *bmHor = nullptr;
    QDoubleSpinBox *sSidePol = nullptr;
    QDoubleSpinBox *sUpPol = nullptr;
    QDoubleSpinBox *sSidePol1 = nullptr;
    QDoubleSpinBox *sUpPol1 = nullptr;
    QDoubleSpinBox *dseBCSpacesH = nullptr;
    QDoubleSpinBox *dseBCSpacesV = nullptr;
    QGroupBox *GroupBoxBorders = nullptr;
    QRadioButton *NoPMark = nullptr;
    QRadioButton *StandartMark = nullptr;
    QRadioButton *Kres = nullptr;
    QRadioButton *StLine = nullptr;
    QGroupBox *grpPrinter = nullptr;
    QComboBox *cbPrinter = nullptr;
    QFrame *pnlStockMismatch = nullptr;
    QLabel *lblStockMismatch = nullptr;
    QCheckBox *chkPrinterDoubleSide = nullptr;
    QCheckBox *CheckBoxPrintOnlyThisPage = nullptr;
    QComboBox *cbFlipEdge = nullptr;
    QDoubleSpinBox *dseOffsetX = nullptr;
    QDoubleSpinBox *dseOffsetY = nullptr;
    QPushButton *btnCalibration = nullptr;
    QSpinBox *spnStartCell = nullptr;
    QGroupBox *grpCards = nullptr;
    QScrollArea *ScrollBoxCards = nullptr;
    QVBoxLayout *mRowsLayout = nullptr;
    QToolButton *BtnAddCard = nullptr;
    QPushButton *sSpeedButton15 = nullptr;
    QComboBox *PaDpi = nullptr;
    QComboBox *PaScale = nullptr;
    QStackedWidget *mPages = nullptr;
    QScrollArea *mFrontArea = nullptr;
    QScrollArea *mBackArea = nullptr;
    TSheetView *mFrontLabel = nullptr;
    TSheetView *mBackLabel = nullptr;
    QToolButton *btnPageLeft = nullptr;
    QToolButton *btnPageRight = nullptr;
    QLabel *LabelPageNumber = nullptr;
    QFrame *spnlPrintHint = nullptr;
    QLabel *PanelCardNotFit = nullptr;
    QPushButton *sButton1 = nullptr;
    QPushButton *sButton2 = nullptr;
    QToolButton *SaveMaket = nullptr;
    QMenu *mSaveMenu = nullptr;

    QList<QWidget *> ListPanels;
    QList<QSpinBox *> ListEdits;

    QTimer *mRecomposeTimer = nullptr;
    QTimer *mCopiesTimer = nullptr;
    QTimer *mDeleteTimer = nullptr;
    QTimer *mResizeTimer = nullptr;
};

} // namespace vellumo
