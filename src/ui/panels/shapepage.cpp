// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/shapepage.h"

#include "card/shapeslayer.h"
#include "editing/cardeditor.h"
#include "panels/colorswatch.h"
#include "panels/kdspinedit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>

namespace vellumo {

namespace {

// Builds the page for ovals and rectangles and keeps it in step with the selected shape in both
// directions. Load fills the controls from the shape; most controls lead to UpdateMyShape, which
// reads the whole page, compares it with the shape and, if anything differs, writes everything in
// one ChangeLayer call. The UpdateSelection flag keeps a write from starting another.
// ShowFillChoice depends on the radio buttons, so it runs after they are set. Colours pass through
// the page as opaque values, since opacity has a slider of its own.
QLabel *MakeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

TKDShape *MakeSwatch(QWidget *parent, const char *name, const QColor &colour)
{
    auto *swatch = new TKDShape(parent);
    swatch->setObjectName(QString::fromLatin1(name));
    swatch->setColor(colour);
    return swatch;
}

// Stored alpha is dropped for display: 0x80FF0000 appears in the swatch as solid red, 0xFFFF0000.
QColor Shown(TColor32 colour)
{
    return QColor::fromRgb(colour | 0xFF000000u);
}

// The counterpart of Shown: what the page writes has full alpha, whatever alpha the stored colour
// had.
TColor32 Opaque(const QColor &colour)
{
    return colour.rgb() | 0xFF000000u;
}

} // namespace

TShapePage::TShapePage(QWidget *parent) : TObjectPageBase(parent)
{
    setObjectName(QStringLiteral("pageShape"));
    auto *layout = new QVBoxLayout(this);

    auto *solid = new QFrame(this);
    auto *solidRow = new QHBoxLayout(solid);
    solidRow->setContentsMargins(0, 0, 0, 0);
    ShapeSol = new QRadioButton(solid);
    ShapeSol->setObjectName(QStringLiteral("ShapeSol"));
    // A fill must be chosen before the constructor ends, because ShowFillChoice takes the panel's
    // first height from the radios.
    ShapeSol->setChecked(true);
    Shape5 = MakeSwatch(solid, "Shape5", Qt::blue);
    sSpeedButton3 = TEyedropper::MakeButton(Shape5, TEyedropper::ShapeFillColor, solid);
    sSpeedButton3->setObjectName(QStringLiteral("sSpeedButton3"));
    solidRow->addWidget(ShapeSol, 1);
    solidRow->addWidget(Shape5);
    solidRow->addWidget(sSpeedButton3);
    layout->addWidget(solid);

    mGradientPanel = new QFrame(this);
    mGradientPanel->setObjectName(QStringLiteral("pnlShapeGradient"));
    auto *gradient = new QGridLayout(mGradientPanel);
    gradient->setContentsMargins(0, 0, 0, 0);
    ShapeGrad = new QRadioButton(mGradientPanel);
    ShapeGrad->setObjectName(QStringLiteral("ShapeGrad"));
    Shape6 = MakeSwatch(mGradientPanel, "Shape6", Qt::black);
    Shape7 = MakeSwatch(mGradientPanel, "Shape7", Qt::white);
    GradStyleSh = new QComboBox(mGradientPanel);
    GradStyleSh->setObjectName(QStringLiteral("GradStyleSh"));
    // Three entries without text, whose positions 0, 1 and 2 stand for horizontal, vertical and
    // radial, as in kStyles in UpdateMyShape.
    for (int i = 0; i < 3; ++i)
        GradStyleSh->addItem(QString());
    gradient->addWidget(ShapeGrad, 0, 0);
    gradient->addWidget(Shape6, 0, 1);
    gradient->addWidget(Shape7, 0, 2);
    gradient->addWidget(MakeLabel(mGradientPanel, "lblGradStyleSh"), 1, 0);
    gradient->addWidget(GradStyleSh, 1, 1, 1, 2);
    layout->addWidget(mGradientPanel);

    auto *outline = new QGridLayout;
    IsCont = new QCheckBox(this);
    IsCont->setObjectName(QStringLiteral("IsCont"));
    outline->addWidget(IsCont, 0, 0, 1, 3);
    sEdit11 = new TsKdSpinEdit(this);
    sEdit11->setObjectName(QStringLiteral("sEdit11"));
    sEdit11->setRange(1, 50);
    // Set before valueChanged is connected, so the starting value does not call UpdateMyShape.
    sEdit11->setValue(3);
    outline->addWidget(MakeLabel(this, "OutWd"), 1, 0);
    outline->addWidget(sEdit11, 1, 1, 1, 2);
    Shape8 = MakeSwatch(this, "Shape8", Qt::black);
    outline->addWidget(MakeLabel(this, "lblOutlineColor"), 2, 0);
    outline->addWidget(Shape8, 2, 1);
    outline->setColumnStretch(1, 1);
    layout->addLayout(outline);

    IsItRound = new QCheckBox(this);
    IsItRound->setObjectName(QStringLiteral("IsItRound"));
    layout->addWidget(IsItRound);
    IsItCirc = new QCheckBox(this);
    IsItCirc->setObjectName(QStringLiteral("IsItCirc"));
    layout->addWidget(IsItCirc);

    auto *opacityRow = new QHBoxLayout;
    ShapeOpacityBar = MakeOpacityBar("ShapeOpacityBar");
    opacityRow->addWidget(MakeLabel(this, "lblShapeOpacity"));
    opacityRow->addWidget(ShapeOpacityBar, 1);
    layout->addLayout(opacityRow);
    layout->addStretch(1);

    // The two radios sit on different panels.
    auto *fill = new QButtonGroup(this);
    // Radio buttons exclude each other by themselves only under the same parent; without the group
    // both fills could be checked at once.
    fill->addButton(ShapeSol);
    fill->addButton(ShapeGrad);
    for (QRadioButton *radio : {ShapeSol, ShapeGrad}) {
        connect(radio, &QRadioButton::clicked, this, [this] {
            ShowFillChoice();
            UpdateMyShape();
        });
    }
    // activated reports a choice by the user and stays silent on setCurrentIndex, so Load does not
    // trigger it.
    connect(GradStyleSh, &QComboBox::activated, this, &TShapePage::UpdateMyShape);
    for (QCheckBox *box : {IsCont, IsItRound, IsItCirc})
        connect(box, &QCheckBox::clicked, this, &TShapePage::UpdateMyShape);
    BracketSteps(sEdit11);
    connect(sEdit11, &TsKdSpinEdit::valueChanged, this, &TShapePage::UpdateMyShape);
    // Enter may arrive with an unchanged value; the comparison in UpdateMyShape then ends the call
    // without a record.
    connect(sEdit11, &TsKdSpinEdit::enterPressed, this, &TShapePage::UpdateMyShape);
    for (TKDShape *swatch : {Shape5, Shape6, Shape7, Shape8})
        connect(swatch, &TKDShape::colorChosen, this, &TShapePage::UpdateMyShape);
    ShowFillChoice();
}

// Narrower than a cast to TShapesLayer, which is why UpdateMyShape asks both.
bool TShapePage::Accepts(const TBitmapLayer &layer) const
{
    return dynamic_cast<const TShapesOval *>(&layer) || dynamic_cast<const TShapesRectangle *>(&layer);
}

// Swaps the controls of the two fills and resizes the gradient panel; it touches no shape, so it
// also works with nothing selected.
void TShapePage::ShowFillChoice()
{
    const bool gradient = ShapeGrad->isChecked();
    Shape5->setVisible(!gradient);
    sSpeedButton3->setVisible(!gradient);
    Shape6->setVisible(gradient);
    Shape7->setVisible(gradient);
    GradStyleSh->setVisible(gradient);
    // The style label has no field of its own and is found by its object name, which must match
    // the one given in the constructor.
    if (QWidget *label = mGradientPanel->findChild<QWidget *>(QStringLiteral("lblGradStyleSh")))
        label->setVisible(gradient);
    mGradientPanel->setFixedHeight(gradient ? kGradientOpenHeight : kGradientClosedHeight);
}

void TShapePage::Load(TBitmapLayer &layer)
{
    auto &shape = static_cast<TShapesLayer &>(layer);
    const bool gradient = shape.FillType() == ftGradient;
    // The checked button of an exclusive group ignores setChecked(false). Going back from gradient
    // to solid therefore takes effect in the second call, where checking ShapeSol clears
    // ShapeGrad.
    ShapeGrad->setChecked(gradient);
    ShapeSol->setChecked(!gradient);
    Shape5->setColor(Shown(shape.FillColor()));
    Shape6->setColor(Shown(shape.GradientColor1()));
    Shape7->setColor(Shown(shape.GradientColor2()));
    // The enum's number serves directly as the list index, so gtHorisontal, gtVertical and
    // gtRadial must keep the order of kStyles. A number outside 0 to 2 is shown as the nearest
    // entry.
    GradStyleSh->setCurrentIndex(std::clamp(static_cast<int>(shape.GradientType()), 0, 2));
    IsCont->setChecked(shape.Outline());
    // The box holds whole numbers: a width of 2.6 is shown as 3, and the page's next write stores
    // 3.
    sEdit11->setValue(qRound(shape.OutlineWidth()));
    Shape8->setColor(Shown(shape.OutlineColor()));
    auto *rect = dynamic_cast<TShapesRectangle *>(&shape);
    auto *oval = dynamic_cast<TShapesOval *>(&shape);
    // Each box belongs to one kind of shape. The other kind hides it and leaves it unchecked.
    IsItRound->setVisible(rect != nullptr);
    IsItRound->setChecked(rect && rect->Rounded());
    IsItCirc->setVisible(oval != nullptr);
    IsItCirc->setChecked(oval && oval->Circle());
    ShapeOpacityBar->setValue(shape.Opacity());
    ShowFillChoice();
}

void TShapePage::UpdateMyShape()
{
    auto *shape = dynamic_cast<TShapesLayer *>(Layer());
    if (UpdateSelection || !shape || !Accepts(*shape) || !Editor())
        return;
    const QScopedValueRollback guard(UpdateSelection, true);
    // Everything is read once up front, so the comparison and the write below work on identical
    // values.
    const bool gradient = ShapeGrad->isChecked();
    const TColor32 fill = Opaque(Shape5->color());
    const TColor32 colour1 = Opaque(Shape6->color());
    const TColor32 colour2 = Opaque(Shape7->color());
    static constexpr TGradientType kStyles[] = {gtHorisontal, gtVertical, gtRadial};
    // A list without a current entry reports -1, which becomes 0 and so horizontal.
    const TGradientType style = kStyles[std::clamp(GradStyleSh->currentIndex(), 0, 2)];
    const bool outline = IsCont->isChecked();
    const int width = sEdit11->Value();
    const TColor32 outlineColour = Opaque(Shape8->color());
    const bool rounded = IsItRound->isChecked();
    const bool circle = IsItCirc->isChecked();
    const int opacity = ShapeOpacityBar->value();
    auto *rectangle = dynamic_cast<TShapesRectangle *>(shape);
    auto *ellipse = dynamic_cast<TShapesOval *>(shape);
    // Enter on a value already written, or a choice made again, changes nothing and records nothing.
    const bool same =
        (shape->FillColor() | 0xFF000000u) == fill &&
        shape->FillType() == (gradient ? ftGradient : ftSolid) &&
        (!gradient || (shape->GradientType() == style && (shape->GradientColor1() | 0xFF000000u) == colour1 &&
                       (shape->GradientColor2() | 0xFF000000u) == colour2)) &&
        shape->Outline() == outline && shape->OutlineWidth() == width &&
        (shape->OutlineColor() | 0xFF000000u) == outlineColour && shape->Opacity() == opacity &&
        (!rectangle ||
         (rectangle->Rounded() == rounded && rectangle->Radius() == rectangle->Location().width() * 0.05)) &&
        (!ellipse || ellipse->Circle() == circle);
    // Gradient style and colours count only with the gradient chosen, because a solid fill does
    // not write them. Alpha is masked: a stored 0x800000FF equals 0xFF0000FF. The radius must
    // match the present width: a rectangle widened from 200 to 300 with radius 10 needs 15, so
    // even an unchanged page is written.
    if (same)
        return;
    // The values are captured by copy, and the shape is taken from the argument instead of the
    // captured pointer.
    Editor()->ChangeLayer(shape, [=](TBitmapLayer &layer) {
        auto &s = static_cast<TShapesLayer &>(layer);
        // Lives until the lambda returns, so its scope spans all the setters below.
        const TShapeUpdate update(s);
        // Written for a gradient too, so the solid colour on the page is kept for a later switch
        // back.
        s.setFillColor(fill);
        if (gradient) {
            s.setFillType(ftGradient);
            s.setGradientType(style);
            s.setGradientColor1(colour1);
            s.setGradientColor2(colour2);
        } else {
            s.setFillType(ftSolid);
        }
        s.setOutline(outline);
        s.setOutlineWidth(width);
        s.setOutlineColor(outlineColour);
        if (auto *rect = dynamic_cast<TShapesRectangle *>(&s)) {
            rect->setRounded(rounded);
            // The corners follow the width: 5 % of it on the card.
            rect->setRadius(rect->Location().width() * 0.05);
        } else if (auto *oval = dynamic_cast<TShapesOval *>(&s)) {
            oval->setCircle(circle);
        }
        s.setOpacity(opacity);
    });
}

} // namespace vellumo
