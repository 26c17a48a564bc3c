// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/gridpanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellumo {

namespace {

template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Initial values are set before any signal is connected, so building the panel reports nothing.
TGridPanel::TGridPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *countRow = new QFormLayout;
    mCount = Named(new QSpinBox(this), "gridCount");
    // setOptions and setCount clamp to the same 1 to 50; a new range has to be changed in all
    // three places.
    mCount->setRange(1, 50);
    mCount->setValue(20);
    auto *countLabel = Named(new QLabel(this), "lblGridCount");
    // A shortcut letter in the label's caption moves the focus to the count.
    countLabel->setBuddy(mCount);
    countRow->addRow(countLabel, mCount);
    layout->addLayout(countRow);

    auto *hBox = Named(new QGroupBox(this), "grpGridHorizontal");
    auto *hLayout = new QVBoxLayout(hBox);
    mShowH = Named(new QCheckBox(hBox), "chkShowHorizontal");
    mSnapH = Named(new QCheckBox(hBox), "chkSnapHorizontal");
    mSnapTop = Named(new QRadioButton(hBox), "rbSnapTop");
    mSnapBottom = Named(new QRadioButton(hBox), "rbSnapBottom");
    // Radio buttons are exclusive within their parent. Each group box therefore holds its own
    // pair, and the horizontal edge is chosen independently of the vertical one.
    mSnapTop->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             mShowH, mSnapH, Named(new QLabel(hBox), "lblAlignHorizontal"), mSnapTop, mSnapBottom})
        hLayout->addWidget(w);

    auto *vBox = Named(new QGroupBox(this), "grpGridVertical");
    auto *vLayout = new QVBoxLayout(vBox);
    mShowV = Named(new QCheckBox(vBox), "chkShowVertical");
    mSnapV = Named(new QCheckBox(vBox), "chkSnapVertical");
    mSnapLeft = Named(new QRadioButton(vBox), "rbSnapLeft");
    mSnapRight = Named(new QRadioButton(vBox), "rbSnapRight");
    mSnapLeft->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             mShowV, mSnapV, Named(new QLabel(vBox), "lblAlignVertical"), mSnapLeft, mSnapRight})
        vLayout->addWidget(w);
    layout->addWidget(hBox);
    layout->addWidget(vBox);

    auto *onOff = new QHBoxLayout;
    auto *on = Named(new QToolButton(this), "btnGridOn");
    auto *off = Named(new QToolButton(this), "btnGridOff");
    connect(on, &QToolButton::clicked, this, [this] { SetAll(true); });
    connect(off, &QToolButton::clicked, this, [this] { SetAll(false); });
    onOff->addWidget(on);
    onOff->addWidget(off);
    layout->addLayout(onOff);
    layout->addStretch();

    for (QCheckBox *b : {mShowH, mSnapH, mShowV, mSnapV})
        connect(b, &QCheckBox::toggled, this, &TGridPanel::Changed);
    // Switching an edge toggles both buttons of the pair, so Changed can run twice for one click
    // and receivers must accept repeated options.
    for (QRadioButton *r : {mSnapTop, mSnapBottom, mSnapLeft, mSnapRight})
        connect(r, &QRadioButton::toggled, this, &TGridPanel::Changed);
    connect(mCount, &QSpinBox::valueChanged, this, &TGridPanel::Changed);
}

// Only the bottom and right buttons are read; top and left are simply their false values.
TGridOptions TGridPanel::Options() const
{
    TGridOptions options;
    options.count = mCount->value();
    options.showHorizontal = mShowH->isChecked();
    options.snapHorizontal = mSnapH->isChecked();
    options.showVertical = mShowV->isChecked();
    options.snapVertical = mSnapV->isChecked();
    options.snapBottom = mSnapBottom->isChecked();
    options.snapRight = mSnapRight->isChecked();
    return options;
}

void TGridPanel::setOptions(const TGridOptions &options)
{
    // The guard covers all setters, so half-filled options never go out. It puts back the earlier
    // flag value at the end, which keeps nested use working.
    const QScopedValueRollback guard(mGridLoad, true);
    // A count of 0 becomes 1 and a count of 80 becomes 50.
    mCount->setValue(std::clamp(options.count, 1, 50));
    mShowH->setChecked(options.showHorizontal);
    mSnapH->setChecked(options.snapHorizontal);
    mShowV->setChecked(options.showVertical);
    mSnapV->setChecked(options.snapVertical);
    (options.snapBottom ? mSnapBottom : mSnapTop)->setChecked(true);
    (options.snapRight ? mSnapRight : mSnapLeft)->setChecked(true);
}

int TGridPanel::Count() const
{
    return mCount->value();
}

void TGridPanel::setCount(int count)
{
    const QScopedValueRollback guard(mGridLoad, true);
    mCount->setValue(std::clamp(count, 1, 50));
}

void TGridPanel::SetAll(bool on)
{
    {
        // The guard silences the four single toggles. Its block has to end before Changed is
        // called, or that call would return without reporting. The count and the edge choices are
        // left as they are.
        const QScopedValueRollback guard(mGridLoad, true);
        for (QCheckBox *b : {mShowH, mSnapH, mShowV, mSnapV})
            b->setChecked(on);
    }
    // Receivers get the cleared options first and the request to drop the grid after them.
    Changed();
    if (!on)
        Q_EMIT gridOffRequested();
}

// The common slot of all inputs: it ignores which one changed and sends the complete options.
void TGridPanel::Changed()
{
    if (mGridLoad)
        return;
    Q_EMIT optionsChanged(Options());
}

} // namespace vellumo
