// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/resizebc.h"

#include "common/windowcaptions.h"
#include "card/carddocument.h"
#include "templates/cardsizebox.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace vellumo {

// Asks for a new size of the open card and applies it through the editor. The constructor takes
// the card's present size in whole millimetres, which serves both as the starting value and as the
// orientation Apply holds to. Apply checks the size, settles the orientation, passes size and
// bleed to ResizeCard and accepts only when that reports success; otherwise a message goes through
// Tell and the dialog stays open. The editor is held by reference and must outlive the dialog.
TfrmResizeBC::TfrmResizeBC(TCardEditor &editor, bool inches, bool useBleed, int bleedMm, QWidget *parent)
    : QDialog(parent), mEditor(editor)
{
    setObjectName(QStringLiteral("frmResizeBC"));
    setModal(true);
    const CardGeometry &geometry = editor.Document().Geometry();
    // Rounded to the nearest millimetre, as the box is given whole numbers: 85.6 becomes 86.
    mOldW = int(std::lround(geometry.widthMm));
    mOldH = int(std::lround(geometry.heightMm));

    auto *layout = new QVBoxLayout(this);
    mBox = new TCardSizeBox(this);
    mBox->setLimitOnLeave(false);
    layout->addWidget(mBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *apply = new QPushButton(this);
    apply->setObjectName(QStringLiteral("btnApply"));
    apply->setDefault(true);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mBox, &TCardSizeBox::moreAboutBleed, this, [this] { Tell(Tr(TCaption::MSG_OBREZ)); });

    mBox->setInches(inches);
    mBox->setSize(mOldW, mOldH);
    mBox->setBleed(bleedMm, useBleed);
    mBox->setPreset(CardSize::MatchPreset(QSize(mOldW, mOldH)));
    ApplyWindowCaptions(this);
    // The unit items are captioned now; the fields show the values in the chosen unit.
    mBox->setInches(inches);
}

void TfrmResizeBC::Tell(const QString &text, bool warning)
{
    if (mTell) {
        mTell(text, warning);
        return;
    }
    const QString title = QApplication::applicationDisplayName();
    if (warning)
        QMessageBox::warning(this, title, text);
    else
        QMessageBox::information(this, title, text);
}

bool TfrmResizeBC::Apply()
{
    int width = mBox->WidthMm();
    int height = mBox->HeightMm();
    if (!CardSize::SizeAcceptable(width, height, mBox->Inches())) {
        Tell(Tr(TCaption::MSG_ZEROSIZE));
        return false;
    }
    const bool custom = mBox->Preset() == TSizePreset::Pro;
    // Only a width below the height is portrait, so a square counts as landscape: a 50 x 50 card
    // refuses a typed 50 x 90.
    const bool cardPortrait = mOldW < mOldH;
    const bool newPortrait = width < height;
    if (newPortrait != cardPortrait) {
        if (custom) {
            // The parts are stored trimmed: the blanks between them are put back here.
            Tell(Tr(TCaption::MSG_NOT_CHANGE_ORIENT1).trimmed() + u' ' +
                 Tr(newPortrait ? TCaption::MSG_NOT_CHANGE_ORIENT2_V : TCaption::MSG_NOT_CHANGE_ORIENT2_H) +
                 u' ' + Tr(TCaption::MSG_NOT_CHANGE_ORIENT3).trimmed());
            return false;
        }
        // A preset is turned instead of refused: 90 x 50 chosen for a portrait card becomes 50 x
        // 90. The box is set as well, so it shows the size really applied.
        std::swap(width, height);
        mBox->setSize(width, height);
    }
    // "Выпуск под обрез" gives the card its bleed; without the tick the card has none.
    const int bleed = mBox->UseBleed() ? mBox->BleedMm() : 0;
    // On failure the dialog stays open with the entered values, so the user can try another size.
    if (mEditor.ResizeCard(width, height, bleed) != TCardEditor::kResizeDone) {
        Tell(Tr(TCaption::MSG_BIG_PIC_CANT_CREATE), true);
        return false;
    }
    accept();
    return true;
}

} // namespace vellumo
