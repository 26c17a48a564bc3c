// SPDX-License-Identifier: GPL-3.0-or-later
// The card sides: the side selector above the right-hand panel, creating, showing and deleting a side, and
// the card size in the status bar.
#include "app/mainwindow_p.h"

#include "card/pagebc.h"
#include "sides/reverseselect.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "panels/sideselector.h"

#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vellumo {

void MainWindow::BuildSidePanel()
{
    // The selector sits above the tabs of the right-hand panel, in the splitter's place of the tabs.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("rightColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mSideSelector = new TSideSelector(column);
    layout->addWidget(mSideSelector);
    // The index is taken while the panel is still in the splitter. Replacing it there first keeps
    // the column in the same position, and the layout then takes the panel over.
    if (auto *splitter = qobject_cast<QSplitter *>(mRightPanel->parentWidget())) {
        const int index = splitter->indexOf(mRightPanel);
        splitter->replaceWidget(index, column);
        // A factor of 0 leaves extra width to the splitter's widgets that have a larger one.
        splitter->setStretchFactor(index, 0);
    }
    layout->addWidget(mRightPanel, 1);
    // Taking a widget out of its parent hides it, so the panel has to be shown again.
    mRightPanel->setVisible(true);

    mSideSelector->setDocument(mDoc);
    connect(mSideSelector, &TSideSelector::createReverseRequested, this, &MainWindow::sSpeedButton9Click);
    connect(mSideSelector, &TSideSelector::showRequested, this, &MainWindow::ShowSide);
    connect(mSideSelector, &TSideSelector::deleteRequested, this, [this](int page) {
        if (page == 0)
            BCFaceCancelClick();
        else
            BCReverseCancelClick();
    });
    // A history step may have changed either side.
    connect(mEditor, &TCardEditor::changed, mSideSelector, [this](const TCardChange &change) {
        if (change.what == TCardChange::What::Card)
            mSideSelector->Refresh();
    });
    connect(mDoc, &TCardDocument::geometryChanged, mSideSelector, &TSideSelector::Refresh);

    // The card size follows the project name in the status bar.
    mStatusSize = new QLabel(this);
    mStatusSize->setObjectName(QStringLiteral("statusCardSize"));
    statusBar()->insertWidget(2, mStatusSize);
    connect(mDoc, &TCardDocument::geometryChanged, this, &MainWindow::UpdStatusInfo);
    connect(mDoc, &TCardDocument::sidesChanged, this, &MainWindow::UpdStatusInfo);
}

// Also called by RefreshStatus, so it has to do nothing while the label hasn't been built.
void MainWindow::UpdStatusInfo()
{
    if (mStatusSize)
        mStatusSize->setText(CardSizeStatus(mDoc->CardA().CardW, mDoc->CardA().CardH, mIsInch));
}

// Creates the reverse side from the user's choice in a dialog. A card that already has one is left
// as it is, and a cancelled dialog changes no side, though the grid is laid again either way.
void MainWindow::sSpeedButton9Click()
{
    if (mDoc->Imagb())
        return;
    DeselectAll();
    const TCardInfo &face = mDoc->CardA();
    // The dialog belongs to the window in front, which may be another one of the program, and to
    // the main window when none is active.
    TFormBCReverseSelect dialog(*Imaga(), face.CardW, face.CardH,
                                QApplication::activeWindow() ? QApplication::activeWindow() : this);
    if (dialog.exec() == QDialog::Accepted) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        mEditor->CreateReverseSide(dialog.Choice(), mContactValues);
        // The view is fitted only after the side exists.
        mReverseView->AdaptiveFit();
        QApplication::restoreOverrideCursor();
    }
    GridChanged();
}

// Switches the view to page 0, the front, or page 1, the reverse. Asking for the side already
// shown, or for a reverse that doesn't exist, does nothing. The record flag is passed on to the
// editor unchanged.
void MainWindow::ShowSide(int page, bool record)
{
    if (page == ShownPage() || (page == 1 && !mDoc->Imagb()))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The side being left keeps a thumbnail of how it was left.
    mSideSelector->SetBCSideButton(ShownPage());
    mEditor->SwitchSide(page, record);
    QApplication::restoreOverrideCursor();
}

namespace {

QMessageBox::StandardButton AskDelete(QWidget *owner, const MainWindow::Question &handler,
                                      const QString &text)
{
    // A handler, when set, answers in place of the message box, so no window is opened.
    if (handler)
        return handler(text);
    // No is the default button, so pressing Enter by habit deletes nothing.
    return QMessageBox::question(owner, Tr(TCaption::MSG_DEL_TITLE), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No);
}

} // namespace

// The front can be deleted only while there is a reverse, so a card never loses its last side
// through this command. On a one-sided card the question isn't even asked.
void MainWindow::BCFaceCancelClick()
{
    if (mDoc->Imagb() && AskDelete(this, mAskDeleteSide, Tr(TCaption::MSG_DEL_FRONT)) == QMessageBox::Yes) {
        mEditor->DeleteFace();
        mFaceView->AdaptiveFit();
    }
    GridChanged();
    RefreshStatus();
}

void MainWindow::BCReverseCancelClick()
{
    if (mDoc->Imagb() && AskDelete(this, mAskDeleteSide, Tr(TCaption::MSG_DEL_REVERSE)) == QMessageBox::Yes)
        mEditor->DeleteCardBack();
    // The grid and the status bar are refreshed whatever the answer was.
    GridChanged();
    RefreshStatus();
}

} // namespace vellumo
