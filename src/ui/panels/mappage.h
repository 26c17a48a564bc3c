// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/objectpagebase.h"

class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;

namespace vellumo {

class TMapLayer;

// The map page of the object tab: a preview of the map on the card, its transparency, keeping its
// proportions, and the map editor for it.
class TMapPage : public TObjectPageBase
{
    Q_OBJECT

public:
    explicit TMapPage(QWidget *parent = nullptr);

    QSlider *TransparencyBar() const { return TrackBarMapTransparency; }
    QCheckBox *ProportionalBox() const { return CheckBoxMap_Proportional; }
    QLabel *Preview() const { return ImageMapPreview; }

Q_SIGNALS:
    // "Открыть редактор": the map editor for the map shown.
    void editorRequested(vellumo::TMapLayer *map);

protected:
    bool Accepts(const TBitmapLayer &layer) const override;
    void Load(TBitmapLayer &layer) override;

private:
    TMapLayer *Map() const;
    void CheckBoxMapProportionalClick();

    QLabel *ImageMapPreview;
    QSlider *TrackBarMapTransparency;
    QCheckBox *CheckBoxMap_Proportional;
    QToolButton *sSpeedButton5;
};

} // namespace vellumo
