// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/historymanager.h"

#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "history/cardrecorder.h"

#include <QSignalSpy>
#include <QTest>

using namespace vellumo;

namespace {

// A card of text layers on one or two sides.
class Card : public TCardRecorder
{
public:
    TPageBC face;
    std::unique_ptr<TPageBC> reverse;
    TCardInfo infoA, infoB;
    int deselects = 0;

    TPageBC *Side(int page) const override
    {
        return page == 0 ? const_cast<TPageBC *>(&face) : reverse.get();
    }
    TCardInfo *Info(int page) const override { return const_cast<TCardInfo *>(page == 0 ? &infoA : &infoB); }
    void RestoreBackground(const QString &, int, int) override {}
    void ShowPage(int) override {}
    void CreateReverse(const QString &record) override
    {
        reverse = std::make_unique<TPageBC>();
        LoadFull(record);
    }
    void DeleteReverse() override { reverse.reset(); }
    void ReplaceFaceByReverse() override {}
    void RecreateBothSides(const QString &) override {}
    void Deselect() override { ++deselects; }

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

// Records only, for the list arithmetic.
class Counter : public Card
{
public:
    int n = 0;
    QString WriteRecord(const THistoryNote &note) override
    {
        return QStringLiteral("<HistoryRec><PAGE_A><ActionInf Action=\"%1\" Changed=\"%2\" Page=\"0\"/>"
                              "<Project Width=\"90\" Height=\"50\" LogoType=\"1\"/><n>%3</n></PAGE_A>"
                              "<PAGE_B/></HistoryRec>")
            .arg(int(note.Action))
            .arg(note.Changed)
            .arg(++n);
    }
};

} // namespace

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
};

void TestHistoryManager::enablingFollowsTheCursor()
{
    Counter card;
    THistoryManager history(card);
    QSignalSpy state(&history, &THistoryManager::stateChanged);
    history.NewRecord(asSideCreate, 0, 0);
    QVERIFY(!history.CanUndo());
    QVERIFY(!history.CanRedo());
    QCOMPARE(state.last(), (QVariantList{false, false}));
    history.NewRecord(asLayerChange, 21, 0);
    QCOMPARE(state.last(), (QVariantList{true, false}));
    history.Undo();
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
    QCOMPARE(history.StepCount(), 201);
    QVERIFY(history.Records().first().contains(QLatin1StringView("<n>1</n>")));
    history.NewRecord(asLayerChange, 21, 0);
    QCOMPARE(history.StepCount(), 201);
    QCOMPARE(history.CurrentStep(), 201);
    QVERIFY(history.Records().first().contains(QLatin1StringView("<n>2</n>")));
    int undos = 0;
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
    const QRectF where = card.face.Layers().FindByTag(22)->Location();

    history.Undo();
    QCOMPARE(card.face.Layers().Count(), 1);
    QVERIFY(card.face.Layers().FindByTag(21));
    QVERIFY(!card.face.Layers().FindByTag(22));
    QVERIFY(card.deselects > 0);

    history.Redo();
    QCOMPARE(card.face.Layers().Count(), 2);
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
    card.face.Layers().FindByTag(21)->setLocation(QRectF(5, 5, 10, 10));
    history.Original();
    QCOMPARE(card.face.Layers().FindByTag(21)->Location(), QRectF(5, 5, 10, 10));

    history.NewRecord(asLayerChange, 21, 0);
    card.AddText(22, QStringLiteral("Ещё"), QPointF(10, 10));
    history.NewRecord(asLayerCreate, 22, 0);
    history.Original();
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
    history.NewRecord(asSideCreate, 0, 1);
    history.Undo();
    QVERIFY(!card.reverse);
    history.Redo();
    QVERIFY(card.reverse);
}

void TestHistoryManager::failedRecordStillMarksModified()
{
    class Broken : public Counter
    {
    public:
        QString WriteRecord(const THistoryNote &) override { return {}; }
    } card;
    THistoryManager history(card);
    QSignalSpy modified(&history, &THistoryManager::projectModified);
    QVERIFY(!history.NewRecord(asLayerChange, 21, 0));
    QCOMPARE(modified.count(), 1);
    QCOMPARE(history.StepCount(), 0);
}

QTEST_MAIN(TestHistoryManager)
#include "test_historymanager.moc"
