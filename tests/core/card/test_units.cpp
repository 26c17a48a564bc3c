// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/units.h"

#include <QTest>

using namespace vellumo;

// Checks the Units conversions between millimetres, inches and pixels, and the rounding to whole
// pixels. Qt Test calls a slot ending in _data first, then runs the slot of the same name once per
// row, where QFETCH reads the columns by name and type. Card lengths and other lengths have
// separate tables because the two conversions use different factors.
class TestUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundHalfEven_data();
    void roundHalfEven();
    void cardMmToPixels_data();
    void cardMmToPixels();
    void mmToPixels_data();
    void mmToPixels();
    void inchesAndBack();
};

// A tie goes to the even neighbour on both sides of zero, so 2.5 gives 2 and -3.5 gives -4. Adding
// a half and truncating would turn 2.5 into 3.
void TestUnits::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5 goes down to even") << 2.5 << 2;
    QTest::newRow("3.5 goes up to even") << 3.5 << 4;
    QTest::newRow("0.5 goes to zero") << 0.5 << 0;
    QTest::newRow("-2.5 goes to -2") << -2.5 << -2;
    QTest::newRow("-3.5 goes to -4") << -3.5 << -4;
    QTest::newRow("below half goes down") << 70.49 << 70;
    QTest::newRow("above half goes up") << 2.51 << 3;
    QTest::newRow("whole stays") << 1179.0 << 1179;
}

void TestUnits::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(Units::RoundHalfEven(value), expected);
}

// Expected values are mm * dpi * 0.0393, rounded half to even: 10 * 500 * 0.0393 = 196.5 gives
// 196, while 25 * 600 * 0.0393 = 589.5 gives 590.
void TestUnits::cardMmToPixels_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("90 mm at 600 dpi") << 90.0 << 600.0 << 2122;        // 2122.2
    QTest::newRow("50 mm at 600 dpi") << 50.0 << 600.0 << 1179;        // 1179.0
    QTest::newRow("2 mm bleed at 600 dpi") << 2.0 << 600.0 << 47;      // 47.16
    QTest::newRow("90 mm at 1200 dpi") << 90.0 << 1200.0 << 4244;      // 4244.4
    QTest::newRow("50 mm at 300 dpi") << 50.0 << 300.0 << 590;         // 589.5, tie up to even
    QTest::newRow("tie rounds to even, down") << 10.0 << 500.0 << 196; // 196.5
    QTest::newRow("tie rounds to even, up") << 25.0 << 600.0 << 590;   // 589.5
    QTest::newRow("75 mm at 600 dpi tie") << 75.0 << 600.0 << 1768;    // 1768.5
    QTest::newRow("0.0393 is not 1/25.4") << 100.0 << 600.0 << 2358;   // 1/25.4 would give 2362
    QTest::newRow("zero") << 0.0 << 600.0 << 0;
}

void TestUnits::cardMmToPixels()
{
    QFETCH(double, mm);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(Units::CardMmToPixels(mm, dpi), pixels);
}

// Expected values are mm * dpi / 25.4, rounded half to even. The "one inch" row tells the two
// factors apart: 25.4 mm at 600 dpi is 600 here, but 0.0393 would give 599.
void TestUnits::mmToPixels_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("3 mm margin at 600 dpi") << 3.0 << 600.0 << 71;               // 70.87
    QTest::newRow("3 mm margin + 2 mm bleed at 600 dpi") << 5.0 << 600.0 << 118; // 118.11
    QTest::newRow("1 mm frame at 600 dpi") << 1.0 << 600.0 << 24;                // 23.62
    QTest::newRow("3 mm frame and bleed at 600 dpi") << 3.0 << 600.0 << 71;
    QTest::newRow("one inch") << 25.4 << 600.0 << 600;
    QTest::newRow("tie rounds to even, up") << 0.3175 << 600.0 << 8;  // 7.5
    QTest::newRow("tie rounds to even, down") << 0.635 << 100.0 << 2; // 2.5
}

void TestUnits::mmToPixels()
{
    QFETCH(double, mm);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(Units::MmToPixels(mm, dpi), pixels);
}

void TestUnits::inchesAndBack()
{
    QCOMPARE(Units::InchesToPixels(2.0, 600), 1200);
    // The division must be done in floating point; 300 / 600 in integers would give 0.
    QCOMPARE(Units::PixelsToInches(300, 600), 0.5);
    QCOMPARE(Units::PixelsToMm(600, 600), 25.4);
    QCOMPARE(Units::MmToPixelsF(12.7, 1200), 600.0);
    // A resolution of zero gives 0 instead of a division by zero.
    QCOMPARE(Units::PixelsToMm(10, 0), 0.0);
}

QTEST_GUILESS_MAIN(TestUnits)
#include "test_units.moc"
