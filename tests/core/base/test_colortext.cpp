// SPDX-License-Identifier: GPL-3.0-or-later
// Colours as text in files: names, "$" with hexadecimal digits, decimal numbers; anything else refused.
#include "persist/projectfile.h"

#include <QTest>

#include <optional>

using namespace vellumo;

// Runs two readers of colour text over one table of rows. TryStringToColor answers bad text with
// an empty optional, while StringToColor throws TFileError for it. Each row gives a text, whether
// it is valid and the number expected, and the test slot puts the same text through both readers
// so that they cannot come to disagree.
class TestColorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsColourText_data();
    void readsColourText();
};

void TestColorText::readsColourText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("value");
    QTest::newRow("upper-case hexadecimal") << QStringLiteral("$00FF8040") << true << 0x00FF8040u;
    QTest::newRow("lower-case hexadecimal") << QStringLiteral("$00ff8040") << true << 0x00FF8040u;
    QTest::newRow("system colour by number") << QStringLiteral("$FF00000F") << true << 0xFF00000Fu;
    QTest::newRow("name in any case") << QStringLiteral("CLRED") << true << 0x000000FFu;
    // Blue sits in the third byte: 16711680 = 255 * 65536 = 0x00FF0000.
    QTest::newRow("decimal") << QStringLiteral("16711680") << true << 0x00FF0000u;
    QTest::newRow("not a digit") << QStringLiteral("$00FG8040") << false << 0u;
    QTest::newRow("fullwidth digits and letters") << QStringLiteral("$００ＦＦ８０４０") << false << 0u;
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("$١٢٣") << false << 0u;
    QTest::newRow("Latin letter above 255") << QStringLiteral("$0000\u0100F") << false << 0u;
    // The low bytes of these three code units are 0x30, 0x41 and 0x61, so a reader that cut them
    // to 8 bits would see "0Aa" and accept it.
    QTest::newRow("code unit whose low byte is a digit")
        << QStringLiteral("$\u0130\u0141\u0661") << false << 0u;
    QTest::newRow("Cyrillic letters") << QStringLiteral("$АБВ") << false << 0u;
    QTest::newRow("surrogate pair of a mathematical digit") << QStringLiteral("$\U0001D7CE") << false << 0u;
}

void TestColorText::readsColourText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, value);
    const std::optional<TColor> read = TryStringToColor(text);
    QCOMPARE(read.has_value(), valid);
    // Refused rows carry 0 as a filler that is not compared.
    if (valid) {
        QCOMPARE(quint32(*read), value);
        QCOMPARE(quint32(StringToColor(text)), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(TFileError, StringToColor(text));
    }
}

QTEST_GUILESS_MAIN(TestColorText)
#include "test_colortext.moc"
