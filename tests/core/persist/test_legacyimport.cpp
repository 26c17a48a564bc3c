// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/legacyimport.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Returns the full path so the result can go straight into ImportLegacyFile. The QFile closes when
// the function ends, so the bytes are on disk before the importer opens the path.
QString writeOld(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A file that cannot be opened gives an empty array, the same as an empty file. A test that
// compares two reads has to check for emptiness first, or two failures would count as equal.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The document text stored in a converted container.
QString documentOf(const QString &prgi)
{
    // Reads the container through TProjectFile and turns the parsed tree back into text. The
    // expected strings therefore describe what a reader of the project gets, not the raw UTF-16
    // bytes.
    TProjectFile file;
    file.SetFileName(prgi);
    file.OpenFile(true);
    const QString xml = file.SimploXML().AsString();
    file.CloseFile();
    return xml;
}

// What the converter writes for shape, line and picture sections that the old file lacks: the
// element with LayID 0 and nothing else. Whole documents are compared as strings, so the order of
// the ids here has to be the order of the elements in the converted file.
QString emptyLayers()
{
    QString s;
    for (const char *id : {"801", "802", "901", "902", "501", "502", "301", "302"})
        s += QStringLiteral("<%1><LayID>0</LayID></%1>").arg(QLatin1StringView(id));
    return s;
}

// The text elements 10 to 20 of an old file without text sections. Unlike the layers, a missing
// text still gets its full set of elements, with -1 for a position or size that was not given.
// Both places of %1 are filled by the one arg() call.
QString defaultTexts()
{
    QString s;
    for (int id = 10; id <= 20; ++id) {
        s += QStringLiteral(
                 "<%1><PosX>-1</PosX><PosY>-1</PosY><Size>-1</Size><Font_name>Arial</Font_name>"
                 "<Font_color>clBlack</Font_color><Font_bold>0</Font_bold><Font_italic>0</Font_italic>"
                 "<Font_under>0</Font_under><Cont>0</Cont><Cont_color>$004080FF</Cont_color>"
                 "<Opas>255</Opas><Pos_fixa>3</Pos_fixa></%1>")
                 .arg(id);
    }
    return s;
}

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");

} // namespace

// Each test writes a small old file into a temporary folder of its own, converts it with
// ImportLegacyFile and looks at the XML of the container that comes out. The last test goes
// further and loads the converted file into a card, since a text position of -1 gets its meaning
// there.
class TestLegacyImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backOnlyFile();
    void lineWithOneKey();
    void shapesAndPictures_data();
    void shapesAndPictures();
    void contactDataInEveryEncoding_data();
    void contactDataInEveryEncoding();
    void missingFileGivesDefaults();
    void convertingTwiceGivesIdenticalFiles();
    void textPositionsNotGiven_data();
    void textPositionsNotGiven();
};

// Compares the whole document, so it also fixes the order of the parts (Back, layers, texts) and
// shows that no Data or Project element appears when the old file has no such section. The new
// file takes the old base name and lies in the same folder.
void TestLegacyImport::backOnlyFile()
{
    QTemporaryDir dir;
    const QString old = writeOld(dir, QStringLiteral("blank.vlt"), "[Back]\r\nKind=Solid\r\nColor=clRed\r\n");
    const QString prgi = ImportLegacyFile(old);
    QCOMPARE(prgi, dir.filePath(QStringLiteral("blank.prgi")));
    QCOMPARE(
        documentOf(prgi),
        kDeclaration +
            QStringLiteral("<DataBase><Back><BackObrez>0</BackObrez><Polem>3</Polem>"
                           "<FrameColor>None</FrameColor><Kind>Solid</Kind><Color>clRed</Color></Back>") +
            emptyLayers() + defaultTexts() + QStringLiteral("</DataBase>"));
    // The old file is left as it was.
    QCOMPARE(readAll(old), QByteArray("[Back]\r\nKind=Solid\r\nColor=clRed\r\n"));
}

// One given key is enough for the full element: PosX stays 10 and the rest is filled with the
// defaults of a line, such as Width 2 and Length 23. The expected text runs on into 802 to show
// that the neighbouring layer stays empty.
void TestLegacyImport::lineWithOneKey()
{
    QTemporaryDir dir;
    const QString prgi =
        ImportLegacyFile(writeOld(dir, QStringLiteral("l.vlt"), "[801]\nLayID=800\nPosX=10\n"));
    const QString xml = documentOf(prgi);
    QVERIFY2(
        xml.contains(QStringLiteral(
            "<801><LayID>800</LayID><PosX>10</PosX><PosY>-1</PosY><PosX2>-1</PosX2><PosY2>-1</PosY2>"
            "<Width>2</Width><Angle>0</Angle><Color>Clblack</Color><Outype>-1</Outype><Length>23</Length>"
            "<Arrow>0</Arrow><ArrowSoze>20</ArrowSoze><Opas>255</Opas><Position>0</Position></801>"
            "<802><LayID>0</LayID></802>")),
        qPrintable(xml));
    // Without a "FrameColor" the frame is off and "BackFrame" is not written.
    QVERIFY(!xml.contains(QStringLiteral("BackFrame")));
}

// Each row gives one section and the exact element it has to become. The elements inside follow a
// fixed order per kind, whatever the order of the keys in the old file.
void TestLegacyImport::shapesAndPictures_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("element");

    // Fill=0 selects the gradient form with Color1, Color2 and Grados. Color2 is not given here
    // and falls back to Clblack.
    QTest::newRow("gradient rectangle")
        << QByteArray("[901]\nLayID=900\nPosX=1\nPosY=2\nPosX2=3\nPosY2=4\nFill=0\nColor1=clRed\nGrados=2\n")
        << QStringLiteral(
               "<901><LayID>900</LayID><PosX>1</PosX><PosY>2</PosY><PosX2>3</PosX2><PosY2>4</PosY2>"
               "<Fill>0</Fill><Color1>clRed</Color1><Color2>Clblack</Color2><Grados>2</Grados>"
               "<Outline>-1</Outline><OutWidth>3</OutWidth><OutColor>Clblack</OutColor>"
               "<Rounded>-1</Rounded><Opas>255</Opas><Position>0</Position></901>");
    // Keys are found without regard to letter case, but the element names are written in one fixed
    // spelling. Without a Fill key the shape is solid: Fill becomes -1 and a single Color replaces
    // the gradient elements.
    QTest::newRow("solid ellipse, names in other letter case")
        << QByteArray("[502]\nlayid=500\ncolor=$00FF0000\nCIRCLE=0\n")
        << QStringLiteral(
               "<502><LayID>500</LayID><PosX>-1</PosX><PosY>-1</PosY><PosX2>-1</PosX2><PosY2>-1</PosY2>"
               "<Fill>-1</Fill><Color>$00FF0000</Color><Outline>-1</Outline><OutWidth>3</OutWidth>"
               "<OutColor>Clblack</OutColor><Circle>0</Circle><Opas>255</Opas><Position>0</Position>"
               "</502>");
    // A flag given as 1 is written as -1. With IsCrop set, all four crop elements appear: CropTop
    // keeps its 80, the others get 0, 0 and 100.
    QTest::newRow("cropped picture")
        << QByteArray("[301]\nLayID=300\nIsCrop=1\nImage=C:\\logo.png\nCropTop=80\n")
        << QStringLiteral(
               "<301><LayID>300</LayID><PosX>-1</PosX><PosY>-1</PosY><PosX2>-1</PosX2><PosY2>-1</PosY2>"
               "<IsCrop>-1</IsCrop><IsGray>0</IsGray><IsCat>0</IsCat><Image>C:\\logo.png</Image>"
               "<CatGroup></CatGroup><Fixa>4</Fixa><IsProps>-1</IsProps><CropLeft>0</CropLeft>"
               "<CropRight>0</CropRight><CropTop>80</CropTop><CropBottom>100</CropBottom>"
               "<Opas>255</Opas></301>");
    // With IsCrop off the four crop elements are left out altogether, not written with defaults.
    QTest::newRow("picture without crop")
        << QByteArray("[302]\nLayID=300\nIsCat=1\nCatGroup=Auto\nImage=car.png\n")
        << QStringLiteral(
               "<302><LayID>300</LayID><PosX>-1</PosX><PosY>-1</PosY><PosX2>-1</PosX2><PosY2>-1</PosY2>"
               "<IsCrop>0</IsCrop><IsGray>0</IsGray><IsCat>-1</IsCat><Image>car.png</Image>"
               "<CatGroup>Auto</CatGroup><Fixa>4</Fixa><IsProps>-1</IsProps><Opas>255</Opas></302>");
    // LayID tells the kind of a section. 901 expects 900, so a section with 500 keeps its LayID
    // while PosX=7 is dropped.
    QTest::newRow("section of another kind is passed over")
        << QByteArray("[901]\nLayID=500\nPosX=7\n") << QStringLiteral("<901><LayID>500</LayID></901>");
}

void TestLegacyImport::shapesAndPictures()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, element);
    QTemporaryDir dir;
    const QString xml = documentOf(ImportLegacyFile(writeOld(dir, QStringLiteral("s.vlt"), ini)));
    QVERIFY2(xml.contains(element), qPrintable(xml));
}

// The same text in three encodings has to give the same document. The Cyrillic company name is the
// part that a wrong choice of encoding would spoil; the rest is ASCII.
void TestLegacyImport::contactDataInEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("ini");
    const QString text = QStringLiteral("[Data]\r\nvnCompany=Ромашка\r\n[Project]\r\nWidth=85\r\n[Back]\r\n"
                                        "FrameColor=clNavy\r\nBackFrame=2\r\nKind=Two\r\nColor1=clRed\r\n");
    QTest::newRow("utf-8") << text.toUtf8();
    // The mark FF FE announces little-endian text, so the bytes of utf16() fit it on a
    // little-endian machine. size() counts 16-bit units, hence the factor 2.
    QTest::newRow("utf-16 with mark")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // toLatin1() leaves a question mark for each of the seven Cyrillic letters. That run of seven
    // is then replaced by the name's bytes in code page 1251; no other question mark occurs in the
    // text.
    QByteArray cp1251 = text.toLatin1();
    cp1251.replace(QByteArray("?").repeated(7), QByteArray("\xD0\xEE\xEC\xE0\xF8\xEA\xE0"));
    QTest::newRow("code page 1251") << cp1251;
}

void TestLegacyImport::contactDataInEveryEncoding()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    const QString xml = documentOf(ImportLegacyFile(writeOld(dir, QStringLiteral("d.vlt"), ini)));
    // A given FrameColor brings the BackFrame element with it. Kind=Two writes two colours and a
    // gradient type, with clWhite and 0 for the two keys left out.
    QVERIFY2(xml.contains(QStringLiteral(
                 "<Back><BackObrez>0</BackObrez><Polem>3</Polem><FrameColor>clNavy</FrameColor>"
                 "<BackFrame>2</BackFrame><Kind>Two</Kind><Color1>clRed</Color1><Color2>clWhite</Color2>"
                 "<GradType>0</GradType></Back>")),
             qPrintable(xml));
    // endsWith() also checks that Data and Project close the document in this order. Contact
    // fields without a key are written empty, and a missing Height becomes 50.
    QVERIFY2(
        xml.endsWith(QStringLiteral(
            "<Data><vnCompany>Ромашка</vnCompany><vnSlogan></vnSlogan><vnAdres></vnAdres><vnSite></vnSite>"
            "<vnDesc></vnDesc><vnPerson></vnPerson><vnJob></vnJob><vnPhone1></vnPhone1><vnPhone2></vnPhone2>"
            "<vnEmail></vnEmail><vnInfo2></vnInfo2></Data>"
            "<Project><Width>85</Width><Height>50</Height></Project></DataBase>")),
        qPrintable(xml));
}

// The path is never created. The importer still produces a readable project, with Kind None and no
// Color, instead of failing.
void TestLegacyImport::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    const QString prgi = ImportLegacyFile(dir.filePath(QStringLiteral("gone.vlt")));
    QCOMPARE(documentOf(prgi), kDeclaration +
                                   QStringLiteral("<DataBase><Back><BackObrez>0</BackObrez><Polem>3</Polem>"
                                                  "<FrameColor>None</FrameColor><Kind>None</Kind></Back>") +
                                   emptyLayers() + defaultTexts() + QStringLiteral("</DataBase>"));
}

// Both runs write to the same t.prgi. Equal bytes mean the second run replaces the first result
// rather than adding to it, and that nothing in the output varies from run to run.
void TestLegacyImport::convertingTwiceGivesIdenticalFiles()
{
    QTemporaryDir dir;
    const QString old =
        writeOld(dir, QStringLiteral("t.vlt"), "[Back]\nKind=Two\n[801]\nLayID=800\n[Data]\n");
    const QByteArray first = readAll(ImportLegacyFile(old));
    QVERIFY(!first.isEmpty());
    QCOMPARE(readAll(ImportLegacyFile(old)), first);
}

// A row holds the keys of one text section, its id, and the expected left and top in pixels of the
// loaded card.
void TestLegacyImport::textPositionsNotGiven_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // A 90 x 50 mm card without bleed at 600 dpi: 2122 x 1179 pixels. Contact texts are created at x 120
    // and the y of their field; a size of 500 units is a font 59 pixels high, and a stored top of an old
    // file lies 0.2 font heights lower.
    QTest::newRow("neither given: where the company is created")
        << QByteArray("Size=500") << 10 << 120.0 << 10.0;
    QTest::newRow("neither given: where the address is created") << QByteArray() << 13 << 120.0 << 60.0;
    // Given positions count in 300ths of the card: 2122 * 150 / 300 = 1061 from the left, and 1179
    // * 60 / 300 = 235.8 plus 0.2 * 59 = 11.8, so 247.6 from the top.
    QTest::newRow("both given") << QByteArray("PosX=150\nPosY=60\nSize=500") << 15 << 1061.0
                                << 1179.0 * 60 / 300 + 0.2 * 59;
    // Each coordinate falls back by itself. The left is 212.2 from the file, while the top is the
    // created y of 100 without the shift of 0.2 font heights.
    QTest::newRow("only the left given")
        << QByteArray("PosX=30\nSize=500") << 17 << 2122.0 * 30 / 300 << 100.0;
    // Zero is a given position, unlike -1: the top becomes 0 + 11.8, not the place where the text
    // is created.
    QTest::newRow("only the top given") << QByteArray("PosY=0\nSize=500") << 19 << 120.0 << 0.2 * 59;
}

// Old files leave text positions out: the converted file keeps -1 for them, and the card puts such a text
// where it creates it instead of at the corner.
void TestLegacyImport::textPositionsNotGiven()
{
    QFETCH(QByteArray, keys);
    QFETCH(int, id);
    QFETCH(double, left);
    QFETCH(double, top);
    QTemporaryDir dir;
    const QByteArray old = "[Back]\nKind=Solid\nColor=clWhite\n[" + QByteArray::number(id) +
                           "]\nFont_name=DejaVu Sans\n" + keys + "\n";
    const QString prgi = ImportLegacyFile(writeOld(dir, QStringLiteral("card.vlt"), old));
    QVERIFY(documentOf(prgi).contains(QStringLiteral("<%1><PosX>").arg(id)));

    TCardDocument document;
    const TLoadResult loaded = LoadProjectFile(prgi, document);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    // The expected positions are in pixels of this canvas, so its size is checked before them.
    QCOMPARE(document.Imaga().CanvasSize(), QSize(2122, 1179));
    // The section number serves as the layer's tag. The cast gives null when no layer has the tag
    // or when it is not a text, and the check below stops the test before the pointer is used.
    const auto *text = dynamic_cast<const TTextLayer *>(document.Imaga().Layers().FindByTag(id));
    QVERIFY(text);
    QCOMPARE(text->Location().left(), left);
    QCOMPARE(text->Location().top(), top);
}

// Loading a card creates text layers, and fonts need a GUI application, so the guiless variant of
// this macro would not do.
QTEST_MAIN(TestLegacyImport)
#include "test_legacyimport.moc"
