// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/carddocument.h"

#include "card/pagebc.h"

#include <QSignalSpy>
#include <QTest>

using namespace vellumo;

// Checks that a card document signals real changes only, and that its face side stays the same
// object whatever card it holds. Each test builds its own documents, so no state is shared and the
// tests can run in any order. Signal spies are attached just before the calls under test and their
// counts are compared after each step, which catches both a missing signal and a surplus one. The
// last test exchanges the cards of two documents and inspects both ends.
class TestCardDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newDocument();
    void modifiedFlagSignalsOnlyOnChange();
    void reverseSideCreatedAndDeleted();
    void projectNameAndPath();
    void swapCardKeepsFaceSideObject();
};

void TestCardDocument::newDocument()
{
    TCardDocument doc;
    QCOMPARE(doc.CurrentProjName(), QStringLiteral("Новый проект"));
    QVERIFY(doc.CurrentProjFullPath().isEmpty());
    QVERIFY(!doc.ProjectModified());
    QVERIFY(!doc.BCReverseCreated());
    QVERIFY(doc.Imagb() == nullptr);
    QVERIFY(doc.Side(true) == nullptr);
    QCOMPARE(doc.Side(false), &doc.Imaga());
    // A 90 x 50 mm card at 600 dpi without bleed.
    QCOMPARE(doc.Imaga().CanvasSize(), QSize(2122, 1179));
    QCOMPARE(doc.Imaga().Canvas().pixel(10, 10), 0xFFFFFFFFu);
    QCOMPARE(doc.Geometry().safeMarginPixels, 71);
    QCOMPARE(doc.CardA().CardW, 90);
    QCOMPARE(doc.CardA().CardH, 50);
    QCOMPARE(doc.CardA().BGColor1, TColor(0xFFFFFF));
}

void TestCardDocument::modifiedFlagSignalsOnlyOnChange()
{
    TCardDocument doc;
    QSignalSpy spy(&doc, &TCardDocument::modifiedChanged);
    // A new document is already unmodified, so this sets the value it has and must stay silent.
    doc.setProjectModified(false);
    QCOMPARE(spy.count(), 0);
    doc.setProjectModified(true);
    doc.setProjectModified(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    doc.setProjectModified(false);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!doc.ProjectModified());
}

void TestCardDocument::reverseSideCreatedAndDeleted()
{
    TCardDocument doc;
    QSignalSpy spy(&doc, &TCardDocument::sidesChanged);
    TPageBC &reverse = doc.CreateReverse();
    QVERIFY(doc.BCReverseCreated());
    QCOMPARE(doc.Imagb(), &reverse);
    QCOMPARE(reverse.CanvasSize(), doc.Imaga().CanvasSize());
    QCOMPARE(spy.count(), 1);
    // A second call returns the same side and changes nothing.
    QCOMPARE(&doc.CreateReverse(), &reverse);
    QCOMPARE(spy.count(), 1);

    // Non-default values go in first, so that the checks after DeleteReverse can tell a reset from
    // data that was never set.
    doc.CardB().BGType = bgTexture;
    doc.CardB().BGPictureTexture = QStringLiteral("wood.jpg");
    doc.DeleteReverse();
    QVERIFY(!doc.BCReverseCreated());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(doc.CardB().BGType, 0);
    QVERIFY(doc.CardB().BGPictureTexture.isEmpty());
    // With no reverse side left there is nothing to delete, so the count stays at 2.
    doc.DeleteReverse();
    QCOMPARE(spy.count(), 2);
}

void TestCardDocument::projectNameAndPath()
{
    TCardDocument doc;
    QSignalSpy spy(&doc, &TCardDocument::projectChanged);
    doc.setCurrentProject(QStringLiteral("Визитка"), QStringLiteral("/home/u/Визитка.prgi"));
    QCOMPARE(doc.CurrentProjName(), QStringLiteral("Визитка"));
    QCOMPARE(doc.CurrentProjFullPath(), QStringLiteral("/home/u/Визитка.prgi"));
    QCOMPARE(spy.count(), 1);
    doc.ResetProject();
    QCOMPARE(doc.CurrentProjName(), QStringLiteral("Новый проект"));
    QVERIFY(doc.CurrentProjFullPath().isEmpty());
    QCOMPARE(spy.count(), 2);
}

void TestCardDocument::swapCardKeepsFaceSideObject()
{
    TCardDocument open;
    // The address is taken before the swap: code that holds a pointer to the face side must still
    // reach the open card through it afterwards.
    TPageBC *face = &open.Imaga();
    open.Imaga().Layers().Create<TBitmapLayer>()->setTag(21);
    open.setProjectModified(true);
    open.setCurrentProject(QStringLiteral("Старый"), QStringLiteral("/p/old.prgi"));

    TCardDocument loaded;
    CardGeometry geometry = loaded.Geometry();
    geometry.widthMm = 50;
    geometry.heightMm = 90;
    loaded.setGeometry(geometry);
    // Has to follow setGeometry, because it is handed the geometry stored in the document; called
    // earlier it would get the 90 x 50 mm one.
    CreateNewProject(loaded.Imaga(), loaded.Geometry());
    loaded.Imaga().Layers().Create<TBitmapLayer>()->setTag(10);
    loaded.Imaga().Layers().Create<TBitmapLayer>()->setTag(801);
    loaded.Imaga().setKind(ckBadge);
    loaded.Imaga().setTxtEnable(15, false);
    loaded.Imaga().Background().FillMode = bgTwoColors;
    // Only this document gets a reverse side, so the swap must both give one to the open document
    // and take it away here.
    loaded.CreateReverse().Layers().Create<TBitmapLayer>()->setTag(1301);
    loaded.CardA().text_FIO = QStringLiteral("Иванов");

    // The spies start after all the setup, so they count only what SwapCard itself emits: one
    // signal each, however many parts of the card change.
    QSignalSpy sides(&open, &TCardDocument::sidesChanged);
    QSignalSpy geometrySpy(&open, &TCardDocument::geometryChanged);
    open.SwapCard(loaded);

    QCOMPARE(&open.Imaga(), face);
    // The sides of the default canvas trade places: 50 mm gives 1179 pixels and 90 mm gives 2122,
    // about 23.58 pixels per millimetre both ways.
    QCOMPARE(open.Imaga().CanvasSize(), QSize(1179, 2122));
    QCOMPARE(open.Imaga().Layers().Count(), 2);
    QCOMPARE(open.Imaga().Layers().Items(0)->Tag(), 10);
    QCOMPARE(open.Imaga().Layers().Items(1)->Tag(), 801);
    // A layer that arrives through the swap must name the collection it now sits in, not the one
    // it was created in.
    QCOMPARE(open.Imaga().Layers().Items(1)->Collection(), &open.Imaga().Layers());
    QCOMPARE(open.Imaga().Kind(), int(ckBadge));
    QVERIFY(!open.Imaga().TxtEnable(15));
    QCOMPARE(open.Imaga().Background().FillMode, bgTwoColors);
    QVERIFY(open.BCReverseCreated());
    QCOMPARE(open.Imagb()->Layers().Items(0)->Tag(), 1301);
    QCOMPARE(open.CardA().text_FIO, QStringLiteral("Иванов"));
    QCOMPARE(open.Geometry().widthMm, 50.0);
    QCOMPARE(sides.count(), 1);
    QCOMPARE(geometrySpy.count(), 1);
    // The project itself stays: the caller names the loaded card.
    QCOMPARE(open.CurrentProjName(), QStringLiteral("Старый"));
    // The flag was set before the swap, and taking over a card that was never marked modified does
    // not clear it.
    QVERIFY(open.ProjectModified());

    // The other document now holds the previous card.
    QCOMPARE(loaded.Imaga().Layers().Count(), 1);
    QCOMPARE(loaded.Imaga().Layers().Items(0)->Tag(), 21);
    QVERIFY(!loaded.BCReverseCreated());
    QCOMPARE(loaded.Imaga().CanvasSize(), QSize(2122, 1179));
}

QTEST_GUILESS_MAIN(TestCardDocument)
#include "test_carddocument.moc"
