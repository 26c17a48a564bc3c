// SPDX-License-Identifier: GPL-3.0-or-later
// The side commands of the editor: creating the reverse in each of its three ways, showing a side,
// deleting the reverse or the face, and undoing and redoing each.
#include "editing/cardeditor.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "base/programfolders.h"
#include "persist/projectio.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vellumo;

namespace {

// Half of 2122 x 1179, the canvas size of a 90 x 50 mm card without bleed.
const QPointF kCentre(1061, 589.5);

// Bottom layer first, so comparing two lists compares the stacking as well as the objects.
QList<int> TagsOf(const TPageBC &side)
{
    QList<int> tags;
    for (const auto &layer : side.Layers())
        tags.append(layer->Tag());
    return tags;
}

// Turns the tags of one side into those of the other: +1000 from face to reverse, -1000 back. The
// order is kept and an empty list stays empty.
QList<int> Shifted(const QList<int> &tags, int by)
{
    QList<int> result;
    for (int tag : tags)
        result.append(tag + by);
    return result;
}

// Rectangles equal to a hundredth of a pixel: a line's frame is worked out again from its angle and width.
bool Near(const QRectF &a, const QRectF &b)
{
    return qAbs(a.left() - b.left()) < 0.01 && qAbs(a.top() - b.top()) < 0.01 &&
           qAbs(a.width() - b.width()) < 0.01 && qAbs(a.height() - b.height()) < 0.01;
}

// One text for each contact field, in tag order: entry i belongs to tag 1010 + i, up to 1020 for
// entry 10.
QStringList SampleTexts()
{
    QStringList texts;
    for (int i = 0; i < 11; ++i)
        texts.append(QStringLiteral("field %1").arg(i));
    return texts;
}

} // namespace

// Page 0 is the face and page 1 the reverse, which exists only while Imagb() is not null. An
// object on the reverse has the face's tag plus 1000, and most checks compare tag lists on that
// basis. The tests build a face through the editor or load one from a file, run side commands, and
// then look at both pages, the shown page and the history. Pages and layers are fetched from mDoc
// again after commands that can remove or rebuild them.
class TestCardEditorSides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these around each test function and each data row, so every row starts with a
    // new document and an empty editor history.
    void init();
    void cleanup();

    void copyOfFace();
    void backgroundOnly();
    void emptyReverse();
    void contactTextsComeFromTheFace();
    void secondReverseIsRefused();
    void createIsUndoneAndRedone();
    void switchingKeepsTheModifiedMark_data();
    void switchingKeepsTheModifiedMark();
    void switchWithoutRecord();
    void showingTheShownSideDoesNothing();
    void deleteCardBack();
    void deleteFace();
    void deleteFaceUndoRedo();
    void missingCataloguePictureIsLeftOut();
    void mapIsCopiedWithItsPicture();
    void originalRestoresTheWholeCard_data();
    void originalRestoresTheWholeCard();
    void copyKeepsTheStackingOfACardFromAFile_data();
    void copyKeepsTheStackingOfACardFromAFile();
    void undoPutsAnObjectBackWhereItWasWithOrWithoutGrid_data();
    void undoPutsAnObjectBackWhereItWasWithOrWithoutGrid();

private:
    // A face with a red background, a free text, a rectangle and a line, in that stacking order.
    void buildFace();

    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorSides::init()
{
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);
    mEditor->NewHistory();
}

void TestCardEditorSides::cleanup()
{
    // Deleted before the document it was built on.
    delete mEditor;
    delete mDoc;
}

void TestCardEditorSides::buildFace()
{
    // The fill is written twice: into the card's data and into the page's background settings. The
    // tests check both, and the canvas pixel besides, so the two have to agree.
    mEditor->ChangeBackground(0, 0, [](TCardInfo &card, TBCBackground &background) {
        card.BGType = bgSolid;
        card.BGColor1 = 0x0000FF; // red as 0x00BBGGRR
        background.FillMode = bgSolid;
        background.Color = 0x0000FF;
    });
    QVERIFY(mEditor->AddText(0, kCentre));
    QVERIFY(mEditor->AddRectangle(0, kCentre));
    QVERIFY(mEditor->AddLine(0, 1));
}

// The copy has to match in stacking, places, background and canvas size, and the new reverse is
// shown at once. All of this is one history step, recorded for page 1.
void TestCardEditorSides::copyOfFace()
{
    buildFace();
    const QList<int> faceTags = TagsOf(mDoc->Imaga());
    // Text, rectangle and line in the order buildFace() added them. Later tests repeat these tags
    // as literals, so a change in buildFace() has to be carried over to them.
    QCOMPARE(faceTags, QList<int>({21, 901, 801}));
    const int steps = mEditor->History().StepCount();
    // Created after the face is built, so that it counts only the request to show the new reverse.
    QSignalSpy shown(mEditor, &TCardEditor::pageShowRequested);

    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));

    TPageBC *back = mDoc->Imagb();
    QVERIFY(back);
    QCOMPARE(TagsOf(*back), Shifted(faceTags, 1000));
    // Pairs the objects by tag and allows a small difference.
    for (int tag : faceTags)
        QVERIFY(Near(back->Layers().FindByTag(tag + 1000)->Location(),
                     mDoc->Imaga().Layers().FindByTag(tag)->Location()));
    QCOMPARE(back->Background(), mDoc->Imaga().Background());
    // The stored 0x0000FF has its red in the lowest byte, so it appears as qRgb(255, 0, 0). The
    // point is in the corner, away from the objects at the centre.
    QCOMPARE(back->Canvas().pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(back->CanvasSize(), mDoc->Imaga().CanvasSize());
    QCOMPARE(mEditor->ShownPage(), 1);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), 1);
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asSideCreate);
    QCOMPARE(mEditor->History().Changed(), 0);
    QCOMPARE(mEditor->History().StepPage(), 1);
}

// The reverse takes the face's background but none of its objects. In their place it gets the
// eleven contact texts, each shown or hidden as its field is on the face.
void TestCardEditorSides::backgroundOnly()
{
    buildFace();
    // Switches two fields off on the face. On the reverse they are expected as tags 1015 and 1018.
    mDoc->Imaga().setTxtEnable(CardIds::kPerson, false);
    mDoc->Imaga().setTxtEnable(CardIds::kPhone2, false);

    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::BackgroundOnly, SampleTexts()));

    const TPageBC *back = mDoc->Imagb();
    QCOMPARE(back->Background(), mDoc->Imaga().Background());
    QCOMPARE(mDoc->CardB().BGType, int(bgSolid));
    QCOMPARE(mDoc->CardB().BGColor1, TColor(0x0000FF));
    QCOMPARE(back->Canvas().pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(back->Layers().Count(), 11);
    for (int tag = 1010; tag <= 1020; ++tag) {
        const auto *text = dynamic_cast<const TTextLayer *>(back->Layers().FindByTag(tag));
        QVERIFY2(text, qPrintable(QString::number(tag)));
        // The texts stand in a column at x = 100, 60 pixels apart: tag 1010 at y = 60, tag 1015 at
        // 360, tag 1020 at 660.
        QCOMPARE(text->Location().topLeft(), QPointF(100, (tag - 1009) * 60));
        QCOMPARE(text->OriginalText(), QStringLiteral("field %1").arg(tag - 1010));
        const bool hidden = tag == 1015 || tag == 1018;
        // A hidden field still has its layer. Only its visibility and the page's TxtEnable are
        // off, and the two must agree.
        QCOMPARE(text->Visible(), !hidden);
        QCOMPARE(back->TxtEnable(tag), !hidden);
    }
    // The face's objects stay on the face.
    QCOMPARE(TagsOf(mDoc->Imaga()), QList<int>({21, 901, 801}));
}

// An empty reverse drops the face's fill and becomes white, but keeps the frame, the margins and
// the picture settings.
void TestCardEditorSides::emptyReverse()
{
    buildFace();
    // The second argument goes with the part being changed: 0 is used with the fill, 1 with the
    // frame and 2 with the margins.
    mEditor->ChangeBackground(0, 1, [](TCardInfo &card, TBCBackground &background) {
        card.UseFrame = true;
        card.FrameSize = 2;
        card.FrameColor = 0x00FF00;
        background.Frame = true;
    });
    mEditor->ChangeBackground(0, 2, [](TCardInfo &card, TBCBackground &background) {
        card.Borders = 5;
        background.Margins = 5;
    });
    // Three different values in three different places, so that a setting copied to the wrong one
    // would be noticed.
    mDoc->Imaga().Background().BCSPictureUser.Brightness = 70;
    mDoc->Imaga().Background().BCSPictureTexture.Contrast = 20;
    mDoc->Imaga().Background().BCSPictureTemplate.Transparent = 90;

    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty, SampleTexts()));

    const TPageBC *back = mDoc->Imagb();
    const TCardInfo &b = mDoc->CardB();
    QCOMPARE(b.BGType, int(bgSolid));
    QCOMPARE(b.BGColor1, TColor(0xFFFFFF));
    QVERIFY(b.UseFrame);
    QCOMPARE(b.Borders, 5.0);
    QCOMPARE(back->Background().BCSPictureUser.Brightness, 70);
    QCOMPARE(back->Background().BCSPictureTexture.Contrast, 20);
    QCOMPARE(back->Background().BCSPictureTemplate.Transparent, 90);
    // White inside the frame line.
    QCOMPARE(back->Canvas().pixel(back->CanvasSize().width() / 2, back->CanvasSize().height() / 2),
             qRgb(255, 255, 255));
    QCOMPARE(back->Layers().Count(), 11);
    // The last of the eleven: (1020 - 1009) x 60 = 660.
    QCOMPARE(back->Layers().FindByTag(1020)->Location().top(), 660.0);
}

// The face has a company text and nothing else. Tag 1010 therefore takes the text from the face,
// while 1011, with no counterpart there, falls back on entry 1 of the samples.
void TestCardEditorSides::contactTextsComeFromTheFace()
{
    CreateTextXY(mDoc->Imaga(), 40, CardIds::kCompany, QStringLiteral("Face company"), 40);
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::BackgroundOnly, SampleTexts()));
    const auto *company = dynamic_cast<const TTextLayer *>(mDoc->Imagb()->Layers().FindByTag(1010));
    const auto *slogan = dynamic_cast<const TTextLayer *>(mDoc->Imagb()->Layers().FindByTag(1011));
    QCOMPARE(company->OriginalText(), QStringLiteral("Face company"));
    QCOMPARE(slogan->OriginalText(), QStringLiteral("field 1"));
}

// The second call asks for another kind of start, and is still refused because a reverse exists.
void TestCardEditorSides::secondReverseIsRefused()
{
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const int steps = mEditor->History().StepCount();
    TPageBC *back = mDoc->Imagb();
    QVERIFY(!mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));
    // The same page object as before, so the reverse was neither replaced nor built again.
    QCOMPARE(mDoc->Imagb(), back);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditorSides::createIsUndoneAndRedone()
{
    buildFace();
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));
    mEditor->Undo();
    QVERIFY(!mDoc->Imagb());
    // With the reverse gone only the face can be shown. Redo has to show the reverse again as well
    // as bring it back.
    QCOMPARE(mEditor->ShownPage(), 0);
    mEditor->Redo();
    QVERIFY(mDoc->Imagb());
    QCOMPARE(TagsOf(*mDoc->Imagb()), QList<int>({1021, 1901, 1801}));
    QCOMPARE(mEditor->ShownPage(), 1);
}

// Both values are needed: a switch must neither set the mark on an unmodified card nor clear it on
// a modified one.
void TestCardEditorSides::switchingKeepsTheModifiedMark_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("unmodified card") << false;
    QTest::newRow("modified card") << true;
}

void TestCardEditorSides::switchingKeepsTheModifiedMark()
{
    QFETCH(bool, modified);
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty));
    // Set after the reverse is made, so the row's value holds whatever that command did to the
    // mark.
    mDoc->setProjectModified(modified);
    const int steps = mEditor->History().StepCount();

    QVERIFY(mEditor->SwitchSide(0));
    QCOMPARE(mEditor->ShownPage(), 0);
    QCOMPARE(mDoc->ProjectModified(), modified);
    QVERIFY(mEditor->SwitchSide(1));
    QCOMPARE(mEditor->ShownPage(), 1);

    QCOMPARE(mDoc->ProjectModified(), modified);
    // Looking at another side is a step to undo, even though it does not count as a change to the
    // card.
    QCOMPARE(mEditor->History().StepCount(), steps + 2);
    QCOMPARE(mEditor->History().Action(), asSideChange);
    QCOMPARE(mEditor->History().Changed(), 3);

    // Undo shows the side each step left.
    mEditor->Undo();
    QCOMPARE(mEditor->ShownPage(), 0);
    mEditor->Undo();
    QCOMPARE(mEditor->ShownPage(), 1);
}

void TestCardEditorSides::switchWithoutRecord()
{
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const int steps = mEditor->History().StepCount();
    // The second argument leaves out the history step. The side is switched all the same.
    QVERIFY(mEditor->SwitchSide(0, false));
    QCOMPARE(mEditor->ShownPage(), 0);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditorSides::showingTheShownSideDoesNothing()
{
    QSignalSpy shown(mEditor, &TCardEditor::pageShowRequested);
    const int steps = mEditor->History().StepCount();
    // One-sided: there is no reverse to show, and the face is shown already.
    QVERIFY(!mEditor->SwitchSide(1));
    QVERIFY(!mEditor->SwitchSide(0));
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty));
    // Creating the reverse showed it and sent a request of its own, which must not be counted
    // here.
    shown.clear();
    QVERIFY(!mEditor->SwitchSide(1));
    QCOMPARE(shown.count(), 0);
    // The one step is the creation. None of the three refused switches added any.
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
}

void TestCardEditorSides::deleteCardBack()
{
    buildFace();
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));
    // Gives the reverse an object the face lacks. Undo then has to return the reverse as it was,
    // which a fresh copy of the face would not match.
    QVERIFY(mEditor->AddOval(1, kCentre));
    const QList<int> backTags = TagsOf(*mDoc->Imagb());

    mEditor->DeleteCardBack();
    QVERIFY(!mDoc->Imagb());
    QCOMPARE(mEditor->ShownPage(), 0);
    QCOMPARE(mEditor->History().Action(), asSideDelete);
    QCOMPARE(mEditor->History().Changed(), 1);
    QCOMPARE(TagsOf(mDoc->Imaga()), QList<int>({21, 901, 801}));

    mEditor->Undo();
    QVERIFY(mDoc->Imagb());
    QCOMPARE(TagsOf(*mDoc->Imagb()), backTags);
    mEditor->Redo();
    QVERIFY(!mDoc->Imagb());
}

// Deleting the face turns the reverse into the new face: its objects lose 1000 from their tags and
// keep their order, places and visibility, and its background and card data come along. A
// one-sided card remains, with page 0 shown.
void TestCardEditorSides::deleteFace()
{
    buildFace();
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::BackgroundOnly, SampleTexts()));
    QVERIFY(mEditor->AddOval(1, kCentre));
    mEditor->ChangeBackground(1, 0, [](TCardInfo &card, TBCBackground &background) {
        card.BGType = bgSolid;
        card.BGColor1 = 0xFF0000; // blue
        background.Color = 0xFF0000;
    });
    // Written straight into the reverse's data, to see that the contact fields move with the side
    // and not only the layers.
    mDoc->CardB().text_CompanyName = QStringLiteral("Reverse company");
    const QList<int> backTags = TagsOf(*mDoc->Imagb());
    // Copies of the frames, taken while the reverse still exists. The page they come from is gone
    // after DeleteFace().
    QList<QRectF> backPlaces;
    for (const auto &layer : mDoc->Imagb()->Layers())
        backPlaces.append(layer->Location());
    const bool personShown = mDoc->Imagb()->Layers().FindByTag(1015)->Visible();

    mEditor->DeleteFace();

    QVERIFY(!mDoc->Imagb());
    QCOMPARE(mEditor->ShownPage(), 0);
    const TPageBC &face = mDoc->Imaga();
    QCOMPARE(TagsOf(face), Shifted(backTags, -1000));
    // The stacking was found equal just before, so the same index means the same object on both
    // sides.
    for (int i = 0; i < face.Layers().Count(); ++i)
        QVERIFY(Near(face.Layers().Items(i)->Location(), backPlaces.at(i)));
    // Tag 1015 has become 15. Its visibility was noted before the command.
    QCOMPARE(face.Layers().FindByTag(15)->Visible(), personShown);
    // 0xFF0000 has its blue in the highest byte, which gives qRgb(0, 0, 255).
    QCOMPARE(face.Canvas().pixel(5, 5), qRgb(0, 0, 255));
    QCOMPARE(mDoc->CardA().BGColor1, TColor(0xFF0000));
    QCOMPARE(mDoc->CardA().text_CompanyName, QStringLiteral("Reverse company"));
    QCOMPARE(mEditor->History().Action(), asSideDelete);
    QCOMPARE(mEditor->History().Changed(), 0);
}

// One step changes both sides, so Undo has to rebuild two pages and Redo has to merge them into
// one again. The oval and the green fill make the sides differ, so a mix-up would show in the tags
// as well as in the colour.
void TestCardEditorSides::deleteFaceUndoRedo()
{
    buildFace();
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));
    QVERIFY(mEditor->AddOval(1, kCentre));
    // The fill type is already solid, copied from the face, so setting the colour is enough.
    mEditor->ChangeBackground(1, 0, [](TCardInfo &card, TBCBackground &background) {
        card.BGColor1 = 0x00FF00;
        background.Color = 0x00FF00;
    });
    const QList<int> faceTags = TagsOf(mDoc->Imaga());
    const QList<int> backTags = TagsOf(*mDoc->Imagb());
    QCOMPARE(backTags, QList<int>({1021, 1901, 1801, 1501}));

    mEditor->DeleteFace();
    QCOMPARE(TagsOf(mDoc->Imaga()), QList<int>({21, 901, 801, 501}));

    mEditor->Undo();
    QVERIFY(mDoc->Imagb());
    QCOMPARE(TagsOf(mDoc->Imaga()), faceTags);
    QCOMPARE(TagsOf(*mDoc->Imagb()), backTags);
    QCOMPARE(mDoc->Imaga().Canvas().pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(mDoc->Imagb()->Canvas().pixel(5, 5), qRgb(0, 255, 0));
    // The reverse was shown when the face was deleted, so Undo returns to it and not to the face.
    QCOMPARE(mEditor->ShownPage(), 1);

    mEditor->Redo();
    QVERIFY(!mDoc->Imagb());
    QCOMPARE(TagsOf(mDoc->Imaga()), QList<int>({21, 901, 801, 501}));
    QCOMPARE(mDoc->Imaga().Canvas().pixel(5, 5), qRgb(0, 255, 0));
    QCOMPARE(mEditor->ShownPage(), 0);

    // And back once more: the two sides return each time.
    mEditor->Undo();
    QCOMPARE(TagsOf(*mDoc->Imagb()), backTags);
}

// A catalogue picture whose file cannot be found is skipped in the copy. The command still
// succeeds, the other objects are copied, and the face keeps its own layer.
void TestCardEditorSides::missingCataloguePictureIsLeftOut()
{
    auto gone = std::make_unique<TPicturesLayer>();
    gone->setTag(301);
    gone->IsCat = true;
    gone->CatGroup = QStringLiteral("NoSuchGroup");
    gone->Image = QStringLiteral("gone.png");
    gone->setLocation(QRectF(10, 10, 100, 100));
    // The layer goes straight onto the page, which takes it over. gone is empty afterwards.
    mDoc->Imaga().Layers().Add(std::move(gone));
    QVERIFY(mEditor->AddRectangle(0, kCentre));

    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));
    QCOMPARE(TagsOf(*mDoc->Imagb()), QList<int>({1901}));
    QCOMPARE(TagsOf(mDoc->Imaga()), QList<int>({301, 901}));
}

void TestCardEditorSides::mapIsCopiedWithItsPicture()
{
    // The map has no file of its own: the copy shows the same picture.
    auto map = std::make_unique<TMapLayer>();
    map->setTag(CardIds::kMap);
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgb(0, 160, 0));
    // Bitmap() gives access to the layer's own image, so this assignment is the only source of the
    // picture.
    map->Bitmap() = picture;
    map->setLocation(QRectF(300, 200, 400, 200));
    mDoc->Imaga().Layers().Add(std::move(map));

    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));

    // The map follows the same rule as other objects: its tag on the face plus 1000.
    const auto *copy = dynamic_cast<const TMapLayer *>(mDoc->Imagb()->Layers().FindByTag(3000));
    QVERIFY(copy);
    QCOMPARE(copy->Location(), QRectF(300, 200, 400, 200));
    // The bitmap keeps its own 200 x 100 pixels although it is shown at 400 x 200. The copy takes
    // the pixels as they are, not the scaled picture.
    QCOMPARE(copy->Bitmap().size(), QSize(200, 100));
    QCOMPARE(copy->Bitmap().pixel(100, 50), qRgb(0, 160, 0));
}

// Each letter is one command. f adds a text to the face and r one to the reverse, D deletes the
// reverse, F deletes the face, and C creates an empty reverse.
void TestCardEditorSides::originalRestoresTheWholeCard_data()
{
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<QString>("steps");
    QTest::newRow("texts added on both sides") << true << "fr";
    QTest::newRow("reverse changed only") << true << "r";
    QTest::newRow("reverse deleted since") << true << "rD";
    QTest::newRow("face deleted since") << true << "fF";
    QTest::newRow("reverse made since") << false << "fC";
}

// Original() has to return to the card as it was at NewHistory(), including the number of sides.
// After "fF" it must bring back two sides from one, and after "fC" it must remove the reverse made
// since.
void TestCardEditorSides::originalRestoresTheWholeCard()
{
    QFETCH(bool, twoSided);
    QFETCH(QString, steps);
    buildFace();
    if (twoSided) {
        QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));
        QVERIFY(mEditor->AddOval(1, kCentre));
        // Shows the face without a step, so the history begins on page 0, the page expected at the
        // end.
        mEditor->SwitchSide(0, false);
    }
    // Everything before this line belongs to the original state, and everything after it has to
    // disappear.
    mEditor->NewHistory();
    const QList<int> face = TagsOf(mDoc->Imaga());
    const QList<int> reverse = twoSided ? TagsOf(*mDoc->Imagb()) : QList<int>();
    for (QChar step : steps) {
        if (step == u'f')
            QVERIFY(mEditor->AddText(0, kCentre));
        else if (step == u'r')
            QVERIFY(mEditor->AddText(1, kCentre));
        else if (step == u'D')
            mEditor->DeleteCardBack();
        else if (step == u'F')
            mEditor->DeleteFace();
        else
            QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty));
    }
    mEditor->Original();
    QCOMPARE(TagsOf(mDoc->Imaga()), face);
    QCOMPARE(bool(mDoc->Imagb()), twoSided);
    if (twoSided)
        QCOMPARE(TagsOf(*mDoc->Imagb()), reverse);
    QCOMPARE(mEditor->ShownPage(), 0);
}

// Letters again, with other meanings. g shows the grid, d duplicates the picture 301, x deletes
// it, X deletes its copy 302, u is Undo and r is Redo.
void TestCardEditorSides::copyKeepsTheStackingOfACardFromAFile_data()
{
    QTest::addColumn<QString>("steps");
    QTest::newRow("as opened") << "";
    QTest::newRow("as opened, with the grid shown") << "g";
    QTest::newRow("grid, duplicate, delete, undo, redo") << "gdxur";
    QTest::newRow("duplicate") << "d";
    QTest::newRow("duplicate, delete") << "dx";
    QTest::newRow("duplicate, delete, undo") << "dxu";
    QTest::newRow("duplicate, delete, undo, redo") << "dxur";
    QTest::newRow("duplicate, undo, redo, delete, undo") << "durxu";
    QTest::newRow("duplicate, delete the copy, undo, redo") << "dXur";
    QTest::newRow("duplicate, delete the copy, undo") << "dXu";
    QTest::newRow("duplicate twice, delete, undo, redo, undo") << "ddxuru";
}

// Compares the reverse with whatever order the face has after the steps, not with a fixed list.
// The rows bring layers to their places in different ways, by adding, removing and restoring, and
// the copy must follow the stacking in each case.
void TestCardEditorSides::copyKeepsTheStackingOfACardFromAFile()
{
    QFETCH(QString, steps);
    // A card opened from a file: a picture at the bottom, texts and a rectangle over it.
    QVERIFY(LoadProjectFile(ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/1.prgi"), *mDoc)
                .ok);
    mEditor->setProgramFolder(ProgramFolders::programFolder());
    mEditor->NewHistory();
    for (QChar step : steps) {
        // Looked up anew for every letter, because the steps remove and restore layers. It is null
        // while 301 is deleted, so only the steps that use it check it.
        TBitmapLayer *picture = mDoc->Imaga().Layers().FindByTag(301);
        if (step == u'g') {
            QVERIFY(mEditor->ShowGrid(0, 10, true, true, QSizeF(800, 450)));
        } else if (step == u'd') {
            QVERIFY(picture);
            QVERIFY(mEditor->Duplicate(picture));
        } else if (step == u'x') {
            QVERIFY(picture);
            mEditor->Delete(picture);
        } else if (step == u'X') {
            TBitmapLayer *copy = mDoc->Imaga().Layers().FindByTag(302);
            QVERIFY(copy);
            mEditor->Delete(copy);
        } else if (step == u'u') {
            mEditor->Undo();
        } else {
            mEditor->Redo();
        }
    }
    // Taken before the reverse is made, from the state the steps left behind.
    QList<int> face = TagsOf(mDoc->Imaga());
    // The editing grid is no part of the design: the copy has none.
    face.removeAll(CardIds::kGrid);
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::CopyOfFace));
    QCOMPARE(TagsOf(*mDoc->Imagb()), Shifted(face, 1000));
}

void TestCardEditorSides::undoPutsAnObjectBackWhereItWasWithOrWithoutGrid_data()
{
    QTest::addColumn<bool>("gridWhenDeleted");
    QTest::addColumn<bool>("gridWhenUndone");
    QTest::newRow("grid shown, then hidden") << true << false;
    QTest::newRow("grid shown after the delete") << false << true;
    QTest::newRow("grid all along") << true << true;
}

// The grid sits at the bottom, so an object at index n without it is at n + 1 with it. Undo
// therefore cannot simply use the index from the time of the delete when the grid has come or gone
// in between.
void TestCardEditorSides::undoPutsAnObjectBackWhereItWasWithOrWithoutGrid()
{
    QFETCH(bool, gridWhenDeleted);
    QFETCH(bool, gridWhenUndone);
    QVERIFY(LoadProjectFile(ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/1.prgi"), *mDoc)
                .ok);
    mEditor->setProgramFolder(ProgramFolders::programFolder());
    mEditor->NewHistory();
    // Reads the order afresh on each call and drops the grid's tag, so lists taken with and
    // without the grid can be compared.
    const auto withoutGrid = [this] {
        QList<int> tags = TagsOf(mDoc->Imaga());
        tags.removeAll(CardIds::kGrid);
        return tags;
    };
    if (gridWhenDeleted)
        mEditor->ShowGrid(0, 10, true, true, QSizeF(800, 450));
    const QList<int> before = withoutGrid();
    // The rectangle in the middle of the stacking.
    TBitmapLayer *rectangle = mDoc->Imaga().Layers().FindByTag(901);
    QVERIFY(rectangle);
    mEditor->Delete(rectangle);
    // Changes the grid between the delete and its Undo. This must not be a step of its own, or the
    // single Undo below would take back the grid and leave the rectangle deleted.
    if (gridWhenUndone)
        mEditor->ShowGrid(0, 10, true, true, QSizeF(800, 450));
    else
        mEditor->RemoveGrid(0);
    mEditor->Undo();
    // The whole order is compared, so the rectangle has to be back between the same neighbours and
    // not merely on the page.
    QCOMPARE(withoutGrid(), before);
}

QTEST_MAIN(TestCardEditorSides)
#include "test_cardeditor_sides.moc"
