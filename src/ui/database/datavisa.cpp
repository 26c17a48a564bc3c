// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/datavisa.h"

#include "common/windowcaptions.h"
#include "database/vldatabase.h"
#include "i18n/captions.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// Lists the database's records beside edit fields for the selected one, and saves or drops the
// changes when the window closes. Refill turns the ids found for a search into list entries, and a
// change of selection copies that record into EditItem and the fields. Typing changes EditItem at
// once, while FlushUpdate passes it to the database after a pause. EditItem and ItemChange hold
// the edits of a single record, so FlushUpdate has to run before the selection, the list or the
// records change. Both ways of closing end in done, which settles saving and gives up the lock.
constexpr int kIdxRole = Qt::UserRole;

// Names of the fields' edits and labels, in the order of the contact fields.
const char *const kFieldNames[kContactFieldCount] = {"Company", "Slogan", "Desc",   "Adres", "Site", "Person",
                                                      "Job",     "Phone1", "Phone2", "Email", "Info2"};

// An entry: the record's number in a column of the window's width, the entry's text 10 pixels to its
// right, 10-point black text; the selected entry on an orange to pale yellow gradient.
class EntryDelegate : public QStyledItemDelegate
{
public:
    // The width is taken by reference, so the variable passed must outlive the delegate; a
    // temporary would leave it dangling.
    EntryDelegate(const int &idxWidth, QObject *parent) : QStyledItemDelegate(parent), mIdxWidth(idxWidth) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // One fixed height for each entry, as the list's uniform item sizes require.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TDataVisa::kEntryHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The painter is shared with the other entries, so its font and pen are put back at the
        // end.
        p->save();
        const QRect r = option.rect;
        if (option.state & QStyle::State_Selected) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, QColor(253, 179, 86));
            g.setColorAt(1, QColor(252, 234, 158));
            p->fillRect(r, g);
        } else {
            p->fillRect(r, Qt::white);
        }
        QFont f = option.font;
        f.setPointSize(10);
        p->setFont(f);
        // Black whatever the palette says, since both backgrounds above are fixed light colours.
        p->setPen(Qt::black);
        const QRect number(r.left() + 2, r.top(), mIdxWidth, r.height());
        p->drawText(number, Qt::AlignVCenter | Qt::AlignLeft, QString::number(index.data(kIdxRole).toInt()));
        // With a 260-pixel row at 0 and a number column of 30, the text starts at 42 and is 218
        // wide, which ends exactly at the row's right edge.
        const QRect text(r.left() + 2 + mIdxWidth + 10, r.top(), r.width() - mIdxWidth - 12, r.height());
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  text.width()));
        p->restore();
    }

private:
    // Read at each paint, so a width that Refill computes later applies without telling the
    // delegate.
    const int &mIdxWidth;
};

} // namespace

TDataVisa::TDataVisa(TVLDataBase &database, Mode mode, QWidget *parent)
    : QDialog(parent), mDB(database), mMode(mode)
{
    // While the window holds unsaved edits no other program writes the database.
    mDB.SetHoldLockWhileChanged(true);
    setObjectName(QStringLiteral("DataVisa"));
    setWindowTitle(QStringLiteral("DataVisa"));

    auto *top = new QHBoxLayout;
    mDelete = new QToolButton(this);
    mDelete->setObjectName(QStringLiteral("btnDelete"));
    mDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    mNew = new QPushButton(this);
    mNew->setObjectName(QStringLiteral("btnNewRecord"));
    mDuplicate = new QToolButton(this);
    mDuplicate->setObjectName(QStringLiteral("btnDuplicate"));
    mDuplicate->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    mSearchPanel = new QWidget(this);
    mSearchPanel->setObjectName(QStringLiteral("pnlSearch"));
    auto *searchLayout = new QHBoxLayout(mSearchPanel);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    mSearch = new QLineEdit(mSearchPanel);
    mSearch->setObjectName(QStringLiteral("edSearch"));
    mSearch->setClearButtonEnabled(false);
    mResetSearch = new QToolButton(mSearchPanel);
    mResetSearch->setObjectName(QStringLiteral("btnResetSearch"));
    mResetSearch->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Appears only while the search field has text; see SearchChanged.
    mResetSearch->hide();
    searchLayout->addWidget(mSearch, 1);
    searchLayout->addWidget(mResetSearch);
    mSearchPanel->setFixedWidth(kSearchWidthEmpty);
    top->addWidget(mDelete);
    top->addWidget(mNew);
    top->addWidget(mDuplicate);
    top->addStretch(1);
    top->addWidget(mSearchPanel);

    mListStack = new QStackedWidget(this);
    mList = new QListWidget(mListStack);
    mList->setObjectName(QStringLiteral("lstRecords"));
    mList->setItemDelegate(new EntryDelegate(mItem1Size, mList));
    mList->setUniformItemSizes(true);
    mList->setMinimumWidth(260);
    // The entries are drawn on white, so the list is white where it has none.
    QPalette listPalette = mList->palette();
    listPalette.setColor(QPalette::Base, Qt::white);
    mList->setPalette(listPalette);
    mNotFound = new QLabel(mListStack);
    mNotFound->setObjectName(QStringLiteral("lblNotFound"));
    mNotFound->setAlignment(Qt::AlignCenter);
    mNotFound->setWordWrap(true);
    mListStack->addWidget(mList);
    mListStack->addWidget(mNotFound);

    auto *fields = new QGridLayout;
    // Company and its own values on the left, the person's on the right.
    const int left[] = {cfCompany, cfSlogan, cfDesc, cfAdres, cfSite};
    const int right[] = {cfPerson, cfJob, cfPhone1, cfPhone2, cfEmail, cfInfo2};
    // Each field takes two grid rows, the label above its edit: row 5 uses grid rows 10 and 11,
    // which is why the stretch goes to row 12.
    auto place = [&](int field, int row, int column) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lbl") + QLatin1StringView(kFieldNames[field]));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ed") + QLatin1StringView(kFieldNames[field]));
        edit->setMinimumWidth(200);
        label->setBuddy(edit);
        // Stored by field number, not by position, because Values, ShowRecord and FieldEdited
        // index by field. Every field must be placed, as those loops use each pointer unchecked.
        mFields[size_t(field)] = edit;
        fields->addWidget(label, row * 2, column);
        fields->addWidget(edit, row * 2 + 1, column);
        // textEdited fires for the user's typing only, so filling the fields from a record does
        // not count as an edit.
        connect(edit, &QLineEdit::textEdited, this, [this, field] { FieldEdited(field); });
    };
    for (int i = 0; i < 5; ++i)
        place(left[i], i, 0);
    for (int i = 0; i < 6; ++i)
        place(right[i], i, 1);
    fields->setRowStretch(12, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(mListStack, 1);
    middle->addLayout(fields, 2);

    auto *bottom = new QHBoxLayout;
    mImport = new QPushButton(this);
    mImport->setObjectName(QStringLiteral("btnImport"));
    mLoad = new QPushButton(this);
    mLoad->setObjectName(QStringLiteral("btnLoad"));
    // Return pressed in an edit field triggers this button.
    mLoad->setDefault(true);
    mClose = new QPushButton(this);
    mClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(mImport);
    bottom->addStretch(1);
    bottom->addWidget(mLoad);
    bottom->addWidget(mClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    mSearchTimer = new QTimer(this);
    // Starting a running timer begins its interval anew, so a burst of typing causes one search
    // after the last key; the update timer below works the same way.
    mSearchTimer->setSingleShot(true);
    mSearchTimer->setInterval(kSearchMs);
    mUpdateTimer = new QTimer(this);
    mUpdateTimer->setSingleShot(true);
    mUpdateTimer->setInterval(kUpdateMs);

    connect(mDelete, &QToolButton::clicked, this, &TDataVisa::DeleteRecord);
    connect(mNew, &QPushButton::clicked, this, &TDataVisa::CreateRecord);
    connect(mDuplicate, &QToolButton::clicked, this, &TDataVisa::DuplicateRecord);
    // textChanged also fires when the reset button clears the field, so that goes through the same
    // delayed search as typing.
    connect(mSearch, &QLineEdit::textChanged, this, &TDataVisa::SearchChanged);
    connect(mResetSearch, &QToolButton::clicked, mSearch, &QLineEdit::clear);
    connect(mSearchTimer, &QTimer::timeout, this, &TDataVisa::DoSearch);
    connect(mUpdateTimer, &QTimer::timeout, this, &TDataVisa::FlushUpdate);
    connect(mList, &QListWidget::currentRowChanged, this, [this] { LoadSelected(); });
    connect(mList, &QListWidget::itemDoubleClicked, this, &TDataVisa::LoadData);
    connect(mLoad, &QPushButton::clicked, this, &TDataVisa::LoadData);
    connect(mClose, &QPushButton::clicked, this, &TDataVisa::reject);
    connect(mImport, &QPushButton::clicked, this, &TDataVisa::ImportClick);

    // Runs once all controls exist and have names; a control without a row in the caption table
    // keeps its present text.
    ApplyWindowCaptions(this);
    resize(820, 480);
}

TDataVisa::~TDataVisa() = default;

// Names the record to select at first; FirstActivation reads it, so it has to be called before the
// window is first shown.
void TDataVisa::setCardRecord(const QString &company, const QString &person)
{
    mCardCompany = company;
    mCardPerson = person;
}

// Reads the fields themselves, so typing that has not yet reached the database is included.
TContactValues TDataVisa::Values() const
{
    TContactValues v;
    for (int i = 0; i < kContactFieldCount; ++i)
        v[size_t(i)] = mFields[size_t(i)]->text();
    return v;
}

bool TDataVisa::NotFoundShown() const
{
    return mListStack->currentWidget() == mNotFound;
}

// Show events can come again, so the flag keeps a later one from refilling the list and losing the
// selection.
void TDataVisa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FirstActive) {
        FirstActive = false;
        FirstActivation();
    }
}

void TDataVisa::FirstActivation()
{
    mSearchPanel->setFixedWidth(kSearchWidthEmpty);
    // Refill counts from 1: a result of 3 becomes 4 and selects list row 3, while -1 becomes 0 and
    // selects the first entry.
    Refill(QString(), mDB.FindID(mCardCompany, mCardPerson) + 1);
    UpdateButtons();
    // Comes after the first fill, because CreateRecord flushes, resets the search and refills the
    // list itself.
    if (mMode == Mode::NewRecord)
        CreateRecord();
    if (mMode == Mode::Search) {
        IsSearchOpen = true;
        mSearch->setFocus();
    }
}

// Rebuilds the list for a search text, an empty one meaning no filter, and then shows the selected
// record. Callers flush pending edits first, so that the entries are built from current values.
void TDataVisa::Refill(const QString &search, int selectRow)
{
    // Clearing and filling would otherwise fire currentRowChanged and load records halfway
    // through; LoadSelected is called once at the end instead.
    const QSignalBlocker block(mList);
    mList->clear();
    const QList<int> &ids = mDB.ReloadMem(search);
    for (int id : ids) {
        auto *item = new QListWidgetItem(TVLDataBase::ListEntry(mDB.Records()[id]));
        // The id travels with the entry because under a search the row number no longer matches
        // it.
        item->setData(kIdxRole, id);
        mList->addItem(item);
    }
    mItem1Size = TVLDataBase::UpdateIDxPaintSize(mDB.Count());
    // selectRow counts from 1; 0 selects the first entry.
    const int row = selectRow >= 1 ? selectRow - 1 : 0;
    // Clamped to the last entry: selectRow 5 with three entries selects row 2. An empty list keeps
    // no selection.
    if (mList->count() > 0)
        mList->setCurrentRow(std::min(row, mList->count() - 1));
    LoadSelected();
}

// A change of row reaches LoadSelected through currentRowChanged, which also flushes the edits of
// the record left behind.
void TDataVisa::SelectRow(int row)
{
    mList->setCurrentRow(row);
}

// Returns the record's id, not its row: if a search lists ids 2 and 5, row 1 gives 5. Without a
// selection it is -1.
int TDataVisa::SelectedIdx() const
{
    const QListWidgetItem *item = mList->currentItem();
    return item ? item->data(kIdxRole).toInt() : -1;
}

void TDataVisa::LoadSelected()
{
    // A pending edit belongs to the record that was shown.
    FlushUpdate();
    const int id = SelectedIdx();
    if (id < 0) {
        // With no record held, FieldEdited ignores typing; the field texts are left as they are.
        EditItem.Clear();
        return;
    }
    ShowRecord(mDB.LoadNewDBItem(id));
}

// Makes the record the one being edited. The fields are enabled again here because a search
// without hits disables them.
void TDataVisa::ShowRecord(const TBDRecord &record)
{
    EditItem = record;
    for (int i = 0; i < kContactFieldCount; ++i) {
        const QSignalBlocker block(mFields[size_t(i)]);
        mFields[size_t(i)]->setText(record.Values[size_t(i)]);
        mFields[size_t(i)]->setEnabled(true);
    }
}

// Drops EditItem without writing it, so callers flush first.
void TDataVisa::ClearFields(bool enabled)
{
    EditItem.Clear();
    for (QLineEdit *f : mFields) {
        const QSignalBlocker block(f);
        f->clear();
        f->setEnabled(enabled);
    }
}

// Takes over one typed value; without a record in EditItem the text stays in the field only.
void TDataVisa::FieldEdited(int field)
{
    if (EditItem.IDx < 0)
        return;
    const QString text = mFields[size_t(field)]->text();
    // Once set, the flag stays until the next flush, so typing a value back to what it was is
    // still written.
    if (EditItem.Values[size_t(field)] != text)
        ItemChange = true;
    EditItem.Values[size_t(field)] = text;
    // These two fields update the list entry at once, ahead of the delayed write.
    if ((field == cfCompany || field == cfPerson) && mList->currentItem())
        mList->currentItem()->setText(TVLDataBase::ListEntry(EditItem));
    if (ItemChange) {
        // The database counts as changed from the first key, although the record's values arrive
        // only with FlushUpdate.
        mDB.SetChanged(true);
        mUpdateTimer->start();
    }
}

// Writes the pending edit now, if there is one. Calling it repeatedly is harmless, as the flag is
// cleared after the write and the timer is stopped first.
void TDataVisa::FlushUpdate()
{
    mUpdateTimer->stop();
    if (!ItemChange || EditItem.IDx < 0)
        return;
    mDB.UpdateItem(EditItem.IDx, EditItem);
    ItemChange = false;
}

// The reset button and the panel width follow each key at once; only the search itself waits for
// the timer.
void TDataVisa::SearchChanged()
{
    const bool empty = mSearch->text().isEmpty();
    mResetSearch->setVisible(!empty);
    mSearchPanel->setFixedWidth(empty ? kSearchWidthEmpty : kSearchWidthText);
    mSearchTimer->start();
}

// Runs a waiting search immediately and does nothing when none is waiting.
void TDataVisa::FlushSearch()
{
    if (mSearchTimer->isActive()) {
        mSearchTimer->stop();
        DoSearch();
    }
}

void TDataVisa::DoSearch()
{
    mSearchTimer->stop();
    // The last edit goes in first, so the search below works on records that include it.
    FlushUpdate();
    const QString text = mSearch->text();
    // The text is passed in upper case, "abc" as "ABC".
    Refill(text.toUpper(), 1);
    const bool nothing = mList->count() == 0;
    // Blanks alone do not count as a search that failed: with "  " and no entries the empty list
    // stays visible, not the message.
    const bool notFound = nothing && !text.trimmed().isEmpty();
    mListStack->setCurrentWidget(notFound ? static_cast<QWidget *>(mNotFound) : mList);
    if (nothing)
        ClearFields(false);
    UpdateButtons();
    if (!nothing)
        LoadSelected();
}

// Empties the search without refilling the list, so the selection survives for DuplicateRecord and
// DeleteRecord to read; showing all records again is the caller's job.
void TDataVisa::ResetSearch()
{
    mSearchTimer->stop();
    {
        // With its signals blocked the field does not start a new delayed search, so the button,
        // the width and the visible page are set by hand below.
        const QSignalBlocker block(mSearch);
        mSearch->clear();
    }
    mResetSearch->hide();
    mSearchPanel->setFixedWidth(kSearchWidthEmpty);
    mListStack->setCurrentWidget(mList);
}

// These three act on a selected entry, so they are off while the list is empty.
void TDataVisa::UpdateButtons()
{
    const bool any = mList->count() > 0;
    mDelete->setEnabled(any);
    mDuplicate->setEnabled(any);
    mLoad->setEnabled(any);
}

void TDataVisa::CreateRecord()
{
    FlushUpdate();
    ResetSearch();
    TBDRecord r;
    r.Company() = Tr(TCaption::ITEM_NEW_COMPANY);
    r.Person() = Tr(TCaption::ITEM_NEW_PERSON);
    // A message appears only when the database gives an error text; the list is refilled in either
    // case.
    if (!mDB.AddNewRec(r) && !mDB.LastError().isEmpty())
        Tell(mDB.LastError());
    // Selects the last entry: with 8 records selectRow is 8, which is list row 7.
    Refill(QString(), mDB.Count());
    UpdateButtons();
}

void TDataVisa::DuplicateRecord()
{
    FlushUpdate();
    ResetSearch();
    if (SelectedIdx() >= 0) {
        TBDRecord copy;
        // EditItem equals the stored record here, because the flush above has already written any
        // typing.
        TVLDataBase::CopyItem(EditItem, copy, false);
        if (mDB.AddNewRec(copy))
            Refill(QString(), mDB.Count());
        else if (!mDB.LastError().isEmpty())
            Tell(mDB.LastError());
    }
    // Shows the selected record again even when no copy was added.
    LoadSelected();
}

void TDataVisa::DeleteRecord()
{
    FlushUpdate();
    ResetSearch();
    const int row = mList->currentRow();
    const int id = SelectedIdx();
    // The question goes to DeleteItem as a callback, and the list is rebuilt only when the call
    // reports success.
    if (id >= 0 && mDB.DeleteItem(id, [this] {
            return Ask(Tr(TCaption::MESSAGE_DELETE_NEW_DB_ITEM), QApplication::applicationDisplayName());
        })) {
        // The record in EditItem is gone, so it is dropped before Refill loads another; if none is
        // left, the fields stay empty but enabled.
        ClearFields(true);
        // The entry before the deleted one; the first when it was the first.
        Refill(QString(), std::max(row, 1));
    }
    UpdateButtons();
}

void TDataVisa::LoadData()
{
    if (mList->count() == 0)
        return;
    // Tells done that this close is a load, which saves without asking.
    CloseIsBtn = false;
    accept();
}

void TDataVisa::ImportClick()
{
    // The import handler then starts from a database that holds the last typing.
    FlushUpdate();
    if (mRunImport)
        mRunImport();
    ResetSearch();
    // Without a selection currentRow is -1, which gives 0 and so the first entry.
    Refill(QString(), mList->currentRow() + 1);
    UpdateButtons();
}

// Accepting, the Close button and Escape all pass through here, so saving is decided in one place.
// A failed save is reported, but the window still closes.
void TDataVisa::done(int result)
{
    FlushUpdate();
    if (result == QDialog::Accepted && !CloseIsBtn) {
        if (!mDB.SaveDB() && !mDB.LastError().isEmpty())
            Tell(mDB.LastError());
    } else if (mDB.IsChanged()) {
        if (Ask(Tr(TCaption::MSG_SAVE_CHANGES), windowTitle())) {
            if (!mDB.SaveDB() && !mDB.LastError().isEmpty())
                Tell(mDB.LastError());
        } else {
            // The changes the user declined leave the memory too: whatever works on the database next
            // (an import from the main window) finds it as it is on disk and never saves them.
            mDB.LoadNewDB();
        }
    }
    // Edits the user chose not to save hold nothing back once the window is gone.
    mDB.SetHoldLockWhileChanged(false);
    // Released before the base class finishes the dialog, so whoever acts on its result finds the
    // lock given up.
    mDB.ReleaseLock();
    // Accepted is passed on only for a load; any other close reports Rejected.
    QDialog::done(result == QDialog::Accepted && !CloseIsBtn ? QDialog::Accepted : QDialog::Rejected);
}

// A handler, when set, takes the place of the message box.
void TDataVisa::Tell(const QString &text)
{
    if (mTell)
        mTell(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

bool TDataVisa::Ask(const QString &text, const QString &title)
{
    // Kept because the handler receives only the text and not the title.
    mLastQuestionTitle = title;
    if (mAsk)
        return mAsk(text);
    // Anything other than Yes counts as no, including closing the box.
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace vellumo
