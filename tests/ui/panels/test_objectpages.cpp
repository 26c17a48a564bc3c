// SPDX-License-Identifier: GPL-3.0-or-later
#include "../quietwindow.h"
#include "app/mainwindow.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/shapeslayer.h"
#include "editor/sideview.h"
#include "panels/colorswatch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vellumo;

namespace {

void SendMouse(QWidget *target, QEvent::Type type, QPointF pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestObjectPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void swatchDialogStartsFromItsColour();
    void cancelledSwatchDialogChangesNothing();
    void disabledSwatchIgnoresClicks();
    void eyedropperPicksFromTheSideCanvas_data();
    void eyedropperPicksFromTheSideCanvas();
    void eyedropperEndsWhenASwatchIsClicked();

private:
    QTemporaryDir mDir;
    QStringList mMessages;
    std::unique_ptr<MainWindow> mWindow;
};

void TestObjectPages::init()
{
    QVERIFY(mDir.isValid());
    mMessages.clear();
    mWindow.reset(MakeQuietWindow(QDir(mDir.path()), mMessages));
    mWindow->resize(1200, 800);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void TestObjectPages::cleanup()
{
    mWindow.reset();
}

void TestObjectPages::swatchDialogStartsFromItsColour()
{
    TKDShape swatch;
    swatch.resize(40, 20);
    swatch.setColor(QColor(0x12, 0x34, 0x56));
    QColor shown;
    swatch.setColorDialog([&shown](const QColor &initial, QWidget *) -> std::optional<QColor> {
        shown = initial;
        return QColor(200, 100, 50);
    });
    QSignalSpy chosen(&swatch, &TKDShape::colorChosen);
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(shown, QColor(0x12, 0x34, 0x56));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).value<QColor>(), QColor(200, 100, 50));
    QCOMPARE(swatch.color(), QColor(200, 100, 50));
}

void TestObjectPages::cancelledSwatchDialogChangesNothing()
{
    TKDShape swatch;
    swatch.resize(40, 20);
    swatch.setColor(Qt::blue);
    int asked = 0;
    swatch.setColorDialog([&asked](const QColor &, QWidget *) -> std::optional<QColor> {
        ++asked;
        return std::nullopt;
    });
    QSignalSpy chosen(&swatch, &TKDShape::colorChosen);
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(asked, 1);
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(swatch.color(), QColor(Qt::blue));
}

void TestObjectPages::disabledSwatchIgnoresClicks()
{
    TKDShape swatch;
    swatch.resize(40, 20);
    swatch.setEnabled(false);
    int asked = 0;
    swatch.setColorDialog([&asked](const QColor &, QWidget *) -> std::optional<QColor> {
        ++asked;
        return QColor(Qt::red);
    });
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(asked, 0);
}

void TestObjectPages::eyedropperPicksFromTheSideCanvas_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("at 100 %") << 1.0;
    QTest::newRow("at 37 %") << 0.37;
    QTest::newRow("at 250 %") << 2.5;
}

// Over the card the swatch takes the exact colour of the side's drawing, whatever the view's scale.
void TestObjectPages::eyedropperPicksFromTheSideCanvas()
{
    QFETCH(double, scale);
    TSideView *view = mWindow->ShownView();
    auto *oval = new TShapesRectangle;
    oval->setTag(CardIds::kRectangleFirst);
    oval->setFillColor(0xFF1E90C8u);
    oval->setOutline(false);
    oval->setLocation(QRectF(100, 100, 300, 200));
    mWindow->Imaga()->Layers().Add(std::unique_ptr<TBitmapLayer>(oval));
    view->setScale(scale);
    QApplication::processEvents();

    TEyedropper *eyedropper = TEyedropper::Of(mWindow.get());
    QVERIFY(eyedropper);
    TKDShape swatch;
    swatch.setColor(Qt::black);
    QSignalSpy chosen(&swatch, &TKDShape::colorChosen);
    QSignalSpy picked(eyedropper, &TEyedropper::picked);
    eyedropper->Start(&swatch, TEyedropper::LineColor);
    QVERIFY(eyedropper->Active());
    QCOMPARE(view->viewport()->cursor().shape(), Qt::CrossCursor);

    // Moving follows the colour without applying it.
    const QPointF inside = view->CanvasToView(QPointF(250, 200));
    SendMouse(view->viewport(), QEvent::MouseMove, inside);
    QCOMPARE(swatch.color(), QColor(0x1E, 0x90, 0xC8));
    QCOMPARE(chosen.count(), 0);

    // The press on the side ends the mode and applies.
    const int layers = mWindow->Imaga()->Layers().Count();
    SendMouse(view->viewport(), QEvent::MouseButtonPress, inside);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, inside);
    QVERIFY(!eyedropper->Active());
    QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), int(TEyedropper::LineColor));
    // The press picked; it selected nothing.
    QVERIFY(!view->FSelection());
    QCOMPARE(mWindow->Imaga()->Layers().Count(), layers);
    // The blank card's white outside the rectangle.
    QCOMPARE(TEyedropper::SideColorAt(*mWindow->Imaga(), QPointF(20, 20)).value_or(QColor()), QColor(Qt::white));
    QVERIFY(!TEyedropper::SideColorAt(*mWindow->Imaga(), QPointF(-1, 5)));
}

void TestObjectPages::eyedropperEndsWhenASwatchIsClicked()
{
    TEyedropper *eyedropper = TEyedropper::Of(mWindow.get());
    TKDShape swatch;
    swatch.resize(40, 20);
    swatch.setColorDialog([](const QColor &, QWidget *) -> std::optional<QColor> { return std::nullopt; });
    eyedropper->Start(&swatch, TEyedropper::ShapeFillColor);
    QVERIFY(eyedropper->Active());
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!eyedropper->Active());
    QCOMPARE(mWindow->ShownView()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(TestObjectPages)
#include "test_objectpages.moc"
