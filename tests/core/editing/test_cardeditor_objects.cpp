// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Half of 2122 x 1179, the pixel size the resize tests give for a 90 x 50 mm card without bleed.
// Shapes added here lie on top of one another, which does not matter to the stacking tests: they
// look at order, not place.
const QPointF kCentre(1061, 589.5);

// Lists the tags from the bottom of the stacking to the top, since index 0 is the lowest layer. A
// whole order can then be compared in one check.
QList<int> Order(const TLayerCollection &layers)
{
    QList<int> tags;
    for (const auto &layer : layers)
        tags << layer->Tag();
    return tags;
}

} // namespace

// Runs commands on single objects of a card's face and checks three things about each: the object
// itself, the history step it leaves, and what Undo gives back. Tests take StepCount() just before
// the command and compare it afterwards, so steps left by the preparation do not count. Setup that
// goes straight to a layer or page, and not through mEditor, is either followed by NewHistory() or
// meant to stay out of the history.
class TestCardEditorObjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and around each data row, so no
    // row sees the objects or history of another.
    void init();
    void cleanup();

    void stacking_data();
    void stacking();
    void stackingKeepsTheGridAtTheBottom();
    void hidingAContactText();
    void hidingIsOnlyForContactTexts();
    void duplicateOfAContactTextIsAFreeText();
    void picturesGreyAndFlipped();
    void keepAspectFitsThePicture();
    void replacePicture();
    void replaceByAMissingFileChangesNothing();
    void deletingTheLastPictureDropsTheLogo();

private:
    // Returns the path of the written file, or an empty string when the image could not be saved.
    QString Picture(const QString &name, QSize size, QColor colour);
    // Gives null when the editor returned no layer or one of another type, because of the
    // dynamic_cast.
    TPicturesLayer *AddPicture(QSize size);

    // Shared by all tests of the run and removed with its files when the test object goes. Files
    // of the same name are written over.
    QTemporaryDir mDir;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorObjects::init()
{
    QVERIFY(mDir.isValid());
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);
    mEditor->NewHistory();
}

void TestCardEditorObjects::cleanup()
{
    // The editor was built on *mDoc, so it goes before the document.
    delete mEditor;
    delete mDoc;
}

QString TestCardEditorObjects::Picture(const QString &name, QSize size, QColor colour)
{
    // The file type follows from the suffix of name. The callers use .png, which is lossless, so
    // colours can be compared exactly after loading.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    // A red left column, to see the flips.
    for (int y = 0; y < size.height(); ++y)
        image.setPixelColor(0, y, Qt::red);
    const QString path = mDir.filePath(name);
    if (!image.save(path))
        return {};
    return path;
}

TPicturesLayer *TestCardEditorObjects::AddPicture(QSize size)
{
    // Each call writes p.png anew, so two pictures added in one test name the same file. The fill
    // has three different channel values, which the greyscale check relies on.
    const QString file = Picture(QStringLiteral("p.png"), size, QColor(20, 120, 200));
    return dynamic_cast<TPicturesLayer *>(mEditor->AddPicture(0, file).layer);
}

// Each row starts from four rectangles, index 0 at the bottom and 3 at the top. "records" says
// whether a history step is expected, which is not the same as whether the object moves: raising
// the top object leaves it at 3 and still counts as a step.
void TestCardEditorObjects::stacking_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<bool>("records");

    using R = TCardEditor::Restack;
    QTest::newRow("to the top from the bottom") << 0 << int(R::BringToFront) << 3 << true;
    QTest::newRow("to the top when already there") << 3 << int(R::BringToFront) << 3 << true;
    QTest::newRow("one up from the middle") << 1 << int(R::Raise) << 2 << true;
    QTest::newRow("one up on the top records without moving") << 3 << int(R::Raise) << 3 << true;
    QTest::newRow("to the bottom") << 2 << int(R::SendToBack) << 0 << true;
    QTest::newRow("one down from index 2") << 2 << int(R::Lower) << 1 << true;
    // No grid is shown: the object at index 1 goes down to the bottom.
    QTest::newRow("one down at index 1 without a grid") << 1 << int(R::Lower) << 0 << true;
    QTest::newRow("one down at index 0 does nothing") << 0 << int(R::Lower) << 0 << false;
}

void TestCardEditorObjects::stacking()
{
    QFETCH(int, index);
    QFETCH(int, how);
    QFETCH(int, expectedIndex);
    QFETCH(bool, records);
    for (int i = 0; i < 4; ++i)
        mEditor->AddRectangle(0, kCentre);
    TLayerCollection &layers = mDoc->Imaga().Layers();
    QCOMPARE(layers.Count(), 4);
    TBitmapLayer *layer = layers.Items(index);
    const int tag = layer->Tag();
    // Taken after the four rectangles were added, so the difference below comes from StackLayer
    // alone.
    const int steps = mEditor->History().StepCount();
    // The menu item is enabled exactly when the command moves the object.
    if (how == int(TCardEditor::Restack::Lower))
        QCOMPARE(mEditor->CanRestack(layer, TCardEditor::Restack(how)), expectedIndex != index);
    mEditor->StackLayer(layer, TCardEditor::Restack(how));
    QCOMPARE(layers.IndexOf(layer), expectedIndex);
    QCOMPARE(mEditor->History().StepCount(), steps + (records ? 1 : 0));
    // In the row without a step the newest entry is still that of the last rectangle, so the
    // action is checked only when one was recorded.
    if (records) {
        QCOMPARE(mEditor->History().Action(), asLayerChange);
        QCOMPARE(mEditor->History().Changed(), tag);
    }
}

// The grid is a layer like the others and holds index 0, so the lowest place an object can reach
// is 1 while it is there. The orders run from (grid, a, b) over (grid, b, a) to (grid, a, b).
void TestCardEditorObjects::stackingKeepsTheGridAtTheBottom()
{
    TBitmapLayer *a = mEditor->AddRectangle(0, kCentre).layer;
    TBitmapLayer *b = mEditor->AddOval(0, kCentre).layer;
    TLayerCollection &layers = mDoc->Imaga().Layers();
    auto grid = std::make_unique<TBitmapLayer>();
    grid->setTag(CardIds::kGrid);
    // Put in directly, not by an editor command. The collection owns the layer from here on.
    layers.Insert(0, std::move(grid));
    mEditor->StackLayer(b, TCardEditor::Restack::SendToBack);
    QCOMPARE(Order(layers), (QList<int>{CardIds::kGrid, b->Tag(), a->Tag()}));
    // Index 1 is the lowest object above the grid: it stays.
    mEditor->StackLayer(b, TCardEditor::Restack::Lower);
    QCOMPARE(Order(layers), (QList<int>{CardIds::kGrid, b->Tag(), a->Tag()}));
    // a is at index 2 and b at 1, so this time there is an object to pass and the two change
    // places.
    mEditor->StackLayer(a, TCardEditor::Restack::Lower);
    QCOMPARE(Order(layers), (QList<int>{CardIds::kGrid, a->Tag(), b->Tag()}));
}

// Hiding keeps the layer on the page and turns off two things together: the layer's own visibility
// and the page's TxtEnable for that tag. Both have to follow Undo and Redo.
void TestCardEditorObjects::hidingAContactText()
{
    TPageBC &side = mDoc->Imaga();
    TTextLayer *person = CreateTextXY(side, 100, CardIds::kPerson, QStringLiteral("Anna"), 100);
    // The text was made directly on the page, so the history starts afresh with it present.
    mEditor->NewHistory();
    QVERIFY(side.TxtEnable(CardIds::kPerson));
    // Connected after the preparation, so the single signal counted below is the one from hiding.
    QSignalSpy changes(mEditor, &TCardEditor::changed);
    const int layers = side.Layers().Count();

    QVERIFY(mEditor->HideContactText(person));
    QCOMPARE(side.Layers().Count(), layers);
    QVERIFY(!person->Visible());
    QVERIFY(!side.TxtEnable(CardIds::kPerson));
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    QCOMPARE(mEditor->History().Changed(), CardIds::kPerson);
    // What the contact fields' boxes follow.
    QCOMPARE(changes.count(), 1);
    const auto change = changes.at(0).at(0).value<TCardChange>();
    QCOMPARE(change.what, TCardChange::What::LayerProperties);
    QCOMPARE(change.tag, CardIds::kPerson);

    mEditor->Undo();
    // Looked up by tag again, so the check reads what is on the page after Undo.
    auto *back = side.Layers().FindByTag(CardIds::kPerson);
    QVERIFY(back);
    QVERIFY(back->Visible());
    QVERIFY(side.TxtEnable(CardIds::kPerson));
    mEditor->Redo();
    QVERIFY(!side.TxtEnable(CardIds::kPerson));
    QVERIFY(!side.Layers().FindByTag(CardIds::kPerson)->Visible());
}

// Text from AddText is free text without a contact field, so the command refuses it, leaves it
// visible and records nothing.
void TestCardEditorObjects::hidingIsOnlyForContactTexts()
{
    TBitmapLayer *text = mEditor->AddText(0, kCentre).layer;
    const int steps = mEditor->History().StepCount();
    QVERIFY(!mEditor->HideContactText(text));
    QVERIFY(text->Visible());
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditorObjects::duplicateOfAContactTextIsAFreeText()
{
    TPageBC &side = mDoc->Imaga();
    TTextLayer *job = CreateTextXY(side, 100, CardIds::kJob, QStringLiteral("Director"), 200);
    job->Text().setFontHeight(90);
    // Draws the bitmap at the new font height before copying. The bitmaps are compared below.
    job->RepaintText();
    mEditor->NewHistory();
    auto *copy = dynamic_cast<TTextLayer *>(mEditor->Duplicate(job).layer);
    QVERIFY(copy);
    // A contact tag stands for one field of the side, so the copy must take a tag from the free
    // text range instead of kJob.
    QVERIFY(copy->Tag() >= CardIds::kFreeTextFirst && copy->Tag() <= CardIds::kFreeTextLast);
    QCOMPARE(copy->OriginalText(), job->OriginalText());
    QCOMPARE(copy->Text().FontHeight(), 90.0);
    QCOMPARE(copy->Bitmap(), job->Bitmap());
    // The copy lies 20 pixels right of and below the original.
    QCOMPARE(copy->Location().topLeft(), job->Location().topLeft() + QPointF(20, 20));
    QCOMPARE(mEditor->History().Action(), asLayerCreate);
}

void TestCardEditorObjects::picturesGreyAndFlipped()
{
    TPicturesLayer *picture = AddPicture(QSize(40, 20));
    QVERIFY(picture);
    QCOMPARE(picture->Bitmap().pixelColor(0, 5), QColor(Qt::red));
    const int steps = mEditor->History().StepCount();
    // ChangePicture runs the function on the layer, renews its bitmap and records one step. The
    // red column moves from x = 0 to the last column.
    mEditor->ChangePicture(picture, [](TPicturesLayer &p) { p.IsFlipH = true; });
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Changed(), picture->Tag());
    const int last = picture->Bitmap().width() - 1;
    QCOMPARE(picture->Bitmap().pixelColor(last, 5), QColor(Qt::red));
    QCOMPARE(picture->Bitmap().pixelColor(0, 5), QColor(20, 120, 200));

    mEditor->ChangePicture(picture, [](TPicturesLayer &p) { p.IsGrayscale = true; });
    // After the flip this pixel was (20, 120, 200). Three equal channels can therefore only come
    // from the grey conversion.
    const QColor grey = picture->Bitmap().pixelColor(0, 5);
    QCOMPARE(grey.red(), grey.green());
    QCOMPARE(grey.green(), grey.blue());

    // Takes back the grey step alone. The flip was a step of its own and must remain.
    mEditor->Undo();
    auto *back = dynamic_cast<TPicturesLayer *>(mDoc->Imaga().Layers().FindByTag(CardIds::kPictureFirst + 1));
    QVERIFY(back);
    QVERIFY(!back->IsGrayscale);
    QVERIFY(back->IsFlipH);
}

void TestCardEditorObjects::keepAspectFitsThePicture()
{
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    // A picture added keeps its proportions; here they were let go.
    mEditor->SetKeepAspect(picture, false);
    mEditor->SetLocation(picture, QRectF(100, 100, 400, 400));
    // Clears the mark left by the preparation, so that finding it set below is owed to
    // SetKeepAspect.
    mDoc->setProjectModified(false);
    const int steps = mEditor->History().StepCount();
    // The 200 x 100 picture grows by the smaller of 400 / 200 and 400 / 100, that is 2, to 400 x
    // 200. The spare height of 200 is split, which moves the top from 100 to 200.
    mEditor->SetKeepAspect(picture, true);
    QVERIFY(picture->AspectProp);
    // 2 : 1 inside 400 x 400, centred.
    QCOMPARE(picture->Location(), QRectF(100, 200, 400, 200));
    // The picture changed shape: one step, and the card is modified.
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    QVERIFY(mDoc->ProjectModified());
    // Letting go of the proportions leaves the frame as it is, but the setting alone is still a
    // step.
    mEditor->SetKeepAspect(picture, false);
    QVERIFY(!picture->AspectProp);
    QCOMPARE(picture->Location(), QRectF(100, 200, 400, 200));
    QCOMPARE(mEditor->History().StepCount(), steps + 2);
    // Undo gives back the setting, then the old shape.
    mEditor->Undo();
    mEditor->Undo();
    auto *back = dynamic_cast<TPicturesLayer *>(mDoc->Imaga().Layers().FindByTag(picture->Tag()));
    QVERIFY(back);
    QVERIFY(!back->AspectProp);
    QCOMPARE(back->Location(), QRectF(100, 100, 400, 400));
    // Ticking it again when it is already so changes nothing.
    const int now = mEditor->History().StepCount();
    mEditor->SetKeepAspect(back, false);
    QCOMPARE(mEditor->History().StepCount(), now);
}

void TestCardEditorObjects::replacePicture()
{
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    // Set directly, to see that a new picture clears the crop of the old one.
    picture->IsCrop = true;
    mEditor->SetLocation(picture, QRectF(50, 60, 300, 150));
    const QString other = Picture(QStringLiteral("tall.png"), QSize(100, 300), Qt::green);
    // The new file is 100 x 300, so a width of 300 gives a height of 300 x 300 / 100 = 900.
    QVERIFY(mEditor->ReplacePicture(picture, other));
    QCOMPARE(picture->Image, other);
    QVERIFY(!picture->IsCat);
    QVERIFY(!picture->IsCrop);
    QVERIFY(picture->CatGroup.isEmpty());
    // Left, top and width kept; the height follows the new picture's 1 : 3.
    QCOMPARE(picture->Location(), QRectF(50, 60, 300, 900));
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    QCOMPARE(mEditor->History().Changed(), picture->Tag());
}

// Covers two ways to fail: no file at that path, and a file with a picture's suffix whose content
// cannot be read as one. Neither may touch the layer or the history.
void TestCardEditorObjects::replaceByAMissingFileChangesNothing()
{
    TPicturesLayer *picture = AddPicture(QSize(200, 100));
    const QString before = picture->Image;
    const QRectF where = picture->Location();
    const int steps = mEditor->History().StepCount();
    QVERIFY(!mEditor->ReplacePicture(picture, mDir.filePath(QStringLiteral("gone.png"))));
    const QString notPicture = mDir.filePath(QStringLiteral("text.png"));
    QFile f(notPicture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Writes the buffered bytes out, so that the next call finds them in the file.
    f.close();
    QVERIFY(!mEditor->ReplacePicture(picture, notPicture));
    QCOMPARE(picture->Image, before);
    QCOMPARE(picture->Location(), where);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

// LogoType stays 2 as long as one picture is left and falls to 1 with the last. Undo must bring
// back this value along with the layer.
void TestCardEditorObjects::deletingTheLastPictureDropsTheLogo()
{
    TPicturesLayer *first = AddPicture(QSize(20, 20));
    TPicturesLayer *second = AddPicture(QSize(20, 20));
    TCardInfo &card = mDoc->Card(false);
    card.LogoType = 2;
    mEditor->Delete(first);
    QCOMPARE(card.LogoType, 2);
    mEditor->Delete(second);
    QCOMPARE(card.LogoType, 1);
    mEditor->Undo();
    QCOMPARE(card.LogoType, 2);
}

// The class has Q_OBJECT inside a .cpp file, so the moc output is included after it.
QTEST_MAIN(TestCardEditorObjects)
#include "test_cardeditor_objects.moc"
