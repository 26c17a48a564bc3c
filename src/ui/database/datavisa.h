// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/bdrecord.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace vellumo {

class TVLDataBase;

// The database window: the record list with its search, the chosen record's eleven values to edit, and
// the commands to create, duplicate, delete and import records. Closing with "Загрузить данные" saves the
// database and hands the record's values to the card; closing otherwise asks before saving changes.
class TDataVisa : public QDialog
{
    Q_OBJECT

public:
    // How the window was asked for: to show, to make a new record at once, or to search.
    enum class Mode
    {
        Open,
        NewRecord,
        Search,
    };

    static constexpr int kSearchMs = 250;
    static constexpr int kUpdateMs = 250;
    static constexpr int kEntryHeight = 22;
    static constexpr int kSearchWidthEmpty = 201;
    static constexpr int kSearchWidthText = 365;

    // The database is loaded by the caller (LoadNewDB) before the window opens.
    TDataVisa(TVLDataBase &database, Mode mode, QWidget *parent = nullptr);
    ~TDataVisa() override;

    // The record of the card, selected when the window first shows (the first entry when none matches).
    void setCardRecord(const QString &company, const QString &person);
    // The values of the fields, in the order of the contact fields.
    TContactValues Values() const;

    // Yes/No questions and messages; tests answer and collect them.
    void setQuestionHandler(std::function<bool(const QString &)> handler) { mAsk = std::move(handler); }
    // The title of the last question asked.
    QString LastQuestionTitle() const { return mLastQuestionTitle; }
    void setMessageHandler(std::function<void(const QString &)> handler) { mTell = std::move(handler); }
    // "Импорт из Excel": shows the import window (the main window provides it).
    void setImportRunner(std::function<void()> runner) { mRunImport = std::move(runner); }

    // Parts the tests drive.
    QListWidget *List() const { return mList; }
    QLineEdit *Field(int field) const { return mFields.at(size_t(field)); }
    QLineEdit *SearchField() const { return mSearch; }
    bool NotFoundShown() const;
    int IdxColumnWidth() const { return mItem1Size; }
    // Runs what the search and update timers wait for, at once.
    void FlushSearch();
    void FlushUpdate();

    // The commands of the buttons.
    void CreateRecord();
    void DuplicateRecord();
    void DeleteRecord();
    void LoadData();
    void ImportClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FirstActivation();
    void Refill(const QString &search, int selectRow);
    void SelectRow(int row);
    void LoadSelected();
    void ShowRecord(const TBDRecord &record);
    void ClearFields(bool enabled);
    void FieldEdited(int field);
    void SearchChanged();
    void DoSearch();
    void ResetSearch();
    void UpdateButtons();
    int SelectedIdx() const;
    void Tell(const QString &text);
    bool Ask(const QString &text, const QString &title);

    TVLDataBase &mDB;
    Mode mMode;
    QString mCardCompany;
    QString mCardPerson;

    QToolButton *mDelete = nullptr;
    QPushButton *mNew = nullptr;
    QToolButton *mDuplicate = nullptr;
    QWidget *mSearchPanel = nullptr;
    QLineEdit *mSearch = nullptr;
    QToolButton *mResetSearch = nullptr;
    QStackedWidget *mListStack = nullptr;
    QListWidget *mList = nullptr;
    QLabel *mNotFound = nullptr;
    std::array<QLineEdit *, kContactFieldCount> mFields{};
    QPushButton *mLoad = nullptr;
    QPushButton *mClose = nullptr;
    QPushButton *mImport = nullptr;
    QTimer *mSearchTimer = nullptr;
    QTimer *mUpdateTimer = nullptr;

    // The record in the fields, with the user's edits.
    TBDRecord EditItem;
    // EditItem differs from the stored record and waits for the update timer.
    bool ItemChange = false;
    bool IsSearchOpen = false;
    bool FirstActive = true;
    int mItem1Size = 25;
    // False only when "Загрузить данные" closed the window.
    bool CloseIsBtn = true;

    std::function<bool(const QString &)> mAsk;
    QString mLastQuestionTitle;
    std::function<void(const QString &)> mTell;
    std::function<void()> mRunImport;
};

} // namespace vellumo
