// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/textpage.h"

#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/gr32text.h"
#include "card/gradient.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "pictures/galleries.h"
#include "editing/cardeditor.h"
#include "panels/kdspinedit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vellumo {

namespace {

// Returns the widget it was given, with its own type kept, so that creating, naming and assigning
// fit in one expression.
template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Four lines of text set left, centred or right.
QIcon AlignIcon(int align, const QPalette &palette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(palette.color(QPalette::WindowText), 1));
    // The four line lengths differ so that the alignment can be seen; the longest, 14, runs from
    // column 1 to 14 in each of the three icons.
    constexpr int kWidths[] = {14, 9, 12, 7};
    for (int i = 0; i < 4; ++i) {
        const int w = kWidths[i];
        // For the line of 9 pixels: left starts at 1, centred at (16 - 9) / 2 = 3, right at 15 - 9
        // = 6, which ends it at column 14.
        const int left = align == tahLeft ? 1 : align == tahCenter ? (16 - w) / 2 : 15 - w;
        p.drawLine(left, 2 + i * 4, left + w - 1, 2 + i * 4);
    }
    return QIcon(pixmap);
}

// A round arrow back to nought.
QIcon ResetIcon(const QPalette &palette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.color(QPalette::WindowText), 1.5));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: this
    // arc starts at the top and runs 270 degrees by way of the left side. The arrow head drawn
    // next sits at its start.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
    p.setBrush(palette.color(QPalette::WindowText));
    p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(8, 5.5), QPointF(4.5, 3)}));
    return QIcon(pixmap);
}

// The alpha of the text's colour is dropped: 0x007F7F7F and 0xFF7F7F7F give the same swatch.
QColor SwatchColor(TColor32 color)
{
    return QColor::fromRgb(QRgb(color | 0xFF000000u));
}

// Swatch colours go into a text with full opacity.
TColor32 LayerColor(const QColor &color)
{
    return TColor32(color.rgb()) | 0xFF000000u;
}

} // namespace

// The timers are made before Build, because the handlers connected there use them. Each is
// single-shot, and starting a running one begins its wait anew, which is how a burst of changes is
// gathered into one.
TTextPage::TTextPage(QWidget *parent) : QWidget(parent)
{
    auto makeTimer = [this](const char *name, int ms, void (TTextPage::*handler)()) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setSingleShot(true);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, handler);
        return timer;
    };
    mSetTextParam = makeTimer("SetTextParam", kApplyMs, &TTextPage::SetTextParamTimer);
    mTextChange = makeTimer("tmrTextChange", kMemoMs, &TTextPage::ApllasClick);
    mTypingPause = makeTimer("tmrTextTyping", kMemoMs, &TTextPage::Changed);
    mProgramFolder = ProgramFolders::programFolder();
    // The text texture catalogue; the chosen texture is applied with the next apply.
    mChooseTexture = [this](QWidget *parent) -> std::optional<QString> {
        // The folder and the dialog runner are read when the catalogue opens, not when this
        // function is stored, so setProgramFolder and setDialogRunner work at any time before
        // that.
        TTxtTexture gallery(mProgramFolder, parent);
        const int result = mRunDialog ? mRunDialog(gallery) : gallery.exec();
        // An accepted dialog without a texture counts as cancelled, so the caller never gets an
        // empty path from here.
        if (result != QDialog::Accepted || gallery.Texture().isEmpty())
            return std::nullopt;
        return gallery.Texture();
    };
    Build();
}

TTextPage::~TTextPage() = default;

// Creates the controls with their starting values first and connects them at the end. Keep that
// order: a value set after its connection would run the handlers and start an apply while the page
// is still being built.
void TTextPage::Build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    mMemoBox = Named(new QGroupBox(this), "TextMemoBox");
    auto *memoLayout = new QVBoxLayout(mMemoBox);
    memoLayout->setContentsMargins(4, 2, 4, 4);
    mMemo = Named(new QPlainTextEdit(mMemoBox), "TextMemo");
    // Tab moves on to the next control instead of putting a tab character into the text.
    mMemo->setTabChangesFocus(true);
    mMemo->setFixedHeight(QFontMetrics(mMemo->font()).lineSpacing() * 3 + 10);
    memoLayout->addWidget(mMemo);
    layout->addWidget(mMemoBox);

    // Font and size: the font list takes the width up to 8 pixels before the size field, which keeps
    // 10 pixels to the right edge.
    auto *fontRow = new QHBoxLayout;
    fontRow->setContentsMargins(0, 0, 10, 0);
    fontRow->setSpacing(8);
    mFont = Named(new QFontComboBox(this), "sFontComboBox1");
    // Together with the size policy below, this makes the box ask for about eight characters of
    // width, whatever the longest installed font name is; the row's stretch then widens it.
    mFont->setMinimumContentsLength(8);
    mFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    mSize = Named(new TsKdSpinEdit(this), "TextSizeEdit");
    mSize->setRange(TCardEditor::kTextSizeMin, TCardEditor::kTextSizeMax);
    mSize->setUseDefault(true);
    mSize->setDefaultValue(10);
    mSize->setValue(10);
    auto *sizeLabel = Named(new QLabel(this), "lblTextSize");
    sizeLabel->setBuddy(mSize);
    fontRow->addWidget(mFont, 1);
    auto *sizePair = new QHBoxLayout;
    sizePair->setSpacing(3);
    sizePair->addWidget(sizeLabel);
    sizePair->addWidget(mSize);
    fontRow->addLayout(sizePair);
    layout->addLayout(fontRow);

    // Style, alignment and word wrap: the box stands 5 pixels right of the last alignment button.
    auto *styleRow = new QHBoxLayout;
    styleRow->setSpacing(1);
    auto tool = [this](const char *name) {
        auto *b = Named(new QToolButton(this), name);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(24, 24);
        return b;
    };
    mBold = tool("TextBoldButton");
    QFont bold = mBold->font();
    bold.setBold(true);
    mBold->setFont(bold);
    mItalic = tool("TextItalicButton");
    QFont italic = mItalic->font();
    italic.setItalic(true);
    mItalic->setFont(italic);
    styleRow->addWidget(mBold);
    styleRow->addWidget(mItalic);
    styleRow->addSpacing(6);
    mAlign = new QButtonGroup(this);
    mAlign->setExclusive(true);
    const char *alignNames[] = {"TextAlign1Button", "TextAlign2Button", "TextAlign3Button"};
    // The button ids are the alignment values themselves: SetTextParamTimer writes the checked id
    // into the text and SetTextFields finds the button by it. The value is also the index into the
    // names, so the values must run from 0 without gaps.
    for (int a = tahLeft; a <= tahRight; ++a) {
        QToolButton *b = tool(alignNames[a]);
        b->setIcon(AlignIcon(a, palette()));
        mAlign->addButton(b, a);
        styleRow->addWidget(b);
    }
    styleRow->addSpacing(5);
    mSpaceReplace = Named(new QCheckBox(this), "CheckBoxSpaceReplace");
    styleRow->addWidget(mSpaceReplace);
    styleRow->addStretch();
    layout->addLayout(styleRow);

    mShadow = Named(new QCheckBox(this), "TextShadowBox");
    layout->addWidget(mShadow);

    auto *bars = new QGridLayout;
    bars->setHorizontalSpacing(4);
    bars->setVerticalSpacing(2);
    auto bar = [this](const char *name, int low, int high) {
        auto *s = Named(new QSlider(Qt::Horizontal, this), name);
        s->setRange(low, high);
        return s;
    };
    auto label = [this](const char *name) { return Named(new QLabel(this), name); };
    mContour = bar("TextConturBar", 0, 8);
    // Qt's default page step of 10 would jump across the whole range of 0 to 8.
    mContour->setPageStep(1);
    mContourColor = Named(new TKDShape(this), "TextConturColor");
    mContourColor->setColor(SwatchColor(0xFF7F7F7F));
    bars->addWidget(label("lblTextContur"), 0, 0);
    bars->addWidget(mContour, 0, 1);
    bars->addWidget(mContourColor, 0, 2, 1, 2);

    // The angle field stands 1 pixel right of the rotation bar.
    mRotate = bar("TextRotateBar", -180, 180);
    // A click beside the handle turns the text by 15 degrees.
    mRotate->setPageStep(15);
    mAngle = Named(new TsKdSpinEdit(this), "SpinEditTextAngle");
    mAngle->setRange(-180, 180);
    mAngle->setAddChar(QStringLiteral("\u00B0"));
    mAngle->setValue(0);
    mResetRotate = Named(new QToolButton(this), "TextResetRotateButton");
    mResetRotate->setIcon(ResetIcon(palette()));
    mResetRotate->setAutoRaise(true);
    auto *rotateRow = new QHBoxLayout;
    rotateRow->setSpacing(1);
    rotateRow->addWidget(mRotate, 1);
    rotateRow->addWidget(mAngle);
    bars->addWidget(label("lblTextRotate"), 1, 0);
    bars->addLayout(rotateRow, 1, 1, 1, 2);
    bars->addWidget(mResetRotate, 1, 3);

    mOpacity = bar("TextOpacityBar", 0, 255);
    mOpacity->setValue(255);
    mOpacity->setPageStep(16);
    bars->addWidget(label("lblTextOpacity"), 2, 0);
    bars->addWidget(mOpacity, 2, 1, 1, 3);
    bars->setColumnStretch(1, 1);
    layout->addLayout(bars);

    // The fill: one radio per kind and the controls of the kind chosen.
    mFillBox = Named(new QGroupBox(this), "TextFillBox");
    auto *fillLayout = new QGridLayout(mFillBox);
    fillLayout->setContentsMargins(6, 4, 6, 4);
    fillLayout->setVerticalSpacing(2);
    mFillMode = new QButtonGroup(this);
    const char *fillNames[] = {"TextFillButton1", "TextFillButton2", "TextFillButton3"};
    auto *radios = new QHBoxLayout;
    // As with the alignment, the id of each radio is the fill mode, and it also indexes the names.
    for (int m = tfmSolid; m <= tfmTexture; ++m) {
        auto *r = Named(new QRadioButton(mFillBox), fillNames[m]);
        mFillMode->addButton(r, m);
        radios->addWidget(r);
    }
    radios->addStretch();
    fillLayout->addLayout(radios, 0, 0, 1, 4);
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(5);
    mSolid = Named(new TKDShape(mFillBox), "TextSolidShape");
    mSolid->setColor(Qt::black);
    mPipette = TEyedropper::MakeButton(mSolid, TEyedropper::TextColor, mFillBox);
    mPipette->setObjectName(QStringLiteral("BtnTextPipet"));
    mGradient1 = Named(new TKDShape(mFillBox), "TextColorShape1");
    mGradient2 = Named(new TKDShape(mFillBox), "TextColorShape2");
    mGradient1->setColor(Qt::black);
    mGradient2->setColor(Qt::white);
    for (QWidget *w : std::initializer_list<QWidget *>{mSolid, mPipette, mGradient1, mGradient2})
        swatches->addWidget(w);
    swatches->addStretch();
    fillLayout->addLayout(swatches, 1, 0, 1, 4);
    mTextureButton = Named(new QToolButton(mFillBox), "TextTextureButton");
    mTextureButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mTextureScaleLabel = Named(new QLabel(mFillBox), "lblTextureScale");
    mTextureScale = Named(new QSlider(Qt::Horizontal, mFillBox), "TextureSizeBar");
    mTextureScale->setRange(10, 50);
    mTextureScale->setValue(15);
    fillLayout->addWidget(mTextureButton, 2, 0, 1, 4, Qt::AlignLeft);
    fillLayout->addWidget(mTextureScaleLabel, 3, 0);
    fillLayout->addWidget(mTextureScale, 3, 1, 1, 3);
    // The empty last row takes the spare height of the box, so the visible rows stay together at
    // the top.
    fillLayout->setRowStretch(4, 1);
    layout->addWidget(mFillBox);
    layout->addStretch();
    ShowFillControls(tfmSolid);

    // Changes -------------------------------------------------------------------------------------------
    connect(mMemo, &QPlainTextEdit::textChanged, this, &TTextPage::MemoChanged);
    connect(mFont, &QFontComboBox::currentFontChanged, this, &TTextPage::Changed);
    for (TsKdSpinEdit *field : {mSize, mAngle}) {
        // textEdited comes from the user's typing and not from setValue, so filling the page does
        // not start the typing pause.
        connect(field->LineEdit(), &QLineEdit::textEdited, this, &TTextPage::TypingChanged);
        // Enter does not wait for the pause: what was typed goes to the apply timer now. Without a
        // pending pause there is nothing to hurry.
        connect(field, &TsKdSpinEdit::enterPressed, this, [this] {
            if (mTypingPause->isActive()) {
                mTypingPause->stop();
                Changed();
            }
        });
    }
    // Steps of the up and down buttons, the arrow keys and the wheel apply at once.
    connect(mSize, &TsKdSpinEdit::valueChanged, this, [this] {
        // While a number is being typed, the end of the typing pause applies it. An emptied field
        // is no size and must not start an apply.
        if (!mTypingPause->isActive() && !mSize->LineEdit()->text().isEmpty())
            Changed();
    });
    connect(mAngle, &TsKdSpinEdit::valueChanged, this, [this](int value) {
        if (mLoading)
            return;
        // The bar has to follow even during typing, because the apply reads the angle from the
        // bar. Its signals are blocked, since its own handler would call Changed at once and
        // bypass the typing pause.
        const QSignalBlocker block(mRotate);
        mRotate->setValue(value);
        if (!mTypingPause->isActive())
            Changed();
    });
    for (QToolButton *b : {mBold, mItalic})
        connect(b, &QToolButton::toggled, this, &TTextPage::Changed);
    // An exclusive group reports twice for one click, the old button going off and the new one
    // going on; the second report alone counts.
    connect(mAlign, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            Changed();
    });
    for (QCheckBox *b : {mSpaceReplace, mShadow})
        connect(b, &QCheckBox::toggled, this, &TTextPage::Changed);
    connect(mResetRotate, &QToolButton::clicked, this, [this] {
        if (mLoading)
            return;
        {
            // Both controls are silenced, so the reset gives one change instead of one for each
            // control.
            const QSignalBlocker b1(mRotate), b2(mAngle);
            mRotate->setValue(0);
            mAngle->setValue(0);
        }
        Changed();
    });
    ConnectBar(mContour, true);
    ConnectBar(mRotate, true);
    ConnectBar(mOpacity, true);
    // The texture scale is not applied while the handle is dragged, only when it is let go.
    ConnectBar(mTextureScale, false);
    // The other half of the link between bar and field; blocking the field keeps the two from
    // calling each other.
    connect(mRotate, &QSlider::valueChanged, this, [this](int value) {
        const QSignalBlocker block(mAngle);
        mAngle->setValue(value);
    });
    for (TKDShape *swatch : {mContourColor, mSolid, mGradient1, mGradient2}) {
        connect(swatch, &TKDShape::colorChosen, this, &TTextPage::Changed);
    }
    // Asking for the text colour ends a pick with the eyedropper.
    connect(mSolid, &TKDShape::pressed, this, [this] {
        if (TEyedropper *eyedropper = TEyedropper::Of(this); eyedropper && eyedropper->Active())
            eyedropper->Stop();
    });
    // idClicked is emitted for clicks and not for setChecked, so SetTextFields can check a radio
    // without changing the fill.
    connect(mFillMode, &QButtonGroup::idClicked, this, &TTextPage::FillButtonClicked);
    connect(mTextureButton, &QToolButton::clicked, this, &TTextPage::ChooseTexture);
}

// Flush runs before the switch, so pending changes and an open typing gesture end in the editor
// they began in. The page does not own the editor, which must stay alive until another one, or
// null, is set here.
void TTextPage::setEditor(TCardEditor *editor)
{
    if (mEditor == editor)
        return;
    Flush();
    if (mEditor)
        disconnect(mEditor, nullptr, this, nullptr);
    mEditor = editor;
    if (mEditor)
        connect(mEditor, &TCardEditor::changed, this, &TTextPage::CardChanged);
}

void TTextPage::setColorDialog(const TKDShape::ColorDialog &dialog)
{
    for (TKDShape *swatch : {mContourColor, mSolid, mGradient1, mGradient2})
        swatch->setColorDialog(dialog);
}

void TTextPage::ShowLayer(const TBitmapLayer *layer)
{
    // The window shows the selection again after each change; the page's own apply needs no refill.
    if (mApplying)
        return;
    // Whatever was pending belongs to the text shown so far.
    Flush();
    // Null, a layer of another kind or a missing editor all give page -1, for which Layer returns
    // null and SetTextFields disables the page.
    const bool text = layer && mEditor && dynamic_cast<const TTextLayer *>(layer);
    mPage = text ? mEditor->PageOf(layer) : -1;
    mTag = text && mPage >= 0 ? layer->Tag() : 0;
    SetTextFields();
}

// Looks the text up anew on each call, on the reverse for page 1 and on the face otherwise. The
// result can be null at any time, for example after the text was deleted, so callers check it and
// do not keep it.
TTextLayer *TTextPage::Layer() const
{
    if (!mEditor || mPage < 0)
        return nullptr;
    TPageBC *side = mEditor->Document().Side(mPage == 1);
    return side ? dynamic_cast<TTextLayer *>(side->Layers().FindByTag(mTag)) : nullptr;
}

// The common end of a finished change by the user: the flag makes the next apply write a record,
// and the timer lets changes that come close together share that apply.
void TTextPage::Changed()
{
    if (mLoading)
        return;
    mLayerModifed = true;
    RestartApply();
}

// Used without the flag while a bar is dragged. The wait counts from the last call: calls at 0, 30
// and 60 ms give one apply at 110 ms.
void TTextPage::RestartApply()
{
    if (mLoading)
        return;
    mSetTextParam->stop();
    mSetTextParam->start();
}

void TTextPage::TypingChanged()
{
    if (mLoading)
        return;
    // Each key begins the 250 ms anew, and Changed then adds its own 50 ms: digits typed at 0 and
    // 100 ms are applied once, at about 400 ms.
    mTypingPause->start();
}

void TTextPage::MemoChanged()
{
    if (mLoading)
        return;
    const QString text = mMemo->toPlainText();
    // The end of the whole text is cut, not the part just inserted: 5 characters pasted at
    // position 20 into a full memo push out its last 5, and the cursor stays at 25.
    if (text.size() > kMaxMemoLength) {
        // The memo holds at most 150 characters: what goes beyond is taken back.
        const QScopedValueRollback loading(mLoading, true);
        QTextCursor cursor = mMemo->textCursor();
        const int position = std::min(cursor.position(), kMaxMemoLength);
        mMemo->setPlainText(text.left(kMaxMemoLength));
        // setPlainText puts the cursor at the start, so its position is restored, limited to the
        // shortened text. The loading flag keeps the memo's own signal from entering this handler
        // again.
        cursor = mMemo->textCursor();
        cursor.setPosition(position);
        mMemo->setTextCursor(cursor);
    }
    // The timer must run before the preview: SetTextParamTimer takes an active memo timer as a
    // sign that typing goes on and leaves the gesture open.
    mTextChange->stop();
    mTextChange->start();
    PreviewTyping();
}

void TTextPage::PreviewTyping()
{
    TTextLayer *layer = Layer();
    if (!layer || !mEditor)
        return;
    // The first key opens the gesture; later keys find the flag set and join it.
    if (!mTypingGesture) {
        mEditor->BeginGesture();
        mTypingGesture = true;
    }
    // The apply of the pause, now; its record waits inside the gesture.
    mLayerModifed = true;
    // The size is adapted before the apply, so the new wording is written with a size that fits
    // the stretch. The loading flag stops the size field from starting an apply of its own.
    if (const std::optional<int> size = TCardEditor::TextSizeForStretch(
            mSize->Value(), layer->Location().width(), layer->RenderedSize().width())) {
        const QScopedValueRollback loading(mLoading, true);
        mSize->setValue(*size);
    }
    SetTextParamTimer();
}

// May be called at any time, since it does nothing without an open gesture. The flag guards the
// pairing: each BeginGesture of the typing gets exactly one EndGesture.
void TTextPage::EndTypingGesture()
{
    if (!mTypingGesture)
        return;
    mTypingGesture = false;
    if (mEditor)
        mEditor->EndGesture();
}

// Joins a bar to the gesture handlers and sorts its changes. With the handle up, a change is
// complete and goes to Changed; with it held down, it either restarts the apply for a live view or
// waits for the release.
void TTextPage::ConnectBar(QSlider *bar, bool applyWhileMoving)
{
    connect(bar, &QSlider::sliderPressed, this, &TTextPage::BarPressed);
    connect(bar, &QSlider::sliderReleased, this, &TTextPage::BarReleased);
    connect(bar, &QSlider::valueChanged, this, [this, bar, applyWhileMoving] {
        if (mLoading)
            return;
        if (!bar->isSliderDown())
            Changed(); // a key or a click beside the handle: a whole change
        else if (applyWhileMoving)
            RestartApply();
    });
}

void TTextPage::BarPressed()
{
    // A gesture already open is not opened twice, as BarReleased closes just one.
    if (mLoading || !mEditor || mBarGesture)
        return;
    mBarGesture = true;
    mEditor->BeginGesture();
}

void TTextPage::BarReleased()
{
    if (!mBarGesture)
        return;
    // Everything up to EndGesture runs inside the gesture, so the apply made by Flush and the one
    // after it end in the same record. Closing the gesture earlier would split them.
    mBarGesture = false;
    mLayerModifed = true;
    Flush();
    // A bar that applies only when let go (the texture scale) has nothing pending yet.
    SetTextParamTimer();
    mEditor->EndGesture();
}

// The order follows the way a change travels: the typing pause and the memo apply can both start
// the apply timer, so that one is checked last. A size still being typed is thus written in this
// same call.
void TTextPage::Flush()
{
    if (mTypingPause->isActive()) {
        mTypingPause->stop();
        Changed();
    }
    if (mTextChange->isActive())
        ApllasClick();
    if (mSetTextParam->isActive())
        SetTextParamTimer();
    EndTypingGesture();
}

void TTextPage::SetTextParamTimer()
{
    // Direct calls come here too; stopping the timer keeps the same state from being applied a
    // second time.
    mSetTextParam->stop();
    TTextLayer *layer = Layer();
    if (!layer || !mEditor) {
        // With no text to write to, the typing gesture must still be closed, unless the memo's
        // timer is running and will do it.
        if (!mTextChange->isActive())
            EndTypingGesture();
        return;
    }
    // Starts from the text's present properties, so whatever the page does not set keeps its
    // value.
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*layer);
    p.text = mMemo->toPlainText();
    if (!mFont->currentFont().family().isEmpty())
        p.fontName = mFont->currentFont().family();
    // A field emptied for retyping leaves the text's size as it is.
    if (!mSize->LineEdit()->text().isEmpty())
        p.fontHeight = mSize->Value();
    p.bold = mBold->isChecked();
    p.italic = mItalic->isChecked();
    // checkedId is -1 when no button is checked; the alignment then falls back to 0, and so does
    // the fill mode below.
    p.hAlign = std::max(0, mAlign->checkedId());
    p.spaceReplaces = mSpaceReplace->isChecked();
    p.shadow = mShadow->isChecked();
    p.contour = mContour->value();
    p.contourColor = LayerColor(mContourColor->color());
    p.angle = mRotate->value();
    p.opacity = mOpacity->value();
    p.fillMode = std::max(0, mFillMode->checkedId());
    p.fillSolid = LayerColor(mSolid->color());
    p.gradientColor1 = LayerColor(mGradient1->color());
    p.gradientColor2 = LayerColor(mGradient2->color());
    p.textureName = mTextureName;
    p.textureScale = mTextureScale->value();

    // Inside a gesture an apply counts as recorded even without the flag, as during a drag. With
    // neither, the text changes without a record.
    const bool record = mLayerModifed || mEditor->InGesture();
    {
        // Both flags are needed: mLoading silences the controls' handlers, and mApplying keeps
        // CardChanged and ShowLayer from refilling the page from the change it is just making.
        // They return to their former values when the block ends.
        const QScopedValueRollback loading(mLoading, true);
        const QScopedValueRollback applying(mApplying, true);
        mEditor->ApplyTextProperties(layer, p, record);
    }
    if (record)
        mLayerModifed = false;
    // The typing has paused and its apply has run: its one record is written.
    if (!mTextChange->isActive())
        EndTypingGesture();
}

// Runs 250 ms after the last change of the memo. PreviewTyping has already written the wording, so
// what remains is to settle the size and to see that the typing gesture gets closed, here or in
// the apply that follows.
void TTextPage::ApllasClick()
{
    mTextChange->stop();
    if (mLoading) {
        EndTypingGesture();
        return;
    }
    mLayerModifed = true;
    TTextLayer *layer = Layer();
    if (!layer) {
        EndTypingGesture();
        return;
    }
    // A text stretched on the card keeps its look: the size follows the stretch.
    const std::optional<int> size =
        TCardEditor::TextSizeForStretch(mSize->Value(), layer->Location().width(), layer->RenderedSize().width());
    // Without a new size there is nothing more to apply, so the gesture ends here.
    if (!size) {
        EndTypingGesture();
        return;
    }
    {
        const QScopedValueRollback loading(mLoading, true);
        mSize->setValue(*size);
    }
    // The gesture stays open for this last apply, which closes it because the memo's timer no
    // longer runs.
    RestartApply();
}

void TTextPage::FillButtonClicked(int mode)
{
    if (mLoading)
        return;
    // The fill changes at once, and the page shows the controls of the new fill.
    ShowFillControls(mode);
    mLayerModifed = true;
    // Applied without the 50 ms wait, and before the refill: SetTextFields reads the text, so
    // filling first would set the radio back to the old mode.
    SetTextParamTimer();
    SetTextFields();
}

void TTextPage::ChooseTexture()
{
    if (mLoading || !Layer() || !mChooseTexture)
        return;
    const std::optional<QString> texture = mChooseTexture(this);
    if (!texture)
        return;
    // No control holds the path, so it waits in this member until the apply copies it into the
    // text.
    mTextureName = *texture;
    Changed();
}

void TTextPage::ShowFillControls(int mode)
{
    mSolid->setVisible(mode == tfmSolid);
    mPipette->setVisible(mode == tfmSolid);
    mGradient1->setVisible(mode == tfmGradient);
    mGradient2->setVisible(mode == tfmGradient);
    for (QWidget *w : std::initializer_list<QWidget *>{mTextureButton, mTextureScaleLabel, mTextureScale})
        w->setVisible(mode == tfmTexture);
    // The box is 139 pixels high with a texture, whose button and scale need two more rows, and
    // 106 otherwise.
    mFillBox->setFixedHeight(mode == tfmTexture ? kFillBoxTextureHeight : kFillBoxHeight);
}

// The reverse of SetTextParamTimer, which writes every control back. Controls that are hidden at
// the moment must therefore be filled as well, or the next apply would put stale values into the
// text.
void TTextPage::SetTextFields()
{
    const QScopedValueRollback loading(mLoading, true);
    TTextLayer *layer = Layer();
    // Without a text the page is greyed out and its old values stay; they reach no text, because
    // the apply also needs a layer.
    setEnabled(layer != nullptr);
    if (!layer)
        return;
    const TGR32_Text &t = layer->Text();
    // A text whose tag is one of the contact fields gets the word wrap box in place of the memo;
    // any other text gets the memo.
    const bool contact = ContactFieldIndex(layer->Tag()) >= 0;

    // Set only when it differs: setPlainText would move the cursor and clear the memo's undo
    // history on every refill.
    if (mMemo->toPlainText() != layer->OriginalText())
        mMemo->setPlainText(layer->OriginalText());
    mMemoBox->setVisible(!contact);
    mSpaceReplace->setVisible(contact);

    mFont->setCurrentFont(QFont(t.FontName()));
    // The field holds whole numbers while the text may have a fraction; halves go to the even
    // neighbour in the default rounding mode, so 10.5 shows as 10 and 11.5 as 12.
    mSize->setValue(int(std::nearbyint(t.FontHeight())));
    mBold->setChecked(t.FontStyle().testFlag(fsBold));
    mItalic->setChecked(t.FontStyle().testFlag(fsItalic));
    // button returns null for a value without a button; the previous choice then stays checked.
    if (QAbstractButton *align = mAlign->button(t.CoreHAlign()))
        align->setChecked(true);

    mShadow->setChecked(t.ShadowEnable());
    mSpaceReplace->setChecked(layer->SpaceReplaces());
    // A contour switched off or thinner than 1 shows as 0: a length of 0.8 gives 0, while 2.6
    // gives 3.
    mContour->setValue(t.ContureEnable() && t.ContureLength() >= 1 ? int(std::nearbyint(t.ContureLength()))
                                                                   : 0);
    mContourColor->setColor(SwatchColor(t.ContureColor()));

    mRotate->setValue(int(std::nearbyint(t.CoreAngle())));
    // Taken from the bar, which has already limited the angle to its range: 200 would show as 180
    // in both.
    mAngle->setValue(mRotate->value());

    if (QAbstractButton *fill = mFillMode->button(t.FillMode()))
        fill->setChecked(true);
    mSolid->setColor(SwatchColor(t.FillSolid()));
    mGradient1->setColor(SwatchColor(t.FillGradient().Color1()));
    mGradient2->setColor(SwatchColor(t.FillGradient().Color2()));
    mTextureName = t.FillTextureName();
    ShowFillControls(t.FillMode());

    mOpacity->setValue(layer->MasterAlpha());
    mTextureScale->setValue(t.TextureScale());
}

// Keeps the page in step with changes made elsewhere, such as a stretch on the card. The page's
// own applies are skipped, and so is everything while no text is shown.
void TTextPage::CardChanged(const TCardChange &change)
{
    if (mApplying || mPage < 0)
        return;
    using What = TCardChange::What;
    const bool mine = change.page == mPage && change.tag == mTag;
    // A change of the whole card refills the page whatever its page and tag say, and Layer then
    // finds the text anew. The removal of the shown text does not refill it.
    if ((mine && change.what != What::LayerRemoved) || change.what == What::Card)
        SetTextFields();
}

} // namespace vellumo
