// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/textcodec.h"

#include <QTest>

using namespace vellumo;

// Feeds byte strings in several encodings to decodeText and compares the text that comes back. A
// leading byte order mark settles the encoding; without one, the rows expect UTF-8 where the bytes
// are valid UTF-8 and code page 1251 otherwise.
class TestTextCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
};

void TestTextCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString privet = QStringLiteral("Привет, Ёж!");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + privet.toUtf8() << privet;
    QTest::newRow("utf-8 without mark") << privet.toUtf8() << privet;
    QTest::newRow("utf-16le with mark")
        << QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char *>(privet.utf16()), privet.size() * 2)
        << privet;
    // The length 6 is needed because the bytes hold a zero, at which a plain C string would end.
    QTest::newRow("utf-16be with mark") << QByteArray("\xFE\xFF\x04\x1F\x00\x21", 6) << QStringLiteral("П!");
    // "Привет, Ёж!" in code page 1251.
    QTest::newRow("windows-1251") << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6!") << privet;
    // 0xB8 cannot start a UTF-8 sequence, so these bytes have to be read as 1251.
    QTest::newRow("1251 upper half") << QByteArray("\xB8\xB9\xC0\xFF") << QStringLiteral("ё№Ая");
    QTest::newRow("plain ascii") << QByteArray("key=value") << QStringLiteral("key=value");
}

void TestTextCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes), text);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "test_textcodec.moc"
