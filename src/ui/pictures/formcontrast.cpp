// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/formcontrast.h"

#include "common/busycursor.h"
#include "common/windowcaptions.h"
#include "base/appsettings.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "editing/cardeditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace vellumo {

namespace {

// Edits the brightness, contrast, saturation, transparency and flips of one side's background
// picture with a live preview. The constructor saves the current values; slider and flip signals
// then start a timer, whose timeout writes the edited values through WritePreview. The buttons
// only close the dialog: the caller must then call Apply, which writes through ChangeBackground,
// or Cancel, which writes the saved values back. Either one sets mFinished, after which nothing
// more is written to the background.
const QString kPreviewSetting = QStringLiteral("PreviewBCS");

// Points into bg, so a write through it changes the background itself. Null means the kind has no
// picture; callers use that as their test, and FlipOf covers the same kinds, so one check is
// enough for both.
TBCS *AdjustmentsOf(TBCBackground &bg, TFillMode kind)
{
    switch (kind) {
    case bgTexture:
        return &bg.BCSPictureTexture;
    case bgPictureIn:
        return &bg.BCSPictureTemplate;
    case bgPicture:
        return &bg.BCSPictureUser;
    default:
        return nullptr;
    }
}

bool *FlipOf(TBCBackground &bg, TFillMode kind, bool vertical)
{
    switch (kind) {
    case bgTexture:
        return vertical ? &bg.FlipPicTextureV : &bg.FlipPicTextureH;
    case bgPictureIn:
        return vertical ? &bg.FlipPicTemplateV : &bg.FlipPicTemplateH;
    case bgPicture:
        return vertical ? &bg.FlipPicUserV : &bg.FlipPicUserH;
    default:
        return nullptr;
    }
}

template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TFormContrast::TFormContrast(TCardEditor &editor, int page, AppSettings *settings, QWidget *parent)
    : QDialog(parent), mEditor(editor), mPage(page), mSettings(settings),
      mContext(std::make_unique<RenderContext>())
{
    setObjectName(QStringLiteral("FormContrast"));
    setModal(true);
    // After this block mSettings is never null; mOwnSettings only owns the fallback.
    if (!mSettings) {
        mOwnSettings = std::make_unique<AppSettings>();
        mSettings = mOwnSettings.get();
    }

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    constexpr std::array<std::pair<const char *, const char *>, 4> rows = {
        {{"lblBrightness", "tbBrightness"},
         {"lblContrast", "tbContrast"},
         {"lblSaturation", "tbSaturation"},
         {"lblTransparent", "tbTransparent"}}};
    // The index links rows, mSliders and mValues, and SliderMoved passes the sliders to TBCS in
    // the same order, so reordering one means reordering the others.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i);
        auto *label = Named(new QLabel(this), rows[i].first);
        mSliders[i] = Named(new QSlider(Qt::Horizontal, this), rows[i].second);
        mSliders[i]->setRange(0, 100);
        mSliders[i]->setValue(50);
        mSliders[i]->setPageStep(10);
        mSliders[i]->setMinimumWidth(240);
        label->setBuddy(mSliders[i]);
        mValues[i] = new QLabel(this);
        // Room for three digits keeps the columns still while the number changes.
        mValues[i]->setMinimumWidth(
            QFontMetrics(mValues[i]->font()).horizontalAdvance(QStringLiteral("100")));
        mValues[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(mSliders[i], row, 1);
        grid->addWidget(mValues[i], row, 2);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    mFlipH = Named(new QCheckBox(this), "cbFlipH");
    mFlipV = Named(new QCheckBox(this), "cbFlipV");
    mPreview = Named(new QCheckBox(this), "cbPreview");
    layout->addWidget(mFlipH);
    layout->addWidget(mFlipV);
    layout->addSpacing(6);
    layout->addWidget(mPreview);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    auto *reset = Named(new QPushButton(this), "btnReset");
    auto *apply = Named(new QPushButton(this), "btnApply");
    auto *cancel = Named(new QPushButton(this), "btnCancel");
    apply->setDefault(true);
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("tmrPreview"));
    mTimer->setSingleShot(true);
    mTimer->setInterval(kPreviewDelayMs);

    // The picture kind the side shows, with its values and flips as they are now.
    TCardDocument &doc = mEditor.Document();
    if (TPageBC *side = doc.Side(mPage == 1)) {
        const int type = doc.Card(mPage == 1).BGType;
        // A type outside bgSolid to bgPicture counts as bgSolid, for which AdjustmentsOf returns
        // null, so the dialog then writes nothing to the background.
        mKind = type >= bgSolid && type <= bgPicture ? TFillMode(type) : bgSolid;
        TBCBackground &bg = side->Background();
        if (const TBCS *bcs = AdjustmentsOf(bg, mKind)) {
            mOldBCS = *bcs;
            mOldFlipH = *FlipOf(bg, mKind, false);
            mOldFlipV = *FlipOf(bg, mKind, true);
        }
    }
    // mBCS takes the stored values unclamped. A stored 120 shows as 100 on its slider but stays
    // 120 in mBCS until a slider moves, when SliderMoved rereads all four.
    mBCS = mOldBCS;
    const std::array<int, 4> values = {mBCS.Brightness, mBCS.Contrast, mBCS.Saturation, mBCS.Transparent};
    for (size_t i = 0; i < values.size(); ++i)
        mSliders[i]->setValue(std::clamp(values[i], 0, 100));
    mFlipH->setChecked(mOldFlipH);
    mFlipV->setChecked(mOldFlipV);
    mPreview->setChecked(mSettings->readBool(kPreviewSetting, true));
    ShowValues();

    // Connected only after the start values are in place; earlier, the first setValue would run
    // SliderMoved and overwrite mBCS from sliders not yet filled.
    for (QSlider *slider : mSliders)
        connect(slider, &QSlider::valueChanged, this, &TFormContrast::SliderMoved);
    // The clicked signal reports the user's clicks but not setChecked, so code can set the flips
    // without starting a preview.
    connect(mFlipH, &QCheckBox::clicked, this, &TFormContrast::FlipClicked);
    connect(mFlipV, &QCheckBox::clicked, this, &TFormContrast::FlipClicked);
    connect(mPreview, &QCheckBox::toggled, this, &TFormContrast::PreviewToggled);
    connect(reset, &QPushButton::clicked, this, &TFormContrast::ResetClicked);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mTimer, &QTimer::timeout, this, &TFormContrast::TimerFired);

    ApplyWindowCaptions(this);
    // The first preview follows the opening too; with the values unchanged it only repaints.
    mTimer->start();
}

// Defined here because the unique_ptr members need the full types RenderContext and AppSettings,
// which the header only declares.
TFormContrast::~TFormContrast() = default;

bool TFormContrast::PreviewOn() const
{
    return mPreview->isChecked();
}

void TFormContrast::ShowValues()
{
    for (size_t i = 0; i < std::size(mSliders); ++i)
        mValues[i]->setNum(mSliders[i]->value());
}

void TFormContrast::SliderMoved()
{
    mBCS = TBCS{mSliders[0]->value(), mSliders[1]->value(), mSliders[2]->value(), mSliders[3]->value()};
    ShowValues();
    if (PreviewOn())
        mTimer->start();
}

// The edited flips have no member of their own; they are read from the boxes at the moment of
// writing.
void TFormContrast::FlipClicked()
{
    if (PreviewOn())
        mTimer->start();
}

void TFormContrast::PreviewToggled(bool on)
{
    if (on) {
        mTimer->start();
        return;
    }
    mTimer->stop();
    // The side shows the values it had; the flips stay as previewed.
    TPageBC *side = mEditor.Document().Side(mPage == 1);
    if (!side || !AdjustmentsOf(side->Background(), mKind))
        return;
    TBCBackground &bg = side->Background();
    // Called directly, since TimerFired does nothing once the box is off. mBCS keeps the edited
    // values, so switching the preview on again shows them.
    WritePreview(mOldBCS, *FlipOf(bg, mKind, false), *FlipOf(bg, mKind, true));
}

void TFormContrast::ResetClicked()
{
    for (QCheckBox *box : {mFlipH, mFlipV}) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    // The sliders are not blocked: each one that changes runs SliderMoved, which updates mBCS and,
    // with the preview on, starts the timer.
    for (QSlider *slider : mSliders)
        slider->setValue(50);
}

void TFormContrast::TimerFired()
{
    if (PreviewOn())
        WritePreview(mBCS, mFlipH->isChecked(), mFlipV->isChecked());
}

// Does nothing unless a preview is pending; stopping the timer first keeps the same change from
// being written twice.
void TFormContrast::FlushPreview()
{
    if (!mTimer->isActive())
        return;
    mTimer->stop();
    TimerFired();
}

void TFormContrast::WritePreview(const TBCS &bcs, bool flipH, bool flipV)
{
    TPageBC *side = mEditor.Document().Side(mPage == 1);
    // Whether AdjustmentsOf returns null depends on the kind alone, so this check also covers the
    // pointers dereferenced in the lambda below.
    if (mFinished || !side || !AdjustmentsOf(side->Background(), mKind))
        return;
    const TFillMode kind = mKind;
    mEditor.PreviewBackground(
        mPage,
        [&](TBCBackground &bg) {
            *AdjustmentsOf(bg, kind) = bcs;
            *FlipOf(bg, kind, false) = flipH;
            *FlipOf(bg, kind, true) = flipV;
        },
        mContext.get());
}

// Writes the edited values whether or not the preview is on, and without comparing them with the
// old ones. When the side shows no picture, only the preview setting is stored.
void TFormContrast::Apply()
{
    if (mFinished)
        return;
    mTimer->stop();
    StorePreviewSetting();
    TPageBC *side = mEditor.Document().Side(mPage == 1);
    if (side && AdjustmentsOf(side->Background(), mKind)) {
        const BusyCursor busy;
        const TFillMode kind = mKind;
        const TBCS bcs = mBCS;
        const bool flipH = mFlipH->isChecked();
        const bool flipV = mFlipV->isChecked();
        mEditor.ChangeBackground(mPage, 0, [&](TCardInfo &, TBCBackground &bg) {
            *AdjustmentsOf(bg, kind) = bcs;
            *FlipOf(bg, kind, false) = flipH;
            *FlipOf(bg, kind, true) = flipV;
        });
    }
    mFinished = true;
}

void TFormContrast::Cancel()
{
    if (mFinished)
        return;
    mTimer->stop();
    StorePreviewSetting();
    // Must come before mFinished is set, because WritePreview returns at once afterwards. It runs
    // even with the preview off, since flips previewed earlier may still be in the background.
    WritePreview(mOldBCS, mOldFlipH, mOldFlipV);
    mFinished = true;
}

// Called by both Apply and Cancel, so the choice of preview is kept even when the values are
// discarded.
void TFormContrast::StorePreviewSetting()
{
    mSettings->writeBool(kPreviewSetting, PreviewOn());
}

} // namespace vellumo
