// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/cardlimits.h"

#include <QSize>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vellumo {

// The size presets of the new-card wizard and the resize dialog.
enum class TSizePreset
{
    USA,  // 3.5 x 2 in, shown in inches
    Cred, // ISO 7810 ID-1
    Rus,  // 90 x 50 mm
    A8,   // paper A8
    Pro,  // the values typed
};

namespace CardSize {

constexpr int kMinMm = CardLimits::kMinMm;
constexpr int kMaxMm = CardLimits::kMaxMm;
constexpr int kMinBleedMm = 1;
constexpr int kMaxBleedMm = 5;

// A preset's size in the card's orientation: for a landscape card (height less than width) the larger
// number is the width, otherwise the height. Pro gives the card's own size.
QSize PresetSize(TSizePreset preset, QSize card);
// Whether the preset is shown in inches.
bool PresetInInches(TSizePreset preset);
// The preset a size matches in either orientation, else Pro.
TSizePreset MatchPreset(QSize card);
// A field's text reduced to the characters 0-9, ',' and '.'; a negative number or nothing left gives "0".
QString ReduceText(const QString &text);
// A field's value in millimetres without limits: inches rounded(value x 25.4), ties to even;
// millimetres rounded. Text that is no number reads as 0.
int FieldToMm(const QString &text, bool inches);
// How a size in millimetres is shown: inches with two decimals, millimetres as a whole number.
QString MmToField(int mm, bool inches);
// The size check, the card's limits in either unit (CardLimits): width or height under 10 mm, either over
// 300 mm, or both over 200 mm is refused. One side above 200 passes.
bool SizeAcceptable(int widthMm, int heightMm, bool inches);

} // namespace CardSize

// The size fields shared by the two size dialogs: the presets, width and height with their unit box,
// and "Выпуск под обрез" with the bleed width and its unit box. The values are kept in millimetres.
class TCardSizeBox : public QWidget
{
    Q_OBJECT

public:
    explicit TCardSizeBox(QWidget *parent = nullptr);

    int WidthMm() const { return mWidth; }
    int HeightMm() const { return mHeight; }
    int BleedMm() const { return mBleed; }
    bool Inches() const { return mInches; }
    bool UseBleed() const;
    TSizePreset Preset() const;

    void setSize(int widthMm, int heightMm);
    void setBleed(int bleedMm, bool use);
    void setInches(bool inches);
    // Selects a preset without applying it.
    void setPreset(TSizePreset preset);
    // Selects a preset and takes its size (in the orientation of the present size) and unit.
    void ApplyPreset(TSizePreset preset);

    // `ShowSizeFields`: the values into the fields.
    void ShowSizeFields();
    // `ApplySizeFields`: the fields read back, bleed limited to 1..5, width and height to 10..200.
    void ApplySizeFields();
    // Whether leaving a field applies the limits (the wizard) or only stores the value (resize dialog).
    void setLimitOnLeave(bool limit) { mLimitOnLeave = limit; }

    QLineEdit *WidthField() const { return mWidthField; }
    QLineEdit *HeightField() const { return mHeightField; }
    QLineEdit *BleedField() const { return mBleedField; }

Q_SIGNALS:
    // "Подробнее..." was pressed.
    void moreAboutBleed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FieldEdited(QLineEdit *field);
    void FieldLeft(QLineEdit *field);
    void Step(QLineEdit *field, int delta);
    void UnitChanged(int index);

    int mWidth = 89;
    int mHeight = 51;
    int mBleed = 2;
    bool mInches = true;
    bool mShowing = false;
    bool mLimitOnLeave = true;
    QRadioButton *mPresets[5] = {};
    QLineEdit *mWidthField = nullptr;
    QLineEdit *mHeightField = nullptr;
    QLineEdit *mBleedField = nullptr;
    QComboBox *mUnitsSize = nullptr;
    QComboBox *mUnitsBleed = nullptr;
    QCheckBox *mUseBleed = nullptr;
};

} // namespace vellumo
