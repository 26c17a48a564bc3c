// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include <optional>

namespace vellumo {

// What the two spin edits with units share: a unit suffix kept at the end of the text while the user
// types, one step per wheel notch, a beep instead of a step when read-only, and signals for Enter and for
// the release of an up or down button (panels write a value on these).
class TKdSpinEditBase : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit TKdSpinEditBase(QWidget *parent = nullptr);

    // The unit shown after the number, such as "°" or " мм"; may be empty.
    QString AddChar() const { return mAddChar; }
    void setAddChar(const QString &suffix);

    // The field's text editor (for the text as typed).
    QLineEdit *LineEdit() const { return lineEdit(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Enter or Return was pressed in the field.
    void enterPressed();
    // The mouse let go of the up or down button.
    void stepReleased();
    // The text changed, by typing, stepping or a new value.
    void textChanged(const QString &text);

protected:
    // Writes the value's text (the number followed by the suffix) without moving the caret past it.
    void WriteText(const QString &number);
    // The text with the suffix taken off.
    QString NumberText() const;
    // The longest text the field shows, for its size.
    virtual QString WidestText() const = 0;
    // The value after leaving the field: clamped and written back.
    virtual void Settle() = 0;

    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void KeepSuffix();

    QString mAddChar;
    bool mButtonDown = false;
    int mWheelRemainder = 0; // eighths of a degree not yet stepped
};

// An integer field with up and down buttons and a unit suffix.
//
// Reading: an empty text gives DefaultValue with UseDefault, else MinValue; otherwise the text is cut at
// the first character that is not a digit, "+", "-", "," or "." (or the locale's decimal separator), the
// digits and signs of what is left are converted, and the result is clamped. A text that does not
// convert is replaced by the last good value. MinValue equal to MaxValue means no limits.
class TsKdSpinEdit : public TKdSpinEditBase
{
    Q_OBJECT

public:
    explicit TsKdSpinEdit(QWidget *parent = nullptr);

    int Value() const;
    // Writes the clamped value with the suffix; nothing when the field already shows that value.
    void setValue(int value);

    int MinValue() const { return mMinValue; }
    void setMinValue(int value);
    int MaxValue() const { return mMaxValue; }
    void setMaxValue(int value);
    void setRange(int minValue, int maxValue);

    int Increment() const { return mIncrement; }
    void setIncrement(int increment) { mIncrement = increment; }

    bool UseDefault() const { return mUseDefault; }
    void setUseDefault(bool on) { mUseDefault = on; }
    int DefaultValue() const { return mDefaultValue; }
    void setDefaultValue(int value) { mDefaultValue = value; }

    // The value held within the limits.
    int CheckValue(int value) const;

    void stepBy(int steps) override;

Q_SIGNALS:
    // The value the field shows changed (typing, stepping or setValue).
    void valueChanged(int value);

protected:
    QString WidestText() const override;
    void Settle() override;

private:
    // The value the text reads as, clamped; nothing when it does not convert.
    std::optional<int> Parse() const;
    void TextEdited();

    int mMinValue = 0;
    int mMaxValue = 0;
    int mIncrement = 1;
    bool mUseDefault = false;
    int mDefaultValue = 0;
    // The value last read or written successfully; a text that does not convert falls back to it.
    mutable int mLastGood = 0;
    int mLastEmitted = 0;
};

// A decimal field with up and down buttons, a unit suffix and DecimalPlaces decimals.
//
// Keys other than digits, "+", "-", the locale's decimal separator and control keys are refused; the
// separator is refused without decimal places, when there already is one and in front of a sign; a sign
// only at the start when there is none yet. Enter is swallowed (enterPressed is emitted). Stepping down
// below MinValue stops at it and remembers where it came from: the next step up goes back there.
class TsKdDecimalSpinEdit : public TKdSpinEditBase
{
    Q_OBJECT

public:
    explicit TsKdDecimalSpinEdit(QWidget *parent = nullptr);

    double Value() const;
    void setValue(double value);

    double MinValue() const { return mMinValue; }
    void setMinValue(double value);
    double MaxValue() const { return mMaxValue; }
    void setMaxValue(double value);
    void setRange(double minValue, double maxValue);

    double Increment() const { return mIncrement; }
    void setIncrement(double increment) { mIncrement = increment; }

    int DecimalPlaces() const { return mDecimalPlaces; }
    void setDecimalPlaces(int places);

    bool UseDefault() const { return mUseDefault; }
    void setUseDefault(bool on) { mUseDefault = on; }
    double DefaultValue() const { return mDefaultValue; }
    void setDefaultValue(double value) { mDefaultValue = value; }

    double CheckValue(double value) const;

    void stepBy(int steps) override;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    QString WidestText() const override;
    void Settle() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString Format(double value) const;
    std::optional<double> Parse() const;
    void TextEdited();

    double mMinValue = 0;
    double mMaxValue = 0;
    double mIncrement = 1;
    int mDecimalPlaces = 2;
    bool mUseDefault = false;
    double mDefaultValue = 0;
    mutable double mLastGood = 0;
    double mLastEmitted = 0;
    // Where a down step that stopped at MinValue came from; the next up step returns there.
    bool mHasStepBack = false;
    double mStepBack = 0;
};

} // namespace vellumo
