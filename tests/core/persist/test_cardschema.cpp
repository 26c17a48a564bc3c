// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/captions.h"
#include "persist/cardschema.h"
#include "persist/cardunits.h"

#include "card/backgroundpainter.h"
#include "card/fixedposition.h"
#include "cardfixtures.h"
#include "persist/historyschema.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <csignal>
#include <sys/resource.h>

using namespace vellumo;
using namespace cardfixtures;

namespace {

// Selects the card that build() makes. roundTrip_data() stores the values as int, because its
// column "which" has that type, and build() switches on the same int, so a new case needs an
// enumerator here, a branch in build() and a row there.
enum CardCase
{
    WhiteCard,
    TwoColoursWithFrameAndBleed,
    PortraitTexture,
    ReadyPicture,
    TwoSidedWithUserPicture,
    EveryTextStyle,
    ShapesAndPictures,
};

// Lists the direct children in the order the element holds them; grandchildren are left out and
// repeated names stay. Comparing the whole list therefore checks order and absence as well as
// presence.
QStringList childNames(const TElementDocXML *e)
{
    QStringList names;
    for (const auto &child : e->Elements())
        names << child->Name;
    return names;
}

// A container written by hand, the way files of other versions and other computers look.
class HandFile
{
public:
    // Builds the tree in memory: nothing is on disk until save(). No "Ver" is written, so a test
    // whose result depends on the version writes that child itself, as
    // oldVersionPlacesTextsLower() does with 600 and 815.
    explicit HandFile(const QString &path)
    {
        mFile.SetFileName(path);
        mRoot = mFile.AddElementXML(CardSchema::kRoot);
        mBack = mFile.AddElementXML(QStringLiteral("Back"), mRoot);
    }
    // Gives tests the container itself, for children the helpers below don't write. One test also
    // opens, flushes and closes it by hand in place of save(), because it has to embed an entry
    // between those steps.
    TProjectFile &file() { return mFile; }
    TElementDocXML *root() { return mRoot; }
    TElementDocXML *back() { return mBack; }
    // Adds a text element under the root. posX and posY are position units, 300 to a trimmed side,
    // and size is in text units, where 1001 reads as 118 pixels on an 1179-pixel side. No "Text"
    // or "LayerIndex" child is written: the default-text and stacking tests rely on adding those
    // themselves.
    TElementDocXML *text(int id, int posX, int posY, int size)
    {
        TElementDocXML *e = mFile.AddElementXML(QString::number(id), mRoot);
        mFile.WriteInteger(e, QStringLiteral("PosX"), posX);
        mFile.WriteInteger(e, QStringLiteral("PosY"), posY);
        mFile.WriteInteger(e, QStringLiteral("PosX2"), posX + 10);
        mFile.WriteInteger(e, QStringLiteral("PosY2"), posY + 10);
        mFile.WriteInteger(e, QStringLiteral("Size"), size);
        return e;
    }
    // A shape or picture element with its corners (position units) and "LayID".
    TElementDocXML *layer(int id, int layId, int posX, int posY, int posX2, int posY2)
    {
        // layId has to agree with the kind the id stands for (300 picture, 500 ellipse, 800 line,
        // 900 rectangle); layIdMustMatch() shows that the reader drops an element where the two
        // disagree.
        TElementDocXML *e = mFile.AddElementXML(QString::number(id), mRoot);
        mFile.WriteInteger(e, QStringLiteral("PosX"), posX);
        mFile.WriteInteger(e, QStringLiteral("PosY"), posY);
        mFile.WriteInteger(e, QStringLiteral("PosX2"), posX2);
        mFile.WriteInteger(e, QStringLiteral("PosY2"), posY2);
        mFile.WriteInteger(e, QStringLiteral("LayID"), layId);
        return e;
    }
    // Writes the finished tree to the path given to the constructor. Passing false opens the file
    // for writing, where the tests pass true to read one back; the flush has to come between
    // opening and closing, so add the elements before this call.
    void save()
    {
        mFile.OpenFile(false);
        mFile.FlushXML();
        mFile.CloseFile();
    }

private:
    // Holds the tree that mRoot and mBack point into. The two pointers own nothing and are to be
    // used only while this object lives.
    TProjectFile mFile;
    TElementDocXML *mRoot;
    TElementDocXML *mBack;
};

} // namespace

// Checks the stored form of a card from both ends: some tests write a document and look at the
// elements, others write elements by hand and look at the document that is read. Qt Test runs
// init() and cleanup() around every row of a test, so no file or picture passes from one row to
// the next. Functions ending in _data run before init(), when mDir is null, and must not call
// path() or program().
class TestCardSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this and cleanup() by their names and runs them around each test row; they
    // aren't tests themselves. If a check in init() fails, the row's test body is skipped.
    void init();
    void cleanup();
    void positionUnits_data();
    void positionUnits();
    void textSizeUnits_data();
    void textSizeUnits();
    void strokeUnits_data();
    void strokeUnits();
    void oneTextProjectElements();
    void layerCornersStoredAsZeroAnd300_data();
    void layerCornersStoredAsZeroAnd300();
    void reverseIdsLessThousand();
    void roundTrip_data();
    void roundTrip();
    void templateKeepsKindAndContacts();
    void textureFromAnotherComputerFoundByName();
    void oldVersionPlacesTextsLower();
    void minusOnePosition_data();
    void minusOnePosition();
    void layIdMustMatch();
    void fixedPositionsComeBack_data();
    void fixedPositionsComeBack();
    void shapesWithoutFixedPositionAreFree_data();
    void shapesWithoutFixedPositionAreFree();
    void cropEdgesDefault_data();
    void cropEdgesDefault();
    void freeTextWithoutTextTakesDefault_data();
    void freeTextWithoutTextTakesDefault();
    void absolutePicturePath_data();
    void absolutePicturePath();
    void creationOrderWithoutLayerIndex();
    void layerIndexPutsPictureBelowLine();
    void mapPictureStays();
    void layerIndexRestoresStacking_data();
    void layerIndexRestoresStacking();
    void pathsLeavingProgramFolderAreMissing_data();
    void pathsLeavingProgramFolderAreMissing();
    void emptyEmbeddedEntryNamesNothing();
    void onlyPicturesAreEmbedded();
    void brokenFileLeavesOpenCard();
    void storedCardSizeIsBounded_data();
    void storedCardSizeIsBounded();
    void storedObjectsAreBounded();
    void interruptedSaveKeepsPreviousFile();

private:
    // Dereferences mDir, so it works between init() and cleanup() only. The name may hold
    // subfolders, and a trailing slash is kept, which init() uses for mProgram.
    QString path(const QString &name) const { return mDir->filePath(name); }
    // Joins without a separator: mProgram already ends in a slash, so rel must start with the
    // folder name, as in "Data/Images/Textures/wood.png".
    QString program(const QString &rel) const { return mProgram + rel; }
    // Fills an empty document with the card chosen by a CardCase value. It holds QVERIFY checks,
    // and a failed one returns from build() alone, so a caller has to ask
    // QTest::currentTestFailed() before going on.
    void build(TCardDocument &doc, int which);

    // Owns the folder that everything else here lives in. It is declared first so that it is also
    // destroyed last, after the guard and the temp manager that were given paths inside it.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<ProgramFolderGuard> mGuard;
    std::unique_ptr<TTempManager> mTemp;
    // Folder that stands for the program's own during a test, with a trailing slash. It lies
    // inside mDir beside "home", which makes "home" a place outside the program folder.
    QString mProgram;
};

// Sets up three neighbouring folders: "prog" with the program's textures, pictures and logos,
// "home" with a user's photo, and "tmp" for the temp manager. The guard is made before any test
// reads a card, so that stored program paths are looked up under "prog".
void TestCardSchema::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mProgram = path(QStringLiteral("prog/"));
    QDir().mkpath(mProgram);
    mGuard = std::make_unique<ProgramFolderGuard>(mProgram);
    QDir().mkpath(path(QStringLiteral("tmp")));
    mTemp = std::make_unique<TTempManager>(path(QStringLiteral("tmp")));
    // The pictures differ in colour, and several in size, so one pixel or the bitmap size tells
    // which file was painted: (150, 90, 30) is the wood texture, 40 x 20 is the sea picture and 30
    // x 20 is the photo. Tests repeat these numbers, so change them together.
    writePicture(program(QStringLiteral("Data/Images/Textures/wood.png")), qRgb(150, 90, 30));
    writePicture(program(QStringLiteral("Data/Images/Textures/sky.png")), qRgb(80, 160, 240));
    writePicture(program(QStringLiteral("Data/Images/Pictures/sea.png")), qRgb(0, 60, 200), QSize(40, 20));
    writePicture(path(QStringLiteral("home/photo.png")), qRgb(10, 200, 10), QSize(30, 20));
    writePicture(program(QStringLiteral("Data/Logo/Техника/gear.png")), qRgb(200, 30, 30), QSize(24, 24));
}

// Releases in the reverse order of init(): the temp manager and the guard go while their folders
// still exist, then the temporary folder is deleted with what the test wrote.
void TestCardSchema::cleanup()
{
    mTemp.reset();
    mGuard.reset();
    mDir.reset();
}

void TestCardSchema::positionUnits_data()
{
    // The length is the whole canvas side and m is the bleed at one end of it. The 300 units span
    // the trimmed side, length - 2 * m, and zero lies at the trim edge, m pixels in.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("pixel");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("readBack");
    QTest::newRow("trim edge of a 2122-pixel side") << 2122 << 0 << 0.0 << 0 << 0;
    QTest::newRow("far trim edge") << 2122 << 0 << 2122.0 << 300 << 2122;
    QTest::newRow("middle") << 2122 << 0 << 1061.0 << 150 << 1061;
    // The trimmed side is 2216 - 2 * 47 = 2122, so pixel 0 is (0 - 47) * 300 / 2122 = -6.6, stored
    // as -7. Back again, -7 * 2122 / 300 + 47 = -2.5 gives -3: a stored position can come back a
    // few pixels off.
    QTest::newRow("bleed edge is below zero") << 2216 << 47 << 0.0 << -7 << -3;
    QTest::newRow("trim edge with 2 mm bleed") << 2216 << 47 << 47.0 << 0 << 47;
    // One unit is 1179 / 300 = 3.93 pixels, and the way back rounds it to the whole pixel 4.
    QTest::newRow("one unit of a 1179-pixel side") << 1179 << 0 << 3.93 << 1 << 4;
}

// readBack is compared with its own expected value and not with pixel, because rounding to whole
// units loses detail: unit -7 in the bleed row comes back as pixel -3, not 0.
void TestCardSchema::positionUnits()
{
    QFETCH(int, length);
    QFETCH(int, m);
    QFETCH(double, pixel);
    QFETCH(int, stored);
    QFETCH(int, readBack);
    QCOMPARE(CardUnits::PositionToUnits(pixel, length, m), stored);
    QCOMPARE(CardUnits::UnitsToPosition(stored, length, m), readBack);
}

void TestCardSchema::textSizeUnits_data()
{
    QTest::addColumn<double>("fontHeight");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("m");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("readBack");
    // Sizes count 10000 units to the trimmed height: 118 * 10000 / 1179 = 1000.8, stored as 1001,
    // and 1001 * 1179 / 10000 = 118.02 reads as 118.
    QTest::newRow("118 on 1179 pixels") << 118.0 << 1179 << 0 << 600.0 << 1001 << 118;
    // The height here includes the bleed, 1273 - 2 * 47 = 1179, so the stored number is the same
    // as for the card without bleed.
    QTest::newRow("with 2 mm bleed the trimmed height counts") << 118.0 << 1273 << 47 << 600.0 << 1001 << 118;
    // With the height left at 1179, a dpi of 1200 still gives 118. In the next row the height is
    // doubled to 2358 and the size becomes 236, so in these rows it is the height that scales the
    // text.
    QTest::newRow("read at 1200 dpi doubles with the canvas") << 118.0 << 1179 << 0 << 1200.0 << 1001 << 118;
    QTest::newRow("read on the 1200-dpi canvas") << 236.0 << 2358 << 0 << 1200.0 << 1001 << 236;
}

void TestCardSchema::textSizeUnits()
{
    QFETCH(double, fontHeight);
    QFETCH(int, height);
    QFETCH(int, m);
    QFETCH(double, dpi);
    QFETCH(int, stored);
    QFETCH(int, readBack);
    QCOMPARE(CardUnits::TextSizeToUnits(fontHeight, height, m), stored);
    QCOMPARE(CardUnits::UnitsToTextSize(stored, height, m, dpi), readBack);
}

void TestCardSchema::strokeUnits_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("pixels");
    // Strokes count 2126 units to the length: 2 * 2122 / 2126 = 1.996 rounds to 2. On the doubled
    // length of the last row, 20 * 4244 / 2126 = 39.9 rounds to 40.
    QTest::newRow("width 2 on a 2122-pixel card") << 2 << 2122 << 2;
    QTest::newRow("dash 23 on a 2122-pixel card") << 23 << 2122 << 23;
    QTest::newRow("2126 is the whole length") << 2126 << 2122 << 2122;
    QTest::newRow("doubled at 1200 dpi") << 20 << 4244 << 40;
}

void TestCardSchema::strokeUnits()
{
    QFETCH(int, stored);
    QFETCH(int, length);
    QFETCH(int, pixels);
    QCOMPARE(CardUnits::StrokeFromUnits(stored, length), pixels);
}

// Writes a one-sided card with a single free text, then reads the container twice: element by
// element, to pin names, order and raw values, and through LoadProjectFile(), to see what the
// reader adds to them.
void TestCardSchema::oneTextProjectElements()
{
    TCardDocument doc;
    setContacts(doc.CardA());
    auto *text = addText(doc, false, 21, QStringLiteral("Привет"), 30, 60, 118);
    text->Text().setFontStyle(fsBold);
    finishText(doc, false, text);
    WriteCardContainer(path(QStringLiteral("one.prgi")), doc);

    TProjectFile file;
    file.SetFileName(path(QStringLiteral("one.prgi")));
    file.OpenFile(true);
    const TElementDocXML *root = file.GetRoot();
    QCOMPARE(root->Name, QStringLiteral("DataBase"));
    // The order is compared too. The document has no contact text layers, so no elements "10" to
    // "20" appear next to "21", though the contact strings and the visibility flags are still
    // written.
    QCOMPARE(childNames(root),
             QStringList({QStringLiteral("Back"), QStringLiteral("Data"), QStringLiteral("Project"),
                          QStringLiteral("PageTxtEnable"), QStringLiteral("21")}));
    // A one-sided card has no such element at all; reverseIdsLessThousand() shows a two-sided one
    // storing -1 in it.
    QVERIFY(!file.TagExists(root, QStringLiteral("DoubleSided")));

    const TElementDocXML *back = file.GetElementXML(QStringLiteral("Back"));
    QStringList expectedBack = {
        QStringLiteral("Ver"),   QStringLiteral("BackObrez"),       QStringLiteral("BCkind"),
        QStringLiteral("Width"), QStringLiteral("Height"),          QStringLiteral("Kind"),
        QStringLiteral("Color"), QStringLiteral("PictureTemplate"), QStringLiteral("PictureTexture")};
    // Adds twelve names, four adjustments for each of three picture kinds, in the order User,
    // Texture, Template. The flip children that follow go Texture, Template, User, so the two
    // orders can't share one list.
    for (const QString &kind :
         {QStringLiteral("User"), QStringLiteral("Texture"), QStringLiteral("Template")})
        for (const QString &value : {QStringLiteral("Brightness"), QStringLiteral("Contrast"),
                                     QStringLiteral("Saturation"), QStringLiteral("Transparent")})
            expectedBack << QStringLiteral("BCSPicture") + kind + value;
    expectedBack << QStringLiteral("FlipPicTextureH") << QStringLiteral("FlipPicTextureV")
                 << QStringLiteral("FlipPicTemplateH") << QStringLiteral("FlipPicTemplateV")
                 << QStringLiteral("FlipPicUserH") << QStringLiteral("FlipPicUserV")
                 << QStringLiteral("Polem");
    // There is no "PictureUser" in the list, since this card has no picture of the user's own;
    // that child appears when a real picture is embedded.
    QCOMPARE(childNames(back), expectedBack);
    // Values are read as strings to pin the exact text in the file: "90" would not match "90.0".
    // The empty default makes a missing child fail the comparison instead of passing by chance.
    QCOMPARE(file.ReadString(back, QStringLiteral("Ver"), QString()), QStringLiteral("815"));
    QCOMPARE(file.ReadString(back, QStringLiteral("Width"), QString()), QStringLiteral("90"));
    QCOMPARE(file.ReadString(back, QStringLiteral("Height"), QString()), QStringLiteral("50"));
    QCOMPARE(file.ReadString(back, QStringLiteral("Kind"), QString()), QStringLiteral("Solid"));
    QCOMPARE(file.ReadString(back, QStringLiteral("Color"), QString()), QStringLiteral("clWhite"));
    QCOMPARE(file.ReadString(back, QStringLiteral("Polem"), QString()), QStringLiteral("3"));
    QCOMPARE(file.ReadString(back, QStringLiteral("BCSPictureUserBrightness"), QString()),
             QStringLiteral("50"));

    const TElementDocXML *data = file.GetElementXML(QStringLiteral("Data"));
    QCOMPARE(
        childNames(data),
        QStringList({QStringLiteral("vnCompany"), QStringLiteral("cbCompany"), QStringLiteral("vnSlogan"),
                     QStringLiteral("vnAdres"), QStringLiteral("vnSite"), QStringLiteral("vnDesc"),
                     QStringLiteral("vnPerson"), QStringLiteral("vnJob"), QStringLiteral("vnPhone1"),
                     QStringLiteral("vnPhone2"), QStringLiteral("vnEmail"), QStringLiteral("vnInfo2")}));
    QCOMPARE(file.ReadString(data, QStringLiteral("vnPerson"), QString()), QStringLiteral("Иван Петров"));
    // The element is written even though it has no children, so its place in the root's order
    // stays the same.
    QVERIFY(file.GetElementXML(QStringLiteral("Project"))->Elements().empty());
    const TElementDocXML *flags = file.GetElementXML(QStringLiteral("PageTxtEnable"));
    // The flags are children named by contact id, 10 to 20, eleven in number, whether or not the
    // side has layers for those texts.
    QCOMPARE(childNames(flags).size(), 11);
    QCOMPARE(childNames(flags).first(), QStringLiteral("10"));
    QCOMPARE(childNames(flags).last(), QStringLiteral("20"));

    const TElementDocXML *e = file.GetElementXML(QStringLiteral("21"));
    // Just the nine leading children are pinned by order; style children after them, such as
    // "Font_bold", are looked up by name below.
    QCOMPARE(childNames(e).mid(0, 9),
             QStringList({QStringLiteral("PosX"), QStringLiteral("PosY"), QStringLiteral("PosX2"),
                          QStringLiteral("PosY2"), QStringLiteral("Position"), QStringLiteral("LayerIndex"),
                          QStringLiteral("Text"), QStringLiteral("Opas"), QStringLiteral("Size")}));
    QCOMPARE(file.ReadString(e, QStringLiteral("PosX"), QString()), QStringLiteral("30"));
    QCOMPARE(file.ReadString(e, QStringLiteral("PosY"), QString()), QStringLiteral("60"));
    QCOMPARE(file.ReadString(e, QStringLiteral("Text"), QString()), QStringLiteral("Привет"));
    // 118 pixels on the 1179-pixel height of the default card: 118 * 10000 / 1179 = 1000.8,
    // rounded to 1001.
    QCOMPARE(file.ReadString(e, QStringLiteral("Size"), QString()), QStringLiteral("1001"));
    QCOMPARE(file.ReadString(e, QStringLiteral("Font_bold"), QString()), QStringLiteral("1"));
    // A font style that is off leaves its child out instead of storing 0.
    QVERIFY(!file.TagExists(e, QStringLiteral("Font_italic")));
    QCOMPARE(file.ReadString(e, QStringLiteral("Font_color"), QString()), QStringLiteral("clBlack"));
    QCOMPARE(file.ReadString(e, QStringLiteral("FillMode"), QString()), QStringLiteral("tfmSolid"));
    QCOMPARE(file.ReadString(e, QStringLiteral("Pos_fixa"), QString()), QStringLiteral("3"));
    QCOMPARE(file.ReadString(e, QStringLiteral("LayerIndex"), QString()), QStringLiteral("0"));

    // Read back: the free text keeps its size; the eleven contact texts are always made.
    TCardDocument loaded;
    const TLoadResult result = LoadProjectFile(path(QStringLiteral("one.prgi")), loaded);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Eleven contact texts and the free text 21.
    QCOMPARE(loaded.Imaga().Layers().Count(), 12);
    const auto *back21 = dynamic_cast<TTextLayer *>(loaded.Imaga().Layers().FindByTag(21));
    QVERIFY(back21);
    QCOMPARE(back21->Text().FontHeight(), 118.0);
    QCOMPARE(back21->OriginalText(), QStringLiteral("Привет"));
    // The reader makes the contact texts first, so text 21 starts above them; its stored
    // "LayerIndex" of 0 then brings it to the bottom of the stack.
    QCOMPARE(loaded.Imaga().Layers().IndexOf(back21), 0);
    const auto *person = dynamic_cast<TTextLayer *>(loaded.Imaga().Layers().FindByTag(15));
    QVERIFY(person);
    QCOMPARE(person->OriginalText(), QStringLiteral("Иван Петров"));
    // The file has no element "15", so this text takes its words from "vnPerson" and its place
    // from the position contact text 15 is created with.
    QCOMPARE(person->Location().topLeft(), QPointF(120, 85));
}

void TestCardSchema::layerCornersStoredAsZeroAnd300_data()
{
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    QTest::addColumn<int>("bleedMm");
    QTest::newRow("90 x 50 mm") << 90.0 << 50.0 << 0;
    QTest::newRow("50 x 90 mm") << 50.0 << 90.0 << 0;
    QTest::newRow("85 x 55 mm with 2 mm bleed") << 85.0 << 55.0 << 2;
}

// Draws a line from one trim corner to the opposite one and checks that it is stored as 0 and 300
// on both axes, whatever the card's size, orientation or bleed.
void TestCardSchema::layerCornersStoredAsZeroAnd300()
{
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    QFETCH(int, bleedMm);
    TCardDocument doc;
    resize(doc, widthMm, heightMm, bleedMm);
    // Two millimetres of bleed at 600 dpi are 47 pixels. The canvas includes the bleed on both
    // ends, so the trim corners lie at m and at the canvas size minus m.
    const int m = Units::CardMmToPixels(bleedMm, 600);
    const QSize c = doc.Imaga().CanvasSize();
    auto *line = doc.Imaga().Layers().Create<TShapesLine>();
    line->setTag(801);
    line->setLocation(QRectF(QPointF(m, m), QPointF(c.width() - m, c.height() - m)));
    line->setOutlineWidth(2);
    WriteCardContainer(path(QStringLiteral("line.prgi")), doc);

    TProjectFile file;
    file.SetFileName(path(QStringLiteral("line.prgi")));
    file.OpenFile(true);
    const TElementDocXML *e = file.GetElementXML(QStringLiteral("801"));
    // This check must come before the reads below: a null element makes the read functions look
    // under the root, so a missing line would show up as a wrong value there instead of a missing
    // element.
    QVERIFY(e);
    QCOMPARE(file.ReadInteger(e, QStringLiteral("PosX"), -1), 0);
    QCOMPARE(file.ReadInteger(e, QStringLiteral("PosY"), -1), 0);
    QCOMPARE(file.ReadInteger(e, QStringLiteral("PosX2"), -1), 300);
    QCOMPARE(file.ReadInteger(e, QStringLiteral("PosY2"), -1), 300);
    QCOMPARE(file.ReadInteger(file.GetElementXML(QStringLiteral("Back")), QStringLiteral("BackObrez"), -1),
             bleedMm);
    QCOMPARE(file.ReadInteger(e, QStringLiteral("LayID"), -1), 800);
    QCOMPARE(file.ReadInteger(e, QStringLiteral("Width"), -1), 2);
    file.CloseFile();

    TCardDocument loaded;
    QVERIFY(LoadProjectFile(path(QStringLiteral("line.prgi")), loaded).ok);
    const auto *back = dynamic_cast<TShapesLine *>(loaded.Imaga().Layers().FindByTag(801));
    QVERIFY(back);
    // The corners match exactly because 0 and 300 units map back onto the trim edges without
    // rounding; a corner between whole units could come back moved.
    QCOMPARE(back->Location(), line->Location());
    QCOMPARE(back->OutlineWidth(), 2.0);
}

// Layers of the reverse side carry tags 1000 higher than those of the face, while the file stores
// the face id inside "DataBaseReverse": tag 1902 is written as "902" and read back as 1902.
void TestCardSchema::reverseIdsLessThousand()
{
    TCardDocument doc;
    doc.CreateReverse();
    auto *text = addText(doc, true, 21, QStringLiteral("Обратная"), 100, 100, 60);
    finishText(doc, true, text);
    auto *rect = doc.Imagb()->Layers().Create<TShapesRectangle>();
    rect->setTag(1902);
    rect->setLocation(QRectF(10, 10, 100, 50));
    WriteCardContainer(path(QStringLiteral("two.prgi")), doc);

    TProjectFile file;
    file.SetFileName(path(QStringLiteral("two.prgi")));
    file.OpenFile(true);
    // A null element means the root, so this reads the root's own child.
    QCOMPARE(file.ReadString(nullptr, QStringLiteral("DoubleSided"), QString()), QStringLiteral("-1"));
    const TElementDocXML *reverse = file.GetElementXML(QStringLiteral("DataBaseReverse"));
    QVERIFY(reverse);
    // Skips the four elements of the face side, Back, Data, Project and PageTxtEnable, to reach
    // those that a second side adds.
    QCOMPARE(childNames(file.GetRoot()).mid(4),
             QStringList({QStringLiteral("DoubleSided"), QStringLiteral("DataBaseReverse")}));
    QCOMPARE(childNames(reverse),
             QStringList({QStringLiteral("Back"), QStringLiteral("Data"), QStringLiteral("Project"),
                          QStringLiteral("PageTxtEnable"), QStringLiteral("21"), QStringLiteral("902")}));
    file.CloseFile();

    TCardDocument loaded;
    QVERIFY(LoadProjectFile(path(QStringLiteral("two.prgi")), loaded).ok);
    QVERIFY(loaded.BCReverseCreated());
    const auto *back = dynamic_cast<TTextLayer *>(loaded.Imagb()->Layers().FindByTag(1021));
    QVERIFY(back);
    QCOMPARE(back->OriginalText(), QStringLiteral("Обратная"));
    // The contact texts are made on the reverse as well, with the same shift: 1010 is the
    // reverse's text 10.
    QVERIFY(loaded.Imagb()->Layers().FindByTag(1010));
    QVERIFY(dynamic_cast<TShapesRectangle *>(loaded.Imagb()->Layers().FindByTag(1902)));
    // Neither side may hold the plain id: 902 must have been shifted, and the reverse's 21 must
    // not land on the face.
    QVERIFY(!loaded.Imagb()->Layers().FindByTag(902));
    QVERIFY(!loaded.Imaga().Layers().FindByTag(21));
}

// Sets each background twice, in the card record and in the side's drawn background, because the
// two are separate objects and the tests compare a side as a whole. The code after the switch then
// evens out margins and contact texts for all cases.
void TestCardSchema::build(TCardDocument &doc, int which)
{
    setContacts(doc.CardA());
    TCardInfo &a = doc.CardA();
    TBCBackground &bg = doc.Imaga().Background();
    switch (which) {
    case WhiteCard:
        addContactTexts(doc, false);
        break;
    case TwoColoursWithFrameAndBleed:
        resize(doc, 90, 50, 2);
        doc.Imaga().setKind(ckCompanyCard);
        doc.Imaga().setTxtEnable(15, false);
        doc.Imaga().setTxtEnable(16, false);
        a.BGType = bgTwoColors;
        // In a TColor the low byte is red, so 0x0000FF is red; templateKeepsKindAndContacts() sees
        // 0x00FFFF painted as yellow. The second colour has three different bytes, so swapped
        // channels would change it.
        a.BGColor1 = 0x0000FF;
        a.BGColor2 = 0x804020;
        a.BGStyle = 7;
        bg.FillMode = bgTwoColors;
        bg.Color1 = a.BGColor1;
        bg.Color2 = a.BGColor2;
        bg.ColorFillStyle = 7;
        a.UseFrame = true;
        a.FrameColor = 0x00FF00;
        a.FrameSize = 2;
        bg.Frame = true;
        bg.FrameColor = a.FrameColor;
        bg.FrameWidth = 2;
        addContactTexts(doc, false);
        // The flags for texts 15 and 16 were switched off above, but a flag and a layer's
        // visibility are set separately. The layers can be hidden only here, once
        // addContactTexts() has made them.
        doc.Imaga().Layers().FindByTag(15)->setVisible(false);
        doc.Imaga().Layers().FindByTag(16)->setVisible(false);
        break;
    case PortraitTexture:
        resize(doc, 50, 90, 0);
        a.BGType = bgTexture;
        a.BGPictureTexture = program(QStringLiteral("Data/Images/Textures/wood.png"));
        bg.FillMode = bgTexture;
        bg.PictureTexture = a.BGPictureTexture;
        bg.FlipPicTextureH = true;
        // Four different numbers, so that two adjustments swapped on the way to the file and back
        // would be noticed.
        bg.BCSPictureTexture = TBCS{70, 40, 20, 30};
        doc.Imaga().setKind(ckContactCard);
        doc.Imaga().setTxtEnable(10, false);
        addContactTexts(doc, false);
        doc.Imaga().Layers().FindByTag(10)->setVisible(false);
        break;
    case ReadyPicture:
        a.BGType = bgPictureIn;
        a.BGPictureTemplate = program(QStringLiteral("Data/Images/Pictures/sea.png"));
        a.Borders = 5;
        bg.Margins = 5;
        bg.FillMode = bgPictureIn;
        bg.PictureTemplate = a.BGPictureTemplate;
        bg.FlipPicTemplateV = true;
        bg.BCSPictureTemplate.Transparent = 20;
        addContactTexts(doc, false);
        break;
    case TwoSidedWithUserPicture: {
        addContactTexts(doc, false);
        // Has to come before CardB's side is used: Imagb() is a pointer and a one-sided document
        // has none, as the check after the switch allows for.
        doc.CreateReverse();
        setContacts(doc.CardB());
        TCardInfo &b = doc.CardB();
        TBCBackground &rb = doc.Imagb()->Background();
        b.BGType = bgPicture;
        // This picture lies outside the program folder, so the container carries its bytes and the
        // reader unpacks them into a temporary copy. That is why this card's second file differs
        // from its first.
        b.BGPictureUser = path(QStringLiteral("home/photo.png"));
        rb.FillMode = bgPicture;
        rb.PictureUser = b.BGPictureUser;
        rb.FlipPicUserH = true;
        rb.BCSPictureUser = TBCS{55, 45, 60, 50};
        addContactTexts(doc, true);
        auto *t = addText(doc, true, 25, QStringLiteral("На обороте"), 150, 150, 80);
        t->setPageTextAlign(taCenter);
        finishText(doc, true, t);
        break;
    }
    // Between them the four texts cover gradient and texture fills, outline, shadow, replaced
    // spaces, half opacity, a 90-degree turn, another font and different alignments. Each one's
    // styles are set after addText() and before finishText(), and a new style belongs in the same
    // place.
    case EveryTextStyle: {
        addContactTexts(doc, false);
        auto *gradient = addText(doc, false, 21, QStringLiteral("Градиент"), 10, 10, 90);
        gradient->Text().setFillMode(tfmGradient);
        gradient->Text().FillGradient().setColor1(0xFFFF0000);
        gradient->Text().FillGradient().setColor2(0xFF0000FF);
        gradient->Text().setFontStyle(fsBold | fsItalic);
        finishText(doc, false, gradient);
        auto *texture = addText(doc, false, 22, QStringLiteral("Текстура"), 20, 60, 100);
        texture->Text().setFillMode(tfmTexture);
        texture->Text().setFillTextureName(program(QStringLiteral("Data/Images/Textures/sky.png")));
        texture->Text().setContureEnable(true);
        texture->Text().setContureLength(4);
        texture->Text().setContureColor(0xFF102030);
        texture->setPageTextAlign(taLeft);
        finishText(doc, false, texture);
        auto *shadow = addText(doc, false, 23, QStringLiteral("Тень и две строки"), 40, 120, 70);
        shadow->Text().setShadowEnable(true);
        shadow->setSpaceReplaces(true);
        shadow->Text().setCoreHAlign(tahCenter);
        shadow->setPageTextAlign(taRight);
        shadow->setMasterAlpha(128);
        finishText(doc, false, shadow);
        auto *turned = addText(doc, false, 30, QStringLiteral("Повёрнут"), 200, 30, 60);
        turned->Text().setCoreAngle(90);
        turned->Text().setCoreHAlign(tahRight);
        turned->Text().setFontName(QStringLiteral("DejaVu Serif"));
        turned->setPageTextAlign(taCenter);
        finishText(doc, false, turned);
        break;
    }
    case ShapesAndPictures: {
        addContactTexts(doc, false);
        TPageBC &side = doc.Imaga();
        const QSize c = side.CanvasSize();
        // Takes corners in position units and returns the pixels the reader would give for them,
        // so the shapes survive a round trip exactly. For x = 10 on 2122 pixels: 70.7 becomes 71,
        // 71 * 300 / 2122 = 10.04 is stored as 10, and that reads as 71 again.
        const auto at = [&](int x1, int y1, int x2, int y2) {
            return QRectF(QPointF(CardUnits::UnitsToPosition(x1, c.width(), 0),
                                  CardUnits::UnitsToPosition(y1, c.height(), 0)),
                          QPointF(CardUnits::UnitsToPosition(x2, c.width(), 0),
                                  CardUnits::UnitsToPosition(y2, c.height(), 0)));
        };
        auto *line = side.Layers().Create<TShapesLine>();
        line->setTag(802);
        line->setLocation(at(10, 250, 290, 260));
        line->setOutlineWidth(6);
        line->setOutlineColor(0xFF336699);
        line->setOutlineType(otDashed);
        line->setDashLength(30);
        line->setArrows(akTail);
        line->setArrowSize(24);
        line->setAngle(15);
        line->setOpacity(200);
        auto *both = side.Layers().Create<TShapesLine>();
        both->setTag(803);
        both->setLocation(at(10, 100, 100, 110));
        both->setOutlineWidth(2);
        both->setDashLength(23);
        both->setArrowSize(20);
        both->setArrows(akTail | akOrigin);
        auto *rect = side.Layers().Create<TShapesRectangle>();
        rect->setTag(905);
        rect->setLocation(at(150, 20, 280, 120));
        rect->setFillType(ftGradient);
        rect->setGradientColor1(0xFFFF8000);
        rect->setGradientColor2(0xFF0080FF);
        rect->setGradientType(gtRadial);
        rect->setOutlineWidth(5);
        rect->setOutlineColor(0xFF000080);
        rect->setRounded(true);
        // The radius is a share of the rectangle's width, so the location must be set first. Units
        // 150 and 280 are pixels 1061 and 1981, which makes the radius 0.05 * 920 = 46.
        rect->setRadius(0.05 * rect->Location().width());
        rect->FShapeFix = 2;
        auto *oval = side.Layers().Create<TShapesOval>();
        oval->setTag(501);
        oval->setLocation(at(20, 150, 90, 240));
        oval->setFillColor(0xFF20C040);
        // The outline is off and yet has a width of 3, which lets the round trip show whether the
        // width of a hidden outline is kept.
        oval->setOutline(false);
        oval->setOutlineWidth(3);
        oval->setCircle(true);
        TPictureSources sources;
        // Picture layers are loaded through these sources, so the folder has to be set before the
        // RebuildBitmap() calls below.
        sources.ProgramFolder = mProgram;
        auto *sea = side.Layers().Create<TPicturesLayer>();
        sea->setTag(302);
        sea->setLocation(at(100, 130, 200, 230));
        sea->Image = program(QStringLiteral("Data/Images/Pictures/sea.png"));
        sea->IsCrop = true;
        sea->CropRect = QRect(5, 2, 20, 10);
        sea->IsFlipH = true;
        sea->IsGrayscale = true;
        sea->AspectProp = true;
        sea->Fixa = 4;
        sea->setMasterAlpha(180);
        QVERIFY(sea->RebuildBitmap(sources));
        auto *logo = side.Layers().Create<TPicturesLayer>();
        logo->setTag(301);
        logo->setLocation(at(230, 200, 280, 280));
        // A catalogue picture is named by its group and bare file name instead of a path; here
        // they lead to Data/Logo/Техника/gear.png, which init() wrote.
        logo->IsCat = true;
        logo->CatGroup = QStringLiteral("Техника");
        logo->Image = QStringLiteral("gear.png");
        logo->Fixa = 2;
        QVERIFY(logo->RebuildBitmap(sources));
        // A picture below the line it was drawn after.
        side.Layers().Move(side.Layers().IndexOf(sea), 0);
        break;
    }
    }
    // The background mirrors the record's margin, as the background panel keeps them.
    doc.Imaga().Background().Margins = Units::RoundHalfEven(doc.CardA().Borders);
    // The reverse exists for the two-sided card alone; for the other cases Imagb() is null.
    if (doc.Imagb())
        doc.Imagb()->Background().Margins = Units::RoundHalfEven(doc.CardB().Borders);
    // Copies the strings, not the pointers to them, so both records hold equal contact texts, also
    // when the card has no reverse side.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        *doc.CardB().ContactText(id) = *doc.CardA().ContactText(id);
}

// sameBytes asks for the stronger check: a file written from the loaded card must equal the first
// one byte for byte, which also catches changed order, defaults or rounding that a comparison of
// layers could miss.
void TestCardSchema::roundTrip_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("sameBytes");
    QTest::newRow("white card with the contact texts") << int(WhiteCard) << true;
    QTest::newRow("two colours, frame, 2 mm bleed, company card") << int(TwoColoursWithFrameAndBleed) << true;
    QTest::newRow("portrait card with a flipped texture") << int(PortraitTexture) << true;
    QTest::newRow("ready picture and 5 mm margin") << int(ReadyPicture) << true;
    // The second file names the temporary copy the first one was read into.
    QTest::newRow("two-sided card with the user's own picture") << int(TwoSidedWithUserPicture) << false;
    QTest::newRow("texts of every style") << int(EveryTextStyle) << true;
    QTest::newRow("lines, rectangles, ellipses and pictures") << int(ShapesAndPictures) << true;
}

// Follows a card from build() to a file, into a second document, and from there to a second file.
// The loaded card is compared with the built one side by side, its painted background with a fresh
// painting, and the two files with each other.
void TestCardSchema::roundTrip()
{
    QFETCH(int, which);
    QFETCH(bool, sameBytes);
    TCardDocument doc;
    build(doc, which);
    // A failed QVERIFY inside build() or compareSide() leaves that function but not this one, so
    // the test has to stop here itself.
    QVERIFY(!QTest::currentTestFailed());
    WriteCardContainer(path(QStringLiteral("first.prgi")), doc);

    TCardDocument loaded;
    TLoadOptions options;
    // Embedded pictures are unpacked through this manager. It belongs to the fixture and outlives
    // the loaded documents, which name the unpacked copies.
    options.tempManager = mTemp.get();
    const TLoadResult result = LoadProjectFile(path(QStringLiteral("first.prgi")), loaded, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.version, 815);
    QCOMPARE(result.doubleSided, doc.BCReverseCreated());
    QCOMPARE(loaded.Geometry().widthMm, doc.Geometry().widthMm);
    QCOMPARE(loaded.Geometry().heightMm, doc.Geometry().heightMm);
    QCOMPARE(loaded.Geometry().bleedMm, doc.Geometry().bleedMm);
    // The document's geometry and the card record both carry the margin; the reader has to fill
    // the one from the other.
    QCOMPARE(loaded.Geometry().marginMm, doc.CardA().Borders);
    compareSide(doc, loaded, false);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(loaded.BCReverseCreated(), doc.BCReverseCreated());
    if (doc.BCReverseCreated()) {
        compareSide(doc, loaded, true);
        QVERIFY(!QTest::currentTestFailed());
    }
    // The reader paints each background on a second thread while it reads the objects: the canvas it
    // gives the side is the one the background painter makes from the side as read (fill, flips,
    // adjustments, frame).
    for (const bool reverse : {false, true}) {
        // Returns null for the reverse of a one-sided card, which the loop then skips.
        TPageBC *side = loaded.Side(reverse);
        if (!side)
            continue;
        // A deep copy is needed, because SetVisaBack() paints on the same canvas and the reader's
        // result would be gone before it could be compared.
        const QImage read = side->Canvas().copy();
        SetVisaBack(*side, reverse ? loaded.CardB() : loaded.CardA(), loaded.Geometry());
        QCOMPARE(read.size(), side->CanvasSize());
        QVERIFY(read == side->Canvas());
    }

    // The second file is written from the loaded document, so whatever the reader lost or rounded
    // differently shows up in its bytes.
    WriteCardContainer(path(QStringLiteral("second.prgi")), loaded);
    if (sameBytes) {
        QCOMPARE(readBytes(path(QStringLiteral("second.prgi"))),
                 readBytes(path(QStringLiteral("first.prgi"))));
    } else {
        // Written again it still reads back the same.
        TCardDocument again;
        QVERIFY(LoadProjectFile(path(QStringLiteral("second.prgi")), again, options).ok);
        compareSide(doc, again, false);
        compareSide(doc, again, true);
    }
}

// A template carries looks but not identity: it is written from a badge with its own text and
// colour, then laid over a contact card that must keep its kind and its contact strings.
void TestCardSchema::templateKeepsKindAndContacts()
{
    TCardDocument source;
    source.Imaga().setKind(ckBadge);
    auto *text = addText(source, false, 21, QStringLiteral("Шаблон"), 50, 50, 80);
    finishText(source, false, text);
    source.CardA().BGType = bgSolid;
    source.CardA().BGColor1 = 0x00FFFF;
    WriteCardContainer(path(QStringLiteral("template.prgi")), source, TCardFileKind::Template);

    TProjectFile file;
    file.SetFileName(path(QStringLiteral("template.prgi")));
    file.OpenFile(true);
    // Compared with a project, "Data" and "Project" are missing, and the two checks below show the
    // card kind and the bleed left out of "Back".
    QCOMPARE(childNames(file.GetRoot()),
             QStringList({QStringLiteral("Back"), QStringLiteral("PageTxtEnable"), QStringLiteral("21")}));
    QVERIFY(!file.TagExists(file.GetElementXML(QStringLiteral("Back")), QStringLiteral("BCkind")));
    QVERIFY(!file.TagExists(file.GetElementXML(QStringLiteral("Back")), QStringLiteral("BackObrez")));
    file.CloseFile();

    TCardDocument doc;
    doc.Imaga().setKind(ckContactCard);
    setContacts(doc.CardA());
    const TLoadResult result = ApplyTemplateFile(path(QStringLiteral("template.prgi")), doc, false);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(doc.Imaga().Kind(), int(ckContactCard));
    QCOMPARE(doc.CardA().text_FIO, QStringLiteral("Иван Петров"));
    QCOMPARE(doc.CardA().BGColor1, TColor(0x00FFFF));
    // TColor 0x00FFFF has red and green full and blue empty, which as a QRgb is (255, 255, 0).
    // Reading the canvas shows that the template's background was painted and not just recorded.
    QCOMPARE(doc.Imaga().Canvas().pixel(5, 5), qRgb(255, 255, 0));
    const auto *fio = dynamic_cast<TTextLayer *>(doc.Imaga().Layers().FindByTag(15));
    QVERIFY(fio);
    QCOMPARE(fio->OriginalText(), QStringLiteral("Иван Петров"));
    // A kind-2 card hides the company text.
    QVERIFY(!doc.Imaga().TxtEnable(10));
    // The template's own free text arrives together with the contact texts filled from the card.
    QVERIFY(doc.Imaga().Layers().FindByTag(21));
}

// The stored path is a Windows one that doesn't exist here. The reader has to take its last part,
// wood.png, and find that name among this program's textures; the pixel proves that the texture
// was loaded too.
void TestCardSchema::textureFromAnotherComputerFoundByName()
{
    HandFile hand(path(QStringLiteral("texture.prgi")));
    hand.file().WriteString(hand.back(), QStringLiteral("Kind"), QStringLiteral("Texture"));
    hand.file().WriteString(
        hand.back(), QStringLiteral("PictureTexture"),
        QStringLiteral("C:\\Users\\olga\\AppData\\Roaming\\Vellumo\\Data\\Images\\Textures\\wood.png"));
    hand.save();

    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("texture.prgi")), doc).ok);
    QCOMPARE(doc.CardA().BGType, int(bgTexture));
    QCOMPARE(doc.CardA().BGPictureTexture, program(QStringLiteral("Data/Images/Textures/wood.png")));
    QCOMPARE(doc.Imaga().Canvas().pixel(100, 100), qRgb(150, 90, 30));
}

// Reads the same text from a file of version 600 and one of version 815 and compares the tops. At
// 90 units the newer one lies at 1179 * 90 / 300 = 353.7 and the older one 0.2 of the font height
// lower, at 353.7 + 23.6 = 377.3.
void TestCardSchema::oldVersionPlacesTextsLower()
{
    double tops[2] = {0, 0};
    const int versions[2] = {600, 815};
    for (int i = 0; i < 2; ++i) {
        const QString name = path(QStringLiteral("v%1.prgi").arg(versions[i]));
        HandFile hand(name);
        hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), versions[i]);
        hand.text(22, 30, 90, 1001);
        hand.save();
        TCardDocument doc;
        QVERIFY(LoadProjectFile(name, doc).ok);
        TBitmapLayer *text = doc.Imaga().Layers().FindByTag(22);
        QVERIFY(text);
        tops[i] = text->Location().top();
    }
    // 118-pixel text: 0.2 font heights is 23.6 pixels.
    QCOMPARE(tops[1], 1179 * 90 / 300.0);
    // The expected values have fractions, so a text's place isn't rounded to whole pixels as shape
    // corners are; the small tolerance covers floating-point error alone.
    QVERIFY(qAbs(tops[0] - tops[1] - 0.2 * 118) < 1e-9);
}

void TestCardSchema::minusOnePosition_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // The address text is created at (120, 60); a stored -1 is 1/300 of the card left of and above the trim.
    QTest::newRow("old file: not given") << 600 << 120.0 << 60.0;
    QTest::newRow("current file: just outside the trim") << 815 << -2122 / 300.0 << -1179 / 300.0;
}

// Uses contact text 13 because it has a place of its own to fall back on. For version 600 a stored
// -1 leaves it there; for 815 the same -1 is a real coordinate, -2122 / 300 = -7.07 pixels across
// and -1179 / 300 = -3.93 down.
void TestCardSchema::minusOnePosition()
{
    QFETCH(int, version);
    QFETCH(double, left);
    QFETCH(double, top);
    const QString name = path(QStringLiteral("minus%1.prgi").arg(version));
    HandFile hand(name);
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), version);
    hand.text(13, -1, -1, 1001);
    hand.save();
    TCardDocument doc;
    QVERIFY(LoadProjectFile(name, doc).ok);
    const TBitmapLayer *text = doc.Imaga().Layers().FindByTag(13);
    QVERIFY(text);
    QCOMPARE(text->Location().left(), left);
    QCOMPARE(text->Location().top(), top);
}

// Together the rows give the rule: a side is at least 10 mm, and one side may reach 300 mm as long
// as the other is no longer than 200. When both are beyond that, as with 2000 x 2000, both come
// down to 200. Width and height that aren't stored give 90 x 50.
void TestCardSchema::storedCardSizeIsBounded_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("a card") << 85 << 55 << QSizeF(85, 55);
    QTest::newRow("the largest") << 200 << 200 << QSizeF(200, 200);
    QTest::newRow("a poster") << 2000 << 2000 << QSizeF(200, 200);
    QTest::newRow("too small") << 3 << 120 << QSizeF(10, 120);
    QTest::newRow("none stored") << -1 << -1 << QSizeF(90, 50);
    // Shows that the bound is applied before the number is turned into pixels or added to
    // anything: the largest int simply becomes 300.
    QTest::newRow("beyond any integer") << std::numeric_limits<int>::max() << 50 << QSizeF(300, 50);
    // The resize dialog accepts one side above 200 while the other is not.
    QTest::newRow("300 x 50 as the resize dialog took it") << 300 << 50 << QSizeF(300, 50);
    QTest::newRow("50 x 250") << 50 << 250 << QSizeF(50, 250);
    QTest::newRow("longer than any dialog takes") << 400 << 50 << QSizeF(300, 50);
}

void TestCardSchema::storedCardSizeIsBounded()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSizeF, expected);
    const QString name = path(QStringLiteral("size.prgi"));
    HandFile hand(name);
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    // The row with -1 writes neither child, so the reader sees a file without a size instead of
    // one with a negative size.
    if (width > 0) {
        hand.file().WriteInteger(hand.back(), QStringLiteral("Width"), width);
        hand.file().WriteInteger(hand.back(), QStringLiteral("Height"), height);
    }
    hand.save();
    TCardDocument doc;
    QVERIFY(LoadProjectFile(name, doc).ok);
    QCOMPARE(QSizeF(doc.Geometry().widthMm, doc.Geometry().heightMm), expected);
    // The canvas follows the bounded size.
    QCOMPARE(doc.Imaga().CanvasSize(), doc.Geometry().CanvasSize());
}

// A rectangle thirty cards wide, a line running thirty cards off the card and texts far longer than any
// card holds read into objects no larger than what can show.
void TestCardSchema::storedObjectsAreBounded()
{
    const QString name = path(QStringLiteral("huge.prgi"));
    HandFile hand(name);
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    // From -4500 to 4500 is 9000 units, and at 300 units to a card side that makes thirty cards,
    // with the real card in the middle.
    hand.layer(901, 900, -4500, -4500, 4500, 4500);
    hand.layer(801, 800, 0, 150, 9000, 150);
    // Two long strings take different ways in: this one is a free text's own "Text" child, the
    // next is a contact string under "Data". The limit has to hold for both.
    TElementDocXML *text = hand.text(CardIds::kFreeTextFirst, 20, 20, 30);
    hand.file().WriteString(text, QStringLiteral("Text"), QString(200'000, u'Ж'));
    TElementDocXML *data = hand.file().AddElementXML(QStringLiteral("Data"), hand.root());
    hand.file().WriteString(data, QStringLiteral("vnCompany"), QString(100'000, u'Ф'));
    hand.save();
    TCardDocument doc;
    QVERIFY(LoadProjectFile(name, doc).ok);
    const int w = doc.Imaga().CanvasSize().width();
    const int h = doc.Imaga().CanvasSize().height();
    for (int tag : {901, 801}) {
        const TBitmapLayer *layer = doc.Imaga().Layers().FindByTag(tag);
        QVERIFY(layer);
        // Normalized because a line's corners may be stored in either order, and the test below
        // needs left to be the smaller one.
        const QRectF at = layer->Location().normalized();
        // An object may reach one canvas beyond each edge: for a canvas 2122 wide, from -2122 to
        // 4244.
        const bool within = at.left() >= -w && at.right() <= 2 * w && at.top() >= -h && at.bottom() <= 2 * h;
        QVERIFY2(within, qPrintable(QStringLiteral("%1: %2 %3 %4 %5 in %6 x %7")
                                                    .arg(tag)
                                                    .arg(at.left())
                                                    .arg(at.top())
                                                    .arg(at.right())
                                                    .arg(at.bottom())
                                                    .arg(w)
                                                    .arg(h)));
    }
    // The rectangle still covers the whole card, as stored.
    QVERIFY(doc.Imaga().Layers().FindByTag(901)->Location().contains(QRectF(0, 0, w, h)));
    const auto *free = dynamic_cast<TTextLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kFreeTextFirst));
    QVERIFY(free);
    // 200,000 characters are cut to 1000, and so are the 100,000 of the contact string below.
    QCOMPARE(free->OriginalText().size(), 1000);
    QCOMPARE(doc.CardA().ContactText(CardIds::kContactFirst)->size(), 1000);
}

// An element is read when its "LayID" fits the kind of its id. 305 is a picture id marked as a
// line and 802 a line id marked as a picture, so both are dropped, while 801 with 800 is kept.
void TestCardSchema::layIdMustMatch()
{
    HandFile hand(path(QStringLiteral("layid.prgi")));
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    const auto element = [&](int id, int layId) {
        TElementDocXML *e = hand.file().AddElementXML(QString::number(id), hand.root());
        hand.file().WriteInteger(e, QStringLiteral("PosX"), 10);
        hand.file().WriteInteger(e, QStringLiteral("PosY"), 10);
        hand.file().WriteInteger(e, QStringLiteral("PosX2"), 100);
        hand.file().WriteInteger(e, QStringLiteral("PosY2"), 100);
        hand.file().WriteInteger(e, QStringLiteral("LayID"), layId);
    };
    element(305, 800);
    element(801, 800);
    element(802, 300);
    element(511, 500);
    element(911, 900);
    element(912, 900);
    hand.save();
    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("layid.prgi")), doc).ok);
    QVERIFY(!doc.Imaga().Layers().FindByTag(305));
    QVERIFY(!doc.Imaga().Layers().FindByTag(802));
    QVERIFY(dynamic_cast<TShapesLine *>(doc.Imaga().Layers().FindByTag(801)));
    // One id beyond each shape range is still read.
    QVERIFY(dynamic_cast<TShapesOval *>(doc.Imaga().Layers().FindByTag(511)));
    QVERIFY(dynamic_cast<TShapesRectangle *>(doc.Imaga().Layers().FindByTag(911)));
    QVERIFY(!doc.Imaga().Layers().FindByTag(912));
    // The eleven contact texts plus 801, 511 and 911. The count also rules out that a dropped
    // element came back under another tag.
    QCOMPARE(doc.Imaga().Layers().Count(), 11 + 3);
}

namespace {

// The fixed-position code of a shape or picture; -1 for anything else or no layer.
int fixedCode(const TBitmapLayer *layer)
{
    // A dynamic_cast of a null pointer gives null, so the result of a failed FindByTag() can be
    // passed straight in and falls through to -1, a code that no row expects.
    if (const auto *shape = dynamic_cast<const TShapesLayer *>(layer))
        return shape->FShapeFix;
    if (const auto *picture = dynamic_cast<const TPicturesLayer *>(layer))
        return picture->Fixa;
    return -1;
}

// Picks the class from the id with the program's own LayerKindOfId(), so a test names just an id.
// Kinds not listed end up as a picture; the caller still has to set the tag and the location.
TBitmapLayer *createOfKind(TPageBC &side, int faceId)
{
    switch (LayerKindOfId(faceId)) {
    case TLayerKind::Rectangle:
        return side.Layers().Create<TShapesRectangle>();
    case TLayerKind::Oval:
        return side.Layers().Create<TShapesOval>();
    case TLayerKind::Line:
        return side.Layers().Create<TShapesLine>();
    default:
        return side.Layers().Create<TPicturesLayer>();
    }
}

} // namespace

// As the row names say, code 0 pins to the centre, 1 left, 2 right, and 4 leaves the object free.
// Each case is run for the project file and for the undo record, which are written by different
// functions.
void TestCardSchema::fixedPositionsComeBack_data()
{
    QTest::addColumn<int>("faceId");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("undoRecord");
    for (const bool undo : {false, true}) {
        const char *where = undo ? "undo record" : "project file";
        QTest::addRow("rectangle pinned right, %s", where) << CardIds::kRectangleFirst << 2 << undo;
        QTest::addRow("rectangle pinned centre, %s", where) << CardIds::kRectangleFirst + 1 << 0 << undo;
        QTest::addRow("ellipse free, %s", where) << CardIds::kOvalFirst << 4 << undo;
        QTest::addRow("line pinned left, %s", where) << CardIds::kLineFirst << 1 << undo;
        QTest::addRow("line free, %s", where) << CardIds::kLineFirst << 4 << undo;
        QTest::addRow("picture pinned right, %s", where) << CardIds::kPictureFirst << 2 << undo;
        QTest::addRow("picture free, %s", where) << CardIds::kPictureFirst << 4 << undo;
    }
}

// Sends one object through the chosen format and checks that its code returns. The undo record
// stays in memory, passing from WritePage() to LoadSide(); the project goes through a file on
// disk, where the stored element is looked at as well.
void TestCardSchema::fixedPositionsComeBack()
{
    QFETCH(int, faceId);
    QFETCH(int, code);
    QFETCH(bool, undoRecord);
    TCardDocument doc;
    TBitmapLayer *layer = createOfKind(doc.Imaga(), faceId);
    layer->setTag(faceId);
    layer->setLocation(QRectF(300, 200, 400, 300));
    if (auto *shape = dynamic_cast<TShapesLayer *>(layer)) {
        shape->FShapeFix = code;
    } else {
        auto *picture = static_cast<TPicturesLayer *>(layer);
        picture->Image = program(QStringLiteral("Data/Images/Pictures/sea.png"));
        picture->Fixa = code;
        // The picture has to be loaded from its file before the side is written, and a failure
        // here would mean a wrong path, not a lost code.
        QVERIFY(picture->RebuildBitmap(TPictureSources{mProgram, {}}));
    }
    QCOMPARE(fixedCode(layer), code);

    if (undoRecord) {
        TProjectFile record;
        TElementDocXML *page = record.AddElementXML(QStringLiteral("Page"));
        HistorySchema::WritePage(record, page, doc.Imaga(), doc.CardA(), doc.Geometry(), {});
        TPageBC side;
        // LoadSide() is given copies of the record and the geometry along with an empty side, so
        // what comes back is checked apart from the document it was written from.
        TCardInfo card = doc.CardA();
        CardGeometry geometry = doc.Geometry();
        HistorySchema::LoadSide(record, page, side, card, geometry, false);
        QCOMPARE(fixedCode(side.Layers().FindByTag(faceId)), code);
        return;
    }

    const QString name = path(QStringLiteral("fixed.prgi"));
    WriteCardContainer(name, doc);
    {
        // Pictures always store their code; shapes only when pinned, so files of free shapes keep the
        // elements they always had.
        TProjectFile stored;
        stored.SetFileName(name);
        stored.OpenFile(true);
        const TElementDocXML *e = stored.GetElementXML(QString::number(faceId));
        QVERIFY(e);
        const bool picture = LayerKindOfId(faceId) == TLayerKind::Picture;
        // "Fixa" is expected for a picture with any code and for a shape whose code isn't 4. A
        // free shape thus has no such child, and the reader must take its absence as 4.
        QCOMPARE(stored.TagExists(e, QStringLiteral("Fixa")), picture || code != 4);
        if (picture || code != 4)
            QCOMPARE(stored.ReadInteger(e, QStringLiteral("Fixa"), -1), code);
        stored.CloseFile();
    }
    TCardDocument loaded;
    QVERIFY(LoadProjectFile(name, loaded).ok);
    QCOMPARE(fixedCode(loaded.Imaga().Layers().FindByTag(faceId)), code);
}

// Three readers meet an element without "Fixa": "file" loads a project, "rebuild" makes a new side
// from an undo record, and "reapply" puts a record's values back on a layer that already exists.
// With three kinds of shape that makes nine rows.
void TestCardSchema::shapesWithoutFixedPositionAreFree_data()
{
    QTest::addColumn<int>("faceId");
    QTest::addColumn<int>("layId");
    QTest::addColumn<QString>("reader");
    const QList<std::tuple<const char *, int, int>> kinds = {
        {"rectangle", CardIds::kRectangleFirst, 900},
        {"ellipse", CardIds::kOvalFirst, 500},
        {"line", CardIds::kLineFirst, 800},
    };
    for (const auto &[kind, id, layId] : kinds) {
        QTest::addRow("%s in a project file", kind) << id << layId << QStringLiteral("file");
        QTest::addRow("%s rebuilt from an undo record", kind) << id << layId << QStringLiteral("rebuild");
        QTest::addRow("pinned %s given back an undo record", kind)
            << id << layId << QStringLiteral("reapply");
    }
}

void TestCardSchema::shapesWithoutFixedPositionAreFree()
{
    QFETCH(int, faceId);
    QFETCH(int, layId);
    QFETCH(QString, reader);
    // Writes a shape as a file of free shapes holds it, with corners and "LayID" but no "Fixa". It
    // works for both the hand-made project and the undo record, since it takes the file and the
    // parent element.
    const auto shapeElement = [&](TProjectFile &file, TElementDocXML *parent) {
        TElementDocXML *e = file.AddElementXML(QString::number(faceId), parent);
        file.WriteInteger(e, QStringLiteral("PosX"), 10);
        file.WriteInteger(e, QStringLiteral("PosY"), 10);
        file.WriteInteger(e, QStringLiteral("PosX2"), 100);
        file.WriteInteger(e, QStringLiteral("PosY2"), 100);
        file.WriteInteger(e, QStringLiteral("LayID"), layId);
    };

    if (reader == u"file") {
        HandFile hand(path(QStringLiteral("free.prgi")));
        hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
        shapeElement(hand.file(), hand.root());
        hand.save();
        TCardDocument doc;
        QVERIFY(LoadProjectFile(path(QStringLiteral("free.prgi")), doc).ok);
        QCOMPARE(fixedCode(doc.Imaga().Layers().FindByTag(faceId)), 4);
        return;
    }

    TProjectFile record;
    TElementDocXML *page = record.AddElementXML(QStringLiteral("Page"));
    shapeElement(record, page);
    TCardDocument doc;
    TCardInfo card = doc.CardA();
    CardGeometry geometry = doc.Geometry();
    if (reader == u"rebuild") {
        TPageBC side;
        HistorySchema::LoadSide(record, page, side, card, geometry, false);
        QCOMPARE(fixedCode(side.Layers().FindByTag(faceId)), 4);
        return;
    }
    // A shape pinned since the record was made goes back to free with it.
    TPageBC &side = doc.Imaga();
    // The cast is valid because the rows name rectangles, ellipses and lines, all derived from
    // TShapesLayer; a picture id must not be added to them.
    auto *shape = static_cast<TShapesLayer *>(createOfKind(side, faceId));
    shape->setTag(faceId);
    shape->FShapeFix = 2;
    // Works on the existing layer: the test goes on reading through the same pointer, so the layer
    // must be changed in place and not replaced. The missing child has to overwrite the 2 with 4
    // instead of leaving it.
    QVERIFY(HistorySchema::ReapplyLayer(record, page, side, card, geometry, faceId));
    QCOMPARE(shape->FShapeFix, 4);
}

void TestCardSchema::cropEdgesDefault_data()
{
    // Stored edges as left, right, top, bottom; -1 leaves the child out.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("edges");
    QTest::newRow("none stored") << QList<int>{-1, -1, -1, -1} << QList<int>{0, 0, 100, 100};
    // Each missing edge takes its own default, whatever the others hold: left and right 0, top and
    // bottom 100. Here that gives left 5 and right 0, so the rectangle has a width of -5, and the
    // reader has to keep it so.
    QTest::newRow("only the left edge") << QList<int>{5, -1, -1, -1} << QList<int>{5, 0, 100, 100};
    QTest::newRow("left and right") << QList<int>{4, 30, -1, -1} << QList<int>{4, 30, 100, 100};
    QTest::newRow("top and bottom") << QList<int>{-1, -1, 2, 12} << QList<int>{0, 0, 2, 12};
    QTest::newRow("all four") << QList<int>{3, 33, 7, 17} << QList<int>{3, 33, 7, 17};
}

void TestCardSchema::cropEdgesDefault()
{
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, edges);
    HandFile hand(path(QStringLiteral("crop.prgi")));
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    TElementDocXML *e = hand.layer(CardIds::kPictureFirst, 300, 100, 100, 200, 200);
    // A leading backslash marks a path inside the program folder, whatever computer wrote the
    // file.
    hand.file().WriteString(e, QStringLiteral("Image"), QStringLiteral("\\Data\\Images\\Pictures\\sea.png"));
    const QStringList names = {QStringLiteral("CropLeft"), QStringLiteral("CropRight"),
                               QStringLiteral("CropTop"), QStringLiteral("CropBottom")};
    for (int i = 0; i < 4; ++i) {
        if (stored[i] >= 0)
            hand.file().WriteInteger(e, names[i], stored[i]);
    }
    hand.save();

    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("crop.prgi")), doc).ok);
    const auto *picture =
        dynamic_cast<TPicturesLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kPictureFirst));
    QVERIFY(picture);
    const QRect r = picture->CropRect;
    QCOMPARE(r.x(), edges[0]);
    // The right edge is worked out as x + width because QRect::right() gives one less; the bottom
    // edge below is taken the same way.
    QCOMPARE(r.x() + r.width(), edges[1]);
    QCOMPARE(r.y(), edges[2]);
    QCOMPARE(r.y() + r.height(), edges[3]);
    // Not cropped: the whole 40 x 20 picture shows.
    QVERIFY(!picture->IsCrop);
    QCOMPARE(picture->Bitmap().size(), QSize(40, 20));
}

// An empty "given" stands for a caller that sets no default text, in which case the built-in
// caption is used.
void TestCardSchema::freeTextWithoutTextTakesDefault_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("built-in caption") << QString() << QStringLiteral("Текст");
    QTest::newRow("caption of the language in use") << QStringLiteral("Text") << QStringLiteral("Text");
}

// Two free texts are read: the first has no "Text" child and must take the default, while the
// second has one and must keep it, so the default can't spill over to texts that were typed.
void TestCardSchema::freeTextWithoutTextTakesDefault()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    HandFile hand(path(QStringLiteral("notext.prgi")));
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    hand.text(CardIds::kFreeTextFirst, 20, 20, 800);
    TElementDocXML *typed = hand.text(CardIds::kFreeTextLast, 20, 150, 800);
    hand.file().WriteString(typed, QStringLiteral("Text"), QStringLiteral("Набрано"));
    hand.save();
    TLoadOptions options;
    // The option is set only when the row gives a caption; assigning the empty string would
    // replace the built-in default that the first row checks.
    if (!given.isEmpty())
        options.defaultText = given;
    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("notext.prgi")), doc, options).ok);
    const auto *text = dynamic_cast<TTextLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kFreeTextFirst));
    QVERIFY(text);
    QCOMPARE(text->OriginalText(), expected);
    const auto *other = dynamic_cast<TTextLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kFreeTextLast));
    QVERIFY(other);
    QCOMPARE(other->OriginalText(), QStringLiteral("Набрано"));
}

void TestCardSchema::absolutePicturePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QImage green(30, 20, QImage::Format_RGB32);
    green.fill(qRgb(10, 200, 10));
    // The PNG is made in memory since this function runs before init() and there is no folder yet;
    // the test writes the bytes to disk under the row's name.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        green.save(&buffer, "PNG");
    }
    QTest::newRow("PNG") << QStringLiteral("photo.png") << png << QSize(30, 20);
    // The content decides and not the extension: a PNG named .dat is taken, while the next row's
    // text file named .png is not. An invalid QSize() as the expected size means that the layer
    // must come out empty.
    QTest::newRow("PNG under another extension") << QStringLiteral("photo.dat") << png << QSize(30, 20);
    QTest::newRow("text file named .png")
        << QStringLiteral("notes.png") << QByteArray("not a picture\n") << QSize();
    QTest::newRow("missing file") << QStringLiteral("absent.png") << QByteArray() << QSize();
    QTest::newRow("SVG naming another file")
        << QStringLiteral("logo.svg")
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                      "<image width='30' height='20' href='sub/photo.png'/></svg>")
        << QSize();
}

void TestCardSchema::absolutePicturePath()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // Outside the program folder, where old files and converted templates name the user's pictures.
    const QString picture = path(QStringLiteral("sub/") + name);
    QDir().mkpath(path(QStringLiteral("sub")));
    // The SVG lies in "sub" and names "sub/photo.png", which from there is this file. It is there
    // so that the SVG row proves the reference isn't followed, not merely that its target was
    // missing; it is red, so it can't pass for the green photo.
    writePicture(path(QStringLiteral("sub/sub/photo.png")), qRgb(255, 0, 0), QSize(30, 20));
    // Empty bytes stand for the missing file, so nothing is written and the stored path leads
    // nowhere.
    if (!bytes.isEmpty()) {
        QFile out(picture);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    HandFile hand(path(QStringLiteral("absolute.prgi")));
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    TElementDocXML *e = hand.layer(CardIds::kPictureFirst, 300, 100, 100, 200, 200);
    hand.file().WriteString(e, QStringLiteral("Image"), picture);
    hand.save();

    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("absolute.prgi")), doc).ok);
    const auto *layer =
        dynamic_cast<TPicturesLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kPictureFirst));
    QVERIFY(layer);
    if (size.isValid()) {
        // An accepted picture keeps its absolute path as stored, unlike program pictures, whose
        // path is rebuilt under the program folder.
        QCOMPARE(layer->Image, picture);
        QCOMPARE(layer->Bitmap().size(), size);
        QCOMPARE(layer->Bitmap().pixel(15, 10), qRgb(10, 200, 10));
    } else {
        // The layer stays, empty.
        QCOMPARE(layer->Image, QString());
        QVERIFY(layer->Bitmap().isNull());
    }
}

void TestCardSchema::creationOrderWithoutLayerIndex()
{
    // Pictures are read beside the rest of the side; without stored places they still stack between the
    // shapes and the texts, each kind in id order.
    HandFile hand(path(QStringLiteral("order.prgi")));
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    const auto element = [&](int id, int layId, const QString &image) {
        TElementDocXML *e = hand.layer(id, layId, 10, 10, 100, 100);
        if (!image.isEmpty())
            hand.file().WriteString(e, QStringLiteral("Image"), image);
    };
    // The higher picture id is written first and the line last, the reverse of the expected order,
    // so a reader that stacked elements as they come in the file would fail.
    element(CardIds::kPictureFirst + 1, 300, QStringLiteral("\\Data\\Images\\Pictures\\sea.png"));
    element(CardIds::kPictureFirst, 300, path(QStringLiteral("home/photo.png")));
    element(CardIds::kOvalFirst, 500, {});
    element(CardIds::kLineFirst, 800, {});
    hand.text(CardIds::kFreeTextFirst, 20, 20, 800);
    hand.save();

    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("order.prgi")), doc).ok);
    QList<int> order;
    for (int i = 0; i < doc.Imaga().Layers().Count(); ++i)
        order << doc.Imaga().Layers().Items(i)->Tag();
    // Bottom to top: line, ellipse, the two pictures by id, the eleven contact texts and the free
    // text.
    QList<int> expected = {CardIds::kLineFirst, CardIds::kOvalFirst, CardIds::kPictureFirst,
                           CardIds::kPictureFirst + 1};
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        expected << id;
    expected << CardIds::kFreeTextFirst;
    QCOMPARE(order, expected);
    const auto *photo =
        dynamic_cast<TPicturesLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kPictureFirst));
    const auto *sea =
        dynamic_cast<TPicturesLayer *>(doc.Imaga().Layers().FindByTag(CardIds::kPictureFirst + 1));
    QVERIFY(photo && sea);
    // Size and colour show that the bitmaps weren't exchanged between the two layers: 30 x 20 and
    // green is the photo, 40 x 20 is the sea picture.
    QCOMPARE(photo->Bitmap().size(), QSize(30, 20));
    QCOMPARE(photo->Bitmap().pixel(5, 5), qRgb(10, 200, 10));
    QCOMPARE(sea->Bitmap().size(), QSize(40, 20));
}

void TestCardSchema::layerIndexPutsPictureBelowLine()
{
    HandFile hand(path(QStringLiteral("below.prgi")));
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    // Uses one pair of numbers for both axes, so an element's corners are (x1, x1) and (x2, x2) in
    // position units, and unlike HandFile::layer() it also stores a "LayerIndex".
    const auto element = [&](int id, int x1, int x2, int layerIndex, int layId) {
        TElementDocXML *e = hand.file().AddElementXML(QString::number(id), hand.root());
        hand.file().WriteInteger(e, QStringLiteral("PosX"), x1);
        hand.file().WriteInteger(e, QStringLiteral("PosY"), x1);
        hand.file().WriteInteger(e, QStringLiteral("PosX2"), x2);
        hand.file().WriteInteger(e, QStringLiteral("PosY2"), x2);
        hand.file().WriteInteger(e, QStringLiteral("LayerIndex"), layerIndex);
        hand.file().WriteInteger(e, QStringLiteral("LayID"), layId);
        return e;
    };
    element(801, 0, 300, 1, 800);
    TElementDocXML *picture = element(301, 100, 200, 0, 300);
    hand.file().WriteString(picture, QStringLiteral("Image"),
                            QStringLiteral("\\Data\\Images\\Pictures\\sea.png"));
    hand.save();
    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("below.prgi")), doc).ok);
    TLayerCollection &layers = doc.Imaga().Layers();
    const auto *pic = dynamic_cast<TPicturesLayer *>(layers.FindByTag(301));
    QVERIFY(pic);
    // Lines are created before pictures; the stored order puts the picture below the line.
    QCOMPARE(layers.IndexOf(pic), 0);
    QCOMPARE(layers.IndexOf(layers.FindByTag(801)), 1);
    QCOMPARE(pic->Image, program(QStringLiteral("Data/Images/Pictures/sea.png")));
    QCOMPARE(pic->Bitmap().size(), QSize(40, 20));
    // 100 units are 707.3 and 393 pixels, 200 units are 1414.7 and 786, rounded to whole pixels.
    QCOMPARE(pic->Location(), QRectF(QPointF(707, 393), QPointF(1415, 786)));
}

// The map's image has no file that it could be loaded from again, so the picture itself has to
// travel in the container and come back pixel for pixel.
void TestCardSchema::mapPictureStays()
{
    TCardDocument doc;
    auto *map = doc.Imaga().Layers().Create<TMapLayer>();
    map->setTag(2000);
    map->setLocation(
        QRectF(QPointF(CardUnits::UnitsToPosition(30, 2122, 0), CardUnits::UnitsToPosition(30, 1179, 0)),
               QPointF(CardUnits::UnitsToPosition(130, 2122, 0), CardUnits::UnitsToPosition(130, 1179, 0))));
    QImage tiles(64, 48, QImage::Format_ARGB32_Premultiplied);
    tiles.fill(qRgb(230, 220, 180));
    // A single coloured row above the middle makes the image uneven, so one that came back upside
    // down or blank would differ.
    for (int x = 0; x < 64; ++x)
        tiles.setPixel(x, 20, qRgb(200, 0, 0));
    map->setBitmap(tiles);
    WriteCardContainer(path(QStringLiteral("map.prgi")), doc);

    TCardDocument loaded;
    TLoadOptions options;
    options.tempManager = mTemp.get();
    QVERIFY(LoadProjectFile(path(QStringLiteral("map.prgi")), loaded, options).ok);
    const auto *back = dynamic_cast<TMapLayer *>(loaded.Imaga().Layers().FindByTag(2000));
    QVERIFY(back);
    QCOMPARE(back->Location(), map->Location());
    // Both images are brought to one format first, since the file may give back another pixel
    // format for the same pixels.
    QCOMPARE(back->Bitmap().convertToFormat(QImage::Format_ARGB32),
             tiles.convertToFormat(QImage::Format_ARGB32));
}

void TestCardSchema::layerIndexRestoresStacking_data()
{
    // The three indexes are the stored "LayerIndex" values of texts 21, 22 and 23. The order
    // column lists tags from the bottom up, so a tag's place in that list is its index.
    QTest::addColumn<int>("index21");
    QTest::addColumn<int>("index22");
    QTest::addColumn<int>("index23");
    QTest::addColumn<QList<int>>("order");
    // Reading creates the eleven contact texts first, then 21, 22, 23 (14 layers).
    QTest::newRow("free texts moved to the bottom")
        << 2 << 1 << 0 << QList<int>({23, 22, 21, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    // With 14 layers the valid indexes are 0 to 13, so 14 is dropped and text 21 stays where it
    // was created, behind the contact texts, while 22 goes to 0 and 23 to 13.
    QTest::newRow("index past the last layer is ignored")
        << 14 << 0 << 13 << QList<int>({22, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23});
    QTest::newRow("negative index is ignored")
        << -1 << 0 << 1 << QList<int>({22, 23, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
    // 21 and 22 both ask for 0 and neither gets it; 23 still goes to place 5, right after the
    // contact texts 10 to 14.
    QTest::newRow("a shared index is ignored by both")
        << 0 << 0 << 5 << QList<int>({10, 11, 12, 13, 14, 23, 15, 16, 17, 18, 19, 20, 21, 22});
}

void TestCardSchema::layerIndexRestoresStacking()
{
    QFETCH(int, index21);
    QFETCH(int, index22);
    QFETCH(int, index23);
    QFETCH(QList<int>, order);
    HandFile hand(path(QStringLiteral("stack.prgi")));
    hand.file().WriteInteger(hand.back(), QStringLiteral("Ver"), 815);
    hand.file().WriteInteger(hand.text(21, 10, 10, 500), QStringLiteral("LayerIndex"), index21);
    hand.file().WriteInteger(hand.text(22, 10, 100, 500), QStringLiteral("LayerIndex"), index22);
    hand.file().WriteInteger(hand.text(23, 10, 200, 500), QStringLiteral("LayerIndex"), index23);
    hand.save();
    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("stack.prgi")), doc).ok);
    QList<int> tags;
    // Walks the layers from the bottom of the stack to the top, which is the order the rows are
    // written in.
    for (const auto &layer : doc.Imaga().Layers())
        tags << layer->Tag();
    QCOMPARE(tags, order);
}

void TestCardSchema::pathsLeavingProgramFolderAreMissing_data()
{
    // A leading @ in "stored" stands for the test folder, whose path isn't known when the rows are
    // made; the test replaces it. "relative" says whether the child also gets a "BeginPos" of -1,
    // the mark of a program-relative path.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("relative");
    QTest::newRow("program-relative picture climbing out")
        << QStringLiteral("File") << QStringLiteral("PictureUser") << QStringLiteral("\\..\\home\\photo.png")
        << true;
    QTest::newRow("old plain picture name climbing out") << QStringLiteral("File") << QStringLiteral("File")
                                                         << QStringLiteral("\\..\\home\\photo.png") << false;
    QTest::newRow("absolute plain picture name outside")
        << QStringLiteral("File") << QStringLiteral("File") << QStringLiteral("@/home/photo.png") << false;
    // The last part of this name is "..", so a reader that looks textures up by their last part
    // must not take the parent folder for a texture.
    QTest::newRow("texture named by parent folders")
        << QStringLiteral("Texture") << QStringLiteral("PictureTexture") << QStringLiteral("..\\..") << false;
}

// The stored path leads to a picture that exists outside the program folder. The load must succeed
// all the same, with the background picture treated as missing.
void TestCardSchema::pathsLeavingProgramFolderAreMissing()
{
    QFETCH(QString, kind);
    QFETCH(QString, child);
    QFETCH(QString, stored);
    QFETCH(bool, relative);
    if (stored.startsWith(u'@'))
        stored = mDir->path() + stored.mid(1);
    // The picture really exists where the climbing path leads.
    QVERIFY(QFileInfo::exists(QDir::cleanPath(mProgram + QString(stored).replace(u'\\', u'/'))) ||
            QFileInfo::exists(stored) || kind == QStringLiteral("Texture"));
    HandFile hand(path(QStringLiteral("climb.prgi")));
    hand.file().WriteString(hand.back(), QStringLiteral("Kind"), kind);
    // The child is added by hand because it needs both a text and, for the relative row, a
    // "BeginPos" child of its own.
    TElementDocXML *e = hand.back()->AddElement(child);
    e->Text = stored;
    if (relative)
        hand.file().WriteInteger(e, QStringLiteral("BeginPos"), -1);
    hand.save();

    TCardDocument doc;
    TLoadOptions options;
    options.tempManager = mTemp.get();
    QVERIFY(LoadProjectFile(path(QStringLiteral("climb.prgi")), doc, options).ok);
    // Both path fields are checked in each row, so a path refused as a user picture can't turn up
    // as the texture or the other way round.
    QVERIFY2(doc.CardA().BGPictureUser.isEmpty(), qPrintable(doc.CardA().BGPictureUser));
    QVERIFY2(doc.CardA().BGPictureTexture.isEmpty(), qPrintable(doc.CardA().BGPictureTexture));
    // Nothing was painted from outside: the missing picture shows white.
    QCOMPARE(doc.Imaga().Canvas().pixel(100, 100), qRgb(255, 255, 255));
}

void TestCardSchema::emptyEmbeddedEntryNamesNothing()
{
    // An entry without bytes hands back its bare stored name; a picture of that name in the folder the
    // program happens to run in must not become the card's background.
    HandFile hand(path(QStringLiteral("empty.prgi")));
    hand.file().WriteString(hand.back(), QStringLiteral("Kind"), QStringLiteral("File"));
    // save() can't be used here: WriteFile() puts an entry into the container, which has to be
    // open for writing by then, and the tree must be flushed after it so that it includes the new
    // element.
    hand.file().OpenFile(false);
    hand.file().WriteFile(hand.back(), QStringLiteral("PictureUser"),
                          path(QStringLiteral("nowhere/photo.png")));
    hand.file().FlushXML();
    hand.file().CloseFile();
    // The current folder belongs to the whole process. It is put back before the result of the
    // load is checked, because a failing QVERIFY returns at once and would leave the later tests
    // in a folder about to be deleted.
    const QString oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(path(QStringLiteral("home"))));
    // Makes sure the test can fail: from this folder the bare name does lead to a real picture.
    QVERIFY(QFileInfo::exists(QStringLiteral("photo.png")));
    TCardDocument doc;
    TLoadOptions options;
    options.tempManager = mTemp.get();
    const bool ok = LoadProjectFile(path(QStringLiteral("empty.prgi")), doc, options).ok;
    QDir::setCurrent(oldCurrent);
    QVERIFY(ok);
    // The background stays of the picture kind while its path is empty, so it is painted white.
    QCOMPARE(doc.CardA().BGType, int(bgPicture));
    QVERIFY(doc.CardA().BGPictureUser.isEmpty());
    QCOMPARE(doc.Imaga().Canvas().pixel(100, 100), qRgb(255, 255, 255));
}

// Tries a file that isn't a picture and one that doesn't exist. In both cases the project is still
// written, with neither a "PictureUser" child nor an entry.
void TestCardSchema::onlyPicturesAreEmbedded()
{
    QFile notes(path(QStringLiteral("home/notes.png")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("these are not pixels");
    notes.close();
    for (const QString &name : {QStringLiteral("home/notes.png"), QStringLiteral("home/gone.png")}) {
        TCardDocument doc;
        // The picture is set in the card record alone, not in the side's background: the record is
        // where the writer takes it from.
        doc.CardA().BGType = bgPicture;
        doc.CardA().BGPictureUser = path(name);
        WriteCardContainer(path(QStringLiteral("user.prgi")), doc);
        TProjectFile file;
        file.SetFileName(path(QStringLiteral("user.prgi")));
        file.OpenFile(true);
        QVERIFY(!file.TagExists(file.GetElementXML(QStringLiteral("Back")), QStringLiteral("PictureUser")));
        QVERIFY(file.Entries().isEmpty());
    }
    // A real picture is embedded once.
    TCardDocument doc;
    doc.CardA().BGType = bgPicture;
    doc.CardA().BGPictureUser = path(QStringLiteral("home/photo.png"));
    WriteCardContainer(path(QStringLiteral("user.prgi")), doc);
    TProjectFile file;
    file.SetFileName(path(QStringLiteral("user.prgi")));
    file.OpenFile(true);
    QCOMPARE(file.Entries().size(), 1);
    // The recorded size is that of the picture file itself, which shows that the file's own bytes
    // went in and not a newly encoded image.
    QCOMPARE(file.Entries().first().Size, QFileInfo(path(QStringLiteral("home/photo.png"))).size());
}

// Loads a good card, marks it modified, then tries a damaged file on the same document. The reader
// has to finish with the file before it touches the document, or layers, name and the modified
// mark would be lost with the failed load.
void TestCardSchema::brokenFileLeavesOpenCard()
{
    TCardDocument good;
    build(good, EveryTextStyle);
    WriteCardContainer(path(QStringLiteral("good.prgi")), good);
    QByteArray bytes = readBytes(path(QStringLiteral("good.prgi")));
    QFile broken(path(QStringLiteral("broken.prgi")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Cutting three bytes off the end leaves nearly the whole container in place, so the damage
    // has to be noticed from the end of the file.
    broken.write(bytes.left(bytes.size() - 3));
    broken.close();

    TCardDocument doc;
    QVERIFY(LoadProjectFile(path(QStringLiteral("good.prgi")), doc).ok);
    // Set after the good load so that the check below shows the failed load didn't clear it.
    doc.setProjectModified(true);
    const int layers = doc.Imaga().Layers().Count();
    const TLoadResult result = LoadProjectFile(path(QStringLiteral("broken.prgi")), doc);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("Не удалось прочитать файл \"%1\": %2.")
                               .arg(path(QStringLiteral("broken.prgi")), BuiltInText(TCaption::FILE_ERR_NOT_OURS)));
    QCOMPARE(doc.Imaga().Layers().Count(), layers);
    QCOMPARE(doc.CurrentProjName(), QStringLiteral("good"));
    QVERIFY(doc.ProjectModified());
    compareSide(good, doc, false);
}

// Makes the second save fail midway by limiting how large a file this process may write, then
// checks that the first file is byte for byte as it was and still loads.
void TestCardSchema::interruptedSaveKeepsPreviousFile()
{
    TCardDocument first;
    build(first, WhiteCard);
    const QString target = path(QStringLiteral("card.prgi"));
    WriteCardContainer(target, first);
    const QByteArray before = readBytes(target);

    // The next version embeds a picture far larger than the disk lets this process write.
    const QString big = path(QStringLiteral("home/big.bmp"));
    writePicture(big, qRgb(1, 2, 3), QSize(600, 400));
    TCardDocument second;
    build(second, WhiteCard);
    second.CardA().BGType = bgPicture;
    second.CardA().BGPictureUser = big;

    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write call fails instead, and the writer can report the error.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise the
    // soft one again afterwards. The first file's size plus 4096 bytes leaves room for the card
    // but not for the picture.
    small.rlim_cur = rlim_t(before.size() + 4096);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    // The result is kept in a flag instead of being checked on the spot: a check that returned
    // here would leave the limit and the ignored signal in force for the rest of the run.
    try {
        WriteCardContainer(target, second);
    } catch (const TFileError &) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(failed);
    // Compares the bytes, so a target that was replaced by a shorter file or partly overwritten
    // would be noticed even if it could still be read.
    QCOMPARE(readBytes(target), before);
    // No half-written file is left beside it.
    QCOMPARE(QDir(mDir->path()).entryList({QStringLiteral("card*")}, QDir::Files),
             QStringList({QStringLiteral("card.prgi")}));
    TCardDocument reread;
    QVERIFY(LoadProjectFile(target, reread).ok);
    compareSide(first, reread, false);
}

// Supplies main() with an application object and runs the slots above. The class is declared in a
// .cpp file, so the generated .moc has to be included after it.
QTEST_MAIN(TestCardSchema)
#include "test_cardschema.moc"
