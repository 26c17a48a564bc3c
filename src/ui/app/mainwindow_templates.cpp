// SPDX-License-Identifier: GPL-3.0-or-later
// Templates and new cards: the new-card wizard, the resize dialog, the template browser and own templates.
#include "app/mainwindow.h"

#include "app/mainwindow_p.h"
#include "base/appsettings.h"
#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "templates/cardsizebox.h"
#include "templates/newvis.h"
#include "templates/resizebc.h"
#include "templates/savebctemplate.h"
#include "templates/vistemps.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "panels/backgroundpanel.h"
#include "panels/contactpanel.h"
#include "persist/projectio.h"
#include "templates/cardkeywords.h"
#include "templates/owntemplates.h"
#include "templates/templatelibrary.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>

namespace vellumo {

namespace {

// Makes new cards from the wizard, applies templates from the browser, saves the card as an own
// template and resizes it. OpenNewCard either loads the wizard's composition or prepares a blank
// card and goes on to OpenTemplates, which can also be run alone on the open card. The dialogs run
// through mRunDialog, and mNewVis is kept between calls so that the resize command can pass its
// size preset on to it. After a change of size the face view needs its safe margin set and its
// scale fitted again.
const QString kUseObrez = QStringLiteral("UseObrez");
const QString kObrezVal = QStringLiteral("ObrezVal");

} // namespace

bool MainWindow::OpenNewCard()
{
    if (!mNewVis)
        mNewVis = new TNewVis(ProgramFolders::programFolder(), this);
    mNewVis->setSampleValues(TContactPanel::SampleValues());
    mNewVis->setMessageHandler([this](const QString &text) { Tell(text); });
    mNewVis->Restart(mIsInch);
    mRunDialog(*mNewVis);
    mIsInch = mNewVis->SizeBox().Inches();
    if (!mNewVis->LoadCard())
        return false;
    if (mNewVis->TemplatesChosen()) {
        // The new card of the wizard's size, bleed and contact values is made only when a template is
        // applied: leaving the browser keeps the open card and its history.
        const bool applied = OpenTemplates(mNewVis->Type() == TNewVis::TypeBadge ? 3 : 0, true);
        if (applied) {
            mDoc->ResetProject();
            mContactPanel->setPage(0);
        }
        RefreshTitle();
        RefreshStatus();
        return applied;
    }
    QStringList contactValues = mNewVis->ContactValues();
    if (contactValues.isEmpty())
        contactValues = mContactPanel->Values();
    else
        mContactPanel->setValues(contactValues);
    DeselectAll();
    const QString composition = mNewVis->CompositionFile();
    const bool loaded = QFileInfo(composition).isFile() && ReadCardFile(composition);
    if (!loaded)
        BlankCard();
    ShowPage(0);
    mDoc->setFaceKind(mNewVis->CardKind());
    // A composition shows the contact texts it was made with; a card built without one, those of its kind.
    if (!loaded)
        mEditor->SetVisKind(0);
    mEditor->UpdateVisData(0, contactValues);
    mContactPanel->setPage(0);
    // The composition takes the wizard's size and bleed, its objects scaled with it.
    mEditor->ResizeCard(mNewVis->SizeBox().WidthMm(), mNewVis->SizeBox().HeightMm(), mNewVis->CardBleed());
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->AdaptiveFit();
    mDoc->ResetProject();
    mRightPanel->setTabVisible(1, false);
    mRightPanel->setCurrentIndex(0);
    mEditor->NewHistory();
    RefreshTitle();
    RefreshStatus();
    return true;
}

bool MainWindow::OpenTemplates(int kindIndex, bool newCard)
{
    TCardKeywords keywords(ProgramFolders::programFolder(), UserDataFolder());
    TVisTemps browser(ProgramFolders::programFolder(), UserDataFolder(), &keywords, this);
    // The wizard names the kind; otherwise the open card's kind is shown, with the category of the last
    // template applied.
    const bool fromWizard = kindIndex >= 0;
    const int kind = fromWizard ? kindIndex : std::clamp(mDoc->Imaga().Kind() - 1, 0, 3);
    browser.setKind(kind);
    if (mTemplateCategory > 0 && mTemplateCategory < browser.CategoryCount())
        browser.ShowCategory(mTemplateCategory);
    browser.setQuestionHandler([this](const QString &text) { return mAsk(text) == QMessageBox::Yes; });
    browser.setMessageHandler([this](const QString &text) { Tell(text); });
    browser.setApplier([this, fromWizard, newCard, &browser](const QString &file) {
        // The kind chosen in the browser's list (0 to 3) is the card kind (1 to 4) of the sides filled.
        const int cardKind = browser.Kind() + 1;
        if (newCard && mNewVis) {
            QStringList values = mNewVis->ContactValues();
            if (values.isEmpty())
                values = mContactPanel->Values();
            DeselectAll();
            const QSizeF size(mNewVis->SizeBox().WidthMm(), mNewVis->SizeBox().HeightMm());
            if (!mEditor->NewCardFromTemplate(file, size, mNewVis->CardBleed(), cardKind, values, &mTempFiles))
                return false;
            mContactPanel->setValues(values);
            ShowPage(0);
            mRightPanel->setCurrentIndex(0);
            mBackgroundPanel->SetBCBackgroundPanel(0);
            return true;
        }
        // A template of the other orientation on a two-sided card turns both sides, after a question.
        if (!fromWizard && mDoc->BCReverseCreated()) {
            const QSizeF size = TemplateLibrary::TemplateSize(file);
            const double w = mDoc->CardA().CardW;
            const double h = mDoc->CardA().CardH;
            const bool otherSize = size.width() != w || size.height() != h;
            const bool turns = (size.width() <= size.height() && w >= h) || (size.width() >= size.height() && w <= h);
            if (otherSize && turns) {
                if (mAsk(Tr(TCaption::MSG_CHANGE_ORIENT_ALL_SIDE)) != QMessageBox::Yes)
                    return false;
                if (!mEditor->ApplyTemplateBothSides(file, &mTempFiles, cardKind))
                    return false;
                mRightPanel->setCurrentIndex(0);
                mBackgroundPanel->SetBCBackgroundPanel(ShownPage());
                return true;
            }
        }
        if (!mEditor->ApplyTemplate(ShownPage(), file, &mTempFiles, cardKind))
            return false;
        mRightPanel->setCurrentIndex(0);
        mBackgroundPanel->SetBCBackgroundPanel(ShownPage());
        return true;
    });
    const bool applied = mRunDialog(browser) == QDialog::Accepted;
    if (applied)
        mTemplateCategory = browser.CategoryRow();
    if (applied) {
        mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
        mFaceView->AdaptiveFit();
        RefreshStatus();
    }
    return applied;
}

void MainWindow::N29Click()
{
    DeselectAll();
    bool face = true;
    bool reverse = true;
    if (mDoc->BCReverseCreated()) {
        TfrmSaveBCTemplate dialog(SidePreview(mDoc->Imaga(), mDoc->Geometry()),
                                  SidePreview(*mDoc->Imagb(), mDoc->Geometry()), this);
        if (mRunDialog(dialog) != QDialog::Accepted)
            return;
        face = dialog.KeepFace();
        reverse = dialog.KeepReverse();
        if (!face && !reverse)
            return;
    }
    const TSaveResult saved = OwnTemplates::Save(UserDataFolder(), *mDoc, face, reverse);
    if (!saved.written) {
        Tell(Tr(TCaption::MSG_TEMPLATE_SAVE_FAILED) +
             (saved.error.isEmpty() ? QString() : QStringLiteral("\n\n") + saved.error));
        return;
    }
    QMessageBox done(QMessageBox::Information, QApplication::applicationDisplayName(),
                     Tr(TCaption::MSG_TEMLATE_GOODSAVE), QMessageBox::Ok,
                     this);
    mRunDialog(done);
}

void MainWindow::sbResizeBCClick()
{
    DeselectAll();
    auto settings = OpenSettings(mOptions);
    // The bleed box shows the card's own bleed, which the dialog applies; a card without one is offered
    // the width used last.
    const int cardBleed = mDoc->Geometry().bleedMm;
    const bool useBleed = cardBleed > 0;
    const int bleed = cardBleed > 0 ? cardBleed : int(settings->readFloat(kObrezVal, 2));
    TfrmResizeBC dialog(*mEditor, mIsInch, useBleed, bleed, this);
    dialog.setMessageHandler([this](const QString &text, bool) { Tell(text); });
    const int result = mRunDialog(dialog);
    mIsInch = dialog.SizeBox().Inches();
    if (result == QDialog::Accepted)
        settings->writeBool(kUseObrez, dialog.SizeBox().UseBleed());
    settings->writeFloat(kObrezVal, dialog.SizeBox().BleedMm());
    if (mNewVis)
        mNewVis->SizeBox().setPreset(dialog.SizeBox().Preset());
    mFaceView->setSafeMarginPixels(mDoc->Geometry().safeMarginPixels);
    mFaceView->AdaptiveFit();
    RefreshStatus();
}

} // namespace vellumo
