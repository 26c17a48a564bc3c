// SPDX-License-Identifier: GPL-3.0-or-later
// The "Дизайн" and "Объект" commands: adding, pinning, aligning and stacking objects.
#include "app/mainwindow_p.h"

#include "editor/sideview.h"
#include "i18n/captions.h"

#include <QAction>
#include <QMenu>

namespace vellumo {

// Turns the add, pin, align, duplicate and restack commands into calls on mEditor, for the page
// shown or the selected layer. Each command that makes a layer passes the editor's AddResult to
// Added, which reports a limit or selects the new layer in the view. Commands on an existing layer
// do nothing when none is selected.
void MainWindow::Added(const TCardEditor::AddResult &added)
{
    // When both flags are set, the one-map message wins.
    if (added.tooMany || added.oneMap) {
        Tell(Tr(added.oneMap ? TCaption::MSG_ONE_MAP_LAYER : TCaption::MSG_TO_MANY_LAYERS));
        return;
    }
    // A failure other than a limit ends without a message.
    if (!added)
        return;
    TSideView *view = ShownView();
    view->Deselect();
    view->SetSelection(added.layer);
}

void MainWindow::sbAddTextClick()
{
    TSideView *view = ShownView();
    // Here the old selection goes even if the editor then refuses the text; the shape commands
    // lose it only after a successful add.
    view->Deselect();
    Added(mEditor->AddText(ShownPage(), view->ViewportCentre()));
}

bool MainWindow::AddPictureFromFile(const QString &fileName)
{
    const TCardEditor::AddResult added = mEditor->AddPicture(ShownPage(), fileName);
    Added(added);
    return bool(added);
}

void MainWindow::sbAddRectClick()
{
    Added(mEditor->AddRectangle(ShownPage(), ShownView()->ViewportCentre()));
}

void MainWindow::sbAddOvalClick()
{
    Added(mEditor->AddOval(ShownPage(), ShownView()->ViewportCentre()));
}

void MainWindow::AddLineShape(int type)
{
    Added(mEditor->AddLine(ShownPage(), type));
}

void MainWindow::FixPositClick(TFixedPosition position)
{
    TSideView *view = ShownView();
    TBitmapLayer *layer = view->FSelection();
    if (!layer)
        return;
    mEditor->SetFixedPosition(layer, position);
    // Reselected so that the frame follows the object to its place.
    view->Deselect();
    view->SetSelection(layer);
}

void MainWindow::AlighObject(int vertical, int horizontal)
{
    TSideView *view = ShownView();
    TBitmapLayer *layer = view->FSelection();
    if (!layer)
        return;
    mEditor->Align(layer, vertical, horizontal);
    view->Deselect();
    view->SetSelection(layer);
}

void MainWindow::DuplicateSelection()
{
    if (TBitmapLayer *layer = FSelection())
        Added(mEditor->Duplicate(layer));
}

void MainWindow::RestackSelection(TCardEditor::Restack how)
{
    if (TBitmapLayer *layer = FSelection())
        mEditor->StackLayer(layer, how);
}

void MainWindow::ShowLayerMenu(QPoint globalPos)
{
    TBitmapLayer *layer = FSelection();
    if (!layer)
        return;
    // Whether a layer can move depends on its present place in the stack, so both actions are set
    // afresh before each popup.
    mRaiseAction->setEnabled(mEditor->CanRestack(layer, TCardEditor::Restack::Raise));
    mLowerAction->setEnabled(mEditor->CanRestack(layer, TCardEditor::Restack::Lower));
    mLayerMenu->popup(globalPos);
}

} // namespace vellumo
