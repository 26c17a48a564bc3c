// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/objectpagebase.h"

class QAbstractButton;
class QComboBox;
class QRadioButton;
class QSlider;

namespace vellumo {

class TKDShape;
class TsKdSpinEdit;

// The line page of the object tab: width, angle, colour, solid or dashed, dash length, arrows, arrow size
// and opacity of the selected line. Every write is one record of the line.
class TLinePage : public TObjectPageBase
{
    Q_OBJECT

public:
    explicit TLinePage(QWidget *parent = nullptr);

    // Writes the page into the selected line; nothing while the page is filling itself or already writing.
    void UpdateMyLine();

protected:
    bool Accepts(const TBitmapLayer &layer) const override;
    void Load(TBitmapLayer &layer) override;

private:
    void EnableDependents();

    TsKdSpinEdit *sEdit7;  // width
    TsKdSpinEdit *sEdit10; // angle
    TKDShape *Shape4;      // colour
    QAbstractButton *sSpeedButton2;
    QRadioButton *LineNorm;
    QRadioButton *LineDash;
    TsKdSpinEdit *sEdit8; // dash length
    QComboBox *ArrowKind;
    TsKdSpinEdit *sEdit9; // arrow size
    QSlider *LineOpacityBar;
};

} // namespace vellumo
