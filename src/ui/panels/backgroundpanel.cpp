// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/backgroundpanel.h"

#include "base/programfolders.h"
#include "card/backgroundpainter.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/units.h"
#include "pictures/formcontrast.h"
#include "pictures/galleries.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"
#include "panels/colorswatch.h"
#include "panels/kdspinedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <vector>

namespace vellumo {

namespace {

// Runs the settings panel for the background, frame and margin of one card side. Loading goes from
// the card to the controls through SetBCBackgroundPanel; user actions go back through Write, which
// has GetBCBackgroundPanel read the whole panel and asks the editor for a change only if something
// differs. The state shared between the two directions is mPage, mKind, mLoading (handlers must
// stay quiet) and mWritingField (the panel itself is changing a number field). Typed numbers are
// held as pending until a single-shot timer writes them, so whatever leaves the page or opens a
// gallery or the brightness dialog calls FlushPending first.
template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The picture kinds in the order of their boxes and brightness buttons.
constexpr std::array<TFillMode, 3> kPictureKinds = {bgTexture, bgPictureIn, bgPicture};

// The position of the kind in kPictureKinds, or -1 for the solid and two-colour fills, which have
// no picture; BtnPictureFonStgClick uses the -1 to refuse.
int PictureIndex(TFillMode kind)
{
    for (size_t i = 0; i < kPictureKinds.size(); ++i) {
        if (kPictureKinds[i] == kind)
            return int(i);
    }
    return -1;
}

// The two colours offered in the two-colour swatches while a side has none of its own; they are
// TColor values and go through ToQt before Qt may use them.
constexpr TColor kSkyBlue = 0xF0CAA6;
constexpr TColor kMoneyGreen = 0xC0DCC0;
constexpr TColor kWhite = 0xFFFFFF;

// Styles are numbered from 0 up to and including kLastTwoColorStyle, hence the extra one; the
// style list needs an item for each, since its index is the style number.
constexpr int kStyleCount = kLastTwoColorStyle + 1;

// A whole number of millimetres from 0 to `upper`, with up and down buttons.
TsKdDecimalSpinEdit *MmField(int upper, QWidget *owner, const char *name)
{
    auto *field = Named(new TsKdDecimalSpinEdit(owner), name);
    field->setDecimalPlaces(0);
    field->setIncrement(1);
    field->setRange(0, upper);
    return field;
}

// The line edit inside the spin box. The panel reads and writes the text there and not the spin
// box's value, because half-typed input such as "-" has to be seen as it stands.
QLineEdit *EditOf(const TsKdDecimalSpinEdit *field)
{
    return field->findChild<QLineEdit *>();
}

TColor FromQt(const QColor &color)
{
    return WinColor(color.rgb());
}

// QColor::fromRgb ignores any alpha in the number, so the result is opaque.
QColor ToQt(TColor color)
{
    return QColor::fromRgb(Color32(color));
}

TKDShape *MakeSwatch(QWidget *owner, const char *name)
{
    auto *swatch = Named(new TKDShape(owner), name);
    swatch->setFixedSize(46, 22);
    return swatch;
}

} // namespace

// Cleaning and range rules ------------------------------------------------------------------------------

QString TBackgroundPanel::CleanNumber(const QString &text)
{
    // A lone minus may be the start of a number being typed, so it is left alone here;
    // NumberFieldLeft turns it into "0" when the field is left.
    if (text == u"-")
        return text;
    bool ok = false;
    // Either separator is understood: "-2,5" is read as -2.5 and becomes "0". Text that is no
    // number as a whole goes on to the filter below, so "12mm" becomes "12".
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    if (ok && value < 0)
        return QStringLiteral("0");
    QString kept;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.')
            kept.append(c);
    }
    // Never returns an empty string: an emptied field, or one with letters only, reads "0".
    return kept.isEmpty() ? QStringLiteral("0") : kept;
}

std::optional<int> TBackgroundPanel::RangeValue(const QString &text, int lower, int upper)
{
    // No value yet, as opposed to zero: CleanField then leaves the text as typed, while FieldValue
    // counts it as 0.
    if (text.isEmpty() || text == u"-")
        return std::nullopt;
    // The whole part: the digits up to the first separator.
    qsizetype end = 0;
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        ++end;
    // The fraction is cut off, not rounded: "2,7" stops at the comma and gives 2.
    while (end < text.size() && text[end].isDigit())
        ++end;
    bool ok = false;
    const qlonglong whole = text.left(end).toLongLong(&ok);
    // No digits before the separator, as in ",5", leaves nothing to convert, and the lower bound
    // is taken.
    if (!ok)
        return lower;
    if (whole < 0)
        return lower;
    return int(std::min<qlonglong>(whole, upper));
}

// Building ----------------------------------------------------------------------------------------------

TBackgroundPanel::TBackgroundPanel(QWidget *parent) : QWidget(parent)
{
    // The file dialog is kept in a replaceable function; an empty name means the user cancelled.
    // Without a caption for the filter the dialog gets an empty filter string.
    mOpenPictureDialog = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(
            owner, QString(), QString(),
            WindowText(u"Form1", u"dlgPictureFilter", u"Caption").value_or(QString()));
    };
    mProgramFolder = ProgramFolders::programFolder();
    mUserDataFolder = ProgramFolders::userDataFolder();
    // The order matters: Build makes the widgets the later calls reach into, and since it runs
    // before ConnectControls, the starting values it sets reach none of the panel's handlers.
    Build();
    setColorDialog(&TKDShape::SystemColorDialog);
    ConnectControls();
    AcDeacControls(bgSolid);
    SetBGPanelSize();
}

TBackgroundPanel::~TBackgroundPanel() = default;

// Gives the same dialog to all four swatches, replacing the one set before; it needs the swatches
// that Build creates.
void TBackgroundPanel::setColorDialog(const ColorDialog &dialog)
{
    for (TKDShape *swatch : {mShape1, mShape2, mShape3, mFrameCol})
        swatch->setColorDialog(dialog);
}

void TBackgroundPanel::Build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(Named(new QLabel(this), "lblDesignHeader"));

    // Each box made here has a QHBoxLayout, which the static_casts further down rely on.
    auto fillBox = [this](const char *name) {
        auto *box = Named(new QGroupBox(this), name);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(6, 4, 6, 4);
        return box;
    };
    auto tool = [](QWidget *owner, const char *name) {
        auto *button = Named(new QToolButton(owner), name);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    auto radio = [this](QWidget *owner, const char *name, TFillMode kind) {
        // mRadios is indexed by the fill mode itself. ConnectControls and AcDeacControls go
        // through all five entries without a null check, so every kind needs its radio here.
        mRadios[kind] = Named(new QRadioButton(owner), name);
        // The radios are checked by the panel alone, so a released radio decides the kind.
        mRadios[kind]->setAutoExclusive(false);
        return mRadios[kind];
    };

    mSolidBox = fillBox("pnlSolid");
    mSolidBox->layout()->addWidget(radio(mSolidBox, "vbSolid", bgSolid));
    mShape1 = MakeSwatch(mSolidBox, "Shape1");
    mPipetFill =
        Named(TEyedropper::MakeButton(mShape1, TEyedropper::BackgroundColor, mSolidBox), "sSpeedButton1");
    static_cast<QHBoxLayout *>(mSolidBox->layout())->addStretch();
    mSolidBox->layout()->addWidget(mShape1);
    mSolidBox->layout()->addWidget(mPipetFill);

    mTwoBox = Named(new QGroupBox(this), "pnlTwoColor");
    {
        auto *grid = new QGridLayout(mTwoBox);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->addWidget(radio(mTwoBox, "vbTwoColor", bgTwoColors), 0, 0);
        mShape2 = MakeSwatch(mTwoBox, "Shape2");
        mShape3 = MakeSwatch(mTwoBox, "Shape3");
        mShape2->setColor(ToQt(kSkyBlue));
        mShape3->setColor(ToQt(kMoneyGreen));
        auto *swatches = new QHBoxLayout;
        swatches->addStretch();
        swatches->addWidget(mShape2);
        swatches->addWidget(mShape3);
        grid->addLayout(swatches, 0, 1);
        mStyleLabel = Named(new QLabel(mTwoBox), "lblTwoKind");
        mStyle = Named(new QComboBox(mTwoBox), "vbTwoKind");
        // The captions come from the caption table by item index.
        for (int i = 0; i < kStyleCount; ++i)
            mStyle->addItem(QString());
        mStyle->setIconSize(QSize(32, 18));
        mStyleLabel->setBuddy(mStyle);
        grid->addWidget(mStyleLabel, 1, 0);
        grid->addWidget(mStyle, 1, 1);
        grid->setColumnStretch(1, 1);
    }

    mTextureBox = fillBox("pnlTexture");
    mTextureBox->layout()->addWidget(radio(mTextureBox, "vbTexture", bgTexture));
    mSelTexture = tool(mTextureBox, "Seltexture");
    mReadyBox = fillBox("pnlReady");
    mReadyBox->layout()->addWidget(radio(mReadyBox, "vbReady", bgPictureIn));
    mSelPicture = tool(mReadyBox, "SelPict");
    mFileBox = fillBox("pnlFile");
    mFileBox->layout()->addWidget(radio(mFileBox, "vbFile", bgPicture));
    mSelUserImage = tool(mFileBox, "ButtonSelectUserImage");
    // These three arrays must keep the order of kPictureKinds (texture, ready picture, user's
    // file): AcDeacControls pairs buttons and kinds by index alone, so a swap would show the wrong
    // chooser.
    const std::array<QGroupBox *, 3> pictureBoxes = {mTextureBox, mReadyBox, mFileBox};
    const std::array<QToolButton *, 3> choosers = {mSelTexture, mSelPicture, mSelUserImage};
    constexpr std::array<const char *, 3> adjustNames = {"BtnTextureFonStg", "BtnPictureFonStg",
                                                         "BtnUserImageStg"};
    for (size_t i = 0; i < pictureBoxes.size(); ++i) {
        auto *row = static_cast<QHBoxLayout *>(pictureBoxes[i]->layout());
        row->addStretch();
        row->addWidget(choosers[i]);
        mAdjustButtons[i] = Named(new QToolButton(pictureBoxes[i]), adjustNames[i]);
        mAdjustButtons[i]->setText(QStringLiteral("\u263C"));
        row->addWidget(mAdjustButtons[i]);
    }

    mFrameBox = Named(new QGroupBox(this), "pnlFrame");
    {
        auto *box = new QVBoxLayout(mFrameBox);
        box->setContentsMargins(6, 4, 6, 4);
        mUseFrame = Named(new QCheckBox(mFrameBox), "UseFrame");
        box->addWidget(mUseFrame);
        // Everything about the frame except its check box sits in one widget, so SetBGPanelSize
        // can hide or show it with a single call.
        mFrameDetails = new QWidget(mFrameBox);
        auto *grid = new QGridLayout(mFrameDetails);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(Named(new QLabel(mFrameDetails), "lblFrameCol"), 0, 0);
        mFrameCol = MakeSwatch(mFrameDetails, "FrameCol");
        mPipetFrame = Named(TEyedropper::MakeButton(mFrameCol, TEyedropper::FrameColor, mFrameDetails),
                            "sSpeedButton4");
        auto *colorRow = new QHBoxLayout;
        colorRow->addWidget(mFrameCol);
        colorRow->addWidget(mPipetFrame);
        colorRow->addStretch();
        grid->addLayout(colorRow, 0, 1);
        auto *widthLabel = Named(new QLabel(mFrameDetails), "lblFrameWidth");
        grid->addWidget(widthLabel, 1, 0);
        mFrameWidth = MmField(kFrameWidthMax, mFrameDetails, "sEdit1");
        mFrameWidth->setValue(1);
        widthLabel->setBuddy(mFrameWidth);
        auto *widthRow = new QHBoxLayout;
        widthRow->addWidget(mFrameWidth);
        widthRow->addWidget(Named(new QLabel(mFrameDetails), "lblFrameWidthUnit"));
        widthRow->addStretch();
        grid->addLayout(widthRow, 1, 1);
        grid->setColumnStretch(1, 1);
        box->addWidget(mFrameDetails);
    }

    auto *marginRow = new QHBoxLayout;
    auto *marginLabel = Named(new QLabel(this), "lblMargin");
    mMargin = MmField(kMarginMax, this, "sEdit5");
    mMargin->setValue(3);
    marginLabel->setBuddy(mMargin);
    marginRow->addWidget(marginLabel);
    marginRow->addWidget(mMargin);
    marginRow->addWidget(Named(new QLabel(this), "lblMarginUnit"));
    marginRow->addStretch();

    for (QWidget *w :
         std::initializer_list<QWidget *>{mSolidBox, mTwoBox, mTextureBox, mReadyBox, mFileBox, mFrameBox})
        layout->addWidget(w);
    layout->addLayout(marginRow);
    layout->addStretch();

    mFrameTimer = new QTimer(this);
    mFrameTimer->setObjectName(QStringLiteral("tmrSetFrame"));
    // Single shot, and restarted by each edit: the write comes kTypingDelayMs after the last
    // keystroke, not after the first. The frame width and the margin share this timer.
    mFrameTimer->setSingleShot(true);
    mFrameTimer->setInterval(kTypingDelayMs);
    // Comes last because the icons need the list items and the colours of both swatches.
    RefreshStyleIcons();
}

void TBackgroundPanel::ConnectControls()
{
    for (TFillMode kind : {bgSolid, bgTwoColors, bgTexture, bgPictureIn, bgPicture}) {
        // Released, not toggled: only the user's choice writes; clicking the checked radio again keeps it.
        connect(mRadios[kind], &QRadioButton::clicked, this, [this, kind] { FillRadioReleased(kind); });
    }
    // Unlike the radios' clicked, this signal is also sent when code changes the index, so loading
    // has to block it.
    connect(mStyle, &QComboBox::currentIndexChanged, this, &TBackgroundPanel::StyleChanged);
    connect(mSelUserImage, &QToolButton::clicked, this, &TBackgroundPanel::SelectUserImage);
    connect(mSelTexture, &QToolButton::clicked, this, &TBackgroundPanel::SeltextureClick);
    connect(mSelPicture, &QToolButton::clicked, this, &TBackgroundPanel::SelPictClick);
    // A colour chosen in the dialog or with the eyedropper.
    const std::array<std::pair<TKDShape *, Swatch>, 4> swatches = {{{mShape1, Swatch::Fill},
                                                                    {mShape2, Swatch::First},
                                                                    {mShape3, Swatch::Second},
                                                                    {mFrameCol, Swatch::Frame}}};
    for (const auto &[shape, which] : swatches) {
        connect(shape, &TKDShape::colorChosen, this,
                [this, which](const QColor &color) { ChooseColor(which, color); });
        // Clicking a swatch ends a pick in progress.
        connect(shape, &TKDShape::pressed, this, [this] {
            // There may be no eyedropper for this panel, hence the test.
            if (TEyedropper *eyedropper = TEyedropper::Of(this))
                eyedropper->Stop();
        });
    }
    // clicked is not sent by setChecked, so the places that tick the box from code do not set off
    // a second write through FrameBoxReleased.
    connect(mUseFrame, &QCheckBox::clicked, this, &TBackgroundPanel::FrameBoxReleased);

    // Typing and the up and down buttons both change the text.
    connect(mFrameWidth, &TKdSpinEditBase::textChanged, this, &TBackgroundPanel::FrameWidthEdited);
    connect(mFrameWidth, &QAbstractSpinBox::editingFinished, this, [this] { NumberFieldLeft(mFrameWidth); });
    connect(mMargin, &TKdSpinEditBase::textChanged, this, &TBackgroundPanel::MarginEdited);
    connect(mMargin, &QAbstractSpinBox::editingFinished, this, [this] { NumberFieldLeft(mMargin); });
    connect(mFrameTimer, &QTimer::timeout, this, &TBackgroundPanel::FrameTimerFired);

    // All three buttons share one handler, which takes the picture kind from mKind; only the
    // button of the current kind is visible.
    for (QToolButton *button : mAdjustButtons)
        connect(button, &QToolButton::clicked, this, &TBackgroundPanel::BtnPictureFonStgClick);
}

// Moves the panel to another editor. With null the panel is only detached and the controls keep
// showing what they showed.
void TBackgroundPanel::setEditor(TCardEditor *editor)
{
    if (mEditor) {
        // Both sources are dropped, the editor and its document; otherwise a card no longer shown
        // here would go on reloading the panel.
        disconnect(mEditor, nullptr, this, nullptr);
        disconnect(&mEditor->Document(), nullptr, this, nullptr);
    }
    mEditor = editor;
    if (!mEditor)
        return;
    connect(mEditor, &TCardEditor::changed, this, &TBackgroundPanel::CardChanged);
    // A card opened or made anew replaces the sides.
    connect(&mEditor->Document(), &TCardDocument::sidesChanged, this, [this] {
        // What was typed belonged to the replaced sides. It must be dropped before the reload,
        // since a change of page in SetBCBackgroundPanel would otherwise flush it into the new
        // card.
        mFramePending = mMarginPending = false;
        mFrameTimer->stop();
        SetBCBackgroundPanel(mEditor->ShownPage());
    });
    SetBCBackgroundPanel(mEditor->ShownPage());
}

void TBackgroundPanel::CardChanged(const TCardChange &change)
{
    using What = TCardChange::What;
    switch (change.what) {
    case What::Card:
        // A history step restored the card: what was typed a moment ago is superseded.
        mFramePending = mMarginPending = false;
        mFrameTimer->stop();
        SetBCBackgroundPanel(mEditor->ShownPage());
        break;
    case What::Sides:
        SetBCBackgroundPanel(mEditor->ShownPage());
        break;
    case What::Background:
        // The panel's own writes are reported here too. Other pages do not matter, and while a
        // typed number waits for the timer the reload is skipped so as not to disturb the typing.
        if (change.page == mPage && !mFramePending && !mMarginPending)
            SetBCBackgroundPanel(mPage);
        break;
    default:
        break;
    }
}

// Model to panel ----------------------------------------------------------------------------------------

void TBackgroundPanel::SetBCBackgroundPanel(int page)
{
    if (!mEditor)
        return;
    // A negative page stands for the one the editor shows.
    if (page < 0)
        page = mEditor->ShownPage();
    TCardDocument &doc = mEditor->Document();
    // Without a second side, page 1 falls back to the first.
    if (page == 1 && !doc.Imagb())
        page = 0;
    // Must run before mPage changes: the flush writes to mPage, so a width typed for page 0 still
    // lands on page 0 when page 1 is about to be shown.
    if (page != mPage)
        FlushPending();
    mPage = page;
    const TPageBC *side = doc.Side(page == 1);
    if (!side)
        return;
    const TBCBackground &bg = side->Background();
    const TCardInfo &card = doc.Card(page == 1);

    // Two guards for the time of loading: mLoading stops the handlers and Write, and the blockers
    // silence every child widget, including those inside the spin boxes and the list. Both end
    // when the method returns, so early exits need no clean-up.
    const QScopedValueRollback loading(mLoading, true);
    std::vector<QSignalBlocker> blockers;
    for (QObject *control : findChildren<QWidget *>())
        blockers.emplace_back(control);

    // A fill mode outside the known range is shown as solid, which also keeps mKind a valid index
    // into mRadios.
    mKind = bg.FillMode >= bgSolid && bg.FillMode <= bgPicture ? bg.FillMode : bgSolid;
    mShape1->setColor(ToQt(bg.Color));
    // A side that never had two colours shows the swatches' own colours, ready to be chosen.
    const bool twoUnused = mKind != bgTwoColors && bg.Color1 == kWhite && bg.Color2 == kWhite;
    // The swatches are more than display: GetBCBackgroundPanel copies them whatever the kind, so
    // the next write stores these stand-by colours in the side's background as well.
    mShape2->setColor(ToQt(twoUnused ? kSkyBlue : bg.Color1));
    mShape3->setColor(ToQt(twoUnused ? kMoneyGreen : bg.Color2));
    mStyle->setCurrentIndex(std::clamp(bg.ColorFillStyle, 0, kLastTwoColorStyle));
    mUseFrame->setChecked(bg.Frame);
    mFrameCol->setColor(ToQt(bg.FrameColor));
    // A number still waiting for the timer is newer than the card's, so it stays in its field. A
    // value out of range is shown as the nearest bound.
    if (!mFramePending)
        ShowNumber(mFrameWidth, std::clamp(bg.FrameWidth, 0, kFrameWidthMax));
    // The margin shown is the card's Borders, rounded to whole millimetres, and not the
    // background's Margins; a write sets both to the same number.
    if (!mMarginPending)
        ShowNumber(mMargin, std::clamp(Units::RoundHalfEven(card.Borders), 0, kMarginMax));
    RefreshStyleIcons();
    AcDeacControls(mKind);
    SetBGPanelSize();
}

// Makes the controls match one fill kind: its radio checked and its details visible, those of the
// other kinds hidden. It leaves mKind and the card alone, so callers set mKind themselves before
// writing.
void TBackgroundPanel::AcDeacControls(TFillMode kind)
{
    for (int i = bgSolid; i <= bgPicture; ++i) {
        const QSignalBlocker blocker(mRadios[i]);
        // Auto-exclusion is off, so the other radios have to be unchecked here.
        mRadios[i]->setChecked(i == kind);
    }
    const bool solid = kind == bgSolid;
    const bool two = kind == bgTwoColors;
    mShape1->setVisible(solid);
    mPipetFill->setVisible(solid);
    mPipetFill->setEnabled(solid);
    mShape2->setVisible(two);
    mShape3->setVisible(two);
    mStyleLabel->setVisible(two);
    mStyle->setVisible(two);
    mStyle->setEnabled(two);
    const std::array<QToolButton *, 3> choosers = {mSelTexture, mSelPicture, mSelUserImage};
    for (size_t i = 0; i < kPictureKinds.size(); ++i) {
        const bool mine = kPictureKinds[i] == kind;
        choosers[i]->setVisible(mine);
        mAdjustButtons[i]->setVisible(mine);
        choosers[i]->setEnabled(mine);
        // The brightness buttons follow their chooser.
        mAdjustButtons[i]->setEnabled(mine);
    }
}

void TBackgroundPanel::SetBGPanelSize()
{
    mFrameDetails->setVisible(mUseFrame->isChecked());
}

// Puts a colour into its swatch without writing to the card. The two gradient colours also redraw
// the style icons, which are painted in them.
void TBackgroundPanel::ShowSwatch(Swatch swatch, const QColor &color)
{
    switch (swatch) {
    case Swatch::Fill:
        mShape1->setColor(color);
        break;
    case Swatch::Frame:
        mFrameCol->setColor(color);
        break;
    case Swatch::First:
        mShape2->setColor(color);
        RefreshStyleIcons();
        break;
    case Swatch::Second:
        mShape3->setColor(color);
        RefreshStyleIcons();
        break;
    }
}

void TBackgroundPanel::RefreshStyleIcons()
{
    // Each style drawn small in the two colours.
    const TColor c1 = FromQt(mShape2->color());
    const TColor c2 = FromQt(mShape3->color());
    for (int style = 0; style < kStyleCount; ++style) {
        QImage image(32, 18, QImage::Format_ARGB32_Premultiplied);
        const int split = SplitWidth(style, image.width());
        // A result of 0 or more marks a style with a hard edge: the icon is filled with the second
        // colour, then that many columns from the left get the first. With 16, columns 0 to 15
        // would be the first colour. The other styles are drawn by GradFull.
        if (split >= 0) {
            image.fill(QColor::fromRgb(Color32(c2)));
            // The painter is a temporary that ends with this statement, so it has let go of the
            // image before the pixmap is made from it.
            QPainter(&image).fillRect(0, 0, split, image.height(), QColor::fromRgb(Color32(c1)));
        } else {
            GradFull(image, style, c1, c2);
        }
        mStyle->setItemIcon(style, QIcon(QPixmap::fromImage(image)));
    }
}

// Panel to model ----------------------------------------------------------------------------------------

void TBackgroundPanel::GetBCBackgroundPanel(TCardInfo &card, TBCBackground &bg) const
{
    // Copies the panel into the card's record and the side's background, which hold many of the
    // same settings twice; both must be set together or they drift apart.
    bg.FillMode = mKind;
    card.BGType = mKind;
    switch (mKind) {
    case bgSolid:
        // BGColor1 depends on the kind: the solid colour here, the first of the two colours in the
        // next case. The picture kinds leave the card's colours as they were.
        card.BGColor1 = FromQt(mShape1->color());
        break;
    case bgTwoColors:
        card.BGColor1 = FromQt(mShape2->color());
        card.BGColor2 = FromQt(mShape3->color());
        break;
    case bgTexture:
        // The direction differs between the picture kinds: texture and user's file go from card to
        // background, the ready picture from background to card. An edit that picks a new picture
        // must therefore fill the side that is the source here.
        bg.PictureTexture = card.BGPictureTexture;
        break;
    case bgPictureIn:
        card.BGPictureTemplate = bg.PictureTemplate;
        break;
    case bgPicture:
        bg.PictureUser = card.BGPictureUser;
        break;
    }
    // All three colours are kept in the background whatever the kind, so going from solid to two
    // colours and back loses neither choice.
    bg.Color = FromQt(mShape1->color());
    bg.Color1 = FromQt(mShape2->color());
    bg.Color2 = FromQt(mShape3->color());
    // A list without a current item reports -1, which becomes style 0.
    bg.ColorFillStyle = std::clamp(mStyle->currentIndex(), 0, kLastTwoColorStyle);
    card.BGStyle = bg.ColorFillStyle;
    bg.Frame = mUseFrame->isChecked();
    bg.FrameColor = FromQt(mFrameCol->color());
    bg.FrameWidth = FieldValue(mFrameWidth, kFrameWidthMax);
    bg.Margins = FieldValue(mMargin, kMarginMax);
    card.Borders = bg.Margins;
    // The bleed has no control here; it is taken from the document's geometry, and without an
    // editor the old value stays.
    if (mEditor)
        bg.Beveel = mEditor->Document().Geometry().bleedMm;
    card.UseFrame = bg.Frame;
    card.FrameColor = bg.FrameColor;
    card.FrameSize = bg.FrameWidth;
}

// Tries the edit on copies and compares them with the card and background as they are. The edit
// runs again for the real change, so it must give the same result each time and touch nothing but
// its arguments.
bool TBackgroundPanel::WouldChange(const std::function<void(TCardInfo &, TBCBackground &)> &edit) const
{
    const TPageBC *side = mEditor ? mEditor->Document().Side(mPage == 1) : nullptr;
    if (!side)
        return false;
    TCardInfo card = mEditor->Document().Card(mPage == 1);
    TBCBackground bg = side->Background();
    edit(card, bg);
    return !(card == mEditor->Document().Card(mPage == 1) && bg == side->Background());
}

void TBackgroundPanel::Write(int part, const std::function<void(TCardInfo &, TBCBackground &)> &also)
{
    // The single way to the card for fill and frame changes. The part is handed on to the editor:
    // the fill handlers pass 0, the frame handlers 1.
    if (!mEditor || mLoading)
        return;
    const auto edit = [this, &also](TCardInfo &card, TBCBackground &bg) {
        // The extra edit comes first because GetBCBackgroundPanel copies from what it sets: a new
        // BGPictureTexture in the card reaches the background only in this order.
        if (also)
            also(card, bg);
        GetBCBackgroundPanel(card, bg);
    };
    // What changes nothing records nothing (a checked radio clicked again, a width typed as it was).
    if (WouldChange(edit))
        mEditor->ChangeBackground(mPage, part, edit);
}

// Change handlers ---------------------------------------------------------------------------------------

void TBackgroundPanel::FillRadioReleased(TFillMode kind)
{
    if (mLoading)
        return;
    // mKind must be set before Write, which takes the fill mode from it and not from the radios.
    mKind = kind;
    AcDeacControls(kind);
    Write(0);
}

void TBackgroundPanel::StyleChanged(int)
{
    if (mLoading)
        return;
    Write(0);
}

void TBackgroundPanel::SelectUserImage()
{
    if (mLoading || !mOpenPictureDialog)
        return;
    const QString name = mOpenPictureDialog(this);
    // Cancelled: the fill kind stays as it was, since nothing has been touched yet.
    if (name.isEmpty())
        return;
    mKind = bgPicture;
    AcDeacControls(mKind);
    Write(0, [name](TCardInfo &card, TBCBackground &) { card.BGPictureUser = name; });
}

void TBackgroundPanel::setFolders(const QString &programFolder, const QString &userDataFolder)
{
    mProgramFolder = programFolder;
    mUserDataFolder = userDataFolder;
}

void TBackgroundPanel::SeltextureClick()
{
    if (!mEditor || mLoading)
        return;
    // A number typed just before is written now, as an edit of its own, ahead of the gallery.
    FlushPending();
    TFmTextur gallery(mProgramFolder, window());
    // mRunDialog, when set, takes the place of the modal exec and must return a QDialog result.
    const int result = mRunDialog ? mRunDialog(gallery) : gallery.exec();
    const QString texture = gallery.Texture();
    // The kind changes only once a texture is really chosen; closing the gallery, or accepting it
    // without one, leaves panel and card untouched.
    if (result != QDialog::Accepted || texture.isEmpty())
        return;
    mKind = bgTexture;
    AcDeacControls(mKind);
    Write(0, [texture](TCardInfo &card, TBCBackground &) { card.BGPictureTexture = texture; });
}

void TBackgroundPanel::SelPictClick()
{
    if (!mEditor || mLoading)
        return;
    FlushPending();
    TFormBGImages gallery(mProgramFolder, mUserDataFolder, window());
    const int result = mRunDialog ? mRunDialog(gallery) : gallery.exec();
    const QString picture = gallery.FinalImage();
    if (result != QDialog::Accepted || picture.isEmpty())
        return;
    mKind = bgPictureIn;
    AcDeacControls(mKind);
    Write(0, [picture](TCardInfo &card, TBCBackground &bg) {
        // For this kind GetBCBackgroundPanel copies from background to card, so setting the card
        // alone would be overwritten with the old picture.
        card.BGPictureTemplate = picture;
        bg.PictureTemplate = picture;
    });
}

void TBackgroundPanel::FrameBoxReleased()
{
    if (mLoading)
        return;
    // The box already has its new state here. The default width must be in the field before Write
    // reads it. Unticking only hides the width and colour, which are kept for the next time.
    if (mUseFrame->isChecked())
        FrameSwitchedOn();
    SetBGPanelSize();
    Write(1);
}

void TBackgroundPanel::FrameSwitchedOn()
{
    // A card that never had a frame has no width: a frame one pixel thin is not what anyone ticks for.
    if (FieldValue(mFrameWidth, kFrameWidthMax) == 0)
        ShowNumber(mFrameWidth, kFrameWidthDefault);
}

void TBackgroundPanel::FrameWidthEdited()
{
    // CleanField changes the text again and so comes back here; mWritingField ends that second
    // call at once.
    if (mLoading || mWritingField)
        return;
    CleanField(mFrameWidth, kFrameWidthMax);
    // Typing a width means a frame is wanted, so the box is ticked along with it.
    if (!mUseFrame->isChecked()) {
        mUseFrame->setChecked(true);
        SetBGPanelSize();
    }
    // While the editor reports HistoryLoad the new text is not the user's and must not be written
    // back. The timer still runs, but finds nothing pending.
    if (!mEditor || !mEditor->HistoryLoad())
        mFramePending = true;
    mFrameTimer->start();
}

void TBackgroundPanel::MarginEdited()
{
    if (mLoading || mWritingField)
        return;
    CleanField(mMargin, kMarginMax);
    if (!mEditor || !mEditor->HistoryLoad())
        mMarginPending = true;
    mFrameTimer->start();
}

// Corrects the field while it is being typed in: "2,7" turns into "2", "-5" into "0", and a number
// above the upper bound into that bound. Only a lone "-" has no value yet and stays.
void TBackgroundPanel::CleanField(TsKdDecimalSpinEdit *field, int upper)
{
    const QString cleaned = CleanNumber(EditOf(field)->text());
    const auto value = RangeValue(cleaned, 0, upper);
    ShowText(field, value ? QString::number(*value) : cleaned);
}

void TBackgroundPanel::NumberFieldLeft(TsKdDecimalSpinEdit *field)
{
    const QString cleaned = CleanNumber(EditOf(field)->text());
    // Needs no write of its own: FieldValue already counted the lone "-" as 0.
    ShowText(field, cleaned == u"-" ? QStringLiteral("0") : cleaned);
}

void TBackgroundPanel::ShowText(TsKdDecimalSpinEdit *field, const QString &text)
{
    QLineEdit *edit = EditOf(field);
    // Setting the same text again would still move the cursor to the end, which is felt when
    // typing in the middle of a number.
    if (edit->text() == text)
        return;
    const QScopedValueRollback writing(mWritingField, true);
    edit->setText(text);
}

void TBackgroundPanel::ShowNumber(TsKdDecimalSpinEdit *field, int value)
{
    ShowText(field, QString::number(value));
}

int TBackgroundPanel::FieldValue(const TsKdDecimalSpinEdit *field, int upper)
{
    // Reads the text as it stands, so the result is right even before the field has been cleaned;
    // the range is always 0 to the upper bound.
    return RangeValue(CleanNumber(EditOf(field)->text()), 0, upper).value_or(0);
}

void TBackgroundPanel::FrameTimerFired()
{
    if (!mEditor)
        return;
    if (mFramePending) {
        // Cleared before the write, so that a change reported back during it is not ignored by
        // CardChanged on account of this very number.
        mFramePending = false;
        Write(1);
    }
    if (mMarginPending) {
        mMarginPending = false;
        const auto edit = [this](TCardInfo &card, TBCBackground &bg) { GetBCBackgroundPanel(card, bg); };
        // The margin has its own call in the editor and so does not go through Write; the two
        // checks Write makes are repeated here.
        if (!mLoading && WouldChange(edit))
            mEditor->ChangeMargin(mPage, edit);
    }
}

void TBackgroundPanel::FlushPending()
{
    // A running timer is the sign that something was typed. Stopping it first keeps the same edit
    // from being handled a second time.
    if (!mFrameTimer->isActive())
        return;
    mFrameTimer->stop();
    FrameTimerFired();
}

void TBackgroundPanel::ChooseColor(Swatch swatch, const QColor &color)
{
    if (mLoading)
        return;
    // The swatch has to hold the colour before Write, which reads it from there.
    ShowSwatch(swatch, color);
    if (swatch == Swatch::Frame) {
        // Choosing a frame colour also switches the frame on, with the default width if the field
        // holds 0.
        if (!mUseFrame->isChecked()) {
            mUseFrame->setChecked(true);
            FrameSwitchedOn();
            SetBGPanelSize();
        }
        Write(1);
        return;
    }
    // A colour brings its fill kind with it: picking the first or second colour while a texture is
    // shown switches the side to two colours.
    const TFillMode kind = swatch == Swatch::Fill ? bgSolid : bgTwoColors;
    if (mKind != kind) {
        mKind = kind;
        AcDeacControls(kind);
    }
    Write(0);
}

// Brightness and contrast -----------------------------------------------------------------------------

void TBackgroundPanel::BtnPictureFonStgClick()
{
    if (!mEditor || mLoading || PictureIndex(mKind) < 0)
        return;
    // The dialog works on the editor's card, so typed numbers have to be in it first.
    FlushPending();
    TFormContrast dialog(*mEditor, mPage, nullptr, window());
    const int result = mRunDialog ? mRunDialog(dialog) : dialog.exec();
    // Every result but Accepted counts as cancelling, closing the window included, so the dialog
    // always gets exactly one of the two calls before it is destroyed.
    if (result == QDialog::Accepted)
        dialog.Apply();
    else
        dialog.Cancel();
}

} // namespace vellumo
