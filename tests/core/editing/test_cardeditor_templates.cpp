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

class TestCardEditorTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateSize();
    void bothSidesInOneStep();
    void nothingWithoutAReverseOrAFile();
};

void TestCardEditorTemplates::templateSize()
{
    const QString folder = ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/");
    QCOMPARE(TemplateLibrary::TemplateSize(folder + QStringLiteral("Vertical/7.prgi")), QSizeF(50, 90));
    QTemporaryDir dir;
    QCOMPARE(TemplateLibrary::TemplateSize(dir.filePath(QStringLiteral("none.prgi"))), QSizeF(90, 50));
}

void TestCardEditorTemplates::bothSidesInOneStep()
{
    TCardDocument doc;
    doc.NewBlankCard(90, 50);
    TCardEditor editor(doc);
    editor.NewHistory();
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const int steps = editor.History().StepCount();
    const QString file =
        ProgramFolders::programFolder() + QStringLiteral("Data/Templates/Flowers/Vertical/7.prgi");
    QVERIFY(editor.ApplyTemplateBothSides(file));
    QCOMPARE(editor.History().StepCount(), steps + 1);
    QCOMPARE(editor.History().Action(), asSideFullDouble);
    QCOMPARE(doc.CardA().CardW, 50.0);
    QCOMPARE(doc.CardA().CardH, 90.0);
    QVERIFY(doc.Imaga().Layers().Count() > 0);
    QCOMPARE(doc.Imagb()->Layers().Count(), doc.Imaga().Layers().Count());
    // Both canvases are portrait.
    QVERIFY(doc.Imaga().Canvas().height() > doc.Imaga().Canvas().width());
    QCOMPARE(doc.Imagb()->Canvas().size(), doc.Imaga().Canvas().size());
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
    QVERIFY(!editor.ApplyTemplateBothSides(file));
    QVERIFY(editor.CreateReverseSide(TCardEditor::ReverseStart::Empty));
    const int withReverse = editor.History().StepCount();
    QTemporaryDir dir;
    QVERIFY(!editor.ApplyTemplateBothSides(dir.filePath(QStringLiteral("none.prgi"))));
    QCOMPARE(editor.History().StepCount(), withReverse);
    QCOMPARE(withReverse, steps + 1);
    QCOMPARE(doc.CardA().CardW, 90.0);
}

QTEST_MAIN(TestCardEditorTemplates)
#include "test_cardeditor_templates.moc"
