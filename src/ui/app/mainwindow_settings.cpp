// SPDX-License-Identifier: GPL-3.0-or-later
// Settings, window themes, the start of the program and its end.
#include "app/mainwindow_p.h"

#include "app/skins.h"
#include "app/startform.h"
#include "help/helppages.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "i18n/captions.h"
#include "panels/contactpanel.h"
#include "panels/gridpanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTimer>

namespace vellumo {

// Skin 1 checks the first menu item and any other number the second, so an unknown stored value
// still leaves exactly one of the two checked.
void MainWindow::ApplySkin(int skin)
{
    mActiveSkin = skin;
    mSkinMetro->setChecked(skin == 1);
    mSkinDefault->setChecked(skin != 1);
    // A style that can't be created leaves the current one in use. The palette is set after the
    // style because a change of style can bring its own colours.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(SkinPalette(skin));
}

// Restores the window's size and state, the unit and the contact values. The contact panel must
// exist before this runs, and the values go to both the panel and the editor so that they agree.
void MainWindow::ReadSettings()
{
    auto settings = OpenSettings(mOptions);
    if (QScreen *screen = this->screen()) {
        const QSize s = screen->availableSize();
        // Three quarters of the free screen area, divided before multiplying: a width of 1366
        // gives 341 * 3 = 1023. This size is also the fallback when no width or height is stored.
        resize(s.width() / 4 * 3, s.height() / 4 * 3);
    }
    // 0 is a normal window, 1 a minimized one, and any other number or a missing value a maximized
    // one. resizeEvent writes the same numbers.
    const int state = settings->readInteger(kWindowState, 2);
    if (state == 0) {
        resize(settings->readInteger(kWindowWidth, width()), settings->readInteger(kWindowHeight, height()));
    } else if (state == 1) {
        setWindowState(Qt::WindowMinimized);
    } else {
        setWindowState(Qt::WindowMaximized);
    }
    mIsInch = settings->readBool(kIsInch, true);
    mContactValues.clear();
    // A field without a stored value starts with its sample value.
    const QStringList samples = TContactPanel::SampleValues();
    // Names and samples are paired by position. A name beyond the end of the samples falls back to
    // an empty string.
    for (int i = 0; i < kContactNames.size(); ++i)
        mContactValues.append(settings->readString(kContactNames[i], samples.value(i)));
    mContactPanel->setValues(mContactValues);
    // Files without contact values (templates, blank cards) take the fields' values.
    mEditor->UpdateVisData(0, mContactValues);
}

// Stores the contact values, the unit and the grid count. Window size and state are not written
// here, since resizeEvent stores them as they change.
void MainWindow::WriteSettings()
{
    auto settings = OpenSettings(mOptions);
    mContactValues = mContactPanel->Values();
    // The loop stops at the shorter list, so a name without a value keeps what was stored for it.
    for (int i = 0; i < kContactNames.size() && i < mContactValues.size(); ++i)
        settings->writeString(kContactNames[i], mContactValues[i]);
    settings->writeBool(kIsInch, mIsInch);
    settings->writeString(kGridVal, QString::number(mGridPanel->Count()));
}

// Show events also come when a hidden window returns; the flag lets only the first one run the
// start-up work.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (mFirstActive)
        FirstActivation();
}

void MainWindow::FirstActivation()
{
    // Cleared first, so that another show event during the steps below can't start them again.
    mFirstActive = false;
    ApplySkin(OpenSettings(mOptions)->readInteger(kActiveSkin, 1));
    ReadSettings();
    // The geometry is copied, changed and set back, so its other fields keep their values.
    CardGeometry geometry = mDoc->Geometry();
    geometry.widthMm = 90;
    geometry.heightMm = 50;
    mDoc->setGeometry(geometry);
    mDoc->ShowNoCard();
    // The start step runs once the window is on screen.
    QTimer::singleShot(0, this, &MainWindow::StartStep);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Size saving begins with the first activation after start-up. Until then resizeEvent stores
    // nothing, so the provisional size set by ReadSettings doesn't replace the user's.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !mFirstActive)
        mGeometrySaving = true;
}

void MainWindow::StartStep()
{
    // Without arguments this is an empty string, which the branches below treat as no file.
    PathLoad = mOptions.arguments.value(0);
    // The order sets the priority: a recovered card comes before a file named on the command line,
    // and that file before the start window. Recovery is not offered when the start window is
    // turned off.
    if (mOptions.showStartWindow && OfferRecovery()) {
        // The recovered card takes the place of the start window.
    } else if (!PathLoad.trimmed().isEmpty()) {
        // The blank card is made first, so a path that names no file still leaves a card to work
        // on.
        BlankCard();
        if (QFileInfo(PathLoad).isFile())
            LoadProj(PathLoad);
    } else if (mOptions.showStartWindow) {
        ShowStartForm();
    } else {
        BlankCard();
    }
    // ShowStartForm returns only after its window has closed, so this signal follows the user's
    // choice in every branch.
    Q_EMIT firstActivationDone();
}

void MainWindow::ShowStartForm()
{
    // The form lives on the stack and the handlers hold a reference to it, which stays valid
    // because exec doesn't return before the form closes. A handler whose command fails or is
    // cancelled doesn't accept the form, so the user can choose again.
    TStartForm form(this);
    connect(&form, &TStartForm::newCardRequested, this, [this, &form] {
        if (OpenNewCard())
            form.accept();
    });
    // A template on the blank business card; without a choice the window stays for another one.
    connect(&form, &TStartForm::templatesRequested, this, [this, &form] {
        LoadBlankCard();
        if (OpenTemplates()) {
            mDoc->ResetProject();
            mEditor->NewHistory();
            RefreshTitle();
            form.accept();
        }
    });
    connect(&form, &TStartForm::openRequested, this, [this, &form] {
        if (OpenProject())
            form.accept();
    });
    connect(&form, &TStartForm::recentRequested, this, [this, &form] {
        if (OpenRecentlyCard())
            form.accept();
    });
    connect(&form, &TStartForm::helpRequested, this, [this] { OpenHelpPage(THelpPage::Contents); });
    connect(&form, &TStartForm::tutorialRequested, this, [this] { OpenHelpPage(THelpPage::Tutorial); });
    form.exec();
    // However the window closed: when no card was opened, the blank business card.
    if (mEditor->History().StepCount() == 0)
        LoadBlankCard();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!mGeometrySaving)
        return;
    auto settings = OpenSettings(mOptions);
    const Qt::WindowStates s = windowState();
    // Minimized is tested first: a window that is both minimized and maximized is stored as 1.
    const int state = s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0;
    // Only a normal window stores its size, so the last normal size outlasts a maximized session.
    if (state == 0) {
        settings->writeInteger(kWindowWidth, width());
        settings->writeInteger(kWindowHeight, height());
    }
    settings->writeInteger(kWindowState, state);
}

// Cancel keeps the window open and leaves the autosaved data alone. On any other answer that data
// is discarded before the settings are written.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (MSGSave() == QMessageBox::Cancel) {
        event->ignore();
        return;
    }
    // Saved, or its changes given up: nothing is left to recover.
    if (mAutosaver)
        mAutosaver->Discard();
    hide();
    if (mSidePages->currentIndex() == 1)
        mSidePages->setCurrentIndex(0);
    WriteSettings();
    event->accept();
}

QString MainWindow::LayerCountReport() const
{
    auto counts = [](const TPageBC &side, int offset) {
        int text = 0, line = 0, image = 0, rect = 0, ellipse = 0;
        for (const auto &layer : side.Layers()) {
            // Taking off the side's offset brings the ids of the reverse side into the ranges of
            // the front, so one set of tests serves both. Each comparison adds 0 or 1.
            const int id = layer->Tag() - offset;
            // The report counts from the bottom of each allocation range, as the ids are given out.
            using namespace CardIds;
            text += id >= kContactFirst && id <= kFreeTextLast;
            line += id >= kLineFirst - 1 && id <= kLineLast;
            image += id >= kPictureFirst - 1 && id <= kPictureLast;
            rect += id >= kRectangleFirst - 1 && id <= kRectangleLast;
            ellipse += id >= kOvalFirst - 1 && id <= kOvalLast;
        }
        // The general count leaves out one layer of the side. A layer whose id lies in none of the
        // ranges is still part of it, so the kinds need not add up to the total.
        return QStringList{QStringLiteral("General Layers: %1").arg(side.Layers().Count() - 1),
                           QStringLiteral("Text: %1").arg(text),
                           QStringLiteral("Line: %1").arg(line),
                           QStringLiteral("Image: %1").arg(image),
                           QStringLiteral("Rectangle: %1").arg(rect),
                           QStringLiteral("Ellipse: %1").arg(ellipse)};
    };
    QStringList lines;
    lines << QStringLiteral("Card: %1x%2").arg(mDoc->CardA().CardW).arg(mDoc->CardA().CardH);
    lines << QStringLiteral("Front side:") << counts(mDoc->Imaga(), 0);
    if (const TPageBC *reverse = mDoc->Imagb())
        lines << QStringLiteral("Reverse side:") << counts(*reverse, CardIds::kReverseIdOffset);
    return lines.join(QLatin1Char('\n'));
}

} // namespace vellumo
