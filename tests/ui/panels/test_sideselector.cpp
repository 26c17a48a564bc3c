// SPDX-License-Identifier: GPL-3.0-or-later
// The side selector of the main window: thumbnails and their refresh, showing and deleting a side, and
// the card size in the status bar.
#include "panels/sideselector.h"

#include "../quietwindow.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "editor/sideview.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vellumo;
using RS = TCardEditor::ReverseStart;

namespace {

// Gathers the layer tags in the order side.Layers() yields them, so a comparison of two results
// checks the stacking sequence as well as which layers exist.
QList<int> TagsOf(const TPageBC &side)
{
    QList<int> tags;
    for (const auto &layer : side.Layers())
        tags.append(layer->Tag());
    return tags;
}

} // namespace

// Each test runs on its own window, built by init() and destroyed by cleanup(). The delete
// question is answered in code: its text is added to mQuestions and mAnswer is returned.
class TestSideSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fitThumbnail_data();
    void fitThumbnail();
    void portraitCardThumbnails();
    void oneOrTwoSides();
    void switchingKeepsTheModifiedMark();
    void frameSwitchesWithoutRecord();
    void thumbnailFollowsThroughTheTimer();
    void layingTheGridLeavesTheThumbnails();
    void deleteFace();
    void deleteReverse();
    void noLeavesBothSides();
    void cardSizeStatus_data();
    void cardSizeStatus();
    void statusBarShowsTheCardSize();

private:
    // Looks a widget up by its object name, which has to match the name set in the window exactly.
    // The result is null when no child has that name.
    QWidget *part(const char *name) const { return mWindow->findChild<QWidget *>(QString::fromLatin1(name)); }
    void twoSided(int widthMm = 90, int heightMm = 50);

    // Lives as long as the test object, so the windows of all tests here are opened on the same
    // directory.
    QTemporaryDir mDir;
    QStringList mMessages;
    QStringList mQuestions;
    MainWindow *mWindow = nullptr;
    // Read at the moment a question is asked, so a test may change it after init() has installed
    // the handler.
    QMessageBox::StandardButton mAnswer = QMessageBox::Yes;
};

void TestSideSelector::init()
{
    QVERIFY(mDir.isValid());
    mMessages.clear();
    mQuestions.clear();
    mAnswer = QMessageBox::Yes;
    mWindow = MakeQuietWindow(QDir(mDir.path()), mMessages);
    // The handler stands in for a message box, which would otherwise wait for a person. It
    // captures this, and the window that holds it is deleted in cleanup(), before the test object
    // goes.
    mWindow->setDeleteSideQuestionHandler([this](const QString &text) {
        mQuestions.append(text);
        return mAnswer;
    });
    mWindow->resize(1200, 800);
    mWindow->show();
    // isVisible() is true only when every ancestor is shown too, so the visibility checks in the
    // tests need the window on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
}

void TestSideSelector::cleanup()
{
    delete mWindow;
    mWindow = nullptr;
}

// Builds the card most tests start from: a rectangle on the face, a reverse copied from it, then
// an oval on the reverse alone. The face then has tag 901 and the reverse 1901 and 1501. The
// reverse is the side left on show.
void TestSideSelector::twoSided(int widthMm, int heightMm)
{
    mWindow->Document().NewBlankCard(widthMm, heightMm);
    mWindow->Editor().NewHistory();
    QVERIFY(mWindow->Editor().AddRectangle(0, QPointF(300, 300)));
    QVERIFY(mWindow->Editor().CreateReverseSide(RS::CopyOfFace));
    QVERIFY(mWindow->Editor().AddOval(1, QPointF(600, 300)));
}

// The results fit a box of 100 by 60 for a landscape card and 40 by 60 for a portrait one, keeping
// the card's proportions and rounding to whole pixels.
void TestSideSelector::fitThumbnail_data()
{
    QTest::addColumn<int>("widthMm");
    QTest::addColumn<int>("heightMm");
    QTest::addColumn<QSize>("expected");
    // Width is the limit: 50 * 100 / 90 = 55.6, rounded to 56.
    QTest::newRow("landscape 90 x 50") << 90 << 50 << QSize(100, 56);
    // At full width the height would be 64.7, over 60, so height is the limit: 85 * 60 / 55 =
    // 92.7, rounded to 93.
    QTest::newRow("landscape 85 x 55") << 85 << 55 << QSize(93, 60);
    // Height is the limit here: 50 * 60 / 90 = 33.3, rounded to 33.
    QTest::newRow("portrait 50 x 90") << 50 << 90 << QSize(33, 60);
    QTest::newRow("portrait 54 x 86") << 54 << 86 << QSize(38, 60);
    QTest::newRow("narrow portrait 30 x 100") << 30 << 100 << QSize(18, 60);
    // Equal sides take the portrait box, whose width of 40 is the limit. The landscape box would
    // have given 60 by 60.
    QTest::newRow("square is portrait") << 60 << 60 << QSize(40, 40);
}

void TestSideSelector::fitThumbnail()
{
    QFETCH(int, widthMm);
    QFETCH(int, heightMm);
    QFETCH(QSize, expected);
    // The landscape box is passed for the portrait rows too, so turning it round is left to
    // FitThumbnail().
    QCOMPARE(FitThumbnail(widthMm, heightMm, TSideSelector::kLandscapeBox), expected);
}

// Both sides share the card's proportions, so both thumbnails must come out at 33 by 60, and the
// widgets must take exactly the size of their images.
void TestSideSelector::portraitCardThumbnails()
{
    twoSided(50, 90);
    TSideSelector *selector = mWindow->SideSelector();
    for (int page : {0, 1}) {
        const QImage thumb = selector->Thumbnail(page);
        QVERIFY(thumb.width() <= 40);
        QVERIFY(thumb.height() <= 60);
        QCOMPARE(thumb.size(), QSize(33, 60));
        QCOMPARE(part(page ? "BCReverse" : "BCFace")->size(), QSize(33, 60));
    }
    // The panel is 40 pixels higher than a thumbnail.
    QCOMPARE(part("spnlBCSides")->height(), 100);
}

void TestSideSelector::oneOrTwoSides()
{
    mWindow->Document().NewBlankCard(90, 50);
    mWindow->Editor().NewHistory();
    // The two panels exclude each other: one offers to create a reverse, the other shows both
    // sides once there is one.
    QVERIFY(part("spnlCreateBC")->isVisible());
    QVERIFY(!part("spnlBCSides")->isVisible());
    QCOMPARE(qobject_cast<QLabel *>(part("lblOneSided"))->text(), QStringLiteral("Визитка односторонняя."));

    // Creating a reverse also switches to it, which the checks on the frame, cover and delete
    // button below depend on.
    QVERIFY(mWindow->Editor().CreateReverseSide(RS::Empty));
    QVERIFY(!part("spnlCreateBC")->isVisible());
    QVERIFY(part("spnlBCSides")->isVisible());
    QCOMPARE(qobject_cast<QLabel *>(part("lblBCFront"))->text(), QStringLiteral("Лицевая"));
    QCOMPARE(qobject_cast<QLabel *>(part("lblBCReverse"))->text(), QStringLiteral("Оборотная"));
    // The reverse is shown: its frame and delete button, the face's cover.
    QVERIFY(part("rtBCReverse")->isVisible());
    QVERIFY(!part("rtBCFace")->isVisible());
    QVERIFY(part("imgBCFaceDark")->isVisible());
    QVERIFY(!part("imgBCReverseDark")->isVisible());
    QVERIFY(part("BCReverseCancel")->isVisible());
    QVERIFY(!part("BCFaceCancel")->isVisible());
    // The thumbnails are centred at a quarter and three quarters of the selector's width.
    const int width = part("spnlBCSides")->width();
    // One pixel of slack covers the integer division and QRect::center(), which rounds down: a
    // width of 100 starting at 0 has its centre at 49.
    QVERIFY(qAbs(part("BCFace")->geometry().center().x() - width / 4) <= 1);
    QVERIFY(qAbs(part("BCReverse")->geometry().center().x() - width * 3 / 4) <= 1);
}

void TestSideSelector::switchingKeepsTheModifiedMark()
{
    twoSided();
    // Cleared after the edits in twoSided(), so a mark found at the end could only come from
    // switching sides.
    mWindow->setProjectModified(false);
    const int steps = mWindow->HistoryManager()->StepCount();

    QTest::mouseClick(part("lblBCFront"), Qt::LeftButton);
    QCOMPARE(mWindow->ShownView(), mWindow->FaceView());
    QVERIFY(part("rtBCFace")->isVisible());
    QVERIFY(part("imgBCReverseDark")->isVisible());
    // The cover lying over the hidden side takes clicks as well as the caption does.
    QTest::mouseClick(part("imgBCReverseDark"), Qt::LeftButton);
    QCOMPARE(mWindow->ShownView()->Side(), mWindow->Imagb());

    QVERIFY(!mWindow->ProjectModified());
    // Both switches are in the history even though neither marks the project as modified.
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 2);
    QCOMPARE(mWindow->HistoryManager()->Action(), asSideChange);
    QCOMPARE(mWindow->HistoryManager()->Changed(), 3);
    // A click on the side already shown does nothing.
    QTest::mouseClick(part("lblBCReverse"), Qt::LeftButton);
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 2);
}

void TestSideSelector::frameSwitchesWithoutRecord()
{
    twoSided();
    const int steps = mWindow->HistoryManager()->StepCount();
    // The second argument keeps the switch out of the history. Without it, as in
    // noLeavesBothSides(), ShowSide(0) adds a step.
    mWindow->ShowSide(0, false);
    QCOMPARE(mWindow->ShownView(), mWindow->FaceView());
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps);
}

void TestSideSelector::thumbnailFollowsThroughTheTimer()
{
    twoSided();
    TSideSelector *selector = mWindow->SideSelector();
    // Calling the timer's slot directly draws whatever twoSided() left pending, so the test starts
    // from current thumbnails without waiting.
    selector->tmBCSwitchButtonTimer();
    const QImage before = selector->Thumbnail(1);
    const QSize canvas = mWindow->Imagb()->CanvasSize();
    const QPoint middle(before.width() / 2, before.height() / 2);
    // The middle has to be white beforehand, or the colour found there later would not prove that
    // the new rectangle was drawn.
    QCOMPARE(before.pixel(middle), qRgb(255, 255, 255));

    // A rectangle in the middle of the reverse shown.
    QVERIFY(mWindow->Editor().AddRectangle(1, QPointF(canvas.width() / 2.0, canvas.height() / 2.0)));
    QVERIFY(selector->RefreshPending());
    // The edit only schedules a refresh; the old image stays until the timer's slot runs.
    QCOMPARE(selector->Thumbnail(1).pixel(middle), qRgb(255, 255, 255));
    selector->tmBCSwitchButtonTimer();
    QVERIFY(!selector->RefreshPending());
    const QRgb after = selector->Thumbnail(1).pixel(middle);
    // Each channel may be off by up to 7, so red from 248, green from 121 to 135 and blue from 57
    // to 71 pass.
    QVERIFY(qAbs(qRed(after) - 255) < 8 && qAbs(qGreen(after) - 128) < 8 && qAbs(qBlue(after) - 64) < 8);
    // The face's thumbnail stays as it was.
    QCOMPARE(selector->Thumbnail(0).pixel(middle), qRgb(255, 255, 255));
}

void TestSideSelector::layingTheGridLeavesTheThumbnails()
{
    twoSided();
    TSideSelector *selector = mWindow->SideSelector();
    // Clears the refresh left pending by twoSided(); otherwise the check after the click would see
    // that one.
    selector->tmBCSwitchButtonTimer();
    auto *show = mWindow->findChild<QCheckBox *>(QStringLiteral("chkShowHorizontal"));
    QVERIFY(show);
    show->click();
    // Confirms that the click really laid the grid, without which the next check would pass for no
    // reason.
    QVERIFY(mWindow->ShownView()->GridLayer());
    QVERIFY(!selector->RefreshPending());
    // A change of the card does restart the timer.
    QVERIFY(mWindow->Editor().AddOval(1, QPointF(400, 400)));
    QVERIFY(selector->RefreshPending());
}

void TestSideSelector::deleteFace()
{
    twoSided();
    // Both lists are taken before the deletion, because the reverse's layers get new tags when
    // they become the face.
    const QList<int> backTags = TagsOf(*mWindow->Imagb());
    const QList<int> faceTags = TagsOf(*mWindow->Imaga());
    // A side's delete button is visible only while that side is shown, so the face has to be
    // brought up first.
    QTest::mouseClick(part("lblBCFront"), Qt::LeftButton);
    QVERIFY(part("BCFaceCancel")->isVisible());

    // click() returns after the handler has answered Yes and the side is gone, so the checks can
    // follow at once.
    qobject_cast<QToolButton *>(part("BCFaceCancel"))->click();

    QCOMPARE(mQuestions, QStringList{QStringLiteral("Удалить лицевую сторону?")});
    QVERIFY(!mWindow->Imagb());
    // The former reverse moves into the face's place and each tag drops by 1000: 1901 becomes 901
    // and 1501 becomes 501.
    QList<int> expected;
    for (int tag : backTags)
        expected.append(tag - 1000);
    QCOMPARE(TagsOf(*mWindow->Imaga()), expected);
    QCOMPARE(mWindow->ShownView(), mWindow->FaceView());
    QVERIFY(part("spnlCreateBC")->isVisible());
    QVERIFY(!part("spnlBCSides")->isVisible());
    QCOMPARE(mWindow->HistoryManager()->Action(), asSideDelete);
    // Changed() holds the index of the deleted side: 0 here, 1 in deleteReverse().
    QCOMPARE(mWindow->HistoryManager()->Changed(), 0);

    // Undo has to restore both sides with their former tags, and show the face, which was on view
    // before the deletion.
    mWindow->UndoClick();
    QVERIFY(mWindow->Imagb());
    QCOMPARE(TagsOf(*mWindow->Imaga()), faceTags);
    QCOMPARE(TagsOf(*mWindow->Imagb()), backTags);
    QVERIFY(part("spnlBCSides")->isVisible());
    QCOMPARE(mWindow->ShownView()->Side(), mWindow->Imaga());
}

void TestSideSelector::deleteReverse()
{
    twoSided();
    // No switch is needed first, since twoSided() leaves the reverse on show.
    qobject_cast<QToolButton *>(part("BCReverseCancel"))->click();
    QCOMPARE(mQuestions, QStringList{QStringLiteral("Удалить оборотную сторону?")});
    QVERIFY(!mWindow->Imagb());
    QCOMPARE(TagsOf(*mWindow->Imaga()), QList<int>{901});
    QVERIFY(part("spnlCreateBC")->isVisible());
    QCOMPARE(mWindow->HistoryManager()->Changed(), 1);
    mWindow->UndoClick();
    // The copied rectangle comes first and the oval added after it second, the same sequence as
    // before the deletion.
    QCOMPARE(TagsOf(*mWindow->Imagb()), QList<int>({1901, 1501}));
}

void TestSideSelector::noLeavesBothSides()
{
    twoSided();
    mAnswer = QMessageBox::No;
    const int steps = mWindow->HistoryManager()->StepCount();
    qobject_cast<QToolButton *>(part("BCReverseCancel"))->click();
    mWindow->ShowSide(0);
    qobject_cast<QToolButton *>(part("BCFaceCancel"))->click();
    // Two questions prove that both clicks reached the handler, so the sides survived because of
    // the answer.
    QCOMPARE(mQuestions.size(), 2);
    QVERIFY(mWindow->Imagb());
    QCOMPARE(TagsOf(*mWindow->Imaga()), QList<int>{901});
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1); // the switch only
}

// Inches are millimetres divided by 25.4, rounded to two decimals: 90 gives 3.54 and 50 gives
// 1.97. The width stays first even when it is the smaller number, as in the portrait row.
void TestSideSelector::cardSizeStatus_data()
{
    QTest::addColumn<int>("widthMm");
    QTest::addColumn<int>("heightMm");
    QTest::addColumn<bool>("inches");
    QTest::addColumn<QString>("expected");
    QTest::newRow("90 x 50 in millimetres") << 90 << 50 << false << QStringLiteral("90 x 50 мм");
    QTest::newRow("90 x 50 in inches") << 90 << 50 << true << QStringLiteral("3.54 x 1.97 дюйма");
    QTest::newRow("whole inches drop their decimals") << 254 << 127 << true << QStringLiteral("10 x 5 дюйма");
    QTest::newRow("portrait 55 x 85 in inches") << 55 << 85 << true << QStringLiteral("2.17 x 3.35 дюйма");
}

void TestSideSelector::cardSizeStatus()
{
    QFETCH(int, widthMm);
    QFETCH(int, heightMm);
    QFETCH(bool, inches);
    QFETCH(QString, expected);
    QCOMPARE(CardSizeStatus(widthMm, heightMm, inches), expected);
}

void TestSideSelector::statusBarShowsTheCardSize()
{
    // Creating the card is enough to update the label. 85 / 25.4 = 3.346 shows as 3.35, and 55 /
    // 25.4 = 2.165 as 2.17.
    mWindow->Document().NewBlankCard(85, 55);
    // A new settings file says inches.
    QCOMPARE(mWindow->findChild<QLabel *>(QStringLiteral("statusCardSize"))->text(),
             QStringLiteral("3.35 x 2.17 дюйма"));
}

QTEST_MAIN(TestSideSelector)
#include "test_sideselector.moc"
