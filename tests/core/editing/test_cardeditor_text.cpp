// SPDX-License-Identifier: GPL-3.0-or-later
// The text page's writes through the editor: every property, the size range, turning about the centre,
// contact-field texts, pinned texts, one record per change or gesture, and the memo's stretch rule.
#include "editing/cardeditor.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/bcbackground.h"
#include "card/fixedposition.h"
#include "card/cardinfo.h"
#include "card/gradient.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "base/programfolders.h"
#include "persist/cardwriter.h"
#include "persist/projectio.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vellumo;

namespace {

// Half of 2122 x 1179 pixels, which is what 90 x 50 mm comes to with round(mm x 0.0393 x 600).
const QPointF kCentre(1061, 589.5);

} // namespace

// Checks how text properties written through the editor reach the layer, the history and the
// change signal, and how pinned, contact and reverse-side texts are placed afterwards. Most tests
// get a text from addText(), read its properties into a struct, change a few values and hand the
// whole struct back to ApplyTextProperties. Its return value tells whether anything changed, and
// its last argument whether a step is recorded. The document and editor are shared through members
// that Qt Test renews around each test and data row. After Undo or Redo the layer is looked up by
// tag again, not through the earlier pointer.
class TestCardEditorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writesEveryProperty();
    void sizeRange_data();
    void sizeRange();
    void turningKeepsTheCentre_data();
    void turningKeepsTheCentre();
    void unchangedRecordsNothing();
    void withoutRecordNothingIsRecorded();
    void gestureGivesOneRecord();
    void undoAndRedo();
    void contactTextTakesItsField();
    void pinnedTextStaysInPlace_data();
    void pinnedTextStaysInPlace();
    void sizeForStretch_data();
    void sizeForStretch();
    void shownContactTextIsVisibleAndFree_data();
    void shownContactTextIsVisibleAndFree();
    void reverseTextsUseTheReverseMargin_data();
    void reverseTextsUseTheReverseMargin();
    void textureScaleIsKept_data();
    void textureScaleIsKept();

private:
    TTextLayer *addText();

    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

// Qt Test calls this before each test function and each data row, so no layers, steps or margins
// carry over from one row to the next.
void TestCardEditorText::init()
{
    mDoc = new TCardDocument;
    mEditor = new TCardEditor(*mDoc);
    // Starts the history from the untouched document, before any text is added.
    mEditor->NewHistory();
}

// Runs after a failed test too. The editor was built on a reference to the document, so it is
// deleted first.
void TestCardEditorText::cleanup()
{
    delete mEditor;
    delete mDoc;
}

// Adds a two-line text of height 40 to the face and returns it, or null if the new layer isn't a
// text, which callers must check. The changes made here are recorded, so callers take their step
// count after this call.
TTextLayer *TestCardEditorText::addText()
{
    auto *text = dynamic_cast<TTextLayer *>(mEditor->AddText(0, kCentre).layer);
    if (text) {
        // Starting from the layer's own values means that just the text and height set below
        // differ.
        TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
        p.text = QStringLiteral("First line\nSecond");
        p.fontHeight = 40;
        mEditor->ApplyTextProperties(text, p, true);
    }
    return text;
}

void TestCardEditorText::writesEveryProperty()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    // The count and the spy both start after addText(), so they cover the single
    // ApplyTextProperties call that follows.
    const int steps = mEditor->History().StepCount();
    QSignalSpy changes(mEditor, &TCardEditor::changed);

    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    p.text = QStringLiteral("Hello\nworld");
    p.fontHeight = 55;
    p.bold = true;
    p.italic = true;
    p.hAlign = tahRight;
    p.spaceReplaces = true;
    p.shadow = true;
    p.contour = 4;
    p.contourColor = 0xFF112233;
    p.opacity = 128;
    // Gradient is the active fill, yet the solid colour and the texture scale are set as well. The
    // checks below expect them to be stored although that fill isn't in use.
    p.fillMode = tfmGradient;
    p.fillSolid = 0xFF00FF00;
    p.gradientColor1 = 0xFFFF0000;
    p.gradientColor2 = 0xFF0000FF;
    p.textureScale = 33;
    QVERIFY(mEditor->ApplyTextProperties(text, p, true));

    const TGR32_Text &t = text->Text();
    QCOMPARE(text->OriginalText(), QStringLiteral("Hello\nworld"));
    QCOMPARE(t.FontHeight(), 55.0);
    QCOMPARE(t.FontStyle(), TFontStyles(fsBold | fsItalic));
    QCOMPARE(t.CoreHAlign(), tahRight);
    QVERIFY(text->SpaceReplaces());
    QVERIFY(t.ShadowEnable());
    // The struct has one contour number where the text has a switch and a length: 4 turns the
    // switch on and sets the length.
    QVERIFY(t.ContureEnable());
    QCOMPARE(t.ContureLength(), 4.0);
    QCOMPARE(t.ContureColor(), 0xFF112233u);
    QCOMPARE(text->MasterAlpha(), 128);
    QCOMPARE(t.FillMode(), tfmGradient);
    QCOMPARE(t.FillSolid(), 0xFF00FF00u);
    QCOMPARE(t.FillGradient().Color1(), 0xFFFF0000u);
    QCOMPARE(t.FillGradient().Color2(), 0xFF0000FFu);
    QCOMPARE(t.TextureScale(), 33);
    // Rendered again: one bitmap pixel per canvas pixel.
    QCOMPARE(text->Location().width(), double(text->Bitmap().width()));

    // Fifteen properties changed in one call still give one step and one signal, both naming the
    // layer by its tag.
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asLayerChange);
    QCOMPARE(mEditor->History().Changed(), text->Tag());
    QCOMPARE(changes.count(), 1);
    const auto change = changes.first().at(0).value<TCardChange>();
    QCOMPARE(change.what, TCardChange::What::LayerProperties);
    QCOMPARE(change.tag, text->Tag());

    // A contour of 0 switches it off and keeps its length.
    p.contour = 0;
    // Keeping the length lets the contour be switched on again as it was. The switch going off
    // counts as a change, hence the true result.
    QVERIFY(mEditor->ApplyTextProperties(text, p, true));
    QVERIFY(!text->Text().ContureEnable());
    QCOMPARE(text->Text().ContureLength(), 4.0);
}

// The height is limited to 8 to 400, both ends included. A value outside moves to the nearer end
// and isn't refused.
void TestCardEditorText::sizeRange_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<double>("height");

    QTest::newRow("401 gives 400") << 401 << 400.0;
    QTest::newRow("5 gives 8") << 5 << 8.0;
    QTest::newRow("7 gives 8") << 7 << 8.0;
    QTest::newRow("8 stays") << 8 << 8.0;
    QTest::newRow("400 stays") << 400 << 400.0;
}

void TestCardEditorText::sizeRange()
{
    QFETCH(int, asked);
    QFETCH(double, height);
    TTextLayer *text = addText();
    QVERIFY(text);
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    p.fontHeight = asked;
    mEditor->ApplyTextProperties(text, p, true);
    QCOMPARE(text->Text().FontHeight(), height);
}

// The last row applies its angles to the same text one after another and ends at 0, so a small
// shift at each turn would add up and show.
void TestCardEditorText::turningKeepsTheCentre_data()
{
    QTest::addColumn<QList<int>>("angles");

    QTest::newRow("30 degrees") << QList<int>{30};
    QTest::newRow("90 degrees") << QList<int>{90};
    QTest::newRow("-90 degrees") << QList<int>{-90};
    QTest::newRow("180 degrees") << QList<int>{180};
    QTest::newRow("a bar dragged in steps") << QList<int>{5, 10, 15, 20, 45, 60, -120, 0};
}

void TestCardEditorText::turningKeepsTheCentre()
{
    QFETCH(QList<int>, angles);
    TTextLayer *text = addText();
    QVERIFY(text);
    const QRectF before = text->Location();
    // Worked out once from the unturned text and used for each angle. Comparing with the step
    // before instead would let a slow drift pass.
    const QPointF centre(before.left() + text->Bitmap().width() / 2.0,
                         before.top() + text->Bitmap().height() / 2.0);
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    for (int angle : angles) {
        p.angle = angle;
        QVERIFY(mEditor->ApplyTextProperties(text, p, true));
        QCOMPARE(text->Text().CoreAngle(), double(angle));
        // The bitmap changes size with the angle, so the top left corner has to move for the
        // centre to stay.
        const QPointF now = text->Location().center();
        QVERIFY2(std::abs(now.x() - centre.x()) < 1e-6 && std::abs(now.y() - centre.y()) < 1e-6,
                 qPrintable(QStringLiteral("centre (%1, %2), expected (%3, %4)")
                                .arg(now.x())
                                .arg(now.y())
                                .arg(centre.x())
                                .arg(centre.y())));
        // The location must take on the new bitmap's size, or the text would be drawn stretched.
        QCOMPARE(text->Location().size(), QSizeF(text->Bitmap().size()));
    }
    // A quarter turn swaps width and height. Two pixels of difference are allowed, as the turned
    // text is drawn anew and needn't match exactly.
    if (angles == QList<int>{90}) {
        // Standing up: the bitmap is about as wide as the lying text was high.
        QVERIFY(std::abs(text->Bitmap().width() - before.height()) <= 2);
        QVERIFY(std::abs(text->Bitmap().height() - before.width()) <= 2);
    }
}

void TestCardEditorText::unchangedRecordsNothing()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    const int steps = mEditor->History().StepCount();
    QSignalSpy changes(mEditor, &TCardEditor::changed);
    // Handing back what was just read has to give false, no step and no signal, so a page may
    // write its values back without filling the history.
    QVERIFY(!mEditor->ApplyTextProperties(text, TCardEditor::TextPropertiesOf(*text), true));
    QCOMPARE(mEditor->History().StepCount(), steps);
    QCOMPARE(changes.count(), 0);
}

void TestCardEditorText::withoutRecordNothingIsRecorded()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    const int steps = mEditor->History().StepCount();
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    p.angle = 12;
    // The result is still true because the text did change. Leaving out the record affects the
    // history alone.
    QVERIFY(mEditor->ApplyTextProperties(text, p, false));
    QCOMPARE(text->Text().CoreAngle(), 12.0);
    QCOMPARE(mEditor->History().StepCount(), steps);
}

// Changes made while a Gesture object lives are held back from the history and recorded as one
// step when it is destroyed. The inner braces set the moment of that destruction.
void TestCardEditorText::gestureGivesOneRecord()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    const int steps = mEditor->History().StepCount();
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    {
        TCardEditor::Gesture gesture(*mEditor);
        for (int opacity : {240, 200, 150, 100}) {
            p.opacity = opacity;
            mEditor->ApplyTextProperties(text, p, true);
        }
        // Still the old count, although each of the four calls asked for a record.
        QCOMPARE(mEditor->History().StepCount(), steps);
    }
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(text->MasterAlpha(), 100);
    mEditor->Undo();
    // 21 is the tag of the text that addText() puts into a fresh document.
    auto *restored = dynamic_cast<TTextLayer *>(mDoc->Imaga().Layers().FindByTag(21));
    QVERIFY(restored);
    // Undo goes back to the opacity from before the gesture, 255, and not to 150, the value before
    // the last call.
    QCOMPARE(restored->MasterAlpha(), 255);
}

void TestCardEditorText::undoAndRedo()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    const TCardEditor::TTextProperties before = TCardEditor::TextPropertiesOf(*text);
    TCardEditor::TTextProperties p = before;
    p.fontHeight = 72;
    p.angle = -45;
    p.fillMode = tfmSolid;
    p.fillSolid = 0xFF3366CC;
    p.italic = true;
    QVERIFY(mEditor->ApplyTextProperties(text, p, true));
    // Read back from the layer and not copied from p, so that Redo is compared with what the
    // editor really stored.
    const TCardEditor::TTextProperties after = TCardEditor::TextPropertiesOf(*text);
    const QRectF location = text->Location();

    mEditor->Undo();
    auto *undone = dynamic_cast<TTextLayer *>(mDoc->Imaga().Layers().FindByTag(21));
    QVERIFY(undone);
    QCOMPARE(TCardEditor::TextPropertiesOf(*undone), before);
    mEditor->Redo();
    auto *redone = dynamic_cast<TTextLayer *>(mDoc->Imaga().Layers().FindByTag(21));
    QVERIFY(redone);
    QCOMPARE(TCardEditor::TextPropertiesOf(*redone), after);
    // The properties hold no position, so it is checked separately. The centre is used, with half
    // a pixel allowed for the redrawn text.
    QVERIFY(std::abs(redone->Location().center().x() - location.center().x()) < 0.5);
    QVERIFY(std::abs(redone->Location().center().y() - location.center().y()) < 0.5);
}

void TestCardEditorText::contactTextTakesItsField()
{
    // Created straight on the page, so it doesn't pass through the editor as the texts of
    // addText() do.
    TTextLayer *contact = CreateTextXY(mDoc->Imaga(), 100, 15, QStringLiteral("Old name"), 100);
    mDoc->CardA().text_FIO = QStringLiteral("Ivan Petrov");
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*contact);
    // A contact text shows the value of its card field, so this string must be dropped while the
    // bold style in the same call is kept.
    p.text = QStringLiteral("typed into a hidden memo");
    p.bold = true;
    QVERIFY(mEditor->ApplyTextProperties(contact, p, true));
    QCOMPARE(contact->OriginalText(), QStringLiteral("Ivan Petrov"));
    QVERIFY(contact->Text().FontStyle().testFlag(fsBold));
}

void TestCardEditorText::pinnedTextStaysInPlace_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("centred") << int(taCenter);
    QTest::newRow("left") << int(taLeft);
    QTest::newRow("right") << int(taRight);
}

void TestCardEditorText::pinnedTextStaysInPlace()
{
    QFETCH(int, align);
    TTextLayer *text = addText();
    QVERIFY(text);
    mEditor->SetFixedPosition(text, FixedPositionOfTextAlign(TTextAlign(align)));
    // Taken after pinning, because the pin may move the text. From here on the top must not
    // change.
    const double top = text->Location().top();
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    // Going from 40 to 90 changes the bitmap's width, so a pinned text has to be placed again to
    // keep its edge or centre.
    p.fontHeight = 90;
    QVERIFY(mEditor->ApplyTextProperties(text, p, true));
    const double canvas = mDoc->Imaga().CanvasSize().width();
    const int margin = mDoc->Geometry().safeMarginPixels;
    const QRectF r = text->Location();
    QCOMPARE(r.top(), top);
    switch (align) {
    case taCenter:
        // On a 2122 pixel canvas, a text 600 pixels wide would start at (2122 - 600) / 2 = 761.
        QCOMPARE(r.left(), (canvas - r.width()) / 2);
        break;
    case taLeft:
        QCOMPARE(r.left(), double(margin));
        break;
    default:
        // The right edge is the fixed one here, so the left edge moves as the text gets wider.
        QCOMPARE(r.right(), canvas - margin);
        break;
    }
}

// The new size is size x location width / bitmap width, rounded and then limited. For example 11 x
// 150 / 100 = 16.5, halfway between two numbers, gives the even 16, and 300 x 200 / 100 = 600 is
// cut to 400. A width of zero on either side gives no result.
void TestCardEditorText::sizeForStretch_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("locationWidth");
    QTest::addColumn<int>("bitmapWidth");
    QTest::addColumn<int>("expected"); // -1: none

    QTest::newRow("twice as wide doubles") << 10 << 200.0 << 100 << 20;
    QTest::newRow("not stretched") << 36 << 100.0 << 100 << 36;
    QTest::newRow("one and a half") << 10 << 150.0 << 100 << 15;
    QTest::newRow("tie rounds to even") << 11 << 150.0 << 100 << 16;
    QTest::newRow("narrowed") << 40 << 50.0 << 100 << 20;
    QTest::newRow("capped at 400") << 300 << 200.0 << 100 << 400;
    QTest::newRow("no bitmap") << 10 << 200.0 << 0 << -1;
    QTest::newRow("no width") << 10 << 0.0 << 100 << -1;
}

void TestCardEditorText::sizeForStretch()
{
    QFETCH(int, size);
    QFETCH(double, locationWidth);
    QFETCH(int, bitmapWidth);
    QFETCH(int, expected);
    const std::optional<int> result = TCardEditor::TextSizeForStretch(size, locationWidth, bitmapWidth);
    // The -1 rows must return an empty optional, and the value is read just when there is one.
    QCOMPARE(result.has_value(), expected >= 0);
    if (result)
        QCOMPARE(*result, expected);
}

void TestCardEditorText::shownContactTextIsVisibleAndFree_data()
{
    QTest::addColumn<int>("tag");
    // The template has no text for the description or the further information.
    QTest::newRow("description") << int(CardIds::kContactFirst + 2);
    QTest::newRow("further information") << int(CardIds::kContactLast);
}

void TestCardEditorText::shownContactTextIsVisibleAndFree()
{
    QFETCH(int, tag);
    QVERIFY(LoadProjectFile(ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/1.prgi"), *mDoc)
                .ok);
    // Loading replaced the content of the document, so the history is started again from the
    // loaded card.
    mEditor->NewHistory();
    QVERIFY(mEditor->SetContactText(0, tag, QStringLiteral("Бухгалтерские услуги для малого бизнеса")));
    QVERIFY(mEditor->SetContactVisible(0, tag, true));
    // Fetched after both calls, as the template may have had no layer for this field before.
    TTextLayer *text = mEditor->ContactText(0, tag);
    QVERIFY(text && text->Visible());
    // With no text in the template to copy a look from, the text is expected in solid, opaque
    // black.
    QCOMPARE(text->Text().FillMode(), tfmSolid);
    QCOMPARE(text->Text().FillSolid(), 0xFF000000u);
    const int margin = mDoc->Geometry().safeMarginPixels;
    const QSize canvas = mDoc->Imaga().CanvasSize();
    const QRectF r = text->Location();
    // The area left after taking the safe margin off all four edges. The text has to lie wholly
    // inside it.
    QVERIFY(QRectF(margin, margin, canvas.width() - 2 * margin, canvas.height() - 2 * margin).contains(r));
    for (const auto &other : mDoc->Imaga().Layers()) {
        // Hidden layers may overlap the new text. Texts that merely touch at an edge pass too,
        // since intersects() needs a shared area. A failure prints the tag of the layer in the
        // way.
        if (other.get() != text && other->Visible())
            QVERIFY2(!other->Location().intersects(r), qPrintable(QString::number(other->Tag())));
    }
}

void TestCardEditorText::reverseTextsUseTheReverseMargin_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("pinned left") << "pin";
    QTest::newRow("font size step of a pinned text") << "size";
    QTest::newRow("aligned to the left margin") << "align";
    QTest::newRow("contact value of a pinned text") << "contact";
}

// Gives the two sides different margins and checks that work on the reverse uses its own. By the
// same formula the face's 3 mm would be 71 pixels, so a mix-up would show clearly in the left
// edge.
void TestCardEditorText::reverseTextsUseTheReverseMargin()
{
    QFETCH(QString, operation);
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty));
    // The face keeps 3 mm; the reverse has 10 mm: round(10 / 25.4 x 600) = 236 pixels.
    mEditor->ChangeMargin(1, [](TCardInfo &card, TBCBackground &) { card.Borders = 10; });
    QCOMPARE(mDoc->CardA().Borders, 3);
    const double margin = 236;
    TTextLayer *text = nullptr;
    if (operation == u"contact") {
        // The company text on the reverse has the face's tag plus 1000.
        text = mEditor->ContactText(1, CardIds::kCompany + 1000);
    } else {
        text = dynamic_cast<TTextLayer *>(mEditor->AddText(1, kCentre).layer);
    }
    QVERIFY(text);
    if (operation == u"align") {
        mEditor->Align(text, -1, 1);
        QCOMPARE(text->Location().left(), margin);
        // Aligning moves the text once without pinning it, so the pinned checks below don't apply
        // to this row.
        return;
    }
    mEditor->SetFixedPosition(text, TFixedPosition::Left);
    // Pinning must place the text at once. The later check then shows that a change of size or
    // value puts it back at the same margin.
    QCOMPARE(text->Location().left(), margin);
    if (operation == u"size") {
        TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
        // Even one step of font size redraws the text, and the pin has to be applied again with
        // the reverse's margin.
        p.fontHeight += 1;
        QVERIFY(mEditor->ApplyTextProperties(text, p, true));
    } else if (operation == u"contact") {
        QVERIFY(mEditor->SetContactText(1, CardIds::kCompany + 1000, QStringLiteral("ООО «Ёлкин и сыновья»")));
    }
    QCOMPARE(text->Location().left(), margin);
}

void TestCardEditorText::textureScaleIsKept_data()
{
    QTest::addColumn<QString>("through");
    QTest::newRow("undo and redo") << "history";
    QTest::newRow("saved and reopened") << "file";
}

void TestCardEditorText::textureScaleIsKept()
{
    QFETCH(QString, through);
    TTextLayer *text = addText();
    QVERIFY(text);
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    p.fillMode = tfmTexture;
    p.textureName = ProgramFolders::programFolder() + QStringLiteral("Data/Images/Textures/linen-01.jpg");
    QVERIFY(mEditor->ApplyTextProperties(text, p, true));
    // Counted after the texture was set, so the next call adds the step for the scale alone.
    const int steps = mEditor->History().StepCount();
    p.textureScale = 40;
    // "Масштаб" is a change of its own.
    QVERIFY(mEditor->ApplyTextProperties(text, p, true));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(text->Text().TextureScale(), 40);
    if (through == u"history") {
        mEditor->Undo();
        auto *undone = dynamic_cast<TTextLayer *>(mDoc->Imaga().Layers().FindByTag(21));
        QVERIFY(undone);
        // 15 is the scale the text had before. The test set no scale when it chose the texture.
        QCOMPARE(undone->Text().TextureScale(), 15);
        mEditor->Redo();
        auto *redone = dynamic_cast<TTextLayer *>(mDoc->Imaga().Layers().FindByTag(21));
        QVERIFY(redone);
        QCOMPARE(redone->Text().TextureScale(), 40);
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texture.prgi"));
    WriteCardContainer(file, *mDoc);
    // Read into a second document, so the values can come from the file alone and not from the
    // layer still in memory.
    TCardDocument reopened;
    QVERIFY(LoadProjectFile(file, reopened).ok);
    // The text keeps its tag in the file, so it is found by 21 here as well.
    auto *read = dynamic_cast<TTextLayer *>(reopened.Imaga().Layers().FindByTag(21));
    QVERIFY(read);
    QCOMPARE(read->Text().FillMode(), tfmTexture);
    QCOMPARE(read->Text().TextureScale(), 40);
    // The drawn text is the one the editor shows.
    QCOMPARE(read->Bitmap(), text->Bitmap());
}

QTEST_MAIN(TestCardEditorText)
#include "test_cardeditor_text.moc"
