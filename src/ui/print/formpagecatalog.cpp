// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/formpagecatalog.h"

#include "common/windowcaptions.h"
#include "i18n/captions.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace {

// Edits a list of paper sheets in the dialog's own copy, `mEdit`, whose indices match the rows of
// `ListFormats`. Selecting a row loads that sheet into the fields, and each user edit is written
// straight back into it, so there is no separate apply step. While code fills the fields,
// `mLoading` keeps the change handlers from writing. Saving checks the whole list, writes it to
// the file and closes the dialog; cancelling writes nothing. Number fields start with a range of 0
// to 100, which is later replaced for width and height according to the unit.
QDoubleSpinBox *NumberField(QWidget *parent, const char *name)
{
    auto *f = new QDoubleSpinBox(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setDecimals(2);
    f->setRange(0, 100);
    return f;
}

} // namespace

// An empty `fileName` means the user's own formats file. The signals are connected only after the
// list is filled, and the first sheet is selected last, because loading it touches nearly every
// widget made here.
TFormPageCatalog::TFormPageCatalog(const TPaperList &list, int selected, QWidget *parent, const QString &fileName)
    : QDialog(parent), mEdit(list), mFileName(fileName.isEmpty() ? UserPaperFormatsPath() : fileName)
{
    setObjectName(QStringLiteral("FormPageCatalog"));
    tellWithTitle = [this](const QString &text, const QString &title) {
        QMessageBox::information(this, title, text);
    };
    // The window title is read when the message is shown, so it is the caption set further down.
    tell = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    ListFormats = new QListWidget(this);
    ListFormats->setObjectName(QStringLiteral("ListFormats"));
    left->addWidget(ListFormats, 1);
    auto *listButtons = new QHBoxLayout;
    ButtonAdd = new QPushButton(this);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonDel = new QPushButton(this);
    ButtonDel->setObjectName(QStringLiteral("ButtonDel"));
    listButtons->addWidget(ButtonAdd);
    listButtons->addWidget(ButtonDel);
    left->addLayout(listButtons);
    root->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *sizes = new QGridLayout;
    auto *lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    auto *lblWidth = new QLabel(this);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    auto *lblHeight = new QLabel(this);
    lblHeight->setObjectName(QStringLiteral("lblHeight"));
    EditW = NumberField(this, "EditW");
    EditH = NumberField(this, "EditH");
    ComboBoxUnits1 = new QComboBox(this);
    ComboBoxUnits1->setObjectName(QStringLiteral("ComboBoxUnits1"));
    ComboBoxUnits2 = new QComboBox(this);
    ComboBoxUnits2->setObjectName(QStringLiteral("ComboBoxUnits2"));
    // The order matters: the index is stored directly as the sheet's `Measure`, 0 for mm and 1 for
    // in.
    for (QComboBox *c : {ComboBoxUnits1, ComboBoxUnits2})
        c->addItems({QStringLiteral("mm"), QStringLiteral("in")});
    sizes->addWidget(lblName, 0, 0);
    sizes->addWidget(EditName, 0, 1, 1, 2);
    sizes->addWidget(lblWidth, 1, 0);
    sizes->addWidget(EditW, 1, 1);
    sizes->addWidget(ComboBoxUnits1, 1, 2);
    sizes->addWidget(lblHeight, 2, 0);
    sizes->addWidget(EditH, 2, 1);
    sizes->addWidget(ComboBoxUnits2, 2, 2);
    right->addLayout(sizes);

    auto *orientation = new QGroupBox(this);
    orientation->setObjectName(QStringLiteral("grpOrientation"));
    auto *orientationRow = new QHBoxLayout(orientation);
    // Radio buttons with the same parent exclude each other, so the orientation pair needs no
    // button group.
    ButtonPortrait = new QRadioButton(orientation);
    ButtonPortrait->setObjectName(QStringLiteral("ButtonPortrait"));
    ButtonLandscape = new QRadioButton(orientation);
    ButtonLandscape->setObjectName(QStringLiteral("ButtonLandscape"));
    orientationRow->addWidget(ButtonPortrait);
    orientationRow->addWidget(ButtonLandscape);
    right->addWidget(orientation);

    auto *margins = new QGroupBox(this);
    margins->setObjectName(QStringLiteral("grpMargins"));
    auto *marginGrid = new QGridLayout(margins);
    EditPageBorder1 = NumberField(margins, "EditPageBorder1");
    EditPageBorder2 = NumberField(margins, "EditPageBorder2");
    EditPageBorder3 = NumberField(margins, "EditPageBorder3");
    EditPageBorder4 = NumberField(margins, "EditPageBorder4");
    const std::pair<const char *, QDoubleSpinBox *> marginFields[] = {
        {"lblTop", EditPageBorder1}, {"lblLeft", EditPageBorder2}, {"lblBottom", EditPageBorder3}, {"lblRight", EditPageBorder4}};
    int row = 0;
    for (const auto &[name, field] : marginFields) {
        auto *l = new QLabel(margins);
        l->setObjectName(QString::fromLatin1(name));
        // Two label and field pairs per grid row: top goes to columns 0 and 1 of row 0, left to
        // columns 2 and 3, and bottom and right follow in row 1.
        marginGrid->addWidget(l, row / 2, (row % 2) * 2);
        marginGrid->addWidget(field, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    right->addWidget(margins);

    auto *spaces = new QGroupBox(this);
    spaces->setObjectName(QStringLiteral("grpSpaces"));
    auto *spaceRow = new QHBoxLayout(spaces);
    auto *lblH = new QLabel(spaces);
    lblH->setObjectName(QStringLiteral("lblSpacesH"));
    auto *lblV = new QLabel(spaces);
    lblV->setObjectName(QStringLiteral("lblSpacesV"));
    dseBCSpacesH = NumberField(spaces, "dseBCSpacesH");
    dseBCSpacesV = NumberField(spaces, "dseBCSpacesV");
    spaceRow->addWidget(lblH);
    spaceRow->addWidget(dseBCSpacesH);
    spaceRow->addWidget(lblV);
    spaceRow->addWidget(dseBCSpacesV);
    right->addWidget(spaces);

    grpPreview = new QGroupBox(this);
    grpPreview->setObjectName(QStringLiteral("grpPreview"));
    // Leaves room for the preview, whose longer side is 120 pixels.
    grpPreview->setMinimumSize(180, 160);
    // The frame is in no layout; SetShapePreview() sets its size and position by hand.
    ShapePreview = new QFrame(grpPreview);
    ShapePreview->setObjectName(QStringLiteral("ShapePreview"));
    ShapePreview->setFrameShape(QFrame::Box);
    ShapePreview->setStyleSheet(QStringLiteral("#ShapePreview { background: white; border: 1px solid black; }"));
    right->addWidget(grpPreview);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSave = new QPushButton(this);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonCancel = new QPushButton(this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    right->addLayout(buttons);
    root->addLayout(right);

    // The labels, buttons and group boxes were created without text, so this comes after all of
    // them exist and have their object names.
    ApplyWindowCaptions(this);

    for (const TPaperSheet &s : mEdit)
        ListFormats->addItem(s.Name);
    ButtonDel->setEnabled(mEdit.size() > 1);

    // Handles rows changed by the user; SelectEntry() mutes it and loads the fields itself.
    connect(ListFormats, &QListWidget::currentRowChanged, this, [this](int) {
        if (!mLoading)
            SetFields();
    });
    // `textEdited` fires for typing only, not for setText(). The list row is renamed along with
    // the sheet.
    connect(EditName, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (mLoading)
            return;
        current().Name = text;
        if (QListWidgetItem *item = ListFormats->currentItem())
            item->setText(text);
    });
    // `valueChanged` also fires when code sets a value or a new range clamps it, hence the
    // `mLoading` test here and in the handlers below.
    connect(EditW, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (mLoading)
            return;
        current().Width = v;
        SetShapePreview();
    });
    connect(EditH, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (mLoading)
            return;
        current().Height = v;
        SetShapePreview();
    });
    // Pairs each field with the sheet member it edits, so one handler serves all six. These
    // lengths do not appear in the preview, so it is not redrawn.
    const std::pair<QDoubleSpinBox *, double TPaperSheet::*> lengths[] = {
        {EditPageBorder1, &TPaperSheet::TopMg},   {EditPageBorder2, &TPaperSheet::LeftMg},
        {EditPageBorder3, &TPaperSheet::BottomMg}, {EditPageBorder4, &TPaperSheet::RightMg},
        {dseBCSpacesV, &TPaperSheet::SpaceV},      {dseBCSpacesH, &TPaperSheet::SpaceH}};
    for (const auto &[field, member] : lengths) {
        // A plain copy, since structured bindings could not be captured by a lambda before C++20.
        const auto m = member;
        connect(field, &QDoubleSpinBox::valueChanged, this, [this, m](double v) {
            if (!mLoading)
                current().*m = v;
        });
    }
    // Listening to one button is enough: choosing landscape unchecks portrait and arrives here as
    // false. The sheet's two orientation flags are kept opposite.
    connect(ButtonPortrait, &QRadioButton::toggled, this, [this](bool portrait) {
        if (mLoading)
            return;
        current().PortOrient = portrait;
        current().LandOrient = !portrait;
        SetShapePreview();
    });
    // A sheet has a single unit for both lengths, so either box changes it and SetFields() brings
    // the other into line.
    connect(ComboBoxUnits1, &QComboBox::currentIndexChanged, this, &TFormPageCatalog::UnitChanged);
    connect(ComboBoxUnits2, &QComboBox::currentIndexChanged, this, &TFormPageCatalog::UnitChanged);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFormPageCatalog::ButtonAddClick);
    connect(ButtonDel, &QPushButton::clicked, this, &TFormPageCatalog::ButtonDelClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TFormPageCatalog::ButtonSaveClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // An index outside the list is moved to the nearest sheet: with five sheets, 9 selects the
    // last and -1 the first.
    SelectEntry(std::clamp(selected, 0, int(mEdit.size()) - 1));
}

// Needs at least one sheet. The reference points into `mEdit`, so do not keep it across adding or
// deleting a sheet.
TPaperSheet &TFormPageCatalog::current()
{
    return mEdit[std::size_t(selectedIndex())];
}

int TFormPageCatalog::selectedIndex() const
{
    // With no current row, -1 becomes 0. The inner max keeps the upper bound from falling below
    // the lower one when the list is empty.
    return std::clamp(ListFormats->currentRow(), 0, std::max(0, int(mEdit.size()) - 1));
}

// Loads the fields explicitly because no signal comes when `index` is already the current row, for
// example after a deletion; muting the handler avoids loading them twice.
void TFormPageCatalog::SelectEntry(int index)
{
    mLoading = true;
    ListFormats->setCurrentRow(index);
    mLoading = false;
    SetFields();
}

// `SetOn` is the sheet's `Measure`. Millimetres step by 1 and inches by 0.01, while both show two
// decimals. Call it only with `mLoading` set, since a new range can change a field's value and
// fire its handler.
void TFormPageCatalog::SetDecimal(int SetOn)
{
    const QList<QDoubleSpinBox *> all = {EditW, EditH, EditPageBorder1, EditPageBorder2, EditPageBorder3,
                                         EditPageBorder4, dseBCSpacesH, dseBCSpacesV};
    for (QDoubleSpinBox *f : all) {
        f->setDecimals(2);
        f->setSingleStep(SetOn == 0 ? 1 : 0.01);
    }
    for (QDoubleSpinBox *f : {EditW, EditH})
        f->setRange(SetOn == 0 ? 20 : 1, 450);
}

// Shows the selected sheet without changing it: a stored number beyond a field's limits appears
// clamped, but the sheet keeps its own until the field is edited or the unit changed.
void TFormPageCatalog::SetFields()
{
    if (mEdit.empty())
        return;
    // Without the flag, a field still holding the previous sheet's number could write it into this
    // one.
    mLoading = true;
    const TPaperSheet &s = current();
    EditName->setText(s.Name);
    // The limits have to be set before the values: 8.5 in would become 20 if the millimetre range
    // were still in force.
    SetDecimal(s.Measure);
    EditH->setValue(s.Height);
    EditW->setValue(s.Width);
    ComboBoxUnits1->setCurrentIndex(s.Measure == 1 ? 1 : 0);
    ComboBoxUnits2->setCurrentIndex(s.Measure == 1 ? 1 : 0);
    // Both are set because the checked button of an exclusive pair cannot be unchecked directly;
    // for landscape it is the second call that switches.
    ButtonPortrait->setChecked(s.PortOrient);
    ButtonLandscape->setChecked(!s.PortOrient);
    EditPageBorder1->setValue(s.TopMg);
    EditPageBorder2->setValue(s.LeftMg);
    EditPageBorder3->setValue(s.BottomMg);
    EditPageBorder4->setValue(s.RightMg);
    dseBCSpacesV->setValue(s.SpaceV);
    dseBCSpacesH->setValue(s.SpaceH);
    mLoading = false;
    SetShapePreview();
}

// The longer side becomes 120 pixels and the other keeps the proportion: 210 × 297 gives 210 * 120
// / 297, rounded to 85, by 120. Landscape swaps the two. A zero length is not divided by and
// leaves a square.
void TFormPageCatalog::SetShapePreview()
{
    if (mEdit.empty())
        return;
    const TPaperSheet &s = current();
    int w = 120;
    int h = 120;
    if (s.Height > s.Width)
        w = s.Height > 0 ? int(std::lround(s.Width * 120 / s.Height)) : 120;
    else
        h = s.Width > 0 ? int(std::lround(s.Height * 120 / s.Width)) : 120;
    if (!s.PortOrient)
        std::swap(w, h);
    ShapePreview->resize(w, h);
    // Centred in the group box and moved 8 pixels down: an 85 × 120 shape in a 180 × 160 box is
    // placed at (47, 28).
    ShapePreview->move((grpPreview->width() - w) / 2, (grpPreview->height() - h) / 2 + 8);
}

// Stores what the fields really hold after clamping and rounding to two decimals. The handlers do
// not do this during SetFields(), as they are muted then.
void TFormPageCatalog::ReadNumbersBack()
{
    TPaperSheet &s = current();
    s.Height = EditH->value();
    s.Width = EditW->value();
    s.TopMg = EditPageBorder1->value();
    s.LeftMg = EditPageBorder2->value();
    s.BottomMg = EditPageBorder3->value();
    s.RightMg = EditPageBorder4->value();
    s.SpaceV = dseBCSpacesV->value();
    s.SpaceH = dseBCSpacesH->value();
}

void TFormPageCatalog::UnitChanged(int index)
{
    // Setting the boxes in SetFields() also triggers this slot, and the flag stops it there.
    if (mLoading || index < 0)
        return;
    // The numbers stay as they are (297 mm become 297 in), clamped by the fields' new limits.
    current().Measure = index;
    // This order is required: SetFields() applies the new unit's limits, and only then do the
    // fields hold the numbers to store. A sheet 8.5 in wide switched to mm ends up 20 wide.
    SetFields();
    ReadNumbersBack();
}

// The sheet is appended to `mEdit` and to the list widget alike, so that rows and indices keep
// matching.
void TFormPageCatalog::ButtonAddClick()
{
    mEdit.push_back(NewPaperSheet(Tr(TCaption::NEW_PAPER)));
    ListFormats->addItem(mEdit.back().Name);
    ButtonDel->setEnabled(mEdit.size() > 1);
    SelectEntry(int(mEdit.size()) - 1);
}

void TFormPageCatalog::ButtonDelClick()
{
    // The last sheet is never deleted, which keeps current() valid.
    if (mEdit.size() <= 1)
        return;
    const int index = selectedIndex();
    // Taking the row out moves the current row and would load the fields midway; SelectEntry()
    // does it once both lists agree again.
    mLoading = true;
    mEdit.erase(mEdit.begin() + index);
    // takeItem() hands the item over to the caller, so it must be deleted here.
    delete ListFormats->takeItem(index);
    mLoading = false;
    ButtonDel->setEnabled(mEdit.size() > 1);
    // The following sheet moves into the freed index and is selected; after deleting index 3 of
    // four, index 2 is.
    SelectEntry(std::min(index, int(mEdit.size()) - 1));
}

// Returns true only when the file was written and the dialog accepted. On failure it stays open
// with the edits intact.
bool TFormPageCatalog::ButtonSaveClick()
{
    TPaperCheck why = TPaperCheck::pcOk;
    // A negative result means that every sheet passed; otherwise it is the index of the sheet
    // named in the message, and `why` selects the text.
    const int failing = FirstFailingPaperSheet(mEdit, &why);
    if (failing >= 0) {
        const QString text = Tr(why == TPaperCheck::pcTooLarge ? TCaption::MSG_ERROR : TCaption::MSG_ERROR1)
                           + QStringLiteral("\r\n") + mEdit[std::size_t(failing)].Name;
        tellWithTitle(text, Tr(TCaption::MSG_ERROR_TITLE));
        return false;
    }
    // An empty string means success; anything else is the reason shown to the user.
    const QString error = WritePaperFormats(mFileName, mEdit);
    if (!error.isEmpty()) {
        tell(Tr(TCaption::MSG_PAPER_SAVE_FAILED) + QStringLiteral("\n\n") + error);
        return false;
    }
    accept();
    return true;
}

} // namespace vellumo
