// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/savebctemplate.h"

#include "common/windowcaptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace vellumo {

namespace {

// A check box drawn by the style, checked or not: the toggle's icon shows its state.
QPixmap CheckPixmap(const QWidget *widget, bool checked)
{
    // The indicator's width serves for both sides, which makes the pixmap square.
    const int side = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    QPixmap pixmap(side, side);
    // A new pixmap has undefined content, so it is cleared before the style draws on it.
    pixmap.fill(Qt::transparent);
    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, side, side);
    // Rectangle and state are set after initFrom, which fills them from the whole widget; set
    // earlier, they would be overwritten.
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QPainter painter(&pixmap);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
    return pixmap;
}

} // namespace

// The images are read only inside the constructor, which leaves scaled copies in the labels, so
// the caller need not keep them afterwards.
TfrmSaveBCTemplate::TfrmSaveBCTemplate(const QImage &face, const QImage &reverse, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSaveBCTemplate"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    // One icon with an Off and an On picture serves both toggles. The button picks the picture for
    // its checked state, so no slot has to swap icons.
    QIcon icon;
    icon.addPixmap(CheckPixmap(this, false), QIcon::Normal, QIcon::Off);
    icon.addPixmap(CheckPixmap(this, true), QIcon::Normal, QIcon::On);
    auto *grid = new QGridLayout;
    const QImage *images[2] = {&face, &reverse};
    // Row 0 is the face and row 1 the reverse; Picture relies on the same index.
    for (int i = 0; i < 2; ++i) {
        auto *toggle = new QPushButton(this);
        toggle->setObjectName(i == 0 ? QStringLiteral("btnBCFaceOn") : QStringLiteral("btnBCReverseOn"));
        toggle->setCheckable(true);
        toggle->setChecked(false);
        toggle->setIcon(icon);
        toggle->setFlat(true);
        toggle->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
        (i == 0 ? mFaceOn : mReverseOn) = toggle;
        mPictures[i] = new QLabel(this);
        mPictures[i]->setObjectName(i == 0 ? QStringLiteral("BCFace") : QStringLiteral("BCReverse"));
        // The fixed size keeps both toggles aligned, even beside a side without a picture.
        mPictures[i]->setFixedSize(kPictureBox);
        mPictures[i]->setAlignment(Qt::AlignCenter);
        // Fitted without distortion: 1000 x 600 becomes 65 x 39. A null image is skipped and its
        // label stays empty.
        if (!images[i]->isNull())
            mPictures[i]->setPixmap(QPixmap::fromImage(
                images[i]->scaled(kPictureBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        grid->addWidget(mPictures[i], i, 0);
        grid->addWidget(toggle, i, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    mOk = new QPushButton(this);
    mOk->setObjectName(QStringLiteral("btnTurnPageOK"));
    mOk->setDefault(true);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("btnTurnPageCancel"));
    buttons->addWidget(mOk);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Accepting does not look at the toggles. The caller learns from KeepFace and KeepReverse what
    // was chosen, which may be neither side.
    connect(mOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    ApplyWindowCaptions(this);
}

bool TfrmSaveBCTemplate::KeepFace() const
{
    return mFaceOn->isChecked();
}

bool TfrmSaveBCTemplate::KeepReverse() const
{
    return mReverseOn->isChecked();
}

// Gives back the scaled picture from the label, not the image passed in; it is null for a side
// that had none.
QImage TfrmSaveBCTemplate::Picture(bool reverse) const
{
    return mPictures[reverse ? 1 : 0]->pixmap().toImage();
}

} // namespace vellumo
