// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/cropla.h"

#include "../quietwindow.h"
#include "card/picturelayer.h"
#include "editing/cardeditor.h"
#include "i18n/captions.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vellumo;

// Tests cropping a picture, from the pixel and frame arithmetic up to the crop command of the main
// window. The first tests call Bridge and TCropView::RBResizing on plain values. The next ones
// build a TCropLa around a white picture and drag its frame with simulated mouse events. The rest
// go through MainWindow, where a dialog runner stands in for the user and its return code decides
// whether the crop is made. Where the history is checked, its step count is read after the setup,
// so that only the crop command is measured.
class TestCropLa : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bridge_data();
    void bridge();
    void resizingCheck_data();
    void resizingCheck();
    void startFrameInTheMiddle();
    void frameDraggedPastTheEdgeKeepsItsSize();
    void frameResizedPastTheEdgeStopsThere();
    void layerWithoutAPictureIsOnlyTold();
    void okCropsInOneRecordAndCancelChangesNothing();
    void croppingAgainShowsTheWholeSource();
    void cropButtonOpensTheWindow();

private:
    QString PicturePath(QSize size);
    // Holds the picture file and is the folder given to the quiet windows. It is deleted together
    // with the test object.
    QTemporaryDir mDir;
};

// Writes a white PNG of the given size and returns its path, or an empty string when saving fails.
// The file name is fixed, so a second call overwrites the picture of the first.
QString TestCropLa::PicturePath(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QString path = mDir.filePath(QStringLiteral("photo.png"));
    return image.save(path) ? path : QString();
}

void TestCropLa::bridge_data()
{
    QTest::addColumn<QColor>("in");
    // The expected colours fit channel + channel * amount / 255, held at 255 at most. For 125 and
    // 200 the change is 98.04, cut to 98, which gives 223.
    QTest::addColumn<int>("amount");
    QTest::addColumn<QColor>("out");
    // 255 darkened to 125 outside the frame, 125 brightened to 223 inside it.
    QTest::newRow("dark") << QColor(255, 255, 255, 200) << -130 << QColor(125, 125, 125, 200);
    QTest::newRow("bright") << QColor(125, 125, 125) << 200 << QColor(223, 223, 223);
    // 200 + 156 would be 356 and stops at 255, while 10 + 7 gives 17. The zero channel stays zero
    // because the change is proportional to the channel.
    QTest::newRow("clamped") << QColor(200, 10, 0) << 200 << QColor(255, 17, 0);
    // The change is truncated, not the sum: 100 * -130 / 255 is -50.98, cut to -50, which leaves
    // 50. Truncating the sum 49.02 would give 49.
    QTest::newRow("truncated toward zero") << QColor(100, 3, 1) << -130 << QColor(50, 2, 1);
    QTest::newRow("nothing") << QColor(1, 2, 3) << 0 << QColor(1, 2, 3);
}

void TestCropLa::bridge()
{
    QFETCH(QColor, in);
    QFETCH(int, amount);
    QFETCH(QColor, out);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(in);
    // Reads the last pixel of the 3 x 2 image, so a loop that stops one column or row short fails
    // here. ARGB32 is not premultiplied, so the alpha of 200 in the first row can be compared
    // exactly.
    QCOMPARE(Bridge(image, amount).pixelColor(2, 1), out);
}

void TestCropLa::resizingCheck_data()
{
    QTest::addColumn<QRectF>("proposed");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<QRectF>("result");
    const bool move = true;
    QTest::newRow("moved past the left") << QRectF(-10, 20, 64, 30) << move << QRectF(0, 20, 64, 30);
    QTest::newRow("moved past the top") << QRectF(5, -3, 64, 30) << move << QRectF(5, 0, 64, 30);
    // The picture is 200 x 100 in these rows, so a frame 64 wide can start at 200 - 64 = 136 at
    // most, and one 30 high at 100 - 30 = 70.
    QTest::newRow("moved past the right") << QRectF(150, 20, 64, 30) << move << QRectF(136, 20, 64, 30);
    QTest::newRow("moved past the bottom") << QRectF(10, 90, 64, 30) << move << QRectF(10, 70, 64, 30);
    QTest::newRow("moved past a corner") << QRectF(180, 95, 64, 30) << move << QRectF(136, 70, 64, 30);
    // The same rectangle as in the first row, but resized: the right edge stays at -10 + 64 = 54,
    // so cutting the left edge at 0 leaves a width of 54 instead of 64.
    QTest::newRow("left edge past the left") << QRectF(-10, 20, 64, 30) << !move << QRectF(0, 20, 54, 30);
    QTest::newRow("right edge past the right") << QRectF(150, 20, 64, 30) << !move << QRectF(150, 20, 50, 30);
    // The edges are rounded, not the size. The left edge 10.4 becomes 10 and the right edge 40.6
    // becomes 41, so the width is 31, although 30.2 alone would round to 30.
    QTest::newRow("rounded") << QRectF(10.4, 20.6, 30.2, 10) << !move << QRectF(10, 21, 31, 10);
}

void TestCropLa::resizingCheck()
{
    QFETCH(QRectF, proposed);
    QFETCH(bool, moving);
    QFETCH(QRectF, result);
    QCOMPARE(TCropView::RBResizing(proposed, QSizeF(200, 100), moving), result);
}

void TestCropLa::startFrameInTheMiddle()
{
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    TCropLa dialog(picture);
    QCOMPARE(dialog.objectName(), QStringLiteral("CropLa"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Визуальная обрезка слоя"));
    // The starting frame is 64 x 64, centred: (200 - 64) / 2 = 68 and (100 - 64) / 2 = 18.
    QCOMPARE(dialog.Cropos()->Frame(), QRectF(68, 18, 64, 64));
    QCOMPARE(dialog.CropRect(), QRect(68, 18, 64, 64));
    // A picture smaller than the frame gets a frame as large as itself.
    QImage small(40, 30, QImage::Format_ARGB32);
    small.fill(Qt::white);
    TCropLa smallDialog(small);
    QCOMPARE(smallDialog.CropRect(), QRect(0, 0, 40, 30));
}

void TestCropLa::frameDraggedPastTheEdgeKeepsItsSize()
{
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    TCropLa dialog(picture);
    // The scale follows from the width of the view, so the window must be on screen before ToView
    // is used to place the mouse.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TCropView *view = dialog.Cropos();
    // The picture fills the view's width less a tenth: scale = width / 200 / 1.1.
    QVERIFY(view->Scale() > 0);
    const QPoint inside = view->ToView(QPointF(100, 50)).toPoint();
    // This point lies 300 picture units right of the grab point, although the frame has only 200 -
    // 132 = 68 units left to move.
    const QPoint farRight = view->ToView(QPointF(400, 50)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, inside);
    QTest::mouseMove(view, farRight);
    QTest::mouseRelease(view, Qt::LeftButton, {}, farRight);
    QCOMPARE(view->Frame().width(), 64.0);
    QCOMPARE(view->Frame().right(), 200.0);
    QCOMPARE(dialog.CropRect(), QRect(136, 18, 64, 64));
    // The inside of the frame is shown brighter than the rest.
    const QImage shown = view->grab().toImage();
    // After the drag the frame covers 136 to 200 across, so 170 lies inside it and 30 outside,
    // both at a height within the frame.
    const QColor inFrame = shown.pixelColor(view->ToView(QPointF(170, 50)).toPoint());
    const QColor outside = shown.pixelColor(view->ToView(QPointF(30, 50)).toPoint());
    QCOMPARE(inFrame, QColor(223, 223, 223));
    QCOMPARE(outside, QColor(125, 125, 125));
}

void TestCropLa::frameResizedPastTheEdgeStopsThere()
{
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    TCropLa dialog(picture);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TCropView *view = dialog.Cropos();
    // Grab the left edge of the frame at its middle and pull it beyond the picture.
    const QPoint edge = view->ToView(QPointF(68, 50)).toPoint();
    const QPoint beyond = view->ToView(QPointF(-50, 50)).toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, edge);
    QTest::mouseMove(view, beyond);
    QTest::mouseRelease(view, Qt::LeftButton, {}, beyond);
    // Only the grabbed edge moves. The right edge stays at 68 + 64 = 132 and the left one stops at
    // 0, so the width becomes 132, while the top and height are those of the starting frame.
    QCOMPARE(dialog.CropRect(), QRect(0, 18, 132, 64));
}

void TestCropLa::layerWithoutAPictureIsOnlyTold()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    int runs = 0;
    // The runner would accept, so a crop window opened by mistake would raise the count and could
    // also leave a crop on the layer.
    window->setDialogRunner([&runs](QDialog &) { ++runs; return int(QDialog::Accepted); });
    auto *picture = dynamic_cast<TPicturesLayer *>(window->Editor().AddPicture(0, PicturePath({200, 100})).layer);
    QVERIFY(picture);
    // The layer is made from a real file first and then loses its bitmap, which gives a layer on
    // the card with nothing to crop.
    picture->setBitmap(QImage());
    const int steps = window->HistoryManager()->StepCount();
    window->sSpeedButton15Click(picture);
    QCOMPARE(runs, 0);
    QCOMPARE(messages, QStringList{Tr(TCaption::MSG_NO_IMAGE)});
    QVERIFY(!picture->IsCrop);
    QCOMPARE(window->HistoryManager()->StepCount(), steps);
}

void TestCropLa::okCropsInOneRecordAndCancelChangesNothing()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    auto *picture = dynamic_cast<TPicturesLayer *>(window->Editor().AddPicture(0, PicturePath({200, 100})).layer);
    QVERIFY(picture);
    window->Editor().SetLocation(picture, QRectF(300, 400, 200, 100));
    const int steps = window->HistoryManager()->StepCount();

    // The runner answers without touching the dialog, so the frame is still the starting one when
    // the command gets its answer.
    window->setDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    window->sSpeedButton15Click(picture);
    QVERIFY(!picture->IsCrop);
    QCOMPARE(picture->CropRect, QRect());
    QCOMPARE(window->HistoryManager()->StepCount(), steps);

    // OK with the starting frame: a square part makes the 200 x 100 layer 200 x 200 around its centre.
    window->setDialogRunner([](QDialog &) { return int(QDialog::Accepted); });
    window->sSpeedButton15Click(picture);
    QVERIFY(picture->IsCrop);
    QCOMPARE(picture->CropRect, QRect(68, 18, 64, 64));
    // The centre (400, 450) and the width of 200 are kept. The height grows from 100 to 200, so
    // the top moves from 400 to 450 - 100 = 350.
    QCOMPARE(picture->Location(), QRectF(300, 350, 200, 200));
    QCOMPARE(window->HistoryManager()->StepCount(), steps + 1);
    QVERIFY(messages.isEmpty());
}

void TestCropLa::croppingAgainShowsTheWholeSource()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    auto *picture = dynamic_cast<TPicturesLayer *>(window->Editor().AddPicture(0, PicturePath({200, 100})).layer);
    QVERIFY(picture);
    // Leaves a small crop on the layer before the window is opened. If the window were given the
    // cropped 20 x 20 part, the size read in the runner would be that.
    QVERIFY(window->Editor().CropPicture(picture, QRect(0, 0, 20, 20)));
    QSize shown;
    window->setDialogRunner([&shown](QDialog &dialog) {
        // The cast is unchecked and relies on the crop command handing a TCropLa to the runner.
        shown = static_cast<TCropLa &>(dialog).Cropos()->PictureSize();
        return int(QDialog::Accepted);
    });
    window->sSpeedButton15Click(picture);
    QCOMPARE(shown, QSize(200, 100));
    // The new frame is measured in the whole source and replaces the first crop instead of being
    // applied within it.
    QCOMPARE(picture->CropRect, QRect(68, 18, 64, 64));
}

void TestCropLa::cropButtonOpensTheWindow()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir.path()), messages));
    QVERIFY(window->AddPictureFromFile(PicturePath({200, 100})));
    auto *button = window->findChild<QToolButton *>(QStringLiteral("sSpeedButton15"));
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    QString title;
    // The title is copied inside the runner, because the dialog is only at hand during that call.
    window->setDialogRunner([&title](QDialog &dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    // Goes through the button's own signal, where the tests above call sSpeedButton15Click
    // directly, so a lost connection shows up here.
    button->click();
    QCOMPARE(title, QStringLiteral("Визуальная обрезка слоя"));
}

// The macro makes the application object before the test object, as widgets cannot be built
// without one.
QTEST_MAIN(TestCropLa)
#include "test_cropla.moc"
