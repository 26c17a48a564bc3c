// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that asks what a new reverse starts with, alone and from the main window's button.
#include "sides/reverseselect.h"

#include "../quietwindow.h"
#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "panels/sideselector.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vellumo;
using RS = TCardEditor::ReverseStart;

namespace {

// qRgb sets alpha to 255, so a pixel compared with one of these must be fully opaque as well as
// have the right colour.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Clicks a button of the reverse dialog as soon as it is shown.
void ClickInDialog(const QString &button)
{
    // A modal dialog blocks its caller in a nested event loop, so this has to be called before the
    // dialog is opened: the zero timer then fires inside that loop. The button name is captured by
    // value because this function has returned by the time the lambda runs.
    QTimer::singleShot(0, [button] {
        auto *dialog = qobject_cast<TFormBCReverseSelect *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *b = dialog->findChild<QPushButton *>(button);
        QVERIFY(b);
        b->click();
    });
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every case starts
// with its own window and a blank 90 x 50 mm card.
class TestReverseSelect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void texts();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void thumbnailsShowWhatEachGives();
    void choices_data();
    void choices();
    void backgroundOnlyFromTheWindow();
    void cancelLeavesTheCard();

private:
    // A face painted solid red with a rectangle in the middle.
    void paintFace();

    // Lives as long as the test object, so the windows of all cases are given the same settings
    // and user data paths.
    QTemporaryDir mDir;
    // The window's message handler keeps a reference to this list, so the list must outlive the
    // window; init empties it in place.
    QStringList mMessages;
    MainWindow *mWindow = nullptr;
};

void TestReverseSelect::init()
{
    QVERIFY(mDir.isValid());
    mMessages.clear();
    mWindow = MakeQuietWindow(QDir(mDir.path()), mMessages);
    mWindow->Document().NewBlankCard(90, 50);
    mWindow->Editor().NewHistory();
}

void TestReverseSelect::cleanup()
{
    delete mWindow;
    // Qt Test calls cleanup even after a failed init. With the pointer reset, an init that stops
    // before making a window leaves null here, and deleting null does nothing.
    mWindow = nullptr;
}

void TestReverseSelect::paintFace()
{
    mWindow->Editor().ChangeBackground(0, 0, [](TCardInfo &card, TBCBackground &background) {
        card.BGType = bgSolid;
        // The lowest byte is red here, the reverse of qRgb: 0x0000FF is pure red, and the
        // rectangle's 0x004080FF is red 255, green 128, blue 64.
        card.BGColor1 = 0x0000FF;
        background.Color = 0x0000FF;
    });
    const QSize canvas = mWindow->Imaga()->CanvasSize();
    QVERIFY(mWindow->Editor().AddRectangle(0, QPointF(canvas.width() / 2.0, canvas.height() / 2.0)));
}

void TestReverseSelect::texts()
{
    TFormBCReverseSelect dialog(*mWindow->Imaga(), 90, 50);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Оборотная сторона"));
    QCOMPARE(dialog.Button(RS::CopyOfFace)->text(), QStringLiteral("Копия лицевой"));
    QCOMPARE(dialog.Button(RS::CopyOfFace)->toolTip(),
             QStringLiteral("На оборотную сторону будут скопированы все текущие слои"));
    QCOMPARE(dialog.Button(RS::BackgroundOnly)->text(), QStringLiteral("Только фон"));
    QCOMPARE(dialog.Button(RS::BackgroundOnly)->toolTip(),
             QStringLiteral("На оборотную сторону будет скопирован только фон"));
    QCOMPARE(dialog.Button(RS::Empty)->text(), QStringLiteral("Пустая"));
    QCOMPARE(dialog.Button(RS::Empty)->toolTip(), QStringLiteral("Оборотная сторона будет пустой"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(), QStringLiteral("Отмена"));
}

// Landscape cards are expected 90 wide: 85 x 55 gives 55 * 90 / 85 = 58.2, so 58. Portrait ones
// fit within 40 x 60: 50 x 90 is limited by its height, and 50 * 60 / 90 = 33.3 gives 33. A square
// counts as portrait, hence 40 x 40 and not 90 x 90.
void TestReverseSelect::thumbnailSizes_data()
{
    QTest::addColumn<int>("widthMm");
    QTest::addColumn<int>("heightMm");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("landscape 90 x 50 fills the width of 90") << 90 << 50 << QSize(90, 50);
    QTest::newRow("wide 100 x 40 is 90 wide") << 100 << 40 << QSize(90, 36);
    QTest::newRow("landscape 85 x 55") << 85 << 55 << QSize(90, 58);
    QTest::newRow("portrait 50 x 90 within 40 x 60") << 50 << 90 << QSize(33, 60);
    QTest::newRow("square 60 x 60 is portrait") << 60 << 60 << QSize(40, 40);
}

void TestReverseSelect::thumbnailSizes()
{
    QFETCH(int, widthMm);
    QFETCH(int, heightMm);
    QFETCH(QSize, expected);
    // The window's card stays 90 x 50 in every row; only the millimetres handed to the dialog
    // change, so the expected size must follow from these arguments.
    TFormBCReverseSelect dialog(*mWindow->Imaga(), widthMm, heightMm);
    for (RS choice : {RS::CopyOfFace, RS::BackgroundOnly, RS::Empty}) {
        const QImage thumb = dialog.Thumbnail(choice);
        QCOMPARE(thumb.size(), expected);
        QCOMPARE(dialog.Button(choice)->iconSize(), expected);
        // The one-pixel black frame.
        QCOMPARE(thumb.pixel(0, 0), kBlack);
        QCOMPARE(thumb.pixel(thumb.width() - 1, thumb.height() - 1), kBlack);
        QCOMPARE(thumb.pixel(thumb.width() / 2, 0), kBlack);
        // One pixel in from the corner is no longer black, which limits the frame's thickness to
        // one pixel.
        QVERIFY(thumb.pixel(1, 1) != kBlack);
    }
}

void TestReverseSelect::thumbnailsShowWhatEachGives()
{
    paintFace();
    TFormBCReverseSelect dialog(*mWindow->Imaga(), 90, 50);
    // The thumbnail of a 90 x 50 card is 90 x 50 pixels, so this is its centre; the other point
    // lies inside the frame but clear of the rectangle.
    const QPoint middle(45, 25);
    const QPoint nearEdge(3, 3);
    // The face with its objects: the rectangle's orange (0x004080FF) in the middle.
    const QImage copy = dialog.Thumbnail(RS::CopyOfFace);
    QCOMPARE(copy.pixel(nearEdge), kRed);
    // Each channel may be off by at most 7. Plain background would still fail, as its green is 0
    // where 128 is expected.
    QVERIFY(qAbs(qRed(copy.pixel(middle)) - 255) < 8 && qAbs(qGreen(copy.pixel(middle)) - 128) < 8 &&
            qAbs(qBlue(copy.pixel(middle)) - 64) < 8);
    // The background alone: red everywhere.
    const QImage background = dialog.Thumbnail(RS::BackgroundOnly);
    QCOMPARE(background.pixel(nearEdge), kRed);
    QCOMPARE(background.pixel(middle), kRed);
    // Empty: white.
    const QImage empty = dialog.Thumbnail(RS::Empty);
    QCOMPARE(empty.pixel(nearEdge), kWhite);
    QCOMPARE(empty.pixel(middle), kWhite);
}

void TestReverseSelect::choices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("choice");
    QTest::newRow("copy of the face") << "btnCopyFace" << int(QDialog::Accepted) << int(RS::CopyOfFace);
    QTest::newRow("background only") << "btnBackgroundOnly" << int(QDialog::Accepted)
                                     << int(RS::BackgroundOnly);
    QTest::newRow("empty") << "btnEmpty" << int(QDialog::Accepted) << int(RS::Empty);
    // A cancelled dialog has no choice to compare; -1 makes choices() check the result code alone.
    QTest::newRow("cancel") << "btnCancel" << int(QDialog::Rejected) << -1;
}

void TestReverseSelect::choices()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(int, choice);
    TFormBCReverseSelect dialog(*mWindow->Imaga(), 90, 50);
    ClickInDialog(button);
    QCOMPARE(dialog.exec(), result);
    if (choice >= 0)
        QCOMPARE(int(dialog.Choice()), choice);
}

void TestReverseSelect::backgroundOnlyFromTheWindow()
{
    paintFace();
    // Switched off before the steps are counted, so this change stays out of the count; the hidden
    // layer must turn up hidden on the reverse too.
    mWindow->Imaga()->setTxtEnable(CardIds::kJob, false);
    const int steps = mWindow->HistoryManager()->StepCount();

    ClickInDialog(QStringLiteral("btnBackgroundOnly"));
    mWindow->findChild<QPushButton *>(QStringLiteral("sSpeedButton9"))->click();

    TPageBC *back = mWindow->Imagb();
    QVERIFY(back);
    QCOMPARE(back->Background(), mWindow->Imaga()->Background());
    // Red in the centre shows that the face's rectangle was left behind.
    QCOMPARE(back->Canvas().pixel(back->CanvasSize().width() / 2, back->CanvasSize().height() / 2), kRed);
    // Eleven layers are exactly the texts tagged 1010 to 1020, which leaves no room for a copied
    // rectangle.
    QCOMPARE(back->Layers().Count(), 11);
    for (int tag = 1010; tag <= 1020; ++tag) {
        const TBitmapLayer *text = back->Layers().FindByTag(tag);
        QVERIFY(dynamic_cast<const TTextLayer *>(text));
        // The texts stand in a column 60 apart: tag 1010 at y = 60, tag 1016 at 420, tag 1020 at
        // 660.
        QCOMPARE(text->Location().topLeft(), QPointF(100, 60 * (tag - 1009)));
        QCOMPARE(text->Visible(), tag != 1016);
    }
    QCOMPARE(mWindow->ShownView()->Side(), back);
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);
    QCOMPARE(mWindow->HistoryManager()->Action(), asSideCreate);
    // The selector now shows both sides.
    QVERIFY(mWindow->findChild<QWidget *>(QStringLiteral("spnlBCSides"))->isVisibleTo(mWindow));
    // The window is never shown in this test, so isVisible() would be false for both panels;
    // isVisibleTo() tells whether a panel would appear along with the window.
    QVERIFY(!mWindow->findChild<QWidget *>(QStringLiteral("spnlCreateBC"))->isVisibleTo(mWindow));
}

void TestReverseSelect::cancelLeavesTheCard()
{
    paintFace();
    const int steps = mWindow->HistoryManager()->StepCount();
    // Painting the face may already have marked the project as modified, so the flag is compared
    // with its value from just before the dialog.
    const bool modified = mWindow->ProjectModified();
    ClickInDialog(QStringLiteral("btnCancel"));
    mWindow->sSpeedButton9Click();
    QVERIFY(!mWindow->Imagb());
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps);
    QCOMPARE(mWindow->ProjectModified(), modified);
    QVERIFY(mWindow->findChild<QWidget *>(QStringLiteral("spnlCreateBC"))->isVisibleTo(mWindow));
}

// The class is declared in a .cpp file, so its moc output has to be included after it for Q_OBJECT
// to link.
QTEST_MAIN(TestReverseSelect)
#include "test_reverseselect.moc"
