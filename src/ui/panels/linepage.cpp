// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/linepage.h"

#include "card/cardids.h"
#include "card/shapeslayer.h"
#include "editing/cardeditor.h"
#include "panels/colorswatch.h"
#include "panels/kdspinedit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>

namespace vellumo {

namespace {

// Builds the form for one line object and carries its properties both ways between the controls
// and the layer. Load copies the layer into the controls. UpdateMyLine goes the other way: it
// reads the whole form at once, compares it with the layer and passes a real difference to the
// editor's ChangeLayer. Both run with UpdateSelection set, so filling a control does not write the
// layer and a write does not refill the form. While the opacity bar moves, it writes through the
// base class instead.
TsKdSpinEdit *MakeSpin(QWidget *parent, const char *name, int minValue, int maxValue, int value)
{
    auto *edit = new TsKdSpinEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(minValue, maxValue);
    edit->setValue(value);
    return edit;
}

QLabel *MakeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The arrow kinds in the order of the list: none, right (at the tail), left (at the origin), both.
TArrows ArrowsOfIndex(int index)
{
    switch (index) {
    case 1:
        return akTail;
    case 2:
        return akOrigin;
    case 3:
        return TArrows(akOrigin) | akTail;
    // Index 0 lands here, and so does -1, which a combo box gives when nothing is chosen.
    default:
        return {};
    }
}

// The inverse of ArrowsOfIndex, so a change to the list order has to be made in both. The tail
// flag alone gives 1, and ArrowsOfIndex(1) gives the tail flag back; both flags give 3.
int IndexOfArrows(TArrows arrows)
{
    const bool origin = arrows.testFlag(akOrigin);
    const bool tail = arrows.testFlag(akTail);
    return origin && tail ? 3 : tail ? 1 : origin ? 2 : 0;
}

} // namespace

// Creates the controls row by row; the last widget of a row advances the counter. Starting values
// are set before the signals are connected, so building the form does not call UpdateMyLine.
TLinePage::TLinePage(QWidget *parent) : TObjectPageBase(parent)
{
    setObjectName(QStringLiteral("pageLine"));
    auto *grid = new QGridLayout(this);
    int row = 0;

    sEdit7 = MakeSpin(this, "sEdit7", 1, 100, 3);
    grid->addWidget(MakeLabel(this, "LineThick"), row, 0);
    grid->addWidget(sEdit7, row++, 1, 1, 2);

    sEdit10 = MakeSpin(this, "sEdit10", 0, 180, 0);
    sEdit10->setAddChar(QStringLiteral("\u00B0"));
    grid->addWidget(MakeLabel(this, "LineAng"), row, 0);
    grid->addWidget(sEdit10, row++, 1, 1, 2);

    Shape4 = new TKDShape(this);
    Shape4->setObjectName(QStringLiteral("Shape4"));
    Shape4->setColor(Qt::black);
    sSpeedButton2 = TEyedropper::MakeButton(Shape4, TEyedropper::LineColor, this);
    sSpeedButton2->setObjectName(QStringLiteral("sSpeedButton2"));
    grid->addWidget(MakeLabel(this, "lblLineColor"), row, 0);
    grid->addWidget(Shape4, row, 1);
    grid->addWidget(sSpeedButton2, row++, 2);

    LineNorm = new QRadioButton(this);
    LineNorm->setObjectName(QStringLiteral("LineNorm"));
    // The two radio buttons share this page as parent, which makes them exclusive in Qt without a
    // button group: checking one clears the other.
    LineNorm->setChecked(true);
    LineDash = new QRadioButton(this);
    LineDash->setObjectName(QStringLiteral("LineDash"));
    grid->addWidget(LineNorm, row, 0);
    grid->addWidget(LineDash, row++, 1, 1, 2);

    sEdit8 = MakeSpin(this, "sEdit8", 10, 200, 20);
    grid->addWidget(MakeLabel(this, "PunctWidth"), row, 0);
    grid->addWidget(sEdit8, row++, 1, 1, 2);

    ArrowKind = new QComboBox(this);
    ArrowKind->setObjectName(QStringLiteral("ArrowKind"));
    // Four entries, to match indices 0 to 3 of ArrowsOfIndex. Adding the first one makes index 0
    // current, so the page starts without arrows.
    for (int i = 0; i < 4; ++i)
        ArrowKind->addItem(QString());
    grid->addWidget(MakeLabel(this, "lblArrowKind"), row, 0);
    grid->addWidget(ArrowKind, row++, 1, 1, 2);

    sEdit9 = MakeSpin(this, "sEdit9", 30, 200, 30);
    grid->addWidget(MakeLabel(this, "ArrowLen"), row, 0);
    grid->addWidget(sEdit9, row++, 1, 1, 2);

    LineOpacityBar = MakeOpacityBar("LineOpacityBar");
    grid->addWidget(MakeLabel(this, "lblLineOpacity"), row, 0);
    grid->addWidget(LineOpacityBar, row++, 1, 1, 2);
    // The counter now stands one past the last used row (8, after rows 0 to 7), so this empty row
    // takes the spare height and the controls stay at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    // Width and angle write as they change; dash length and arrow size on Enter or when the up-down
    // button is let go.
    for (TsKdSpinEdit *edit : {sEdit7, sEdit10, sEdit8, sEdit9})
        BracketSteps(edit);
    for (TsKdSpinEdit *edit : {sEdit7, sEdit10}) {
        connect(edit, &TsKdSpinEdit::valueChanged, this, &TLinePage::UpdateMyLine);
        connect(edit, &TsKdSpinEdit::enterPressed, this, &TLinePage::UpdateMyLine);
    }
    // A number typed here waits for Enter, but UpdateMyLine reads every field, so a write started
    // by another control takes the typed number along if dashes or arrows are on.
    for (TsKdSpinEdit *edit : {sEdit8, sEdit9}) {
        connect(edit, &TsKdSpinEdit::enterPressed, this, &TLinePage::UpdateMyLine);
        connect(edit, &TsKdSpinEdit::stepReleased, this, &TLinePage::UpdateMyLine);
    }
    connect(Shape4, &TKDShape::colorChosen, this, &TLinePage::UpdateMyLine);
    for (QRadioButton *radio : {LineNorm, LineDash}) {
        // Qt emits clicked for a user's action and not for setChecked, so Load does not come
        // through here and has to call EnableDependents itself.
        connect(radio, &QRadioButton::clicked, this, [this] {
            EnableDependents();
            UpdateMyLine();
        });
    }
    connect(ArrowKind, &QComboBox::activated, this, [this] {
        EnableDependents();
        UpdateMyLine();
    });
    EnableDependents();
}

// ShowLayer asks this before it calls Load, and the static_cast in Load relies on the answer.
bool TLinePage::Accepts(const TBitmapLayer &layer) const
{
    return dynamic_cast<const TShapesLine *>(&layer) != nullptr;
}

void TLinePage::EnableDependents()
{
    sEdit8->setEnabled(LineDash->isChecked());
    sEdit9->setEnabled(ArrowKind->currentIndex() > 0);
}

// Callers must hold UpdateSelection. The width's setValue emits valueChanged, which calls
// UpdateMyLine; without the guard that call would write the previous object's angle, colour and
// other values, still in the controls, into this line.
void TLinePage::Load(TBitmapLayer &layer)
{
    auto &line = static_cast<TShapesLine &>(layer);
    sEdit7->setValue(qRound(line.OutlineWidth()));
    sEdit10->setValue(qRound(line.Angle()));
    // The alpha byte is forced to 255, since opacity has its own bar: 0x80FF0000 is shown as
    // 0xFFFF0000.
    Shape4->setColor(QColor::fromRgb(line.OutlineColor() | 0xFF000000u));
    const bool dashed = line.OutlineType() == otDashed;
    LineDash->setChecked(dashed);
    LineNorm->setChecked(!dashed);
    sEdit8->setValue(qRound(line.DashLength()));
    ArrowKind->setCurrentIndex(IndexOfArrows(line.Arrows()));
    sEdit9->setValue(qRound(line.ArrowSize()));
    LineOpacityBar->setValue(line.Opacity());
    EnableDependents();
}

void TLinePage::UpdateMyLine()
{
    // Layer() finds the object anew by page and tag on each call, so no pointer is kept between
    // writes. The cast gives null when there is no object.
    auto *line = dynamic_cast<TShapesLine *>(Layer());
    if (UpdateSelection || !line || !Editor())
        return;
    // Holds off CardChanged while the write runs, so a change reported from inside ChangeLayer
    // does not refill the controls.
    const QScopedValueRollback guard(UpdateSelection, true);
    const int width = sEdit7->Value();
    const int angle = sEdit10->Value();
    const TColor32 colour = Shape4->color().rgb() | 0xFF000000u;
    const bool dashed = LineDash->isChecked();
    const int dash = sEdit8->Value();
    const TArrows arrows = ArrowsOfIndex(ArrowKind->currentIndex());
    const int arrowSize = sEdit9->Value();
    const int opacity = LineOpacityBar->value();
    // Enter on a value already written, or a choice made again, changes nothing and records nothing.
    const bool same = line->OutlineWidth() == width && line->Angle() == angle &&
                      (line->OutlineColor() | 0xFF000000u) == colour &&
                      line->OutlineType() == (dashed ? otDashed : otSolid) &&
                      (!dashed || line->DashLength() == dash) && line->Arrows() == arrows &&
                      (!arrows || line->ArrowSize() == arrowSize) && line->Opacity() == opacity;
    // Values that have no effect are left out of the comparison: a solid line with dash length 35
    // still counts as the same when the field shows 20. The arrow size is likewise ignored without
    // arrows.
    if (same)
        return;
    Editor()->ChangeLayer(line, [=](TBitmapLayer &layer) {
        auto &l = static_cast<TShapesLine &>(layer);
        // Lives until the end of the lambda, so it spans all the setters below.
        const TShapeUpdate update(l);
        l.setOutlineWidth(width);
        l.setAngle(angle);
        l.setOutlineColor(colour);
        // The dash length is written only for a dashed line, in step with the comparison above; a
        // solid line keeps the length it had.
        if (dashed) {
            l.setDashLength(dash);
            l.setOutlineType(otDashed);
        } else {
            l.setOutlineType(otSolid);
        }
        l.setArrows(arrows);
        if (arrows)
            l.setArrowSize(arrowSize);
        l.setOpacity(opacity);
    });
}

} // namespace vellumo
