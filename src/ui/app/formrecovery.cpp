// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/formrecovery.h"

#include "app/application.h"

#include "common/windowcaptions.h"
#include "i18n/captions.h"
#include "persist/projectio.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellumo {

// Offers autosaved cards for recovery, with a preview and the original path of the selected one.
// Row n of the list always stands for entry n of mAutosaves, the window's own copy, and the
// methods rely on that match when they turn the current row into a file. Selecting a row leads to
// ShowSelected; recovering stores the file name in Chosen and accepts; deleting removes the file,
// the entry and the row together. The window opens nothing itself: its owner reads Chosen after it
// closes.
TFormRecovery::TFormRecovery(const QList<TAutosaveInfo> &autosaves, QWidget *parent)
    : QDialog(parent), mAutosaves(autosaves), mList(new QListWidget(this)), mPreview(new QLabel(this)),
      mPath(new QLabel(this)), mRecover(new QPushButton(this)), mDelete(new QPushButton(this))
{
    setObjectName(QStringLiteral("FormRecovery"));
    auto *intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    mRecover->setObjectName(QStringLiteral("btnRecover"));
    mDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *later = new QPushButton(this);
    later->setObjectName(QStringLiteral("btnLater"));
    mRecover->setDefault(true);

    mPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    mPreview->setAlignment(Qt::AlignCenter);
    mPreview->setStyleSheet(QStringLiteral("background: #808080;"));
    mPath->setWordWrap(true);
    mPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mList->setMinimumWidth(320);

    const QLocale locale = TApplication::InterfaceLanguage();
    for (const TAutosaveInfo &autosave : std::as_const(mAutosaves)) {
        const QString name =
            autosave.projectName.isEmpty() ? Tr(TCaption::DEF_PROJ_NAME) : autosave.projectName;
        // Both values go in with one arg call, so a project name that itself contains "%2" is not
        // mistaken for the place of the date.
        mList->addItem(Tr(TCaption::CAPTION_RECOVERY_ITEM)
                           .arg(name, locale.toString(autosave.savedAt, QLocale::ShortFormat)));
    }

    auto *right = new QVBoxLayout;
    right->addWidget(mPreview);
    right->addWidget(mPath);
    right->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(mList, 1);
    middle->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mRecover);
    buttons->addWidget(mDelete);
    buttons->addWidget(later);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(mList, &QListWidget::currentRowChanged, this, &TFormRecovery::ShowSelected);
    connect(mList, &QListWidget::itemDoubleClicked, this, &TFormRecovery::RecoverClick);
    connect(mRecover, &QPushButton::clicked, this, &TFormRecovery::RecoverClick);
    connect(mDelete, &QPushButton::clicked, this, &TFormRecovery::DeleteClick);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    ApplyWindowCaptions(this);
    // The signals are connected by now, so choosing row 0 already updates the preview. An empty
    // list stays at -1 and emits nothing; the direct call below then disables the buttons.
    mList->setCurrentRow(mAutosaves.isEmpty() ? -1 : 0);
    ShowSelected();
}

void TFormRecovery::ShowSelected()
{
    const int row = mList->currentRow();
    mRecover->setEnabled(row >= 0);
    mDelete->setEnabled(row >= 0);
    // The upper bound matters during DeleteClick, where the entry is removed before its row: the
    // list can then report a row that mAutosaves no longer has.
    if (row < 0 || row >= mAutosaves.size()) {
        mPreview->clear();
        mPath->clear();
        return;
    }
    const TAutosaveInfo &autosave = mAutosaves.at(row);
    mPath->setText(autosave.projectPath.isEmpty()
                       ? Tr(TCaption::CAPTION_RECOVERY_NO_PATH)
                       : Tr(TCaption::CAPTION_RECOVERY_PATH).arg(QDir::toNativeSeparators(autosave.projectPath)));
    QImage face;
    // An autosave that cannot be drawn only loses its preview; its path stays shown and it can
    // still be recovered or deleted.
    if (DrawCard(autosave.fileName, &face, nullptr) && !face.isNull()) {
        // The picture is fitted into 292x192, which leaves at least 4 grey pixels on each side. A
        // 900x500 face becomes 292x162.
        mPreview->setPixmap(QPixmap::fromImage(face.scaled(mPreview->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));
    } else {
        mPreview->clear();
    }
}

void TFormRecovery::RecoverClick()
{
    const int row = mList->currentRow();
    if (row < 0 || row >= mAutosaves.size())
        return;
    // Stored before the window closes, so the owner finds it set as soon as it sees Accepted.
    Chosen = mAutosaves.at(row).fileName;
    accept();
}

void TFormRecovery::DeleteClick()
{
    const int row = mList->currentRow();
    if (row < 0 || row >= mAutosaves.size())
        return;
    QFile::remove(mAutosaves.at(row).fileName);
    mAutosaves.removeAt(row);
    // takeItem hands the item over to the caller, so it is deleted here. It may also move the
    // current row and so call ShowSelected in the middle of the change.
    delete mList->takeItem(row);
    if (mAutosaves.isEmpty()) {
        reject();
        return;
    }
    // The list has settled now, so this call shows the entry that really belongs to the current
    // row.
    ShowSelected();
}

} // namespace vellumo
