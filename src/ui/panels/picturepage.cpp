// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/picturepage.h"

#include "card/picturelayer.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSlider>
#include <QToolButton>

namespace vellumo {

namespace {

// Builds the page for one selected picture, fills its controls from the layer and writes the
// user's changes back through the editor. Load copies the layer's state into the controls; each
// checkbox slot fetches the layer again through Picture(), gives up without a layer or an editor,
// and writes under the UpdateSelection guard so that one write cannot start another. Grey levels,
// flips and a replacement by file end with a fresh preview. Crop and catalogue requests change
// nothing here and leave as signals.
constexpr int kPreviewSize = 160;

// The box starts without text and belongs to the parent; it can be found by its object name.
QCheckBox *MakeBox(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TPicturePage::TPicturePage(QWidget *parent) : TObjectPageBase(parent)
{
    setObjectName(QStringLiteral("pagePicture"));
    auto *grid = new QGridLayout(this);
    int row = 0;

    mPreview = new QLabel(this);
    mPreview->setObjectName(QStringLiteral("imgPicturePreview"));
    mPreview->setFixedSize(kPreviewSize, kPreviewSize);
    mPreview->setAlignment(Qt::AlignCenter);
    mPreview->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(mPreview, row++, 0, 1, 2, Qt::AlignHCenter);

    GrayOpt = MakeBox(this, "GrayOpt");
    CheckBoxFlipHorizontal = MakeBox(this, "CheckBoxFlipHorizontal");
    CheckBoxFlipVertical = MakeBox(this, "CheckBoxFlipVertical");
    KeepAsp = MakeBox(this, "KeepAsp");
    for (QCheckBox *box : {GrayOpt, CheckBoxFlipHorizontal, CheckBoxFlipVertical, KeepAsp})
        grid->addWidget(box, row++, 0, 1, 2);

    auto *opacityLabel = new QLabel(this);
    opacityLabel->setObjectName(QStringLiteral("lblPicOpacity"));
    PicOpacityBar = MakeOpacityBar("PicOpacityBar");
    // row stays put for the label and moves on with the bar, so both share row 5, below the
    // preview in row 0 and the boxes in rows 1 to 4.
    grid->addWidget(opacityLabel, row, 0);
    grid->addWidget(PicOpacityBar, row++, 1);

    sSpeedButton16 = new QToolButton(this);
    sSpeedButton16->setObjectName(QStringLiteral("sSpeedButton16"));
    sSpeedButton16->setPopupMode(QToolButton::InstantPopup);
    sSpeedButton16->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *replace = new QMenu(sSpeedButton16);
    replace->setObjectName(QStringLiteral("mnuReplacePicture"));
    N61 = replace->addAction(QString());
    N61->setObjectName(QStringLiteral("N61"));
    connect(N61, &QAction::triggered, this, [this] {
        if (TPicturesLayer *picture = Picture())
            Q_EMIT catalogueRequested(picture);
    });
    N62 = replace->addAction(QString());
    N62->setObjectName(QStringLiteral("N62"));
    connect(N62, &QAction::triggered, this, [this] { N62Click(); });
    sSpeedButton16->setMenu(replace);
    sSpeedButton15 = new QToolButton(this);
    sSpeedButton15->setObjectName(QStringLiteral("sSpeedButton15"));
    sSpeedButton15->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(sSpeedButton15, &QToolButton::clicked, this, [this] {
        if (TPicturesLayer *picture = Picture())
            Q_EMIT cropRequested(picture);
    });
    grid->addWidget(sSpeedButton16, row, 0);
    grid->addWidget(sSpeedButton15, row++, 1);
    // row is 7 by now, one past the last widgets; giving this empty row the stretch keeps the
    // controls packed at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    // setChecked does not emit clicked, so Load can set the boxes without writing to the layer.
    connect(GrayOpt, &QCheckBox::clicked, this, &TPicturePage::GrayOptMouseUp);
    connect(CheckBoxFlipHorizontal, &QCheckBox::clicked, this, &TPicturePage::CheckBoxFlipHorizontalClick);
    connect(CheckBoxFlipVertical, &QCheckBox::clicked, this, &TPicturePage::CheckBoxFlipHorizontalClick);
    connect(KeepAsp, &QCheckBox::clicked, this, &TPicturePage::KeepAspMouseUp);

    // The filter caption is looked up each time the dialog opens, not once at construction.
    mChooseFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(),
            WindowText(u"Form1", u"dlgPictureFilter", u"Caption").value_or(QString()));
    };
}

bool TPicturePage::Accepts(const TBitmapLayer &layer) const
{
    // The map has its own page.
    return dynamic_cast<const TPicturesLayer *>(&layer) && !dynamic_cast<const TMapLayer *>(&layer);
}

// Null when Layer() gives nothing, another kind of layer or a map, so callers need just this one
// test.
TPicturesLayer *TPicturePage::Picture() const
{
    auto *picture = dynamic_cast<TPicturesLayer *>(Layer());
    return picture && Accepts(*picture) ? picture : nullptr;
}

void TPicturePage::Load(TBitmapLayer &layer)
{
    // Unchecked cast: the layer must already have passed Accepts.
    auto &picture = static_cast<TPicturesLayer &>(layer);
    GrayOpt->setChecked(picture.IsGrayscale);
    CheckBoxFlipHorizontal->setChecked(picture.IsFlipH);
    CheckBoxFlipVertical->setChecked(picture.IsFlipV);
    KeepAsp->setChecked(picture.AspectProp);
    PicOpacityBar->setValue(picture.MasterAlpha());
    ShowPreview(picture);
}

void TPicturePage::ShowPreview(const TPicturesLayer &picture)
{
    const QImage &bitmap = picture.Bitmap();
    if (bitmap.isNull()) {
        mPreview->clear();
        return;
    }
    // Fitted into 156 x 156, 4 pixels less than the label each way: an 800 x 400 bitmap becomes
    // 156 x 78, and a smaller one is enlarged.
    mPreview->setPixmap(QPixmap::fromImage(
        bitmap.scaled(mPreview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TPicturePage::GrayOptMouseUp()
{
    TPicturesLayer *picture = Picture();
    if (UpdateSelection || !picture || !Editor())
        return;
    const QScopedValueRollback guard(UpdateSelection, true);
    const bool grey = GrayOpt->isChecked();
    Editor()->ChangePicture(picture, [grey](TPicturesLayer &p) { p.IsGrayscale = grey; });
    ShowPreview(*picture);
}

void TPicturePage::CheckBoxFlipHorizontalClick()
{
    TPicturesLayer *picture = Picture();
    if (UpdateSelection || !picture || !Editor())
        return;
    const QScopedValueRollback guard(UpdateSelection, true);
    // The slot serves both boxes and cannot tell which was clicked, so it sends both flags in one
    // change: with horizontal already ticked, ticking vertical sends true and true.
    const bool h = CheckBoxFlipHorizontal->isChecked();
    const bool v = CheckBoxFlipVertical->isChecked();
    Editor()->ChangePicture(picture, [h, v](TPicturesLayer &p) {
        p.IsFlipH = h;
        p.IsFlipV = v;
    });
    ShowPreview(*picture);
}

void TPicturePage::KeepAspMouseUp()
{
    TPicturesLayer *picture = Picture();
    if (UpdateSelection || !picture || !Editor())
        return;
    const QScopedValueRollback guard(UpdateSelection, true);
    Editor()->SetKeepAspect(picture, KeepAsp->isChecked());
}

// True only once the file has replaced the picture; a cancelled dialog or a failed replacement
// leaves the controls as they were.
bool TPicturePage::N62Click()
{
    TPicturesLayer *picture = Picture();
    if (!picture || !Editor() || !mChooseFile)
        return false;
    const QString fileName = mChooseFile();
    if (fileName.isEmpty())
        return false;
    if (!Editor()->ReplacePicture(picture, fileName))
        return false;
    // Raised only after the dialog has closed and the picture is replaced, so that slots testing
    // UpdateSelection stay quiet while the controls are refilled.
    const QScopedValueRollback guard(UpdateSelection, true);
    Load(*picture);
    return true;
}

} // namespace vellumo
