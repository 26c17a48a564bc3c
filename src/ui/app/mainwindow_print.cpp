// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's print commands: the print window, the print layout saved to files, the full-screen
// preview.
#include "app/mainwindow_p.h"

#include "app/formrecentlyproj.h"
#include "common/windowcaptions.h"
#include "card/carddocument.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "print/fullpreview.h"
#include "print/printpreview.h"

#include <QApplication>
#include <QToolBar>
#include <QToolButton>

namespace vellumo {

void MainWindow::BuildPrintMenu(QMenu *file)
{
    auto open = [this](bool saveMode) {
        DeselectAll();
        if (!GoOnWithoutMissingPictures())
            return;
        const std::unique_ptr<AppSettings> settings = OpenSettings(mOptions);
        TPrintPreview window(Document(), this, settings.get(), UserDataFolder());
        window.chooseRecentProject = [this, &window] {
            TFormRecentlyProj form(Catalogue(), &window);
            return form.exec() == TFormRecentlyProj::ProjectChosen ? form.Path : QString();
        };
        if (saveMode) {
            QAction *item = findChild<QAction *>(QStringLiteral("actSavePrintLayout"));
            window.setSaveMode(item ? item->text().remove(QStringLiteral("...")) : QString());
        }
        const int result = window.exec();
        window.WriteSettings();
        // The card is resized to the card stock's cells from the resize dialog, as the user asked.
        if (result == TPrintPreview::ResizeRequested)
            sbResizeBCClick();
    };
    AddCommand(this, file, "actPrintCards", [open] { open(false); }, QKeySequence::Print);
    AddCommand(this, file, "actSavePrintLayout", [open] { open(true); });
}

// The tool bar's "Печать" opens the print window as the menu item does.
void MainWindow::AddPrintButton(QToolBar *tools)
{
    auto *button = new QToolButton(tools);
    button->setObjectName(QStringLiteral("sbPrint"));
    connect(button, &QToolButton::clicked, this, [this] {
        if (QAction *print = findChild<QAction *>(QStringLiteral("actPrintCards")))
            print->trigger();
    });
    tools->addWidget(button);
}

void MainWindow::BuildFullScreenCommand(QMenu *view)
{
    AddCommand(
        this, view, "actFullScreen",
        [this] {
            DeselectAll();
            TSideView *shown = ShownView();
            const TPageBC *side = shown && shown->IsReverse() && Imagb() ? Imagb() : Imaga();
            TFull full(*side, Geometry(), this);
            full.exec();
            DeselectAll();
        },
        QKeySequence(Qt::CTRL | Qt::Key_F));
}

} // namespace vellumo
