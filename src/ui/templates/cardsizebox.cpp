// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/cardsizebox.h"

#include "card/units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellumo {

namespace CardSize {

namespace {

// Converts card sizes between presets, typed text and whole millimetres, and runs the group of
// size fields built on these conversions. The box holds width, height and bleed in millimetres,
// and the line edits are only a view of them in the chosen unit. Typing goes through FieldEdited
// into the stored values, while presets, steps and unit changes alter the state first and then
// rewrite the fields through ShowSizeFields. The event filter adds what the widgets' signals don't
// cover: leaving a field, mouse presses and the arrow and Enter keys.
struct TPresetRow
{
    TSizePreset preset;
    int large;
    int small;
    bool inches;
};

// Sizes are whole millimetres, so 3.5 x 2 in (88.9 x 50.8 mm) is entered as 89 x 51. MatchPreset
// compares exactly, so a size one millimetre off matches no row.
constexpr TPresetRow kPresets[] = {
    {TSizePreset::USA, 89, 51, true},
    {TSizePreset::Cred, 86, 54, false},
    {TSizePreset::Rus, 90, 50, false},
    {TSizePreset::A8, 74, 52, false},
};

double ReadNumber(const QString &text, bool *ok)
{
    QString t = text;
    t.replace(u',', u'.');
    return t.toDouble(ok);
}

} // namespace

QSize PresetSize(TSizePreset preset, QSize card)
{
    for (const TPresetRow &row : kPresets) {
        if (row.preset != preset)
            continue;
        if (card.height() < card.width())
            return {row.large, row.small};
        // A square card ends up here too: 60 x 60 with Cred gives 54 x 86.
        return {row.small, row.large};
    }
    return card;
}

bool PresetInInches(TSizePreset preset)
{
    return preset == TSizePreset::USA;
}

TSizePreset MatchPreset(QSize card)
{
    for (const TPresetRow &row : kPresets) {
        if ((card.width() == row.large && card.height() == row.small) ||
            (card.width() == row.small && card.height() == row.large))
            return row.preset;
    }
    return TSizePreset::Pro;
}

QString ReduceText(const QString &text)
{
    QString reduced;
    for (QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.')
            reduced += c;
    }
    // The sign is looked up in the original text because the loop has already dropped it;
    // otherwise "-5" would turn into 5.
    if (reduced.isEmpty() || text.trimmed().startsWith(u'-'))
        return QStringLiteral("0");
    return reduced;
}

int FieldToMm(const QString &text, bool inches)
{
    bool ok = false;
    const double value = ReadNumber(text, &ok);
    // The bound keeps the value within int range even after the multiplication by 25.4.
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
        return 0;
    return inches ? Units::RoundHalfEven(value * 25.4) : Units::RoundHalfEven(value);
}

QString MmToField(int mm, bool inches)
{
    // Two decimals are enough to get the same millimetre back: 51 mm shows as 2.01, which
    // FieldToMm turns into 51.054 and then 51. The display error is at most 0.005 in, about 0.13
    // mm, well under half a millimetre.
    if (inches)
        return QString::number(std::round(mm / 25.4 * 100) / 100, 'f', 2);
    return QString::number(mm);
}

bool SizeAcceptable(int widthMm, int heightMm, bool inches)
{
    // The same limits in either unit: what is accepted here is what a saved card reopens with.
    (void)inches;
    return CardLimits::Acceptable(widthMm, heightMm);
}

} // namespace CardSize

TCardSizeBox::TCardSizeBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CardSizeBox"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *choose = new QLabel(this);
    choose->setObjectName(QStringLiteral("lblChooseFormat"));
    layout->addWidget(choose);
    static const char *const kNames[5] = {"vsUSA", "vsCred", "vsRus", "vsA8", "vaPro"};
    // The loop index doubles as the TSizePreset value, so kNames must follow the order of the
    // enum. The clicked signal comes from the user and not from setChecked, so setPreset can
    // select a button without its size being applied.
    for (int i = 0; i < 5; ++i) {
        auto *radio = new QRadioButton(this);
        radio->setObjectName(QString::fromLatin1(kNames[i]));
        mPresets[i] = radio;
        layout->addWidget(radio);
        const auto preset = TSizePreset(i);
        connect(radio, &QRadioButton::clicked, this, [this, preset] { ApplyPreset(preset); });
    }
    auto *sizeRow = new QHBoxLayout;
    mWidthField = new QLineEdit(this);
    mWidthField->setObjectName(QStringLiteral("sProWD"));
    mHeightField = new QLineEdit(this);
    mHeightField->setObjectName(QStringLiteral("sProHT"));
    auto *times = new QLabel(QStringLiteral("x"), this);
    mUnitsSize = new QComboBox(this);
    mUnitsSize->setObjectName(QStringLiteral("cbUnitsSize"));
    sizeRow->addSpacing(20);
    sizeRow->addWidget(mWidthField);
    sizeRow->addWidget(times);
    sizeRow->addWidget(mHeightField);
    sizeRow->addWidget(mUnitsSize);
    sizeRow->addStretch();
    layout->addLayout(sizeRow);

    auto *print = new QLabel(this);
    print->setObjectName(QStringLiteral("lblPrintSettings"));
    layout->addWidget(print);
    auto *bleedRow = new QHBoxLayout;
    mUseBleed = new QCheckBox(this);
    mUseBleed->setObjectName(QStringLiteral("cbObrez"));
    mBleedField = new QLineEdit(this);
    mBleedField->setObjectName(QStringLiteral("sVizObrez"));
    mUnitsBleed = new QComboBox(this);
    mUnitsBleed->setObjectName(QStringLiteral("cbUnitsObrez"));
    auto *more = new QPushButton(this);
    more->setObjectName(QStringLiteral("btnObrezMore"));
    bleedRow->addWidget(mUseBleed);
    bleedRow->addWidget(mBleedField);
    bleedRow->addWidget(mUnitsBleed);
    bleedRow->addWidget(more);
    bleedRow->addStretch();
    layout->addLayout(bleedRow);
    connect(more, &QPushButton::clicked, this, &TCardSizeBox::moreAboutBleed);

    for (QComboBox *box : {mUnitsSize, mUnitsBleed}) {
        // The items take their texts from the caption table; two placeholders keep the indexes.
        box->addItems({QStringLiteral("mm"), QStringLiteral("in")});
        // activated is sent for a user's choice only, so setCurrentIndex in setInches doesn't come
        // back through UnitChanged. Index 1 must remain inches.
        connect(box, &QComboBox::activated, this, &TCardSizeBox::UnitChanged);
        box->installEventFilter(this);
    }
    for (QLineEdit *field : {mWidthField, mHeightField, mBleedField}) {
        field->setMaximumWidth(70);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, field] { FieldEdited(field); });
    }
    // Spin buttons beside each field step it by one, as the arrow keys do.
    for (QLineEdit *field : {mWidthField, mHeightField, mBleedField}) {
        auto *spin = new QWidget(this);
        auto *arrows = new QVBoxLayout(spin);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        for (const int delta : {1, -1}) {
            auto *button = new QToolButton(spin);
            button->setObjectName(field->objectName() + (delta > 0 ? QStringLiteral("Up") : QStringLiteral("Down")));
            button->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            button->setAutoRepeat(true);
            // Without focus on the arrow button the field keeps its own, so a step isn't preceded
            // by FocusOut and FieldLeft.
            button->setFocusPolicy(Qt::NoFocus);
            button->setFixedSize(16, field->sizeHint().height() / 2);
            connect(button, &QToolButton::clicked, this, [this, field, delta] { Step(field, delta); });
            arrows->addWidget(button);
        }
        QHBoxLayout *row = field == mBleedField ? bleedRow : sizeRow;
        // The position is looked up anew for each field, since an arrow pair inserted earlier
        // shifts the widgets after it.
        row->insertWidget(row->indexOf(field) + 1, spin);
    }
    mPresets[0]->setChecked(true);
    // Comes last because it fills all three fields, which must exist by now; the initial 89 x 51
    // mm appears as 3.50 x 2.01.
    setInches(true);
}

bool TCardSizeBox::UseBleed() const
{
    return mUseBleed->isChecked();
}

TSizePreset TCardSizeBox::Preset() const
{
    for (int i = 0; i < 5; ++i) {
        if (mPresets[i]->isChecked())
            return TSizePreset(i);
    }
    return TSizePreset::Pro;
}

void TCardSizeBox::setSize(int widthMm, int heightMm)
{
    // Values are taken as given: the limits apply in ApplySizeFields and Step, not here.
    mWidth = widthMm;
    mHeight = heightMm;
    ShowSizeFields();
}

void TCardSizeBox::setBleed(int bleedMm, bool use)
{
    mBleed = bleedMm;
    mUseBleed->setChecked(use);
    ShowSizeFields();
}

void TCardSizeBox::setInches(bool inches)
{
    mInches = inches;
    mUnitsSize->setCurrentIndex(inches ? 1 : 0);
    mUnitsBleed->setCurrentIndex(inches ? 1 : 0);
    ShowSizeFields();
}

void TCardSizeBox::setPreset(TSizePreset preset)
{
    mPresets[int(preset)]->setChecked(true);
}

void TCardSizeBox::ApplyPreset(TSizePreset preset)
{
    setPreset(preset);
    // Pro has no size of its own, so the present size and unit stay.
    if (preset == TSizePreset::Pro)
        return;
    const QSize size = CardSize::PresetSize(preset, QSize(mWidth, mHeight));
    mWidth = size.width();
    mHeight = size.height();
    // Follows the new width and height because setInches also rewrites the fields from them.
    setInches(CardSize::PresetInInches(preset));
}

void TCardSizeBox::ShowSizeFields()
{
    // While this is set, FieldEdited returns at once, so the rounded text can't be read back as
    // input.
    mShowing = true;
    mWidthField->setText(CardSize::MmToField(mWidth, mInches));
    mHeightField->setText(CardSize::MmToField(mHeight, mInches));
    mBleedField->setText(CardSize::MmToField(mBleed, mInches));
    mShowing = false;
}

void TCardSizeBox::ApplySizeFields()
{
    mWidth =
        std::clamp(CardSize::FieldToMm(mWidthField->text(), mInches), CardSize::kMinMm, CardSize::kMaxMm);
    mHeight =
        std::clamp(CardSize::FieldToMm(mHeightField->text(), mInches), CardSize::kMinMm, CardSize::kMaxMm);
    // Out-of-range input moves to the nearest limit and the final call shows the result: a bleed
    // of 0.3 in becomes 8 mm, is cut to 5 and appears as 0.20.
    mBleed = std::clamp(CardSize::FieldToMm(mBleedField->text(), mInches), CardSize::kMinBleedMm,
                        CardSize::kMaxBleedMm);
    ShowSizeFields();
}

void TCardSizeBox::FieldEdited(QLineEdit *field)
{
    // An emptied field keeps its last stored value, so the user can clear it and type a new
    // number.
    if (mShowing || field->text().isEmpty())
        return;
    const QString reduced = CardSize::ReduceText(field->text());
    // setText moves the cursor to the end, so the text is replaced only when a character had to
    // go.
    if (reduced != field->text())
        field->setText(reduced);
    // No limits yet: the "1" on the way to "100" must not be raised to the minimum during typing.
    const int mm = CardSize::FieldToMm(reduced, mInches);
    if (field == mWidthField)
        mWidth = mm;
    else if (field == mHeightField)
        mHeight = mm;
    else
        mBleed = mm;
    if (field != mBleedField && !mLimitOnLeave)
        setPreset(TSizePreset::Pro);
}

void TCardSizeBox::FieldLeft(QLineEdit *field)
{
    // An empty field becomes "0" here. With limits on leave it then rises to the minimum;
    // otherwise FieldEdited stores the 0.
    field->setText(CardSize::ReduceText(field->text()));
    if (mLimitOnLeave)
        ApplySizeFields();
    else
        FieldEdited(field);
}

void TCardSizeBox::Step(QLineEdit *field, int delta)
{
    if (field == mBleedField) {
        mBleed = std::clamp(mBleed + delta, CardSize::kMinBleedMm, CardSize::kMaxBleedMm);
        mUseBleed->setChecked(true);
    } else {
        // A step is one millimetre in either unit and starts from the stored value, not the text:
        // 89 mm shown as 3.50 goes up to 90 mm, shown as 3.54.
        int &value = field == mWidthField ? mWidth : mHeight;
        value = std::clamp(value + delta, CardSize::kMinMm, CardSize::kMaxMm);
        setPreset(TSizePreset::Pro);
    }
    ShowSizeFields();
}

void TCardSizeBox::UnitChanged(int index)
{
    // The stored millimetres don't change, so switching back and forth loses nothing.
    setInches(index == 1);
}

bool TCardSizeBox::eventFilter(QObject *watched, QEvent *event)
{
    // Null for the unit boxes, which share this filter; the key and focus handling below then
    // skips them.
    auto *field = qobject_cast<QLineEdit *>(watched);
    switch (event->type()) {
    case QEvent::FocusOut:
        if (field)
            FieldLeft(field);
        // The event still goes on to the field, which needs it for its own focus handling.
        break;
    case QEvent::MouseButtonPress:
        if (field == mBleedField)
            mUseBleed->setChecked(true);
        else if (field || watched == mUnitsSize)
            setPreset(TSizePreset::Pro);
        break;
    case QEvent::KeyPress:
        if (field) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(field, key == Qt::Key_Up ? 1 : -1);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (field == mBleedField)
                    mUseBleed->setChecked(true);
                else
                    setPreset(TSizePreset::Pro);
                ApplySizeFields();
                // Consuming the key keeps Enter from reaching the dialog's default button, so the
                // values are applied and the dialog stays open.
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellumo
