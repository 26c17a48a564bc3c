// SPDX-License-Identifier: GPL-3.0-or-later
// The margin through the editor: texts re-aligned to it, one record, and undo bringing both back.
#include "editing/cardeditor.h"

#include "card/bcbackground.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/textlayer.h"

#include <QSignalSpy>
#include <QTest>

using namespace vellumo;

// Checks that a new margin set through the editor moves the aligned texts of a side, stays on that
// side and can be undone. Before a test runs, init builds a card with a reverse and an editor on
// top of it. The tests then place texts with addText, call ChangeMargin with the function that
// margin returns, and compare pixel positions, the card's records and the history. Expected
// positions come from 600 pixels per inch, so 3 mm gives 3 / 25.4 * 600 = 70.87, rounded to 71.
class TestCardEditorBackground : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void marginAlignsTexts_data();
    void marginAlignsTexts();
    void reverseUsesItsOwnMargin();
    void oneRecordAndUndo();
    void alignDoesNotRecord();

private:
    // A text of the page with an alignment, 300 pixels from the left.
    TTextLayer *addText(int page, int tag, TTextAlign align);
    // ChangeMargin takes a function that edits the records, not a number. The returned function
    // captures mm by value, so it stays valid after this call ends.
    static std::function<void(TCardInfo &, TBCBackground &)> margin(int mm)
    {
        // Both records get the same value, because the tests later read the margin from Borders as
        // well as from Margins.
        return [mm](TCardInfo &card, TBCBackground &background) { card.Borders = background.Margins = mm; };
    }

    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorBackground::init()
{
    mDoc = new TCardDocument;
    mDoc->CreateReverse();
    mEditor = new TCardEditor(*mDoc);
    // The history starts after the reverse exists, so the setup is not among the steps a test
    // counts or undoes.
    mEditor->NewHistory();
}

void TestCardEditorBackground::cleanup()
{
    // The editor was built on a reference to the document, so it goes first and the document
    // outlives it.
    delete mEditor;
    delete mDoc;
}

TTextLayer *TestCardEditorBackground::addText(int page, int tag, TTextAlign align)
{
    // Page 1 selects the reverse and another number the face. Tags on the reverse are the face
    // tags plus 1000, as in 21 and 1021.
    TTextLayer *text = CreateTextXY(*mDoc->Side(page == 1), 300, tag, QStringLiteral("Текст"), 200);
    text->setPageTextAlign(align);
    return text;
}

void TestCardEditorBackground::marginAlignsTexts_data()
{
    // Column names and types must match the QFETCH lines of the test exactly, which is why the
    // alignment travels as an int and is cast back there.
    QTest::addColumn<int>("bleedMm");
    QTest::addColumn<int>("marginMm");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("marginPixels"); // round((margin + bleed) / 25.4 * 600)

    QTest::newRow("left, 3 mm, no bleed") << 0 << 3 << int(taLeft) << 71;
    QTest::newRow("left, 50 mm, no bleed") << 0 << 50 << int(taLeft) << 1181;
    QTest::newRow("left, 0 mm") << 0 << 0 << int(taLeft) << 0;
    // Bleed adds to the margin: (3 + 2) / 25.4 * 600 = 118.1, so the text starts at 118 and not at
    // 71.
    QTest::newRow("left, 3 mm and 2 mm bleed") << 2 << 3 << int(taLeft) << 118;
    QTest::newRow("right, 3 mm") << 0 << 3 << int(taRight) << 71;
    QTest::newRow("right, 10 mm") << 0 << 10 << int(taRight) << 236;
    QTest::newRow("centred") << 0 << 10 << int(taCenter) << 236;
    // A text without alignment must stay at 300, while the margin of the page still becomes 236
    // pixels.
    QTest::newRow("free") << 0 << 10 << int(taNone) << 236;
}

void TestCardEditorBackground::marginAlignsTexts()
{
    QFETCH(int, bleedMm);
    QFETCH(int, marginMm);
    QFETCH(int, align);
    QFETCH(int, marginPixels);
    CardGeometry geometry = mDoc->Geometry();
    geometry.bleedMm = bleedMm;
    mDoc->setGeometry(geometry);
    TTextLayer *text = addText(0, 21, TTextAlign(align));
    const int canvasWidth = mDoc->Imaga().CanvasSize().width();
    // The width is the same in the row with bleed, so the right and centred expectations need no
    // bleed term of their own.
    QCOMPARE(canvasWidth, 2122);
    const int textWidth = text->Bitmap().width();
    QVERIFY(textWidth > 0);
    // The margin acts horizontally only, so the top is kept to prove that it did not move.
    const double top = text->Location().top();

    mEditor->ChangeMargin(0, margin(marginMm));

    double expected = 300;
    switch (TTextAlign(align)) {
    case taLeft:
        expected = marginPixels;
        break;
    case taRight:
        // The right edge of the text rests on the margin. With a text 400 pixels wide and a margin
        // of 71, the left edge is 2122 - 71 - 400 = 1651.
        expected = canvasWidth - marginPixels - textWidth;
        break;
    case taCenter:
        // Centring ignores the margin and lands on a whole pixel. In the default rounding mode a
        // half goes to the even number: a width of 401 gives 860.5 and so 860.
        expected = std::nearbyint((canvasWidth - textWidth) / 2.0);
        break;
    case taNone:
        break;
    }
    QCOMPARE(text->Location().left(), expected);
    QCOMPARE(text->Location().top(), top);
    QCOMPARE(mDoc->CardA().Borders, double(marginMm));
    QCOMPARE(mDoc->Imaga().Background().Margins, marginMm);
    QCOMPARE(mDoc->Geometry().safeMarginPixels, marginPixels);
}

void TestCardEditorBackground::reverseUsesItsOwnMargin()
{
    TTextLayer *face = addText(0, 21, taLeft);
    TTextLayer *back = addText(1, 1021, taLeft);
    const QRectF faceBefore = face->Location();
    mEditor->ChangeMargin(1, margin(10));
    QCOMPARE(back->Location().left(), 236.0);
    QCOMPARE(face->Location(), faceBefore);
    QCOMPARE(mDoc->CardB().Borders, 10.0);
    // The face was never given a margin here, so 3.0 is the value a new card starts with.
    QCOMPARE(mDoc->CardA().Borders, 3.0);
}

void TestCardEditorBackground::oneRecordAndUndo()
{
    TTextLayer *left = addText(0, 21, taLeft);
    TTextLayer *right = addText(0, 22, taRight);
    mEditor->ChangeMargin(0, margin(3));
    // The first change only puts the texts at a known margin. A fresh history makes that state the
    // one Undo returns to.
    mEditor->NewHistory();
    const QRectF leftBefore = left->Location();
    const QRectF rightBefore = right->Location();
    QCOMPARE(leftBefore.left(), 71.0);

    QSignalSpy deselect(mEditor, &TCardEditor::deselectRequested);
    const int steps = mEditor->History().StepCount();
    mEditor->ChangeMargin(0, margin(20));
    // Two texts move and the margin changes, yet the history grows by a single step of the side.
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asSideChange);
    QCOMPARE(mEditor->History().Changed(), 2);
    // At least one signal is required, and more are accepted.
    QVERIFY(deselect.count() >= 1);
    QCOMPARE(left->Location().left(), 472.0); // round(20 / 25.4 * 600)

    mEditor->Undo();
    // The texts are looked up by tag again, so nothing here relies on the old layer pointers after
    // Undo.
    TTextLayer *leftAfter = dynamic_cast<TTextLayer *>(mDoc->Imaga().Layers().FindByTag(21));
    TTextLayer *rightAfter = dynamic_cast<TTextLayer *>(mDoc->Imaga().Layers().FindByTag(22));
    QVERIFY(leftAfter && rightAfter);
    QCOMPARE(mDoc->CardA().Borders, 3.0);
    QCOMPARE(leftAfter->Location().left(), leftBefore.left());
    QCOMPARE(rightAfter->Location().left(), rightBefore.left());
    QCOMPARE(mDoc->Geometry().safeMarginPixels, 71);

    mEditor->Redo();
    QCOMPARE(mDoc->CardA().Borders, 20.0);
    QCOMPARE(mDoc->Imaga().Layers().FindByTag(21)->Location().left(), 472.0);
}

void TestCardEditorBackground::alignDoesNotRecord()
{
    TTextLayer *text = addText(0, 21, taLeft);
    const int steps = mEditor->History().StepCount();
    // The margin is still the 3 mm of a new card, hence 71. Called directly, the alignment moves
    // the text without a step, so a caller that wants it undoable must record it.
    mEditor->AlignTextsToMargin(0);
    QCOMPARE(text->Location().left(), 71.0);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

QTEST_MAIN(TestCardEditorBackground)
#include "test_cardeditor_background.moc"
