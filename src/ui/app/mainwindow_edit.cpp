// SPDX-License-Identifier: GPL-3.0-or-later
// The "Правка" commands: undo, redo, the return to the first step and deleting.
#include "app/mainwindow_p.h"

#include "card/cardids.h"
#include "editor/sideview.h"
#include "i18n/captions.h"

#include <QApplication>

namespace vellumo {

void MainWindow::UndoClick()
{
    mEditor->Undo();
}

void MainWindow::RedoClick()
{
    mEditor->Redo();
}

void MainWindow::OriginalClick()
{
    mEditor->Original();
}

void MainWindow::DeleteSelection()
{
    TSideView *view = ShownView();
    TBitmapLayer *layer = view->FSelection();
    if (!layer)
        return;
    view->Deselect();
    // A contact-field text stays on the card, hidden, so that its field can be shown again.
    if (!mEditor->HideContactText(layer))
        mEditor->Delete(layer);
}

void MainWindow::N53Click()
{
    TBitmapLayer *layer = FSelection();
    if (!layer)
        return;
    const QString question =
        Tr(ContactFieldIndex(layer->Tag()) >= 0 ? TCaption::MSG_DEL_FIX_LAYER : TCaption::MSG_DEL_LAYER);
    QMessageBox::StandardButton answer = QMessageBox::No;
    if (mAskDeleteLayer) {
        answer = mAskDeleteLayer(question);
    } else {
        QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
        answer = QMessageBox::question(owner, owner->windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No);
    }
    if (answer == QMessageBox::Yes)
        DeleteSelection();
}

} // namespace vellumo
