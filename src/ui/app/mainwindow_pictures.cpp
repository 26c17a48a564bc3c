// SPDX-License-Identifier: GPL-3.0-or-later
// Picture tools: the crop window, the logo catalogue and the logo commands.
#include "app/mainwindow_p.h"

#include "common/windowcaptions.h"
#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/picturelayer.h"
#include "pictures/cropla.h"
#include "pictures/gallery.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"
#include "panels/backgroundpanel.h"
#include "panels/contactpanel.h"
#include "panels/objectpagebase.h"
#include "panels/objectpanel.h"
#include "panels/textpage.h"

#include <QFileDialog>
#include <QRadioButton>
#include <QSignalBlocker>

namespace vellumo {

// Shows the crop window for a layer's picture and hands the chosen rectangle to the editor. A null
// layer is ignored without a message, while a layer without a usable picture is reported.
void MainWindow::sSpeedButton15Click(TPicturesLayer *layer)
{
    if (!layer)
        return;
    // A layer with a null bitmap never reaches the editor. It gives the same null source as a
    // picture that can't be fetched, so one message covers both cases.
    const QImage source = layer->Bitmap().isNull() ? QImage() : mEditor->UncroppedPicture(layer);
    if (source.isNull()) {
        Tell(Tr(TCaption::MSG_NO_IMAGE));
        return;
    }
    // The window works on the uncropped picture, so a second crop can take back parts that an
    // earlier one cut away.
    TCropLa crop(source, this);
    if (mRunDialog(crop) != QDialog::Accepted)
        return;
    mEditor->CropPicture(layer, crop.CropRect());
}

bool MainWindow::PictureFromCatalogue()
{
    TVisLogos catalogue(ProgramFolders::programFolder(), this);
    // Accepting the window with no picture selected counts as leaving it: nothing is added.
    if (mRunDialog(catalogue) != QDialog::Accepted || catalogue.Image().isEmpty())
        return false;
    const TCardEditor::AddResult added =
        mEditor->AddCataloguePicture(ShownPage(), catalogue.CatGroup(), catalogue.Image());
    // The result goes to Added before it is turned into a bool, so a failed addition is passed on
    // too.
    Added(added);
    return bool(added);
}

// Unlike PictureFromCatalogue, this puts the chosen picture into an existing layer. The object
// pages are refreshed only after the editor has accepted the replacement.
bool MainWindow::N61Click(TPicturesLayer *layer)
{
    if (!layer)
        return false;
    TVisLogos catalogue(ProgramFolders::programFolder(), this);
    if (mRunDialog(catalogue) != QDialog::Accepted || catalogue.Image().isEmpty())
        return false;
    if (!mEditor->ReplacePicture(layer, catalogue.Image(), true, catalogue.CatGroup()))
        return false;
    // The picture page shows the new picture.
    for (TObjectPageBase *page : mObjectPanel->findChildren<TObjectPageBase *>())
        page->ShowLayer(layer);
    return true;
}

namespace {

// The order matters: the index picks the command in BuildLogoCommands, and ShowLogoType reads the
// same list with LogoType - 1, so LogoType 2 is "LogoFile".
const char *const kLogoRadios[3] = {"LogoNone", "LogoFile", "LogoCat"};

} // namespace

void MainWindow::BuildLogoCommands()
{
    // The catalogues of the background tab and the text page read the program folder and the user's
    // own lists, and are shown as every other window of the program.
    mBackgroundPanel->setFolders(ProgramFolders::programFolder(), UserDataFolder());
    if (TTextPage *page = mObjectPanel->TextPage())
        page->setDialogRunner([this](QDialog &dialog) { return mRunDialog(dialog); });
    // The file chooser is kept in a member, so LogoFromFile can work with another source of file
    // names. A cancelled dialog gives an empty name.
    mChooseLogoFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            WindowText(u"Form1", u"dlgPictureFilter", u"Caption").value_or(QString()));
    };
    if (!mContactPanel)
        return;
    for (int i = 0; i < 3; ++i) {
        auto *radio = mContactPanel->findChild<QRadioButton *>(QString::fromLatin1(kLogoRadios[i]));
        if (!radio)
            continue;
        radio->setEnabled(true);
        // clicked is emitted for a user's click but not for setChecked, so ShowLogoType can move
        // the mark without starting a command.
        connect(radio, &QRadioButton::clicked, this, [this, i] {
            if (i == 0)
                NoLogo();
            else if (i == 1)
                LogoFromFile();
            else
                LogoFromCatalogue();
        });
    }
}

void MainWindow::ShowLogoType()
{
    if (!mContactPanel)
        return;
    // Values outside 1 to 3 go to the nearest end: a LogoType of 0 marks "LogoNone", and 7 marks
    // "LogoCat".
    const int type = std::clamp(mDoc->Card(ShownPage() == 1).LogoType, 1, 3);
    if (auto *radio = mContactPanel->findChild<QRadioButton *>(QString::fromLatin1(kLogoRadios[type - 1]))) {
        const QSignalBlocker blocker(radio);
        radio->setChecked(true);
    }
}

bool MainWindow::LogoFromCatalogue()
{
    TVisLogos catalogue(ProgramFolders::programFolder(), this);
    const bool done = mRunDialog(catalogue) == QDialog::Accepted && !catalogue.Image().isEmpty()
                      && mEditor->LogoFromCatalogue(ShownPage(), catalogue.CatGroup(), catalogue.Image());
    // The click has already moved the radio mark. Reading the type back from the card returns the
    // mark to its former place when the window was left or the logo was not taken.
    ShowLogoType();
    return done;
}

bool MainWindow::LogoFromFile()
{
    const QString file = mChooseLogoFile ? mChooseLogoFile() : QString();
    const bool done = !file.isEmpty() && mEditor->LogoFromFile(ShownPage(), file);
    ShowLogoType();
    return done;
}

void MainWindow::NoLogo()
{
    DeselectAll();
    mEditor->NoLogo(ShownPage());
    ShowLogoType();
}

} // namespace vellumo
