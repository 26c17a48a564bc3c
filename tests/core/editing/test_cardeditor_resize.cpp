// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor.h"

#include "card/units.h"

#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/textlayer.h"
#include "persist/projectio.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Half of 2122 x 1179, the canvas of the 90 x 50 mm card that init() makes.
const QPointF kCentre(1061, 589.5);

} // namespace

// Checks ResizeCard and ApplyTemplate, two commands that change a whole side or card in one
// history step. Each test starts from a blank 90 x 50 mm card, and the expected numbers are worked
// out from that size. A successful resize has to bring geometry, card data, canvas and objects
// into line together, and one Undo has to take all of them back. A refused command must leave card
// and history as they were.
class TestCardEditorResize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pictureScaledAndCentredInItsBox();
    void textsKeepTheirAlignment_data();
    void textsKeepTheirAlignment();
    void bothSidesTakeTheNewSize();
    void undoGivesBackTheOldSize();
    void aCanvasTooLargeChangesNothing();
    void theBleedBoxGivesTheCardItsBleed_data();
    void theBleedBoxGivesTheCardItsBleed();
    void theBackgroundIsPaintedAgain();
    void applyingATemplateIsOneStep();
    void aMissingTemplateChangesNothing();

private:
    TPicturesLayer *AddPicture(QSize size);

    // Outlives the single tests, so p.png is written over by each one that adds a picture.
    QTemporaryDir mDir;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorResize::init()
{
    QVERIFY(mDir.isValid());
    mDoc = new TCardDocument;
    // The size comes before the history, so no Undo goes back behind the 90 x 50 mm card.
    mDoc->NewBlankCard(90, 50);
    mEditor = new TCardEditor(*mDoc);
    mEditor->NewHistory();
}

void TestCardEditorResize::cleanup()
{
    // The editor was built on the document and is deleted before it.
    delete mEditor;
    delete mDoc;
}

// Null when the image cannot be saved or the editor gives back no picture layer. Callers check
// this before using the result.
TPicturesLayer *TestCardEditorResize::AddPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    const QString path = mDir.filePath(QStringLiteral("p.png"));
    if (!image.save(path))
        return nullptr;
    return dynamic_cast<TPicturesLayer *>(mEditor->AddPicture(0, path).layer);
}

void TestCardEditorResize::pictureScaledAndCentredInItsBox()
{
    TPicturesLayer *picture = AddPicture(QSize(400, 200));
    QVERIFY(picture);
    // Placed directly on the layer, without a history step, to have round numbers for the scaling.
    picture->setLocation(QRectF(100, 100, 400, 200));
    const int steps = mEditor->History().StepCount();

    QCOMPARE(mEditor->ResizeCard(86, 54), TCardEditor::kResizeDone);

    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asSideFullDouble);
    QCOMPARE(mDoc->Geometry().widthMm, 86.0);
    QCOMPARE(mDoc->Geometry().heightMm, 54.0);
    QCOMPARE(mDoc->CardA().CardW, 86);
    QCOMPARE(mDoc->CardA().CardH, 54);
    QCOMPARE(mDoc->Imaga().CanvasSize(), mDoc->Geometry().CanvasSize());

    // sx = 86 / 90 = 0.9556, sy = 54 / 50 = 1.08: the picture shrinks by the smaller factor.
    const QRectF r = picture->Location();
    // 400 x 0.9556 = 382.2 and 200 x 0.9556 = 191.1. With the larger factor the width would be 432
    // and stick out of the scaled box.
    QVERIFY2(qAbs(r.width() - 382.2) < 0.05, qPrintable(QString::number(r.width())));
    QVERIFY2(qAbs(r.height() - 191.1) < 0.05, qPrintable(QString::number(r.height())));
    // Centred in the scaled box (95.56, 108) - (477.78, 324).
    QVERIFY(qAbs(r.center().x() - 300 * 86.0 / 90) < 0.01);
    // The centre takes each axis's own factor, unlike the size: (300, 200) goes to about (286.7,
    // 216).
    QVERIFY(qAbs(r.center().y() - 200 * 1.08) < 0.01);
}

void TestCardEditorResize::textsKeepTheirAlignment_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("left") << int(taLeft);
    QTest::newRow("centre") << int(taCenter);
    QTest::newRow("right") << int(taRight);
}

// A text is not scaled into place like a picture but set against the new card by its alignment: at
// the left margin, in the middle, or at the right margin.
void TestCardEditorResize::textsKeepTheirAlignment()
{
    QFETCH(int, align);
    auto *text = dynamic_cast<TTextLayer *>(mEditor->AddText(0, kCentre).layer);
    QVERIFY(text);
    text->setPageTextAlign(TTextAlign(align));

    QCOMPARE(mEditor->ResizeCard(60, 80), TCardEditor::kResizeDone);

    CardGeometry geometry = mDoc->Geometry();
    // Changes only the local copy. It lets SafeMarginPixels() work from the margin in the card's
    // data without altering the document.
    geometry.marginMm = mDoc->CardA().Borders;
    const int margin = geometry.SafeMarginPixels();
    const int width = mDoc->Imaga().CanvasSize().width();
    const QRectF r = text->Location();
    // With a margin of 0 the left and right rows could not tell the margin from the card's edge.
    QVERIFY(margin > 0);
    QVERIFY(r.width() > 0);
    switch (align) {
    case taLeft:
        QCOMPARE(r.left(), double(margin));
        break;
    case taCenter:
        QVERIFY(qAbs(r.center().x() - width / 2.0) < 0.01);
        break;
    case taRight:
        QVERIFY(qAbs(r.right() - (width - margin)) < 0.01);
        break;
    }
}

// The size belongs to the card, so the reverse must get the same canvas and its own card data the
// same millimetres, although the command names no side.
void TestCardEditorResize::bothSidesTakeTheNewSize()
{
    QVERIFY(mEditor->CreateReverseSide(TCardEditor::ReverseStart::Empty));
    QCOMPARE(mEditor->ResizeCard(74, 52), TCardEditor::kResizeDone);
    QVERIFY(mDoc->Imagb());
    QCOMPARE(mDoc->Imagb()->CanvasSize(), mDoc->Geometry().CanvasSize());
    QCOMPARE(mDoc->Imaga().CanvasSize(), mDoc->Geometry().CanvasSize());
    QCOMPARE(mDoc->CardB().CardW, 74);
    QCOMPARE(mDoc->CardB().CardH, 52);
}

void TestCardEditorResize::undoGivesBackTheOldSize()
{
    TPicturesLayer *picture = AddPicture(QSize(400, 200));
    QVERIFY(picture);
    const int tag = picture->Tag();
    const QRectF before = picture->Location();
    const QSize canvas = mDoc->Imaga().CanvasSize();
    QCOMPARE(mEditor->ResizeCard(86, 54), TCardEditor::kResizeDone);
    // Makes sure there was a change to undo. Otherwise the checks below would pass for a resize
    // that did nothing.
    QVERIFY(mDoc->Imaga().CanvasSize() != canvas);

    mEditor->Undo();

    QCOMPARE(mDoc->Geometry().widthMm, 90.0);
    QCOMPARE(mDoc->Geometry().heightMm, 50.0);
    QCOMPARE(mDoc->Imaga().CanvasSize(), canvas);
    // Found by tag, since the check is about the layer on the page after Undo.
    TBitmapLayer *restored = mDoc->Imaga().Layers().FindByTag(tag);
    QVERIFY(restored);
    QCOMPARE(restored->Location(), before);
}

// For 2 mm, 2 x 0.0393 x 600 = 47.16 rounds to 47, and both edges together add 94: 2122 + 94 =
// 2216 and 1179 + 94 = 1273.
void TestCardEditorResize::theBleedBoxGivesTheCardItsBleed_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QSize>("canvas");
    // 90 x 50 mm: 2122 x 1179 pixels, 2 x round(b x 0.0393 x 600) more for a bleed of b mm.
    QTest::newRow("none to 2 mm") << 0 << 2 << QSize(2216, 1273);
    QTest::newRow("3 mm to none") << 3 << 0 << QSize(2122, 1179);
    QTest::newRow("2 mm kept") << 2 << 2 << QSize(2216, 1273);
}

void TestCardEditorResize::theBleedBoxGivesTheCardItsBleed()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QSize, canvas);
    CardGeometry geometry = mDoc->Geometry();
    geometry.bleedMm = from;
    // The bleed goes into the geometry before the blank card is made again, so that the starting
    // canvas already includes it.
    mDoc->setGeometry(geometry);
    mDoc->NewBlankCard(90, 50);
    mEditor->NewHistory();
    TPicturesLayer *picture = AddPicture(QSize(400, 200));
    QVERIFY(picture);
    picture->setLocation(QRectF(300, 200, 400, 200));
    const QSize before = mDoc->Imaga().CanvasSize();
    // Width and height stay the same, so nothing is scaled and whatever moves does so because of
    // the bleed.
    QCOMPARE(mEditor->ResizeCard(90, 50, to), TCardEditor::kResizeDone);
    QCOMPARE(mDoc->Geometry().bleedMm, to);
    QCOMPARE(mDoc->Imaga().CanvasSize(), canvas);
    // The picture keeps its place on the card: it moves with the bleed's edge.
    const double shift = Units::CardMmToPixels(to, 600) - Units::CardMmToPixels(from, 600);
    // Going from 0 to 2 mm moves the picture right and down by about 47 pixels. From 3 mm to none
    // the shift is negative, and with the bleed kept it is 0.
    QCOMPARE(picture->Location(), QRectF(300 + shift, 200 + shift, 400, 200));
    mEditor->Undo();
    QCOMPARE(mDoc->Geometry().bleedMm, from);
    QCOMPARE(mDoc->Imaga().CanvasSize(), before);
}

void TestCardEditorResize::aCanvasTooLargeChangesNothing()
{
    const int steps = mEditor->History().StepCount();
    const QSize canvas = mDoc->Imaga().CanvasSize();
    // By the same formula each side would need about 47 million pixels. The command has to answer
    // with kResizeNoCanvas before it changes the geometry or records a step.
    QCOMPARE(mEditor->ResizeCard(2000000, 2000000), TCardEditor::kResizeNoCanvas);
    QCOMPARE(mEditor->History().StepCount(), steps);
    QCOMPARE(mDoc->Geometry().widthMm, 90.0);
    QCOMPARE(mDoc->Imaga().CanvasSize(), canvas);
}

void TestCardEditorResize::theBackgroundIsPaintedAgain()
{
    // The program's standard blank card has a coloured background.
    const QString blank = ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi");
    QVERIFY(LoadProjectFile(blank, *mDoc).ok);
    mEditor->NewHistory();
    const QImage &canvas = mDoc->Imaga().Canvas();
    // A colour value, not a reference, so it survives the repainting. The point lies five pixels
    // above the bottom edge, halfway across.
    const QRgb before = canvas.pixel(canvas.width() / 2, canvas.height() - 5);
    // Resizes to the size the card already has, so the colour at the same point has to come out
    // equal.
    QCOMPARE(mEditor->ResizeCard(mDoc->Geometry().widthMm, mDoc->Geometry().heightMm),
             TCardEditor::kResizeDone);
    const QImage &after = mDoc->Imaga().Canvas();
    QCOMPARE(after.pixel(after.width() / 2, after.height() - 5), before);
}

void TestCardEditorResize::applyingATemplateIsOneStep()
{
    // The page starts without objects, so a count of 0 after Undo shows that everything the
    // template brought is gone.
    QCOMPARE(mDoc->Imaga().Layers().Count(), 0);
    const int steps = mEditor->History().StepCount();
    const QString file = ProgramFolders::programFolder() + QStringLiteral("Data/Blank/10.prgi");
    QVERIFY(mEditor->ApplyTemplate(0, file));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mEditor->History().Action(), asSideFull);
    QVERIFY(mDoc->Imaga().Layers().Count() > 0);
    mEditor->Undo();
    QCOMPARE(mDoc->Imaga().Layers().Count(), 0);
}

// Two refusals: a file that does not exist, and an existing template for page 1 of a card that has
// no reverse.
void TestCardEditorResize::aMissingTemplateChangesNothing()
{
    const int steps = mEditor->History().StepCount();
    QVERIFY(!mEditor->ApplyTemplate(0, mDir.filePath(QStringLiteral("none.prgi"))));
    QVERIFY(
        !mEditor->ApplyTemplate(1, ProgramFolders::programFolder() + QStringLiteral("Data/Blank/10.prgi")));
    QCOMPARE(mEditor->History().StepCount(), steps);
}

QTEST_MAIN(TestCardEditorResize)
#include "test_cardeditor_resize.moc"
