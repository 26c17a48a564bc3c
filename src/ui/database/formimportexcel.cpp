// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/formimportexcel.h"

#include "common/windowcaptions.h"
#include "database/vldatabase.h"
#include "i18n/captions.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vellumo {

// The cells of an import grid as text, odd rows white and even rows pale yellow.
class TSheetGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies the grid into the model; std::nullopt leaves a default-constructed grid, which is how
    // the window empties its preview.
    void setGrid(const std::optional<TImportGrid> &grid)
    {
        // The swap must stay between the begin and end calls: they make attached views drop the
        // indexes and sizes they keep for the old grid.
        beginResetModel();
        mGrid = grid.value_or(TImportGrid());
        endResetModel();
    }
    // The table is flat: a valid parent is a cell, and cells have no children, so both counts are
    // 0 for it.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : mGrid.Rows; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : mGrid.Columns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return mGrid.Cell(index.row(), index.column());
        // Index 0 is white and index 1 pale yellow, so the odd rows are those counted from one.
        // CellDelegate fetches this colour itself when it paints.
        if (role == Qt::BackgroundRole)
            return index.row() % 2 == 0 ? QColor(Qt::white) : QColor(255, 255, 221);
        return {};
    }

private:
    // The model's own copy, so the window can reset or rebuild its grid without changing what a
    // view is showing.
    TImportGrid mGrid;
};

namespace {

// Text 10 pixels from the left and 5 from the top of its cell; selected cells light blue.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the whole cell without calling the base class, so the style adds no focus frame or
    // highlight of its own. The painter is shared with the other cells, hence the save and restore
    // around the changed pen.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? QColor(190, 221, 255) : index.data(Qt::BackgroundRole).value<QColor>());
        p->setPen(Qt::black);
        // Only the first line of a multi-line cell is drawn; the model still holds the full text.
        const QString text = index.data(Qt::DisplayRole).toString().section(u'\n', 0, 0);
        // A cell 120 pixels wide leaves 120 - 10 - 2 = 108 for the text, and anything longer ends
        // in an ellipsis.
        const QRect r = option.rect.adjusted(10, 5, -2, 0);
        p->drawText(r, Qt::AlignLeft | Qt::AlignTop, option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
        p->restore();
    }
};

// The title of a page, in bold.
QLabel *heading(QWidget *page, const char *name)
{
    auto *label = new QLabel(page);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    label->setFont(f);
    return label;
}

// Builds a read-only table view. The delegate belongs to the view, but setModel does not take
// ownership, so the caller must keep the model alive; here both models are children of the window.
QTableView *makeGrid(QWidget *parent, const char *name, TSheetGridModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setItemDelegate(new CellDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(26);
    return grid;
}

} // namespace

// Builds the four pages and the buttons, connects them, and only then sets the starting state. The
// database is held by reference and must outlive the window.
TFormImportExcel::TFormImportExcel(TVLDataBase &database, QWidget *parent) : QDialog(parent), mDB(database)
{
    setObjectName(QStringLiteral("FormImportExcel"));
    mPages = new QStackedWidget(this);

    // Page 1: the file.
    auto *open = new QWidget(mPages);
    open->setObjectName(QStringLiteral("pageOpen"));
    auto *openLayout = new QHBoxLayout;
    mExcel = new QPushButton(open);
    mExcel->setObjectName(QStringLiteral("btnExcel"));
    mCsv = new QPushButton(open);
    mCsv->setObjectName(QStringLiteral("btnCsv"));
    for (QPushButton *b : {mExcel, mCsv}) {
        b->setMinimumSize(180, 90);
        openLayout->addWidget(b);
    }
    // The field separator of a CSV file: the one the file shows once it is open, or the user's choice.
    auto *separatorLayout = new QHBoxLayout;
    auto *separatorLabel = new QLabel(open);
    separatorLabel->setObjectName(QStringLiteral("lblSeparator"));
    mSeparator = new QComboBox(open);
    mSeparator->setObjectName(QStringLiteral("cmbSeparator"));
    // Each entry carries its separator as item data, so the code reads and finds the character
    // itself and does not depend on the visible text, which for the tab is a translated caption.
    mSeparator->addItem(QStringLiteral(";"), QVariant::fromValue(QChar(u';')));
    mSeparator->addItem(QStringLiteral(","), QVariant::fromValue(QChar(u',')));
    mSeparator->addItem(Tr(TCaption::CAPTION_SEPARATOR_TAB), QVariant::fromValue(QChar(u'\t')));
    mSeparator->addItem(QStringLiteral("|"), QVariant::fromValue(QChar(u'|')));
    mSeparator->setCurrentIndex(-1); // the file's own until the user chooses
    mSeparator->setPlaceholderText(Tr(TCaption::CAPTION_SEPARATOR_AUTO));
    mSeparator->setMinimumWidth(160);
    separatorLabel->setBuddy(mSeparator);
    separatorLayout->addStretch(1);
    separatorLayout->addWidget(separatorLabel);
    separatorLayout->addWidget(mSeparator);
    separatorLayout->addStretch(1);
    auto *openPage = new QVBoxLayout(open);
    openPage->addWidget(heading(open, "lblPageOpen"));
    openPage->addStretch(1);
    openPage->addLayout(openLayout);
    openPage->addSpacing(16);
    openPage->addLayout(separatorLayout);
    openPage->addStretch(2);

    // Page 2: the sheet, what to skip, the preview.
    auto *settings = new QWidget(mPages);
    settings->setObjectName(QStringLiteral("pageSettings"));
    auto *settingsLayout = new QGridLayout(settings);
    settingsLayout->addWidget(heading(settings, "lblPageSettings"), 0, 0, 1, 4);
    auto *sheetLabel = new QLabel(settings);
    sheetLabel->setObjectName(QStringLiteral("lblSheet"));
    mSheets = new QComboBox(settings);
    mSheets->setObjectName(QStringLiteral("cmbSheets"));
    mSkipRows = new QCheckBox(settings);
    mSkipRows->setObjectName(QStringLiteral("cbSkipRows"));
    mSkipCols = new QCheckBox(settings);
    mSkipCols->setObjectName(QStringLiteral("cbSkipCols"));
    mSkipRowsCount = new QSpinBox(settings);
    mSkipRowsCount->setObjectName(QStringLiteral("edSkipRows"));
    mSkipColsCount = new QSpinBox(settings);
    mSkipColsCount->setObjectName(QStringLiteral("edSkipCols"));
    for (QSpinBox *s : {mSkipRowsCount, mSkipColsCount}) {
        // The minimum is 1 because skipping nothing is expressed by the unchecked box, not by a
        // zero here.
        s->setRange(1, 9999);
        s->setSingleStep(1);
        s->setValue(1);
        // Matches the unchecked boxes at the start; from then on the toggled connections below
        // keep each number enabled only while its box is checked.
        s->setEnabled(false);
        s->setMinimumWidth(120);
    }
    mPreviewModel = new TSheetGridModel(this);
    mPreview = makeGrid(settings, "gridPreview", mPreviewModel);
    settingsLayout->addWidget(sheetLabel, 1, 0);
    settingsLayout->addWidget(mSheets, 1, 1, 1, 3);
    settingsLayout->addWidget(mSkipRows, 2, 0);
    settingsLayout->addWidget(mSkipRowsCount, 2, 1);
    settingsLayout->addWidget(mSkipCols, 2, 2);
    settingsLayout->addWidget(mSkipColsCount, 2, 3);
    settingsLayout->addWidget(mPreview, 3, 0, 1, 4);
    settingsLayout->setRowStretch(3, 1);

    // Page 3: a field for each column.
    auto *fields = new QWidget(mPages);
    fields->setObjectName(QStringLiteral("pageFields"));
    auto *fieldsLayout = new QVBoxLayout(fields);
    auto *fieldsLabel = new QLabel(fields);
    fieldsLabel->setObjectName(QStringLiteral("lblFields"));
    mComboStrip = new QWidget(fields);
    mComboStrip->setObjectName(QStringLiteral("pnlCombos"));
    // The strip has no layout, because SetSizes places the lists by hand above the grid columns.
    // They sit 2 pixels down and are 26 high, so they end at 28 of these 30.
    mComboStrip->setFixedHeight(30);
    mFieldModel = new TSheetGridModel(this);
    mFieldGrid = makeGrid(fields, "gridFields", mFieldModel);
    // The strip of field lists stands in for the column header, one list above each column.
    mFieldGrid->horizontalHeader()->hide();
    fieldsLayout->addWidget(heading(fields, "lblPageFields"));
    fieldsLayout->addWidget(fieldsLabel);
    fieldsLayout->addWidget(mComboStrip);
    fieldsLayout->addWidget(mFieldGrid, 1);

    // Page 4: the progress.
    auto *progress = new QWidget(mPages);
    progress->setObjectName(QStringLiteral("pageProgress"));
    auto *progressLayout = new QVBoxLayout(progress);
    auto *wait = new QLabel(progress);
    wait->setObjectName(QStringLiteral("lblWait"));
    mCurrentName = new QLabel(progress);
    mCurrentName->setObjectName(QStringLiteral("lblCurrentName"));
    mProgressText = new QLabel(progress);
    mProgressText->setObjectName(QStringLiteral("lblProgress"));
    mGauge = new QProgressBar(progress);
    mGauge->setObjectName(QStringLiteral("gauge"));
    progressLayout->addWidget(heading(progress, "lblPageProgress"));
    progressLayout->addStretch(1);
    progressLayout->addWidget(wait);
    progressLayout->addWidget(mCurrentName);
    progressLayout->addWidget(mProgressText);
    progressLayout->addWidget(mGauge);
    progressLayout->addStretch(1);

    // The order of this list fixes the page indexes 0 to 3 that NextClick and BackClick switch on.
    for (QWidget *page : {open, settings, fields, progress})
        mPages->addWidget(page);

    mBack = new QPushButton(this);
    mBack->setObjectName(QStringLiteral("btnBack"));
    mNext = new QPushButton(this);
    mNext->setObjectName(QStringLiteral("btnNext"));
    mCancel = new QPushButton(this);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(mBack);
    buttons->addWidget(mNext);
    buttons->addWidget(mCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mPages, 1);
    layout->addLayout(buttons);

    mPreviewTimer = new QTimer(this);
    // Starting a running timer begins its interval again, so a burst of changes to the settings
    // leads to one preview, built once kPreviewMs pass without another change.
    mPreviewTimer->setSingleShot(true);
    mPreviewTimer->setInterval(kPreviewMs);

    connect(mExcel, &QPushButton::clicked, this, [this] { ChooseFile(true); });
    connect(mCsv, &QPushButton::clicked, this, [this] { ChooseFile(false); });
    connect(mBack, &QPushButton::clicked, this, &TFormImportExcel::BackClick);
    connect(mNext, &QPushButton::clicked, this, &TFormImportExcel::NextClick);
    connect(mCancel, &QPushButton::clicked, this, &TFormImportExcel::CancelClick);
    connect(mPreviewTimer, &QTimer::timeout, this, &TFormImportExcel::UpdatePreview);
    const auto restart = [this] { mPreviewTimer->start(); };
    connect(mSheets, &QComboBox::currentIndexChanged, this, restart);
    connect(mSkipRows, &QCheckBox::toggled, mSkipRowsCount, &QSpinBox::setEnabled);
    connect(mSkipCols, &QCheckBox::toggled, mSkipColsCount, &QSpinBox::setEnabled);
    connect(mSkipRows, &QCheckBox::toggled, this, restart);
    connect(mSkipCols, &QCheckBox::toggled, this, restart);
    // The unit after the number is corrected at once, while the costlier preview waits for the
    // timer.
    connect(mSkipRowsCount, &QSpinBox::valueChanged, this, [this, restart] { UpdateUnits(); restart(); });
    connect(mSkipColsCount, &QSpinBox::valueChanged, this, [this, restart] { UpdateUnits(); restart(); });
    connect(mFieldGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { SetSizes(); });
    // The activated signal comes only from a choice by the user, so showing the file's own
    // separator in OpenFileForImport does not lead here. The choice is passed to mBook even before
    // a file is open; the preview is rebuilt only when the open file is a CSV.
    connect(mSeparator, &QComboBox::activated, this, [this](int index) {
        mBook.SetCsvSeparator(mSeparator->itemData(index).value<QChar>());
        if (FileFormat == 2)
            UpdatePreview();
    });

    // Called once all widgets exist and have their object names.
    ApplyWindowCaptions(this);
    UpdateUnits();
    mPages->setCurrentIndex(0);
    // The first page has no use for the two buttons: opening a file is what moves the window on.
    ShowButtons(false);
    // Records that the database window holds unsaved stay: the file is read only when nothing is loaded.
    if (!mDB.IsLoaded())
        mDB.LoadNewDB();
    resize(760, 480);
}

TFormImportExcel::~TFormImportExcel() = default;

// Qt separates the filters with ";;" and the patterns inside one filter with spaces. The first
// entry, covering all three workbook types, is the one offered at the start.
QString TFormImportExcel::ExcelFilter()
{
    return Tr(TCaption::CAPTION_XLS1) + QStringLiteral(" (*.xlsx *.xls *.ods);;") + Tr(TCaption::CAPTION_XLS2) +
           QStringLiteral(" (*.xlsx);;") + Tr(TCaption::CAPTION_XLS3) + QStringLiteral(" (*.xls);;") +
           Tr(TCaption::CAPTION_ODS) + QStringLiteral(" (*.ods)");
}

QString TFormImportExcel::CsvFilter()
{
    return Tr(TCaption::CAPTION_CSV) + QStringLiteral(" (*.csv)");
}

// Counts from one, unlike the stack: index 0 is page 1.
int TFormImportExcel::Page() const
{
    return mPages->currentIndex() + 1;
}

// The unit text depends on the number, so this must run after each change of either value.
void TFormImportExcel::UpdateUnits()
{
    mSkipRowsCount->setSuffix(u' ' + RowsUnit(mSkipRowsCount->value()));
    mSkipColsCount->setSuffix(u' ' + ColumnsUnit(mSkipColsCount->value()));
}

void TFormImportExcel::ShowButtons(bool shown)
{
    mBack->setEnabled(shown);
    mNext->setEnabled(shown);
}

// A handler in mChooseFile replaces the file dialog. An empty name means the choice was cancelled,
// and whatever was open before stays as it is.
void TFormImportExcel::ChooseFile(bool excel)
{
    QString name;
    if (mChooseFile)
        name = mChooseFile(excel);
    else
        name = QFileDialog::getOpenFileName(this, windowTitle(), QString(), excel ? ExcelFilter() : CsvFilter());
    if (!name.isEmpty())
        OpenFileForImport(name);
}

// Clears the state of the previous file before trying the new one, so a failed open leaves
// FileFormat at 0 and no grid. Call it while the first page is showing: the closing NextClick acts
// on the current page and is what leads to the settings.
bool TFormImportExcel::OpenFileForImport(const QString &fileName)
{
    ImportFileName = fileName;
    FileFormat = 0;
    mGrid.reset();
    mPreviewModel->setGrid(std::nullopt);
    if (!mBook.Open(fileName)) {
        ImportFileName.clear(); // nothing was taken: "Отмена" closes without asking
        Tell(QMessageBox::Information, mBook.ErrorString());
        return false;
    }
    // 0 stands for no open file, 1 for a workbook and 2 for CSV.
    FileFormat = mBook.Format() == TSpreadsheetFormat::Csv ? 2 : 1;
    if (FileFormat == 2) {
        const QSignalBlocker block(mSeparator);
        // A separator that is not in the list gives index -1, and the box then shows its
        // placeholder.
        mSeparator->setCurrentIndex(mSeparator->findData(QVariant::fromValue(mBook.CsvSeparator())));
    }
    {
        // Without the blocker, refilling the list would start the preview timer, although
        // NextClick below builds the preview directly.
        const QSignalBlocker block(mSheets);
        mSheets->clear();
        mSheets->addItems(mBook.SheetNames());
        mSheets->setCurrentIndex(0);
    }
    // A choice of sheet makes sense only for a workbook with at least two; otherwise the box just
    // shows the name.
    mSheets->setEnabled(FileFormat == 1 && mSheets->count() >= 2);
    NextClick();
    return true;
}

// An unchecked box counts as 0 whatever its number says: with 5 entered and the box clear,
// IgnoreRow is 0.
void TFormImportExcel::SetIgnoreParams()
{
    IgnoreRow = mSkipRows->isChecked() ? mSkipRowsCount->value() : 0;
    IgnoreCol = mSkipCols->isChecked() ? mSkipColsCount->value() : 0;
}

// Builds a waiting preview at once; with no timer running there is nothing to catch up on.
void TFormImportExcel::FlushPreview()
{
    if (mPreviewTimer->isActive())
        UpdatePreview();
}

// Serves both the timer and direct calls. Stopping the timer first keeps a direct call from being
// followed by a second, identical run.
void TFormImportExcel::UpdatePreview()
{
    mPreviewTimer->stop();
    SetIgnoreParams();
    // With nothing selected the index is -1, and max turns that into the first sheet.
    const TSheetData *sheet = mBook.Sheet(std::max(mSheets->currentIndex(), 0));
    if (!sheet) {
        mPreviewModel->setGrid(std::nullopt);
        if (!mBook.ErrorString().isEmpty())
            Tell(QMessageBox::Warning, mBook.ErrorString());
        return;
    }
    // The row count of the sheet before any rows are skipped, which NextClick compares with the
    // number to skip.
    MaxRowCount = sheet->RowCount;
    mPreviewModel->setGrid(MakeImportGrid(*sheet, FileFormat == 2, IgnoreRow, IgnoreCol, true));
}

// Builds the grid that will really be imported, separately from the preview, whose call differs in
// the last argument. Returns false when there is no sheet or no grid results, and NextClick then
// stays on the settings page.
bool TFormImportExcel::ImportSteep2()
{
    SetIgnoreParams();
    const TSheetData *sheet = mBook.Sheet(std::max(mSheets->currentIndex(), 0));
    if (!sheet)
        return false;
    mGrid = MakeImportGrid(*sheet, FileFormat == 2, IgnoreRow, IgnoreCol, false);
    if (!mGrid)
        return false;
    // The model must have its columns before FillCombox runs, because that ends in SetSizes, which
    // sets their widths.
    mFieldModel->setGrid(mGrid);
    FillCombox();
    return true;
}

// Starts the assignment afresh, with each column set to kFieldNone. As it runs whenever the
// settings page is left forwards, going back there and on again discards the fields chosen
// earlier.
void TFormImportExcel::FillCombox()
{
    qDeleteAll(mCombos);
    mCombos.clear();
    mColumnFields = QList<int>(mGrid ? mGrid->Columns : 0, kFieldNone);
    const QStringList items = FieldCaptions();
    for (int c = 0; c < mColumnFields.size(); ++c) {
        auto *combo = new QComboBox(mComboStrip);
        combo->setObjectName(QStringLiteral("cmbField%1").arg(c));
        // The position in this list is used directly as the field number, both here and in
        // OnComboChange, so FieldCaptions must keep the order of the field numbers.
        combo->addItems(items);
        combo->setCurrentIndex(kFieldNone);
        connect(combo, &QComboBox::activated, this, [this, c](int field) { OnComboChange(c, field); });
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly, which matters when the lists are rebuilt.
        combo->show();
        mCombos.append(combo);
    }
    SetSizes();
}

// Reloads all the lists from mColumnFields after AssignField, so that a change it makes to another
// column becomes visible as well.
void TFormImportExcel::OnComboChange(int column, int field)
{
    AssignField(mColumnFields, column, field);
    for (int c = 0; c < mCombos.size(); ++c) {
        const QSignalBlocker block(mCombos[c]);
        mCombos[c]->setCurrentIndex(mColumnFields[c]);
    }
}

// Shares the grid's width among the columns and lays each list over its column. It has to run
// after any change of width, scroll position or number of columns.
void TFormImportExcel::SetSizes()
{
    // Also guards the division below: resize events arrive before there are any columns.
    if (mCombos.isEmpty())
        return;
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a grid 760 wide and a scroll bar of 16, four columns get (760 - 32) / 4 = 182 each. Ten
    // would get 72, so the minimum of 120 applies and the grid scrolls.
    ComboW = std::max(120, (mFieldGrid->width() - 2 * scroll) / int(mCombos.size()));
    for (int c = 0; c < mCombos.size(); ++c)
        mFieldGrid->setColumnWidth(c, ComboW);
    // The lists scroll sideways with the grid.
    const int shift = mFieldGrid->horizontalScrollBar()->value() > 0
                          ? mFieldGrid->columnViewportPosition(0)
                          : 0;
    // For a width of 182 and no scrolling, list 0 starts at 10 and list 1 at 193, each 162 wide,
    // leaving a gap between neighbours. Once scrolled, the shift is the negative position of
    // column 0, which moves the lists left with it.
    for (int c = 0; c < mCombos.size(); ++c)
        mCombos[c]->setGeometry(c * (ComboW + 1) + 10 + shift, 2, ComboW - 20, 26);
}

void TFormImportExcel::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    SetSizes();
}

// Performs the step that leaves the current page, and changes the page only when the step's checks
// pass. Besides the button, OpenFileForImport calls it to leave the first page.
void TFormImportExcel::NextClick()
{
    switch (mPages->currentIndex()) {
    case 0:
        if (ImportFileName.isEmpty())
            return;
        // The file is looked up again because it may have disappeared since it was chosen.
        if (!QFileInfo::exists(ImportFileName) || FileFormat == 0) {
            Tell(QMessageBox::Information, Tr(TCaption::MESSAGE_NOT_IMPORT_FILE_SEL));
            return;
        }
        ShowButtons(true);
        mPages->setCurrentIndex(1);
        UpdatePreview();
        return;
    case 1:
        // Reads the controls directly, since a change made just before the click may still be
        // waiting for the preview timer.
        SetIgnoreParams();
        if (mBook.Sheet(std::max(mSheets->currentIndex(), 0)))
            MaxRowCount = mBook.Sheet(std::max(mSheets->currentIndex(), 0))->RowCount;
        // For a sheet of 10 rows, skipping 11 is refused here, while skipping exactly 10 passes
        // and is left to ImportSteep2.
        if (mSkipRows->isChecked() && IgnoreRow > MaxRowCount) {
            Tell(QMessageBox::Warning, Tr(TCaption::MESSAGE_EXCEL_ROW_NOT_DATA));
            return;
        }
        if (!ImportSteep2()) {
            Tell(QMessageBox::Warning, Tr(TCaption::MESSAGE_IMPORT_FILE_NOT_LOAD));
            return;
        }
        mPages->setCurrentIndex(2);
        // Repeats the sizing done in FillCombox, because the grid may get its real width only once
        // its page is shown.
        SetSizes();
        return;
    case 2:
        // The check returns the caption of its complaint, or nothing when the assignment can be
        // used.
        if (const std::optional<TCaption> bad = CheckAssignment(mColumnFields)) {
            Tell(QMessageBox::Warning, Tr(*bad));
            return;
        }
        // The buttons must be off before the import starts: it handles input while it runs, and a
        // click on them would otherwise be acted on in the middle of it.
        ShowButtons(false);
        mPages->setCurrentIndex(3);
        ImportStartProgress();
        return;
    default:
        return;
    }
}

// Goes back one page, from the progress page to the fields as well, so a stopped import can be set
// up and started again. Arriving at the first page disables both buttons, as at the start.
void TFormImportExcel::BackClick()
{
    const int page = mPages->currentIndex();
    if (page == 0 || ImportInProgres)
        return;
    mPages->setCurrentIndex(page == 3 ? 2 : page - 1);
    if (page == 1)
        ShowButtons(false);
    else
        ShowButtons(true);
}

// Runs the whole import before returning; the window stays responsive only because the row
// callback handles events. Returns the number of rows processed, also when the import was stopped.
int TFormImportExcel::ImportStartProgress()
{
    // Override cursors are stacked, so this needs exactly one matching restore, made below before
    // the paths part.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportInProgres = true;
    ImportBreak = false;
    const int total = mGrid ? mGrid->Rows : 0;
    mGauge->setRange(0, total);
    mGauge->setValue(0);
    mImportEnded = false;
    QElapsedTimer sinceInput;
    sinceInput.start();
    // The callback's result decides whether the import goes on: false, once ImportBreak is set,
    // asks ImportRows to stop.
    mResult = ImportRows(mDB, mGrid.value_or(TImportGrid()), mColumnFields,
                         [&](int done, int, const QString &name) {
                             // The callback counts finished rows from one, whereas mRowHook
                             // expects the row index from zero.
                             const int row = done - 1;
                             mGauge->setValue(done);
                             // The window handles input every few milliseconds, not after each row, so
                             // that a long sheet is not slowed down while "Отмена" stays effective.
                             if (sinceInput.elapsed() >= kInputEveryMs || done == total) {
                                 mCurrentName->setText(name);
                                 // Rows done of all rows: "500 из 500" at the end of 500 rows.
                                 mProgressText->setText(Tr(TCaption::CAPTION_IMPORT_PROGRESS1) +
                                                        QString::number(done) + Tr(TCaption::CAPTION_IMPORT_PROGRESS2) +
                                                        QString::number(total));
                                 // CancelClick can run inside this call. The import stands still
                                 // while its question is open, and a Yes sets ImportBreak, which
                                 // is read at the end of this same callback.
                                 QApplication::processEvents();
                                 sinceInput.restart();
                             }
                             if (mRowHook)
                                 mRowHook(row);
                             return !ImportBreak;
                         });
    ImportInProgres = false;
    mImportEnded = true; // "Отмена" now closes the window directly
    QApplication::restoreOverrideCursor();
    // A stopped import skips SaveDB and leaves the window on the progress page, where going back
    // is possible again but going on is not.
    if (mResult.Broken) {
        mBack->setEnabled(true);
        return mResult.Processed;
    }
    mImported = true;
    // With no row processed there is nothing to save and the window stays open; "Отмена" then
    // closes it without a question.
    if (mResult.Processed >= 1) {
        // Shows just one message: a failed save comes before a full database, and that before the
        // plain success.
        if (!mDB.SaveDB())
            Tell(QMessageBox::Warning, mDB.LastError());
        else if (mResult.Full)
            Tell(QMessageBox::Warning, Tr(TCaption::MSG_DB_FULL));
        else
            Tell(QMessageBox::Information, Tr(TCaption::MESSAGE_IMPORT_FINISHED));
        accept();
    }
    return mResult.Processed;
}

// Closes without a question when no file is open or an import has already ended; otherwise it asks
// first.
void TFormImportExcel::CancelClick()
{
    if (mImported || mImportEnded || ImportFileName.isEmpty() || FileFormat == 0) {
        // The base class is named on purpose: a plain reject() would come straight back to this
        // method without end.
        QDialog::reject();
        return;
    }
    if (!Ask(Tr(TCaption::MESSAGE_CLOSE_BD_IMPORT_PROGRESS)))
        return;
    if (ImportInProgres)
        ImportBreak = true;
    else
        QDialog::reject();
}

// Qt calls this for Escape and for the window's close button, so both follow the same rules as
// "Отмена".
void TFormImportExcel::reject()
{
    CancelClick();
}

// A handler in mTell takes the message instead of the box; without one, the call blocks until the
// user closes the box.
void TFormImportExcel::Tell(QMessageBox::Icon icon, const QString &text)
{
    if (mTell) {
        mTell(icon, text);
        return;
    }
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.exec();
}

// Anything but Yes counts as a refusal, including dismissing the box with Escape.
bool TFormImportExcel::Ask(const QString &text)
{
    if (mAsk)
        return mAsk(text);
    return QMessageBox::question(this, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace vellumo
