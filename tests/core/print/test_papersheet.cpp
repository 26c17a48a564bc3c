// SPDX-License-Identifier: GPL-3.0-or-later
// Paper formats: the save checks, the paper formats file (bytes, defaults, bounds, round trip), the
// installed list and the first use of the user's copy with its settings.
#include "base/appsettings.h"
#include "persist/projectfile.h"
#include "print/papersheet.h"
#include "i18n/captions.h"
#include "print/printlayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vellumo;

namespace {

// Builds paper sheets, saved lists and raw files, passes them to the paper-format functions and
// compares what comes back. Sheet supplies a starting value with sides in mm (measure 0) or inches
// (measure 1), and WriteRaw builds a file byte by byte without going through WritePaperFormats.
// Most data goes to a temporary folder of the test's own. The tests that load the user's list
// share the single path from UserPaperFormatsPath(), so they first remove or rewrite that file to
// get the state they need. initTestCase redirects the data folder before any of this happens.
TPaperSheet Sheet(double w, double h, int measure = 0)
{
    TPaperSheet s = NewPaperSheet(QStringLiteral("test"));
    s.Width = w;
    s.Height = h;
    s.Measure = measure;
    return s;
}

// A paper formats file holding the given document text as it is.
void WriteRaw(const QString &path, const QString &xml)
{
    QByteArray bytes;
    // The count is in UTF-16 units, not bytes. It is converted before its memory is appended, so
    // the file is little-endian on any host. For the text "A4" the file is 02 00 00 00, 41 00 34
    // 00 and eight zero bytes, 16 bytes in all.
    const qint32 length = qToLittleEndian(qint32(xml.size()));
    bytes.append(reinterpret_cast<const char *>(&length), 4);
    for (QChar c : xml) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    const qint64 position = 0;
    bytes.append(reinterpret_cast<const char *>(&position), 8);
    QFile f(path);
    // A failing QVERIFY returns from WriteRaw only. The test is marked as failed, but the calling
    // slot carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order they are declared. A slot
// ending in _data fills a table, and the slot of the same name without the ending runs once for
// each row.
class TestPaperSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void brokenUserListFallsBackAndSaysSoOnce_data();
    void brokenUserListFallsBackAndSaysSoOnce();
    void check_data();
    void check();
    void firstFailingEntry();
    void roomTest();
    void roundTrip();
    void fileBytes();
    void absentValuesTakeDefaults();
    void countIsBounded();
    void lengthsAreBounded();
    void brokenFileReadsNothing();
    void installedList();
    void stockSheetsHoldTenCards_data();
    void stockSheetsHoldTenCards();
    void cardStockMismatch_data();
    void cardStockMismatch();
    void firstUseCopiesAndResets();
    void selectedFormatTakesSettings();
    void laidOutSize();

private:
    // A member rather than a local, so the folder outlives initTestCase and is removed only with
    // the test object.
    QTemporaryDir mHome;
};

void TestPaperSheet::initTestCase()
{
    // Must be set before the first path is asked for, so that paths derived from XDG_DATA_HOME
    // lead into mHome and not into the data folder of whoever runs the test.
    qputenv("XDG_DATA_HOME", mHome.path().toUtf8());
}

void TestPaperSheet::check_data()
{
    QTest::addColumn<TPaperSheet>("sheet");
    QTest::addColumn<int>("expected");
    // The limit is on width plus height: 300 + 551 = 851 is refused, while 300 + 550 = 850 still
    // passes.
    QTest::newRow("300 x 551 mm refused") << Sheet(300, 551) << int(TPaperCheck::pcTooLarge);
    QTest::newRow("300 x 550 mm accepted") << Sheet(300, 550) << int(TPaperCheck::pcOk);
    // The numbers stay as they are and only the unit changes: 210 + 297 = 507 is fine in mm but
    // far over 34 in.
    QTest::newRow("210 x 297 switched to inches refused") << Sheet(210, 297, 1) << int(TPaperCheck::pcTooLarge);
    QTest::newRow("8.5 x 11 in accepted") << Sheet(8.5, 11, 1) << int(TPaperCheck::pcOk);
    // 14 + 20.01 = 34.01, just past the limit in inches.
    QTest::newRow("14 x 20 in refused (34 is the most)") << Sheet(14, 20.01, 1) << int(TPaperCheck::pcTooLarge);
    TPaperSheet margins = Sheet(210, 297);
    // Each row stores a copy of the sheet, so the same variable can be changed for the next row.
    // 150 + 147 uses up all 297 mm and is refused; 150 + 146.9 leaves 0.1 mm and passes, so some
    // room must remain.
    margins.TopMg = 150;
    margins.BottomMg = 147;
    QTest::newRow("margins 150 + 147 on 297 refused") << margins << int(TPaperCheck::pcMarginsTooLarge);
    margins.BottomMg = 146.9;
    QTest::newRow("margins 150 + 146.9 on 297 accepted") << margins << int(TPaperCheck::pcOk);
    TPaperSheet sides = Sheet(210, 297);
    sides.LeftMg = 105;
    sides.RightMg = 105;
    QTest::newRow("side margins 105 + 105 on 210 refused") << sides << int(TPaperCheck::pcMarginsTooLarge);
}

void TestPaperSheet::check()
{
    QFETCH(TPaperSheet, sheet);
    QFETCH(int, expected);
    QCOMPARE(int(CheckPaperSheet(sheet)), expected);
}

void TestPaperSheet::firstFailingEntry()
{
    // The sums of the sides are 507, 851 and 900, so entries 1 and 2 fail and the lower index is
    // reported. Cutting entry 1 to 300 x 300 moves the answer to 2, and dropping the last entry
    // leaves no failure, which is -1.
    TPaperList list = {Sheet(210, 297), Sheet(300, 551), Sheet(400, 500)};
    TPaperCheck why = TPaperCheck::pcOk;
    QCOMPARE(FirstFailingPaperSheet(list, &why), 1);
    QCOMPARE(why, TPaperCheck::pcTooLarge);
    list[1].Height = 300;
    QCOMPARE(FirstFailingPaperSheet(list, &why), 2);
    list.pop_back();
    QCOMPARE(FirstFailingPaperSheet(list, &why), -1);
}

void TestPaperSheet::roomTest()
{
    // Top + bottom + horizontal gap against the height, left + right + vertical gap against the width.
    TPaperSheet s = Sheet(210, 297);
    QVERIFY(PaperFieldsLeaveRoom(s));
    // 100 + 100 + 97 equals the height of 297, and no room left counts as a failure. A gap of 96
    // leaves 1 mm and passes.
    s.TopMg = 100;
    s.BottomMg = 100;
    s.SpaceH = 97;
    QVERIFY(!PaperFieldsLeaveRoom(s));
    s.SpaceH = 96;
    QVERIFY(PaperFieldsLeaveRoom(s));
    // The height still has its 1 mm to spare, so only the width can fail here: 100 + 100 + 10 =
    // 210.
    s.LeftMg = 100;
    s.RightMg = 100;
    s.SpaceV = 10;
    QVERIFY(!PaperFieldsLeaveRoom(s));
}

void TestPaperSheet::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PFSave.data"));
    TPaperSheet a = Sheet(210, 297);
    // The angle brackets and the ampersand are markup in XML, so the name comes back intact only
    // if it is escaped on writing and unescaped on reading.
    a.Name = QStringLiteral("Gaps <7> & 4");
    a.SpaceH = 7;
    a.SpaceV = 4;
    TPaperSheet b = Sheet(8.5, 11, 1);
    b.PortOrient = false;
    b.LandOrient = true;
    b.TopMg = 0.25;
    // A card-stock sheet keeps its cells; a plain one writes none.
    b.CellWidth = 3.5;
    b.CellHeight = 2;
    // WritePaperFormats returns an error text, and an empty one means success.
    QVERIFY(WritePaperFormats(path, {a, b}).isEmpty());
    const TPaperListResult read = ReadPaperFormats(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.list.size(), std::size_t(2));
    QCOMPARE(read.list[0], a);
    QCOMPARE(read.list[1], b);
    // Written again, the same bytes.
    QFile first(path);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    first.close();
    const QString again = dir.filePath(QStringLiteral("again.data"));
    // Writes the list that was read, not a and b, so a value altered on the way in or out would
    // show up as a difference in the bytes.
    QVERIFY(WritePaperFormats(again, read.list).isEmpty());
    QFile second(again);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), bytes);
}

void TestPaperSheet::fileBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PFSave.data"));
    TPaperSheet s = Sheet(210, 297);
    s.Name = QStringLiteral("A4");
    QVERIFY(WritePaperFormats(path, {s}).isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The length field gives every other offset: the text starts at 4 and takes 2 * n bytes, and
    // the closing eight-byte zero follows at 4 + 2 * n.
    const qint32 n = qFromLittleEndian<qint32>(bytes.constData());
    QCOMPARE(bytes.size(), 4 + 2 * n + 8);
    QCOMPARE(qFromLittleEndian<qint64>(bytes.constData() + 4 + 2 * n), qint64(0));
    const QString xml = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 4), n);
    QVERIFY(xml.startsWith(u"<?xml"));
    // Pins the order of the elements as well as their values: Height comes before Width, true is
    // written as -1 and false as 0, and PFCount follows the entries. Margins of 3 and gaps of 5
    // come from NewPaperSheet, and a sheet without cells writes no cell elements.
    QVERIFY2(xml.contains(QStringLiteral("<PaperFormat><PF0><Name>A4</Name><Height>297</Height><Width>210</Width>"
                                         "<Measure>0</Measure><PortOrient>-1</PortOrient><LandOrient>0</LandOrient>"
                                         "<TopMg>3</TopMg><LeftMg>3</LeftMg><BottomMg>3</BottomMg><RightMg>3</RightMg>"
                                         "<SpaceV>5</SpaceV><SpaceH>5</SpaceH></PF0><PFCount>1</PFCount>"
                                         "</PaperFormat>")),
             qPrintable(xml));
}

void TestPaperSheet::absentValuesTakeDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PFSave.data"));
    // The count says 2 but only PF0 is there, with a single value. PFCount decides how many
    // entries are returned, so the absent PF1 still yields one made of defaults. These are not the
    // defaults of NewPaperSheet: the lengths are 0 and both orientations are on.
    WriteRaw(path, QStringLiteral("<?xml version=\"1.0\"?><PaperFormat><PF0><Height>10,5</Height></PF0>"
                                  "<PFCount>2</PFCount></PaperFormat>"));
    const TPaperListResult read = ReadPaperFormats(path);
    QVERIFY(read.ok);
    QCOMPARE(read.list.size(), std::size_t(2));
    for (const TPaperSheet &s : read.list) {
        QCOMPARE(s.Name, QStringLiteral("error"));
        QCOMPARE(s.Width, 0.0);
        QCOMPARE(s.Measure, 0);
        QVERIFY(s.PortOrient);
        QVERIFY(s.LandOrient);
        QCOMPARE(s.TopMg, 0.0);
        QCOMPARE(s.SpaceH, 0.0);
    }
    QCOMPARE(read.list[0].Height, 10.5); // a comma is a decimal separator too
    QCOMPARE(read.list[1].Height, 0.0);
}

void TestPaperSheet::countIsBounded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PFSave.data"));
    // Out-of-range values are brought to the nearest bound and the file is still accepted: the
    // count and the name length are capped, -5 becomes 0 and 1e308 becomes the largest side. With
    // no Measure given, the mm bound applies.
    WriteRaw(path, QStringLiteral("<?xml version=\"1.0\"?><PaperFormat><PF0><Name>")
                       + QString(5000, u'x')
                       + QStringLiteral("</Name><Width>-5</Width><Height>1e308</Height></PF0>"
                                        "<PFCount>2000000000</PFCount></PaperFormat>"));
    const TPaperListResult read = ReadPaperFormats(path);
    QVERIFY(read.ok);
    QCOMPARE(int(read.list.size()), kMaxPaperFormats);
    QCOMPARE(read.list[0].Name.size(), kMaxPaperNameLength);
    QCOMPARE(read.list[0].Width, 0.0);
    QCOMPARE(read.list[0].Height, kMaxPaperSideMm);
}

// Sizes no editor would take are cut down as they are read: a side to 850 mm or 34 in, a margin or gap to
// 100, so a shared file cannot have the print window lay out a sheet metres wide.
void TestPaperSheet::lengthsAreBounded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PFSave.data"));
    // PF0 is in mm and PF1 in inches, so the same reader has to choose the bound by Measure: 851
    // becomes 850 and 35 becomes 34. The values 99.5 and 33.5 lie just inside their bounds and
    // must come through unchanged.
    WriteRaw(path, QStringLiteral("<?xml version=\"1.0\"?><PaperFormat>"
                                  "<PF0><Width>100000</Width><Height>851</Height><TopMg>250</TopMg>"
                                  "<SpaceH>100.5</SpaceH><SpaceV>99.5</SpaceV></PF0>"
                                  "<PF1><Measure>1</Measure><Width>35</Width><Height>33.5</Height></PF1>"
                                  "<PFCount>2</PFCount></PaperFormat>"));
    const TPaperListResult read = ReadPaperFormats(path);
    QVERIFY(read.ok);
    QCOMPARE(read.list[0].Width, 850.0);
    QCOMPARE(read.list[0].Height, 850.0);
    QCOMPARE(read.list[0].TopMg, 100.0);
    QCOMPARE(read.list[0].SpaceH, 100.0);
    QCOMPARE(read.list[0].SpaceV, 99.5);
    QCOMPARE(read.list[1].Width, 34.0);
    QCOMPARE(read.list[1].Height, 33.5);
}

void TestPaperSheet::brokenFileReadsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PFSave.data"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Taken as a length field, the first four bytes of this text would announce 544501614
    // characters, far more than the file holds.
    f.write("not a container at all");
    // Closing flushes the buffered text to disk before ReadPaperFormats opens the same path.
    f.close();
    const TPaperListResult read = ReadPaperFormats(path);
    QVERIFY(!read.ok);
    QVERIFY(!read.error.isEmpty());
    QVERIFY(read.list.empty());
    QVERIFY(!ReadPaperFormats(dir.filePath(QStringLiteral("missing.data"))).ok);
}

void TestPaperSheet::installedList()
{
    const TPaperListResult read = ReadPaperFormats(InstalledPaperFormatsPath());
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.list.size() >= 17);
    struct Expected
    {
        const char16_t *name;
        double width, height;
        int measure;
    };
    // The position matters as much as the content, because the settings store the chosen format as
    // an index into the list. The reset in firstUseCopiesAndResets selects 1, which is A4 here.
    const Expected fixed[] = {
        {u"A3 - 297 x 420 мм", 297, 420, 0},        {u"A4 - 210 x 297 мм", 210, 297, 0},
        {u"A5 - 148 x 210 мм", 148, 210, 0},        {u"Letter - 8.5 x 11 дюймов", 8.5, 11, 1},
        {u"A6 - 148 x 105 мм", 148, 105, 0},        {u"Обрезной SRA4", 225, 320, 0},
        {u"Обрезной SRA3", 320, 450, 0},
    };
    for (int i = 0; i < 7; ++i) {
        const TPaperSheet &s = read.list[std::size_t(i)];
        QCOMPARE(s.Name, QString::fromUtf16(fixed[i].name));
        QCOMPARE(s.Width, fixed[i].width);
        QCOMPARE(s.Height, fixed[i].height);
        QCOMPARE(s.Measure, fixed[i].measure);
    }
    // Every installed format passes the editor's checks, and Avery 5371 has its published grid.
    QCOMPARE(FirstFailingPaperSheet(read.list), -1);
    // The first entry after the seven fixed ones. Its margins are in inches: 0.75 and 0.5 are the
    // 19.05 and 12.7 mm that stockSheetsHoldTenCards expects.
    const TPaperSheet &avery = read.list[7];
    QVERIFY(avery.Name.startsWith(u"Avery 5371"));
    QCOMPARE(avery.LeftMg, 0.75);
    QCOMPARE(avery.TopMg, 0.5);
    QCOMPARE(avery.SpaceH, 0.0);
}

void TestPaperSheet::stockSheetsHoldTenCards_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<double>("cardWidthMm");
    QTest::addColumn<double>("cardHeightMm");
    // Distances of the first card from the left and top paper edges, in mm.
    QTest::addColumn<double>("leftMm");
    QTest::addColumn<double>("topMm");
    // The numbers fill a Letter sheet exactly: 2 x 88.9 + 2 x 19.05 = 215.9 mm across and 5 x 50.8
    // + 2 x 12.7 = 279.4 mm down, with no gaps.
    QTest::newRow("Avery 5371") << QStringLiteral("Avery 5371") << 88.9 << 50.8 << 19.05 << 12.7;
    QTest::newRow("Zweckform C32010") << QStringLiteral("Avery Zweckform C32010") << 85.0 << 54.0 << 15.0 << 13.5;
    QTest::newRow("Avery J8414") << QStringLiteral("Avery J8414") << 87.0 << 50.8 << 14.82 << 20.42;
}

// A pre-cut sheet holds its ten cards, 2 across and 5 down, the first one where the maker puts it.
void TestPaperSheet::stockSheetsHoldTenCards()
{
    QFETCH(QString, prefix);
    QFETCH(double, cardWidthMm);
    QFETCH(double, cardHeightMm);
    QFETCH(double, leftMm);
    QFETCH(double, topMm);
    const TPaperListResult read = ReadPaperFormats(InstalledPaperFormatsPath());
    QVERIFY(read.ok);
    // Takes the first entry whose name begins with the prefix, so a prefix must not also match an
    // earlier entry in the installed list.
    const auto sheet = std::find_if(read.list.begin(), read.list.end(),
                                    [&](const TPaperSheet &s) { return s.Name.startsWith(prefix); });
    QVERIFY(sheet != read.list.end());
    TPrintLayout layout;
    layout.PaperSheetMain = *sheet;
    TPrintCardInfo card;
    // Card sizes go in as dots at 600 per inch: 88.9 mm gives 2100 and 50.8 mm gives 1200.
    card.CardWMax = qRound(cardWidthMm / 25.4 * 600);
    card.CardHMax = qRound(cardHeightMm / 25.4 * 600);
    layout.PrintCardArr.push_back(card);
    // Called once the sheet and the card are both in place, before the grid, the count and the
    // placements are read.
    layout.UpdateSheetMetrics();
    QCOMPARE(layout.GetMaxCardVal(), QPoint(2, 5));
    QCOMPARE(layout.TotalCount(), 10);
    // The installed entry knows its pre-cut cards.
    QVERIFY(sheet->isCardStock());
    QVERIFY(qAbs(sheet->CellWidth * sheet->mmPerUnit() - cardWidthMm) < 0.01);
    QVERIFY(qAbs(sheet->CellHeight * sheet->mmPerUnit() - cardHeightMm) < 0.01);
    QVERIFY(CardStockMismatchMm(*sheet, cardWidthMm, cardHeightMm) < 0.01);
    // The layout's 0.0394 pixels per mm and dot stretches the sheet by 0.08 %, within a pixel here.
    const QRect first = layout.Placements(TSheetSide::Front).first().cardRect;
    // For 19.05 mm the expected value is 19.05 * 0.0394 * 600 = 450.34, while the exact conversion
    // would give 450. One dot of tolerance covers that and the rounding to whole dots.
    QVERIFY2(qAbs(first.left() - leftMm * 0.0394 * 600) <= 1.0, qPrintable(QString::number(first.left())));
    QVERIFY2(qAbs(first.top() - topMm * 0.0394 * 600) <= 1.0, qPrintable(QString::number(first.top())));
}

void TestPaperSheet::cardStockMismatch_data()
{
    QTest::addColumn<double>("cellWidth");
    QTest::addColumn<double>("cellHeight");
    QTest::addColumn<int>("measure");
    QTest::addColumn<double>("cardWidthMm");
    QTest::addColumn<double>("cardHeightMm");
    QTest::addColumn<double>("mismatchMm");
    QTest::addColumn<bool>("fits");
    // The result is the larger of the two side differences, not their sum: 5 mm in width and 4 mm
    // in height give 5.
    QTest::newRow("90 x 50 card on 85 x 54 stock") << 85.0 << 54.0 << 0 << 90.0 << 50.0 << 5.0 << false;
    QTest::newRow("85 x 54 card on 85 x 54 stock") << 85.0 << 54.0 << 0 << 85.0 << 54.0 << 0.0 << true;
    // The card is also tried turned by a quarter, and the better fit counts.
    QTest::newRow("upright 54 x 85 card") << 85.0 << 54.0 << 0 << 54.0 << 85.0 << 0.0 << true;
    QTest::newRow("0.4 mm off is within") << 85.0 << 54.0 << 0 << 85.4 << 54.0 << 0.4 << true;
    QTest::newRow("0.6 mm off is not") << 85.0 << 54.0 << 0 << 85.0 << 54.6 << 0.6 << false;
    // The cell is converted to mm first: 88.9 x 50.8 against 89 x 51 differs by 0.1 and 0.2, so
    // 0.2 is reported.
    QTest::newRow("3.5 x 2 in stock, 89 x 51 card") << 3.5 << 2.0 << 1 << 89.0 << 51.0 << 0.2 << true;
    QTest::newRow("plain sheet takes any card") << 0.0 << 0.0 << 0 << 90.0 << 50.0 << 0.0 << true;
}

void TestPaperSheet::cardStockMismatch()
{
    QFETCH(double, cellWidth);
    QFETCH(double, cellHeight);
    QFETCH(int, measure);
    QFETCH(double, cardWidthMm);
    QFETCH(double, cardHeightMm);
    QFETCH(double, mismatchMm);
    QFETCH(bool, fits);
    TPaperSheet sheet = NewPaperSheet(QStringLiteral("stock"));
    sheet.Measure = measure;
    sheet.CellWidth = cellWidth;
    sheet.CellHeight = cellHeight;
    const double mismatch = CardStockMismatchMm(sheet, cardWidthMm, cardHeightMm);
    // Compared with a small tolerance because differences such as 85.4 - 85 are not exact in
    // binary.
    QVERIFY2(qAbs(mismatch - mismatchMm) < 1e-6, qPrintable(QString::number(mismatch)));
    QCOMPARE(mismatch <= kCardStockToleranceMm, fits);
}

void TestPaperSheet::firstUseCopiesAndResets()
{
    // First use is recognised by the user's file being absent, so a copy left by another test has
    // to go.
    QFile::remove(UserPaperFormatsPath());
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    // Each of these differs from the value expected after the reset, so the checks below fail if
    // an old setting survives.
    settings.writeInteger(QStringLiteral("PaperN"), 4);
    settings.writeFloat(QStringLiteral("PaperTop"), 9);
    settings.writeBool(QStringLiteral("PaperKres"), true);
    int selected = -1;
    bool firstUse = false;
    const TPaperListResult list = LoadUserPaperList(settings, &selected, &firstUse);
    QVERIFY(list.ok);
    QVERIFY(firstUse);
    QVERIFY(QFile::exists(UserPaperFormatsPath()));
    // Reset: format 1 with margins 3, gaps 5 and ordinary marks.
    QCOMPARE(selected, 1);
    QCOMPARE(list.list[1].TopMg, 3.0);
    QCOMPARE(list.list[1].SpaceH, 5.0);
    QCOMPARE(ReadPrintSettings(settings).marks, TCutMarks::Marks);
    QCOMPARE(settings.readInteger(QStringLiteral("PaperN"), -1), 1);

    // Starts as true so that the check proves the second load cleared it. That load finds the copy
    // made by the first one.
    bool again = true;
    LoadUserPaperList(settings, &selected, &again);
    QVERIFY(!again);
}

void TestPaperSheet::selectedFormatTakesSettings()
{
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    // A saved list whose formats have gaps 7 and 4.
    TPaperSheet a = Sheet(210, 297);
    a.SpaceH = 7;
    a.SpaceV = 4;
    // With a user's list already in place the load is not a first use, so the settings written
    // below are kept instead of being reset.
    QVERIFY(WritePaperFormats(UserPaperFormatsPath(), {a, a}).isEmpty());
    TPrintSettings v;
    // The index counts from 0, so this selects the second of two identical entries. Only that one
    // may take the gaps 2.5 and 1.5 from the settings; the first must keep 7 and 4 from the file.
    v.PaperN = 1;
    v.PaperMezH = 2.5;
    v.PaperMezV = 1.5;
    v.PaperPort = false;
    v.PaperLand = true;
    v.marks = TCutMarks::Lines;
    WritePrintSettings(settings, v);
    int selected = -1;
    const TPaperListResult list = LoadUserPaperList(settings, &selected);
    QCOMPARE(selected, 1);
    QCOMPARE(list.list[0].SpaceH, 7.0);
    QCOMPARE(list.list[0].SpaceV, 4.0);
    QCOMPARE(list.list[1].SpaceH, 2.5);
    QCOMPARE(list.list[1].SpaceV, 1.5);
    QVERIFY(list.list[1].LandOrient);
    QCOMPARE(ReadPrintSettings(settings).marks, TCutMarks::Lines);
}

void TestPaperSheet::laidOutSize()
{
    TPaperSheet letter = Sheet(8.5, 11, 1);
    // 8.5 in x 25.4 = 215.9 mm. In landscape the height becomes the width: 11 in x 25.4 = 279.4
    // mm.
    QCOMPARE(letter.laidOutWidthMm(), 215.9);
    letter.PortOrient = false;
    letter.LandOrient = true;
    QCOMPARE(letter.laidOutWidthMm(), 279.4);
}

void TestPaperSheet::brokenUserListFallsBackAndSaysSoOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TCaption>("reason");
    // The two rows differ in the reason the warning must give: a file with no bytes is reported as
    // empty, one with foreign content as not ours.
    QTest::newRow("cut to nothing") << QByteArray() << TCaption::FILE_ERR_EMPTY;
    QTest::newRow("text of another program") << QByteArray("A4;210;297\nA5;148;210\n") << TCaption::FILE_ERR_NOT_OURS;
}

void TestPaperSheet::brokenUserListFallsBackAndSaysSoOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TCaption, reason);
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    const QString user = UserPaperFormatsPath();
    // QFile does not create folders, and the temporary data folder starts out empty.
    QDir().mkpath(QFileInfo(user).absolutePath());
    const auto write = [&](const QByteArray &content) {
        QFile f(user);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    write(bytes);
    const TPaperListResult installed = ReadPaperFormats(InstalledPaperFormatsPath());
    QVERIFY(installed.ok);

    const TPaperListResult first = LoadUserPaperList(settings, nullptr);
    QVERIFY(first.ok);
    QCOMPARE(first.list.size(), installed.list.size());
    // The expected warning is nested: the path and the reason fill the inner message, which then
    // fills the outer one. The two-argument arg() replaces both places in one pass, so a percent
    // sign in the path is not taken for a place marker.
    QCOMPARE(first.warning, BuiltInText(TCaption::MSG_PAPER_USER_BROKEN)
                                .arg(BuiltInText(TCaption::MSG_FILE_NOT_READ).arg(user, BuiltInText(reason))));
    // The next print window says nothing more about the same file, which stays as it was.
    QCOMPARE(LoadUserPaperList(settings, nullptr).warning, QString());
    QFile kept(user);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    kept.close();
    // Broken again in another way: said again.
    QFile::remove(user);
    // The content has to differ from the file already reported, or the load would stay silent as
    // it did above.
    write(bytes + "more");
    QVERIFY(!LoadUserPaperList(settings, nullptr).warning.isEmpty());
    // Leaves no broken list behind for the next row or for later tests that load from the same
    // path.
    QFile::remove(user);
}

// Supplies a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPaperSheet)
#include "test_papersheet.moc"
