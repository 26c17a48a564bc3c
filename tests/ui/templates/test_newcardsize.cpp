// SPDX-License-Identifier: GPL-3.0-or-later
// The new-card wizard and the resize dialog: their size rules, messages and pages.
#include "templates/cardsizebox.h"
#include "templates/newvis.h"
#include "templates/resizebc.h"
#include "templates/vistemps.h"

#include "../quietwindow.h"
#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"
#include "panels/contactpanel.h"
#include "../../testlists.h"

#include <QAction>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace vellumo;

namespace {

// Types a text into a field and leaves it.
void TypeAndLeave(QLineEdit *field, const QString &text)
{
    field->setFocus();
    // With the old text selected, the first key replaces it; otherwise "250" would be inserted
    // into the number already there.
    field->selectAll();
    QTest::keyClicks(field, text);
    // The fields here belong to windows that are never shown, so the window system can't be relied
    // on to move the focus. The event is built by hand and delivered synchronously, so the stored
    // value can be checked right after the return.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
}

// Object names of the preset radio buttons, indexed by int(TSizePreset). The order has to follow
// that enumeration, because presetsKeepTheOrientation picks the button to click by this index.
const char *const kPresetNames[5] = {"vsUSA", "vsCred", "vsRus", "vsA8", "vaPro"};

} // namespace

// Drives the size rules first as plain functions, then through the wizard and the resize dialog,
// and last through the main window's actions. Qt Test finds the private slots by the meta-object;
// a slot ending in _data supplies the rows for the slot of the same name without that ending.
// Widgets are looked up by object name, so renaming one in the program breaks the tests here.
class TestNewCardSize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fieldTexts_data();
    void fieldTexts();
    void sizeCheck_data();
    void sizeCheck();
    void presetsKeepTheOrientation_data();
    void presetsKeepTheOrientation();
    void presetMatchesEitherOrientation();
    void wizardLimitsWhenAFieldIsLeft_data();
    void wizardLimitsWhenAFieldIsLeft();
    void inchesStoreRoundedMillimetres();
    void spinButtonsStepTheFields_data();
    void spinButtonsStepTheFields();
    void wizardPages();
    void wizardRefusesATooSmallSize();
    void wizardCompositions();
    void resizeWithAPreset();
    void resizeRefusesAnotherOrientation();
    void resizeWithALandscapePresetKeepsAPortraitCard();
    void resizePassesOneSideAboveTheLimit();
    void cancelLeavesTheCard();
    void captions();
    void newCardFromTheMainWindow();
    void resizeFromTheMainWindow();
    void templateFromTheMainWindow();
    void templateTakesTheBrowsersKind();

private:
    // Made once with the test object and removed with it, so files written by one test are still
    // there for the later ones. init() doesn't empty it.
    QTemporaryDir mDir;
    TCardDocument *mDoc = nullptr;
    TCardEditor *mEditor = nullptr;
    // Texts the dialogs would have shown, collected by the message handlers the tests install. No
    // message box opens, so nothing waits for a click.
    QStringList mMessages;
};

// Runs before each test function, and before each row of a data-driven one, so a size changed by
// one row can't reach the next.
void TestNewCardSize::init()
{
    QVERIFY(mDir.isValid());
    mDoc = new TCardDocument;
    // Several tests build on these numbers: 90 x 50 is landscape and equals the Rus preset, so a
    // resize dialog opened on this card starts with that preset.
    mDoc->NewBlankCard(90, 50);
    mEditor = new TCardEditor(*mDoc);
    // Starts the history from the blank card, after the document has its size. The resize tests
    // compare step counts against this state.
    mEditor->NewHistory();
    mMessages.clear();
}

void TestNewCardSize::cleanup()
{
    // The editor was constructed on a reference to the document, so it goes first. Qt Test calls
    // cleanup() after a failed test as well.
    delete mEditor;
    delete mDoc;
}

// Each row gives the typed text, what ReduceText leaves of it, the unit and the resulting whole
// millimetres. In inches the number is multiplied by 25.4 and rounded: 3.5 gives 88.9, stored as
// 89, and 2 gives 50.8, stored as 51.
void TestNewCardSize::fieldTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reduced");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<int>("mm");
    QTest::newRow("3.5 in") << "3.5"
                            << "3.5" << true << 89;
    QTest::newRow("2 in") << "2"
                          << "2" << true << 51;
    // A comma serves as the decimal separator too, and it stays in the text as typed instead of
    // being turned into a point.
    QTest::newRow("comma") << "3,5"
                           << "3,5" << true << 89;
    QTest::newRow("letters dropped") << "9x0 mm"
                                     << "90" << false << 90;
    // A negative entry becomes 0; the sign isn't simply dropped, which would give 40.
    QTest::newRow("negative") << "-40"
                              << "0" << false << 0;
    QTest::newRow("nothing left") << "abc"
                                  << "0" << false << 0;
    // Digits and points survive the reduction, so the text stays as it is. It still isn't a
    // number, and the conversion answers 0 instead of failing.
    QTest::newRow("no number") << "1.2.3"
                               << "1.2.3" << false << 0;
}

void TestNewCardSize::fieldTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, reduced);
    QFETCH(bool, inches);
    QFETCH(int, mm);
    QCOMPARE(CardSize::ReduceText(typed), reduced);
    // The reduced text is what gets converted, in the order the two functions are meant to be
    // chained: FieldToMm is not tried here on raw input such as "9x0 mm".
    QCOMPARE(CardSize::FieldToMm(CardSize::ReduceText(typed), inches), mm);
}

// The rows pin three limits in millimetres: neither side under 10, not both sides above 200, and
// no side above 300. So 300 x 50 passes, while 201 x 201 and 301 x 50 don't. The inches flag
// changes none of these outcomes.
void TestNewCardSize::sizeCheck_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<bool>("ok");
    QTest::newRow("90 x 50") << 90 << 50 << false << true;
    QTest::newRow("width under 10") << 9 << 50 << false << false;
    QTest::newRow("height under 10") << 90 << 9 << false << false;
    QTest::newRow("one side above 200") << 300 << 50 << false << true;
    QTest::newRow("both above 200") << 201 << 201 << false << false;
    // Sizes arrive in millimetres even for inches: 6 mm is about 0.24 in.
    QTest::newRow("inches under 0.25") << 6 << 50 << true << false;
    // One set of limits in either unit: a card reopens with the size accepted here.
    QTest::newRow("inches 0.28 is under 10 mm") << 7 << 50 << true << false;
    QTest::newRow("inches 0.39") << 10 << 50 << true << true;
    QTest::newRow("one side above 300") << 301 << 50 << false << false;
    // 305 mm is about 12 in, over the same 300 mm limit that applies to millimetre entry.
    QTest::newRow("inches, one side above 300") << 305 << 50 << true << false;
}

void TestNewCardSize::sizeCheck()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, inches);
    QFETCH(bool, ok);
    QCOMPARE(CardSize::SizeAcceptable(width, height, inches), ok);
}

// A preset has two sides but no fixed direction; the card decides which one becomes the width.
// Cred gives 86 x 54 for a 90 x 50 card and 54 x 86 for a 50 x 90 one.
void TestNewCardSize::presetsKeepTheOrientation_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("credit card, portrait card") << int(TSizePreset::Cred) << QSize(50, 90) << QSize(54, 86);
    QTest::newRow("credit card, landscape card") << int(TSizePreset::Cred) << QSize(90, 50) << QSize(86, 54);
    // A square card counts as portrait: 60 x 60 with the USA preset gives 51 x 89, the shorter
    // side as the width.
    QTest::newRow("USA, square card") << int(TSizePreset::USA) << QSize(60, 60) << QSize(51, 89);
    QTest::newRow("A8") << int(TSizePreset::A8) << QSize(90, 50) << QSize(74, 52);
    // Pro stands for a free size, so it has no numbers of its own and returns the card's size
    // untouched.
    QTest::newRow("custom keeps the card") << int(TSizePreset::Pro) << QSize(61, 33) << QSize(61, 33);
}

void TestNewCardSize::presetsKeepTheOrientation()
{
    QFETCH(int, preset);
    QFETCH(QSize, card);
    QFETCH(QSize, expected);
    // The same expectation is checked twice, first on the bare function and then by clicking the
    // radio button, so the box can't drift away from the rule.
    QCOMPARE(CardSize::PresetSize(TSizePreset(preset), card), expected);
    TCardSizeBox box;
    // Starting in millimetres makes the unit check below meaningful: only the USA row has to
    // switch the box to inches.
    box.setInches(false);
    // The size has to be in the box before the click, because the box takes the orientation from
    // what it currently holds.
    box.setSize(card.width(), card.height());
    box.findChild<QRadioButton *>(QString::fromLatin1(kPresetNames[preset]))->click();
    QCOMPARE(QSize(box.WidthMm(), box.HeightMm()), expected);
    // The preset's unit is selected with it.
    if (preset != int(TSizePreset::Pro))
        QCOMPARE(box.Inches(), preset == int(TSizePreset::USA));
}

// MatchPreset goes the other way, from a size to a preset. Swapped sides still match, but there is
// no tolerance: 90 x 51 lies 1 mm from both Rus (90 x 50) and USA (89 x 51) and is still Pro.
void TestNewCardSize::presetMatchesEitherOrientation()
{
    QCOMPARE(CardSize::MatchPreset({54, 86}), TSizePreset::Cred);
    QCOMPARE(CardSize::MatchPreset({50, 90}), TSizePreset::Rus);
    QCOMPARE(CardSize::MatchPreset({89, 51}), TSizePreset::USA);
    QCOMPARE(CardSize::MatchPreset({90, 51}), TSizePreset::Pro);
}

// In the wizard, leaving a field pulls its value into range: the width row shows the upper limit
// of 200, the height row the lower limit of 10, and the bleed rows the range 1 to 5. The resize
// dialog doesn't do this, as resizePassesOneSideAboveTheLimit shows.
void TestNewCardSize::wizardLimitsWhenAFieldIsLeft_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("width 250") << "sProWD"
                               << "250" << 200;
    QTest::newRow("height 5") << "sProHT"
                              << "5" << 10;
    QTest::newRow("bleed 9") << "sVizObrez"
                             << "9" << 5;
    QTest::newRow("bleed 0") << "sVizObrez"
                             << "0" << 1;
}

void TestNewCardSize::wizardLimitsWhenAFieldIsLeft()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // The root folder needs its closing slash, because the wizard appends relative paths such as
    // "Data/BlankBedg/" directly to it.
    TNewVis wizard(mDir.path() + u'/');
    TCardSizeBox &box = wizard.SizeBox();
    box.setInches(false);
    auto *edit = box.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    TypeAndLeave(edit, typed);
    // Any field name other than the two size fields falls through to the bleed, so a row for a new
    // field needs its own branch here.
    const int value = field == u"sProWD"   ? box.WidthMm()
                      : field == u"sProHT" ? box.HeightMm()
                                           : box.BleedMm();
    QCOMPARE(value, stored);
    // The corrected number must also replace the typed one, or the user would see 250 while 200 is
    // stored.
    QCOMPARE(edit->text(), QString::number(stored));
}

// Millimetres are the stored form and inches only a view of them, so a typed value can come back
// slightly changed: 2 in is stored as 51 mm and shown as 2.01.
void TestNewCardSize::inchesStoreRoundedMillimetres()
{
    TNewVis wizard(mDir.path() + u'/');
    TCardSizeBox &box = wizard.SizeBox();
    box.setInches(true);
    // Selects the free size before any number is typed, so the entries below are made as a custom
    // size and not under the USA preset the wizard starts with.
    box.setPreset(TSizePreset::Pro);
    TypeAndLeave(box.WidthField(), QStringLiteral("3.5"));
    TypeAndLeave(box.HeightField(), QStringLiteral("2"));
    QCOMPARE(box.WidthMm(), 89);
    QCOMPARE(box.HeightMm(), 51);
    // Shown again in inches with two decimals: 89 / 25.4 = 3.50, 51 / 25.4 = 2.01.
    QCOMPARE(box.WidthField()->text(), QStringLiteral("3.50"));
    QCOMPARE(box.HeightField()->text(), QStringLiteral("2.01"));
}

// Each row gives the button and the whole state after one click, starting from 90 x 50 with a
// bleed of 2. Listing the untouched values too catches a button wired to the wrong field.
void TestNewCardSize::spinButtonsStepTheFields_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bleed");
    QTest::addColumn<bool>("useBleed");
    QTest::newRow("width up") << QStringLiteral("sProWDUp") << 91 << 50 << 2 << false;
    QTest::newRow("height down") << QStringLiteral("sProHTDown") << 90 << 49 << 2 << false;
    // Changing the bleed implies wanting it, so the step from 2 to 3 also turns the bleed on. The
    // size buttons leave it off.
    QTest::newRow("bleed up ticks the box") << QStringLiteral("sVizObrezUp") << 90 << 50 << 3 << true;
}

void TestNewCardSize::spinButtonsStepTheFields()
{
    QFETCH(QString, button);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bleed);
    QFETCH(bool, useBleed);
    TNewVis wizard(mDir.path() + u'/');
    TCardSizeBox &box = wizard.SizeBox();
    box.setInches(false);
    box.setSize(90, 50);
    // Checks the defaults the rows are counted from; if the default bleed changed, the failure
    // would show here and not as a wrong step.
    QCOMPARE(box.BleedMm(), 2);
    QVERIFY(!box.UseBleed());
    auto *spin = box.findChild<QToolButton *>(button);
    QVERIFY(spin);
    QTest::mouseClick(spin, Qt::LeftButton);
    QCOMPARE(box.WidthMm(), width);
    QCOMPARE(box.HeightMm(), height);
    QCOMPARE(box.BleedMm(), bleed);
    QCOMPARE(box.UseBleed(), useBleed);
    QCOMPARE(box.WidthField()->text(), QString::number(width));
}

// Walks the pages in order: type, format, data, design, composition. It also checks which controls
// move the wizard on and what Restart() keeps.
void TestNewCardSize::wizardPages()
{
    TNewVis wizard(mDir.path() + u'/');
    QStringList samples;
    // Eleven values, numbered from 0 so that "value 5" must turn up in edField5. A shifted
    // assignment would show at once.
    for (int i = 0; i < 11; ++i)
        samples << QStringLiteral("value %1").arg(i);
    wizard.setSampleValues(samples);
    auto *next = wizard.findChild<QPushButton *>(QStringLiteral("btnNext"));
    QVERIFY(next);
    QCOMPARE(wizard.CurrentPage(), int(TNewVis::PageType));
    QCOMPARE(next->text(), Tr(TCaption::CAPTION_NEXT));
    // The US preset is selected when the wizard is made.
    QCOMPARE(wizard.SizeBox().Preset(), TSizePreset::USA);
    QCOMPARE(QSize(wizard.SizeBox().WidthMm(), wizard.SizeBox().HeightMm()), QSize(89, 51));
    next->click();
    QCOMPARE(wizard.CurrentPage(), int(TNewVis::PageFormat));
    next->click();
    QCOMPARE(wizard.CurrentPage(), int(TNewVis::PageData));
    QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("edField5"))->text(), QStringLiteral("value 5"));
    // The sample texts already stand in the fields, but they count as contact values only once
    // rbDataNow is chosen.
    QVERIFY(wizard.ContactValues().isEmpty());
    wizard.findChild<QRadioButton *>(QStringLiteral("rbDataNow"))->click();
    QCOMPARE(wizard.ContactValues(), samples);
    next->click();
    QCOMPARE(wizard.CurrentPage(), int(TNewVis::PageDesign));
    // Next is off on the design page, because the wizard waits for a choice there. The
    // btnFromScratch button makes that choice and turns the page itself.
    QVERIFY(!next->isEnabled());
    wizard.findChild<QPushButton *>(QStringLiteral("btnFromScratch"))->click();
    QCOMPARE(wizard.CurrentPage(), int(TNewVis::PageComposition));
    QVERIFY(next->isEnabled());
    QCOMPARE(next->text(), Tr(TCaption::CAPTION_CREATE_CARD));
    // Showing it again starts over with the choices kept.
    wizard.Restart(false);
    QCOMPARE(wizard.CurrentPage(), int(TNewVis::PageType));
    QCOMPARE(wizard.ContactValues(), samples);
    // Restart() takes back the page but not the data choice, and LoadCard() stays false because no
    // card was confirmed.
    QVERIFY(!wizard.LoadCard());
}

// Covers the check made on Next, which catches a value that was typed but not yet limited by
// leaving the field.
void TestNewCardSize::wizardRefusesATooSmallSize()
{
    TNewVis wizard(mDir.path() + u'/');
    wizard.setMessageHandler([this](const QString &text) { mMessages << text; });
    auto *next = wizard.findChild<QPushButton *>(QStringLiteral("btnNext"));
    // One step from the type page to the format page, where the size is checked.
    next->click();
    TCardSizeBox &box = wizard.SizeBox();
    box.setInches(true);
    // Typed without leaving the field: stored at once, unlimited; 0.2 in is under 0.25 in.
    box.WidthField()->setFocus();
    box.WidthField()->selectAll();
    QTest::keyClicks(box.WidthField(), QStringLiteral("0.2"));
    // 0.2 x 25.4 is 5.08, stored as 5. The value is below the minimum at this point because no
    // focus-out event has been sent, which is why TypeAndLeave isn't used here.
    QCOMPARE(box.WidthMm(), 5);
    wizard.Next();
    QCOMPARE(mMessages, QStringList{Tr(TCaption::MSG_ZEROSIZE)});
    // A refused size keeps the wizard on the page where it can be corrected.
    QCOMPARE(wizard.CurrentPage(), int(TNewVis::PageFormat));
}

// Builds a small composition library on disk and checks which entries the list offers, in what
// order, and which template file a choice leads to. Portrait compositions lie in the Vertical
// subfolder; badges have a folder of their own.
void TestNewCardSize::wizardCompositions()
{
    // Three landscape and five portrait compositions, one preview without its template.
    const QString root = mDir.path() + u'/';
    QDir().mkpath(root + QStringLiteral("Data/Blank/Vertical"));
    QDir().mkpath(root + QStringLiteral("Data/BlankBedg"));
    // Writes a preview and, if asked, an empty template beside it; listing needs only the file to
    // exist. A failing QVERIFY in here leaves just the lambda: the test is marked as failed but
    // runs on.
    auto make = [](const QString &base, QSize size, bool withTemplate) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(base + QStringLiteral(".jpg")));
        if (withTemplate) {
            QFile file(base + QStringLiteral(".prgi"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    };
    for (int i = 1; i <= 3; ++i)
        make(root + QStringLiteral("Data/Blank/%1").arg(i), {90, 50}, true);
    // This preview has no .prgi file, so no "L4" may appear in the lists below.
    make(root + QStringLiteral("Data/Blank/4"), {90, 50}, false);
    for (int i = 1; i <= 5; ++i)
        make(root + QStringLiteral("Data/Blank/Vertical/%1").arg(i), {50, 90}, true);
    make(root + QStringLiteral("Data/BlankBedg/1"), {90, 50}, true);

    TNewVis wizard(root);
    QListWidget *list = wizard.Compositions();
    // Shortens each entry to its orientation and number, "P2" for Vertical/2. The item's user data
    // holds the path, and the folder in it is the only source of the orientation here.
    auto names = [list] {
        QStringList result;
        for (int i = 0; i < list->count(); ++i) {
            const QString path = list->item(i)->data(Qt::UserRole).toString();
            result << (path.contains(QStringLiteral("/Vertical/")) ? QStringLiteral("P")
                                                                   : QStringLiteral("L")) +
                          QFileInfo(path).completeBaseName();
        }
        return result;
    };
    // The argument filters by orientation: 0 lists both with landscape first, 1 only landscape and
    // 2 only portrait.
    wizard.FillCompositions(0);
    QCOMPARE(names(), Latin({"L1", "L2", "L3", "P1", "P2", "P3", "P4", "P5"}));
    wizard.FillCompositions(1);
    QCOMPARE(names(), Latin({"L1", "L2", "L3"}));
    wizard.FillCompositions(2);
    QCOMPARE(names().size(), 5);
    // Rows count from 0, so row 1 of the portrait list is the second composition. The result is
    // the template's path, not the preview's.
    list->setCurrentRow(1);
    QCOMPARE(wizard.CompositionFile(), root + QStringLiteral("Data/Blank/Vertical/2.prgi"));
    QCOMPARE(wizard.CardKind(), 1);

    // The type decides both the folder and the kind number: badges read Data/BlankBedg and report
    // kind 4. The list is filled again afterwards so that it shows the new folder.
    wizard.setType(TNewVis::TypeBadge);
    QCOMPARE(wizard.HorPath(), root + QStringLiteral("Data/BlankBedg/"));
    QCOMPARE(wizard.CardKind(), 4);
    wizard.FillCompositions(0);
    QCOMPARE(names(), Latin({"L1"}));

    // A double-click on a composition creates the card.
    wizard.findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    wizard.findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    wizard.findChild<QPushButton *>(QStringLiteral("btnNext"))->click();
    wizard.findChild<QPushButton *>(QStringLiteral("btnFromScratch"))->click();
    // The signal is emitted directly because the list is never shown and has no reliable item
    // positions to click on.
    Q_EMIT list->itemDoubleClicked(list->item(0));
    QVERIFY(wizard.LoadCard());
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QCOMPARE(wizard.CompositionFile(), root + QStringLiteral("Data/BlankBedg/1.prgi"));
}

// Follows a preset from the radio button to the document, including what happens to a layer. The
// picture must shrink evenly: both sides are multiplied by 86 / 90, giving 382.2 x 191.1 from 400
// x 200. The height ratio 54 / 50 would enlarge it instead.
void TestNewCardSize::resizeWithAPreset()
{
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const QString path = mDir.filePath(QStringLiteral("p.png"));
    QVERIFY(image.save(path));
    auto *picture = dynamic_cast<TPicturesLayer *>(mEditor->AddPicture(0, path).layer);
    QVERIFY(picture);
    picture->setLocation(QRectF(100, 100, 400, 200));

    TfrmResizeBC dialog(*mEditor, false, false, 2);
    dialog.setMessageHandler([this](const QString &text, bool) { mMessages << text; });
    QCOMPARE(dialog.SizeBox().Preset(), TSizePreset::Rus);
    dialog.findChild<QRadioButton *>(QStringLiteral("vsCred"))->click();
    dialog.findChild<QPushButton *>(QStringLiteral("btnApply"))->click();
    QVERIFY(mMessages.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(mDoc->Geometry().widthMm, 86.0);
    QCOMPARE(mDoc->Geometry().heightMm, 54.0);
    // The exact values are 382.22 and 191.11, so the comparison allows 0.05 instead of asking for
    // equality.
    QVERIFY(qAbs(picture->Location().width() - 382.2) < 0.05);
    QVERIFY(qAbs(picture->Location().height() - 191.1) < 0.05);
}

// Typed numbers that would turn a landscape card into a portrait one are refused with a message,
// and neither the size nor the history changes.
void TestNewCardSize::resizeRefusesAnotherOrientation()
{
    TfrmResizeBC dialog(*mEditor, false, false, 2);
    dialog.setMessageHandler([this](const QString &text, bool) { mMessages << text; });
    const int steps = mEditor->History().StepCount();
    TCardSizeBox &box = dialog.SizeBox();
    TypeAndLeave(box.WidthField(), QStringLiteral("50"));
    TypeAndLeave(box.HeightField(), QStringLiteral("90"));
    // 50 x 90 would match Rus in portrait, but typing leaves the box on Pro. That matters for
    // Apply(): a free size is taken literally and refused, while a preset is turned to fit the
    // card.
    QCOMPARE(box.Preset(), TSizePreset::Pro);
    QVERIFY(!dialog.Apply());
    QCOMPARE(mMessages.size(), 1);
    // The message is put together from three captions. The outer ones are trimmed before
    // comparing, since spaces at the joins or ends are no part of the check; the middle one
    // depends on the orientation.
    QVERIFY(mMessages.at(0).startsWith(Tr(TCaption::MSG_NOT_CHANGE_ORIENT1).trimmed()));
    QVERIFY(mMessages.at(0).contains(Tr(TCaption::MSG_NOT_CHANGE_ORIENT2_V)));
    QVERIFY(mMessages.at(0).endsWith(Tr(TCaption::MSG_NOT_CHANGE_ORIENT3).trimmed()));
    QCOMPARE(mDoc->Geometry().widthMm, 90.0);
    QCOMPARE(mEditor->History().StepCount(), steps);
    QVERIFY(dialog.result() != QDialog::Accepted);
}

void TestNewCardSize::resizeWithALandscapePresetKeepsAPortraitCard()
{
    // The editor itself accepts the turn from 90 x 50 to 50 x 90. The orientation rule belongs to
    // the dialog, not to ResizeCard.
    QCOMPARE(mEditor->ResizeCard(50, 90), TCardEditor::kResizeDone);
    TfrmResizeBC dialog(*mEditor, false, false, 2);
    QCOMPARE(dialog.SizeBox().Preset(), TSizePreset::Rus);
    dialog.SizeBox().setSize(86, 54); // a preset chosen elsewhere in landscape numbers
    // With a preset selected, landscape numbers aren't an orientation change: Apply() turns 86 x
    // 54 into 54 x 86 to suit the portrait card.
    dialog.SizeBox().setPreset(TSizePreset::Cred);
    QVERIFY(dialog.Apply());
    QCOMPARE(mDoc->Geometry().widthMm, 54.0);
    QCOMPARE(mDoc->Geometry().heightMm, 86.0);
}

void TestNewCardSize::resizePassesOneSideAboveTheLimit()
{
    TfrmResizeBC dialog(*mEditor, false, false, 2);
    dialog.setMessageHandler([this](const QString &text, bool) { mMessages << text; });
    TypeAndLeave(dialog.SizeBox().WidthField(), QStringLiteral("300"));
    // Still 300 after the field is left; the wizard would have cut it to 200. The size is judged
    // only in Apply(), where one long side is allowed.
    QCOMPARE(dialog.SizeBox().WidthMm(), 300);
    QVERIFY(dialog.Apply());
    QVERIFY(mMessages.isEmpty());
    QCOMPARE(mDoc->Geometry().widthMm, 300.0);
    // A second dialog is opened because the first one has been accepted; this one starts from the
    // card as it now is, 300 x 50.
    TfrmResizeBC again(*mEditor, false, false, 2);
    again.setMessageHandler([this](const QString &text, bool) { mMessages << text; });
    TypeAndLeave(again.SizeBox().WidthField(), QStringLiteral("8"));
    QVERIFY(!again.Apply());
    // 8 x 50 is too small and would also turn the card, yet the only message is the one about the
    // size.
    QCOMPARE(mMessages, QStringList{Tr(TCaption::MSG_ZEROSIZE)});
}

// Edits in the dialog stay in its size box until Apply(), so Cancel has nothing to undo in the
// document.
void TestNewCardSize::cancelLeavesTheCard()
{
    TfrmResizeBC dialog(*mEditor, false, false, 2);
    TypeAndLeave(dialog.SizeBox().WidthField(), QStringLiteral("120"));
    TypeAndLeave(dialog.SizeBox().HeightField(), QStringLiteral("70"));
    dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(mDoc->Geometry().widthMm, 90.0);
    QCOMPARE(mDoc->Geometry().heightMm, 50.0);
}

// Pins the Russian captions letter for letter, so any change to these texts has to be made here as
// well.
void TestNewCardSize::captions()
{
    TNewVis wizard(mDir.path() + u'/');
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Новая визитка"));
    QCOMPARE(wizard.findChild<QRadioButton *>(QStringLiteral("vsUSA"))->text(),
             QStringLiteral("Стандатная визитка в США, 3.5 x 2 дюйма"));
    QCOMPARE(wizard.findChild<QLineEdit *>(QStringLiteral("edPicture"))->text(),
             QStringLiteral("Выбирается в окне редактора"));
    // The first flag opens the dialog in inches, which the two field texts below confirm.
    TfrmResizeBC dialog(*mEditor, true, false, 2);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Изменение размера"));
    // 90 x 50 mm in inches.
    QCOMPARE(dialog.SizeBox().WidthField()->text(), QStringLiteral("3.54"));
    QCOMPARE(dialog.SizeBox().HeightField()->text(), QStringLiteral("1.97"));
}

// Runs the whole route from the menu action through the wizard to the finished document, checking
// that size, bleed, kind and contact data all arrive.
void TestNewCardSize::newCardFromTheMainWindow()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    window->Document().NewBlankCard(90, 50);
    window->Editor().NewHistory();
    bool shown = false;
    // The runner stands in for showing the dialog modally: it receives the dialog, operates its
    // widgets and returns the result the window acts on. Dialogs of another type are rejected so
    // that the test can't hang.
    window->setDialogRunner([&shown](QDialog &dialog) {
        auto *wizard = qobject_cast<TNewVis *>(&dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        shown = true;
        auto *next = wizard->findChild<QPushButton *>(QStringLiteral("btnNext"));
        next->click();
        wizard->findChild<QRadioButton *>(QStringLiteral("vsCred"))->click();
        wizard->SizeBox().setBleed(3, true);
        next->click();
        wizard->findChild<QRadioButton *>(QStringLiteral("rbDataNow"))->click();
        auto *company = wizard->findChild<QLineEdit *>(QStringLiteral("edField0"));
        company->setText(QStringLiteral("Company from the wizard"));
        next->click();
        wizard->findChild<QPushButton *>(QStringLiteral("btnFromScratch"))->click();
        // Without a composition there is nothing to create; rejecting here makes the size checks
        // after the action fail.
        if (wizard->Compositions()->count() == 0)
            return int(QDialog::Rejected);
        wizard->Compositions()->setCurrentRow(0);
        // On the composition page this is the button that creates the card, so the result read
        // next is the accepted one.
        next->click();
        return wizard->result();
    });
    auto *action = window->findChild<QAction *>(QStringLiteral("actNewCard"));
    QVERIFY(action);
    action->trigger();
    QVERIFY(shown);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    const CardGeometry &geometry = window->Document().Geometry();
    QCOMPARE(geometry.widthMm, 86.0);
    QCOMPARE(geometry.heightMm, 54.0);
    QCOMPARE(geometry.bleedMm, 3);
    // The canvas has to be rebuilt for the new geometry, bleed included; a canvas left from the 90
    // x 50 card would differ.
    QCOMPARE(window->Document().Imaga().CanvasSize(), geometry.CanvasSize());
    QCOMPARE(window->Document().CardA().CardW, 86);
    QCOMPARE(window->Document().Imaga().Kind(), 1);
    QCOMPARE(window->ContactPanel()->Values().value(0), QStringLiteral("Company from the wizard"));
    // A new card: one history record, nothing to save yet.
    QCOMPARE(window->Editor().History().StepCount(), 1);
    QVERIFY(!window->Document().ProjectModified());
}

// A resize made through the menu is one history step, so a single Undo() brings back the 90 mm
// width.
void TestNewCardSize::resizeFromTheMainWindow()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    window->Document().NewBlankCard(90, 50);
    window->Editor().NewHistory();
    window->setDialogRunner([](QDialog &dialog) {
        auto *resize = qobject_cast<TfrmResizeBC *>(&dialog);
        if (!resize)
            return int(QDialog::Rejected);
        resize->findChild<QRadioButton *>(QStringLiteral("vsA8"))->click();
        resize->findChild<QPushButton *>(QStringLiteral("btnApply"))->click();
        return resize->result();
    });
    auto *action = window->findChild<QAction *>(QStringLiteral("actResizeCard"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Размер визитки"));
    const int steps = window->Editor().History().StepCount();
    action->trigger();
    QCOMPARE(window->Document().Geometry().widthMm, 74.0);
    QCOMPARE(window->Document().Geometry().heightMm, 52.0);
    QCOMPARE(window->Editor().History().StepCount(), steps + 1);
    window->Editor().Undo();
    QCOMPARE(window->Document().Geometry().widthMm, 90.0);
    QVERIFY(messages.isEmpty());
}

void TestNewCardSize::templateFromTheMainWindow()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    window->Document().NewBlankCard(90, 50);
    window->Editor().NewHistory();
    QString applied;
    window->setDialogRunner([&applied](QDialog &dialog) {
        auto *browser = qobject_cast<TVisTemps *>(&dialog);
        if (!browser)
            return int(QDialog::Rejected);
        // Some categories may be empty, so rows are tried until one shows templates. The bound of
        // 40 ends the loop if none does.
        for (int row = 0; browser->Shown().isEmpty() && row < 40; ++row)
            browser->ShowCategory(row);
        // Read before Apply is clicked, while the browser still holds the selection.
        applied = browser->SelectedTemplate();
        browser->ApplyButton()->click();
        return browser->result();
    });
    const int steps = window->Editor().History().StepCount();
    auto *action = window->findChild<QAction *>(QStringLiteral("actTemplates"));
    QVERIFY(action);
    // The tool bar's "Шаблоны визиток" button is the menu item's command, with an icon of its own.
    auto *tools = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QVERIFY(tools);
    QVERIFY(tools->actions().contains(action));
    QCOMPARE(action->toolTip(), QStringLiteral("Шаблоны визиток"));
    QVERIFY(!action->icon().isNull());
    // An icon object can be non-null and still have no image behind it, so a pixmap is actually
    // requested.
    QVERIFY(!action->icon().pixmap(24, 24).isNull());
    action->trigger();
    QVERIFY2(!applied.isEmpty(), "the shipped library has templates");
    QVERIFY(applied.endsWith(QStringLiteral(".prgi")));
    QCOMPARE(window->Editor().History().StepCount(), steps + 1);
    // The template is recorded as one step covering the full side, not as a step for each layer it
    // brings.
    QCOMPARE(window->Editor().History().Action(), asSideFull);
    QVERIFY(window->Document().Imaga().Layers().Count() > 0);
    QVERIFY(messages.isEmpty());
}

// The browser counts kinds from 0, business cards being 0 and badges 3, while the document uses
// the ck constants. The test follows the kind both ways: from the card into the browser and from
// an applied template back to the card.
void TestNewCardSize::templateTakesTheBrowsersKind()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    window->Document().NewBlankCard(90, 50);
    window->Editor().NewHistory();
    QCOMPARE(window->Document().Imaga().Kind(), int(ckBusinessCard));
    // The browser opens on the card's kind; the user picks "Бейджи" (the fourth) and applies a badge.
    int shownKind = -1;
    window->setDialogRunner([&shownKind](QDialog &dialog) {
        auto *browser = qobject_cast<TVisTemps *>(&dialog);
        if (!browser)
            return int(QDialog::Rejected);
        shownKind = browser->Kind();
        // The kind is set before the categories are walked, so the template found belongs to the
        // badges.
        browser->setKind(3);
        for (int row = 0; browser->Shown().isEmpty() && row < 40; ++row)
            browser->ShowCategory(row);
        browser->ApplyButton()->click();
        return browser->result();
    });
    auto *action = window->findChild<QAction *>(QStringLiteral("actTemplates"));
    QVERIFY(action);
    action->trigger();
    QCOMPARE(shownKind, 0);
    QCOMPARE(window->Document().Imaga().Kind(), int(ckBadge));
    // A badge hides the slogan and the e-mail that a business card shows.
    QVERIFY(!window->Document().Imaga().TxtEnable(CardIds::kSlogan));
    QVERIFY(!window->Document().Imaga().TxtEnable(CardIds::kEmail));
    QCOMPARE(window->Editor().History().Action(), asSideFull);
    // Undone, the card is a business card again; redone, a badge.
    auto *undo = window->findChild<QAction *>(QStringLiteral("actUndo"));
    auto *redo = window->findChild<QAction *>(QStringLiteral("actRedo"));
    QVERIFY(undo && redo);
    // The kind has to travel with the history record. If only the layers came back, the card would
    // keep a badge's hidden fields.
    undo->trigger();
    QCOMPARE(window->Document().Imaga().Kind(), int(ckBusinessCard));
    QVERIFY(window->Document().Imaga().TxtEnable(CardIds::kSlogan));
    redo->trigger();
    QCOMPARE(window->Document().Imaga().Kind(), int(ckBadge));
    // The next opening shows the badges.
    window->setDialogRunner([&shownKind](QDialog &dialog) {
        if (auto *browser = qobject_cast<TVisTemps *>(&dialog))
            shownKind = browser->Kind();
        return int(QDialog::Rejected);
    });
    action->trigger();
    QCOMPARE(shownKind, 3);
    QCOMPARE(window->Document().Imaga().Kind(), int(ckBadge));
    QVERIFY(messages.isEmpty());
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestNewCardSize)
#include "test_newcardsize.moc"
