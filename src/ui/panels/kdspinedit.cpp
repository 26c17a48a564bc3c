// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/kdspinedit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vellumo {

namespace {

// QChar::isDigit would also accept the digits of other scripts; only 0 to 9 count here.
bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsSign(QChar c)
{
    return c == u'+' || c == u'-';
}

// The part of a field's text that can hold a number: up to the first character that is neither a digit,
// a sign nor a decimal separator.
QString NumberPrefix(const QString &text, QChar decimal)
{
    // "12,5 mm" gives "12,5", and text starting with a letter gives an empty string. The order of
    // signs and separators is not checked here; the conversion in Parse rejects a wrong one.
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (!IsAsciiDigit(c) && !IsSign(c) && c != u',' && c != u'.' && c != decimal)
            break;
        ++end;
    }
    return text.left(end);
}

} // namespace

// The base ------------------------------------------------------------------------------------------------

TKdSpinEditBase::TKdSpinEditBase(QWidget *parent) : QAbstractSpinBox(parent)
{
    // The value is read from the text when asked; the spin box itself keeps none.
    setKeyboardTracking(false);
    // textEdited comes only from the user's edits, not from setText, so KeepSuffix can rewrite the
    // text without calling itself again.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TKdSpinEditBase::KeepSuffix);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TKdSpinEditBase::textChanged);
}

void TKdSpinEditBase::setAddChar(const QString &suffix)
{
    if (suffix == mAddChar)
        return;
    // The number has to be read while the old suffix is still set. Afterwards NumberText would
    // look for the new one and leave the old one in the text.
    const QString number = NumberText();
    mAddChar = suffix;
    WriteText(number);
    updateGeometry();
}

// Removes every copy of the suffix from a local copy of the text; the field itself stays
// unchanged.
QString TKdSpinEditBase::NumberText() const
{
    QString text = lineEdit()->text();
    if (!mAddChar.isEmpty())
        text.remove(mAddChar);
    return text;
}

void TKdSpinEditBase::WriteText(const QString &number)
{
    const QString text = number + mAddChar;
    // Equal text is left alone, which keeps the caret, the selection and the edit's undo list.
    if (lineEdit()->text() == text)
        return;
    // The caret keeps its place but does not enter the suffix: at position 4 of "1234", it moves
    // to 2 when "99" is written.
    const int cursor = std::min<int>(lineEdit()->cursorPosition(), int(number.size()));
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

void TKdSpinEditBase::KeepSuffix()
{
    if (mAddChar.isEmpty())
        return;
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    // Every copy of the suffix the typing left in the middle is taken out; one stays at the end, and the
    // caret stands in front of it.
    QString number;
    // Counts the kept characters that stood before the caret. With suffix "%", text "50%7" and the
    // caret at 4, the number is "507" and the caret lands at 3 in "507%".
    int newCursor = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (text.mid(i, mAddChar.size()) == mAddChar) {
            i += mAddChar.size();
            continue;
        }
        if (i < cursor)
            ++newCursor;
        number += text.at(i);
        ++i;
    }
    if (number + mAddChar != text)
        edit->setText(number + mAddChar);
    edit->setCursorPosition(std::min<int>(newCursor, int(number.size())));
}

// Measures the widest text the subclass expects and lets the style add frame and buttons. Whatever
// changes that text, such as limits or suffix, must call updateGeometry.
QSize TKdSpinEditBase::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const int width = fm.horizontalAdvance(WidestText() + u' ') + 4;
    const int height = lineEdit()->sizeHint().height();
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, height), this);
}

// The same as the preferred size, so a layout does not squeeze the field below its widest number.
QSize TKdSpinEditBase::minimumSizeHint() const
{
    return sizeHint();
}

// The limits play no part here: both arrows stay active at a limit, and setValue cuts the step.
QAbstractSpinBox::StepEnabled TKdSpinEditBase::stepEnabled() const
{
    // Read-only fields still take the step, to beep.
    return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

void TKdSpinEditBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Q_EMIT enterPressed();
    QAbstractSpinBox::keyPressEvent(event);
}

void TKdSpinEditBase::wheelEvent(QWheelEvent *event)
{
    if (!isEnabled()) {
        // Left for the parent, so a scroll area around a disabled field can still scroll.
        event->ignore();
        return;
    }
    // One step per notch (120 eighths of a degree), whatever the modifiers.
    mWheelRemainder += event->angleDelta().y();
    // Small deltas add up: three events of 50 make 150, which is one step with 30 left over.
    // Division rounds towards zero, so -130 is one step down with -10 left.
    const int steps = mWheelRemainder / 120;
    mWheelRemainder -= steps * 120;
    if (steps != 0)
        stepBy(steps);
    event->accept();
}

void TKdSpinEditBase::mousePressEvent(QMouseEvent *event)
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QStyle::SubControl hit =
        style()->hitTestComplexControl(QStyle::CC_SpinBox, &option, event->position().toPoint(), this);
    // Remembers that the press began on an arrow. The release then reports stepReleased wherever
    // the pointer is by that time, which marks the end of a held-down arrow.
    mButtonDown =
        event->button() == Qt::LeftButton && (hit == QStyle::SC_SpinBoxUp || hit == QStyle::SC_SpinBoxDown);
    QAbstractSpinBox::mousePressEvent(event);
}

void TKdSpinEditBase::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class ends its auto-repeat first, so no further step follows the signal.
    QAbstractSpinBox::mouseReleaseEvent(event);
    if (mButtonDown && event->button() == Qt::LeftButton) {
        mButtonDown = false;
        Q_EMIT stepReleased();
    }
}

void TKdSpinEditBase::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Leaving the field replaces whatever was typed by the value it reads as.
    Settle();
}

// Integer ---------------------------------------------------------------------------------------------------

TsKdSpinEdit::TsKdSpinEdit(QWidget *parent) : TKdSpinEditBase(parent)
{
    // Set before TextEdited is connected, so the starting zero does not emit valueChanged.
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TsKdSpinEdit::TextEdited);
}

// Equal limits mean no limit at all. Limits given in reverse are put in order, so 10 and 0 allow 0
// to 10.
int TsKdSpinEdit::CheckValue(int value) const
{
    if (mMinValue == mMaxValue)
        return value;
    return std::clamp(value, std::min(mMinValue, mMaxValue), std::max(mMinValue, mMaxValue));
}

std::optional<int> TsKdSpinEdit::Parse() const
{
    const QString text = NumberText();
    // An empty field counts as a value, and this one is returned without passing CheckValue.
    if (text.isEmpty())
        return mUseDefault ? mDefaultValue : mMinValue;
    // Separators are dropped, not read as decimals: "1.250" gives 1250. A sign in the middle, as
    // in "5-3", or a number too large for int fails the conversion and gives no value.
    QString kept;
    for (const QChar c : NumberPrefix(text, locale().decimalPoint().at(0)))
        if (IsAsciiDigit(c) || IsSign(c))
            kept += c;
    bool ok = false;
    const int value = kept.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return CheckValue(value);
}

// Although const, this can rewrite the text and so emit textChanged. TextEdited calls Parse
// instead, so that it does not disturb a number being typed.
int TsKdSpinEdit::Value() const
{
    const std::optional<int> value = Parse();
    if (!value) {
        // The field cannot say what it holds: it shows the last good value again.
        const int good = CheckValue(mLastGood);
        const_cast<TsKdSpinEdit *>(this)->WriteText(QString::number(good));
        return good;
    }
    mLastGood = *value;
    return mLastGood;
}

void TsKdSpinEdit::setValue(int value)
{
    value = CheckValue(value);
    // Values are compared, not texts: "007" stays when 7 is set. A blank line is always written,
    // because it would read as the default or the minimum.
    if (!lineEdit()->text().isEmpty() && Value() == value)
        return;
    mLastGood = value;
    WriteText(QString::number(value));
}

// Changing a limit does not rewrite the text. The new limit takes effect when the value is next
// read or set.
void TsKdSpinEdit::setMinValue(int value)
{
    mMinValue = value;
    updateGeometry();
}

void TsKdSpinEdit::setMaxValue(int value)
{
    mMaxValue = value;
    updateGeometry();
}

void TsKdSpinEdit::setRange(int minValue, int maxValue)
{
    mMinValue = minValue;
    mMaxValue = maxValue;
    updateGeometry();
}

void TsKdSpinEdit::stepBy(int steps)
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // Computed in 64 bits, since a step up from the largest int would overflow; the result is
    // brought back into int range before setValue applies the limits.
    const qint64 next = qint64(Value()) + qint64(steps) * mIncrement;
    setValue(int(std::clamp<qint64>(next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

// Without limits, room is made for six digits and a minus sign. Otherwise the longer of the two
// limits decides, so 0 to 100 is measured as "100".
QString TsKdSpinEdit::WidestText() const
{
    const QString low = QString::number(mMinValue == mMaxValue ? -999999 : mMinValue);
    const QString high = QString::number(mMinValue == mMaxValue ? 999999 : mMaxValue);
    return (low.size() > high.size() ? low : high) + AddChar();
}

// With limits 0 to 100, "007" becomes "7" and "150" becomes "100".
void TsKdSpinEdit::Settle()
{
    WriteText(QString::number(Value()));
}

void TsKdSpinEdit::TextEdited()
{
    // Half-typed numbers ("-") are left alone until they read.
    const std::optional<int> value = NumberText().isEmpty() ? std::nullopt : Parse();
    // Reports only a changed value: going from "7" to "07" is silent. As this hangs on
    // textChanged, a value set by the program is reported too.
    if (value && *value != mLastEmitted) {
        mLastEmitted = *value;
        Q_EMIT valueChanged(*value);
    }
}

// Decimal ---------------------------------------------------------------------------------------------------

TsKdDecimalSpinEdit::TsKdDecimalSpinEdit(QWidget *parent) : TKdSpinEditBase(parent)
{
    lineEdit()->setText(Format(0));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TsKdDecimalSpinEdit::TextEdited);
}

QString TsKdDecimalSpinEdit::Format(double value) const
{
    // QString::number always writes a point and no group separators, so swapping that one
    // character suits the locale: 2.5 with two places becomes "2,50" where the comma is used.
    QString text = QString::number(value, 'f', mDecimalPlaces);
    const QChar decimal = locale().decimalPoint().at(0);
    if (decimal != u'.')
        text.replace(u'.', decimal);
    return text;
}

double TsKdDecimalSpinEdit::CheckValue(double value) const
{
    if (mMinValue == mMaxValue)
        return value;
    return std::clamp(value, std::min(mMinValue, mMaxValue), std::max(mMinValue, mMaxValue));
}

std::optional<double> TsKdDecimalSpinEdit::Parse() const
{
    const QString text = NumberText();
    if (text.isEmpty())
        return mUseDefault ? mDefaultValue : mMinValue;
    // Unlike the integer field, separators count. In a comma locale "1.250,5" turns into
    // "1.250.5", which is no number, so there is no value.
    QString number = NumberPrefix(text, locale().decimalPoint().at(0));
    // Either separator reads as the decimal point.
    number.replace(locale().decimalPoint().at(0), u'.').replace(u',', u'.');
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return CheckValue(value);
}

double TsKdDecimalSpinEdit::Value() const
{
    const std::optional<double> value = Parse();
    if (!value) {
        const double good = CheckValue(mLastGood);
        const_cast<TsKdDecimalSpinEdit *>(this)->WriteText(Format(good));
        return good;
    }
    mLastGood = *value;
    return mLastGood;
}

void TsKdDecimalSpinEdit::setValue(double value)
{
    value = CheckValue(value);
    // Texts are compared here, so "2,5" is rewritten as "2,50" when two places are set. The field
    // keeps only the rounded text: 1.234 with two places reads back as 1.23.
    if (!lineEdit()->text().isEmpty() && NumberText() == Format(value))
        return;
    mLastGood = value;
    WriteText(Format(value));
}

void TsKdDecimalSpinEdit::setMinValue(double value)
{
    mMinValue = value;
    updateGeometry();
}

void TsKdDecimalSpinEdit::setMaxValue(double value)
{
    mMaxValue = value;
    updateGeometry();
}

void TsKdDecimalSpinEdit::setRange(double minValue, double maxValue)
{
    mMinValue = minValue;
    mMaxValue = maxValue;
    updateGeometry();
}

void TsKdDecimalSpinEdit::setDecimalPlaces(int places)
{
    places = std::clamp(places, 0, 10);
    if (places == mDecimalPlaces)
        return;
    // Fewer places round for good: 1.27 shown with one place becomes 1.3, and going back to two
    // gives 1.30.
    const double value = Value();
    mDecimalPlaces = places;
    WriteText(Format(value));
    updateGeometry();
}

void TsKdDecimalSpinEdit::stepBy(int steps)
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    const double current = Value();
    // With minimum 1, increment 5 and value 3, a step down stops at 1 and remembers 3; the next
    // step up returns to 3, not 6.
    if (steps > 0 && mHasStepBack) {
        // Back to where the stop at the lower limit came from.
        mHasStepBack = false;
        setValue(mStepBack);
        return;
    }
    mHasStepBack = false;
    const double next = current + steps * mIncrement;
    if (steps < 0 && mMinValue != mMaxValue && next < std::min(mMinValue, mMaxValue)) {
        const double low = std::min(mMinValue, mMaxValue);
        // Already at the limit there is nothing to remember, and the mark was cleared above, so a
        // second step down gives up the way back.
        if (current > low) {
            mHasStepBack = true;
            mStepBack = current;
        }
        setValue(low);
        return;
    }
    // The upper limit needs no case of its own, as setValue clamps to it.
    setValue(next);
}

QString TsKdDecimalSpinEdit::WidestText() const
{
    const QString low = Format(mMinValue == mMaxValue ? -99999 : mMinValue);
    const QString high = Format(mMinValue == mMaxValue ? 99999 : mMaxValue);
    return (low.size() > high.size() ? low : high) + AddChar();
}

void TsKdDecimalSpinEdit::Settle()
{
    WriteText(Format(Value()));
}

void TsKdDecimalSpinEdit::TextEdited()
{
    const std::optional<double> value = NumberText().isEmpty() ? std::nullopt : Parse();
    if (value && *value != mLastEmitted) {
        mLastEmitted = *value;
        Q_EMIT valueChanged(*value);
    }
}

void TsKdDecimalSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Swallowed: Enter neither reaches a dialog's default button nor beeps.
        Q_EMIT enterPressed();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Cursor keys, Backspace and shortcuts are not typed characters and go on unfiltered.
    if (typed.size() != 1 || typed.at(0).category() == QChar::Other_Control ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        TKdSpinEditBase::keyPressEvent(event);
        return;
    }
    const QChar c = typed.at(0);
    const QChar decimal = locale().decimalPoint().at(0);
    const QLineEdit *edit = lineEdit();
    const QString number = NumberText();
    // Where the key would go, and the text it would go into with the selection replaced.
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString rest = number;
    if (edit->hasSelectedText())
        rest.remove(edit->selectionStart(), edit->selectedText().size());
    // Digits always pass. With "-5" another minus is refused unless the old one is selected and
    // about to be replaced. A separator passes once, only when decimals are shown, and not in
    // front of a sign. Only the locale's own separator can be typed, although Parse also reads a
    // pasted point or comma.
    bool accept = false;
    if (IsAsciiDigit(c))
        accept = true;
    else if (IsSign(c))
        accept = at == 0 && !(rest.contains(u'+') || rest.contains(u'-'));
    else if (c == decimal)
        accept = mDecimalPlaces > 0 && !rest.contains(decimal) && !(at < rest.size() && IsSign(rest.at(at)));
    if (!accept) {
        // A refused key counts as handled, so it does not travel on to the parent widget.
        event->accept();
        return;
    }
    TKdSpinEditBase::keyPressEvent(event);
}

} // namespace vellumo
