// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/mappage.h"

#include "card/picturelayer.h"
#include "editing/cardeditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QSlider>
#include <QToolButton>

namespace vellumo {

namespace {

constexpr int kPreviewSize = 160;

} // namespace

TMapPage::TMapPage(QWidget *parent) : TObjectPageBase(parent)
{
    setObjectName(QStringLiteral("pageMap"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    ImageMapPreview = new QLabel(this);
    ImageMapPreview->setObjectName(QStringLiteral("ImageMapPreview"));
    ImageMapPreview->setFixedSize(kPreviewSize, kPreviewSize);
    ImageMapPreview->setAlignment(Qt::AlignCenter);
    ImageMapPreview->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(ImageMapPreview, row++, 0, 1, 2, Qt::AlignHCenter);

    CheckBoxMap_Proportional = new QCheckBox(this);
    CheckBoxMap_Proportional->setObjectName(QStringLiteral("CheckBoxMap_Proportional"));
    grid->addWidget(CheckBoxMap_Proportional, row++, 0, 1, 2);

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblMapTransparency"));
    // The bar follows the map's opacity while it moves; pressing and releasing it is one record.
    TrackBarMapTransparency = MakeOpacityBar("TrackBarMapTransparency");
    grid->addWidget(label, row, 0);
    grid->addWidget(TrackBarMapTransparency, row++, 1);

    sSpeedButton5 = new QToolButton(this);
    sSpeedButton5->setObjectName(QStringLiteral("sSpeedButton5"));
    sSpeedButton5->setToolButtonStyle(Qt::ToolButtonTextOnly);
    grid->addWidget(sSpeedButton5, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(CheckBoxMap_Proportional, &QCheckBox::clicked, this, &TMapPage::CheckBoxMapProportionalClick);
    connect(sSpeedButton5, &QToolButton::clicked, this, [this] {
        if (TMapLayer *map = Map())
            Q_EMIT editorRequested(map);
    });
}

bool TMapPage::Accepts(const TBitmapLayer &layer) const
{
    return dynamic_cast<const TMapLayer *>(&layer) != nullptr;
}

TMapLayer *TMapPage::Map() const
{
    return dynamic_cast<TMapLayer *>(Layer());
}

void TMapPage::Load(TBitmapLayer &layer)
{
    auto &map = static_cast<TMapLayer &>(layer);
    CheckBoxMap_Proportional->setChecked(map.AspectProp);
    TrackBarMapTransparency->setValue(map.MasterAlpha());
    const QImage &bitmap = map.Bitmap();
    if (bitmap.isNull()) {
        ImageMapPreview->clear();
        return;
    }
    ImageMapPreview->setPixmap(QPixmap::fromImage(
        bitmap.scaled(ImageMapPreview->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TMapPage::CheckBoxMapProportionalClick()
{
    TMapLayer *map = Map();
    if (UpdateSelection || !map || !Editor())
        return;
    const QScopedValueRollback guard(UpdateSelection, true);
    Editor()->SetKeepAspect(map, CheckBoxMap_Proportional->isChecked());
}

} // namespace vellumo
