// SPDX-License-Identifier: GPL-3.0-or-later
// Templates: a template that turns a two-sided card applied to both sides in one step.
#include "editing/cardeditor.h"

#include "base/programfolders.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "templates/templatelibrary.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

// Checks what applying a template file does to a card's size, bleed, layers and undo history, on
// one side, on both sides and when a new card is made from it. Each test builds its own document
// and editor on the stack, starts the history once the blank card exists, and takes step counts
// just before the call under test. Cases with a reverse create it first, which adds a step of its
// own. Results are read back from the document, in millimetres through the card records and
// geometry and in pixels through the canvases.
class TestCardEditorTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateSize();
    void bothSidesInOneStep();
    void nothingWithoutAReverseOrAFile();
    void oneSideOfATwoSidedCardKeepsTheCardSize_data();
    void oneSideOfATwoSidedCardKeepsTheCardSize();
    void newCardFromTemplateKeepsSizeAndBleed_data();
    void newCardFromTemplateKeepsSizeAndBleed();
    void newCardFromAMissingTemplateKeepsTheCard();
    void bothSidesKeepTheSizeAndBleed();
};

void TestCardEditorTemplates::templateSize()
{
    // The path is joined without a separator, so programFolder() has to end with a slash.
    const QString folder = ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/");
    QCOMPARE(TemplateLibrary::TemplateSize(folder + QStringLiteral("Vertical/7.prgi")), QSizeF(50, 90));
    QTemporaryDir dir;
    // A file that doesn't exist gives 90 x 50 and no error, so the returned size alone cannot tell
    // a caller whether the template was read.
    QCOMPARE(TemplateLibrary::TemplateSize(dir.filePath(QStringLiteral("none.prgi"))), QSizeF(90, 50));
}

void TestCardEditorTemplates::bothSidesInOneStep()
{
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    TCardEditor editor(doc);
    editor.NewHistory();
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    // Counted after the reverse was created, so that the step added by that call isn't taken for
    // the template's.
    const int steps = editor.History().StepCount();
    const QString file =
        ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/Vertical/7.prgi");
    QVERIFY(editor.ApplyTemplateBothSides(file));
    QCOMPARE(editor.History().StepCount(), steps + 1);
    QCOMPARE(editor.History().Action(), asSideFullDouble);
    QCOMPARE(doc.CardA().CardW, 50.0);
    QCOMPARE(doc.CardA().CardH, 90.0);
    QVERIFY(doc.Imaga().Layers().Count() > 0);
    // The reverse was created empty, so an equal count means the template's layers reached both
    // sides.
    QCOMPARE(doc.Imagb()->Layers().Count(), doc.Imaga().Layers().Count());
    // Both canvases are portrait.
    QVERIFY(doc.Imaga().Canvas().height() > doc.Imaga().Canvas().width());
    QCOMPARE(doc.Imagb()->Canvas().size(), doc.Imaga().Canvas().size());
    // One Undo has to bring back both sides together. The reverse itself came from an earlier
    // step, so it must still be there afterwards, landscape again.
    editor.Undo();
    QCOMPARE(doc.CardA().CardW, 90.0);
    QCOMPARE(doc.Imaga().Layers().Count(), 0);
    QVERIFY(doc.Imagb());
    QVERIFY(doc.Imagb()->Canvas().width() > doc.Imagb()->Canvas().height());
}

void TestCardEditorTemplates::nothingWithoutAReverseOrAFile()
{
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    TCardEditor editor(doc);
    editor.NewHistory();
    const int steps = editor.History().StepCount();
    const QString file =
        ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/Vertical/7.prgi");
    // Without a reverse the call is refused, although the file is the one that works in the test
    // above.
    QVERIFY(!editor.ApplyTemplateBothSides(file));
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const int withReverse = editor.History().StepCount();
    QTemporaryDir dir;
    // The temporary folder is new and empty, so the path is sure to name no file. Now the reverse
    // exists, which leaves the file as the reason for the refusal.
    QVERIFY(!editor.ApplyTemplateBothSides(dir.filePath(QStringLiteral("none.prgi"))));
    QCOMPARE(editor.History().StepCount(), withReverse);
    // Creating the reverse accounts for the one extra step, so the refused call before it recorded
    // nothing.
    QCOMPARE(withReverse, steps + 1);
    QCOMPARE(doc.CardA().CardW, 90.0);
}

void TestCardEditorTemplates::oneSideOfATwoSidedCardKeepsTheCardSize_data()
{
    QTest::addColumn<bool>("twoSided");
    // 0 is the face and 1 the reverse.
    QTest::addColumn<int>("page");
    QTest::addColumn<QSizeF>("size");
    // A landscape badge template (86 x 54) on a 90 x 50 card.
    QTest::newRow("one-sided card takes the template's size") << false << 0 << QSizeF(86, 54);
    QTest::newRow("face of a two-sided card") << true << 0 << QSizeF(90, 50);
    QTest::newRow("reverse of a two-sided card") << true << 1 << QSizeF(90, 50);
}

void TestCardEditorTemplates::oneSideOfATwoSidedCardKeepsTheCardSize()
{
    QFETCH(bool, twoSided);
    QFETCH(int, page);
    QFETCH(QSizeF, size);
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    TCardEditor editor(doc);
    editor.NewHistory();
    if (twoSided)
        QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    // Taken before the template is applied, as the size both canvases must still have on a
    // two-sided card.
    const QSize canvas = doc.Imaga().Canvas().size();
    const QString file = ProgramFolders::programFolder() + QStringLiteral("Data/Temp_badge/All/1.prgi");
    // Makes sure the template's size differs from the card's 90 x 50. If they were equal, the rows
    // that expect the size to be kept would pass whatever the editor did.
    QCOMPARE(TemplateLibrary::TemplateSize(file), QSizeF(86, 54));
    QVERIFY(editor.ApplyTemplate(page, file));
    QCOMPARE(QSizeF(doc.CardA().CardW, doc.CardA().CardH), size);
    if (twoSided) {
        QCOMPARE(doc.Imaga().Canvas().size(), canvas);
        QCOMPARE(doc.Imagb()->Canvas().size(), canvas);
    }
    // Keeping the size must not mean that nothing was applied: the side asked for has to have
    // received layers.
    QVERIFY(doc.Side(page == 1)->Layers().Count() > 0);
}

void TestCardEditorTemplates::newCardFromTemplateKeepsSizeAndBleed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSizeF>("chosen");
    QTest::addColumn<int>("bleed");
    // The expected results: card size in millimetres without the bleed, and canvas size in pixels
    // with it.
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSize>("canvas");
    // 86 mm: round(86 x 0.0393 x 600) = 2028; 54 mm: 1273; a 2 mm bleed adds 2 x 47 pixels.
    QTest::newRow("ISO card, landscape template (90 x 50), 2 mm bleed")
        << "Data/Templates/Flowers/1.prgi" << QSizeF(86, 54) << 2 << QSizeF(86, 54) << QSize(2122, 1367);
    // The template's orientation wins over the chosen one, so 86 x 54 becomes 54 x 86. The canvas
    // is then 1273 + 94 = 1367 wide and 2028 + 94 = 2122 high.
    QTest::newRow("ISO card chosen landscape, portrait template (50 x 90)")
        << "Data/Templates/Flowers/Vertical/7.prgi" << QSizeF(86, 54) << 2 << QSizeF(54, 86) << QSize(1367, 2122);
    QTest::newRow("no bleed") << "Data/Templates/Flowers/1.prgi" << QSizeF(86, 54) << 0 << QSizeF(86, 54)
                              << QSize(2028, 1273);
}

void TestCardEditorTemplates::newCardFromTemplateKeepsSizeAndBleed()
{
    QFETCH(QString, file);
    QFETCH(QSizeF, chosen);
    QFETCH(int, bleed);
    QFETCH(QSizeF, size);
    QFETCH(QSize, canvas);
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    TCardEditor editor(doc);
    editor.NewHistory();
    // Gives the old card a reverse, so that its absence after the call shows that the new card
    // replaced the old one.
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    // The order matters, as values are matched to contact fields by position: index 5, the
    // person's name, is expected in field 15 below.
    const QStringList values{u"ООО «Ёлкин и партнёры»"_qs, u"Слоган"_qs, u"Описание"_qs,
                             u"г. Москва, ул. Щорса, д. 12"_qs, u"yolkin.ru"_qs, u"Ёлкин Пётр Щукинович"_qs,
                             u"Главный бухгалтер"_qs, u"+7 495 123-45-67"_qs, u"+7 916 765-43-21"_qs,
                             u"pyotr@yolkin.ru"_qs, u"Инфо"_qs};
    QVERIFY(editor.NewCardFromTemplate(ProgramFolders::programFolder() + file, chosen, bleed, 1, values));
    QVERIFY(!doc.Imagb());
    // The size is held both in the geometry and in the card record, and the two have to agree.
    QCOMPARE(QSizeF(doc.Geometry().widthMm, doc.Geometry().heightMm), size);
    QCOMPARE(QSizeF(doc.CardA().CardW, doc.CardA().CardH), size);
    QCOMPARE(doc.Geometry().bleedMm, bleed);
    QCOMPARE(doc.Imaga().Canvas().size(), canvas);
    QVERIFY(doc.Imaga().Layers().Count() > 0);
    QCOMPARE(*doc.CardA().ContactText(15), values.at(5));
    // A new card: one record, not modified.
    QCOMPARE(editor.History().StepCount(), 1);
    QVERIFY(!doc.ProjectModified());
}

void TestCardEditorTemplates::newCardFromAMissingTemplateKeepsTheCard()
{
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    TCardEditor editor(doc);
    editor.NewHistory();
    // Together with the reverse, this text is content that would be lost if the old card were
    // cleared before the file turned out to be missing.
    QVERIFY(editor.AddText(0, QPointF(300, 300)));
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const int steps = editor.History().StepCount();
    QTemporaryDir dir;
    QVERIFY(!editor.NewCardFromTemplate(dir.filePath(QStringLiteral("none.prgi")), QSizeF(86, 54), 2, 1, {}));
    QVERIFY(doc.Imagb());
    QCOMPARE(doc.Imaga().Layers().Count(), 1);
    QCOMPARE(editor.History().StepCount(), steps);
    QCOMPARE(doc.Geometry().widthMm, 90.0);
}

void TestCardEditorTemplates::bothSidesKeepTheSizeAndBleed()
{
    TCardDocument doc;
    CardGeometry geometry = doc.Geometry();
    // The bleed is set before the blank card is made, and NewBlankCard is given just the width and
    // height.
    geometry.bleedMm = 2;
    doc.setGeometry(geometry);
    doc.NewBlankCard(86, 54);
    TCardEditor editor(doc);
    editor.NewHistory();
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const QString file =
        ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/Vertical/7.prgi");
    QVERIFY(editor.ApplyTemplateBothSides(file));
    // The landscape 86 x 54 card turns to follow the portrait template but doesn't take its 50 x
    // 90. Both card records must turn, or the sides would disagree about the size.
    QCOMPARE(QSizeF(doc.CardA().CardW, doc.CardA().CardH), QSizeF(54, 86));
    QCOMPARE(QSizeF(doc.CardB().CardW, doc.CardB().CardH), QSizeF(54, 86));
    QCOMPARE(doc.Geometry().bleedMm, 2);
    // 54 mm is 1273 pixels and 86 mm is 2028, each with 2 x 47 pixels of bleed added.
    QCOMPARE(doc.Imaga().Canvas().size(), QSize(1367, 2122));
    QCOMPARE(doc.Imagb()->Canvas().size(), QSize(1367, 2122));
}

QTEST_MAIN(TestCardEditorTemplates)
#include "test_cardeditor_templates.moc"
