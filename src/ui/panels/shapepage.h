// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panels/objectpagebase.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QRadioButton;
class QSlider;

namespace vellumo {

class TKDShape;
class TsKdSpinEdit;

// The shape page of the object tab, for ovals and rectangles: solid or gradient fill with its colours and
// style, the outline with its width and colour, rounded corners or the circle, and opacity. Every write is
// one record of the shape.
class TShapePage : public TObjectPageBase
{
    Q_OBJECT

public:
    explicit TShapePage(QWidget *parent = nullptr);

    // Writes the page into the selected oval or rectangle; nothing while the page is filling itself or
    // already writing.
    void UpdateMyShape();

    // Height of the gradient panel: 64 pixels with the gradient chosen, 35 otherwise.
    static constexpr int kGradientOpenHeight = 64;
    static constexpr int kGradientClosedHeight = 35;

protected:
    bool Accepts(const TBitmapLayer &layer) const override;
    void Load(TBitmapLayer &layer) override;

private:
    void ShowFillChoice();

    QRadioButton *ShapeSol;
    TKDShape *Shape5; // solid fill
    QAbstractButton *sSpeedButton3;
    QFrame *mGradientPanel;
    QRadioButton *ShapeGrad;
    TKDShape *Shape6; // gradient colour 1
    TKDShape *Shape7; // gradient colour 2
    QComboBox *GradStyleSh;
    QCheckBox *IsCont;
    TsKdSpinEdit *sEdit11; // outline width
    TKDShape *Shape8;      // outline colour
    QCheckBox *IsItRound;
    QCheckBox *IsItCirc;
    QSlider *ShapeOpacityBar;
};

} // namespace vellumo
