// SPDX-License-Identifier: GPL-3.0-or-later
// Codes for cards: the vCard and link texts built from the contact fields, and every kind of code drawn as
// a picture and read back by real decoders (zbarimg for QR and the linear codes, dmtxread for DataMatrix).
#include "card/barcode.h"
#include "card/vcard.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Checks card codes at two levels. The text tests set contact fields by number, pass them to the
// vCard and link builders and compare whole strings. The picture tests go through EncodeBarcode
// and RenderBarcode, save the image to a temporary folder and compare what an outside decoder
// prints with the expected text. Refused input must give a code that is not ok and an error naming
// the reason, and one test looks at single pixels without a decoder. The numbers here are contact
// field ids, the same ones the vCard rows use: 10 is the company, 15 the person, 17 a phone.
const QSet<int> kAllFields = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

TCardInfo LongRealCard()
{
    // The values carry what makes a vCard hard to build and read back: commas, a semicolon, a line
    // break, a backslash, labels before the phone and the mail address, and Cyrillic letters that
    // take two bytes each in UTF-8.
    TCardInfo c;
    c.text_CompanyName = QStringLiteral("ООО «Северный ветер»");
    c.text_Slogan = QStringLiteral("Тепло в каждый дом");
    c.text_Description = QStringLiteral("Проектирование и монтаж систем отопления, вентиляции; сервис");
    c.text_Adress = QStringLiteral("ул. Лесная, д. 12, офис 305,\nг. Москва, 125047");
    c.text_Site = QStringLiteral("www.severveter.ru");
    c.text_FIO = QStringLiteral("Ёлкина Анна Юрьевна");
    c.text_Job = QStringLiteral("Генеральный директор по развитию");
    c.text_Phone1 = QStringLiteral("Тел.: +7 (495) 123-45-67");
    c.text_Phone2 = QStringLiteral("+7 916 765-43-21");
    c.text_EMail = QStringLiteral("E-mail: a.yolkina@severveter.ru");
    c.text_Info = QStringLiteral("Пн-Пт: 9:00-18:00\\Сб: по записи");
    return c;
}

// What a decoder reads from a picture: the text of the first code found, or why nothing was read.
QString Decode(const QString &tool, const QImage &image, const QString &folder)
{
    const QString path = folder + QStringLiteral("/code.png");
    image.save(path);
    QProcess p;
    // The binary setting keeps zbarimg from converting the character set, so the UTF-8 bytes
    // arrive as they were encoded.
    if (tool == u"zbarimg")
        p.start(tool, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    else
        p.start(tool, {path});
    // The marker comes back as if it were decoded text, so the comparison in decodes() fails and
    // shows it. The limit is one minute.
    if (!p.waitForFinished(60000))
        return QStringLiteral("<timed out>");
    // Kept as bytes until the decoder's additions are removed. "ATT-2027-00042\n" loses its last
    // byte, while a vCard ending in "END:VCARD\r\n" keeps both, because they belong to the encoded
    // text.
    QByteArray out = p.readAllStandardOutput();
    // zbarimg ends a text with a line break of its own, except one that already ends with CR LF.
    if (tool == u"zbarimg" && out.endsWith('\n') && !out.endsWith("\r\n"))
        out.chop(1);
    // dmtxread prints the UTF-8 marker (ECI 26) as a byte of its own instead of acting on it.
    if (tool == u"dmtxread" && out.startsWith('\x1a'))
        out.remove(0, 1);
    return QString::fromUtf8(out);
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. A new test with rows therefore needs both names to match; crispModules()
// has no rows and runs once.
class TestBarcode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void vcard_data();
    void vcard();
    void names_data();
    void names();
    void links_data();
    void links();
    void decodes_data();
    void decodes();
    void refusals_data();
    void refusals();
    void crispModules();
};

void TestBarcode::vcard_data()
{
    // Each entry is "id=value". A field reaches the card only if it is set here and its id is also
    // listed in "included".
    QTest::addColumn<QStringList>("fieldsAndValues");
    QTest::addColumn<QList<int>>("included");
    QTest::addColumn<QString>("expected");
    const QString head = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    QTest::newRow("person and phone only")
        << QStringList{QStringLiteral("15=Иван Петров"), QStringLiteral("17=8 800 555-35-35")} << QList<int>{15, 17}
        << head + QStringLiteral("N:Петров;Иван;;;\r\nFN:Иван Петров\r\nTEL;TYPE=WORK,VOICE:8 800 555-35-35\r\nEND:VCARD\r\n");
    // Field 16 holds only blanks and field 19 is never set. Both are included, yet neither may
    // leave a line behind.
    QTest::newRow("empty fields are left out")
        << QStringList{QStringLiteral("15=Иван Петров"), QStringLiteral("16=  ")} << QList<int>{15, 16, 19}
        << head + QStringLiteral("N:Петров;Иван;;;\r\nFN:Иван Петров\r\nEND:VCARD\r\n");
    QTest::newRow("hidden fields are left out")
        << QStringList{QStringLiteral("15=Иван Петров"), QStringLiteral("10=ООО Ромашка")} << QList<int>{15}
        << head + QStringLiteral("N:Петров;Иван;;;\r\nFN:Иван Петров\r\nEND:VCARD\r\n");
    // Field 15 is included but empty. N still has to appear with its four separators, and the
    // company fills FN as well as its own ORG line.
    QTest::newRow("no person: the company names the card")
        << QStringList{QStringLiteral("10=ООО Ромашка")} << QList<int>{10, 15}
        << head + QStringLiteral("N:;;;;\r\nFN:ООО Ромашка\r\nORG:ООО Ромашка\r\nEND:VCARD\r\n");
    // Comma, semicolon and backslash each gain a backslash, and the line break becomes a backslash
    // and an n. The semicolons left bare separate the seven parts of ADR, with the whole address
    // in the third.
    QTest::newRow("reserved characters escaped")
        << QStringList{QStringLiteral("15=Анна Ёлкина"), QStringLiteral("13=ул. Лесная, д. 12; офис\\5\nМосква")}
        << QList<int>{13, 15}
        << head + QStringLiteral("N:Ёлкина;Анна;;;\r\nFN:Анна Ёлкина\r\nADR;TYPE=WORK:;;ул. Лесная\\, д. 12\\; офис\\\\5\\nМосква;;;;\r\nEND:VCARD\r\n");
    // Only the label goes: the phone keeps its blanks and brackets here, unlike in the tel: link.
    QTest::newRow("labels before the values dropped")
        << QStringList{QStringLiteral("15=Анна Ёлкина"), QStringLiteral("17=Тел.: +7 (495) 123-45-67"),
                       QStringLiteral("19=E-mail: anna@example.ru")}
        << QList<int>{15, 17, 19}
        << head + QStringLiteral("N:Ёлкина;Анна;;;\r\nFN:Анна Ёлкина\r\nTEL;TYPE=WORK,VOICE:+7 (495) 123-45-67\r\n"
                                 "EMAIL;TYPE=INTERNET:anna@example.ru\r\nEND:VCARD\r\n");
    // Fields 12 and 20 share one NOTE, joined by an escaped line break. A single-word name goes
    // into the given name's place, leaving the surname empty.
    QTest::newRow("description and further information are the note")
        << QStringList{QStringLiteral("15=Анна"), QStringLiteral("12=Монтаж"), QStringLiteral("20=Пн-Пт")}
        << QList<int>{12, 15, 20}
        << head + QStringLiteral("N:;Анна;;;\r\nFN:Анна\r\nNOTE:Монтаж\\nПн-Пт\r\nEND:VCARD\r\n");
}

void TestBarcode::vcard()
{
    QFETCH(QStringList, fieldsAndValues);
    QFETCH(QList<int>, included);
    QFETCH(QString, expected);
    TCardInfo card;
    for (const QString &pair : fieldsAndValues) {
        // Splits at the first equals sign only, so a value may contain more of them. The id must
        // be one for which ContactText gives a field, since the result is dereferenced at once.
        const int id = pair.section(u'=', 0, 0).toInt();
        *card.ContactText(id) = pair.section(u'=', 1);
    }
    // A set has no order, so the order of lines in the expected text has to come from BuildVCard
    // and not from the row.
    const QString vcard = BuildVCard(card, QSet<int>(included.begin(), included.end()));
    QCOMPARE(vcard, expected);
}

void TestBarcode::names_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("n");
    // With three words or more the surname comes first; with two, the given name does. Every
    // result has four semicolons, whatever parts are empty.
    QTest::newRow("surname, name, patronymic") << QStringLiteral("Ёлкина Анна Юрьевна") << QStringLiteral("Ёлкина;Анна;Юрьевна;;");
    // The two blanks between the words must not produce an empty part.
    QTest::newRow("name and surname") << QStringLiteral("Анна  Ёлкина") << QStringLiteral("Ёлкина;Анна;;;");
    QTest::newRow("one word") << QStringLiteral("Анна") << QStringLiteral(";Анна;;;");
    // Words after the third stay with it, separated by a blank, instead of spilling into the next
    // part.
    QTest::newRow("double patronymic part") << QStringLiteral("Ли Мин Хо Сон") << QStringLiteral("Ли;Мин;Хо Сон;;");
}

void TestBarcode::names()
{
    QFETCH(QString, person);
    QFETCH(QString, n);
    QCOMPARE(VCardName(person), n);
}

void TestBarcode::links_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("link");
    QTest::newRow("site without a scheme") << QStringLiteral("site") << QStringLiteral("www.severveter.ru") << QStringLiteral("https://www.severveter.ru");
    QTest::newRow("site with a scheme") << QStringLiteral("site") << QStringLiteral("http://x.ru/a") << QStringLiteral("http://x.ru/a");
    QTest::newRow("phone with a label") << QStringLiteral("phone") << QStringLiteral("Тел.: +7 (495) 123-45-67") << QStringLiteral("tel:+74951234567");
    // The number stays as dialled: no plus is added and the leading 8 is not turned into a country
    // code.
    QTest::newRow("phone without plus") << QStringLiteral("phone") << QStringLiteral("8 800 555-35-35") << QStringLiteral("tel:88005553535");
    // Text without a usable value gives an empty link, not a bare "tel:". The mail row without an
    // @ expects the same.
    QTest::newRow("no phone in the text") << QStringLiteral("phone") << QStringLiteral("звоните") << QString();
    QTest::newRow("mail with a label") << QStringLiteral("mail") << QStringLiteral("E-mail: info@severveter.ru") << QStringLiteral("mailto:info@severveter.ru");
    QTest::newRow("no address") << QStringLiteral("mail") << QStringLiteral("info") << QString();
}

void TestBarcode::links()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, link);
    // Any kind other than "site" and "phone" falls through to MailLink, so a misspelt kind in a
    // row would be tested as mail.
    const QString got = kind == u"site" ? SiteLink(text) : kind == u"phone" ? PhoneLink(text) : MailLink(text);
    QCOMPARE(got, link);
}

void TestBarcode::decodes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoder");
    // Sizes at 300 dpi: 236 pixels are 20 mm.
    QTest::addColumn<int>("pixels");
    // Kept apart from "text" because the two can differ, as in the EAN-13 row, where the decoder
    // also reports the added digit.
    QTest::addColumn<QString>("read");
    const QString vcard = BuildVCard(LongRealCard(), kAllFields);
    // The fullest symbol here: 354 pixels are about 30 mm at 300 dpi. The vCard's final line break
    // must survive the round trip too.
    QTest::newRow("QR, vCard of all eleven fields") << int(TCodeKind::Qr) << vcard << QStringLiteral("zbarimg") << 354 << vcard;
    QTest::newRow("QR, Cyrillic text") << int(TCodeKind::Qr) << QStringLiteral("Ёлкина Анна Юрьевна, +7 916 765-43-21")
                                       << QStringLiteral("zbarimg") << 236 << QStringLiteral("Ёлкина Анна Юрьевна, +7 916 765-43-21");
    QTest::newRow("QR, site link") << int(TCodeKind::Qr) << SiteLink(QStringLiteral("www.severveter.ru"))
                                   << QStringLiteral("zbarimg") << 120 << QStringLiteral("https://www.severveter.ru");
    QTest::newRow("DataMatrix, Cyrillic name") << int(TCodeKind::DataMatrix) << QStringLiteral("Ёлкина Анна Юрьевна")
                                               << QStringLiteral("dmtxread") << 240 << QStringLiteral("Ёлкина Анна Юрьевна");
    QTest::newRow("DataMatrix, attendee number") << int(TCodeKind::DataMatrix) << QStringLiteral("ATT-2027-00042")
                                                 << QStringLiteral("dmtxread") << 120 << QStringLiteral("ATT-2027-00042");
    QTest::newRow("Code 128, attendee number") << int(TCodeKind::Code128) << QStringLiteral("ATT-2027-00042")
                                               << QStringLiteral("zbarimg") << 600 << QStringLiteral("ATT-2027-00042");
    // Digits in odd places add up to 24 and those in even places to 31; 24 + 3 × 31 = 117, and 3
    // more reach the next multiple of ten, so the check digit is 3.
    QTest::newRow("EAN-13, check digit computed") << int(TCodeKind::Ean13) << QStringLiteral("460123456789")
                                                  << QStringLiteral("zbarimg") << 500 << QStringLiteral("4601234567893");
}

void TestBarcode::decodes()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, decoder);
    QFETCH(int, pixels);
    QFETCH(QString, read);
    // A machine without the decoder skips the row instead of failing it.
    if (QStandardPaths::findExecutable(decoder).isEmpty())
        QSKIP(qPrintable(decoder + QStringLiteral(" is not installed")));
    const TBarcode code = EncodeBarcode(TCodeKind(kind), text, TQrLevel::M);
    QVERIFY2(code.ok, qPrintable(code.error));
    const bool linear = TCodeKind(kind) == TCodeKind::Code128 || TCodeKind(kind) == TCodeKind::Ean13;
    // Linear codes are drawn half as high as wide, for example 600 by 300 pixels; the matrix codes
    // get a square.
    const QSize size = linear ? QSize(pixels, pixels / 2) : QSize(pixels, pixels);
    const QImage image = RenderBarcode(code, size, Qt::black, Qt::white);
    QVERIFY(!image.isNull());
    // The folder and the picture in it are deleted when this object goes out of scope, so it has
    // to outlive the call to Decode.
    QTemporaryDir dir;
    const QString got = Decode(decoder, image, dir.path());
    QCOMPARE(got, read);
}

void TestBarcode::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    // Twelve characters long, so a check of the length alone would let it through.
    QTest::newRow("EAN-13 with letters") << int(TCodeKind::Ean13) << QStringLiteral("46012345678A") << QStringLiteral("12 digits");
    QTest::newRow("EAN-13 too short") << int(TCodeKind::Ean13) << QStringLiteral("4601") << QStringLiteral("12 digits");
    // Thirteen digits are accepted only with the right last one: these twelve call for 3, not 0.
    QTest::newRow("EAN-13 wrong check digit") << int(TCodeKind::Ean13) << QStringLiteral("4601234567890") << QStringLiteral("check digit");
    QTest::newRow("Code 128 with Cyrillic") << int(TCodeKind::Code128) << QStringLiteral("Бейдж 42") << QStringLiteral("Latin");
    QTest::newRow("empty") << int(TCodeKind::Qr) << QString() << QStringLiteral("nothing");
    // A QR code holds at most 2953 bytes, and the lower-case letter rules out the denser digit and
    // capital-letter modes.
    QTest::newRow("too long for any QR") << int(TCodeKind::Qr) << QString(3001, u'x') << QStringLiteral("too long");
}

void TestBarcode::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, says);
    const TBarcode code = EncodeBarcode(TCodeKind(kind), text);
    QVERIFY(!code.ok);
    // Looks for a fragment, case included, so the wording around it may change but these words
    // have to stay.
    QVERIFY2(code.error.contains(says), qPrintable(code.error));
}

// A QR code's modules are whole pixels, with its 4-module quiet zone of light colour around it.
void TestBarcode::crispModules()
{
    // The link is 25 bytes. At level M version 1 holds 14 and version 2 holds 26, so a longer link
    // or a higher level would change the sizes expected below.
    const TBarcode code = EncodeBarcode(TCodeKind::Qr, QStringLiteral("https://www.severveter.ru"), TQrLevel::M);
    QVERIFY(code.ok);
    // Version 2 (25 modules) with 4 modules of quiet zone each side.
    QCOMPARE(code.symbolModules, 25);
    // 25 modules plus 4 on each side make 33.
    QCOMPARE(code.size, QSizeF(33, 33));
    const QImage image = RenderBarcode(code, QSize(200, 200), Qt::black, Qt::white);
    // 200 / 33 gives 6 pixels a module (198 pixels), centred with one pixel to spare.
    const int module = 6;
    // One spare pixel and 24 of quiet zone put the symbol's first dark pixel at 25.
    const int origin = 1 + 4 * module;
    // The finder pattern's corner module is dark, the quiet zone light, and every pixel black or white.
    QCOMPARE(image.pixel(origin, origin), 0xFF000000u);
    // The opposite corner of the same module, pixel 30, shows that it is dark over its full 6
    // pixels.
    QCOMPARE(image.pixel(origin + module - 1, origin + module - 1), 0xFF000000u);
    QCOMPARE(image.pixel(origin - 1, origin), 0xFFFFFFFFu);
    // The finder's light ring: second module in.
    QCOMPARE(image.pixel(origin + module, origin + module), 0xFFFFFFFFu);
    // Smoothing or a fractional module width would leave in-between shades at the edges; the first
    // such pixel ends the test with its position.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c != 0xFF000000u && c != 0xFFFFFFFFu)
                QFAIL(qPrintable(QStringLiteral("grey pixel at %1,%2").arg(x).arg(y)));
        }
}

QTEST_MAIN(TestBarcode)
#include "test_barcode.moc"
