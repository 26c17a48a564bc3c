// SPDX-License-Identifier: GPL-3.0-or-later
// Picture tools: the crop window and the logo catalogue.
#include "app/mainwindow_p.h"

#include "card/picturelayer.h"
#include "base/programfolders.h"
#include "dialogs/cropla.h"
#include "dialogs/gallery.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"

namespace vellumo {

void MainWindow::sSpeedButton15Click(TPicturesLayer *layer)
{
    if (!layer)
        return;
    const QImage source = layer->Bitmap().isNull() ? QImage() : mEditor->UncroppedPicture(layer);
    if (source.isNull()) {
        Tell(Tr(TCaption::MSG_NO_IMAGE));
        return;
    }
    TCropLa crop(source, this);
    if (mRunDialog(crop) != QDialog::Accepted)
        return;
    mEditor->CropPicture(layer, crop.CropRect());
}

bool MainWindow::PictureFromCatalogue()
{
    TVisLogos catalogue(ProgramFolders::programFolder(), this);
    if (mRunDialog(catalogue) != QDialog::Accepted || catalogue.Image().isEmpty())
        return false;
    const TCardEditor::AddResult added =
        mEditor->AddCataloguePicture(ShownPage(), catalogue.CatGroup(), catalogue.Image());
    Added(added);
    return bool(added);
}

} // namespace vellumo
