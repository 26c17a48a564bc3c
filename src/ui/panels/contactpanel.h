// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QWidget>

#include <array>

class QCheckBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QTimer;
class QToolButton;

namespace vellumo {

class TCardEditor;
struct TCardChange;

// The contact panel (`PanelEditCardData`): the eleven contact fields, each with its box. A field is
// bound, on each side, to the contact text of its id; the fields show the values of the side shown and
// typing changes that side's text only. Typing is applied when the text timer runs out (each key
// restarts it), as one step of the history; a box shows or hides its text. The panel refreshes from the
// editor's changes and writes only through the editor.
class TContactPanel : public QWidget
{
    Q_OBJECT

public:
    // How long typing rests before it is applied (`tmrTextChange`).
    static constexpr int kTextChangeMs = 250;
    // Landscape cards: the panel's height under the side.
    static constexpr int kLandscapeHeight = 209;

    explicit TContactPanel(QWidget *parent = nullptr);

    // The eleven sample values the fields start with when nothing is stored, in the order of the fields.
    static QStringList SampleValues();

    void setEditor(TCardEditor *editor);

    // The page whose values the fields show (0 face, 1 reverse). Typing not yet applied goes to the page
    // it was typed for first.
    int Page() const { return mPage; }
    void setPage(int page);
    // Fills the fields, boxes and logo choice from the shown side: a field shows its text's value and
    // is enabled, with its box ticked, when the side shows that text. Reports nothing.
    void LoadFromSide();

    // The eleven values in the order of the contact fields.
    QStringList Values() const;
    // Puts values into the fields without applying them (the settings' values at start-up).
    void setValues(const QStringList &values);

    QLineEdit *Field(int index) const { return mFields.at(size_t(index)); }
    QCheckBox *Box(int index) const { return mBoxes.at(size_t(index)); }
    QTimer *TextTimer() const { return mTextTimer; }

    // The id (with the side's offset) of the contact field the user entered last; 0 before any.
    int CurrentContactTag() const { return mCurrentTag; }
    // Applies typing that waits for the timer, at once. Nothing when none waits.
    void FlushTyping();

    // Lays the panel out for the card's orientation: under the side in two columns for a landscape
    // card, beside it in one column `portraitWidth` pixels wide for a portrait card. A panel inside a box
    // layout after the side also moves to the left or to the bottom.
    void SetPanelPosition(bool portrait, int portraitWidth);
    bool Portrait() const { return mPortrait; }

Q_SIGNALS:
    // The user entered a field: the id (with the side's offset) of the text it is bound to.
    void contactEntered(int tag);
    // The user ticked or unticked a box; the card follows already.
    void boxReleased(int tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CardChanged(const TCardChange &change);
    void LoadField(int index);
    void EnterField(int index);
    void FieldChanged(int index);
    void RestartTimer(int index);
    void BoxClicked(int index, bool checked);
    int IndexOf(const QObject *field) const;

    TCardEditor *mEditor = nullptr;
    int mPage = 0;
    int mCurrentTag = 0;
    // The field and page whose typing waits for the timer; -1 while none waits.
    int mPendingIndex = -1;
    int mPendingPage = 0;
    // Typing into a field: the gesture that makes its one record is open until the typing pauses.
    bool mTypingGesture = false;
    bool mTextLoad = false;
    bool mPortrait = false;
    int mPortraitWidth = 0;

    std::array<QLineEdit *, 11> mFields{};
    std::array<QCheckBox *, 11> mBoxes{};
    std::array<QFrame *, 11> mFrames{};
    QWidget *mFieldArea = nullptr;
    QWidget *mRecordStrip = nullptr;
    QWidget *mLogoLabel = nullptr;
    std::array<QRadioButton *, 3> mLogo{};
    std::array<QToolButton *, 4> mRecordButtons{};
    QTimer *mTextTimer = nullptr;
};

} // namespace vellumo
