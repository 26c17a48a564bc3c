// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"
#include "card/bcbackground.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimer;
class QToolButton;

namespace vellumo {

class TCardEditor;
struct TCardChange;
struct TCardInfo;
class TKDShape;
class TsKdDecimalSpinEdit;

// The "Фон" tab: the fill of the shown side (one colour, two colours in twelve styles, a texture, a
// ready picture, the user's own picture; the brightness buttons open the adjustments of the picture
// kind), its frame and its safe margin. It keeps no state beyond its controls: loading it from a side changes
// and records nothing, and every user change is written into the side through the editor, one history record
// per gesture.
class TBackgroundPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TBackgroundPanel(QWidget *parent = nullptr);
    ~TBackgroundPanel() override;

    // The editor whose card the panel edits; the panel follows its changes.
    void setEditor(TCardEditor *editor);

    // Loads the panel from a page's side and record (0 face, 1 reverse; -1 the shown page). Nothing is
    // written or recorded. A frame width or margin still waiting to be applied goes to the page the panel
    // showed before.
    void SetBCBackgroundPanel(int page = -1);
    // The page the panel shows.
    int Page() const { return mPage; }

    // Writes the panel into a side's background and its record: fill kind, colours, style, frame and
    // margin; the picture name of the chosen kind is carried between the two.
    void GetBCBackgroundPanel(TCardInfo &card, TBCBackground &background) const;

    // The fill kind whose radio is checked.
    TFillMode FillKind() const { return mKind; }

    // The colour dialog and the picture file dialog; tests replace them. A colour dialog returns nothing
    // when cancelled, a file dialog an empty name.
    using ColorDialog = std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;
    using OpenPictureDialog = std::function<QString(QWidget *parent)>;
    void setColorDialog(const ColorDialog &dialog);
    void setOpenPictureDialog(OpenPictureDialog dialog) { mOpenPictureDialog = std::move(dialog); }
    // Shows a modal window and returns its result (QDialog::exec unless replaced).
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { mRunDialog = std::move(runner); }

    // Which swatch a colour goes to, as the eyedropper numbers them.
    enum class Swatch
    {
        Fill = 0,  // `Shape1`, the one colour
        Frame = 1, // `FrameCol`
        First,     // `Shape2`, the first of two colours
        Second,    // `Shape3`
    };
    // A colour chosen for a swatch, as by the dialog or the eyedropper: the swatch takes it, its fill
    // kind is chosen (or the frame switched on) and the side follows with one record.
    void ChooseColor(Swatch swatch, const QColor &color);

    // The folders the picture catalogues read: the program folder and the user data folder (the user's
    // "BGImages.dat").
    void setFolders(const QString &programFolder, const QString &userDataFolder);
    // "Выбрать текстуру": the texture catalogue; the chosen texture fills the shown side, one record.
    void SeltextureClick();
    // "Выбрать картинку" and "Выбрать фон из каталога": the background picture catalogue; the chosen
    // picture becomes the shown side's ready picture, one record. A cancelled catalogue changes nothing.
    void SelPictClick();

    // Applies a frame width or margin typed a moment ago now instead of when its timer fires.
    void FlushPending();

    // Delay of the frame repaint and margin re-alignment while a number is typed (`tmrSetFrame`).
    static constexpr int kTypingDelayMs = 200;

    // Cleans the text of a number field: a negative value becomes "0"; otherwise only the digits, ","
    // and "." are kept and an empty result becomes "0". A lone "-" is left for the number to follow.
    static QString CleanNumber(const QString &text);
    // The range rule of the number fields: the whole part of the text held within the bounds; nothing
    // for an empty text or a lone "-".
    static std::optional<int> RangeValue(const QString &text, int lower, int upper);

    static constexpr int kFrameWidthMax = 15; // mm
    // What a frame switched on without a width gets, so that it is seen.
    static constexpr int kFrameWidthDefault = 1; // mm
    static constexpr int kMarginMax = 50;     // mm

private:
    void Build();
    void ConnectControls();
    void CardChanged(const TCardChange &change);

    // `AcDeacControls`: checks the kind's radio and shows and enables only what belongs to it.
    void AcDeacControls(TFillMode kind);
    // `SetBGPanelSize`: the two-colour and frame boxes show their details only while in use.
    void SetBGPanelSize();
    void ShowSwatch(Swatch swatch, const QColor &color);
    void RefreshStyleIcons();

    // Writes the whole panel into the shown side and records asSideChange with the part (0 background,
    // 1 frame, 2 margin). `also` changes more of the side in the same record.
    void Write(int part, const std::function<void(TCardInfo &, TBCBackground &)> &also = {});
    // Whether the edit would change the shown side's background or record.
    bool WouldChange(const std::function<void(TCardInfo &, TBCBackground &)> &edit) const;

    // Change handlers.
    void FillRadioReleased(TFillMode kind);
    void StyleChanged(int index);
    void SelectUserImage();
    void FrameBoxReleased();
    // The frame was just switched on: a width of 0 becomes kFrameWidthDefault in the field.
    void FrameSwitchedOn();
    void FrameWidthEdited();
    void MarginEdited();
    void NumberFieldLeft(TsKdDecimalSpinEdit *field);
    // The cleaning and range rules applied to what the field shows.
    void CleanField(TsKdDecimalSpinEdit *field, int upper);
    // Shows a text or number in a field without taking it for the user's typing.
    void ShowText(TsKdDecimalSpinEdit *field, const QString &text);
    void ShowNumber(TsKdDecimalSpinEdit *field, int value);
    static int FieldValue(const TsKdDecimalSpinEdit *field, int upper);
    void FrameTimerFired();
    // `BtnPictureFonStgClick`: the brightness and contrast window for the picture kind of the shown side;
    // "Применить" keeps its values with one record, anything else leaves the side as it was.
    void BtnPictureFonStgClick();

    QPointer<TCardEditor> mEditor;
    int mPage = 0;
    TFillMode mKind = bgSolid;
    // Set while the panel fills its own controls (`backgroundLoad`): no handler writes.
    bool mLoading = false;
    // A typed frame width (`SaveFrame`) or margin waits for the timer.
    bool mFramePending = false;
    bool mMarginPending = false;
    // Set while the panel writes into a number field itself.
    bool mWritingField = false;
    OpenPictureDialog mOpenPictureDialog;
    QString mProgramFolder;
    QString mUserDataFolder;
    DialogRunner mRunDialog;

    QGroupBox *mSolidBox = nullptr;
    QGroupBox *mTwoBox = nullptr;
    QGroupBox *mTextureBox = nullptr;
    QGroupBox *mReadyBox = nullptr;
    QGroupBox *mFileBox = nullptr;
    QRadioButton *mRadios[5] = {};
    TKDShape *mShape1 = nullptr;
    TKDShape *mShape2 = nullptr;
    TKDShape *mShape3 = nullptr;
    TKDShape *mFrameCol = nullptr;
    QAbstractButton *mPipetFill = nullptr;
    QAbstractButton *mPipetFrame = nullptr;
    QLabel *mStyleLabel = nullptr;
    QComboBox *mStyle = nullptr;
    QToolButton *mSelTexture = nullptr;
    QToolButton *mSelPicture = nullptr;
    QToolButton *mSelUserImage = nullptr;
    // The brightness buttons of the texture, the ready picture and the user's picture: each opens the
    // adjustments of its kind.
    QToolButton *mAdjustButtons[3] = {};

    QGroupBox *mFrameBox = nullptr;
    QCheckBox *mUseFrame = nullptr;
    QWidget *mFrameDetails = nullptr;
    TsKdDecimalSpinEdit *mFrameWidth = nullptr;
    TsKdDecimalSpinEdit *mMargin = nullptr;
    QTimer *mFrameTimer = nullptr;
};

} // namespace vellumo
