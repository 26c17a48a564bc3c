// SPDX-License-Identifier: GPL-3.0-or-later
// The text a cell shows for a number under its number format: the codes spreadsheet programs write for
// contact lists (phones, codes with leading zeros, percentages, amounts, dates, times) and the day count
// of both date systems.
#include "database/numberformat.h"

#include <QLocale>
#include <QTest>

using namespace vellumo;

// Checks the text that FormatNumber returns for a number under a format code. The tests come in
// pairs: the method ending in _data fills a table, and Qt Test then runs its partner once per row,
// with QFETCH picking the columns by name. One pair passes the code itself with a date system, the
// other a numeric id with an optional code. Values are streamed into a row in the order its
// columns were added, so the two orders have to change together. The default locale is set before
// the tables run.
class TestNumberFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the default locale, so that a result such as "5 March 2015" or "3.5" does not depend on
    // the language settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void formats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("shown");
        // Keeps the table to one line per case. Both texts go through fromUtf8 because codes and
        // results hold characters such as "₽", and the date system may be left out, which means
        // 1900.
        auto row = [](const char *name, const char *code, double value, const char *shown, bool d1904 = false) {
            QTest::newRow(name) << QString::fromUtf8(code) << value << d1904 << QString::fromUtf8(shown);
        };
        row("general whole", "General", 74951234567, "74951234567");
        row("general fraction", "", 3.5, "3.5");
        // In binary the sum is 0.30000000000000004; the cell has to show the short decimal.
        row("general binary noise", "General", 0.1 + 0.2, "0.3");
        row("general negative", "General", -12.25, "-12.25");
        row("leading zeros", "000000", 1234, "001234");
        row("postcode", "000000", 101000, "101000");
        row("more digits than places", "000", 123456, "123456");
        row("phone layout", "\"+7\" (###) ###-##-##", 4951234567, "+7 (495) 123-45-67");
        row("phone with escaped plus", "\\+7\\ (000)\\ 000\\-00\\-00", 4951234567, "+7 (495) 123-45-67");
        // Seven digits leave the first three optional places empty, but the brackets and the space
        // are literal text and stay.
        row("phone layout, short number", "(###) ###-####", 5551234, "() 555-1234");
        row("percent", "0%", 0.25, "25%");
        row("percent with a space", "0\" \"%", 0.25, "25 %");
        // 12.5 is exact in binary, so this tells rounding half up (13) from rounding half to even
        // (12).
        row("percent rounds half up", "0%", 0.125, "13%");
        row("percent two decimals", "0.00%", 0.125, "12.50%");
        row("fixed two decimals", "0.00", 3.5, "3.50");
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value would
        // give 1.00.
        row("decimals round half up", "0.00", 1.005, "1.01");
        row("optional decimals", "0.##", 3.5, "3.5");
        row("optional decimals, whole", "#.##", 12, "12.");
        row("thousands", "#,##0", 1234567, "1,234,567");
        row("thousands and decimals", "#,##0.00", 1234.5, "1,234.50");
        row("thousands, small", "#,##0.00", 0.5, "0.50");
        row("thousands, negative", "#,##0.00", -1234.5, "-1,234.50");
        // A comma after the last digit place divides by a thousand: 1234567 becomes 1234.567 and
        // is shown as 1,235.
        row("scaled by a thousand", "#,##0,\" тыс.\"", 1234567, "1,235 тыс.");
        row("currency after", "#,##0.00 \"₽\"", 1234.5, "1,234.50 ₽");
        // Of the bracket, the symbol between "$" and the hyphen is shown and the locale number is
        // dropped.
        row("currency with locale", "[$₽-419]#,##0.00", 1234.5, "₽1,234.50");
        row("currency before", "[$$-409]#,##0.00", 1234.5, "$1,234.50");
        row("colour ignored", "[Red]0.0", 2.25, "2.3");
        // The second section receives the number without its sign; the brackets stand in for the
        // minus.
        row("negative section", "0.00;(0.00)", -2.5, "(2.50)");
        row("negative section red", "#,##0;[Red]-#,##0", -1500, "-1,500");
        row("zero section", "0;-0;\"ноль\"", 0, "ноль");
        row("text section ignored", "0;-0;0;@", 7, "7");
        // 2500 fails the condition and falls to the second section, whose comma scales it to 2.5.
        row("condition", "[<1000]0\" г\";0.0,\" кг\"", 2500, "2.5 кг");
        row("condition holds", "[<1000]0\" г\";0.0,\" кг\"", 250, "250 г");
        row("literal text", "\"№\" 0", 15, "№ 15");
        row("general with text", "General\" шт.\"", 12, "12 шт.");
        row("text placeholder", "@", 12, "12");
        row("scientific", "0.00E+00", 12345, "1.23E+04");
        row("scientific small", "0.00E+00", 0.000123, "1.23E-04");
        row("fraction shown plainly", "# ?/?", 1.5, "1.5");
        row("space of an underscore", "#,##0_)", 12, "12 ");
        row("fill ignored", "* #,##0", 12, "12");
        row("date", "dd.mm.yyyy", 42068, "05.03.2015");
        row("date short year", "d/m/yy", 42068, "5/3/15");
        // The 1904 count runs 1462 days behind the 1900 one: 42068 - 1462 = 40606, the same day.
        row("date 1904", "dd.mm.yyyy", 40606, "05.03.2015", true);
        row("date and time", "dd.mm.yyyy hh:mm", 42068 + 9.5 / 24, "05.03.2015 09:30");
        // The value lies 0.4 seconds before half past nine, so cutting off the fraction would show
        // 09:29:59.
        row("date and time rounded", "dd.mm.yyyy hh:mm:ss", 42068 + (9.5 * 3600 - 0.4) / 86400, "05.03.2015 09:30:00");
        row("month name", "d mmmm yyyy", 42068, "5 March 2015");
        row("short month", "dd-mmm-yy", 42068, "05-Mar-15");
        row("weekday", "dddd", 42068, "Thursday");
        row("time of day", "h:mm", 0.75, "18:00");
        row("time with seconds", "hh:mm:ss", 0.5 + 1.0 / 86400, "12:00:01");
        row("twelve hours", "h:mm AM/PM", 0.75, "6:00 PM");
        row("twelve hours, noon", "h:mm AM/PM", 0.5, "12:00 PM");
        row("twelve hours, midnight", "h:mm AM/PM", 0, "12:00 AM");
        // Next to seconds "mm" means minutes, not the month: 125 seconds are 2 minutes and 5
        // seconds.
        row("minutes and seconds", "mm:ss", 125.0 / 86400, "02:05");
        row("tenths of a second", "mm:ss.0", 125.3 / 86400, "02:05.3");
        // Brackets stop the hours from wrapping at 24: one and a half days are 36 hours.
        row("elapsed hours", "[h]:mm:ss", 1.5, "36:00:00");
        row("elapsed hours two digits", "[hh]:mm", 0.25, "06:00");
        row("elapsed minutes", "[mm]:ss", 1.0 / 24, "60:00");
        row("elapsed seconds", "[ss]", 0.01, "864");
        row("escaped date separator", "dd\\.mm\\.yyyy", 42068, "05.03.2015");
        row("quoted date text", "yyyy\" г.\"", 42068, "2015 г.");
        row("locale mark ignored", "[$-419]dd.mm.yyyy", 42068, "05.03.2015");
        // The day count of the 1900 system counts a 29 February 1900 that never was.
        row("1 January 1900", "dd.mm.yyyy", 1, "01.01.1900");
        row("15 January 1900", "dd.mm.yyyy", 15, "15.01.1900");
        row("28 February 1900", "dd.mm.yyyy", 59, "28.02.1900");
        // QDate has no such day, so this text cannot come straight from a QDate.
        row("the counted leap day", "dd.mm.yyyy", 60, "29.02.1900");
        // 1 March is really day 60 of 1900; from here on the count is one ahead of the calendar.
        row("1 March 1900", "dd.mm.yyyy", 61, "01.03.1900");
        row("1 January 1904 in the 1904 system", "dd.mm.yyyy", 0, "01.01.1904", true);
        // A number that has no date falls back to its plain text, as does the one past the year
        // 9999 below.
        row("negative date", "dd.mm.yyyy", -1, "-1");
        row("date beyond 9999", "dd.mm.yyyy", 3e6, "3000000");
    }
    void formats()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(bool, date1904);
        QFETCH(QString, shown);
        QCOMPARE(FormatNumber(value, code, date1904), shown);
    }

    // Built-in ids name their codes; a code the workbook gives wins over the id's.
    void builtInIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("general") << 0 << QString() << 3.5 << QStringLiteral("3.5");
        QTest::newRow("0.00") << 2 << QString() << 3.5 << QStringLiteral("3.50");
        QTest::newRow("0%") << 9 << QString() << 0.25 << QStringLiteral("25%");
        QTest::newRow("0.00%") << 10 << QString() << 0.25 << QStringLiteral("25.00%");
        QTest::newRow("date") << 14 << QString() << 42068.0 << QStringLiteral("05.03.2015");
        QTest::newRow("time") << 20 << QString() << 0.75 << QStringLiteral("18:00");
        QTest::newRow("elapsed") << 46 << QString() << 1.5 << QStringLiteral("36:00:00");
        QTest::newRow("text") << 49 << QString() << 12.0 << QStringLiteral("12");
        // An id without a known code and without one from the workbook is shown as General.
        QTest::newRow("unknown id") << 300 << QString() << 3.5 << QStringLiteral("3.5");
        QTest::newRow("workbook's own code") << 14 << QStringLiteral("yyyy-mm-dd") << 42068.0
                                             << QStringLiteral("2015-03-05");
    }
    void builtInIds()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, shown);
        // The last argument picks the 1900 date system for the whole table.
        QCOMPARE(FormatNumber(value, id, code, false), shown);
    }
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "test_numberformat.moc"
