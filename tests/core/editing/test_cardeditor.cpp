// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "history/cardrecorder.h"
#include "i18n/captions.h"
#include "persist/cardwriter.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace vellumo;

namespace {

// The card as text, so that a state can be compared whole before and after a step.
class Snapshot : public TCardRecorder
{
public:
    // Keeps a reference, so the document must outlive the snapshot.
    explicit Snapshot(TCardDocument &doc) : mDoc(doc) {}
    // Side and Card take true for the reverse; pages count from 0, so page 1 is the reverse and
    // other numbers give the face.
    TPageBC *Side(int page) const override { return mDoc.Side(page == 1); }
    TCardInfo *Info(int page) const override { return &mDoc.Card(page == 1); }
    CardGeometry *Geometry() const override { return &mDoc.Geometry(); }
    // This and the overrides below stay empty because a snapshot just writes the state out and
    // does not play a record back.
    void ShowPage(int) override {}
    void CreateReverse(const QString &) override {}
    void DeleteReverse() override {}
    void ReplaceFaceByReverse() override {}
    void RecreateBothSides(const QString &) override {}
    void Deselect() override {}

    // The note is left at its defaults, so two snapshots differ just where the card does.
    QString Take() { return WriteRecord(THistoryNote{}); }

private:
    TCardDocument &mDoc;
};

// The middle of the 2122 x 1179 canvas: 2122 / 2 = 1061 and 1179 / 2 = 589.5.
const QPointF kCentre(1061, 589.5);

} // namespace

// A test starts from an empty two-sided card and acts through the editor, then checks both the
// layers and the history. Objects are known by their ids, which start at 21 for texts, 501 for
// ovals, 801 for lines and 901 for rectangles, with 1000 added on the reverse. After an undo the
// tests look a layer up by its id again, since a pointer taken earlier may no longer be valid.
class TestCardEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void idsAndLimits_data();
    void idsAndLimits();
    void freeIdFillsTheGap();
    void newObjectDefaults();
    void newObjectsOfAKindDoNotCoverEachOther_data();
    void newObjectsOfAKindDoNotCoverEachOther();
    void picturePlacement_data();
    void picturePlacement();
    void missingPictureAddsNothing();
    void oneRecordPerGesture();
    void everyChangeUndoneAndRedone_data();
    void everyChangeUndoneAndRedone();
    void typedChanges();
    void nudgesOfOneObjectMerge();
    void pinnedPictureSurvivesUndoAndSave();
    void shapesComeBackFree();
    void finishDrag();
    void restackKeepsTheGridAtTheBottom();
    void marginMovesTheSafeMargin();
    void duplicate_data();
    void duplicate();
    void duplicateLimits();

private:
    QString picture(const QString &name, QSize size);

    // Shared by the tests in this class, so a picture saved under a name used before replaces the
    // earlier one.
    QTemporaryDir mDir;
    // Both objects are made in init and deleted in cleanup, once for each test function or data
    // row.
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
    // The time in milliseconds that the editor sees; it moves just when a test moves it, so
    // merging by time does not depend on the speed of the machine.
    qint64 mNow = 0;
};

void TestCardEditor::init()
{
    QVERIFY(mDir.isValid());
    mDoc = new TCardDocument;
    // Without a reverse the rows for page 1 would have no side to work on.
    mDoc->CreateReverse();
    mEditor = new TCardEditor(*mDoc);
    mNow = 0;
    // The clock reads mNow at each call, so a test changes the time by adding to the field.
    mEditor->setClock([this] { return mNow; });
    // Comes last, so the history starts from a card that already has its reverse, and undo leads
    // back to that state.
    mEditor->NewHistory();
}

void TestCardEditor::cleanup()
{
    // The editor works on the document by reference, so it goes first.
    delete mEditor;
    delete mDoc;
}

// Saves a plain one-colour picture of the given size and returns its path; the format follows from
// the extension of the name.
QString TestCardEditor::picture(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    const QString path = mDir.filePath(name);
    image.save(path);
    return path;
}

void TestCardEditor::idsAndLimits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("firstId");
    // The number of objects of the kind one side takes before the next is refused.
    QTest::addColumn<int>("most");

    for (int page : {0, 1}) {
        // A face text has the id 21, the same text on the reverse 1021.
        const int offset = page * 1000;
        const char *side = page ? "reverse" : "face";
        QTest::addRow("texts on the %s", side) << "text" << page << 21 + offset << 10;
        // The first picture id is the logo's: the user's pictures take it last.
        QTest::addRow("pictures on the %s", side) << "picture" << page << 302 + offset << 11;
        QTest::addRow("rectangles on the %s", side) << "rectangle" << page << 901 + offset << 10;
        QTest::addRow("ovals on the %s", side) << "oval" << page << 501 + offset << 10;
        QTest::addRow("lines on the %s", side) << "line" << page << 801 + offset << 10;
    }
}

void TestCardEditor::idsAndLimits()
{
    QFETCH(QString, kind);
    QFETCH(int, page);
    QFETCH(int, firstId);
    QFETCH(int, most);
    const QString file = picture(QStringLiteral("logo.png"), QSize(60, 40));
    // Adds one object of the row's kind; a kind not named in the tests falls through to a plain
    // line.
    const std::function<TCardEditor::AddResult()> add = [&]() -> TCardEditor::AddResult {
        if (kind == u"text")
            return mEditor->AddText(page, kCentre);
        if (kind == u"picture")
            return mEditor->AddPicture(page, file);
        if (kind == u"rectangle")
            return mEditor->AddRectangle(page, kCentre);
        if (kind == u"oval")
            return mEditor->AddOval(page, kCentre);
        return mEditor->AddLine(page, 1);
    };
    for (int i = 0; i < most; ++i) {
        const TCardEditor::AddResult added = add();
        QVERIFY(added);
        // Pictures 0 to 9 on the face get 302 to 311 and the eleventh gets 301. The other kinds
        // just count up, texts from 21 to 30.
        const int id = kind == u"picture" && i == most - 1 ? firstId - 1 : firstId + i;
        QCOMPARE(added.layer->Tag(), id);
        // A record holds the action and the id of the object it concerns, and both are checked for
        // each object added.
        QCOMPARE(mEditor->History().Action(), asLayerCreate);
        QCOMPARE(mEditor->History().Changed(), id);
    }
    // Taken when the side is full, to show that the refused object leaves neither a layer nor a
    // record.
    const int steps = mEditor->History().StepCount();
    const int layers = mDoc->Side(page == 1)->Layers().Count();
    const TCardEditor::AddResult refused = add();
    QVERIFY(!refused);
    // Tells a full side from other failures, such as a picture that cannot be read.
    QVERIFY(refused.tooMany);
    QCOMPARE(mDoc->Side(page == 1)->Layers().Count(), layers);
    QCOMPARE(mEditor->History().StepCount(), steps);
    // The other side is not affected.
    QCOMPARE(mDoc->Side(page != 1)->Layers().Count(), 0);
}

void TestCardEditor::freeIdFillsTheGap()
{
    for (int i = 0; i < 4; ++i)
        mEditor->AddText(0, kCentre);
    // The texts have 21 to 24. With 23 gone, the next new text takes 23, the lowest free id, and
    // the one after it 25. Duplicate chooses differently: see duplicateLimits.
    mEditor->Delete(mDoc->Imaga().Layers().FindByTag(23));
    QCOMPARE(mEditor->History().Action(), asLayerDelete);
    QCOMPARE(mEditor->History().Changed(), 23);
    QCOMPARE(mEditor->AddText(0, kCentre).layer->Tag(), 23);
    QCOMPARE(mEditor->AddText(0, kCentre).layer->Tag(), 25);
}

void TestCardEditor::newObjectDefaults()
{
    auto *text = dynamic_cast<TTextLayer *>(mEditor->AddText(0, kCentre).layer);
    QVERIFY(text);
    QCOMPARE(text->OriginalText(), Tr(TCaption::CAPTION_DEFAULT_TEXT));
    // The default text box starts 100 to the left of the given point and 50 above it, at (961,
    // 539.5).
    QCOMPARE(text->Location().topLeft(), kCentre - QPointF(100, 50));
    // Colours are written as alpha, red, green and blue, so this is opaque black.
    QCOMPARE(text->Text().FillSolid(), 0xFF000000u);
    QVERIFY(!text->Text().ContureEnable());
    // The outline colour is set although the outline is off, so that it is ready when the outline
    // is switched on.
    QCOMPARE(text->Text().ContureColor(), 0xFF7F7F7Fu);
    QCOMPARE(text->MasterAlpha(), 255);
    QCOMPARE(text->PageTextAlign(), taNone);

    auto *rect = dynamic_cast<TShapesRectangle *>(mEditor->AddRectangle(0, kCentre).layer);
    QVERIFY(rect);
    // A box of 400 x 240 around the point, from (861, 469.5) to (1261, 709.5).
    QCOMPARE(rect->Location(), QRectF(kCentre - QPointF(200, 120), kCentre + QPointF(200, 120)));
    QCOMPARE(rect->FillType(), ftSolid);
    QCOMPARE(rect->OutlineWidth(), 2.0);
    QCOMPARE(rect->OutlineColor(), 0xFF000000u);
    QVERIFY(rect->Outline() && !rect->Rounded());
    // In FShapeFix 4 means a free shape, as shapesComeBackFree checks against FixedPositionOf.
    QCOMPARE(rect->FShapeFix, 4);
    QCOMPARE(rect->FShapePosit, 1);

    auto *oval = dynamic_cast<TShapesOval *>(mEditor->AddOval(0, kCentre).layer);
    QVERIFY(oval);
    QCOMPARE(oval->FillType(), ftGradient);
    QCOMPARE(oval->GradientColor1(), 0xFF0000FFu);
    QCOMPARE(oval->GradientColor2(), 0xFFFFFFFFu);
    QCOMPARE(oval->OutlineWidth(), 3.0);
    QCOMPARE(oval->FShapeFix, 4);
    QCOMPARE(oval->FShapePosit, 0);

    // What a line of each type starts with. The arrow keeps a dash length of 50 although its
    // outline is solid, so the two values are checked apart.
    struct Line
    {
        int type;
        TOutlineType outline;
        qreal dash;
        bool arrow;
        qreal arrowSize;
    };
    for (const Line &expected :
         {Line{0, otDashed, 50, false, 2}, Line{1, otSolid, 0, false, 2}, Line{2, otSolid, 50, true, 100}}) {
        // The cast gives null when the editor made another kind of layer, which the next line
        // reports.
        auto *line = dynamic_cast<TShapesLine *>(mEditor->AddLine(0, expected.type).layer);
        QVERIFY(line);
        QCOMPARE(line->OutlineType(), expected.outline);
        QCOMPARE(line->DashLength(), expected.dash);
        // The arrow points right, as the command's icon does: its head is at the end point.
        QCOMPARE(line->Arrows(), expected.arrow ? TArrows(akTail) : TArrows());
        QCOMPARE(line->ArrowSize(), expected.arrowSize);
        QCOMPARE(line->OutlineWidth(), 6.0);
        // 1600 : 200 fitted into the middle 70 % of the 2122 x 1179 canvas.
        QCOMPARE(line->Location().width(), 2122 * 0.7);
        // The width decides the fit: 1485.4 wide at 8 : 1 is about 185.7 high, well within the
        // 825.3 that 70 % of the height allows.
        QCOMPARE(line->Location().center(), QPointF(1061, 589.5));
        // Each line type starts from an empty side, so it takes the default place.
        mEditor->Delete(line);
    }
}

void TestCardEditor::newObjectsOfAKindDoNotCoverEachOther_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("page");
    // Where the view's centre is for the commands that take one.
    QTest::addColumn<QPointF>("at");
    for (int page : {0, 1}) {
        const char *side = page ? "reverse" : "face";
        for (const char *kind : {"text", "rectangle", "oval", "line", "picture"})
            QTest::addRow("ten of %s on the %s", kind, side) << QString::fromLatin1(kind) << page << kCentre;
    }
    // The first lies 38 pixels above the bottom safe line: the steps start again at the top.
    QTest::newRow("rectangles near the bottom right corner") << "rectangle" << 0 << QPointF(1800, 950);
    QTest::newRow("ovals near the bottom right corner") << "oval" << 1 << QPointF(1800, 950);
}

void TestCardEditor::newObjectsOfAKindDoNotCoverEachOther()
{
    QFETCH(QString, kind);
    QFETCH(int, page);
    // The point is used for texts, rectangles and ovals; AddLine and AddPicture choose the place
    // themselves.
    QFETCH(QPointF, at);
    const QString file = picture(QStringLiteral("photo.png"), QSize(300, 200));
    const auto add = [&]() -> TBitmapLayer * {
        if (kind == u"text")
            return mEditor->AddText(page, at).layer;
        if (kind == u"picture")
            return mEditor->AddPicture(page, file).layer;
        if (kind == u"rectangle")
            return mEditor->AddRectangle(page, at).layer;
        if (kind == u"oval")
            return mEditor->AddOval(page, at).layer;
        return mEditor->AddLine(page, 2).layer;
    };
    // 3 mm at 600 dpi from the 2122 x 1179 canvas edge.
    const QRectF safe(71, 71, 2122 - 142, 1179 - 142);
    const TBitmapLayer *first = add();
    QVERIFY(first);
    const QRectF start = first->Location();
    // Collects the top left corners used so far. As the sizes are checked to be equal, a corner
    // met twice would mean that one object hides another completely.
    QList<QPointF> corners{start.topLeft()};
    for (int i = 1; i < 10; ++i) {
        const TBitmapLayer *layer = add();
        QVERIFY(layer);
        const QRectF r = layer->Location();
        QVERIFY2(!corners.contains(r.topLeft()), qPrintable(QStringLiteral("object %1 covers another").arg(i)));
        QCOMPARE(r.size(), start.size());
        // Stepping aside must not lead out of the safe area, also when the first object starts
        // close to its edge.
        QVERIFY2(safe.contains(r), qPrintable(QStringLiteral("object %1 leaves the safe area").arg(i)));
        corners << r.topLeft();
    }
    // The first stays where the command puts a lone object; the second is one step (2 mm) right and,
    // unless that leaves the safe area, down.
    QCOMPARE(corners[1].x(), corners[0].x() + 47);
    // The rectangle placed at (1800, 950) ends at 950 + 120 = 1070. The safe area ends at 71 +
    // 1037 = 1108, and 1070 + 47 = 1117 is past it, so the second one has to go back up.
    if (start.bottom() + 47 <= safe.bottom())
        QCOMPARE(corners[1].y(), corners[0].y() + 47);
    else
        QVERIFY(corners[1].y() < corners[0].y());
    // A removed object's place is taken again by the next one.
    TBitmapLayer *third = mDoc->Side(page == 1)->Layers().Items(2);
    // Copied before the delete, after which the layer must not be used.
    const QPointF freed = third->Location().topLeft();
    mEditor->Delete(third);
    // The search for a place goes by what lies on the side now, not by how many objects were added
    // before.
    QCOMPARE(add()->Location().topLeft(), freed);
}

void TestCardEditor::picturePlacement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("location");
    // A picture that fits the middle keeps its size: 1061 - 500 = 561 and 589.5 - 200 = 389.5 give
    // its corner.
    QTest::newRow("low picture at its natural size, centred")
        << QSize(1000, 400) << QRectF(561, 389.5, 1000, 400);
    // 1000 x 900 into the central 1485.4 x 825.3 area: the height decides.
    // Checked below from its height: the empty rectangle says so.
    QTest::newRow("tall picture fitted into the middle") << QSize(1000, 900) << QRectF();
}

void TestCardEditor::picturePlacement()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, location);
    const TCardEditor::AddResult added = mEditor->AddPicture(0, picture(QStringLiteral("p.png"), size));
    QVERIFY(added);
    auto *layer = static_cast<TPicturesLayer *>(added.layer);
    // A new picture starts free, which in Fixa is 4; a picture pinned to the right has 2, see
    // pinnedPictureSurvivesUndoAndSave.
    QCOMPARE(layer->Fixa, 4);
    QVERIFY(layer->AspectProp);
    QVERIFY(!layer->IsCat);
    // The first row gives the exact place and is done here; the other goes on to the fitted
    // height.
    if (!location.isEmpty()) {
        QCOMPARE(layer->Location(), location);
        return;
    }
    // 825.3, which makes the width 825.3 * 1000 / 900 = 917, within the 1485.4 allowed.
    const double height = 1179 * 0.7;
    QCOMPARE(layer->Location().height(), height);
    QCOMPARE(layer->Location().width(), height * 1000 / 900);
    QCOMPARE(layer->Location().center(), QPointF(1061, 589.5));
}

void TestCardEditor::missingPictureAddsNothing()
{
    const int steps = mEditor->History().StepCount();
    // The name says PNG but the content is words, so the file exists and still cannot be read as a
    // picture.
    QFile text(mDir.filePath(QStringLiteral("not-a-picture.png")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("plain words");
    text.close();
    for (const QString &name : {mDir.filePath(QStringLiteral("missing.png")), text.fileName()}) {
        const TCardEditor::AddResult added = mEditor->AddPicture(0, name);
        QVERIFY(!added);
        // The failure must not look like a full side, because the user needs another message for
        // it.
        QVERIFY(!added.tooMany);
    }
    QCOMPARE(mDoc->Imaga().Layers().Count(), 0);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditor::oneRecordPerGesture()
{
    TBitmapLayer *rect = mEditor->AddRectangle(0, kCentre).layer;
    // Counted after the rectangle is added, so the numbers below are steps made by the gestures.
    const int steps = mEditor->History().StepCount();
    const QRectF start = rect->Location();

    // A drag of 50 steps.
    {
        // The gesture lasts as long as this object: the block's end closes it and writes the
        // record.
        TCardEditor::Gesture drag(*mEditor);
        // Each place is worked out from the start and not from the last one, so the end is (2 *
        // 50, 50) = (100, 50) from the start.
        for (int i = 1; i <= 50; ++i)
            mEditor->SetLocation(rect, start.translated(i * 2, i));
        // The changes already show on the layer, but nothing is recorded while the gesture is
        // open.
        QCOMPARE(mEditor->History().StepCount(), steps);
    }
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    QCOMPARE(rect->Location(), start.translated(100, 50));

    // A slider moved through 30 values and released.
    mEditor->BeginGesture();
    // From 255 down to 226, 30 calls of ChangeLayer that must end as one record.
    for (int alpha = 255; alpha > 225; --alpha)
        mEditor->ChangeLayer(
            rect, [alpha](TBitmapLayer &layer) { static_cast<TShapesLayer &>(layer).setOpacity(alpha); });
    mEditor->EndGesture();
    QCOMPARE(mEditor->History().StepCount(), steps + 2);

    // Nested gestures record once, at the outer end; a gesture that changed nothing records nothing.
    mEditor->BeginGesture();
    mEditor->BeginGesture();
    mEditor->Align(rect, 1, -1);
    mEditor->EndGesture();
    // The inner end records nothing, because the outer gesture is still open.
    QCOMPARE(mEditor->History().StepCount(), steps + 2);
    mEditor->EndGesture();
    QCOMPARE(mEditor->History().StepCount(), steps + 3);
    {
        TCardEditor::Gesture nothing(*mEditor);
    }
    QCOMPARE(mEditor->History().StepCount(), steps + 3);

    // The drag is undone in one step.
    mEditor->Undo();
    // The three undos take back the alignment, the opacity and the drag, in that order. The
    // rectangle's own creation stays, so 901 can still be found.
    mEditor->Undo();
    mEditor->Undo();
    QCOMPARE(mDoc->Imaga().Layers().FindByTag(901)->Location(), start);
}

void TestCardEditor::everyChangeUndoneAndRedone_data()
{
    QTest::addColumn<QString>("change");
    // These names are matched by the chain of conditions in the test. A name without a branch
    // there changes nothing and fails on the step count.
    for (const char *change : {"move", "pin", "free", "align", "restack", "property", "delete", "add",
                               "background", "frame", "margin"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestCardEditor::everyChangeUndoneAndRedone()
{
    QFETCH(QString, change);
    // Three objects, so that the card has neighbours and an order to lose: the oval lies above the
    // rectangle, and that gives the restack something to change.
    TBitmapLayer *text = mEditor->AddText(0, kCentre).layer;
    TBitmapLayer *rect = mEditor->AddRectangle(0, kCentre).layer;
    mEditor->AddOval(0, kCentre + QPointF(300, 0));
    // Pinned to the left beforehand, so that both "pin" and "free" are real changes of the text.
    mEditor->SetFixedPosition(text, TFixedPosition::Left);
    Snapshot snapshot(*mDoc);
    // The whole card is compared, so a change that undo leaves behind anywhere in the record shows
    // up.
    const QString before = snapshot.Take();
    const int steps = mEditor->History().StepCount();

    if (change == u"move")
        mEditor->SetLocation(rect, rect->Location().translated(33, 44));
    else if (change == u"pin")
        mEditor->SetFixedPosition(text, TFixedPosition::Right);
    else if (change == u"free")
        mEditor->SetFixedPosition(text, TFixedPosition::None);
    else if (change == u"align")
        mEditor->Align(rect, 2, 0);
    else if (change == u"restack")
        mEditor->ChangeOrder(rect, TCardEditor::Restack::BringToFront);
    else if (change == u"property")
        mEditor->ChangeLayer(rect, [](TBitmapLayer &layer) {
            auto &shape = static_cast<TShapesRectangle &>(layer);
            // Two properties set in one call have to make one step together.
            shape.setFillColor(0xFF00FF00u);
            shape.setOutlineWidth(7);
        });
    else if (change == u"delete")
        mEditor->Delete(rect);
    else if (change == u"add")
        mEditor->AddRectangle(0, kCentre + QPointF(-300, 100));
    else if (change == u"background")
        mEditor->ChangeBackground(0, 0, [](TCardInfo &card, TBCBackground &) {
            card.BGType = 1;
            card.BGColor1 = 0x00336699;
        });
    else if (change == u"frame")
        mEditor->ChangeBackground(0, 1, [](TCardInfo &card, TBCBackground &background) {
            // The frame is kept both in the card's data and in the side's background, and the
            // change sets the two alike.
            card.UseFrame = background.Frame = true;
            card.FrameSize = background.FrameWidth = 2;
            card.FrameColor = background.FrameColor = 0x000000FF;
        });
    else if (change == u"margin")
        mEditor->ChangeBackground(
            0, 2, [](TCardInfo &card, TBCBackground &background) { card.Borders = background.Margins = 5; });

    // A change makes exactly one step; with two, the single undo below would not lead back to the
    // first state.
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    const QString after = snapshot.Take();
    // Without this, a change that did nothing would pass the undo and redo checks.
    QVERIFY(after != before);
    mEditor->Undo();
    QCOMPARE(snapshot.Take(), before);
    mEditor->Redo();
    QCOMPARE(snapshot.Take(), after);
}

void TestCardEditor::typedChanges()
{
    // Created before the first change, so that it catches the signal of the added line too.
    QSignalSpy spy(mEditor, &TCardEditor::changed);
    TBitmapLayer *line = mEditor->AddLine(1, 1).layer;
    mEditor->SetLocation(line, line->Location().translated(5, 5));
    // A changed angle is reported as a property change, while the move above is reported as
    // geometry.
    mEditor->ChangeLayer(line, [](TBitmapLayer &layer) { static_cast<TShapesLine &>(layer).setAngle(30); });
    mEditor->Delete(line);
    // The function changes nothing, yet the signal is still expected: it follows from the call and
    // not from a comparison.
    mEditor->ChangeBackground(1, 0, [](TCardInfo &, TBCBackground &) {});
    using What = TCardChange::What;
    // The first line on the reverse is 801 + 1000 = 1801. A background change belongs to no layer
    // and carries the id 0.
    const QList<TCardChange> expected{{What::LayerAdded, 1, 1801},
                                      {What::LayerGeometry, 1, 1801},
                                      {What::LayerProperties, 1, 1801},
                                      {What::LayerRemoved, 1, 1801},
                                      {What::Background, 1, 0}};
    // Comes before the loop, which would otherwise read past the expected list if there were more
    // signals than planned.
    QCOMPARE(spy.size(), expected.size());
    for (int i = 0; i < spy.size(); ++i)
        QVERIFY(spy.at(i).at(0).value<TCardChange>() == expected.at(i));
}

void TestCardEditor::nudgesOfOneObjectMerge()
{
    TBitmapLayer *rect = mEditor->AddRectangle(0, kCentre).layer;
    TBitmapLayer *oval = mEditor->AddOval(0, kCentre).layer;
    const QRectF start = rect->Location();
    const int steps = mEditor->History().StepCount();
    for (int i = 0; i < 17; ++i) {
        // The clock moves 100 ms before each nudge, so the first and the last are 1600 ms apart.
        // They still merge, because the pause since the previous nudge counts and not the length
        // of the whole run.
        mNow += 100;
        mEditor->Nudge(rect, QPointF(1, 0));
    }
    QCOMPARE(rect->Location(), start.translated(17, 0));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);

    // A second's pause, or another object, starts a new step.
    mNow += TCardEditor::kNudgeMergeMs;
    // The pause is exactly kNudgeMergeMs, which is already enough to end the run.
    mEditor->Nudge(rect, QPointF(0, 1));
    QCOMPARE(mEditor->History().StepCount(), steps + 2);
    mNow += 10;
    // Just 10 ms later, so it is the other object alone that starts a new step.
    mEditor->Nudge(oval, QPointF(0, 1));
    QCOMPARE(mEditor->History().StepCount(), steps + 3);
    mNow += 10;
    // The rectangle again, but the oval's nudge lies between: merging looks at the last step and
    // not at the object's own last nudge.
    mEditor->Nudge(rect, QPointF(0, 1));
    QCOMPARE(mEditor->History().StepCount(), steps + 4);

    // Three undos take back the rectangle's second downward nudge, the oval's, and the rectangle's
    // first downward one. What is left is the merged run to the right.
    mEditor->Undo();
    mEditor->Undo();
    mEditor->Undo();
    QCOMPARE(mDoc->Imaga().Layers().FindByTag(901)->Location(), start.translated(17, 0));
    // One undo takes back all 17 nudges together.
    mEditor->Undo();
    QCOMPARE(mDoc->Imaga().Layers().FindByTag(901)->Location(), start);
}

void TestCardEditor::pinnedPictureSurvivesUndoAndSave()
{
    // The folder is given with a slash at its end; the picture used below lies in it.
    mEditor->setProgramFolder(mDir.path() + u'/');
    auto *layer = mEditor->AddPicture(0, picture(QStringLiteral("logo.png"), QSize(300, 200))).layer;
    QVERIFY(layer);
    // Kept because the layer is looked up again after the undo, and again in the reopened file.
    const int tag = layer->Tag();
    mEditor->SetFixedPosition(layer, TFixedPosition::Right);
    // With the margin of 3 mm this is 2122 - 71 = 2051.
    const double right = 2122 - mDoc->Geometry().safeMarginPixels;
    QCOMPARE(layer->Location().right(), right);
    mEditor->SetFixedPosition(layer, TFixedPosition::None);
    // Takes back the freeing, so the picture must be pinned to the right once more and not merely
    // lie there.
    mEditor->Undo();
    auto *back = dynamic_cast<TPicturesLayer *>(mDoc->Imaga().Layers().FindByTag(tag));
    // The cast also checks that undo brought back a picture layer and not a plain one.
    QVERIFY(back);
    QCOMPARE(FixedPositionOf(*back), TFixedPosition::Right);
    // Pinned: a nudge sideways does not move it.
    mEditor->Nudge(back, QPointF(-30, 4));
    QCOMPARE(back->Location().right(), right);

    const QString file = mDir.filePath(QStringLiteral("pinned.prgi"));
    WriteCardContainer(file, *mDoc);
    TCardDocument reopened;
    // Declared before the load and handed over by pointer, so it has to live at least until the
    // load is done.
    TTempManager temp;
    TLoadOptions options;
    options.tempManager = &temp;
    QVERIFY(LoadProjectFile(file, reopened, options).ok);
    auto *read = dynamic_cast<TPicturesLayer *>(reopened.Imaga().Layers().FindByTag(tag));
    QVERIFY(read);
    // The stored number is checked beside the meaning FixedPositionOf gives it: 2 is the right
    // side.
    QCOMPARE(read->Fixa, 2);
    QCOMPARE(FixedPositionOf(*read), TFixedPosition::Right);
}

void TestCardEditor::shapesComeBackFree()
{
    TBitmapLayer *rect = mEditor->AddRectangle(0, kCentre).layer;
    mEditor->AddOval(0, kCentre);
    mEditor->AddLine(0, 2);
    mEditor->Delete(rect);
    // The undo brings the deleted rectangle back from the record, and the shapes have to return
    // free and not pinned to some side.
    mEditor->Undo();
    for (int id : {901, 501, 801}) {
        TBitmapLayer *shape = mDoc->Imaga().Layers().FindByTag(id);
        QVERIFY(shape);
        QCOMPARE(FixedPositionOf(*shape), TFixedPosition::None);
        // The raw value is checked too, since it is what marks a shape as free.
        QCOMPARE(static_cast<TShapesLayer *>(shape)->FShapeFix, 4);
    }
    mEditor->Undo(); // the arrow goes
    mEditor->Redo(); // and comes back
    QCOMPARE(FixedPositionOf(*mDoc->Imaga().Layers().FindByTag(801)), TFixedPosition::None);

    const QString file = mDir.filePath(QStringLiteral("shapes.prgi"));
    // The same check after saving and loading, because the file is another way for the position to
    // get lost.
    WriteCardContainer(file, *mDoc);
    TCardDocument reopened;
    QVERIFY(LoadProjectFile(file, reopened).ok);
    for (int id : {901, 501, 801}) {
        TBitmapLayer *shape = reopened.Imaga().Layers().FindByTag(id);
        QVERIFY(shape);
        QCOMPARE(FixedPositionOf(*shape), TFixedPosition::None);
    }
}

void TestCardEditor::finishDrag()
{
    // The rectangle starts as 400 x 240 and becomes rounded before the drag, so that its radius
    // has a new size to follow.
    auto *rect = static_cast<TShapesRectangle *>(mEditor->AddRectangle(0, kCentre).layer);
    mEditor->ChangeLayer(
        rect, [](TBitmapLayer &layer) { static_cast<TShapesRectangle &>(layer).setRounded(true); });
    {
        TCardEditor::Gesture drag(*mEditor);
        mEditor->SetLocation(rect, QRectF(100, 100, 640, 300));
        // Called while the gesture is still open, so that what it adjusts falls into the same
        // record as the drag.
        mEditor->FinishDrag(rect, true);
    }
    QCOMPARE(rect->Radius(), 32.0);

    auto *text = static_cast<TTextLayer *>(mEditor->AddText(0, kCentre).layer);
    // The font height and the box before the drag, from which the expected values are worked out.
    const double size = text->Text().FontHeight();
    const QRectF natural = text->Location();
    const int steps = mEditor->History().StepCount();
    {
        TCardEditor::Gesture drag(*mEditor);
        mEditor->SetLocation(text, QRectF(natural.topLeft(), natural.size() * 1.5));
        mEditor->FinishDrag(text, true);
    }
    // The font grows with the box and is rounded to a whole number: a height of 30 would become
    // 45, and 31 would become 47, from 46.5.
    QCOMPARE(text->Text().FontHeight(), double(qRound(size * 1.5)));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    // Within 2 % the size stays.
    const double now = text->Text().FontHeight();
    mEditor->SetLocation(text, QRectF(text->Location().topLeft(), text->Location().size() * 1.01));
    // A box 1 % larger is within the tolerance, so a slight move of the mouse does not change the
    // font.
    mEditor->FinishDrag(text, true);
    QCOMPARE(text->Text().FontHeight(), now);
}

void TestCardEditor::restackKeepsTheGridAtTheBottom()
{
    TBitmapLayer *a = mEditor->AddRectangle(0, kCentre).layer;
    TBitmapLayer *b = mEditor->AddOval(0, kCentre).layer;
    TLayerCollection &layers = mDoc->Imaga().Layers();
    auto grid = std::make_unique<TBitmapLayer>();
    grid->setTag(CardIds::kGrid);
    // Put in past the editor, as the lowest layer, so the history has no step for it. The order is
    // now the grid at 0, the rectangle at 1 and the oval at 2.
    layers.Insert(0, std::move(grid));
    // The oval is already on top and cannot go higher, but it has the rectangle to go below.
    QVERIFY(!mEditor->CanRestack(b, TCardEditor::Restack::Raise));
    QVERIFY(mEditor->CanRestack(b, TCardEditor::Restack::Lower));
    mEditor->ChangeOrder(b, TCardEditor::Restack::SendToBack);
    // The back, for the user's objects, is the place just above the grid.
    QCOMPARE(layers.IndexOf(b), 1);
    QCOMPARE(layers.Items(0)->Tag(), CardIds::kGrid);
    QVERIFY(!mEditor->CanRestack(b, TCardEditor::Restack::Lower));
    const int steps = mEditor->History().StepCount();
    mEditor->ChangeOrder(b, TCardEditor::Restack::Lower);
    // An order that cannot be carried out leaves no empty step in the history.
    QCOMPARE(mEditor->History().StepCount(), steps);
    mEditor->ChangeOrder(b, TCardEditor::Restack::Raise);
    // The oval changes places with the rectangle: oval 2, rectangle 1, grid still 0.
    QCOMPARE(layers.IndexOf(b), 2);
    QCOMPARE(layers.IndexOf(a), 1);
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    // The step names the oval, the layer that was moved, and not the one that made room for it.
    QCOMPARE(mEditor->History().Changed(), 501);
}

void TestCardEditor::marginMovesTheSafeMargin()
{
    QCOMPARE(mDoc->Geometry().safeMarginPixels, 71); // 3 mm at 600 dpi
    mEditor->ChangeBackground(
        0, 2, [](TCardInfo &card, TBCBackground &background) { card.Borders = background.Margins = 5; });
    // 5 mm at 600 dpi: 5 / 25.4 * 600 = 118.1, so 118 pixels.
    QCOMPARE(mDoc->Geometry().safeMarginPixels, 118);
    TBitmapLayer *rect = mEditor->AddRectangle(0, kCentre).layer;
    mEditor->Align(rect, 1, 1);
    // Aligning uses the new margin at once, on both axes.
    QCOMPARE(rect->Location().topLeft(), QPointF(118, 118));
    // The undos take back the alignment, the rectangle and the margin. The pixel margin must
    // return along with the card's value, to 71.
    mEditor->Undo();
    mEditor->Undo();
    mEditor->Undo();
    QCOMPARE(mDoc->Geometry().safeMarginPixels, 71);
}

void TestCardEditor::duplicate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("page");
    // The original is the first of its kind, so the copy gets the next id: 22 after 21, and 303
    // after 302 for pictures.
    QTest::addColumn<int>("copyId");
    // How far the copy is moved right and down: texts go twice as far as the other kinds.
    QTest::addColumn<double>("offset");
    QTest::newRow("free text") << "text" << 0 << 22 << 20.0;
    QTest::newRow("free text on the reverse") << "text" << 1 << 1022 << 20.0;
    QTest::newRow("rectangle") << "rectangle" << 0 << 902 << 10.0;
    QTest::newRow("oval") << "oval" << 0 << 502 << 10.0;
    QTest::newRow("arrow") << "arrow" << 0 << 802 << 10.0;
    QTest::newRow("picture") << "picture" << 0 << 303 << 10.0;
}

void TestCardEditor::duplicate()
{
    QFETCH(QString, kind);
    QFETCH(int, page);
    QFETCH(int, copyId);
    QFETCH(double, offset);
    TBitmapLayer *layer = nullptr;
    if (kind == u"text")
        layer = mEditor->AddText(page, kCentre).layer;
    else if (kind == u"rectangle")
        layer = mEditor->AddRectangle(page, kCentre).layer;
    else if (kind == u"oval")
        layer = mEditor->AddOval(page, kCentre).layer;
    else if (kind == u"arrow")
        layer = mEditor->AddLine(page, 2).layer;
    else
        layer = mEditor->AddPicture(page, picture(QStringLiteral("p.png"), QSize(300, 200))).layer;
    QVERIFY(layer);
    // A value other than the default of 255, so that a copy made with defaults would be noticed.
    mEditor->ChangeLayer(layer, [](TBitmapLayer &l) { l.setMasterAlpha(200); });
    // The original is pinned so that the test can tell whether the copy comes out free, which it
    // must to stand aside from the original.
    mEditor->SetFixedPosition(layer, TFixedPosition::Right);
    // Moves it up by 30, off the place the commands gave it, so the copy has to follow the present
    // place.
    mEditor->SetLocation(layer, layer->Location().translated(0, -30));
    const QRectF where = layer->Location();
    const int steps = mEditor->History().StepCount();

    const TCardEditor::AddResult copy = mEditor->Duplicate(layer);
    QVERIFY(copy);
    QCOMPARE(copy.layer->Tag(), copyId);
    // A reference to the side's own collection; it is used again after the undo and the redo
    // below.
    TLayerCollection &layers = mDoc->Side(page == 1)->Layers();
    // The copy lies on top of the other objects.
    QCOMPARE(layers.IndexOf(copy.layer), layers.Count() - 1);
    // Lines are rebuilt from their end points: their place may move by a thousandth of a pixel.
    const QRectF expected = where.translated(offset, offset);
    const QRectF got = copy.layer->Location();
    for (auto [a, b] : {std::pair{got.left(), expected.left()},
                        {got.top(), expected.top()},
                        {got.right(), expected.right()},
                        {got.bottom(), expected.bottom()}})
        QVERIFY2(std::abs(a - b) < 0.01, qPrintable(QStringLiteral("%1 against %2").arg(a).arg(b)));
    QCOMPARE(FixedPositionOf(*copy.layer), TFixedPosition::None);
    // Making the copy free must not free the original.
    QCOMPARE(FixedPositionOf(*layer), TFixedPosition::Right);
    QCOMPARE(copy.layer->MasterAlpha(), layer->MasterAlpha());
    QCOMPARE(copy.layer->Bitmap().size(), layer->Bitmap().size());
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerCreate);
    QCOMPARE(mEditor->History().Changed(), copyId);

    mEditor->Undo();
    // Searched by id, because the pointer to the copy is not to be used after the undo.
    QVERIFY(!layers.FindByTag(copyId));
    mEditor->Redo();
    QVERIFY(layers.FindByTag(copyId));
}

void TestCardEditor::duplicateLimits()
{
    // Copies take the id above the largest: with 21 and 24, 25.
    for (int i = 0; i < 4; ++i)
        mEditor->AddText(0, kCentre);
    // Leaves 21 and 24. AddText would now take 22, the first gap, while a copy goes above the
    // largest.
    mEditor->Delete(mDoc->Imaga().Layers().FindByTag(22));
    mEditor->Delete(mDoc->Imaga().Layers().FindByTag(23));
    QCOMPARE(mEditor->Duplicate(mDoc->Imaga().Layers().FindByTag(21)).layer->Tag(), 25);

    // A contact-field text gives a free text with its words.
    auto *contact = CreateTextXY(mDoc->Imaga(), 120, CardIds::kPhone1, QStringLiteral("555-123-4567"), 100);
    // The source is a contact field with an id outside the range of free texts, so the copy counts
    // on from 25 to 26.
    auto *copy = dynamic_cast<TTextLayer *>(mEditor->Duplicate(contact).layer);
    QVERIFY(copy);
    QCOMPARE(copy->Tag(), 26);
    QCOMPARE(copy->OriginalText(), QStringLiteral("555-123-4567"));

    // Up to 30; the next one is refused without a record.
    while (mDoc->Imaga().Layers().FindByTag(30) == nullptr)
        QVERIFY(mEditor->Duplicate(copy));
    const int steps = mEditor->History().StepCount();
    const TCardEditor::AddResult refused = mEditor->Duplicate(copy);
    // The largest id is now 30, so the copy is refused although 22 and 23 are still free: gaps do
    // not count for copies.
    QVERIFY(!refused && refused.tooMany);
    QCOMPARE(mEditor->History().StepCount(), steps);

    // Pictures stop at 310.
    TBitmapLayer *logo = mEditor->AddPicture(0, picture(QStringLiteral("l.png"), QSize(30, 20))).layer;
    // The first picture is 302, which leaves room for eight copies, 303 to 310.
    for (int id = logo->Tag() + 1; id <= 310; ++id)
        QCOMPARE(mEditor->Duplicate(logo).layer->Tag(), id);
    // New pictures go up to 311 in idsAndLimits, but copies end one id earlier.
    QVERIFY(mEditor->Duplicate(logo).tooMany);

    // There is one map at most.
    auto map = std::make_unique<TMapLayer>();
    map->setTag(CardIds::kMap);
    // The collection takes over the map; the returned pointer stays good for the call below.
    TBitmapLayer *mapLayer = mDoc->Imaga().Layers().Add(std::move(map));
    const TCardEditor::AddResult second = mEditor->Duplicate(mapLayer);
    // A second map is refused for a reason of its own, apart from a full side.
    QVERIFY(!second && second.oneMap);
}

// Layers draw text and pictures, so these tests need an application with GUI support, unlike the
// reader tests.
QTEST_MAIN(TestCardEditor)
#include "test_cardeditor.moc"
