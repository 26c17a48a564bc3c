// SPDX-License-Identifier: GPL-3.0-or-later
// The "Вид" commands' helpers: the grid on the side shown, the title and the status bar.
#include "app/mainwindow_p.h"

#include "card/cardids.h"
#include "card/pagebc.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "panels/gridpanel.h"
#include "panels/sideselector.h"

#include <QLabel>

namespace vellumo {

void MainWindow::GridChanged()
{
    // Laying the grid changes nothing of the card: the side thumbnails stay as they are.
    if (mSideSelector)
        mSideSelector->setGridLoad(true);
    ShownView()->setGridOptions(mGridPanel->Options());
    if (mSideSelector)
        mSideSelector->setGridLoad(false);
}

void MainWindow::RefreshTitle()
{
    setWindowTitle(CurrentProjName() + (ProjectModified() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - ") + kProductName);
}

void MainWindow::RefreshStatus()
{
    mStatusKind->setText(CardKindDefaultCaption(Imaga()->Kind()));
    mStatusProject->setText(CurrentProjName() +
                            (ProjectModified() ? Tr(TCaption::CAPTION_MODIFIED) : QString()));
    mStatusScale->setText(QStringLiteral("%1 %").arg(qRound(ShownView()->Scale() * 100)));
    UpdStatusInfo();
}

} // namespace vellumo
