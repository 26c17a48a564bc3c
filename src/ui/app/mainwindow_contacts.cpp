// SPDX-License-Identifier: GPL-3.0-or-later
// The contact panel and the "Цвета и шрифты" command of the "Дизайн" menu.
#include "app/mainwindow_p.h"

#include "card/pagebc.h"
#include "design/designdialog.h"
#include "editing/carddesign.h"
#include "editor/sideview.h"
#include "panels/backgroundpanel.h"
#include "panels/contactpanel.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QTabWidget>

namespace vellumo {

QWidget *MainWindow::BuildContactPanel(QWidget *sides)
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("sideArea"));
    // The panel follows the sides: under them for a landscape card, left of them for a portrait one.
    auto *layout = new QBoxLayout(QBoxLayout::TopToBottom, area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sides, 1);
    mContactPanel = new TContactPanel(area);
    layout->addWidget(mContactPanel, 0);
    mContactPanel->setEditor(mEditor);
    mContactPanel->setValues(TContactPanel::SampleValues());
    connect(mContactPanel, &TContactPanel::contactEntered, this, &MainWindow::ContactEntered);
    connect(mContactPanel, &TContactPanel::boxReleased, this, [this] { DeselectAll(); });
    const auto place = [this] {
        const CardGeometry &geometry = mDoc->Geometry();
        mContactPanel->SetPanelPosition(geometry.widthMm < geometry.heightMm, mRightPanel->width());
    };
    connect(mDoc, &TCardDocument::geometryChanged, this, place);
    mContactPanel->SetPanelPosition(false, 0);
    return area;
}

void MainWindow::ContactEntered(int tag)
{
    TSideView *view = ShownView();
    TBitmapLayer *layer = view->Side() ? view->Side()->Layers().FindByTag(tag) : nullptr;
    // A hidden text is not selected: there is nothing to see of it.
    view->SetSelection(layer && layer->Visible() ? layer : nullptr);
}

void MainWindow::DesignColorsClick()
{
    DeselectAll();
    TMasterForm form(this);
    // The dialog starts from what the shown side has, so that changing one thing keeps the rest.
    form.StartFrom(CurrentDesignStyle(Document(), ShownPage()));
    form.setDialogRunner([this](QDialog &dialog) { return mRunDialog(dialog); });
    const bool applied = mRunDesignDialog ? mRunDesignDialog(form) : form.exec() == QDialog::Accepted;
    if (!applied)
        return;
    mEditor->ApplyDesign(ShownPage(), form.Choice());
    // The background tab shows what the side now has.
    mRightPanel->setCurrentIndex(mRightPanel->indexOf(mBackgroundPanel));
}

} // namespace vellumo
