// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printpreview.h"

#include "common/busycursor.h"
#include "common/windowcaptions.h"
#include "base/appsettings.h"
#include "card/carddocument.h"
#include "i18n/captions.h"
#include "print/formpagecatalog.h"
#include "print/printcards.h"
#include "print/printablearea.h"
#include "print/printersetup.h"
#include "print/sheetdrawing.h"
#include "persist/tempmanager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace {

// Fills and runs the print window, where the user picks paper, margins, cutting marks, printer and
// the cards with their copies, and sees the sheet they make. The controls write into the shared
// mLayout and then start a short timer; when it ends, Recompose recalculates the layout and draws
// the side being shown. MainLoading is set while code fills the controls, so that their handlers
// do not take this for the user's input. Rows of mPapers match those of BumBox, and
// mLayout.PrintCardArr, ListPanels and ListEdits hold the same cards in the same order, so each
// pair or trio must be changed together. Questions and messages go through function members, which
// can be replaced after construction.
const char kWindow[] = "PrintPreview";

// The zoom list: "Авто" first, then these percentages.
constexpr int kScales[] = {150, 120, 100, 80, 50, 30, 20, 15, 10, 8, 5};

// Looks up one property of a component in this window's captions. A caption that is not found
// comes back as an empty string, which is what TextOf tests before it uses its fallback.
QString BuiltIn(const char *component, const char *property = "Caption")
{
    return WindowText(QString::fromLatin1(kWindow), QString::fromLatin1(component), QString::fromLatin1(property))
        .value_or(QString());
}

// The value is in the paper format's own unit, millimetres or inches, so one range of 0 to 100
// serves both. Two decimals also limit what the field can hold: a stored 3.333 shows, and reads
// back, as 3.33.
QDoubleSpinBox *LengthField(QWidget *parent, const char *name)
{
    auto *f = new QDoubleSpinBox(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setRange(0, 100);
    f->setDecimals(2);
    return f;
}

} // namespace

// The order matters here: BuildUi creates every control used further down, the captions need the
// controls to exist, and the paper list and saved settings are put into the controls while
// MainLoading is set. The card itself is not rendered here but in the first showEvent.
TPrintPreview::TPrintPreview(const TCardDocument &document, QWidget *parent, AppSettings *settings,
                             const QString &userDataFolder)
    : QDialog(parent), mDocument(document), mSettings(settings), mUserFolder(userDataFolder)
{
    setObjectName(QString::fromLatin1(kWindow));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    runPrintDialog = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        return dialog.exec() == QDialog::Accepted;
    };
    // True only when the continue button was clicked. Cancelling or closing the box gives another
    // button or none, so both count as a refusal to print on.
    askTurnOver = [this] {
        QMessageBox box(QMessageBox::Information, BuiltIn("TurnOverTitle"),
                        Tr(TCaption::MSG_TURN_SHEET) + u'"' + BuiltIn("TurnOverContinue") + u'"', QMessageBox::NoButton,
                        this);
        QPushButton *go = box.addButton(BuiltIn("TurnOverContinue"), QMessageBox::AcceptRole);
        box.addButton(BuiltIn("TurnOverCancel"), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == go;
    };
    tell = [this](const QString &text) {
        QMessageBox::information(this, QApplication::applicationDisplayName(), text);
    };
    // Cancel is the default button, so pressing Enter or Escape on the warning does not go on.
    askGoOn = [this](const QString &text) {
        return QMessageBox::warning(this, QApplication::applicationDisplayName(), text,
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Ok;
    };
    // Filter numbers start at 1, as in a native file dialog, while the Qt list starts at 0. Asked
    // for filter 2, the dialog preselects filters[1]; if the user leaves it there, indexOf gives 1
    // and chosen becomes 2 again. A cancelled dialog returns an empty name and leaves chosen
    // untouched.
    chooseSheetName = [this](int filter, int *chosen) {
        // "JPEG|*.jpg|TIFF|*.tif|..." as Qt filters, in the same order as the filter indices.
        const QStringList parts = BuiltIn("dlgSheetFilter").split(u'|');
        QStringList filters;
        // The text alternates description and pattern, so the loop takes two parts at a time; the
        // condition on i + 1 drops a last part without a partner.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters.append(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(filter - 1));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        *chosen = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        // indexOf gives -1 when the dialog reports a filter that is not in the list, which makes
        // chosen 0; the filter first asked for is then used.
        if (*chosen <= 0)
            *chosen = filter;
        return dialog.selectedFiles().first();
    };
    chooseProjectFile = [this] {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(Tr(TCaption::CAPTION_PROJ_SAVE_DLG));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                         : QString();
    };

    // All four timers are single-shot, and starting a running one begins its wait again. A burst
    // of changes, such as typing 125 into a field, therefore ends in one recalculation after the
    // last change instead of one for each key.
    mRecomposeTimer = new QTimer(this);
    mRecomposeTimer->setSingleShot(true);
    mRecomposeTimer->setInterval(500);
    connect(mRecomposeTimer, &QTimer::timeout, this, &TPrintPreview::Recompose);
    mCopiesTimer = new QTimer(this);
    mCopiesTimer->setSingleShot(true);
    mCopiesTimer->setInterval(250);
    connect(mCopiesTimer, &QTimer::timeout, this, &TPrintPreview::CopiesTimerFired);
    mDeleteTimer = new QTimer(this);
    mDeleteTimer->setSingleShot(true);
    mDeleteTimer->setInterval(500);
    connect(mDeleteTimer, &QTimer::timeout, this, &TPrintPreview::DeleteTimerFired);
    mResizeTimer = new QTimer(this);
    mResizeTimer->setSingleShot(true);
    mResizeTimer->setInterval(250);
    connect(mResizeTimer, &QTimer::timeout, this, [this] {
        SizeCardsGroup();
        ApplyZoom();
    });

    BuildUi();
    ApplyWindowCaptions(this);

    // Must agree with the entry BuildUi selects in PaDpi, because that control writes printDpi
    // only when the user changes it.
    mLayout.printDpi = 600;
    mLayout.designDpi = int(document.Geometry().dpi);
    mLayout.bleedMm = document.Geometry().bleedMm;

    // The paper list; a missing user copy is made from the installed one.
    MainLoading = true;
    int selected = 0;
    TPaperListResult list = LoadUserPaperList(this->settings(), &selected, nullptr, mUserFolder);
    // At least one format must exist from here on: paperIndex clamps into mPapers, and its callers
    // index the list without checking that it is filled.
    if (!list.ok || list.list.empty()) {
        list.list = {NewPaperSheet(QStringLiteral("A4"))};
        selected = 0;
    }
    mPapers = list.list;
    FillPaperPicker();
    // MainLoading keeps this from running SelectPaper, so the layout's sheet is set directly on
    // the next line.
    BumBox->setCurrentIndex(selected);
    mLayout.PaperSheetMain = mPapers[std::size_t(selected)];
    const TPrintSettings values = ReadPrintSettings(this->settings());
    // The buttons are checked while MainLoading is set, so their toggled handlers return early and
    // do not touch the layout. That is why mLayout.marks is assigned separately after the switch.
    switch (values.marks) {
    case TCutMarks::None:
        NoPMark->setChecked(true);
        break;
    case TCutMarks::Lines:
        StLine->setChecked(true);
        break;
    case TCutMarks::Crosses:
        Kres->setChecked(true);
        break;
    case TCutMarks::Marks:
        StandartMark->setChecked(true);
        break;
    }
    mLayout.marks = values.marks;
    LoadPrinterChoice(selectedPrinter());
    MainLoading = false;
    SetFieldsMain();
    // A zero timer puts the message off until the event loop runs, after construction has ended.
    // The lambda reads tell only then, so a handler installed right after construction gets the
    // message, and the timer is dropped if the window is destroyed first.
    if (!list.ok)
        QTimer::singleShot(0, this, [this] { tell(Tr(TCaption::MSG_PAPER_LIST_FAILED)); });
    else if (!list.warning.isEmpty())
        QTimer::singleShot(0, this, [this, text = list.warning] { tell(text); });
}

// The card pictures written to disk belong to this window and go with it.
TPrintPreview::~TPrintPreview()
{
    RemoveCardImages();
}

// Settings handed to the constructor take precedence. Without them an own object is made on first
// use and kept for later calls; the const_cast is there because const methods need the settings
// too.
AppSettings &TPrintPreview::settings() const
{
    if (mSettings)
        return *mSettings;
    if (!mOwnSettings)
        const_cast<TPrintPreview *>(this)->mOwnSettings = std::make_unique<AppSettings>();
    return *mOwnSettings;
}

// The fallback stands in only when the caption is missing or empty.
QString TPrintPreview::TextOf(const char *component, const char16_t *fallback) const
{
    const QString text = BuiltIn(component);
    return text.isEmpty() ? QString::fromUtf16(fallback) : text;
}

// Creates the controls and connects them. Lists, ranges and first values are set before the
// matching connect wherever setting them would emit a signal, so building the window neither
// changes the layout nor starts a timer. Parents own all the widgets; the members are only
// pointers for later access.
void TPrintPreview::BuildUi()
{
    auto *root = new QHBoxLayout(this);

    // ---- the left-hand column of settings
    auto *controls = new QWidget(this);
    controls->setMaximumWidth(420);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);

    auto *paperRow = new QHBoxLayout;
    auto *lblPaper = new QLabel(controls);
    lblPaper->setObjectName(QStringLiteral("lblPaper"));
    BumBox = new QComboBox(controls);
    BumBox->setObjectName(QStringLiteral("BumBox"));
    PaperOptions = new QPushButton(controls);
    PaperOptions->setObjectName(QStringLiteral("PaperOptions"));
    paperRow->addWidget(lblPaper);
    paperRow->addWidget(BumBox, 1);
    paperRow->addWidget(PaperOptions);
    column->addLayout(paperRow);

    auto *orientation = new QGroupBox(controls);
    orientation->setObjectName(QStringLiteral("grpOrientation"));
    auto *orientationRow = new QHBoxLayout(orientation);
    bmVert = new QRadioButton(orientation);
    bmVert->setObjectName(QStringLiteral("bmVert"));
    bmHor = new QRadioButton(orientation);
    bmHor->setObjectName(QStringLiteral("bmHor"));
    orientationRow->addWidget(bmVert);
    orientationRow->addWidget(bmHor);
    column->addWidget(orientation);

    GroupBoxBorders = new QGroupBox(controls);
    GroupBoxBorders->setObjectName(QStringLiteral("GroupBoxBorders"));
    auto *borders = new QGridLayout(GroupBoxBorders);
    sSidePol = LengthField(GroupBoxBorders, "sSidePol");
    sUpPol = LengthField(GroupBoxBorders, "sUpPol");
    sSidePol1 = LengthField(GroupBoxBorders, "sSidePol1");
    sUpPol1 = LengthField(GroupBoxBorders, "sUpPol1");
    dseBCSpacesH = LengthField(GroupBoxBorders, "dseBCSpacesH");
    dseBCSpacesV = LengthField(GroupBoxBorders, "dseBCSpacesV");
    // This table fixes which edge each field stands for: sSidePol is top, sUpPol left, sSidePol1
    // bottom and sUpPol1 right. SetFieldsMain and ReadPaperFieldsInto use the same assignment, so
    // a change here has to be made there too.
    const std::pair<const char *, QDoubleSpinBox *> fields[] = {
        {"lblTop", sSidePol},         {"lblLeft", sUpPol},          {"lblBottom", sSidePol1},
        {"lblRight", sUpPol1},        {"lblSpacesH", dseBCSpacesH}, {"lblSpacesV", dseBCSpacesV},
    };
    int row = 0;
    for (const auto &[label, field] : fields) {
        auto *l = new QLabel(GroupBoxBorders);
        l->setObjectName(QString::fromLatin1(label));
        // The four margins fill two rows of two label and field pairs: entry 3 lands in grid row
        // 1, columns 2 and 3. The gaps are entries 4 and 5 and take grid rows 2 and 3, with the
        // label across three columns.
        if (row < 4) {
            borders->addWidget(l, row / 2, (row % 2) * 2);
            borders->addWidget(field, row / 2, (row % 2) * 2 + 1);
        } else {
            // The gaps' captions are long: a row each.
            borders->addWidget(l, row - 2, 0, 1, 3);
            borders->addWidget(field, row - 2, 3);
        }
        ++row;
        connect(field, &QDoubleSpinBox::valueChanged, this, &TPrintPreview::PaperFieldChanged);
    }
    column->addWidget(GroupBoxBorders);

    auto *marks = new QGroupBox(controls);
    marks->setObjectName(QStringLiteral("grpMarks"));
    auto *marksRow = new QHBoxLayout(marks);
    auto *markGroup = new QButtonGroup(this);
    NoPMark = new QRadioButton(marks);
    NoPMark->setObjectName(QStringLiteral("NoPMark"));
    StandartMark = new QRadioButton(marks);
    StandartMark->setObjectName(QStringLiteral("StandartMark"));
    Kres = new QRadioButton(marks);
    Kres->setObjectName(QStringLiteral("Kres"));
    StLine = new QRadioButton(marks);
    StLine->setObjectName(QStringLiteral("StLine"));
    const std::pair<QRadioButton *, TCutMarks> styles[] = {
        {NoPMark, TCutMarks::None}, {StandartMark, TCutMarks::Marks}, {Kres, TCutMarks::Crosses}, {StLine, TCutMarks::Lines}};
    for (const auto &[button, style] : styles) {
        markGroup->addButton(button);
        marksRow->addWidget(button);
        // toggled fires for the button going off as well as for the one going on; only the latter
        // carries the new style.
        connect(button, &QRadioButton::toggled, this, [this, style](bool on) {
            if (!on || MainLoading)
                return;
            mLayout.marks = style;
            StartRecompose();
        });
    }
    column->addWidget(marks);

    grpPrinter = new QGroupBox(controls);
    grpPrinter->setObjectName(QStringLiteral("grpPrinter"));
    auto *printer = new QGridLayout(grpPrinter);
    auto *lblPrinter = new QLabel(grpPrinter);
    lblPrinter->setObjectName(QStringLiteral("lblPrinterName"));
    cbPrinter = new QComboBox(grpPrinter);
    cbPrinter->setObjectName(QStringLiteral("cbPrinterName"));
    {
        // The offsets, the duplex unit and its flip edge are kept for each printer; the group shows the
        // printer the job starts on.
        const QString defaultName = QPrinterInfo::defaultPrinterName();
        for (const QString &name : QPrinterInfo::availablePrinterNames())
            cbPrinter->addItem(name, name);
        // findData gives -1 when there is no default printer or it is not listed; the first
        // printer is then shown.
        const int at = cbPrinter->findData(defaultName);
        cbPrinter->setCurrentIndex(std::max(0, at));
        cbPrinter->setEnabled(cbPrinter->count() > 1);
    }
    connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] {
        if (MainLoading)
            return;
        // LoadPrinterChoice fills the offset, duplex and flip controls, whose handlers would
        // otherwise store the values again while only some of them belong to the new printer. The
        // flag is cleared before StartRecompose, which ignores calls made during loading.
        MainLoading = true;
        LoadPrinterChoice(selectedPrinter());
        MainLoading = false;
        StartRecompose();
    });
    chkPrinterDoubleSide = new QCheckBox(grpPrinter);
    chkPrinterDoubleSide->setObjectName(QStringLiteral("chkPrinterDoubleSide"));
    CheckBoxPrintOnlyThisPage = new QCheckBox(grpPrinter);
    CheckBoxPrintOnlyThisPage->setObjectName(QStringLiteral("CheckBoxPrintOnlyThisPage"));
    auto *lblFlip = new QLabel(grpPrinter);
    lblFlip->setObjectName(QStringLiteral("lblFlipEdge"));
    cbFlipEdge = new QComboBox(grpPrinter);
    cbFlipEdge->setObjectName(QStringLiteral("cbFlipEdge"));
    // The handler below relies on this order: index 0 is the long edge and index 1 the short one.
    cbFlipEdge->addItems({QStringLiteral("long"), QStringLiteral("short")});
    auto *lblX = new QLabel(grpPrinter);
    lblX->setObjectName(QStringLiteral("lblOffsetX"));
    auto *lblY = new QLabel(grpPrinter);
    lblY->setObjectName(QStringLiteral("lblOffsetY"));
    dseOffsetX = new QDoubleSpinBox(grpPrinter);
    dseOffsetX->setObjectName(QStringLiteral("dseOffsetX"));
    dseOffsetY = new QDoubleSpinBox(grpPrinter);
    dseOffsetY->setObjectName(QStringLiteral("dseOffsetY"));
    for (QDoubleSpinBox *f : {dseOffsetX, dseOffsetY}) {
        f->setRange(-20, 20);
        f->setDecimals(1);
        f->setSingleStep(0.1);
        connect(f, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!MainLoading)
                StoreShownPrinterChoice();
        });
    }
    btnCalibration = new QPushButton(grpPrinter);
    btnCalibration->setObjectName(QStringLiteral("btnCalibration"));
    connect(btnCalibration, &QPushButton::clicked, this, &TPrintPreview::PrintCalibrationSheet);
    printer->addWidget(lblPrinter, 0, 0);
    printer->addWidget(cbPrinter, 0, 1);
    printer->addWidget(chkPrinterDoubleSide, 1, 0, 1, 2);
    printer->addWidget(CheckBoxPrintOnlyThisPage, 2, 0, 1, 2);
    printer->addWidget(lblFlip, 3, 0);
    printer->addWidget(cbFlipEdge, 3, 1);
    printer->addWidget(lblX, 4, 0);
    printer->addWidget(dseOffsetX, 4, 1);
    printer->addWidget(lblY, 5, 0);
    printer->addWidget(dseOffsetY, 5, 1);
    printer->addWidget(btnCalibration, 6, 0, 1, 2);
    connect(chkPrinterDoubleSide, &QCheckBox::toggled, this, [this] {
        if (!MainLoading)
            StoreShownPrinterChoice();
    });
    connect(cbFlipEdge, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Set even while loading, because a printer's saved edge reaches the layout through this
        // control. Only storing the choice is held back by MainLoading.
        mLayout.flipEdge = index == 1 ? TFlipEdge::Short : TFlipEdge::Long;
        if (!MainLoading)
            StoreShownPrinterChoice();
        StartRecompose();
    });
    column->addWidget(grpPrinter);

    // Card stock has pre-cut cards of one size: a card of another size would be cut across.
    pnlStockMismatch = new QFrame(controls);
    pnlStockMismatch->setObjectName(QStringLiteral("pnlStockMismatch"));
    pnlStockMismatch->setFrameShape(QFrame::StyledPanel);
    {
        auto *rows = new QVBoxLayout(pnlStockMismatch);
        lblStockMismatch = new QLabel(pnlStockMismatch);
        lblStockMismatch->setObjectName(QStringLiteral("lblStockMismatch"));
        lblStockMismatch->setWordWrap(true);
        auto *resize = new QPushButton(pnlStockMismatch);
        resize->setObjectName(QStringLiteral("btnStockResize"));
        // Closes the window with its own result code, so that the caller can tell a wish to resize
        // the card from a plain accept or cancel.
        connect(resize, &QPushButton::clicked, this, [this] { done(ResizeRequested); });
        rows->addWidget(lblStockMismatch);
        rows->addWidget(resize);
    }
    pnlStockMismatch->hide();
    column->addWidget(pnlStockMismatch);

    auto *startRow = new QHBoxLayout;
    auto *lblStart = new QLabel(controls);
    lblStart->setObjectName(QStringLiteral("lblStartCell"));
    spnStartCell = new QSpinBox(controls);
    spnStartCell->setObjectName(QStringLiteral("spnStartCell"));
    spnStartCell->setRange(0, 999);
    connect(spnStartCell, &QSpinBox::valueChanged, this, [this](int cells) {
        mLayout.startCell = cells;
        mLayout.Maximize = true;
        StartRecompose();
    });
    startRow->addWidget(lblStart);
    startRow->addWidget(spnStartCell);
    column->addLayout(startRow);

    grpCards = new QGroupBox(controls);
    grpCards->setObjectName(QStringLiteral("grpCards"));
    auto *cards = new QVBoxLayout(grpCards);
    ScrollBoxCards = new QScrollArea(grpCards);
    ScrollBoxCards->setObjectName(QStringLiteral("ScrollBoxCards"));
    ScrollBoxCards->setWidgetResizable(true);
    auto *rows = new QWidget(ScrollBoxCards);
    mRowsLayout = new QVBoxLayout(rows);
    mRowsLayout->setContentsMargins(2, 2, 2, 2);
    mRowsLayout->setSpacing(0);
    // The stretch stays the last item and keeps the rows at the top; AddCardRow inserts each new
    // row in front of it.
    mRowsLayout->addStretch(1);
    ScrollBoxCards->setWidget(rows);
    cards->addWidget(ScrollBoxCards);
    BtnAddCard = new QToolButton(grpCards);
    BtnAddCard->setObjectName(QStringLiteral("BtnAddCard"));
    BtnAddCard->setPopupMode(QToolButton::InstantPopup);
    BtnAddCard->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *addMenu = new QMenu(BtnAddCard);
    QAction *addRecent = addMenu->addAction(QString());
    addRecent->setObjectName(QStringLiteral("actAddRecent"));
    QAction *addFile = addMenu->addAction(QString());
    addFile->setObjectName(QStringLiteral("actAddFile"));
    BtnAddCard->setMenu(addMenu);
    // MustAddCard may make room by taking one copy from a card already on the sheet;
    // BeforeChangeAdd and BeforeChangeAddNum then say that it did and from which card. All counts
    // are shown again for that reason. If the user picks no file, the copy goes back: a card
    // lowered from 10 to 9 returns to 10.
    auto addFrom = [this](const std::function<QString()> &choose) {
        if (!mLayout.MustAddCard()) {
            tell(Tr(TCaption::MSG_ERR_ADD_CARD));
            return;
        }
        for (int i = 0; i < int(mLayout.PrintCardArr.size()); ++i)
            ShowCount(i);
        // A chooser that was never set counts as a cancelled choice.
        const QString file = choose ? choose() : QString();
        if (file.isEmpty()) {
            if (mLayout.BeforeChangeAdd) {
                const int i = mLayout.BeforeChangeAddNum;
                ++mLayout.PrintCardArr[std::size_t(i)].CardCount;
                ShowCount(i);
                mLayout.BeforeChangeAdd = false;
            }
            return;
        }
        // From here AddProjectFile is responsible for the borrowed copy: it gives it back on
        // failure and clears the flag on success.
        AddProjectFile(file);
    };
    // The chooser is read from the member when the action fires, not when the menu is built, so
    // one set after construction is used.
    connect(addRecent, &QAction::triggered, this, [this, addFrom] { addFrom(chooseRecentProject); });
    connect(addFile, &QAction::triggered, this, [this, addFrom] { addFrom(chooseProjectFile); });
    cards->addWidget(BtnAddCard);
    column->addWidget(grpCards, 1);

    auto *dpiRow = new QHBoxLayout;
    auto *lblDpi = new QLabel(controls);
    lblDpi->setObjectName(QStringLiteral("lblDpi"));
    PaDpi = new QComboBox(controls);
    PaDpi->setObjectName(QStringLiteral("PaDpi"));
    PaDpi->addItems({QStringLiteral("300 dpi"), QStringLiteral("600 dpi")});
    // Done before the connect, so it starts no recalculation; the constructor sets the matching
    // 600 dpi itself.
    PaDpi->setCurrentIndex(1);
    connect(PaDpi, &QComboBox::currentIndexChanged, this, [this](int index) {
        mLayout.printDpi = index == 0 ? 300 : 600;
        StartRecompose();
    });
    dpiRow->addWidget(lblDpi);
    dpiRow->addWidget(PaDpi, 1);
    column->addLayout(dpiRow);

    sSpeedButton15 = new QPushButton(controls);
    sSpeedButton15->setObjectName(QStringLiteral("sSpeedButton15"));
    connect(sSpeedButton15, &QPushButton::clicked, this, &TPrintPreview::Recompose);
    column->addWidget(sSpeedButton15);

    auto *buttons = new QHBoxLayout;
    sButton1 = new QPushButton(controls);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton2 = new QPushButton(controls);
    sButton2->setObjectName(QStringLiteral("sButton2"));
    SaveMaket = new QToolButton(controls);
    SaveMaket->setObjectName(QStringLiteral("SaveMaket"));
    SaveMaket->setPopupMode(QToolButton::InstantPopup);
    SaveMaket->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mSaveMenu = new QMenu(this);
    // Each item names the filter number given to chooseSheetName, counted from 1 (1 is JPEG, 4 is
    // PDF), and a quality that matters only when the file is written as JPEG.
    const struct
    {
        const char *name;
        int filter;
        int quality;
    } saveItems[] = {{"actSavePdf", 4, 100},     {"actSaveBmp", 3, 100},     {"actSaveTiff", 2, 100},
                     {"actSaveJpeg100", 1, 100}, {"actSaveJpeg80", 1, 80}, {"actSaveJpeg60", 1, 60}};
    for (const auto &item : saveItems) {
        QAction *a = mSaveMenu->addAction(QString());
        a->setObjectName(QString::fromLatin1(item.name));
        const int filter = item.filter;
        const int quality = item.quality;
        connect(a, &QAction::triggered, this, [this, filter, quality] { SaveLayout(filter, quality); });
    }
    SaveMaket->setMenu(mSaveMenu);
    // In save mode the main button opens the same format menu just below itself, since setSaveMode
    // hides the separate SaveMaket button; otherwise it prints.
    connect(sButton1, &QPushButton::clicked, this, [this] {
        if (mSaveMode)
            mSaveMenu->popup(sButton1->mapToGlobal(QPoint(0, sButton1->height())));
        else
            PrintClick();
    });
    connect(sButton2, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(sButton1);
    buttons->addWidget(SaveMaket);
    buttons->addWidget(sButton2);
    column->addLayout(buttons);
    root->addWidget(controls);

    // ---- the preview
    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    btnPageLeft = new QToolButton(this);
    btnPageLeft->setObjectName(QStringLiteral("btnPageLeft"));
    btnPageLeft->setArrowType(Qt::LeftArrow);
    btnPageRight = new QToolButton(this);
    btnPageRight->setObjectName(QStringLiteral("btnPageRight"));
    btnPageRight->setArrowType(Qt::RightArrow);
    LabelPageNumber = new QLabel(this);
    LabelPageNumber->setObjectName(QStringLiteral("LabelPageNumber"));
    connect(btnPageLeft, &QToolButton::clicked, this, [this] { ShowPage(false); });
    connect(btnPageRight, &QToolButton::clicked, this, [this] { ShowPage(true); });
    auto *lblScale = new QLabel(this);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    PaScale = new QComboBox(this);
    PaScale->setObjectName(QStringLiteral("PaScale"));
    // The automatic entry takes index 0, so the percentage for entry n is kScales[n - 1];
    // Recompose depends on that shift.
    PaScale->addItem(QStringLiteral("Auto"));
    for (int s : kScales)
        PaScale->addItem(QStringLiteral("%1%").arg(s));
    connect(PaScale, &QComboBox::currentIndexChanged, this, [this] { ApplyZoom(); });
    top->addWidget(btnPageLeft);
    top->addWidget(LabelPageNumber);
    top->addWidget(btnPageRight);
    top->addStretch(1);
    top->addWidget(lblScale);
    top->addWidget(PaScale);
    right->addLayout(top);

    spnlPrintHint = new QFrame(this);
    spnlPrintHint->setObjectName(QStringLiteral("spnlPrintHintFrame"));
    spnlPrintHint->setFrameShape(QFrame::StyledPanel);
    auto *hintRow = new QHBoxLayout(spnlPrintHint);
    auto *hint = new QLabel(spnlPrintHint);
    hint->setObjectName(QStringLiteral("spnlPrintHint"));
    hint->setWordWrap(true);
    auto *hintClose = new QToolButton(spnlPrintHint);
    hintClose->setObjectName(QStringLiteral("btnHintClose"));
    hintClose->setText(QStringLiteral("×"));
    connect(hintClose, &QToolButton::clicked, this, [this] {
        spnlPrintHint->hide();
        // Closing the hint is remembered for later sessions: ChkDblSide reads this key, with true
        // as the default, before it shows the hint.
        settings().writeBool(QStringLiteral("PrintHint"), false);
    });
    hintRow->addWidget(hint, 1);
    hintRow->addWidget(hintClose);
    right->addWidget(spnlPrintHint);

    mPages = new QStackedWidget(this);
    // The front must be added first, because ShowPage and ChkDblSide select page 0 for the front
    // and page 1 for the reverse.
    for (bool back : {false, true}) {
        auto *area = new QScrollArea(mPages);
        area->setObjectName(back ? QStringLiteral("pageBack") : QStringLiteral("pageFront"));
        area->setAlignment(Qt::AlignCenter);
        area->setBackgroundRole(QPalette::Dark);
        auto *label = new TSheetView(area);
        area->setWidget(label);
        // The view keeps the size Recompose gives it, so a sheet larger than the area gets scroll
        // bars instead of being squeezed.
        area->setWidgetResizable(false);
        mPages->addWidget(area);
        (back ? mBackArea : mFrontArea) = area;
        (back ? mBackLabel : mFrontLabel) = label;
    }
    right->addWidget(mPages, 1);
    // A child of the page stack but not one of its pages, so it can lie over whichever side is
    // shown. No layout places it; resizeEvent and Recompose centre it by hand.
    PanelCardNotFit = new QLabel(mPages);
    PanelCardNotFit->setObjectName(QStringLiteral("PanelCardNotFit"));
    PanelCardNotFit->setAlignment(Qt::AlignCenter);
    PanelCardNotFit->setFrameShape(QFrame::Box);
    PanelCardNotFit->setAutoFillBackground(true);
    PanelCardNotFit->setMargin(16);
    PanelCardNotFit->hide();
    root->addLayout(right, 1);

    connect(BumBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied picker reports index -1, which is no format.
        if (!MainLoading && index >= 0)
            SelectPaper(index);
    });
    connect(PaperOptions, &QPushButton::clicked, this, &TPrintPreview::PaperOptionsClick);
    auto orientationChanged = [this] {
        if (MainLoading)
            return;
        // The orientation is kept twice, in the format's list entry and in the layout's copy of
        // it, and both must change together: WriteSettings reads the first and the composition
        // uses the second. PortOrient and LandOrient are always set as opposites.
        TPaperSheet &sheet = mPapers[std::size_t(paperIndex())];
        sheet.PortOrient = bmVert->isChecked();
        sheet.LandOrient = !sheet.PortOrient;
        mLayout.PaperSheetMain.PortOrient = sheet.PortOrient;
        mLayout.PaperSheetMain.LandOrient = sheet.LandOrient;
        mLayout.Maximize = true;
        StartRecompose();
    };
    // One connection is enough: the two buttons exclude each other, so bmVert toggles on either
    // choice.
    connect(bmVert, &QRadioButton::toggled, this, orientationChanged);
}

// Clearing and refilling the picker emits index changes, which MainLoading silences. The earlier
// value of the flag is restored instead of false, so that a call made during construction does not
// end the loading phase too soon. The caller selects the row afterwards.
void TPrintPreview::FillPaperPicker()
{
    const bool loading = MainLoading;
    MainLoading = true;
    BumBox->clear();
    for (const TPaperSheet &s : mPapers)
        BumBox->addItem(s.Name);
    MainLoading = loading;
}

// An empty selection, index -1, gives 0. The list must not be empty, since the upper bound would
// then fall below the lower one.
int TPrintPreview::paperIndex() const
{
    return std::clamp(BumBox->currentIndex(), 0, int(mPapers.size()) - 1);
}

bool TPrintPreview::currentSideIsReverse() const
{
    return mReverseShown;
}

// The answer of the latest Recompose; a change still waiting for its timer is not yet included.
bool TPrintPreview::cardFits() const
{
    return mFits;
}

// Copies the selected format into the fields. Each setValue emits a change, and without
// MainLoading the first one would make PaperFieldChanged read the remaining fields, still holding
// the previous format's values, into this format.
void TPrintPreview::SetFieldsMain()
{
    const bool loading = MainLoading;
    MainLoading = true;
    const TPaperSheet &s = mPapers[std::size_t(paperIndex())];
    const bool inches = s.Measure == 1;
    GroupBoxBorders->setTitle(Tr(inches ? TCaption::MEASURE_INCH : TCaption::MEASURE_MM));
    // One arrow click changes a length by 1 mm or by 0.01 inch.
    for (QDoubleSpinBox *f : {sSidePol, sUpPol, sSidePol1, sUpPol1, dseBCSpacesH, dseBCSpacesV})
        f->setSingleStep(inches ? 0.01 : 1);
    bmVert->setChecked(s.PortOrient);
    bmHor->setChecked(!s.PortOrient);
    sSidePol->setValue(s.TopMg);
    sUpPol->setValue(s.LeftMg);
    sSidePol1->setValue(s.BottomMg);
    sUpPol1->setValue(s.RightMg);
    dseBCSpacesH->setValue(s.SpaceH);
    dseBCSpacesV->setValue(s.SpaceV);
    MainLoading = loading;
}

void TPrintPreview::ReadPaperFieldsInto(TPaperSheet &sheet) const
{
    sheet.TopMg = sSidePol->value();
    sheet.LeftMg = sUpPol->value();
    sheet.BottomMg = sSidePol1->value();
    sheet.RightMg = sUpPol1->value();
    sheet.SpaceH = dseBCSpacesH->value();
    sheet.SpaceV = dseBCSpacesV->value();
}

// Tries the new margins and gaps on a copy of the format and keeps them only if they leave room
// for printing, so neither the list nor the layout holds a refused value. All six fields are read
// whichever one changed.
void TPrintPreview::PaperFieldChanged()
{
    if (MainLoading)
        return;
    TPaperSheet &stored = mPapers[std::size_t(paperIndex())];
    TPaperSheet trial = stored;
    ReadPaperFieldsInto(trial);
    if (!PaperFieldsLeaveRoom(trial)) {
        // No room left: the fields show the format's stored values again.
        SetFieldsMain();
        return;
    }
    stored = trial;
    mLayout.PaperSheetMain = stored;
    StartRecompose();
}

// Makes a format current, both for the user's choice and for ReplacePaperList. The picker has to
// be on the row before SetFieldsMain, which finds its format through paperIndex. The blocker keeps
// setting the picker from calling this method a second time.
void TPrintPreview::SelectPaper(int index)
{
    if (index < 0 || index >= int(mPapers.size()))
        return;
    if (BumBox->currentIndex() != index) {
        const QSignalBlocker block(BumBox);
        BumBox->setCurrentIndex(index);
    }
    SetFieldsMain();
    mLayout.PaperSheetMain = mPapers[std::size_t(index)];
    // Capacity below depends on the metrics of the new sheet, so these are updated first.
    mLayout.UpdateMetricsOnly();
    // The first card takes the whole sheet; later cards keep only what it leaves.
    if (!mLayout.PrintCardArr.empty())
        mLayout.PrintCardArr[0].CardCount = mLayout.Capacity();
    mLayout.FitCardCounts(false);
    for (int i = 0; i < int(mLayout.PrintCardArr.size()); ++i)
        ShowCount(i);
    ShowStockMismatch();
    StartRecompose();
}

// An empty result means there is nothing to warn about, and ShowStockMismatch hides the panel on
// it. The card's size is already in millimetres while the cell is in the format's unit, so the
// cell is converted: a 3.5 inch cell is shown as 88.9 mm, with the decimal sign of the user's
// locale.
QString TPrintPreview::StockMismatchText() const
{
    const TPaperSheet &sheet = mLayout.PaperSheetMain;
    const double w = mDocument.CardA().CardW;
    const double h = mDocument.CardA().CardH;
    if (CardStockMismatchMm(sheet, w, h) <= kCardStockToleranceMm)
        return {};
    const double k = sheet.mmPerUnit();
    return Tr(TCaption::MSG_STOCK_MISMATCH)
        .arg(QLocale().toString(w, 'g', 4), QLocale().toString(h, 'g', 4),
             QLocale().toString(sheet.CellWidth * k, 'g', 4), QLocale().toString(sheet.CellHeight * k, 'g', 4));
}

void TPrintPreview::ShowStockMismatch()
{
    const QString text = StockMismatchText();
    lblStockMismatch->setText(text);
    // In save mode the warning stays hidden, as the sheet goes to a file and not onto card stock.
    pnlStockMismatch->setVisible(!text.isEmpty() && !mSaveMode);
}

// A request made while loading is dropped, not put off, so code that sets MainLoading must ask
// again once it has cleared the flag.
void TPrintPreview::StartRecompose()
{
    if (!MainLoading)
        mRecomposeTimer->start();
}

// Shows the layout's count in the card's field. The signal is blocked because the change would
// otherwise start the copies timer as if the user had typed it. Until the row exists the call does
// nothing, so the card must be in PrintCardArr before its row is added.
void TPrintPreview::ShowCount(int card)
{
    if (card < 0 || card >= ListEdits.size())
        return;
    const QSignalBlocker block(ListEdits[card]);
    ListEdits[card]->setValue(mLayout.PrintCardArr[std::size_t(card)].CardCount);
}

void TPrintPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ShowPage(false);
    SetFieldsMain();
    // The rendering and the first sizing happen once; showing the window again keeps its cards and
    // their counts.
    if (FirstActive) {
        FirstActive = false;
        if (const QScreen *screen = this->screen()) {
            const QSize available = screen->availableSize();
            // Four fifths of the screen, but at least 909 by 719: a width of 1920 gives 1536, and
            // 1024 would give 819 and so becomes 909. As the window is then maximised, this is the
            // size it goes back to when restored.
            resize(std::max(available.width() * 8 / 10, 909), std::max(available.height() * 8 / 10, 719));
            move(screen->availableGeometry().center() - rect().center());
        }
        setWindowState(windowState() | Qt::WindowMaximized);
        CreateCurrentBMPs();
        SizeCardsGroup();
    }
    // Comes after CreateCurrentBMPs, because only the card's pictures tell whether the job has two
    // sides.
    ChkDblSide();
    StartRecompose();
}

void TPrintPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (PanelCardNotFit)
        PanelCardNotFit->move((mPages->width() - PanelCardNotFit->width()) / 2,
                              (mPages->height() - PanelCardNotFit->height()) / 2);
    // The panel is moved at once, while redrawing the sheet, which is slow, waits until the
    // resizing pauses.
    mResizeTimer->start();
}

void TPrintPreview::closeEvent(QCloseEvent *event)
{
    WriteSettings();
    QDialog::closeEvent(event);
}

// Saves the format as the list holds it, with its row number and the marks. A value that
// PaperFieldChanged refused never reached the list, so it is not saved either.
void TPrintPreview::WriteSettings()
{
    TPrintSettings v;
    const TPaperSheet &s = mPapers[std::size_t(paperIndex())];
    v.PaperN = paperIndex();
    v.PaperMeasure = s.Measure;
    v.PaperPort = s.PortOrient;
    v.PaperLand = !s.PortOrient;
    v.PaperTop = s.TopMg;
    v.PaperLeft = s.LeftMg;
    v.PaperBottom = s.BottomMg;
    v.PaperRight = s.RightMg;
    v.PaperMezH = dseBCSpacesH->value();
    v.PaperMezV = dseBCSpacesV->value();
    v.marks = mLayout.marks;
    WritePrintSettings(settings(), v);
}

// Renders the open document as the first card and gives it as many copies as the sheet holds. The
// card and its row are added even if rendering fails, so the list has an entry in either case.
// Each picture is written to a file and also kept in mImages under that file's path, which is how
// the drawing code is handed the pictures.
void TPrintPreview::CreateCurrentBMPs()
{
    const TPrintSides sides = RenderDocumentForPrint(mDocument);
    TPrintCardInfo card;
    if (sides.ok) {
        card.CardAImg = CardImagePath(CardN, false, mUserFolder);
        StoreCardImage(sides.face, card.CardAImg);
        mImages.insert(card.CardAImg, sides.face);
        card.CardWMax = sides.face.width();
        card.CardHMax = sides.face.height();
        if (!sides.reverse.isNull()) {
            card.CardBImg = CardImagePath(CardN, true, mUserFolder);
            StoreCardImage(sides.reverse, card.CardBImg);
            mImages.insert(card.CardBImg, sides.reverse);
        }
    }
    // The number goes into the picture's file name and only grows here and in AddProjectFile, so
    // removing a card does not free its number for the next one.
    ++CardN;
    mLayout.PrintCardArr.push_back(card);
    AddCardRow(int(mLayout.PrintCardArr.size()) - 1);
    // The capacity follows from the card's size, so the card must already be in the array when the
    // metrics are updated.
    mLayout.UpdateSheetMetrics();
    mLayout.PrintCardArr.back().CardCount = mLayout.Capacity();
    ShowCount(int(mLayout.PrintCardArr.size()) - 1);
}

// Adds another project's card with one copy. Every way out settles the copy that may have been
// borrowed through MustAddCard: both failures give it back and report the error, while success
// leaves it to the new card.
bool TPrintPreview::AddProjectFile(const QString &fileName)
{
    auto giveBack = [this] {
        if (mLayout.BeforeChangeAdd) {
            const int i = mLayout.BeforeChangeAddNum;
            ++mLayout.PrintCardArr[std::size_t(i)].CardCount;
            ShowCount(i);
            mLayout.BeforeChangeAdd = false;
        }
    };
    // Opened only to find out early whether the file can be read, and closed again before the
    // renderer opens it.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        giveBack();
        tell(Tr(TCaption::MSG_ERR_OPEN_BUT_USE));
        return false;
    }
    probe.close();
    TTempManager temp;
    const TPrintSides sides = RenderProjectForPrint(fileName, &temp);
    if (!sides.ok || sides.face.isNull()) {
        giveBack();
        tell(Tr(TCaption::MSG_ERR_OPEN_BUT_USE));
        return false;
    }
    TPrintCardInfo card;
    card.CardAImg = CardImagePath(CardN, false, mUserFolder);
    StoreCardImage(sides.face, card.CardAImg);
    mImages.insert(card.CardAImg, sides.face);
    card.CardWMax = sides.face.width();
    card.CardHMax = sides.face.height();
    card.CardCount = 1;
    if (!sides.reverse.isNull()) {
        card.CardBImg = CardImagePath(CardN, true, mUserFolder);
        StoreCardImage(sides.reverse, card.CardBImg);
        mImages.insert(card.CardBImg, sides.reverse);
    }
    ++CardN;
    // The borrowed copy now belongs to the new card. Clearing the flag keeps a later cancelled
    // choice from adding it to the old card a second time.
    mLayout.BeforeChangeAdd = false;
    mLayout.PrintCardArr.push_back(card);
    AddCardRow(int(mLayout.PrintCardArr.size()) - 1);
    SizeCardsGroup();
    ChkDblSide();
    Recompose();
    return true;
}

// Expects the card to be the last one in PrintCardArr, since the row is always appended. The
// initial 1 is set before the signal is connected; ShowCount at the end replaces it with the
// layout's count, and for that the field must already be in ListEdits.
void TPrintPreview::AddCardRow(int index)
{
    auto *panel = new QWidget(ScrollBoxCards->widget());
    panel->setFixedHeight(38);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("lblCard"));
    label->setText(Tr(TCaption::CAPTION_TMP_LBL1) + QStringLiteral(" №") + QString::number(index + 1));
    auto *copies = new QSpinBox(panel);
    copies->setObjectName(QStringLiteral("edtCopies"));
    copies->setRange(0, 9999);
    copies->setFixedWidth(70);
    copies->setValue(1);
    auto *unit = new QLabel(Tr(TCaption::CAPTION_TMP_LBL2), panel);
    auto *remove = new QToolButton(panel);
    remove->setObjectName(QStringLiteral("btnDeleteCard"));
    remove->setText(QStringLiteral("×"));
    row->addWidget(label, 1);
    row->addWidget(copies);
    row->addWidget(unit);
    row->addWidget(remove);
    // The number of rows so far is the position just before the stretch, so this must run before
    // the panel is appended to the list.
    mRowsLayout->insertWidget(ListPanels.size(), panel);
    ListPanels.append(panel);
    ListEdits.append(copies);
    // The row's field and button act on the row's card wherever it has moved to.
    connect(copies, &QSpinBox::valueChanged, this, [this, copies] {
        // The index is looked up at the moment of the change, because deleting an earlier card
        // moves the later ones down.
        mPendingCopies = int(ListEdits.indexOf(copies));
        mCopiesTimer->start();
    });
    connect(remove, &QToolButton::clicked, this, [this, panel] { requestDelete(int(ListPanels.indexOf(panel))); });
    ShowCount(index);
}

QSpinBox *TPrintPreview::copiesField(int card) const
{
    return card >= 0 && card < ListEdits.size() ? ListEdits[card] : nullptr;
}

// The deletion waits for a timer because it destroys the row together with the button whose click
// is still being handled.
void TPrintPreview::requestDelete(int card)
{
    mPendingDelete = card;
    mDeleteTimer->start();
}

// Puts the typed count into the layout, recalculates and asks whether the cards still fit. If they
// do not, the former count returns to layout and field: 4 raised to a 40 that is too many becomes
// 4 again. The explicit stop matters when FlushTimers calls this before the time is up.
void TPrintPreview::CopiesTimerFired()
{
    mCopiesTimer->stop();
    const int i = mPendingCopies;
    mPendingCopies = -1;
    // The card may have been deleted since the change was noted.
    if (i < 0 || i >= int(mLayout.PrintCardArr.size()))
        return;
    TPrintCardInfo &card = mLayout.PrintCardArr[std::size_t(i)];
    const int old = card.CardCount;
    card.CardCount = ListEdits[i]->value();
    mLayout.UpdateMetricsOnly();
    if (mLayout.LimitCardErr()) {
        card.CardCount = old;
        ShowCount(i);
        tell(Tr(TCaption::MSG_ERR_ADD_COUNT_CARD));
        return;
    }
    ChkDblSide();
    Recompose();
}

void TPrintPreview::DeleteTimerFired()
{
    mDeleteTimer->stop();
    const int i = mPendingDelete;
    mPendingDelete = -1;
    if (i < 0 || i >= int(mLayout.PrintCardArr.size()))
        return;
    // A print job needs at least one card; other methods also use the first entry of the array.
    if (mLayout.PrintCardArr.size() == 1) {
        tell(Tr(TCaption::MSG_ERR_NOT_PRINT_ALL_DEL));
        return;
    }
    // A copy, because its file names are needed while the entry itself is being erased.
    const TPrintCardInfo card = mLayout.PrintCardArr[std::size_t(i)];
    QFile::remove(card.CardAImg);
    QFile::remove(card.CardBImg);
    mLayout.PrintCardArr.erase(mLayout.PrintCardArr.begin() + i);
    // Deleting the panel destroys its count field too, so the pointer in ListEdits is dangling
    // until the next line removes it and must not be used in between.
    delete ListPanels.takeAt(i);
    ListEdits.removeAt(i);
    // Captions count from 1 without gaps: after the second of three cards is deleted, the third
    // becomes number 2.
    for (int n = 0; n < ListPanels.size(); ++n) {
        if (auto *label = ListPanels[n]->findChild<QLabel *>(QStringLiteral("lblCard")))
            label->setText(Tr(TCaption::CAPTION_TMP_LBL1) + QStringLiteral(" №") + QString::number(n + 1));
    }
    ChkDblSide();
    Recompose();
    SizeCardsGroup();
}

// Carries out waiting changes at once instead of after their delays. Copies and deletions come
// first, because they usually end in a Recompose that stops the recompose timer, and the sheet is
// then not drawn twice.
void TPrintPreview::FlushTimers()
{
    if (mCopiesTimer->isActive())
        CopiesTimerFired();
    if (mDeleteTimer->isActive())
        DeleteTimerFired();
    if (mRecomposeTimer->isActive()) {
        mRecomposeTimer->stop();
        Recompose();
    }
    if (mResizeTimer->isActive()) {
        mResizeTimer->stop();
        SizeCardsGroup();
    }
}

void TPrintPreview::SizeCardsGroup()
{
    // A row is 38 pixels high, so 68 has space for one and 108 for two with the margins; further
    // rows are reached by scrolling.
    ScrollBoxCards->setMinimumHeight(ListPanels.size() > 1 ? 108 : 68);
}

// Matches the page buttons, the page caption, the printer group and the hint to whether any side
// is left to print on the back. It has to run after each change to the set of cards. If the
// reverse is on screen when the last two-sided card goes, the view returns to the front.
void TPrintPreview::ChkDblSide()
{
    const bool twoSided = mLayout.IsDoubleSided();
    if (!mReverseShown) {
        if (twoSided) {
            grpPrinter->setVisible(!mSaveMode);
            chkPrinterDoubleSide->setEnabled(true);
            LabelPageNumber->setText(Tr(TCaption::PRINT_PAGE_ONE));
            spnlPrintHint->setVisible(settings().readBool(QStringLiteral("PrintHint"), true));
            btnPageLeft->setEnabled(false);
            btnPageRight->setEnabled(true);
        } else {
            mPages->setCurrentIndex(0);
            grpPrinter->setVisible(false);
            chkPrinterDoubleSide->setEnabled(false);
            spnlPrintHint->hide();
            btnPageLeft->setEnabled(false);
            btnPageRight->setEnabled(false);
            LabelPageNumber->setText(Tr(TCaption::PRINT_PAGE_ONE_ONE));
        }
    } else if (!twoSided) {
        ShowPage(false);
    }
}

// A request for the reverse of a one-sided job shows the front instead. Switching needs a new
// composition, because Recompose draws only the visible side and clears the other.
void TPrintPreview::ShowPage(bool reverse)
{
    if (reverse && !mLayout.IsDoubleSided())
        reverse = false;
    mReverseShown = reverse;
    mPages->setCurrentIndex(reverse ? 1 : 0);
    const bool twoSided = mLayout.IsDoubleSided();
    LabelPageNumber->setText(Tr(reverse ? TCaption::PRINT_PAGE_TWO
                                        : (twoSided ? TCaption::PRINT_PAGE_ONE : TCaption::PRINT_PAGE_ONE_ONE)));
    btnPageLeft->setEnabled(reverse);
    btnPageRight->setEnabled(!reverse && twoSided);
    StartRecompose();
}

// The zoom is read from PaScale inside Recompose, so a new zoom means drawing the sheet again.
void TPrintPreview::ApplyZoom()
{
    Recompose();
}

// Brings counts, metrics and picture up to date in one go, and cancels a waiting timer since its
// work is done here. UpdateSheetMetrics returns the cards whose counts it had to change, and only
// their fields are refreshed.
void TPrintPreview::Recompose()
{
    mRecomposeTimer->stop();
    const QList<int> changed = mLayout.UpdateSheetMetrics();
    for (int i : changed)
        ShowCount(i);
    const QPoint cells = mLayout.GetMaxCardVal();
    // The product of columns and rows; zero means that not even one card fits the printable area,
    // and the notice then takes the place of the picture.
    mFits = cells.x() * cells.y() > 0;
    TSheetView *shown = mReverseShown ? mBackLabel : mFrontLabel;
    mFrontLabel->clear();
    mBackLabel->clear();
    if (!mFits) {
        mPreview = QImage();
        PanelCardNotFit->adjustSize();
        PanelCardNotFit->move((mPages->width() - PanelCardNotFit->width()) / 2,
                              (mPages->height() - PanelCardNotFit->height()) / 2);
        PanelCardNotFit->show();
        PanelCardNotFit->raise();
        return;
    }
    PanelCardNotFit->hide();
    const QSize sheet = mLayout.SheetSize();
    double scale = 1.0;
    QScrollArea *area = mReverseShown ? mBackArea : mFrontArea;
    if (PaScale->currentIndex() <= 0) {
        // The smaller ratio makes the whole sheet visible. With 800 by 600 pixels of room and a
        // sheet of 4960 by 7016, the ratios are 0.161 and 0.086, so the height decides. The 16
        // pixels leave a narrow rim around the sheet.
        const QSize room = area->viewport()->size() - QSize(16, 16);
        scale = std::min(double(room.width()) / sheet.width(), double(room.height()) / sheet.height());
    } else {
        scale = kScales[PaScale->currentIndex() - 1] / 100.0;
    }
    // Taking off the rim can leave no room or a negative one in a very small window; the lower
    // limit keeps the scale positive.
    scale = std::max(scale, 0.02);
    // The sheet is drawn at the zoom chosen but never above its own pixels; 150 % and 120 % magnify
    // that drawing as it is shown.
    BusyCursor busy;
    mPreview = DrawSheetPreview(mLayout, mImages, mReverseShown ? TSheetSide::Reverse : TSheetSide::Front,
                                std::min(scale, 1.0));
    const QSize onScreen(std::max(1, int(std::lround(sheet.width() * scale))),
                         std::max(1, int(std::lround(sheet.height() * scale))));
    shown->setSheet(mPreview, onScreen);
}

// An empty size means that no picture is shown, either because the card does not fit or because
// nothing has been composed yet.
QSize TPrintPreview::previewShownSize() const
{
    const TSheetView *shown = mReverseShown ? mBackLabel : mFrontLabel;
    return shown->sheet().isNull() ? QSize() : shown->size();
}

// Turns the print window into one for saving sheets. There is no way back, and mSaveMode goes on
// working afterwards: it keeps the printer group and the stock warning hidden when the cards or
// the paper change.
void TPrintPreview::setSaveMode(const QString &caption)
{
    mSaveMode = true;
    SaveMaket->hide();
    sButton1->setText(Tr(TCaption::BUTTON_PP_SAVE));
    setWindowTitle(caption);
    grpPrinter->hide();
}

void TPrintPreview::SaveLayout(int filterIndex, int jpegQuality)
{
    // Starts as the menu item's format, so a chooser that returns a name without setting the
    // number keeps that format. If the user switches the filter in the dialog, the new number
    // decides the file name.
    int chosen = filterIndex;
    const QString picked = chooseSheetName(filterIndex, &chosen);
    if (picked.isEmpty())
        return;
    const QString name = SheetNameForFilter(picked, chosen);
    // Both ways to start another save are shut until this one has ended.
    sButton1->setEnabled(false);
    SaveMaket->setEnabled(false);
    TSheetSaveOptions options;
    // The JPEG quality of the menu item; another item's save written as JPEG takes the best.
    options.jpegQuality = chosen == 1 && filterIndex == 1 ? jpegQuality : 100;
    TSheetSaveResult result;
    {
        BusyCursor busy;
        result = SaveSheets(mLayout, mImages, name, options);
    }
    sButton1->setEnabled(true);
    SaveMaket->setEnabled(true);
    if (!result.ok)
        tell(Tr(TCaption::MSG_PRINT_SAVE_FAILED).arg(name) + QStringLiteral("\n\n") + result.error);
    Recompose();
}

// The editor gets the current list and writes an accepted one to the user's file itself; only then
// is it taken over here. Its messages go through this window's handler.
void TPrintPreview::PaperOptionsClick()
{
    TFormPageCatalog editor(mPapers, paperIndex(), this, UserPaperFormatsPath(mUserFolder));
    editor.tell = tell;
    if (editor.exec() == QDialog::Accepted)
        ReplacePaperList(editor.editList(), editor.selectedIndex());
}

// An empty list is ignored, so mPapers keeps at least one format. SelectPaper is called directly
// with the picker's signal blocked: the signal would not come at all if the row stayed the same,
// though the format in that row may have been edited.
void TPrintPreview::ReplacePaperList(const TPaperList &list, int selected)
{
    if (list.empty())
        return;
    mPapers = list;
    FillPaperPicker();
    selected = std::clamp(selected, 0, int(mPapers.size()) - 1);
    {
        const QSignalBlocker block(BumBox);
        BumBox->setCurrentIndex(selected);
    }
    SelectPaper(selected);
}

// Removes the picture files of the cards still listed; DeleteTimerFired has already removed those
// of deleted cards. One-sided cards have no second path, hence the checks.
void TPrintPreview::RemoveCardImages()
{
    for (const TPrintCardInfo &card : mLayout.PrintCardArr) {
        if (!card.CardAImg.isEmpty())
            QFile::remove(card.CardAImg);
        if (!card.CardBImg.isEmpty())
            QFile::remove(card.CardBImg);
    }
}

} // namespace vellumo
