// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/historymanager.h"

#include "card/backgroundpainter.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/gridlayer.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "history/cardrecorder.h"
#include "persist/simploxml.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// A 90 x 50 card at 600 dpi, one- or two-sided.
class Card : public TCardRecorder
{
public:
    // The reverse is null while the card is one-sided, and Side(1) then returns null. Only
    // CreateReverse, DeleteReverse and the tests themselves change it.
    TPageBC face;
    std::unique_ptr<TPageBC> reverse;
    TCardInfo infoA, infoB;
    // Mutable because Geometry() is const but hands out a writable pointer.
    mutable CardGeometry geometry;
    int deselects = 0;
    // Page numbers in the order BackgroundRestored was called, so a test can check which sides
    // were restored and how often.
    QList<int> restoredBackgrounds;

    Card()
    {
        face.Background().Margins = 3;
        CreateNewProject(face, geometry);
        SetVisaBack(face, infoA, geometry);
    }

    TPageBC *Side(int page) const override
    {
        // The recorder interface is const but needs a writable page. The cast is defined as long
        // as the Card object itself is not const, as in these tests. Any page other than 0 means
        // the reverse.
        return page == 0 ? const_cast<TPageBC *>(&face) : reverse.get();
    }
    // infoB exists even when the card has no reverse page, so unlike Side(1) this pointer is not
    // null for a one-sided card.
    TCardInfo *Info(int page) const override { return const_cast<TCardInfo *>(page == 0 ? &infoA : &infoB); }
    CardGeometry *Geometry() const override { return &geometry; }
    void BackgroundRestored(int page) override { restoredBackgrounds.append(page); }
    void ShowPage(int) override {}
    void CreateReverse(const QString &record) override
    {
        // The page has to be in place before LoadFull, because Side(1) returns null until then.
        // The assignment also destroys an earlier reverse, so pointers to it must not be kept
        // across this call.
        reverse = std::make_unique<TPageBC>();
        LoadFull(record);
    }
    void DeleteReverse() override { reverse.reset(); }
    void ReplaceFaceByReverse() override {}
    void RecreateBothSides(const QString &) override {}
    void Deselect() override { ++deselects; }

    // Adds to the face only. The size passed to setLocation is a mere start value: tests compare
    // with the Location() read after the repaint, or with its top left corner, and not with 1 x 1.
    TTextLayer *AddText(int id, const QString &text, QPointF at)
    {
        auto *layer = face.Layers().Create<TTextLayer>();
        layer->setTag(id);
        layer->setOriginalText(text);
        layer->Text().setFontHeight(40);
        layer->setLocation(QRectF(at, QSizeF(1, 1)));
        layer->RepaintText();
        return layer;
    }
};

// Records only, for the list arithmetic: a face with its action note and a reverse page that is present
// but empty, as for a one-sided card. (The program's XML reader knows no self-closing tags, so the empty
// element is written out in full.)
class Counter : public Card
{
public:
    // Number of the last record written. It is raised before use, so the first record carries 1,
    // and a test can tell from the text which record it is looking at.
    int n = 0;
    // The action and the changed id come from the note, but the page is fixed at 0, so these
    // records always describe a change on the face.
    QString WriteRecord(const THistoryNote &note) override
    {
        return QStringLiteral("<HistoryRec><PAGE_A><ActionInf><Action>%1</Action><Changed>%2</Changed>"
                              "<Page>0</Page></ActionInf><n>%3</n></PAGE_A><PAGE_B></PAGE_B></HistoryRec>")
            .arg(int(note.Action))
            .arg(note.Changed)
            .arg(++n);
    }
};

// The text of a child element, empty when missing.
QString ChildText(const TElementDocXML *parent, const QString &name)
{
    // Accepting null lets a call be nested as ChildText(Child(...)), since Child returns null for
    // a missing element.
    if (!parent)
        return {};
    // Looks at direct children only, and the first match wins. An empty result does not tell a
    // missing element from one without text; tests that need absence call Child instead.
    for (const auto &e : parent->Elements()) {
        if (e->Name == name)
            return e->Text;
    }
    return {};
}

// The returned pointer is owned by the parent's element list, so it is valid only while the
// TSimploXML it came from is alive and unchanged.
const TElementDocXML *Child(const TElementDocXML *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    for (const auto &e : parent->Elements()) {
        if (e->Name == name)
            return e.get();
    }
    return nullptr;
}

// Names come in document order with duplicates kept, so comparing the list checks presence, order
// and the lack of extras at once. Null gives an empty list, just like an element without children.
QStringList ChildNames(const TElementDocXML *parent)
{
    QStringList names;
    if (parent) {
        for (const auto &e : parent->Elements())
            names.append(e->Name);
    }
    return names;
}

// The file lives in the temporary directory, so that object must outlive every use of the path.
// The name is fixed, so a second call with the same directory overwrites the first picture.
QString SolidPicture(const QTemporaryDir &dir, QRgb colour)
{
    // The 2:1 shape matches the layer sizes used below, 200 x 100 and 400 x 200.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    image.save(path);
    return path;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Each test builds its own card and history, so
// no state passes from one to the next.
class TestHistoryManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enablingFollowsTheCursor();
    void newChangeDropsRedoSteps();
    void capOf201Records();
    void undoAddRemovesExactlyThatLayer();
    void undoMoveRestoresPlace();
    void originalWithOneRecordDoesNothing();
    void undoReverseCreationRemovesIt();
    void failedRecordStillMarksModified();
    void emptyReversePageLeavesReverseAlone_data();
    void emptyReversePageLeavesReverseAlone();
    void recordIsTheCardSchema();
    void nudgeByOnePixelIsUndoneExactly();
    void undoDeleteBringsEveryKindBack();
    void undoBackgroundPart_data();
    void undoBackgroundPart();
    void loadFullKeepsTheGridAndStacking();
};

void TestHistoryManager::enablingFollowsTheCursor()
{
    // The card is declared before the manager that works on it, here and in the other tests, so it
    // is destroyed after it.
    Counter card;
    THistoryManager history(card);
    // The signal carries the undo flag first, then the redo flag. The spy must be attached before
    // the first record, or state.last() would have nothing to return.
    QSignalSpy state(&history, &THistoryManager::stateChanged);
    history.NewRecord(asSideCreate, 0, 0);
    // The first record is only the starting state. Undo needs an earlier record to go back to, so
    // it becomes possible with the second one.
    QVERIFY(!history.CanUndo());
    QVERIFY(!history.CanRedo());
    QCOMPARE(state.last(), (QVariantList{false, false}));
    history.NewRecord(asLayerChange, 21, 0);
    QCOMPARE(state.last(), (QVariantList{true, false}));
    history.Undo();
    // Steps count from 1: two records put the cursor at 2, and one undo moves it to 1.
    QCOMPARE(history.CurrentStep(), 1);
    QCOMPARE(state.last(), (QVariantList{false, true}));
    history.Redo();
    QCOMPARE(state.last(), (QVariantList{true, false}));
}

void TestHistoryManager::newChangeDropsRedoSteps()
{
    Counter card;
    THistoryManager history(card);
    for (int i = 0; i < 4; ++i)
        history.NewRecord(asLayerChange, 21, 0);
    history.Undo();
    history.Undo();
    QVERIFY(history.CanRedo());
    history.NewRecord(asLayerChange, 22, 0);
    // Four records and two undos leave the cursor at step 2. The new record drops steps 3 and 4
    // and becomes step 3.
    QCOMPARE(history.StepCount(), 3);
    QVERIFY(!history.CanRedo());
    QCOMPARE(history.Changed(), 22);
}

void TestHistoryManager::capOf201Records()
{
    Counter card;
    THistoryManager history(card);
    for (int i = 0; i < 201; ++i)
        history.NewRecord(asLayerChange, 21, 0);
    // The limit is one starting state plus 200 changes, so record 201 still fits and the oldest
    // one is kept.
    QCOMPARE(history.StepCount(), 201);
    QVERIFY(history.Records().first().contains(QLatin1StringView("<n>1</n>")));
    history.NewRecord(asLayerChange, 21, 0);
    // Record 202 pushes out record 1: the count stays at 201, the cursor stays on the newest
    // record, and the list now begins with n = 2.
    QCOMPARE(history.StepCount(), 201);
    QCOMPARE(history.CurrentStep(), 201);
    QVERIFY(history.Records().first().contains(QLatin1StringView("<n>2</n>")));
    int undos = 0;
    // Each undo moves the cursor back by one, from 201 down to 1, which makes 200. The state of
    // record 2 is now the earliest one that can be reached.
    while (history.CanUndo()) {
        history.Undo();
        ++undos;
    }
    QCOMPARE(undos, 200);
}

void TestHistoryManager::undoAddRemovesExactlyThatLayer()
{
    Card card;
    THistoryManager history(card);
    card.AddText(21, QStringLiteral("Первый"), QPointF(100, 100));
    history.NewRecord(asSideCreate, 0, 0);
    card.AddText(22, QStringLiteral("Второй"), QPointF(300, 400));
    history.NewRecord(asLayerCreate, 22, 0);
    // Copied by value, because the undo below removes the layer it is read from.
    const QRectF where = card.face.Layers().FindByTag(22)->Location();

    history.Undo();
    QCOMPARE(card.face.Layers().Count(), 1);
    QVERIFY(card.face.Layers().FindByTag(21));
    QVERIFY(!card.face.Layers().FindByTag(22));
    QVERIFY(card.deselects > 0);

    history.Redo();
    QCOMPARE(card.face.Layers().Count(), 2);
    // Redo builds the layer from the record, so it is looked up again by tag. The cast also proves
    // that the right kind of layer was made.
    auto *rebuilt = dynamic_cast<TTextLayer *>(card.face.Layers().FindByTag(22));
    QVERIFY(rebuilt);
    QCOMPARE(rebuilt->OriginalText(), QStringLiteral("Второй"));
    QCOMPARE(rebuilt->Location(), where);
    QCOMPARE(card.face.Layers().IndexOf(rebuilt), 1);
}

void TestHistoryManager::undoMoveRestoresPlace()
{
    Card card;
    THistoryManager history(card);
    TTextLayer *text = card.AddText(21, QStringLiteral("Текст"), QPointF(100, 100));
    history.NewRecord(asLayerCreate, 21, 0);
    const QRectF before = text->Location();
    text->setLocation(before.translated(250, 30));
    history.NewRecord(asLayerChange, 21, 0);
    history.Undo();
    // The layer is fetched by tag again after each step, since a restore may replace the object
    // that text points to.
    QCOMPARE(card.face.Layers().FindByTag(21)->Location(), before);
    history.Redo();
    QCOMPARE(card.face.Layers().FindByTag(21)->Location(), before.translated(250, 30));
}

void TestHistoryManager::originalWithOneRecordDoesNothing()
{
    Card card;
    THistoryManager history(card);
    card.AddText(21, QStringLiteral("Текст"), QPointF(100, 100));
    history.NewRecord(asSideCreate, 0, 0);
    // This move is deliberately not recorded. If Original() reloaded the only record, the layer
    // would jump back to (100, 100).
    card.face.Layers().FindByTag(21)->setLocation(QRectF(5, 5, 10, 10));
    history.Original();
    QCOMPARE(card.face.Layers().FindByTag(21)->Location(), QRectF(5, 5, 10, 10));

    history.NewRecord(asLayerChange, 21, 0);
    card.AddText(22, QStringLiteral("Ещё"), QPointF(10, 10));
    history.NewRecord(asLayerCreate, 22, 0);
    history.Original();
    // Original() goes to the first record but keeps the later ones, so redo stays available. Layer
    // 22 is not in that record and must go, and layer 21 returns to (100, 100) although the second
    // record held (5, 5).
    QCOMPARE(history.CurrentStep(), 1);
    QVERIFY(history.CanRedo());
    QVERIFY(!card.face.Layers().FindByTag(22));
    QCOMPARE(card.face.Layers().FindByTag(21)->Location().topLeft(), QPointF(100, 100));
}

void TestHistoryManager::undoReverseCreationRemovesIt()
{
    Card card;
    THistoryManager history(card);
    history.NewRecord(asSideCreate, 0, 0);
    card.reverse = std::make_unique<TPageBC>();
    // The new page is set up before it is recorded, so the record made next describes a finished
    // reverse that redo can rebuild.
    CreateNewProject(*card.reverse, card.geometry);
    history.NewRecord(asSideCreate, 0, 1);
    history.Undo();
    // The undone step created page 1, so the manager has to end in DeleteReverse() here and in
    // CreateReverse() on redo.
    QVERIFY(!card.reverse);
    history.Redo();
    QVERIFY(card.reverse);
}

void TestHistoryManager::failedRecordStillMarksModified()
{
    class Broken : public Counter
    {
    public:
        // An empty string stands for a record that could not be written. NewRecord() then returns
        // false and adds no step, yet still reports the project as modified, because the card has
        // changed whether or not the change can be undone.
        QString WriteRecord(const THistoryNote &) override { return {}; }
    } card;
    THistoryManager history(card);
    QSignalSpy modified(&history, &THistoryManager::projectModified);
    QVERIFY(!history.NewRecord(asLayerChange, 21, 0));
    QCOMPARE(modified.count(), 1);
    QCOMPARE(history.StepCount(), 0);
}

void TestHistoryManager::emptyReversePageLeavesReverseAlone_data()
{
    // The enum value travels as an int and is cast back to TActionSave in the test. The meaning of
    // the second column depends on the action: a background part for asSideChange, a layer tag for
    // asLayerChange, the side shown for asSideFull.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("changed");
    QTest::newRow("whole background") << int(asSideChange) << 0;
    QTest::newRow("frame") << int(asSideChange) << 1;
    QTest::newRow("margin") << int(asSideChange) << 2;
    QTest::newRow("face layer change") << int(asLayerChange) << 21;
    QTest::newRow("whole card, face shown") << int(asSideFull) << 0;
    QTest::newRow("whole card, reverse shown") << int(asSideFull) << 1;
}

// A record whose reverse page is present but holds no action note leaves an existing reverse as it is:
// its background, logo kind and layers, through undo and redo.
void TestHistoryManager::emptyReversePageLeavesReverseAlone()
{
    QFETCH(int, action);
    QFETCH(int, changed);
    Counter card;

    // The fixture is what it claims to be: "PAGE_B" is there, and empty.
    TSimploXML xml;
    QVERIFY(xml.LoadFromString(card.WriteRecord({asSideChange, 0, 0})));
    QCOMPARE(ChildNames(xml.Root()), (QStringList{QStringLiteral("PAGE_A"), QStringLiteral("PAGE_B")}));
    QVERIFY(Child(xml.Root(), QStringLiteral("PAGE_B"))->Elements().empty());
    // The check above used up one number, so the count starts over for the history's own records.
    card.n = 0;

    card.reverse = std::make_unique<TPageBC>();
    TPageBC *reverse = card.reverse.get();
    // These values differ from the face's, for example a margin of 7 against 3, so face data
    // written to the wrong side would show up.
    reverse->Background().Margins = 7;
    reverse->Background().Frame = true;
    reverse->Background().FrameWidth = 3;
    reverse->Background().Color1 = 0x123456;
    CreateNewProject(*reverse, card.geometry);
    card.infoB.LogoType = 3;
    auto *layer = reverse->Layers().Create<TShapesRectangle>();
    layer->setTag(1901);
    layer->setLocation(QRectF(40, 50, 300, 200));

    THistoryManager history(card);
    history.NewRecord(asSideCreate, 0, 0);
    history.NewRecord(TActionSave(action), changed, 0);
    history.NewRecord(TActionSave(action), changed, 0);
    // Three records exist here. Two undos lead to step 1 and the redo to step 2, so records are
    // applied in both directions.
    history.Undo();
    history.Undo();
    history.Redo();
    QCOMPARE(history.CurrentStep(), 2);

    // Compares addresses: the page must be the same object, not an equal one rebuilt from a
    // record. The layer is checked in the same way below.
    QCOMPARE(card.reverse.get(), reverse);
    QVERIFY(!card.restoredBackgrounds.contains(1));
    QCOMPARE(reverse->Background().Margins, 7);
    QVERIFY(reverse->Background().Frame);
    QCOMPARE(reverse->Background().FrameWidth, 3);
    QCOMPARE(reverse->Background().Color1, TColor(0x123456));
    QCOMPARE(card.infoB.LogoType, 3);
    QCOMPARE(reverse->Layers().Count(), 1);
    QCOMPARE(reverse->Layers().Items(0), layer);
    QCOMPARE(layer->Location(), QRectF(40, 50, 300, 200));
}

void TestHistoryManager::recordIsTheCardSchema()
{
    Card card;
    card.geometry.bleedMm = 2; // m = round(2 * 0.0393 * 600) = 47 pixels
    // The constructor sized the canvas before the bleed was set, so the page has to be set up
    // again.
    CreateNewProject(card.face, card.geometry);
    const QSize canvas = card.face.CanvasSize();
    // 90 mm gives 90 * 0.0393 * 600 = 2122 pixels and 50 mm gives 1179. The bleed of 47 is added
    // on both sides, hence 94 each way, for 2216 x 1273 in total.
    QCOMPARE(canvas, QSize(2122 + 94, 1179 + 94));
    card.infoA.LogoType = 2;
    card.face.setTxtEnable(CardIds::kSlogan, false);

    auto *contact = card.face.Layers().Create<TTextLayer>();
    contact->setTag(CardIds::kCompany);
    contact->setOriginalText(QStringLiteral("ООО «Ромашка»"));
    contact->RepaintText();
    TTextLayer *text = card.AddText(21, QStringLiteral("Свободный"), QPointF(47 + 708, 47 + 394));
    QTemporaryDir dir;
    auto *picture = card.face.Layers().Create<TPicturesLayer>();
    picture->setTag(301);
    picture->Image = SolidPicture(dir, qRgb(0, 128, 0));
    picture->setLocation(QRectF(100, 100, 200, 100));
    auto *grid = card.face.Layers().Create<TldGridLayer>();
    grid->setTag(CardIds::kGrid);
    Q_UNUSED(text);

    // Called on the card directly, without a manager, because only the text of a single record
    // matters here.
    const QString record = card.WriteRecord({asLayerChange, 21, 0});
    TSimploXML xml;
    QVERIFY(xml.LoadFromString(record));
    QCOMPARE(xml.Root()->Name, QStringLiteral("HistoryRec"));
    const TElementDocXML *pageA = Child(xml.Root(), QStringLiteral("PAGE_A"));
    const TElementDocXML *pageB = Child(xml.Root(), QStringLiteral("PAGE_B"));
    QVERIFY(pageA);
    QVERIFY(pageB);
    QVERIFY(pageB->Elements().empty());
    // Layers are stored under element names made of digits. Standard XML does not allow a name to
    // start with a digit, so such a record has to be read with TSimploXML and not with a strict
    // parser.
    QCOMPARE(ChildNames(pageA),
             (QStringList{QStringLiteral("ActionInf"), QStringLiteral("Project"), QStringLiteral("Back"),
                          QStringLiteral("PageTxtEnable"), QStringLiteral("10"), QStringLiteral("21"),
                          QStringLiteral("301"), QStringLiteral("700")}));
    const TElementDocXML *info = Child(pageA, QStringLiteral("ActionInf"));
    QCOMPARE(ChildText(info, QStringLiteral("Action")), QStringLiteral("1"));
    QCOMPARE(ChildText(info, QStringLiteral("Changed")), QStringLiteral("21"));
    QCOMPARE(ChildText(info, QStringLiteral("Page")), QStringLiteral("0"));
    const TElementDocXML *project = Child(pageA, QStringLiteral("Project"));
    QCOMPARE(ChildText(project, QStringLiteral("Width")), QStringLiteral("90"));
    QCOMPARE(ChildText(project, QStringLiteral("Height")), QStringLiteral("50"));
    QCOMPARE(ChildText(project, QStringLiteral("LogoType")), QStringLiteral("2"));
    const TElementDocXML *back = Child(pageA, QStringLiteral("Back"));
    // The bleed in millimetres, as set in the geometry above.
    QCOMPARE(ChildText(back, QStringLiteral("BackObrez")), QStringLiteral("2"));
    QCOMPARE(ChildText(back, QStringLiteral("Kind")), QStringLiteral("Solid"));
    for (const char16_t *absent : {u"Ver", u"BCkind", u"Width"})
        QVERIFY(!Child(back, QString::fromUtf16(absent)));
    QVERIFY(!Child(pageA, QStringLiteral("Data")));
    QCOMPARE(ChildText(Child(pageA, QStringLiteral("PageTxtEnable")), QStringLiteral("11")),
             QStringLiteral("0"));

    const TElementDocXML *company = Child(pageA, QStringLiteral("10"));
    // LayID has to come first among a layer's children. For the company text it differs from the
    // element name, 100 under element 10, whereas the grid has 700 for both.
    QCOMPARE(company->Elements().front()->Name, QStringLiteral("LayID"));
    QCOMPARE(ChildText(company, QStringLiteral("LayID")), QStringLiteral("100"));
    QCOMPARE(ChildText(company, QStringLiteral("Text")), QStringLiteral("ООО «Ромашка»"));
    // A third of the trimmed width and height from the trimmed area's edge.
    const TElementDocXML *free = Child(pageA, QStringLiteral("21"));
    // Positions are stored on a scale of 300 across the trimmed size, with the bleed taken off
    // first: 755 - 47 = 708, and 708 / 2122 * 300 is about 100.09. QCOMPARE on doubles allows only
    // a tiny relative error, so the record must keep many digits.
    QCOMPARE(ChildText(free, QStringLiteral("PosX")).toDouble(), 708.0 / 2122 * 300);
    QCOMPARE(ChildText(free, QStringLiteral("PosY")).toDouble(), 394.0 / 1179 * 300);
    const TElementDocXML *photo = Child(pageA, QStringLiteral("301"));
    QCOMPARE(ChildText(photo, QStringLiteral("Image")), picture->Image);
    QVERIFY(!Child(photo, QStringLiteral("ImageLayer")));
    QCOMPARE(ChildText(Child(pageA, QStringLiteral("700")), QStringLiteral("LayID")), QStringLiteral("700"));
}

void TestHistoryManager::nudgeByOnePixelIsUndoneExactly()
{
    Card card;
    THistoryManager history(card);
    auto *rect = card.face.Layers().Create<TShapesRectangle>();
    rect->setTag(901);
    rect->setLocation(QRectF(301, 203, 400, 250));
    history.NewRecord(asLayerCreate, 901, 0);
    // One pixel of the width is only 300 / 2122, about 0.14, on the scale checked in the schema
    // test. Rounding stored positions to whole units would lose this move.
    rect->setLocation(QRectF(302, 203, 400, 250));
    history.NewRecord(asLayerChange, 901, 0);
    history.Undo();
    QCOMPARE(card.face.Layers().FindByTag(901)->Location(), QRectF(301, 203, 400, 250));
    history.Redo();
    QCOMPARE(card.face.Layers().FindByTag(901)->Location(), QRectF(302, 203, 400, 250));
}

void TestHistoryManager::undoDeleteBringsEveryKindBack()
{
    Card card;
    THistoryManager history(card);
    // Must stay in scope until the end: the picture layer refers to a file in this directory, and
    // its bitmap is checked again after the undos.
    QTemporaryDir dir;
    auto *line = card.face.Layers().Create<TShapesLine>();
    line->setTag(801);
    line->setLocation(QRectF(0, 0, 300, 300));
    line->setOutlineColor(0xFFFF0000);
    auto *oval = card.face.Layers().Create<TShapesOval>();
    oval->setTag(501);
    oval->setLocation(QRectF(400, 100, 300, 200));
    oval->setFillColor(0xFF0000FF);
    auto *picture = card.face.Layers().Create<TPicturesLayer>();
    picture->setTag(301);
    picture->Image = SolidPicture(dir, qRgb(0, 128, 0));
    picture->setLocation(QRectF(800, 100, 400, 200));
    TPictureSources sources;
    QVERIFY(picture->RebuildBitmap(sources));
    auto *company = card.face.Layers().Create<TTextLayer>();
    company->setTag(CardIds::kCompany);
    company->setOriginalText(QStringLiteral("Фирма"));
    company->RepaintText();
    history.NewRecord(asSideCreate, 0, 0);

    // Each removal gets its own record, so with the starting state there are five. The original
    // layer pointers are not used after this loop.
    for (int id : {801, 501, 301, int(CardIds::kCompany)}) {
        card.face.Layers().Remove(card.face.Layers().FindByTag(id));
        history.NewRecord(asLayerDelete, id, 0);
    }
    QCOMPARE(card.face.Layers().Count(), 0);
    // Four undos lead from step 5 to step 1 and bring the layers back in reverse order, the
    // company text first and the line last. The line must still end up at index 0, so a restored
    // layer cannot simply be appended.
    for (int i = 0; i < 4; ++i)
        history.Undo();
    QCOMPARE(card.face.Layers().Count(), 4);
    auto *line2 = dynamic_cast<TShapesLine *>(card.face.Layers().FindByTag(801));
    QVERIFY(line2);
    QCOMPARE(line2->OutlineColor(), 0xFFFF0000u);
    QCOMPARE(line2->Location(), QRectF(0, 0, 300, 300));
    auto *oval2 = dynamic_cast<TShapesOval *>(card.face.Layers().FindByTag(501));
    QVERIFY(oval2);
    QCOMPARE(oval2->FillColor(), 0xFF0000FFu);
    auto *picture2 = dynamic_cast<TPicturesLayer *>(card.face.Layers().FindByTag(301));
    QVERIFY(picture2);
    QVERIFY(!picture2->Bitmap().isNull());
    // A bitmap that is merely not null could still be blank, so the colour is checked too. PNG is
    // lossless and the centre lies away from any edge blending, so the match can be exact.
    QCOMPARE(picture2->Bitmap().pixel(picture2->Bitmap().width() / 2, picture2->Bitmap().height() / 2),
             qRgb(0, 128, 0));
    auto *company2 = dynamic_cast<TTextLayer *>(card.face.Layers().FindByTag(CardIds::kCompany));
    QVERIFY(company2);
    QCOMPARE(company2->OriginalText(), QStringLiteral("Фирма"));
    // Stacking as before the deletions.
    QCOMPARE(card.face.Layers().IndexOf(line2), 0);
    QCOMPARE(card.face.Layers().IndexOf(company2), 3);
}

void TestHistoryManager::undoBackgroundPart_data()
{
    QTest::addColumn<int>("part");
    QTest::newRow("whole background") << 0;
    QTest::newRow("frame") << 1;
    QTest::newRow("margin") << 2;
}

void TestHistoryManager::undoBackgroundPart()
{
    QFETCH(int, part);
    Card card;
    THistoryManager history(card);
    // The background panel sets the side's record and its background alike.
    TBCBackground &bg = card.face.Background();
    TCardInfo &info = card.infoA;
    bg.FillMode = bgSolid;
    bg.Color = info.BGColor1 = 0x0000FF; // red, 0x00BBGGRR
    SetVisaBack(card.face, info, card.geometry);
    history.NewRecord(asSideCreate, 0, 0);

    switch (part) {
    case 0:
        bg.FillMode = bgTwoColors;
        info.BGType = bgTwoColors;
        // The background keeps the solid colour in Color and the pair in Color1 and Color2, while
        // the info uses BGColor1 for both the solid colour and the first of the pair. In this byte
        // order the pair is blue and green.
        bg.Color1 = info.BGColor1 = 0xFF0000;
        bg.Color2 = info.BGColor2 = 0x00FF00;
        break;
    case 1:
        bg.Frame = info.UseFrame = true;
        bg.FrameWidth = info.FrameSize = 3;
        bg.FrameColor = info.FrameColor = 0x000000;
        break;
    default:
        // The margin is held in three places, in the background, the info and the geometry, and a
        // change has to set them together.
        bg.Margins = 8;
        info.Borders = 8;
        card.geometry.marginMm = 8;
        break;
    }
    // Paints the changed look, so that the pixel checks below see the result of the undo and not a
    // canvas that was red all along.
    SetVisaBack(card.face, info, card.geometry);
    history.NewRecord(asSideChange, part, 0);
    history.Undo();

    // One call, for the face only. The checks that follow run for every part, so undoing one part
    // must also leave the others at their starting values.
    QCOMPARE(card.restoredBackgrounds, QList<int>{0});
    QCOMPARE(bg.FillMode, bgSolid);
    QCOMPARE(info.BGType, int(bgSolid));
    QCOMPARE(bg.Frame, false);
    QCOMPARE(info.UseFrame, false);
    QCOMPARE(bg.Margins, 3);
    QCOMPARE(card.geometry.marginMm, 3.0);
    // The canvas is repainted red, also at the edge where the frame was.
    QCOMPARE(card.face.Canvas().pixel(1000, 500), qRgb(255, 0, 0));
    QCOMPARE(card.face.Canvas().pixel(2, 2), qRgb(255, 0, 0));
}

void TestHistoryManager::loadFullKeepsTheGridAndStacking()
{
    Card card;
    THistoryManager history(card);
    auto *grid = card.face.Layers().Create<TldGridLayer>();
    grid->setTag(CardIds::kGrid);
    auto *rect = card.face.Layers().Create<TShapesRectangle>();
    rect->setTag(901);
    rect->setLocation(QRectF(10, 10, 100, 100));
    card.AddText(21, QStringLiteral("Над"), QPointF(20, 20));
    // Moves the rectangle from index 1 to 2, which turns grid, rectangle, text into grid, text,
    // rectangle. Stacking now differs from the order of creation, so a reload that ignored it
    // would fail.
    card.face.Layers().Move(card.face.Layers().IndexOf(rect), 2); // the rectangle above the text
    history.NewRecord(asSideCreate, 0, 0);

    card.face.Layers().Remove(card.face.Layers().FindByTag(21));
    history.NewRecord(asLayerDelete, 21, 0);
    // Argument 0 brings back the first record, the one CurrentStep() would call 1, in which text
    // 21 still exists.
    history.LoadFull(0);
    QCOMPARE(card.face.Layers().Count(), 3);
    // The grid must be the same object as before. The other two are compared by tag, since loading
    // may build them anew.
    QCOMPARE(card.face.Layers().Items(0), grid);
    QCOMPARE(card.face.Layers().Items(1)->Tag(), 21);
    QCOMPARE(card.face.Layers().Items(2)->Tag(), 901);
}

// Creates the application object that painting text with fonts relies on, then runs the slots. The
// moc include has to follow because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestHistoryManager)
#include "test_historymanager.moc"
