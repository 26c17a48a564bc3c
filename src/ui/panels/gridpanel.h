// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/sideview.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace vellumo {

// The "Сетка" tab: the grid count, which lines are shown, which edges the magnets pull. It owns its
// choices; filling it from outside never reports a change.
class TGridPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TGridPanel(QWidget *parent = nullptr);

    TGridOptions Options() const;
    // Fills the panel (grid count clamped to 1..50) without reporting a change.
    void setOptions(const TGridOptions &options);
    int Count() const;
    void setCount(int count);

    // Grid on: every line shown and every magnet on; grid off: all four cleared. Reports one change.
    void SetAll(bool on);

Q_SIGNALS:
    // The user changed a choice, or switched the grid on or off.
    void optionsChanged(const TGridOptions &options);
    // The grid was switched off: the side drops its grid layer.
    void gridOffRequested();

private:
    void Changed();

    QSpinBox *mCount;
    QCheckBox *mShowH;
    QCheckBox *mSnapH;
    QCheckBox *mShowV;
    QCheckBox *mSnapV;
    QRadioButton *mSnapTop;
    QRadioButton *mSnapBottom;
    QRadioButton *mSnapLeft;
    QRadioButton *mSnapRight;
    // Set while the panel fills its own boxes: their handlers stay quiet.
    bool mGridLoad = false;
};

} // namespace vellumo
