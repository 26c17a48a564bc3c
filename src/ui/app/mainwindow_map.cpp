// SPDX-License-Identifier: GPL-3.0-or-later
// The map editor: "Карта" of the "Дизайн" menu and a double click on the face's map.
#include "app/mainwindow_p.h"

#include "base/appsettings.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "editor/sideview.h"
#include "map/mapeditor.h"

namespace vellumo {

void MainWindow::OpenMapEditor(TMapLayer *layer)
{
    if (!layer)
        layer = dynamic_cast<TMapLayer *>(Imaga()->Layers().FindByTag(CardIds::kMap));
    const std::unique_ptr<AppSettings> settings = OpenSettings(mOptions);
    TFormMapEditor editor(settings.get(), this);
    if (layer)
        editor.OpenAt(layer->MapLocationX, layer->MapLocationY, layer->MapZoom);
    if (mRunDialog(editor) != QDialog::Accepted || editor.FinalBitmap().isNull())
        return;
    const TCardEditor::AddResult added = mEditor->AddOrReplaceMap(editor.FinalBitmap(), editor.Params());
    if (!added)
        return;
    // The map lies on the face; it is selected when the face is shown.
    if (ShownPage() == 0) {
        mFaceView->Deselect();
        mFaceView->SetSelection(added.layer);
    }
}

} // namespace vellumo
