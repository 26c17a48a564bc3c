// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/importer.h"
#include "database/spreadsheet.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTimer;
class QWidget;

namespace vellumo {

class TVLDataBase;
class TSheetGridModel;

// The import window: four pages leading from a spreadsheet file to records of the contact database
// (choose the file; the sheet and the rows and columns to skip, with a preview; a field for each
// column; the import with its progress). The database is saved when the import ends.
class TFormImportExcel : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPreviewMs = 300;
    // How often the import lets the window handle input ("Отмена"), in milliseconds.
    static constexpr int kInputEveryMs = 15;

    explicit TFormImportExcel(TVLDataBase &database, QWidget *parent = nullptr);
    ~TFormImportExcel() override;

    // The file dialogs; tests give the name. `excel` for the workbook button.
    void setFileChooser(std::function<QString(bool excel)> chooser) { mChooseFile = std::move(chooser); }
    void setMessageHandler(std::function<void(QMessageBox::Icon, const QString &)> handler)
    {
        mTell = std::move(handler);
    }
    void setQuestionHandler(std::function<bool(const QString &)> handler) { mAsk = std::move(handler); }
    // Called after each imported row (tests press "Отмена" from here).
    void setRowHook(std::function<void(int row)> hook) { mRowHook = std::move(hook); }

    // The workbook filter and the CSV filter of the file dialogs.
    static QString ExcelFilter();
    static QString CsvFilter();

    // Takes a file: true when it can be imported (then page 2 is shown).
    bool OpenFileForImport(const QString &fileName);
    int Page() const;
    void NextClick();
    void BackClick();
    void CancelClick();
    // Runs the preview the timer waits for, at once.
    void FlushPreview();

    // Parts the tests drive.
    QComboBox *SheetList() const { return mSheets; }
    QComboBox *SeparatorList() const { return mSeparator; }
    QLabel *ProgressText() const { return mProgressText; }
    QCheckBox *SkipRowsBox() const { return mSkipRows; }
    QCheckBox *SkipColsBox() const { return mSkipCols; }
    QSpinBox *SkipRowsCount() const { return mSkipRowsCount; }
    QSpinBox *SkipColsCount() const { return mSkipColsCount; }
    QTableView *PreviewGrid() const { return mPreview; }
    QTableView *FieldGrid() const { return mFieldGrid; }
    QList<QComboBox *> FieldLists() const { return mCombos; }
    QProgressBar *Gauge() const { return mGauge; }
    QPushButton *NextButton() const { return mNext; }
    QPushButton *BackButton() const { return mBack; }
    // Rows the last import looked at and records it added.
    TImportResult LastImport() const { return mResult; }

    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ChooseFile(bool excel);
    void SetIgnoreParams();
    void UpdatePreview();
    bool ImportSteep2();
    void FillCombox();
    void OnComboChange(int column, int field);
    void SetSizes();
    int ImportStartProgress();
    void UpdateUnits();
    void ShowButtons(bool shown);
    void Tell(QMessageBox::Icon icon, const QString &text);
    bool Ask(const QString &text);

    TVLDataBase &mDB;
    TSpreadsheet mBook;
    QString ImportFileName;
    int FileFormat = 0; // 0 none, 1 workbook, 2 CSV
    int IgnoreRow = 0;
    int IgnoreCol = 0;
    bool ImportInProgres = false;
    bool ImportBreak = false;
    bool mImported = false;
    bool mImportEnded = false; // an import ran to its end or was broken
    int ComboW = 120;
    int MaxRowCount = 0;
    QList<int> mColumnFields;
    std::optional<TImportGrid> mGrid;
    TImportResult mResult;

    QStackedWidget *mPages = nullptr;
    QPushButton *mExcel = nullptr;
    QPushButton *mCsv = nullptr;
    QComboBox *mSheets = nullptr;
    QComboBox *mSeparator = nullptr;
    QCheckBox *mSkipRows = nullptr;
    QCheckBox *mSkipCols = nullptr;
    QSpinBox *mSkipRowsCount = nullptr;
    QSpinBox *mSkipColsCount = nullptr;
    QTableView *mPreview = nullptr;
    TSheetGridModel *mPreviewModel = nullptr;
    QWidget *mComboStrip = nullptr;
    QTableView *mFieldGrid = nullptr;
    TSheetGridModel *mFieldModel = nullptr;
    QList<QComboBox *> mCombos;
    QLabel *mCurrentName = nullptr;
    QLabel *mProgressText = nullptr;
    QProgressBar *mGauge = nullptr;
    QPushButton *mBack = nullptr;
    QPushButton *mNext = nullptr;
    QPushButton *mCancel = nullptr;
    QTimer *mPreviewTimer = nullptr;

    std::function<QString(bool)> mChooseFile;
    std::function<void(QMessageBox::Icon, const QString &)> mTell;
    std::function<bool(const QString &)> mAsk;
    std::function<void(int)> mRowHook;
};

} // namespace vellumo
