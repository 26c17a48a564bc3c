// SPDX-License-Identifier: GPL-3.0-or-later
#include "design/designdialog.h"

#include "../quietwindow.h"
#include "app/mainwindow.h"
#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "panels/contactpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Checks the design dialog alone and then through the main window, where its choice is applied to
// the contact texts and background of the side shown. The window tests call startWindow for a
// blank card with its contact texts, and cleanup deletes the window afterwards. A runner set with
// setDesignDialogRunner replaces the user: it changes or reads the form, and its return value says
// whether the choice is applied. Texts are compared before and after through Look, and history
// steps are counted to show that a design is a single step.
TTextLayer *Text(TPageBC *side, int tag)
{
    // Gives null for a missing side, an unknown tag or a layer that is not a text.
    return side ? dynamic_cast<TTextLayer *>(side->Layers().FindByTag(tag)) : nullptr;
}

// Two installed font families other than the dialog's default, for choices that visibly change.
QStringList TwoFonts()
{
    // The default font is taken out first, because choosing it again would change nothing. With
    // too few families installed the list is shorter than two, which initTestCase checks.
    QStringList families = QFontDatabase::families();
    families.removeAll(TMasterForm::DefaultFont());
    return families.mid(0, 2);
}

// What a text looks like, to see that it did not change.
QString Look(const TTextLayer *text)
{
    // Font, solid colour in hexadecimal, fill mode and wording go into one string, so a single
    // comparison covers all four. Position and size are not part of it.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(text->Text().FontName())
        .arg(text->Text().FillSolid(), 8, 16)
        .arg(int(text->Text().FillMode()))
        .arg(text->OriginalText());
}

} // namespace

// The tests run in the order of their declaration. startWindow is not a slot, so Qt Test does not
// run it as a test.
class TestDesignDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void defaults();
    void previewFollowsTheChoices();
    void colourSwatch_data();
    void colourSwatch();
    void onlyFontKeepsColoursAndMakesSolid();
    void fontsAndColoursInOneStep();
    void reverseLeavesTheFace();
    void cancelChangesNothing();
    void startsFromTheCardsDesign_data();
    void startsFromTheCardsDesign();
    void applyingAtOnceKeepsTheCard();

private:
    void startWindow();

    // Lives as long as the test object, so files from one test are still there in the next.
    QTemporaryDir mDir;
    QStringList mMessages;
    // Stays null in tests that need only the dialog.
    MainWindow *mWindow = nullptr;
};

void TestDesignDialog::initTestCase()
{
    // Sends the standard settings and data paths to test locations, away from those of the user.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
    QVERIFY2(TwoFonts().size() == 2, "the tests need three installed font families");
}

// Called by the tests that need a card. The window made here belongs to mWindow until cleanup
// deletes it.
void TestDesignDialog::startWindow()
{
    mMessages.clear();
    mWindow = MakeQuietWindow(QDir(mDir.path()), mMessages);
    // No window of the program waits for a user here.
    mWindow->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    // Has to be set up before show, or the signal could come before it is counted.
    QSignalSpy started(mWindow, &MainWindow::firstActivationDone);
    mWindow->resize(1500, 950);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 2000);
    // The blank business card with its eleven contact texts.
    const QString copy = QDir(mDir.path()).filePath(QStringLiteral("blank.prgi"));
    // The folder is shared by all tests and QFile::copy does not overwrite, so the previous copy
    // has to go first.
    QFile::remove(copy);
    QVERIFY(QFile::copy(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi"), copy));
    QVERIFY(mWindow->LoadProj(copy));
    // Later code uses the contact texts without checking for null, so a card without them must
    // fail here.
    QVERIFY(Text(mWindow->Imaga(), CardIds::kCompany));
}

// Qt Test calls this after each test, also when a check has failed and left the test early, so the
// window is deleted here and not in the tests. Resetting the pointer keeps a dialog-only test from
// deleting it again.
void TestDesignDialog::cleanup()
{
    if (mWindow)
        mWindow->setProjectModified(false);
    delete mWindow;
    mWindow = nullptr;
}

void TestDesignDialog::defaults()
{
    TMasterForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Настройка дизайна"));
    QCOMPARE(form.MainFont(), TMasterForm::DefaultFont());
    QCOMPARE(form.OtherFont(), TMasterForm::DefaultFont());
    QCOMPARE(form.MainColor(), QColor(255, 66, 66));
    QCOMPARE(form.OtherColor(), QColor(110, 110, 110));
    QCOMPARE(form.findChild<THsvBox *>(QStringLiteral("HSVBox1"))->hue(), 120);
    QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("AppFont"))->isChecked());
    QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("AppTxColor"))->isChecked());
    QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("AppBack"))->isChecked());
    const TCardEditor::TDesignStyle style = form.Choice();
    // Colours are compared as 0xAARRGGBB with full opacity: 66 is 0x42 and 110 is 0x6E, so (255,
    // 66, 66) becomes 0xFFFF4242.
    QCOMPARE(style.mainColor, 0xFFFF4242u);
    QCOMPARE(style.otherColor, 0xFF6E6E6Eu);
    QVERIFY(style.applyFont && style.applyTextColor && !style.applyBackground);
    QCOMPARE(form.PreviewLabel("lblPrevCompany")->text(), QStringLiteral("Название компании"));
    QCOMPARE(form.PreviewLabel("lblPrevCompany")->font().pixelSize(), 21);
    QVERIFY(form.PreviewLabel("lblPrevCompany")->font().bold());
    QCOMPARE(form.PreviewLabel("lblPrevPerson")->font().pixelSize(), 16);
}

void TestDesignDialog::previewFollowsTheChoices()
{
    TMasterForm form;
    const QStringList fonts = TwoFonts();
    form.setMainFont(fonts.at(0));
    form.setOtherFont(fonts.at(1));
    const int width = form.Preview()->width();
    for (const char *name : {"lblPrevCompany", "lblPrevPerson"}) {
        QLabel *label = form.PreviewLabel(name);
        QCOMPARE(label->font().family(), fonts.at(0));
        // A new font changes the width of the label, so it must be placed anew to stay centred.
        QCOMPARE(label->x(), (width - label->width()) / 2);
    }
    for (const char *name : {"lblPrevSlogan", "lblPrevJob"}) {
        QLabel *label = form.PreviewLabel(name);
        QCOMPARE(label->font().family(), fonts.at(1));
        QCOMPARE(label->x(), (width - label->width()) / 2);
    }
    for (const char *name : {"lblPrevHours", "lblPrevSite"}) {
        QLabel *label = form.PreviewLabel(name);
        QCOMPARE(label->font().family(), fonts.at(1));
        // These labels are set against the right edge with a margin of 16 pixels, so the right end
        // stays fixed and the left one moves with the font.
        QCOMPARE(label->x() + label->width(), width - 16);
    }
    form.setBackgroundColor(QColor(10, 200, 30));
    QCOMPARE(form.Preview()->palette().color(QPalette::Window), QColor(10, 200, 30));
    // TColor holds the channels in reverse order, blue first: 30 is 0x1E, 200 is 0xC8 and 10 is
    // 0x0A, together 0x1EC80A.
    QCOMPARE(form.Choice().background, TColor(0x1EC80A));
}

void TestDesignDialog::colourSwatch_data()
{
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("main colour taken") << true << true;
    QTest::newRow("main colour cancelled") << true << false;
    QTest::newRow("other colour taken") << false << true;
    QTest::newRow("other colour cancelled") << false << false;
}

void TestDesignDialog::colourSwatch()
{
    QFETCH(bool, main);
    QFETCH(bool, confirmed);
    TMasterForm form;
    const QColor before = main ? form.MainColor() : form.OtherColor();
    QColor offered;
    // Stands in for the colour dialog. It notes the colour it was opened with, which must be the
    // current one, and returns nothing for a cancelled choice.
    form.setColorDialog([&](const QColor &initial, QWidget *) -> std::optional<QColor> {
        offered = initial;
        return confirmed ? std::optional<QColor>(QColor(0, 128, 255)) : std::nullopt;
    });
    form.ChooseColor(main);
    QCOMPARE(offered, before);
    const QColor expected = confirmed ? QColor(0, 128, 255) : before;
    QCOMPARE(main ? form.MainColor() : form.OtherColor(), expected);
    // The person's label shows the main colour and the phone's label the other one. A taken colour
    // appears in the style sheet as #0080ff; after a cancel the old one must still be there.
    const QLabel *label = form.PreviewLabel(main ? "lblPrevPerson" : "lblPrevPhone");
    QVERIFY(label->styleSheet().contains(expected.name()));
}

void TestDesignDialog::onlyFontKeepsColoursAndMakesSolid()
{
    startWindow();
    TPageBC *face = mWindow->Imaga();
    // Gives two contact texts a fill that is not solid, so that the change to solid can be seen.
    Text(face, CardIds::kCompany)->Text().setFillMode(tfmGradient);
    Text(face, CardIds::kEmail)->Text().setFillMode(tfmTexture);
    QMap<int, quint32> colours;
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        colours[id] = Text(face, id)->Text().FillSolid();
    // Adds a text that is not one of the contact texts. It gets a gradient as well, and the design
    // must leave it alone.
    mWindow->sbAddTextClick();
    TTextLayer *free = Text(face, CardIds::kFreeTextFirst);
    QVERIFY(free);
    free->Text().setFillMode(tfmGradient);
    const QString freeLook = Look(free);
    // Read after the free text was added, so only the step of the design itself is counted.
    const int steps = mWindow->HistoryManager()->StepCount();

    const QStringList fonts = TwoFonts();
    mWindow->setDesignDialogRunner([&](TMasterForm &form) {
        form.setMainFont(fonts.at(0));
        form.setOtherFont(fonts.at(1));
        // The font box is checked by default, so only fonts are applied.
        form.findChild<QCheckBox *>(QStringLiteral("AppTxColor"))->setChecked(false);
        return true;
    });
    mWindow->findChild<QAction *>(QStringLiteral("actDesignColors"))->trigger();

    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const TTextLayer *text = Text(face, id);
        // Company and person take the main font, the remaining contact texts the other one. Their
        // solid colours stay, but the fill mode becomes solid.
        const bool main = id == CardIds::kCompany || id == CardIds::kPerson;
        QCOMPARE(text->Text().FontName(), fonts.at(main ? 0 : 1));
        QCOMPARE(text->Text().FillSolid(), colours[id]);
        QCOMPARE(text->Text().FillMode(), tfmSolid);
    }
    QCOMPARE(Look(free), freeLook);
}

void TestDesignDialog::fontsAndColoursInOneStep()
{
    startWindow();
    TPageBC *face = mWindow->Imaga();
    const int steps = mWindow->HistoryManager()->StepCount();
    mWindow->setDesignDialogRunner([&](TMasterForm &form) {
        form.setMainColor(QColor(0, 0, 200));
        form.setOtherColor(QColor(0, 120, 0));
        form.setBackgroundColor(QColor(250, 240, 200));
        // The background is off by default and has to be switched on; fonts and text colours are
        // on already.
        form.findChild<QCheckBox *>(QStringLiteral("AppBack"))->setChecked(true);
        return true;
    });
    mWindow->DesignColorsClick();
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const bool main = id == CardIds::kCompany || id == CardIds::kPerson;
        // 200 is 0xC8 in the blue channel and 120 is 0x78 in the green one.
        QCOMPARE(Text(face, id)->Text().FillSolid(), main ? 0xFF0000C8u : 0xFF007800u);
    }
    // Samples the middle of the card three pixels above the lower edge. Each channel may differ by
    // 2 from the chosen colour.
    const QColor back =
        face->Canvas().pixelColor(face->CanvasSize().width() / 2, face->CanvasSize().height() - 3);
    QVERIFY(qAbs(back.red() - 250) <= 2 && qAbs(back.green() - 240) <= 2 && qAbs(back.blue() - 200) <= 2);
    // One undo takes all of it back.
    mWindow->UndoClick();
    QVERIFY(Text(face, CardIds::kCompany)->Text().FillSolid() != 0xFF0000C8u);
    QCOMPARE(face->Canvas().pixelColor(face->CanvasSize().width() / 2, face->CanvasSize().height() - 3),
             QColor(Qt::white));
}

void TestDesignDialog::reverseLeavesTheFace()
{
    startWindow();
    // The reverse side uses the contact ids plus 1000 as tags. The texts are spaced 60 apart: id
    // 10 gives 60, id 11 gives 120.
    TPageBC &reverse = mWindow->Document().CreateReverse();
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        CreateTextXY(reverse, 100, id + 1000, QStringLiteral("Reverse %1").arg(id), 60.0 * (id - 9));
    // Switches the window to the reverse side, which makes it the side the design is applied to.
    Q_EMIT mWindow->Editor().pageShowRequested(1);
    QMap<int, QString> face;
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        face[id] = Look(Text(mWindow->Imaga(), id));
    // One pixel of the face's background, taken before the design, to show later that the new
    // background went to the reverse side only.
    const QColor faceBack = mWindow->Imaga()->Canvas().pixelColor(5, 5);

    const QStringList fonts = TwoFonts();
    mWindow->setDesignDialogRunner([&](TMasterForm &form) {
        form.setMainFont(fonts.at(0));
        form.setOtherFont(fonts.at(1));
        form.findChild<QCheckBox *>(QStringLiteral("AppBack"))->setChecked(true);
        form.setBackgroundColor(QColor(20, 20, 120));
        return true;
    });
    mWindow->DesignColorsClick();
    // Tag 1015 is the person (15 + 1000) and gets the main font; 1017 belongs to the rest and gets
    // the other one.
    QCOMPARE(Text(mWindow->Imagb(), 1015)->Text().FontName(), fonts.at(0));
    QCOMPARE(Text(mWindow->Imagb(), 1017)->Text().FontName(), fonts.at(1));
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        QCOMPARE(Look(Text(mWindow->Imaga(), id)), face[id]);
    QCOMPARE(mWindow->Imaga()->Canvas().pixelColor(5, 5), faceBack);
}

void TestDesignDialog::cancelChangesNothing()
{
    startWindow();
    const int steps = mWindow->HistoryManager()->StepCount();
    const QString before = Look(Text(mWindow->Imaga(), CardIds::kCompany));
    mWindow->setDesignDialogRunner([](TMasterForm &form) {
        // The form is changed and then cancelled, so the new colour must not reach the card, the
        // history or the modified flag.
        form.setMainColor(QColor(1, 2, 3));
        return false;
    });
    mWindow->DesignColorsClick();
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps);
    QCOMPARE(Look(Text(mWindow->Imaga(), CardIds::kCompany)), before);
    QVERIFY(!mWindow->ProjectModified());
}

void TestDesignDialog::startsFromTheCardsDesign_data()
{
    QTest::addColumn<bool>("hideCompany");
    QTest::addColumn<bool>("twoColours");
    QTest::addColumn<bool>("reverse");
    // Each of the later rows changes one condition against this first one, so a failure points to
    // its cause.
    QTest::newRow("company and slogan, one colour") << false << false << false;
    QTest::newRow("company hidden: the person's name") << true << false << false;
    QTest::newRow("two colours: the one under the name") << false << true << false;
    QTest::newRow("the reverse side shown") << false << false << true;
}

void TestDesignDialog::startsFromTheCardsDesign()
{
    QFETCH(bool, hideCompany);
    QFETCH(bool, twoColours);
    QFETCH(bool, reverse);
    startWindow();
    TPageBC *side = mWindow->Imaga();
    // Added to the contact ids below, so the same lines work for both sides: company + 0 on the
    // face, company + 1000 on the reverse.
    const int offset = reverse ? 1000 : 0;
    if (reverse) {
        TPageBC &back = mWindow->Document().CreateReverse();
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
            CreateTextXY(back, 100, id + offset, QStringLiteral("Обратная сторона %1").arg(id), 60.0 * (id - 9));
        Q_EMIT mWindow->Editor().pageShowRequested(1);
        side = mWindow->Imagb();
    }
    const QStringList fonts = TwoFonts();
    // The company in one font and colour, the person in another, the slogan (the first other text) in a
    // third colour; the description after it differs, and is not what the dialog takes.
    Text(side, CardIds::kCompany + offset)->Text().setFontName(fonts.at(0));
    Text(side, CardIds::kCompany + offset)->Text().setFillSolid(0xFF1A2B3Cu);
    Text(side, CardIds::kPerson + offset)->Text().setFontName(fonts.at(1));
    Text(side, CardIds::kPerson + offset)->Text().setFillSolid(0xFF204060u);
    Text(side, CardIds::kSlogan + offset)->Text().setFontName(fonts.at(1));
    Text(side, CardIds::kSlogan + offset)->Text().setFillSolid(0xFF00AA00u);
    Text(side, CardIds::kDescription + offset)->Text().setFillSolid(0xFFAA0000u);
    // With the company hidden, the dialog has to take its main style from the person.
    if (hideCompany)
        side->setTxtEnable(CardIds::kCompany + offset, false);
    // The background the names stand on: the painted side under the main text (a two-colour fill's
    // upper colour here), as TColor 0x00BBGGRR.
    QImage &canvas = side->Canvas();
    const TTextLayer *main = Text(side, (hideCompany ? CardIds::kPerson : CardIds::kCompany) + offset);
    const QPoint under = main->Location().center().toPoint();
    canvas.fill(QColor(0xFA, 0xF0, 0xC8));
    if (twoColours) {
        // The upper part reaches 20 pixels below the middle of the main text, so the colour there
        // is the upper one. The block ends the painter before the dialog reads the image.
        QPainter painter(&canvas);
        painter.fillRect(QRect(0, 0, canvas.width(), under.y() + 20), QColor(0x30, 0x20, 0x10));
    }

    TCardEditor::TDesignStyle seen;
    mWindow->setDesignDialogRunner([&](TMasterForm &form) {
        // The form already holds the styles taken from the card when the runner is called.
        // Returning false leaves the card as it is.
        seen = form.Choice();
        return false;
    });
    mWindow->DesignColorsClick();
    QCOMPARE(seen.mainFont, fonts.at(hideCompany ? 1 : 0));
    QCOMPARE(seen.mainColor, hideCompany ? 0xFF204060u : 0xFF1A2B3Cu);
    QCOMPARE(seen.otherFont, fonts.at(1));
    QCOMPARE(seen.otherColor, 0xFF00AA00u);
    // Red and blue change places in a TColor: (0x30, 0x20, 0x10) becomes 0x00102030 and (0xFA,
    // 0xF0, 0xC8) becomes 0x00C8F0FA.
    QCOMPARE(seen.background, twoColours ? 0x00102030u : 0x00C8F0FAu);
    // What is applied keeps the dialog's defaults.
    QVERIFY(seen.applyFont && seen.applyTextColor && !seen.applyBackground);
}

void TestDesignDialog::applyingAtOnceKeepsTheCard()
{
    startWindow();
    TPageBC *face = mWindow->Imaga();
    QMap<int, QString> before;
    for (int id : {CardIds::kCompany, CardIds::kSlogan})
        before[id] = Look(Text(face, id));
    // Accepts without touching the form, so what is applied is exactly what the dialog read from
    // the card.
    mWindow->setDesignDialogRunner([](TMasterForm &) { return true; });
    mWindow->DesignColorsClick();
    // The texts the dialog took its styles from keep their fonts and colours (the others take theirs:
    // the dialog has one style for the names and one for the rest).
    for (int id : {CardIds::kCompany, CardIds::kSlogan})
        QCOMPARE(Look(Text(face, id)), before[id]);
}

// Supplies main with a QApplication for the widgets. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDesignDialog)
#include "test_designdialog.moc"
