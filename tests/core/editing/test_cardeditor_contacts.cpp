// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/cardeditor.h"

#include "base/colors.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/fixedposition.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "history/cardrecorder.h"
#include "persist/projectio.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// The side as a history record, to compare a side whole before and after a step.
class SideText : public TCardRecorder
{
public:
    // Holds a reference and reads the document at the time of the call, so one object can give the
    // record before and after a change. The document must outlive it.
    explicit SideText(TCardDocument &doc) : mDoc(doc) {}
    TPageBC *Side(int page) const override { return mDoc.Side(page == 1); }
    TCardInfo *Info(int page) const override { return &mDoc.Card(page == 1); }
    CardGeometry *Geometry() const override { return &mDoc.Geometry(); }
    // From here on the overrides do nothing. Writing a record needs just the getters above, and a
    // comparison must not alter the card.
    void ShowPage(int) override {}
    void CreateReverse(const QString &) override {}
    void DeleteReverse() override {}
    void ReplaceFaceByReverse() override {}
    void RecreateBothSides(const QString &) override {}
    void Deselect() override {}

    // The face's part of a record of the card ("PAGE_A" up to "PAGE_B").
    QString Face()
    {
        const QString record = WriteRecord(THistoryNote{});
        // Without a PAGE_B part indexOf gives -1, and left(-1) returns the whole string, so the
        // comparison would then cover the full record.
        return record.left(record.indexOf(QStringLiteral("<PAGE_B")));
    }

private:
    TCardDocument &mDoc;
};

// The eleven contact texts and a free text on a side, each at a fixed place, values "<face id>:<page>".
void AddContactTexts(TPageBC &side, bool reverse)
{
    // The ids run from 10 to 20, and the last argument grows by 40 per text, from 40 for id 10 to
    // 440 for id 20. SideId turns 10 into 1010 on the reverse. The bool prints as 0 or 1, so the
    // values read "10:0" on the face and "10:1" on the reverse, which shows at once when a test
    // touched the wrong side.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        TTextLayer *text = CreateTextXY(side, 100, SideId(id, reverse),
                                        QStringLiteral("%1:%2").arg(id).arg(reverse), 40.0 * (id - 9));
        // The remainder spreads the three places over the texts: 12 is left, 10 is centred and 11
        // is right.
        SetFixedPositionOf(*text, id % 3 == 0   ? TFixedPosition::Left
                                  : id % 3 == 1 ? TFixedPosition::Centre
                                                : TFixedPosition::Right);
    }
    // The free text gets no fixed place. It is the control that contact commands and designs must
    // leave alone.
    CreateTextXY(side, 100, SideId(CardIds::kFreeTextFirst, reverse), QStringLiteral("free"), 520);
}

// Returns null when there is no side, no layer with that tag, or a layer that is not a text. It
// takes a pointer because the reverse is reached by pointer, while callers pass the address of the
// face.
TTextLayer *Text(TPageBC *side, int tag)
{
    return side ? dynamic_cast<TTextLayer *>(side->Layers().FindByTag(tag)) : nullptr;
}

} // namespace

// Checks the contact commands of the editor: typing a value, hiding a field, choosing the fields
// by card kind, filling a side from a list and applying a design. Before a test runs, init puts
// the same eleven texts on both sides with values that name their side, copies them into the
// contact records and starts the history. A test then changes one side and compares the layers,
// the card record and the step count, often with the other side as the control. Two tests also
// save the card and load it into a second document.
class TestCardEditorContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typingChangesOnlyTheShownSide();
    void valueKeepsItsFixedPlace_data();
    void valueKeepsItsFixedPlace();
    void sameValueOrMissingTextRecordsNothing();
    void hidingSurvivesUndoSaveAndReopen();
    void eachSideKeepsItsValuesInTheFile();
    void kindDecidesTheShownTexts_data();
    void kindDecidesTheShownTexts();
    void updateVisDataFillsTheSideUnrecorded();
    void designOnlyFont();
    void designColoursAndBackground();
    void designOnTheReverseLeavesTheFace();

private:
    // One folder serves the whole run and is removed with the test object, so the tests that save
    // use different file names.
    QTemporaryDir mDir;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
};

void TestCardEditorContacts::init()
{
    QVERIFY(mDir.isValid());
    mDoc = new TCardDocument;
    mDoc->CreateReverse();
    AddContactTexts(mDoc->Imaga(), false);
    AddContactTexts(*mDoc->Imagb(), true);
    mEditor = new TCardEditor(*mDoc);
    // The texts were created directly on the sides. This call must follow them, because the tests
    // expect the card records to hold the same values, such as "10:0" for the company. The history
    // starts last, so that none of the setup counts as a step.
    mEditor->SyncContactRecords();
    mEditor->NewHistory();
}

void TestCardEditorContacts::cleanup()
{
    // The editor refers to the document and is therefore deleted before it.
    delete mEditor;
    delete mDoc;
}

void TestCardEditorContacts::typingChangesOnlyTheShownSide()
{
    QSignalSpy changes(mEditor, &TCardEditor::changed);
    const int steps = mEditor->History().StepCount();
    // The page picks the side and the id is the face id. The editor finds tag 1010 itself and
    // reports that tag in its change signal.
    QVERIFY(mEditor->SetContactText(1, CardIds::kCompany, QStringLiteral("Обратная сторона")));

    QCOMPARE(Text(mDoc->Imagb(), 1010)->OriginalText(), QStringLiteral("Обратная сторона"));
    QCOMPARE(mDoc->CardB().text_CompanyName, QStringLiteral("Обратная сторона"));
    QCOMPARE(Text(&mDoc->Imaga(), 10)->OriginalText(), QStringLiteral("10:0"));
    QCOMPARE(mDoc->CardA().text_CompanyName, QStringLiteral("10:0"));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    // One edit must give one signal, so a listener does not refresh twice for a single value.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<TCardChange>(),
             (TCardChange{TCardChange::What::LayerProperties, 1, 1010}));

    // Undo gives the text and the side's record back.
    mEditor->Undo();
    // The layer and the card record hold the value separately, so both are checked after Undo. The
    // text is looked up afresh, because the step may have rebuilt the layer.
    QCOMPARE(Text(mDoc->Imagb(), 1010)->OriginalText(), QStringLiteral("10:1"));
    QCOMPARE(mDoc->CardB().text_CompanyName, QStringLiteral("10:1"));
    mEditor->Redo();
    QCOMPARE(mDoc->CardB().text_CompanyName, QStringLiteral("Обратная сторона"));
}

void TestCardEditorContacts::valueKeepsItsFixedPlace_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("position");

    // The three rows pin the texts elsewhere than AddContactTexts did: 1011 was right, 1012 left
    // and 1010 centred. A text that merely stayed at its first place would fail.
    QTest::newRow("left-pinned slogan") << 1011 << int(TFixedPosition::Left);
    QTest::newRow("centred description") << 1012 << int(TFixedPosition::Centre);
    QTest::newRow("right-pinned company") << 1010 << int(TFixedPosition::Right);
}

void TestCardEditorContacts::valueKeepsItsFixedPlace()
{
    QFETCH(int, tag);
    QFETCH(int, position);
    TTextLayer *text = Text(mDoc->Imagb(), tag);
    SetFixedPositionOf(*text, TFixedPosition(position));
    const double top = text->Location().top();
    const double before = text->Location().width();
    // Here the reverse tag itself is passed along with page 1, so SetContactText accepts 1011 as
    // well as the face id 11.
    QVERIFY(mEditor->SetContactText(1, tag, QStringLiteral("Гораздо более длинное значение поля")));
    const QRectF r = text->Location();
    // The longer value must widen the text, or the checks below could pass without any new
    // placing.
    QVERIFY(r.width() > before);
    QCOMPARE(r.top(), top);
    const int width = mDoc->Imagb()->CanvasSize().width();
    const int margin = mDoc->Geometry().safeMarginPixels;
    QVERIFY(margin > 0);
    // The pinned edge stays and the text grows away from it. On a canvas 2122 wide with a margin
    // of 71, a text 800 wide starts at 71 when left, at 661 when centred and ends at 2051 when
    // right.
    switch (TFixedPosition(position)) {
    case TFixedPosition::Left:
        QCOMPARE(r.left(), double(margin));
        break;
    case TFixedPosition::Centre:
        QCOMPARE(r.left(), (width - r.width()) / 2);
        break;
    default:
        QCOMPARE(r.right(), double(width - margin));
        break;
    }
}

void TestCardEditorContacts::sameValueOrMissingTextRecordsNothing()
{
    const int steps = mEditor->History().StepCount();
    // The text already reads "17:0", so the call returns false and leaves no empty step behind.
    QVERIFY(!mEditor->SetContactText(0, CardIds::kPhone1, QStringLiteral("17:0")));
    // The layer is taken out directly, past the editor, so the removal itself adds no step to the
    // count.
    mDoc->Imaga().Layers().Remove(Text(&mDoc->Imaga(), CardIds::kPhone2));
    QVERIFY(!mEditor->SetContactText(0, CardIds::kPhone2, QStringLiteral("123")));
    QVERIFY(!mEditor->SetContactVisible(0, CardIds::kPhone2, false));
    // Hiding a field that has no text must leave its flag on. Otherwise the flag would be off with
    // no layer to show for it.
    QVERIFY(mDoc->Imaga().TxtEnable(CardIds::kPhone2));
    // A free text is no contact field.
    QVERIFY(!mEditor->SetContactText(0, CardIds::kFreeTextFirst, QStringLiteral("x")));
    QCOMPARE(Text(&mDoc->Imaga(), CardIds::kFreeTextFirst)->OriginalText(), QStringLiteral("free"));
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditorContacts::hidingSurvivesUndoSaveAndReopen()
{
    const int steps = mEditor->History().StepCount();
    QVERIFY(mEditor->SetContactVisible(0, CardIds::kPerson, false));
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    // Hiding sets two things, the visibility of the layer and the flag of the side. They must
    // agree, so both are checked here and after Undo.
    QVERIFY(!Text(&mDoc->Imaga(), CardIds::kPerson)->Visible());
    QVERIFY(!mDoc->Imaga().TxtEnable(CardIds::kPerson));
    // The reverse keeps its own flag.
    QVERIFY(mDoc->Imagb()->TxtEnable(1015));

    mEditor->Undo();
    QVERIFY(Text(&mDoc->Imaga(), CardIds::kPerson)->Visible());
    QVERIFY(mDoc->Imaga().TxtEnable(CardIds::kPerson));
    // The field has to be hidden again before saving, because the file is meant to carry the
    // hidden state.
    mEditor->Redo();
    QVERIFY(!Text(&mDoc->Imaga(), CardIds::kPerson)->Visible());

    const QString path = mDir.filePath(QStringLiteral("hidden.prgi"));
    QVERIFY(SaveMyCardXML(path, *mDoc, TSaveOptions{}).written);
    TCardDocument reopened;
    QVERIFY(LoadProjectFile(path, reopened, TLoadOptions{}).ok);
    // All eleven fields are checked, so the test also fails if loading hides a neighbour or shows
    // the person again.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const bool shown = id != CardIds::kPerson;
        QCOMPARE(reopened.Imaga().TxtEnable(id), shown);
        QVERIFY(Text(&reopened.Imaga(), id));
        QCOMPARE(Text(&reopened.Imaga(), id)->Visible(), shown);
    }
    QVERIFY(reopened.Imagb()->TxtEnable(1015));
}

void TestCardEditorContacts::eachSideKeepsItsValuesInTheFile()
{
    // Both sides are edited before one save, so a file that kept a single value per field would
    // bring back the same company twice.
    QVERIFY(mEditor->SetContactText(0, CardIds::kCompany, QStringLiteral("Лицевая")));
    QVERIFY(mEditor->SetContactText(1, CardIds::kCompany, QStringLiteral("Оборотная")));
    const QString path = mDir.filePath(QStringLiteral("sides.prgi"));
    QVERIFY(SaveMyCardXML(path, *mDoc, TSaveOptions{}).written);
    TCardDocument reopened;
    QVERIFY(LoadProjectFile(path, reopened, TLoadOptions{}).ok);
    QVERIFY(reopened.Imagb());
    QCOMPARE(Text(&reopened.Imaga(), CardIds::kCompany)->OriginalText(), QStringLiteral("Лицевая"));
    QCOMPARE(Text(reopened.Imagb(), 1000 + CardIds::kCompany)->OriginalText(), QStringLiteral("Оборотная"));
}

void TestCardEditorContacts::kindDecidesTheShownTexts_data()
{
    QTest::addColumn<int>("kind");
    // Lists the face ids that must be visible. Ids absent from the list must be hidden, so the
    // contact card expects 10 off and the company card 15 and 16.
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("business card shows all")
        << int(ckBusinessCard) << QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    QTest::newRow("contact card hides the company")
        << int(ckContactCard) << QList<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    QTest::newRow("company card hides person and job")
        << int(ckCompanyCard) << QList<int>{10, 11, 12, 13, 14, 17, 18, 19, 20};
    QTest::newRow("badge shows company, person, job and information")
        << int(ckBadge) << QList<int>{10, 15, 16, 20};
}

void TestCardEditorContacts::kindDecidesTheShownTexts()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, shown);
    // Setting the kind comes first, because SetVisKind gets only the page and takes the kind from
    // the side.
    mDoc->Imaga().setKind(kind);
    const int steps = mEditor->History().StepCount();
    mEditor->SetVisKind(0);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        QCOMPARE(mDoc->Imaga().TxtEnable(id), shown.contains(id));
        QCOMPARE(Text(&mDoc->Imaga(), id)->Visible(), shown.contains(id));
    }
    // SetVisKind changes flags and layers without a step. A caller that wants it undoable has to
    // record it.
    QCOMPARE(mEditor->History().StepCount(), steps);
}

void TestCardEditorContacts::updateVisDataFillsTheSideUnrecorded()
{
    QStringList values;
    // Values are in id order: index 0 belongs to id 10 and index 10 to id 20. The list needs an
    // entry for each contact id, since the loop below reads values.at(id - 10).
    for (int i = 0; i < CardIds::kContactCount; ++i)
        values << QStringLiteral("значение %1").arg(i);
    const int steps = mEditor->History().StepCount();
    mEditor->UpdateVisData(0, values);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        QCOMPARE(Text(&mDoc->Imaga(), id)->OriginalText(), values.at(id - 10));
        QCOMPARE(*mDoc->CardA().ContactText(id), values.at(id - 10));
        // The reverse must still show its own values, such as "10:1", although the same ids were
        // filled on the face.
        QCOMPARE(Text(mDoc->Imagb(), id + 1000)->OriginalText(), QStringLiteral("%1:1").arg(id));
    }
    QCOMPARE(mEditor->History().StepCount(), steps);

    // Recorded as one step of the side.
    values[0] = QStringLiteral("Новая компания");
    // ApplyContactValues takes the same list but leaves one step for the whole side, not one per
    // field.
    mEditor->ApplyContactValues(0, values);
    QCOMPARE(mEditor->History().StepCount(), steps + 1);
    QCOMPARE(mDoc->CardA().text_CompanyName, QStringLiteral("Новая компания"));
}

void TestCardEditorContacts::designOnlyFont()
{
    TPageBC &face = mDoc->Imaga();
    // Two texts start with another fill than solid, to show that a design resets the fill mode
    // even when it changes fonts only.
    Text(&face, CardIds::kCompany)->Text().setFillMode(tfmGradient);
    Text(&face, CardIds::kJob)->Text().setFillMode(tfmTexture);
    // Each text gets its own colour, 0xFF00000A for id 10 and 0xFF000014 for id 20, so a colour
    // that was overwritten or swapped is noticed.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        Text(&face, id)->Text().setFillSolid(0xFF000000u + quint32(id));
    TTextLayer *free = Text(&face, CardIds::kFreeTextFirst);
    free->Text().setFillMode(tfmGradient);
    const QString freeFont = free->Text().FontName();

    TCardEditor::TDesignStyle style;
    style.mainFont = QStringLiteral("DejaVu Serif");
    style.otherFont = QStringLiteral("DejaVu Sans Mono");
    style.applyFont = true;
    // With this off the solid colours must survive. The two colour fields of the style are left at
    // their defaults and must not reach the texts.
    style.applyTextColor = false;
    const int steps = mEditor->History().StepCount();
    mEditor->ApplyDesign(0, style);
    QCOMPARE(mEditor->History().StepCount(), steps + 1);

    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const TGR32_Text &t = Text(&face, id)->Text();
        // Company and person take the main font, and the other nine contact texts take the second
        // one.
        const bool main = id == CardIds::kCompany || id == CardIds::kPerson;
        QCOMPARE(t.FontName(), main ? style.mainFont : style.otherFont);
        QCOMPARE(t.FillSolid(), 0xFF000000u + quint32(id));
        QCOMPARE(t.FillMode(), tfmSolid);
    }
    // The free text keeps gradient and font, so a design reaches contact texts and not everything
    // on the side.
    QCOMPARE(free->Text().FillMode(), tfmGradient);
    QCOMPARE(free->Text().FontName(), freeFont);
}

void TestCardEditorContacts::designColoursAndBackground()
{
    // Text colours are applied without setting applyTextColor, so it is on by default. The
    // background has to be switched on.
    TCardEditor::TDesignStyle style;
    style.mainFont = QStringLiteral("DejaVu Sans");
    style.otherFont = QStringLiteral("DejaVu Sans");
    style.mainColor = 0xFFFF4242u;
    style.otherColor = 0xFF6E6E6Eu;
    style.applyBackground = true;
    style.background = 0x00336699; // TColor: red 0x99, green 0x66, blue 0x33
    mEditor->ApplyDesign(0, style);
    TPageBC &face = mDoc->Imaga();
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const bool main = id == CardIds::kCompany || id == CardIds::kPerson;
        QCOMPARE(Text(&face, id)->Text().FillSolid(), main ? style.mainColor : style.otherColor);
    }
    QCOMPARE(mDoc->CardA().BGType, int(bgSolid));
    QCOMPARE(mDoc->CardA().BGColor1, TColor(0x00336699));
    const QSize size = face.CanvasSize();
    // The rendered canvas is checked as well as the record. The pixel near the bottom edge has to
    // show the background and not a text.
    QCOMPARE(face.Canvas().pixelColor(size.width() / 2, size.height() - 2), QColor(0x99, 0x66, 0x33));
    QCOMPARE(Text(&face, CardIds::kFreeTextFirst)->Text().FillSolid(), 0xFF000000u);

    // One step undoes all of it.
    mEditor->Undo();
    // Undo must restore text colour, background record and canvas together, since a design is one
    // step.
    QCOMPARE(Text(&face, CardIds::kCompany)->Text().FillSolid(), 0xFF000000u);
    QCOMPARE(mDoc->CardA().BGColor1, TColor(0xFFFFFF));
    QCOMPARE(face.Canvas().pixelColor(size.width() / 2, size.height() - 2), QColor(Qt::white));
}

void TestCardEditorContacts::designOnTheReverseLeavesTheFace()
{
    SideText record(*mDoc);
    // The face is captured before the design. Comparing its whole record catches changes that
    // checks of single fields would miss.
    const QString faceBefore = record.Face();
    mEditor->setShownPage(1);
    TCardEditor::TDesignStyle style;
    style.mainFont = QStringLiteral("DejaVu Serif");
    style.otherFont = QStringLiteral("DejaVu Serif");
    style.applyBackground = true;
    style.background = 0x000000FF;
    mEditor->ApplyDesign(1, style);
    QCOMPARE(Text(mDoc->Imagb(), 1015)->Text().FontName(), style.mainFont);
    // The style sets no colours here, so the text must carry the default main colour of the style.
    QCOMPARE(Text(mDoc->Imagb(), 1015)->Text().FillSolid(), style.mainColor);
    QCOMPARE(record.Face(), faceBefore);
    // White is the background of a new card. The red design (0x000000FF has red in the low byte)
    // must not have reached the face.
    QCOMPARE(mDoc->CardA().BGColor1, TColor(0xFFFFFF));
}

// The texts use fonts, and Qt needs a GUI application object for them, which this macro creates.
QTEST_MAIN(TestCardEditorContacts)
#include "test_cardeditor_contacts.moc"
