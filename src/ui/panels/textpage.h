// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/colorswatch.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QTimer;
class QToolButton;

namespace vellumo {

class TBitmapLayer;
class TCardEditor;
class TTextLayer;
class TsKdSpinEdit;
struct TCardChange;

// The "Текст" page of the object tab: the wording, font, size, style, alignment, word wrap, shadow,
// contour, rotation, opacity and fill of the selected text.
//
// A change restarts the one-shot apply timer (SetTextParam, 50 ms), whose handler writes the whole page
// into the text through the editor; the memo's timer (tmrTextChange, 250 ms) first adapts the size to a
// text stretched on the card. A change made by the user ends in one history record; a bar dragged from
// press to release is one gesture and gives one record. Typing in the size and angle fields waits for a
// pause of the memo's length before it applies, so a number typed is one record.
class TTextPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kApplyMs = 50;
    static constexpr int kMemoMs = 250;
    static constexpr int kMaxMemoLength = 150;
    // Height of the fill box for a solid or gradient fill, and for a texture.
    static constexpr int kFillBoxHeight = 106;
    static constexpr int kFillBoxTextureHeight = 139;

    // Asks for a fill texture (a file's full path); nothing when cancelled. Tests replace it.
    using TextureChooser = std::function<std::optional<QString>(QWidget *parent)>;

    explicit TTextPage(QWidget *parent = nullptr);
    ~TTextPage() override;

    void setEditor(TCardEditor *editor);
    TCardEditor *Editor() const { return mEditor; }

    // Shows a text (anything else leaves the page empty) and fills the page from it.
    void ShowLayer(const TBitmapLayer *layer);
    // The text the page shows, or null (found by page and id, so a text rebuilt by undo is found again).
    TTextLayer *Layer() const;

    // `SetTextFields`: fills the page from the text without reporting anything.
    void SetTextFields();
    // `SetTextParamTimer`: the apply; also what the SetTextParam timer runs.
    void SetTextParamTimer();
    // `ApllasClick`: the memo apply; also what tmrTextChange runs.
    void ApllasClick();
    // Runs whatever the timers have pending now (tests, and a bar's release).
    void Flush();

    QTimer *SetTextParam() const { return mSetTextParam; }
    QTimer *TextChangeTimer() const { return mTextChange; }
    bool LayerModifed() const { return mLayerModifed; }

    void setColorDialog(const TKDShape::ColorDialog &dialog);
    void setTextureChooser(TextureChooser chooser) { mChooseTexture = std::move(chooser); }
    // The program folder whose texture catalogue the texture chooser shows.
    void setProgramFolder(const QString &folder) { mProgramFolder = folder; }
    // Shows the texture catalogue and returns its result (QDialog::exec unless replaced).
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { mRunDialog = std::move(runner); }

private:
    void Build();
    void Changed();
    void RestartApply();
    void TypingChanged();
    void MemoChanged();
    // What is typed shows on the card at once; the typing until its pause is one gesture, one record.
    void PreviewTyping();
    void EndTypingGesture();
    void CardChanged(const TCardChange &change);
    void FillButtonClicked(int mode);
    void ChooseTexture();
    void ShowFillControls(int mode);
    void ConnectBar(QSlider *bar, bool applyWhileMoving);
    void BarPressed();
    void BarReleased();

    TCardEditor *mEditor = nullptr;
    int mPage = -1;
    int mTag = 0;
    // `textLoad`: set while the page fills itself and while it applies; every handler returns.
    bool mLoading = false;
    // `LayerModifed`: the next apply records.
    bool mLayerModifed = false;
    // The apply running now: its own change does not refill the page.
    bool mApplying = false;
    // A bar is held: the gesture that makes its one record is open.
    bool mBarGesture = false;
    // Typing into the memo: the gesture that makes its one record is open until the typing pauses.
    bool mTypingGesture = false;
    // The texture the next apply writes.
    QString mTextureName;
    QString mProgramFolder;
    DialogRunner mRunDialog;
    TextureChooser mChooseTexture;

    QTimer *mSetTextParam = nullptr;
    QTimer *mTextChange = nullptr;
    QTimer *mTypingPause = nullptr;

    QGroupBox *mMemoBox = nullptr;
    QPlainTextEdit *mMemo = nullptr;
    QFontComboBox *mFont = nullptr;
    TsKdSpinEdit *mSize = nullptr;
    QToolButton *mBold = nullptr;
    QToolButton *mItalic = nullptr;
    QButtonGroup *mAlign = nullptr;
    QCheckBox *mSpaceReplace = nullptr;
    QCheckBox *mShadow = nullptr;
    QSlider *mContour = nullptr;
    TKDShape *mContourColor = nullptr;
    QSlider *mRotate = nullptr;
    TsKdSpinEdit *mAngle = nullptr;
    QToolButton *mResetRotate = nullptr;
    QSlider *mOpacity = nullptr;
    QGroupBox *mFillBox = nullptr;
    QButtonGroup *mFillMode = nullptr;
    TKDShape *mSolid = nullptr;
    QAbstractButton *mPipette = nullptr;
    TKDShape *mGradient1 = nullptr;
    TKDShape *mGradient2 = nullptr;
    QToolButton *mTextureButton = nullptr;
    QLabel *mTextureScaleLabel = nullptr;
    QSlider *mTextureScale = nullptr;
};

} // namespace vellumo
