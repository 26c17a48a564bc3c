// SPDX-License-Identifier: GPL-3.0-or-later
// The "Правка" commands: undo, redo, the return to the first step and deleting.
#include "app/mainwindow_p.h"

#include "editor/sideview.h"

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
    mEditor->Delete(layer);
}

} // namespace vellumo
