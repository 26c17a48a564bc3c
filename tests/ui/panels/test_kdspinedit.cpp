// SPDX-License-Identifier: GPL-3.0-or-later
// The spin edits with units: reading the text, clamping, stepping, the suffix and the key filter.
#include "panels/kdspinedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>

using namespace vellumo;

namespace {

// Tests pass this to setAddChar() and then expect it right behind the digits, with no blank
// between: 30 reads "30°".
const QString kDegree = QStringLiteral("°");

// A spin edit's line edit, to type into and read back.
QLineEdit *Edit(QAbstractSpinBox *box)
{
    // Works for both spin edit classes, since it asks only for a child of type QLineEdit. Text
    // written through it with setText() is not a key press, so it can hold what the key filter
    // would refuse.
    return box->findChild<QLineEdit *>();
}

// The delta is in Qt's wheel units, where one notch of a common mouse is 120: -240 is two notches
// down and 60 is half a notch. sendEvent() delivers before it returns, so the value can be read on
// the next line.
void Wheel(QWidget *w, int delta)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// Where the buttons lie depends on the style and on the size of the box, so the style is asked for
// the rectangle instead of using fixed pixels. The box must have its final size before the call.
QPoint ButtonCentre(QAbstractSpinBox *box, QStyle::SubControl button)
{
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_All;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = box->buttonSymbols();
    option.frame = box->hasFrame();
    return box->style()->subControlRect(QStyle::CC_SpinBox, &option, button, box).center();
}

} // namespace

// Each test builds its own field, sets it up, feeds it by text, key, wheel, mouse or stepBy(), and
// compares Value() and the shown text. No field outlives its test, so the tests share no state and
// may run in any order. A function ending in _data fills the table that runs the function of the
// same name once per row.
class TestKdSpinEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsText_data();
    void readsText();
    void lastGoodValueOnBadText();
    void setValueWritesClampedNumberWithSuffix();
    void noLimitsWhenMinEqualsMax();
    void stepsByIncrement();
    void readOnlyDoesNotStep();
    void wheelNotchIsOneIncrement();
    void leavingClamps();
    void typingKeepsSuffixAtEnd();
    void buttonReleaseAndEnterAreReported();

    void decimalKeys_data();
    void decimalKeys();
    void decimalEnterIsSwallowed();
    void decimalShowsPlaces();
    void decimalStepBackFromLowerLimit();
    void decimalReadsEitherSeparator();
};

void TestKdSpinEdit::readsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    // Decides what an empty text yields: the lower limit when false, the default of 10 set in
    // readsText() when true.
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<int>("expected");

    QTest::newRow("number with suffix") << QStringLiteral("45°") << -180 << 180 << false << 45;
    QTest::newRow("negative") << QStringLiteral("-90°") << -180 << 180 << false << -90;
    QTest::newRow("above the upper limit") << QStringLiteral("401") << 8 << 400 << false << 400;
    QTest::newRow("below the lower limit") << QStringLiteral("5") << 8 << 400 << false << 8;
    QTest::newRow("empty gives the lower limit") << QString() << 8 << 400 << false << 8;
    QTest::newRow("empty gives the default") << QString() << 8 << 400 << true << 10;
    // A letter ends the reading, so the 5 behind it is lost. A dot or comma, in the next rows, is
    // skipped and the reading goes on.
    QTest::newRow("cut at a letter") << QStringLiteral("12a5") << 0 << 1000 << false << 12;
    QTest::newRow("separators are dropped") << QStringLiteral("12.5") << 0 << 1000 << false << 125;
    // The comma is skipped and the unit is not read: 1 and 5 join to 15.
    QTest::newRow("comma dropped too") << QStringLiteral("1,5 мм") << 0 << 1000 << false << 15;
    QTest::newRow("plus sign") << QStringLiteral("+7") << 0 << 1000 << false << 7;
}

void TestKdSpinEdit::readsText()
{
    QFETCH(QString, text);
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(bool, useDefault);
    QFETCH(int, expected);
    TsKdSpinEdit box;
    box.setRange(minValue, maxValue);
    box.setUseDefault(useDefault);
    // 10 lies inside 8 to 400 and differs from 8, so the two rows with empty text cannot be
    // mistaken for each other.
    box.setDefaultValue(10);
    Edit(&box)->setText(text);
    QCOMPARE(box.Value(), expected);
}

void TestKdSpinEdit::lastGoodValueOnBadText()
{
    TsKdSpinEdit box;
    box.setRange(-180, 180);
    box.setAddChar(kDegree);
    box.setValue(30);
    QCOMPARE(box.Value(), 30);
    // Signs without a digit are no number, so Value() falls back to 30 and the field shows it
    // again with its suffix. An empty text is another case: readsText() expects the lower limit or
    // the default there.
    Edit(&box)->setText(QStringLiteral("--°"));
    QCOMPARE(box.Value(), 30);
    QCOMPARE(Edit(&box)->text(), QStringLiteral("30°"));
    Edit(&box)->setText(QStringLiteral("abc"));
    QCOMPARE(box.Value(), 30);
    QCOMPARE(Edit(&box)->text(), QStringLiteral("30°"));
}

void TestKdSpinEdit::setValueWritesClampedNumberWithSuffix()
{
    TsKdSpinEdit box;
    box.setRange(-180, 180);
    box.setAddChar(kDegree);
    // Connected after the range and suffix are set, so only what setValue() emits is counted.
    QSignalSpy changed(&box, &TsKdSpinEdit::valueChanged);
    box.setValue(90);
    QCOMPARE(Edit(&box)->text(), QStringLiteral("90°"));
    // 500 is cut to 180 before it is written, and the signal carries the 180 as well, so a
    // listener does not see a value outside the range.
    box.setValue(500);
    QCOMPARE(Edit(&box)->text(), QStringLiteral("180°"));
    QCOMPARE(box.Value(), 180);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toInt(), 180);
    // The same value again writes nothing.
    box.setValue(180);
    QCOMPARE(changed.count(), 2);
}

void TestKdSpinEdit::noLimitsWhenMinEqualsMax()
{
    TsKdSpinEdit box;
    // Equal limits switch the range check off. Were 5 to 5 taken as a real range, both values
    // below would come back as 5.
    box.setRange(5, 5);
    box.setValue(123456);
    QCOMPARE(box.Value(), 123456);
    box.setValue(-7);
    QCOMPARE(box.Value(), -7);
}

void TestKdSpinEdit::stepsByIncrement()
{
    TsKdSpinEdit box;
    box.setRange(0, 20);
    box.setIncrement(5);
    // Steps add to the value as it is and do not snap to multiples of the increment: 3 + 5 gives
    // 8, not 5.
    box.setValue(3);
    box.show();
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.Value(), 8);
    QTest::keyClick(&box, Qt::Key_Down);
    // From 8 the first step gives 3; the second would give -2 and stops at the lower limit 0.
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.Value(), 0);
    // Four steps from 0 reach 20. The remaining two must stay there instead of going on to 30.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.Value(), 20);
}

void TestKdSpinEdit::readOnlyDoesNotStep()
{
    TsKdSpinEdit box;
    box.setRange(0, 20);
    box.setValue(3);
    box.setReadOnly(true);
    box.show();
    // Key and wheel are two separate ways to step, and the read-only state has to stop both.
    QTest::keyClick(&box, Qt::Key_Up);
    Wheel(&box, 120);
    QCOMPARE(box.Value(), 3);
}

void TestKdSpinEdit::wheelNotchIsOneIncrement()
{
    TsKdSpinEdit box;
    box.setRange(0, 100);
    box.setIncrement(2);
    box.setValue(10);
    box.show();
    Wheel(&box, 120);
    QCOMPARE(box.Value(), 12);
    // Two notches in one event count as two increments: 12 - 2 * 2 = 8.
    Wheel(&box, -240);
    QCOMPARE(box.Value(), 8);
    // Half a notch waits for the other half.
    Wheel(&box, 60);
    QCOMPARE(box.Value(), 8);
    // The second 60 completes 120, so exactly one increment is added to 8.
    Wheel(&box, 60);
    QCOMPARE(box.Value(), 10);
}

void TestKdSpinEdit::leavingClamps()
{
    QWidget window;
    auto *box = new TsKdSpinEdit(&window);
    box->setRange(8, 400);
    box->setAddChar(kDegree);
    auto *other = new QLineEdit(&window);
    other->move(0, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    // Set as text, 999 is in the field unclamped until the focus leaves it.
    Edit(box)->setText(QStringLiteral("999°"));
    other->setFocus();
    // Focus changes may be delivered later through the event loop, so the comparison is retried
    // until it holds or times out.
    QTRY_COMPARE(Edit(box)->text(), QStringLiteral("400°"));
}

void TestKdSpinEdit::typingKeepsSuffixAtEnd()
{
    TsKdSpinEdit box;
    box.setRange(-180, 180);
    box.setAddChar(kDegree);
    box.setValue(0);
    box.show();
    // The selection takes in the suffix too, so the first typed digit replaces "0°" as a whole and
    // the field must put the sign back itself.
    Edit(&box)->selectAll();
    QTest::keyClicks(&box, QStringLiteral("45"));
    QCOMPARE(Edit(&box)->text(), QStringLiteral("45°"));
    QCOMPARE(Edit(&box)->cursorPosition(), 2);
    QCOMPARE(box.Value(), 45);
    // The caret at the very end still types in front of the suffix.
    Edit(&box)->setCursorPosition(3);
    QTest::keyClicks(&box, QStringLiteral("1"));
    QCOMPARE(Edit(&box)->text(), QStringLiteral("451°"));
    QCOMPARE(Edit(&box)->cursorPosition(), 3);
    // While typing, the text may run past the limit: it still shows 451, but Value() already
    // answers 180.
    QCOMPARE(box.Value(), 180);
}

void TestKdSpinEdit::buttonReleaseAndEnterAreReported()
{
    TsKdSpinEdit box;
    box.setRange(0, 100);
    box.setValue(10);
    // Fixed before ButtonCentre() is called, because the button rectangle is computed from the
    // current size.
    box.resize(120, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy released(&box, &TsKdSpinEdit::stepReleased);
    QSignalSpy enter(&box, &TsKdSpinEdit::enterPressed);
    QTest::mouseClick(&box, Qt::LeftButton, {}, ButtonCentre(&box, QStyle::SC_SpinBoxUp));
    // No increment was set, so this also fixes the default step of 1.
    QCOMPARE(box.Value(), 11);
    QCOMPARE(released.count(), 1);
    // A click in the text is no button.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
    QCOMPARE(released.count(), 1);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
}

void TestKdSpinEdit::decimalKeys_data()
{
    QTest::addColumn<QString>("before"); // the number; | marks the caret
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    QTest::newRow("digit") << QStringLiteral("1|") << 2 << QStringLiteral("5") << QStringLiteral("15");
    QTest::newRow("letter refused") << QStringLiteral("1|") << 2 << QStringLiteral("x")
                                    << QStringLiteral("1");
    QTest::newRow("separator") << QStringLiteral("1|") << 2 << QStringLiteral(".") << QStringLiteral("1.");
    QTest::newRow("second separator refused")
        << QStringLiteral("1.5|") << 2 << QStringLiteral(".") << QStringLiteral("1.5");
    // With 0 places a fraction could not be kept, so the separator is refused even where none is
    // present yet.
    QTest::newRow("separator without places refused")
        << QStringLiteral("1|") << 0 << QStringLiteral(".") << QStringLiteral("1");
    // Letting it in would give ".-1", with the sign no longer at the start.
    QTest::newRow("separator in front of a sign refused")
        << QStringLiteral("|-1") << 2 << QStringLiteral(".") << QStringLiteral("-1");
    QTest::newRow("comma is not the separator here")
        << QStringLiteral("1|") << 2 << QStringLiteral(",") << QStringLiteral("1");
    QTest::newRow("sign at the start")
        << QStringLiteral("|1") << 2 << QStringLiteral("-") << QStringLiteral("-1");
    QTest::newRow("sign elsewhere refused")
        << QStringLiteral("1|") << 2 << QStringLiteral("-") << QStringLiteral("1");
    QTest::newRow("second sign refused")
        << QStringLiteral("|-1") << 2 << QStringLiteral("+") << QStringLiteral("-1");
    // "\b" is only a marker in this table; decimalKeys() turns it into a real press of Backspace.
    QTest::newRow("backspace passes")
        << QStringLiteral("12|") << 2 << QStringLiteral("\b") << QStringLiteral("1");
}

void TestKdSpinEdit::decimalKeys()
{
    QFETCH(QString, before);
    QFETCH(int, places);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    TsKdDecimalSpinEdit box;
    box.setLocale(QLocale::c());
    box.setDecimalPlaces(places);
    box.setAddChar(QStringLiteral(" мм"));
    box.show();
    // The index of the mark is also the caret position once the mark is removed: "1.5|" gives 3,
    // "|-1" gives 0.
    const int caret = int(before.indexOf(u'|'));
    Edit(&box)->setText(QString(before).remove(u'|') + QStringLiteral(" мм"));
    // Must follow setText(), which moves the caret to the end, here behind the suffix.
    Edit(&box)->setCursorPosition(caret);
    if (typed == QStringLiteral("\b"))
        QTest::keyClick(&box, Qt::Key_Backspace);
    else
        QTest::keyClicks(&box, typed);
    // The suffix is part of the comparison, so neither an accepted nor a refused key may damage
    // it.
    QCOMPARE(Edit(&box)->text(), after + QStringLiteral(" мм"));
}

void TestKdSpinEdit::decimalEnterIsSwallowed()
{
    // The parent would see an Enter the field let through.
    class Parent : public QWidget
    {
    public:
        int keys = 0;

    protected:
        // Qt passes a key event that a child ignores on to its parent widget, so each call here is
        // a key the field did not consume.
        void keyPressEvent(QKeyEvent *) override { ++keys; }
    } parent;
    auto *box = new TsKdDecimalSpinEdit(&parent);
    parent.show();
    QSignalSpy enter(box, &TsKdDecimalSpinEdit::enterPressed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(parent.keys, 0);
    auto *integer = new TsKdSpinEdit(&parent);
    // The counterpart: the integer field lets Enter through, which also proves that the parent's
    // counter works and that the 0 above means something.
    QTest::keyClick(integer, Qt::Key_Return);
    QCOMPARE(parent.keys, 1);
}

void TestKdSpinEdit::decimalShowsPlaces()
{
    TsKdDecimalSpinEdit box;
    box.setLocale(QLocale::c());
    box.setRange(0, 100);
    box.setValue(2.5);
    // Two places are shown without a call to setDecimalPlaces(), so two is the default.
    QCOMPARE(Edit(&box)->text(), QStringLiteral("2.50"));
    // Changing the places rewrites the shown text at once, without a new setValue().
    box.setDecimalPlaces(1);
    QCOMPARE(Edit(&box)->text(), QStringLiteral("2.5"));
    box.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    box.setValue(3.26);
    // 3.26 is rounded to one place for display, and the locale supplies the comma.
    QCOMPARE(Edit(&box)->text(), QStringLiteral("3,3"));
}

void TestKdSpinEdit::decimalStepBackFromLowerLimit()
{
    TsKdDecimalSpinEdit box;
    box.setLocale(QLocale::c());
    box.setRange(0.5, 10);
    box.setIncrement(1);
    box.setValue(1.2);
    // 1.2 - 1 would be 0.2, so the step stops at 0.5 and the field keeps 1.2 in mind.
    box.stepBy(-1);
    QCOMPARE(box.Value(), 0.5);
    // Returns to the remembered 1.2 instead of going to 0.5 + 1 = 1.5. The memory serves once: the
    // next step up adds the plain increment and gives 2.2.
    box.stepBy(1);
    QCOMPARE(box.Value(), 1.2);
    box.stepBy(1);
    QCOMPARE(box.Value(), 2.2);
    // A step that stays inside does not remember anything.
    box.stepBy(-1);
    box.stepBy(1);
    QCOMPARE(box.Value(), 2.2);
}

void TestKdSpinEdit::decimalReadsEitherSeparator()
{
    TsKdDecimalSpinEdit box;
    box.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    box.setRange(0, 100);
    Edit(&box)->setText(QStringLiteral("2,75 мм"));
    QCOMPARE(box.Value(), 2.75);
    // The dot is read as a decimal separator although this locale writes a comma. The integer
    // field differs: it drops separators and reads "12.5" as 125.
    Edit(&box)->setText(QStringLiteral("3.5"));
    QCOMPARE(box.Value(), 3.5);
    Edit(&box)->setText(QStringLiteral("500"));
    QCOMPARE(box.Value(), 100.0);
}

QTEST_MAIN(TestKdSpinEdit)
#include "test_kdspinedit.moc"
