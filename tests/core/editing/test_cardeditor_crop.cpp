// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor.h"

#include "card/cardids.h"

#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>

using namespace vellumo;

// Exercises picture cropping, catalogue pictures and the logo commands of TCardEditor against a
// real TCardDocument, with image files written to a temporary folder. Each test, and each row of a
// data-driven one, gets a fresh document and editor from init, while the folder and its files last
// for the whole run. A test notes the history's step count before the call it checks, then
// compares layer state and step count, so an action must add exactly one step and a refused one
// none. Undo checks look the layers up again instead of using pointers taken earlier.
class TestCardEditorCrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void squarePartOfAWideLayer();
    void cropIsClampedToThePicture();
    void croppingAgainStartsFromTheWholeSource();
    void nothingToCrop_data();
    void nothingToCrop();
    void undoBringsTheUncroppedPictureBack();
    void cataloguePicture();
    void cataloguePictureStaysInTheCatalogue_data();
    void cataloguePictureStaysInTheCatalogue();
    void logoCommands();
    void logoCommandsLeaveTheUsersPictures_data();
    void logoCommandsLeaveTheUsersPictures();

private:
    // Returns null if the file can't be written or the new layer isn't a picture layer, so callers
    // check the result before using it. Adding the picture also goes through the editor, so step
    // counts are taken after this call.
    TPicturesLayer *AddPicture(QSize size);

    // Shared by all the tests of the run: files left by one test are still there in the next, so a
    // test writes the files it needs itself.
    QTemporaryDir mDir;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorCrop::init()
{
    QVERIFY(mDir.isValid());
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);
    mEditor->NewHistory();
}

void TestCardEditorCrop::cleanup()
{
    // The editor was built on *mDoc, so it goes before the document.
    delete mEditor;
    delete mDoc;
}

// A picture whose pixel at (x, y) has red x and green y, so every crop shows where it was taken.
TPicturesLayer *TestCardEditorCrop::AddPicture(QSize size)
{
    // Keep both sides at 256 or less: a colour channel holds 0 to 255, so larger coordinates would
    // wrap and no longer identify the pixel.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 50));
    // The name is the same for each call, so a second picture in one test overwrites the file of
    // the first. PNG is lossless, which keeps the coordinate colours exact.
    const QString path = mDir.filePath(QStringLiteral("p.png"));
    if (!image.save(path))
        return nullptr;
    return dynamic_cast<TPicturesLayer *>(mEditor->AddPicture(0, path).layer);
}

void TestCardEditorCrop::squarePartOfAWideLayer()
{
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    QVERIFY(picture);
    mEditor->SetLocation(picture, QRectF(300, 400, 200, 100));
    // Read after the picture has been added and moved, so that the difference below belongs to the
    // crop alone.
    const int steps = mEditor->History().StepCount();

    QVERIFY(mEditor->CropPicture(picture, QRect(20, 10, 50, 50)));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    QCOMPARE(mEditor->History().Changed(), picture->Tag());
    QVERIFY(picture->IsCrop);
    // The crop rectangle is in pixels of the source picture, not in canvas units: the layer lies
    // at (300, 400), yet the crop starts at (20, 10).
    QCOMPARE(picture->CropRect, QRect(20, 10, 50, 50));
    // 200 x 200 around the old centre (400, 450).
    QCOMPARE(picture->Location(), QRectF(300, 350, 200, 200));
    QCOMPARE(picture->Bitmap().size(), QSize(50, 50));
    QCOMPARE(qRed(picture->Bitmap().pixel(0, 0)), 20);
    QCOMPARE(qGreen(picture->Bitmap().pixel(0, 0)), 10);
    // The last pixel of the crop is source pixel (20 + 49, 10 + 49) = (69, 59); together with the
    // first pixel it shows that the part is cut out unscaled.
    QCOMPARE(qRed(picture->Bitmap().pixel(49, 49)), 69);
    QCOMPARE(qGreen(picture->Bitmap().pixel(49, 49)), 59);
}

void TestCardEditorCrop::cropIsClampedToThePicture()
{
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    QVERIFY(picture);
    mEditor->SetLocation(picture, QRectF(0, 0, 200, 100));
    // The frame would reach x = 250 and y = 150 in a 200 x 100 picture; the overlap left is 50 x
    // 50 from (150, 50).
    QVERIFY(mEditor->CropPicture(picture, QRect(150, 50, 100, 100)));
    QCOMPARE(picture->CropRect, QRect(150, 50, 50, 50));
    QCOMPARE(picture->Bitmap().size(), QSize(50, 50));
}

void TestCardEditorCrop::croppingAgainStartsFromTheWholeSource()
{
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    QVERIFY(picture);
    QVERIFY(mEditor->CropPicture(picture, QRect(100, 0, 100, 100)));
    // The window shows the whole source again, not the cropped part.
    const QImage whole = mEditor->UncroppedPicture(picture);
    QCOMPARE(whole.size(), QSize(200, 100));
    QCOMPARE(qRed(whole.pixel(199, 0)), 199);
    // A new rectangle replaces the old one instead of cutting inside it.
    QVERIFY(mEditor->CropPicture(picture, QRect(0, 0, 40, 20)));
    QCOMPARE(picture->CropRect, QRect(0, 0, 40, 20));
    QCOMPARE(picture->Bitmap().size(), QSize(40, 20));
    QCOMPARE(qRed(picture->Bitmap().pixel(0, 0)), 0);
}

void TestCardEditorCrop::nothingToCrop_data()
{
    QTest::addColumn<bool>("emptyBitmap");
    QTest::addColumn<QRect>("crop");
    QTest::newRow("no picture") << true << QRect(0, 0, 10, 10);
    QTest::newRow("empty frame") << false << QRect(10, 10, 0, 5);
    // Starts at x = 300, beyond the 200-pixel width, so clamping leaves no overlap at all.
    QTest::newRow("frame beside the picture") << false << QRect(300, 0, 20, 20);
}

void TestCardEditorCrop::nothingToCrop()
{
    QFETCH(bool, emptyBitmap);
    QFETCH(QRect, crop);
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    QVERIFY(picture);
    // The frame of this row would fit the 200 x 100 picture, so only the missing bitmap can cause
    // the refusal.
    if (emptyBitmap)
        picture->setBitmap(QImage());
    const QRectF location = picture->Location();
    const int steps = mEditor->History().StepCount();
    // A refused crop returns false and must leave the flag, the rectangle, the location and the
    // history untouched.
    QVERIFY(!mEditor->CropPicture(picture, crop));
    QVERIFY(!picture->IsCrop);
    QCOMPARE(picture->CropRect, QRect());
    QCOMPARE(picture->Location(), location);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditorCrop::undoBringsTheUncroppedPictureBack()
{
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    QVERIFY(picture);
    const int tag = picture->Tag();
    QVERIFY(mEditor->CropPicture(picture, QRect(0, 0, 30, 30)));
    mEditor->Undo();
    // The tag identifies the layer across the undo; the pointer from before it is not used again.
    auto *back = dynamic_cast<TPicturesLayer *>(mDoc->Imaga().Layers().FindByTag(tag));
    QVERIFY(back);
    QVERIFY(!back->IsCrop);
    QCOMPARE(back->Bitmap().size(), QSize(200, 100));
}

void TestCardEditorCrop::cataloguePicture()
{
    QDir(mDir.path()).mkpath(QStringLiteral("Data/Logo/Sport"));
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(mDir.filePath(QStringLiteral("Data/Logo/Sport/ball.png"))));
    // The folder is passed with a trailing slash; the picture is then found under Data/Logo, by
    // group and file name.
    mEditor->setProgramFolder(mDir.path() + u'/');
    const int steps = mEditor->History().StepCount();
    auto *picture = dynamic_cast<TPicturesLayer *>(
        mEditor->AddCataloguePicture(0, QStringLiteral("Sport"), QStringLiteral("ball.png")).layer);
    QVERIFY(picture);
    QVERIFY(picture->IsCat);
    QCOMPARE(picture->CatGroup, QStringLiteral("Sport"));
    QCOMPARE(picture->Image, QStringLiteral("ball.png"));
    QCOMPARE(picture->Bitmap().size(), QSize(40, 20));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerCreate);
}

void TestCardEditorCrop::cataloguePictureStaysInTheCatalogue_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("image");
    QTest::newRow("missing file") << "Sport" << "none.png";
    // From Data/Logo this leads to Data/p.png, as does the "../../p.png" of the next row from
    // Data/Logo/Sport. The test creates that file, so those two rows can't pass merely because
    // nothing is there.
    QTest::newRow("parent folder") << ".." << "p.png";
    QTest::newRow("path in the name") << "Sport" << "../../p.png";
    QTest::newRow("no group") << "" << "p.png";
}

void TestCardEditorCrop::cataloguePictureStaysInTheCatalogue()
{
    QFETCH(QString, group);
    QFETCH(QString, image);
    // The group folder must exist, or a path that climbs out through it might fail to resolve for
    // that reason alone.
    QDir(mDir.path()).mkpath(QStringLiteral("Data/Logo/Sport"));
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(mDir.filePath(QStringLiteral("p.png"))));
    QVERIFY(picture.save(mDir.filePath(QStringLiteral("Data/p.png"))));
    mEditor->setProgramFolder(mDir.path() + u'/');
    const int steps = mEditor->History().StepCount();
    QVERIFY(!mEditor->AddCataloguePicture(0, group, image).layer);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditorCrop::logoCommands()
{
    QDir(mDir.path()).mkpath(QStringLiteral("Data/Logo/Sport"));
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(mDir.filePath(QStringLiteral("Data/Logo/Sport/ball.png"))));
    mEditor->setProgramFolder(mDir.path() + u'/');
    TCardInfo &card = mDoc->Card(false);
    const int steps = mEditor->History().StepCount();

    // No picture yet: the catalogue logo is added, one record holding LogoType 3.
    QVERIFY(mEditor->LogoFromCatalogue(0, QStringLiteral("Sport"), QStringLiteral("ball.png")));
    QCOMPARE(card.LogoType, 3);
    TPicturesLayer *logo = mEditor->FindPicLayer(0);
    QVERIFY(logo);
    QVERIFY(logo->IsCat);
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerCreate);

    // A file replaces the topmost picture instead of adding one.
    TPicturesLayer *other = AddPicture(QSize(30, 30));
    QVERIFY(other);
    QVERIFY(mEditor->LogoFromFile(0, other->Image));
    QCOMPARE(card.LogoType, 2);
    QCOMPARE(mEditor->FindPicLayer(0), other);
    QVERIFY(!other->IsCat);
    // A change, not a creation: the catalogue logo is already on the card, so the file takes over
    // an existing layer.
    QCOMPARE(mEditor->History().Action(), asLayerChange);

    // A file that cannot be read changes nothing.
    const int before = mEditor->History().StepCount();
    QVERIFY(!mEditor->LogoFromFile(0, mDir.filePath(QStringLiteral("none.png"))));
    QCOMPARE(card.LogoType, 2);
    QCOMPARE(mEditor->History().StepCount(), before);
}

void TestCardEditorCrop::logoCommandsLeaveTheUsersPictures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("withLogo");
    // Layers expected after the command: the two photos, plus the logo for the "file" rows,
    // whether it was there before or is new.
    QTest::addColumn<int>("layers");
    QTest::newRow("Нет with a logo") << "none" << true << 2;
    QTest::newRow("Нет without a logo") << "none" << false << 2;
    QTest::newRow("Из файла with a logo") << "file" << true << 3;
    QTest::newRow("Из файла without a logo") << "file" << false << 3;
}

void TestCardEditorCrop::logoCommandsLeaveTheUsersPictures()
{
    QFETCH(QString, command);
    QFETCH(bool, withLogo);
    QFETCH(int, layers);
    if (withLogo) {
        QImage logo(QSize(40, 20), QImage::Format_ARGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(mDir.filePath(QStringLiteral("logo.png"))));
        QVERIFY(mEditor->LogoFromFile(0, mDir.filePath(QStringLiteral("logo.png"))));
        // The logo layer carries this reserved tag, which tells it apart from the user's pictures.
        QCOMPARE(mEditor->LogoLayer(0)->Tag(), CardIds::kPictureFirst);
    }
    // The user's own photos, added after the logo and lying over it.
    TPicturesLayer *photo = AddPicture(QSize(30, 20));
    TPicturesLayer *second = AddPicture(QSize(20, 20));
    QVERIFY(photo && second);
    const int photoTag = photo->Tag();
    const int secondTag = second->Tag();
    // Must hold in the rows without a logo too: a photo that took the free reserved tag would pass
    // for the logo, and the command would replace or remove it.
    QVERIFY(photoTag != CardIds::kPictureFirst && secondTag != CardIds::kPictureFirst);
    const QString photoImage = photo->Image;
    const int steps = mEditor->History().StepCount();
    const QString chosen = mDir.filePath(QStringLiteral("chosen.png"));
    QImage picture(QSize(50, 50), QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(chosen));
    if (command == u"none")
        mEditor->NoLogo(0);
    else
        QVERIFY(mEditor->LogoFromFile(0, chosen));
    // LogoType is 1 for no logo and 2 for a logo from a file; a catalogue logo gives 3.
    QCOMPARE(mDoc->Card(false).LogoType, command == u"none" ? 1 : 2);
    // The photos are as they were.
    QVERIFY(mDoc->Imaga().Layers().FindByTag(photoTag));
    QVERIFY(mDoc->Imaga().Layers().FindByTag(secondTag));
    QCOMPARE(photo->Image, photoImage);
    QCOMPARE(mDoc->Imaga().Layers().Count(), layers);
    if (command == u"file")
        QCOMPARE(mEditor->LogoLayer(0)->Image, QFileInfo(chosen).absoluteFilePath());
    else
        QVERIFY(!mEditor->LogoLayer(0));
    // One step, undone in one.
    const bool recorded = command == u"file" || withLogo;
    QCOMPARE(mEditor->History().StepCount(), steps + (recorded ? 1 : 0));
    if (recorded) {
        mEditor->Undo();
        // With a logo, undo restores the old one beside the two photos, 3 layers; without one, it
        // takes the new logo away and leaves 2.
        QCOMPARE(mDoc->Imaga().Layers().Count(), withLogo ? 3 : 2);
        QCOMPARE(mDoc->Card(false).LogoType, withLogo ? 2 : 1);
        if (withLogo)
            QCOMPARE(mEditor->LogoLayer(0)->Image, mDir.filePath(QStringLiteral("logo.png")));
    }
}

// Runs without a GUI application object, which is enough for QImage; code that needs QPixmap or
// windows would not work here.
QTEST_GUILESS_MAIN(TestCardEditorCrop)
#include "test_cardeditor_crop.moc"
