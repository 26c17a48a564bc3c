// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/contactpanel.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace vellumo {

namespace {

// Object names of the fields and their boxes, in the order of the contact fields.
constexpr const char *kFieldNames[] = {"vnCompany", "vnSlogan", "vnDesc",   "vnAdres", "vnSite", "vnPerson",
                                       "vnJob",     "vnPhone1", "vnPhone2", "vnEmail", "vnInfo2"};
constexpr const char *kBoxNames[] = {"cbCompany", "cbSlogan", "cbDesc",   "cbAdres", "cbSite", "cbPerson",
                                     "cbJob",     "cbPhone1", "cbPhone2", "cbEmail", "cbInfo2"};
constexpr const char *kFrameNames[] = {"sCompany", "sSlogan", "sDesc",   "sAdres", "sSite", "sPerson",
                                       "sJob",     "sPhone1", "sPhone2", "sEmail", "sInfo2"};
constexpr const char *kRecordNames[] = {"btnNewRecord", "btnOpenRecord", "btnFindRecords", "btnImportFile"};

// Loops run to this count over the name tables above and over the eleven-element arrays of the
// class, so it must not exceed eleven unless all of them grow with it.
constexpr int kFieldCount = CardIds::kContactCount;
constexpr int kEditWidth = 220;
constexpr int kEditHeight = 24;
// Used by the portrait column only. With edits 24 pixels high it leaves 9 pixels between two
// edits, and 5 between their frames, which stand out 2 pixels on each side.
constexpr int kRowStep = 33;

// Returns the widget it was given, so that creating, naming and storing it fit in one expression.
template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The position in the list is what ties a sample to its field, because setValues fills by index.
// Nothing is cached: the captions are looked up again on each call.
QStringList TContactPanel::SampleValues()
{
    QStringList values;
    for (TCaption key :
         {TCaption::SAMPLE_COMPANY, TCaption::SAMPLE_SLOGAN, TCaption::SAMPLE_DESC, TCaption::SAMPLE_ADDRESS,
          TCaption::SAMPLE_SITE, TCaption::SAMPLE_PERSON, TCaption::SAMPLE_JOB, TCaption::SAMPLE_PHONE1,
          TCaption::SAMPLE_PHONE2, TCaption::SAMPLE_EMAIL, TCaption::SAMPLE_INFO})
        values.append(Tr(key));
    return values;
}

TContactPanel::TContactPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelEditCardData"));
    mRecordStrip = new QWidget(this);
    mFieldArea = new QWidget(this);
    for (int i = 0; i < kFieldCount; ++i) {
        // The frame lies under its edit, 2 pixels outside it.
        auto *frame = Named(new QFrame(mFieldArea), kFrameNames[i]);
        frame->setFrameShape(QFrame::Box);
        frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #8fa6c8; border-radius: 2px; }"));
        mFrames[size_t(i)] = frame;
        auto *field = Named(new QLineEdit(mFieldArea), kFieldNames[i]);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this, i] { FieldChanged(i); });
        mFields[size_t(i)] = field;
        auto *box = Named(new QCheckBox(mFieldArea), kBoxNames[i]);
        box->setChecked(true);
        // The captions fit the 76 pixels between a box and its edit.
        QFont small = box->font();
        small.setPixelSize(11);
        box->setFont(small);
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { BoxClicked(i, checked); });
        mBoxes[size_t(i)] = box;
    }
    mLogoLabel = Named(new QLabel(mFieldArea), "lblLogo");
    mLogo[0] = Named(new QRadioButton(mFieldArea), "LogoNone");
    mLogo[1] = Named(new QRadioButton(mFieldArea), "LogoFile");
    mLogo[2] = Named(new QRadioButton(mFieldArea), "LogoCat");
    mLogo[0]->setChecked(true);
    // Logos are added with their own commands; the choice shows the side's logo kind.
    for (QRadioButton *radio : mLogo)
        radio->setEnabled(false);

    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_DialogOpenButton,
                                            QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown};
    for (int i = 0; i < 4; ++i) {
        auto *button = Named(new QToolButton(mRecordStrip), kRecordNames[i]);
        button->setIcon(style()->standardIcon(icons[i]));
        button->setIconSize(QSize(24, 24));
        // The contact records come with the database.
        button->setEnabled(false);
        mRecordButtons[size_t(i)] = button;
    }

    mTextTimer = new QTimer(this);
    mTextTimer->setObjectName(QStringLiteral("tmrTextChange"));
    mTextTimer->setSingleShot(true);
    mTextTimer->setInterval(kTextChangeMs);
    connect(mTextTimer, &QTimer::timeout, this, &TContactPanel::FlushTyping);

    mFieldArea->installEventFilter(this);
    SetPanelPosition(false, 0);
}

void TContactPanel::setEditor(TCardEditor *editor)
{
    FlushTyping();
    if (mEditor)
        disconnect(mEditor, nullptr, this, nullptr);
    mEditor = editor;
    if (!mEditor)
        return;
    connect(mEditor, &TCardEditor::changed, this, &TContactPanel::CardChanged);
    // A history step is about to rebuild the texts: typing waiting for the timer becomes a step of its
    // own first, so that it is not lost and the step undoes it.
    connect(mEditor, &TCardEditor::deselectRequested, this, [this] {
        if (!mEditor->HistoryLoad())
            FlushTyping();
    });
    LoadFromSide();
}

void TContactPanel::setPage(int page)
{
    // This has to come before the reload: LoadField skips the text of a pending field, which would
    // otherwise go on showing the value of the page just left.
    FlushTyping();
    // Any number other than 1 selects the face, so setPage(2) shows page 0.
    mPage = page == 1 ? 1 : 0;
    LoadFromSide();
}

void TContactPanel::LoadFromSide()
{
    for (int i = 0; i < kFieldCount; ++i)
        LoadField(i);
    if (!mEditor)
        return;
    const TCardInfo &card = mEditor->Document().Card(mPage == 1);
    // The radio index is the logo type less one. Type 2 checks mLogo[1]; a type outside 1 to 3 is
    // pulled in first, so 0 checks mLogo[0] and 5 checks mLogo[2].
    const int logo = std::clamp(card.LogoType, 1, 3);
    const QSignalBlocker blocker(mLogo[size_t(logo - 1)]);
    mLogo[size_t(logo - 1)]->setChecked(true);
}

// Copies one way only, from the side to the widgets. If the side has no text with this id, the
// field keeps what it holds, for example a value put there by setValues.
void TContactPanel::LoadField(int index)
{
    if (!mEditor)
        return;
    const TPageBC *side = mEditor->Document().Side(mPage == 1);
    if (!side)
        return;
    const int tag = SideId(CardIds::kContactFirst + index, mPage == 1);
    QLineEdit *field = mFields[size_t(index)];
    QCheckBox *box = mBoxes[size_t(index)];
    // Without the blockers and the guard, the setText below would reach FieldChanged and start the
    // timer as if the user had typed.
    const QSignalBlocker fieldBlocker(field);
    const QSignalBlocker boxBlocker(box);
    const QScopedValueRollback guard(mTextLoad, true);
    // Typing that waits for the timer stays in its field.
    const TTextLayer *text = mEditor->ContactText(mPage, tag);
    // Equal text is not set again, because setText moves the caret and clears the edit's undo
    // list. A change notice that follows the user's own typing thus leaves the caret alone.
    if (text && index != mPendingIndex && field->text() != text->OriginalText()) {
        field->setText(text->OriginalText());
        // A long value shows its beginning.
        field->setCursorPosition(0);
    }
    const bool shown = side->TxtEnable(tag);
    box->setChecked(shown);
    field->setEnabled(shown);
}

// Read from the widgets, so typing that still waits for the timer is included.
QStringList TContactPanel::Values() const
{
    QStringList values;
    for (const QLineEdit *field : mFields)
        values.append(field->text());
    return values;
}

void TContactPanel::setValues(const QStringList &values)
{
    const QScopedValueRollback guard(mTextLoad, true);
    // A short list leaves the remaining fields as they are, and surplus values are ignored: three
    // values fill fields 0 to 2.
    for (int i = 0; i < kFieldCount && i < values.size(); ++i) {
        const QSignalBlocker blocker(mFields[size_t(i)]);
        mFields[size_t(i)]->setText(values.at(i));
        mFields[size_t(i)]->setCursorPosition(0);
    }
}

int TContactPanel::IndexOf(const QObject *field) const
{
    for (int i = 0; i < kFieldCount; ++i) {
        if (mFields[size_t(i)] == field)
            return i;
    }
    return -1;
}

void TContactPanel::EnterField(int index)
{
    // Stored before the signal, so that a slot asking CurrentContactTag() already gets the new id.
    mCurrentTag = SideId(CardIds::kContactFirst + index, mPage == 1);
    Q_EMIT contactEntered(mCurrentTag);
}

bool TContactPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A caption changed (another interface language): the columns follow its width.
    if (watched == mFieldArea && event->type() == QEvent::LayoutRequest) {
        SetPanelPosition(mPortrait, mPortraitWidth);
        return QWidget::eventFilter(watched, event);
    }
    const int index = IndexOf(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
        EnterField(index);
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys that type a character count, copying (Ctrl+C, character 3) excepted; a modifier or a
        // cursor key alone types nothing.
        if (key->text().isEmpty() || key->text() == QString(QChar(3)) || key->matches(QKeySequence::Copy))
            break;
        // Typing into a field that was not entered first enters it.
        if (mCurrentTag != SideId(CardIds::kContactFirst + index, mPage == 1))
            EnterField(index);
        RestartTimer(index);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TContactPanel::FieldChanged(int index)
{
    if (mTextLoad)
        return;
    RestartTimer(index);
    // What is typed shows on the card at once; the typing until its pause is one gesture and one record.
    if (!mEditor || !mEditor->Document().Side(mPage == 1))
        return;
    if (!mTypingGesture) {
        mEditor->BeginGesture();
        mTypingGesture = true;
    }
    mEditor->SetContactText(mPage, SideId(CardIds::kContactFirst + index, mPage == 1),
                            mFields[size_t(index)]->text());
}

void TContactPanel::RestartTimer(int index)
{
    // Typing moved to another field: the earlier field's typing is applied first.
    if (mPendingIndex >= 0 && (mPendingIndex != index || mPendingPage != mPage))
        FlushTyping();
    mPendingIndex = index;
    // The page is kept with the index, so the typing reaches the side it was made for.
    mPendingPage = mPage;
    mTextTimer->start();
}

void TContactPanel::FlushTyping()
{
    mTextTimer->stop();
    // The typing's gesture ends here whatever happens: its record (of the texts shown while typing)
    // is written.
    struct EndGesture
    {
        TContactPanel &panel;
        ~EndGesture()
        {
            if (panel.mTypingGesture && panel.mEditor)
                panel.mEditor->EndGesture();
            panel.mTypingGesture = false;
        }
    } end{*this};
    if (mPendingIndex < 0)
        return;
    const int index = mPendingIndex;
    const int page = mPendingPage;
    mPendingIndex = -1;
    if (!mEditor || !mEditor->Document().Side(page == 1))
        return;
    mEditor->SetContactText(page, SideId(CardIds::kContactFirst + index, page == 1),
                            mFields[size_t(index)]->text());
}

void TContactPanel::BoxClicked(int index, bool checked)
{
    // Waiting text is written first, so it is applied ahead of the change of visibility.
    FlushTyping();
    const int tag = SideId(CardIds::kContactFirst + index, mPage == 1);
    mCurrentTag = tag;
    // The click has already flipped the box, so a refusal has to set it back. On success the
    // field's enabled state is left to the change notice handled in CardChanged.
    if (!mEditor || !mEditor->SetContactVisible(mPage, tag, checked))
        // No text of that field on the side: the box keeps showing the side's flag.
        LoadField(index);
    Q_EMIT boxReleased(tag);
}

void TContactPanel::CardChanged(const TCardChange &change)
{
    using What = TCardChange::What;
    switch (change.what) {
    case What::Card:
    case What::Sides:
        // When the shown side no longer exists, the panel falls back to the face before it
        // reloads.
        if (mEditor && !mEditor->Document().Side(mPage == 1))
            mPage = 0;
        LoadFromSide();
        break;
    // Changes on the other page are skipped, since setPage reloads everything. A negative field
    // index means the layer is not a contact text.
    case What::LayerAdded:
    case What::LayerRemoved:
    case What::LayerProperties:
        if (change.page == mPage && ContactFieldIndex(change.tag) >= 0)
            LoadField(ContactFieldIndex(change.tag));
        break;
    default:
        break;
    }
}

void TContactPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The record buttons show only their pictures where the strip is narrow: the caption is the hint.
    for (QToolButton *button : mRecordButtons)
        button->setToolTip(button->text());
}

void TContactPanel::SetPanelPosition(bool portrait, int portraitWidth)
{
    mPortrait = portrait;
    mPortraitWidth = portraitWidth;
    // Boxes, edits and frames of one row.
    auto placeRow = [this](int index, int boxX, int editX, int y) {
        mBoxes[size_t(index)]->setGeometry(boxX, y, editX - boxX - 4, kEditHeight);
        mFields[size_t(index)]->setGeometry(editX, y, kEditWidth, kEditHeight);
        mFrames[size_t(index)]->setGeometry(editX - 2, y - 2, kEditWidth + 4, kEditHeight + 4);
        mFrames[size_t(index)]->lower();
    };
    // Returns where the row ends.
    auto placeLogoRow = [this](int x, int y) {
        mLogoLabel->adjustSize();
        mLogoLabel->move(x, y + (kEditHeight - mLogoLabel->height()) / 2);
        int next = x + mLogoLabel->width() + 5;
        for (QRadioButton *radio : mLogo) {
            radio->adjustSize();
            radio->move(next, y + (kEditHeight - radio->height()) / 2);
            next += radio->width() + 5;
        }
        return next;
    };
    // The edits of a column start where its widest caption ends, and never left of where the Russian
    // captions put them, so that a translation's longer words ("Description") are shown whole.
    auto editColumn = [this](int first, int last, int boxX, int builtInEditX) {
        int widest = 0;
        for (int i = first; i <= last; ++i)
            widest = std::max(widest, mBoxes[size_t(i)]->sizeHint().width());
        return std::max(builtInEditX, boxX + widest + 4);
    };
    if (auto *box = parentWidget() ? qobject_cast<QBoxLayout *>(parentWidget()->layout()) : nullptr) {
        box->setDirection(portrait ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom);
        // Beside the side the fields start at the top.
        box->setAlignment(this, portrait ? Qt::AlignTop : Qt::Alignment());
    }

    if (portrait) {
        const int editX = editColumn(0, kFieldCount - 1, 5, 93);
        for (int i = 0; i < kFieldCount; ++i)
            placeRow(i, 5, editX, 21 + kRowStep * i);
        const int logoY = 21 + kRowStep * kFieldCount;
        const int logoEnd = placeLogoRow(20, logoY);
        const int width = std::max({portraitWidth, editX + kEditWidth + 8, logoEnd + 3});
        const int stripY = logoY + kRowStep;
        mFieldArea->setGeometry(0, 0, width, stripY);
        mRecordStrip->setGeometry(0, stripY, width, 56);
        // "Открыть запись" ends 3 pixels left of the strip's middle, the others follow 5 pixels apart.
        const int buttonWidth = (width / 2 - 3 - 5 - 5) / 2;
        int x = width / 2 - 3 - 2 * buttonWidth - 5;
        for (QToolButton *button : mRecordButtons) {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            button->setGeometry(x, 5, buttonWidth, 46);
            x += buttonWidth + 5;
        }
        setFixedSize(width, stripY + 56);
    } else {
        constexpr int kRows[] = {12, 44, 76, 108, 140};
        const int leftEditX = editColumn(0, 4, 72, 152);
        // The second column keeps its distance of 20 pixels from the first column's edits.
        const int rightBoxX = leftEditX + kEditWidth + 20;
        const int rightEditX = editColumn(5, 10, rightBoxX, rightBoxX + 88);
        for (int i = 0; i < 5; ++i)
            placeRow(i, 72, leftEditX, kRows[i]);
        for (int i = 5; i < 10; ++i)
            placeRow(i, rightBoxX, rightEditX, kRows[i - 5]);
        placeRow(10, rightBoxX, rightEditX, 172);
        const int logoEnd = placeLogoRow(20, 174);
        mRecordStrip->setGeometry(0, 0, 56, kLandscapeHeight);
        constexpr int kButtonY[] = {2, 52, 105, 156};
        for (int i = 0; i < 4; ++i) {
            mRecordButtons[size_t(i)]->setToolButtonStyle(Qt::ToolButtonIconOnly);
            mRecordButtons[size_t(i)]->setGeometry(5, kButtonY[i], 46, 46);
        }
        // The logo row ends left of the last row's caption; a long translation may pass it.
        const int areaWidth = std::max(rightEditX + kEditWidth + 8, logoEnd + 3);
        mFieldArea->setGeometry(56, 0, areaWidth, kLandscapeHeight);
        setMinimumSize(56 + areaWidth, kLandscapeHeight);
        setMaximumSize(QWIDGETSIZE_MAX, kLandscapeHeight);
    }
}

} // namespace vellumo
