// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/contactpanel.h"

#include "../quietwindow.h"
#include "app/mainwindow.h"
#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "editor/sideview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vellumo;

namespace {

// Index of a field in the panel (company 0 ... information 10).
constexpr int kCompany = 0;
// This is a position in the panel, not a tag. The tag on the face is the position plus 10 and on
// the reverse 1000 more, so the person is 5 here, 15 on the face and 1015 on the reverse.
constexpr int kPerson = 5;

// Types the text key by key, as a keyboard does (any script).
void TypeText(QWidget *field, const QString &text)
{
    // The character travels as the event's text with no key code, which is what lets Cyrillic
    // letters through without a matching key.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and does not take the event over, so a local object will do
        // and the field has handled the key when the call returns.
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Gives null for a missing side, for a tag no layer has and for a layer that is not a text, so a
// lookup needs no checks beforehand.
TTextLayer *Text(TPageBC *side, int tag)
{
    return side ? dynamic_cast<TTextLayer *>(side->Layers().FindByTag(tag)) : nullptr;
}

} // namespace

// Runs the contact panel inside a whole main window, because typing, selection, history and saving
// pass through it. The tests start the window themselves instead of init(), since one must write
// the settings first and the layout test needs no window at all.
class TestContactPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newCardShowsTheSampleValues();
    void storedValuesComeFirst();
    void fileWithoutValuesTakesTheFields();
    void typingIntoTheReverseChangesOnlyTheReverse();
    void typingIsOneStep();
    void copyDoesNotRestartTheTimer();
    void enteringAFieldSelectsItsText();
    void untickingThePersonHidesItAndSurvivesSaving();
    void newBadgeShowsFourFields();
    void boxesFollowTheEditor();
    void layoutByOrientation_data();
    void layoutByOrientation();

private:
    // A failed check in this helper or the two below leaves only the helper, though the test still
    // counts as failed.
    void startWindow();
    void newCard();
    // A reverse side holding the eleven contact texts with values "Reverse N", shown.
    void addReverse();

    QTemporaryDir mDir;
    QStringList mMessages;
    MainWindow *mWindow = nullptr;
    TContactPanel *mPanel = nullptr;
};

void TestContactPanel::initTestCase()
{
    // Keeps standard locations away from the user's own settings for the whole run.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

void TestContactPanel::init()
{
    // The window stores the contact fields here when it closes. Left in place, the values of one
    // test would fill the fields of the next instead of the samples.
    QFile::remove(QDir(mDir.path()).filePath(QStringLiteral("settings.ini")));
}

void TestContactPanel::startWindow()
{
    mMessages.clear();
    mWindow = MakeQuietWindow(QDir(mDir.path()), mMessages);
    // No window of the program waits for a user here.
    mWindow->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    // The spy is connected before the window is shown, so the signal cannot be missed however
    // early it comes.
    QSignalSpy started(mWindow, &MainWindow::firstActivationDone);
    mWindow->resize(1500, 950);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    // The tests go on only after the first activation has finished, so its work cannot mix with
    // what they do and count.
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 2000);
    mPanel = mWindow->ContactPanel();
    QVERIFY(mPanel);
}

void TestContactPanel::newCard()
{
    // The blank business card, which holds the eleven contact texts without values, as a new card does.
    const QString copy = QDir(mDir.path()).filePath(QStringLiteral("blank.prgi"));
    // QFile::copy refuses to overwrite, so the copy from an earlier test has to go first.
    QFile::remove(copy);
    // Tests load a copy in the temporary folder, which keeps the program's own blank card
    // unchanged.
    QVERIFY(QFile::copy(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi"), copy));
    QVERIFY(mWindow->LoadProj(copy));
    QVERIFY(Text(mWindow->Imaga(), CardIds::kCompany));
}

void TestContactPanel::addReverse()
{
    TPageBC &reverse = mWindow->Document().CreateReverse();
    // Tags on the reverse are the face's plus 1000, so the company text gets 1010 and the value
    // "Reverse 10". The last argument runs from 60 to 660 in steps of 60, which keeps the texts
    // apart.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        CreateTextXY(reverse, 100, id + 1000, QStringLiteral("Reverse %1").arg(id), 60.0 * (id - 9));
    // The texts were put on the side directly, so the contact records are brought in line before
    // the panel is asked to show that side.
    mWindow->Editor().SyncContactRecords();
    Q_EMIT mWindow->Editor().pageShowRequested(1);
    // Checked straight after the signal, so the panel must have switched before the emit returned.
    QCOMPARE(mPanel->Page(), 1);
}

void TestContactPanel::cleanup()
{
    if (mWindow)
        mWindow->setProjectModified(false);
    delete mWindow;
    // Set to null so that the cleanup after a test without a window has nothing to delete a second
    // time.
    mWindow = nullptr;
}

void TestContactPanel::newCardShowsTheSampleValues()
{
    startWindow();
    newCard();
    const QStringList samples = TContactPanel::SampleValues();
    QCOMPARE(samples.size(), 11);
    QCOMPARE(mPanel->Values(), samples);
    // Tags start at 10 and the list at 0, hence id - 10. Each sample must have reached both the
    // text layer and the card's record.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        QCOMPARE(Text(mWindow->Imaga(), id)->OriginalText(), samples.at(id - 10));
        QCOMPARE(*mWindow->Document().CardA().ContactText(id), samples.at(id - 10));
        QVERIFY(!samples.at(id - 10).isEmpty());
    }
    // Anchored at both ends, so the whole value must be three, three and four digits with dashes,
    // with no prefix before it.
    const QRegularExpression phone(QStringLiteral("^\\d{3}-\\d{3}-\\d{4}$"));
    QVERIFY(phone.match(samples.at(7)).hasMatch());
    QVERIFY(phone.match(samples.at(8)).hasMatch());
    QVERIFY(samples.at(9).startsWith(QStringLiteral("E-mail: ")));
    // A new card's history starts with the values on it.
    QCOMPARE(mWindow->HistoryManager()->StepCount(), 1);
    QVERIFY(!mWindow->ProjectModified());
}

void TestContactPanel::storedValuesComeFirst()
{
    {
        // The inner block matters: QSettings writes its values out when it is destroyed, and that
        // has to happen before the window starts and reads the file.
        QSettings settings(QDir(mDir.path()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("vnCompany"), QStringLiteral("Stored Co"));
        settings.setValue(QStringLiteral("vnPhone2"), QString());
    }
    startWindow();
    newCard();
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kCompany)->OriginalText(), QStringLiteral("Stored Co"));
    // A value stored empty stays empty; one not stored takes the sample.
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kPhone2)->OriginalText(), QString());
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kPerson)->OriginalText(), TContactPanel::SampleValues().at(5));

    // The fields go back into the settings when the window closes.
    mPanel->Field(kPerson)->setText(QStringLiteral("Пётр Сидоров"));
    // Finishes the pending typing at once, so the new name is settled before the window closes and
    // stores the fields.
    mPanel->FlushTyping();
    mWindow->setProjectModified(false);
    mWindow->close();
    QSettings settings(QDir(mDir.path()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("vnPerson")).toString(), QStringLiteral("Пётр Сидоров"));
}

void TestContactPanel::fileWithoutValuesTakesTheFields()
{
    startWindow();
    // The blank card holds the eleven texts but no contact values, as templates do.
    const QString copy = QDir(mDir.path()).filePath(QStringLiteral("no values.prgi"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi"), copy));
    QVERIFY(mWindow->LoadProj(copy));
    const QStringList samples = TContactPanel::SampleValues();
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        QCOMPARE(Text(mWindow->Imaga(), id)->OriginalText(), samples.at(id - 10));
    QCOMPARE(mPanel->Values(), samples);
}

// Types into the company field while the reverse is shown, then goes to the face and back. The
// same field serves both sides, so it must be filled from the right one at each change.
void TestContactPanel::typingIntoTheReverseChangesOnlyTheReverse()
{
    startWindow();
    newCard();
    addReverse();
    QCOMPARE(mPanel->Field(kCompany)->text(), QStringLiteral("Reverse 10"));
    QLineEdit *company = mPanel->Field(kCompany);
    company->selectAll();
    TypeText(company, QStringLiteral("Оборот"));
    // The text is still waiting for the 250 ms pause here. FlushTyping ends the wait, so the
    // checks below need no delay.
    QVERIFY(mPanel->TextTimer()->isActive());
    QCOMPARE(mPanel->TextTimer()->interval(), 250);
    mPanel->FlushTyping();

    QCOMPARE(Text(mWindow->Imagb(), 1010)->OriginalText(), QStringLiteral("Оборот"));
    QCOMPARE(mWindow->Document().CardB().text_CompanyName, QStringLiteral("Оборот"));
    const QString faceValue = TContactPanel::SampleValues().at(0);
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kCompany)->OriginalText(), faceValue);

    // The face shows its own value, the reverse its own again.
    Q_EMIT mWindow->Editor().pageShowRequested(0);
    QCOMPARE(company->text(), faceValue);
    Q_EMIT mWindow->Editor().pageShowRequested(1);
    QCOMPARE(company->text(), QStringLiteral("Оборот"));
}

void TestContactPanel::typingIsOneStep()
{
    startWindow();
    newCard();
    const int steps = mWindow->HistoryManager()->StepCount();
    QLineEdit *person = mPanel->Field(kPerson);
    person->setFocus();
    person->selectAll();
    // The keys give "Анна", Backspace leaves "Анн", and the next run completes "Анна Петрова". The
    // correction in the middle must not split the typing into two steps.
    TypeText(person, QStringLiteral("Анна"));
    QTest::keyClick(person, Qt::Key_Backspace);
    TypeText(person, QStringLiteral("а Петрова"));
    // The card shows the typing at once; the history waits for the pause.
    QVERIFY(mPanel->TextTimer()->isActive());
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kPerson)->OriginalText(), QStringLiteral("Анна Петрова"));
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps);
    // Lets the real timer run out instead of flushing, with 2 seconds allowed for a pause of 250
    // ms.
    QTRY_VERIFY_WITH_TIMEOUT(!mPanel->TextTimer()->isActive(), 2000);
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kPerson)->OriginalText(), QStringLiteral("Анна Петрова"));
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);
    QVERIFY(mWindow->ProjectModified());

    // One undo removes the whole name, and the field has to follow the card back to the sample.
    mWindow->UndoClick();
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kPerson)->OriginalText(), TContactPanel::SampleValues().at(5));
    QCOMPARE(person->text(), TContactPanel::SampleValues().at(5));
}

void TestContactPanel::copyDoesNotRestartTheTimer()
{
    startWindow();
    newCard();
    QLineEdit *site = mPanel->Field(4);
    site->selectAll();
    QVERIFY(!mPanel->TextTimer()->isActive());
    // The timer must start on a change of text, not on any key press: Ctrl+C changes nothing, so
    // there is nothing to record.
    QTest::keyClick(site, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!mPanel->TextTimer()->isActive());
    QCOMPARE(Text(mWindow->Imaga(), CardIds::kSite)->OriginalText(), TContactPanel::SampleValues().at(4));
    // End drops the selection, so the X is added to the address instead of replacing it.
    QTest::keyClick(site, Qt::Key_End);
    QTest::keyClick(site, Qt::Key_X);
    QVERIFY(mPanel->TextTimer()->isActive());
}

void TestContactPanel::enteringAFieldSelectsItsText()
{
    startWindow();
    newCard();
    // Entering a field selects the matching text on the card, so position 6 in the panel must lead
    // to the job text there.
    QTest::mouseClick(mPanel->Field(6), Qt::LeftButton);
    QCOMPARE(mPanel->CurrentContactTag(), CardIds::kJob);
    QVERIFY(mWindow->FSelection());
    QCOMPARE(mWindow->FSelection()->Tag(), CardIds::kJob);
    // Typing into another field without clicking it enters that field.
    QTest::keyClick(mPanel->Field(9), Qt::Key_X);
    QCOMPARE(mPanel->CurrentContactTag(), CardIds::kEmail);
    QCOMPARE(mWindow->FSelection()->Tag(), CardIds::kEmail);
}

void TestContactPanel::untickingThePersonHidesItAndSurvivesSaving()
{
    startWindow();
    newCard();
    QCheckBox *box = mPanel->Box(kPerson);
    QCOMPARE(box->text(), QStringLiteral("Ф.И.О."));
    const int steps = mWindow->HistoryManager()->StepCount();
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QVERIFY(!mPanel->Field(kPerson)->isEnabled());
    QVERIFY(!Text(mWindow->Imaga(), CardIds::kPerson)->Visible());
    // The side keeps its own flag beside the layer's visibility, and both have to say the person
    // is hidden.
    QVERIFY(!mWindow->Imaga()->TxtEnable(CardIds::kPerson));
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);

    const QString path = QDir(mDir.path()).filePath(QStringLiteral("hidden person.prgi"));
    mWindow->setSaveNameChooser([path](const QString &) { return path; });
    QVERIFY(mWindow->SaveProjAs());
    // Loading the saved project replaces the card, so the unticked box below is read from the file
    // and not left over.
    QVERIFY(mWindow->LoadProj(path));
    QVERIFY(!mPanel->Box(kPerson)->isChecked());
    QVERIFY(!mPanel->Field(kPerson)->isEnabled());
    QVERIFY(!Text(mWindow->Imaga(), CardIds::kPerson)->Visible());
    // The other ten fields must come back ticked and enabled, so the flag was saved for the person
    // alone.
    for (int i = 0; i < 11; ++i) {
        if (i != kPerson)
            QVERIFY(mPanel->Box(i)->isChecked() && mPanel->Field(i)->isEnabled());
    }

    // Ticking it again shows it; undo hides it again.
    QTest::mouseClick(mPanel->Box(kPerson), Qt::LeftButton);
    QVERIFY(Text(mWindow->Imaga(), CardIds::kPerson)->Visible());
    QVERIFY(mPanel->Field(kPerson)->isEnabled());
    mWindow->UndoClick();
    QVERIFY(!Text(mWindow->Imaga(), CardIds::kPerson)->Visible());
    QVERIFY(!mPanel->Box(kPerson)->isChecked());
}

void TestContactPanel::newBadgeShowsFourFields()
{
    startWindow();
    newCard();
    mWindow->Imaga()->setKind(ckBadge);
    // The kind is set on the face first, as this call is given only the page number and has to
    // choose the fields by the kind it finds there.
    mWindow->Editor().SetVisKind(0);
    // Company, person, job and information, as positions in the panel. Their tags are 10, 15, 16
    // and 20.
    const QList<int> shown = {0, 5, 6, 10};
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(mPanel->Box(i)->isChecked(), shown.contains(i));
        QCOMPARE(mPanel->Field(i)->isEnabled(), shown.contains(i));
        QCOMPARE(Text(mWindow->Imaga(), CardIds::kContactFirst + i)->Visible(), shown.contains(i));
    }
}

void TestContactPanel::boxesFollowTheEditor()
{
    startWindow();
    newCard();
    // However a text stops being shown (deleting it from the card hides it too), its box follows.
    mWindow->Editor().SetContactVisible(0, CardIds::kSlogan, false);
    QVERIFY(!mPanel->Box(1)->isChecked());
    QVERIFY(!mPanel->Field(1)->isEnabled());
    // Deleting a contact text from the card hides it: its box unticks as well.
    mWindow->FaceView()->SetSelection(Text(mWindow->Imaga(), CardIds::kJob));
    // Deleting a contact text does not remove its layer: the lookup below still finds the text,
    // now hidden.
    mWindow->DeleteSelection();
    QVERIFY(!mPanel->Box(6)->isChecked());
    QVERIFY(!mPanel->Field(6)->isEnabled());
    QVERIFY(!Text(mWindow->Imaga(), CardIds::kJob)->Visible());
    // A field whose side has no text keeps its box as the side's flag says.
    mWindow->Imaga()->Layers().Remove(Text(mWindow->Imaga(), CardIds::kPhone1));
    const int steps = mWindow->HistoryManager()->StepCount();
    // With no text layer to show or hide, the click must neither untick the box nor leave a step
    // in the history.
    QTest::mouseClick(mPanel->Box(7), Qt::LeftButton);
    QVERIFY(mPanel->Box(7)->isChecked());
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps);
}

void TestContactPanel::layoutByOrientation_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("field");
    QTest::addColumn<QPoint>("boxAt");
    QTest::addColumn<QPoint>("editAt");

    // In landscape the fields stand in two columns with rows 32 pixels apart. Site, the fifth, is
    // at 12 + 4 * 32 = 140, and person starts the second column at 12 again, which puts
    // information at 12 + 5 * 32 = 172.
    QTest::newRow("landscape company") << false << 0 << QPoint(72, 12) << QPoint(152, 12);
    QTest::newRow("landscape site") << false << 4 << QPoint(72, 140) << QPoint(152, 140);
    QTest::newRow("landscape person") << false << 5 << QPoint(392, 12) << QPoint(480, 12);
    QTest::newRow("landscape information") << false << 10 << QPoint(392, 172) << QPoint(480, 172);
    // In portrait there is one column with rows 33 pixels apart, so information is at 21 + 10 * 33
    // = 351.
    QTest::newRow("portrait company") << true << 0 << QPoint(5, 21) << QPoint(93, 21);
    QTest::newRow("portrait information") << true << 10 << QPoint(5, 351) << QPoint(93, 351);
}

void TestContactPanel::layoutByOrientation()
{
    QFETCH(bool, portrait);
    QFETCH(int, field);
    QFETCH(QPoint, boxAt);
    QFETCH(QPoint, editAt);
    // The panel stands alone and is never shown, so the positions must be set by SetPanelPosition
    // itself and not by a later layout pass.
    TContactPanel panel;
    panel.SetPanelPosition(portrait, 330);
    QCOMPARE(panel.Box(field)->geometry().topLeft(), boxAt);
    QCOMPARE(panel.Field(field)->geometry().topLeft(), editAt);
    // The fields keep one width in both layouts. In portrait a field ends at 93 + 220 = 313,
    // inside the 330 asked for.
    QCOMPARE(panel.Field(field)->width(), 220);
    if (!portrait)
        QCOMPARE(panel.maximumHeight(), 209);
    else
        QCOMPARE(panel.width(), 330);
}

QTEST_MAIN(TestContactPanel)
#include "test_contactpanel.moc"
