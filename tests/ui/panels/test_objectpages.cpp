// SPDX-License-Identifier: GPL-3.0-or-later
#include "../quietwindow.h"
#include "app/mainwindow.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "editor/sideview.h"
#include "history/historymanager.h"
#include "i18n/captions.h"
#include "panels/colorswatch.h"
#include "panels/kdspinedit.h"
#include "panels/picturepage.h"
#include "panels/shapepage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vellumo;

namespace {

// Clicks a check box or radio button on its indicator.
void Toggle(QAbstractButton *button)
{
    // QVERIFY returns only from this helper, so a null button marks the test as failed while the
    // caller carries on with its next line.
    QVERIFY(button);
    // The click lands 6 pixels from the left edge at mid-height, because a wide button can stretch
    // past its label and a click at its centre could miss the part that reacts.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Delivers one mouse event straight to the widget with sendEvent, so its effects are complete on
// return and the real pointer is not involved. The event passes through the widget's event filters
// like any other.
void SendMouse(QWidget *target, QEvent::Type type, QPointF pos)
{
    // Qt's convention is that a move names no causing button. The held buttons exclude one just
    // released, so only the press reports LeftButton as held, and a move sent here is a hover and
    // not a drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Tests of the line, shape and picture pages, the colour swatches, the eyedropper and the object
// menu, run against a real main window. Most tests add an object, work the page's widgets with
// simulated input, then compare three things: the layer's own properties, the number of history
// steps, and what the widgets show. Qt Test calls init and cleanup around every test and every
// data row, so window, selection and history never carry over from one to the next; only the
// temporary folder is shared.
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
    void eyedropperFillsTheLine();

    void lineWidthRangeRule_data();
    void lineWidthRangeRule();
    void lineControlsWrite();
    void heldUpButtonIsOneRecord();
    void sliderMoveIsOneRecord_data();
    void sliderMoveIsOneRecord();
    void cancelledColourDialogRecordsNothing();
    void roundedRectangleRadiusFollowsWidth();
    void shapeFillChoice();
    void pageFollowsUndo();
    void everyPropertySurvivesTheFile();
    void pictureCommands();
    void replacePictureFromFile();

    void objectMenuFollowsSelection();
    void raiseOnTopRecordsWithoutMoving();
    void lowerAtIndexOneDoesNothing();
    void deletingAContactTextHidesIt();
    void deletingAskedNoKeepsTheObject();
    void duplicateLimit();

private:
    // Searches the whole window, nested children included, for an object with this name that is a
    // T or derives from it. The result is null when either the name or the type does not fit.
    template <class T> T *Find(const char *name) const
    {
        return mWindow->findChild<T *>(QString::fromLatin1(name));
    }
    // Tests read this before an action and compare the difference afterwards, so steps recorded
    // while setting up do not matter.
    int Steps() const { return mWindow->HistoryManager()->StepCount(); }
    TShapesLine *AddLine();
    TShapesRectangle *AddRectangle();
    // Every swatch of the window answers with this colour (nothing: cancelled).
    void AnswerColourDialogs(std::optional<QColor> answer);
    // Drags the slider's handle from where it is to the far left, in steps, then releases it.
    void DragSlider(QSlider *slider);

    // One folder serves the whole run, so tests that use the same file name overwrite each other's
    // file.
    QTemporaryDir mDir;
    // Filled by the window with the messages it would show; duplicateLimit reads the refusal text
    // from here.
    QStringList mMessages;
    // Declared last, so it would be destroyed before the message list and the folder that were
    // handed to it.
    std::unique_ptr<MainWindow> mWindow;
};

// Builds a new window for each test. If a check fails here, Qt Test skips the test function
// itself.
void TestObjectPages::init()
{
    QVERIFY(mDir.isValid());
    // Cleared before the window is built, so that a message raised during construction counts for
    // the coming test.
    mMessages.clear();
    mWindow.reset(MakeQuietWindow(QDir(mDir.path()), mMessages));
    mWindow->resize(1200, 800);
    // The window has to be shown because many tests check isVisible on page widgets, which is
    // false as long as a parent is hidden.
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void TestObjectPages::cleanup()
{
    mWindow.reset();
}

// The handler set with setColorDialog stands in for the real dialog: it notes the colour it was
// offered and returns another at once. The swatch is never shown, so it is given a size that holds
// the click at (10, 10).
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

// An empty optional means that the user cancelled. Counting the calls proves that the click did
// reach the dialog, so the missing signal cannot come from a click that went astray.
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

// The handler would return red if it were asked, so a count of zero shows that the click was
// stopped before the dialog stage.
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

// Qt Test pairs this with the test of the same name without the suffix. The rows take one scale
// that shrinks the card and one that enlarges it, where colours read from scaled screen pixels
// could be blended.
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
    // The value is laid out as alpha, red, green, blue: FF, 1E, 90, C8. The swatch is later
    // expected to show QColor(0x1E, 0x90, 0xC8).
    oval->setFillColor(0xFF1E90C8u);
    oval->setOutline(false);
    // Covers x from 100 to 400 and y from 100 to 300. The hover point (250, 200) is its centre,
    // and (20, 20), checked at the end, lies outside.
    oval->setLocation(QRectF(100, 100, 300, 200));
    // The collection takes ownership. The window's own add commands would also select the new
    // object, while this test needs an empty selection to prove that the eyedropper's press
    // selects nothing.
    mWindow->Imaga()->Layers().Add(std::unique_ptr<TBitmapLayer>(oval));
    view->setScale(scale);
    // Lets events caused by the new scale run before canvas points are turned into view points.
    QApplication::processEvents();

    TEyedropper *eyedropper = TEyedropper::Of(mWindow.get());
    QVERIFY(eyedropper);
    TKDShape swatch;
    swatch.setColor(Qt::black);
    QSignalSpy chosen(&swatch, &TKDShape::colorChosen);
    QSignalSpy picked(eyedropper, &TEyedropper::picked);
    // The second argument comes back unchanged as the argument of the picked signal, which lets a
    // listener tell which colour was being chosen.
    eyedropper->Start(&swatch, TEyedropper::LineColor);
    QVERIFY(eyedropper->Active());
    QCOMPARE(view->viewport()->cursor().shape(), Qt::CrossCursor);

    // Moving follows the colour without applying it.
    const QPointF inside = view->CanvasToView(QPointF(250, 200));
    // Events go to the viewport because a scroll area receives its mouse input there, and the
    // mapped point is in the viewport's coordinates.
    SendMouse(view->viewport(), QEvent::MouseMove, inside);
    QCOMPARE(swatch.color(), QColor(0x1E, 0x90, 0xC8));
    QCOMPARE(chosen.count(), 0);

    // The press on the side ends the mode and applies.
    const int layers = mWindow->Imaga()->Layers().Count();
    SendMouse(view->viewport(), QEvent::MouseButtonPress, inside);
    // The mode is already over when the release arrives, so the checks below also cover a release
    // handled by the view itself.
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
    QCOMPARE(TEyedropper::SideColorAt(*mWindow->Imaga(), QPointF(20, 20)).value_or(QColor()),
             QColor(Qt::white));
    // A point left of the card gives an empty result and not some default colour, so callers must
    // test for it.
    QVERIFY(!TEyedropper::SideColorAt(*mWindow->Imaga(), QPointF(-1, 5)));
}

// Clicking the very swatch the eyedropper works for ends the mode and restores the view's cursor.
// The dialog handler answers as cancelled, so nothing waits for a user.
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

// Relies on the add command selecting what it added. The result is null if the selection is not a
// line, and the card keeps ownership of the object.
TShapesLine *TestObjectPages::AddLine()
{
    mWindow->AddLineShape(1);
    return dynamic_cast<TShapesLine *>(mWindow->FSelection());
}

TShapesRectangle *TestObjectPages::AddRectangle()
{
    mWindow->sbAddRectClick();
    return dynamic_cast<TShapesRectangle *>(mWindow->FSelection());
}

// Covers the swatches that exist at the time of the call. Each one keeps its own copy of the
// answer until the next call replaces it, so a test can call this again before each click that
// needs a different colour.
void TestObjectPages::AnswerColourDialogs(std::optional<QColor> answer)
{
    for (TKDShape *swatch : mWindow->findChildren<TKDShape *>())
        swatch->setColorDialog([answer](const QColor &, QWidget *) { return answer; });
}

// Asks the style where the handle is, so the drag starts on it whatever the look of the slider.
// The option is filled by hand because QSlider's own method for this is protected.
void TestObjectPages::DragSlider(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint from = handle.center();
    // Two pixels from the left edge, at the handle's height, which takes the slider to the low end
    // of its range.
    const QPoint to(2, from.y());
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 5; ++i) {
        // Five equal parts of the way: from x = 202 to x = 2 the moves land on 162, 122, 82, 42
        // and 2.
        const QPoint at = from + (to - from) * i / 5;
        // The event is built here because a drag must report the left button as held, while
        // SendMouse sends moves with no button held.
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

// Follows the eyedropper from the line page's button to the selected line. Hover, press and
// release together must add exactly one step, so the preview while hovering records nothing.
void TestObjectPages::eyedropperFillsTheLine()
{
    TShapesLine *line = AddLine();
    QVERIFY(line);
    auto *button = Find<QAbstractButton>("sSpeedButton2");
    QVERIFY(button);
    TSideView *view = mWindow->ShownView();
    // The blank card is white; the line page's swatch starts black.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(TEyedropper::Of(mWindow.get())->Active());
    // Assumes that canvas point (30, 30) is bare card and that the new line does not cross it.
    const QPointF white = view->CanvasToView(QPointF(30, 30));
    const int steps = Steps();
    SendMouse(view->viewport(), QEvent::MouseMove, white);
    SendMouse(view->viewport(), QEvent::MouseButtonPress, white);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, white);
    QCOMPARE(line->OutlineColor(), 0xFFFFFFFFu);
    QCOMPARE(Steps(), steps + 1);
    // Changed gives the tag of the object that the latest step concerns.
    QCOMPARE(mWindow->HistoryManager()->Changed(), line->Tag());
    // The line stays selected.
    QCOMPARE(mWindow->FSelection(), line);
}

void TestObjectPages::lineWidthRangeRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("width");
    QTest::newRow("within the range") << QStringLiteral("17") << 17.0;
    QTest::newRow("above 100 gives 100") << QStringLiteral("401") << 100.0;
    QTest::newRow("below 1 gives 1") << QStringLiteral("0") << 1.0;
}

// Types into the width box and confirms with Enter. Out-of-range input is pulled to the nearest
// limit, so 401 becomes 100 and 0 becomes 1, and the line gets the corrected value.
void TestObjectPages::lineWidthRangeRule()
{
    QFETCH(QString, typed);
    QFETCH(double, width);
    TShapesLine *line = AddLine();
    QVERIFY(line);
    auto *edit = Find<TsKdSpinEdit>("sEdit7");
    // The box being visible shows that selecting a line brought up the line page.
    QVERIFY(edit && edit->isVisible());
    edit->setFocus();
    // With the old text selected, the typed digits replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(line->OutlineWidth(), width);
    QCOMPARE(mWindow->HistoryManager()->Action(), asLayerChange);
    QCOMPARE(mWindow->HistoryManager()->Changed(), line->Tag());
}

// Works through the line page control by control with one running step count: each ++steps inside
// a check demands exactly one new record for the action just made.
void TestObjectPages::lineControlsWrite()
{
    TShapesLine *line = AddLine();
    QVERIFY(line);
    auto *dashed = Find<QRadioButton>("LineDash");
    auto *dash = Find<TsKdSpinEdit>("sEdit8");
    auto *arrow = Find<QComboBox>("ArrowKind");
    auto *arrowSize = Find<TsKdSpinEdit>("sEdit9");
    QVERIFY(dashed && dash && arrow && arrowSize);
    // The dash length and arrow size boxes stay disabled until a dashed line or an arrow is
    // chosen, since they would have nothing to act on.
    QVERIFY(!dash->isEnabled());
    QVERIFY(!arrowSize->isEnabled());

    int steps = Steps();
    Toggle(dashed);
    QCOMPARE(line->OutlineType(), otDashed);
    // Choosing the dashed style also writes the length shown in the box to the line, and both
    // changes share the one step checked below.
    QCOMPARE(line->DashLength(), double(dash->Value()));
    QVERIFY(dash->isEnabled());
    QCOMPARE(Steps(), ++steps);

    // The dash length writes on Enter only.
    dash->setFocus();
    dash->selectAll();
    const double shown = line->DashLength();
    QTest::keyClicks(dash, QStringLiteral("60"));
    // The line still has its old length although the box already reads 60.
    QCOMPARE(line->DashLength(), shown);
    QCOMPARE(Steps(), steps);
    QTest::keyClick(dash, Qt::Key_Return);
    QCOMPARE(line->DashLength(), 60.0);
    QCOMPARE(Steps(), ++steps);
    // Enter again changes nothing and records nothing.
    QTest::keyClick(dash, Qt::Key_Return);
    QCOMPARE(Steps(), steps);

    // "Правая": an arrowhead at the tail, of the size shown.
    arrow->setFocus();
    // Each Down key moves to the next entry without opening the list: index 1 is an arrow at the
    // tail, index 2 at the origin, index 3 at both ends.
    QTest::keyClick(arrow, Qt::Key_Down);
    QCOMPARE(arrow->currentIndex(), 1);
    QCOMPARE(line->Arrows(), TArrows(akTail));
    QCOMPARE(line->ArrowSize(), 30.0);
    QVERIFY(arrowSize->isEnabled());
    QCOMPARE(Steps(), ++steps);
    QTest::keyClick(arrow, Qt::Key_Down);
    QCOMPARE(line->Arrows(), TArrows(akOrigin));
    QTest::keyClick(arrow, Qt::Key_Down);
    QCOMPARE(line->Arrows(), TArrows(akOrigin) | akTail);

    auto *angle = Find<TsKdSpinEdit>("sEdit10");
    angle->setFocus();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("45"));
    // No Enter was pressed, so the angle box writes while typing, unlike the dash length box
    // above.
    QCOMPARE(line->Angle(), 45.0);

    AnswerColourDialogs(QColor(10, 200, 30));
    QTest::mouseClick(Find<TKDShape>("Shape4"), Qt::LeftButton, {}, QPoint(5, 5));
    // Red 10, green 200 and blue 30 are 0A, C8 and 1E in hex, and the alpha in front is full.
    QCOMPARE(line->OutlineColor(), 0xFF0AC81Eu);
}

// A button held down changes the width several times but must leave a single record, so that one
// undo takes back the whole press.
void TestObjectPages::heldUpButtonIsOneRecord()
{
    TShapesLine *line = AddLine();
    QVERIFY(line);
    auto *width = Find<TsKdSpinEdit>("sEdit7");
    const double before = line->OutlineWidth();
    const int steps = Steps();
    // A press on the up button, then steps as auto-repeat gives them, then the release.
    const QPoint up(width->width() - 4, 3);
    QTest::mousePress(width, Qt::LeftButton, {}, up);
    // Called directly while the button is down, which stands in for auto-repeat without waiting
    // for its timer.
    width->stepBy(1);
    width->stepBy(1);
    QTest::mouseRelease(width, Qt::LeftButton, {}, up);
    QVERIFY(line->OutlineWidth() > before);
    // Compared with the box and not with a fixed number, so the test does not depend on how many
    // steps the press itself made.
    QCOMPARE(line->OutlineWidth(), double(width->Value()));
    QCOMPARE(Steps(), steps + 1);
}

// The number chooses the kind of object and, with it, the opacity slider of that object's page.
void TestObjectPages::sliderMoveIsOneRecord_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("line") << 0;
    QTest::newRow("shape") << 1;
    QTest::newRow("picture") << 2;
}

void TestObjectPages::sliderMoveIsOneRecord()
{
    QFETCH(int, kind);
    TBitmapLayer *layer = nullptr;
    const char *bar = nullptr;
    if (kind == 0) {
        layer = AddLine();
        bar = "LineOpacityBar";
    } else if (kind == 1) {
        layer = AddRectangle();
        bar = "ShapeOpacityBar";
    } else {
        // A picture layer is made from a file, so a small image is saved first.
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        const QString file = mDir.filePath(QStringLiteral("p.png"));
        QVERIFY(image.save(file));
        QVERIFY(mWindow->AddPictureFromFile(file));
        layer = mWindow->FSelection();
        bar = "PicOpacityBar";
    }
    QVERIFY(layer);
    auto *slider = Find<QSlider>(bar);
    QVERIFY(slider && slider->isVisible());
    // A new object starts fully opaque, which leaves the drag the whole range to move down
    // through.
    QCOMPARE(slider->value(), 255);
    const int steps = Steps();
    DragSlider(slider);
    QVERIFY(slider->value() < 255);
    // The slider's value is the layer's alpha itself, with no conversion to per cent.
    QCOMPARE(layer->MasterAlpha(), slider->value());
    // The drag passes through several values, yet only one record may result.
    QCOMPARE(Steps(), steps + 1);
    QCOMPARE(mWindow->HistoryManager()->Changed(), layer->Tag());
}

void TestObjectPages::cancelledColourDialogRecordsNothing()
{
    TShapesRectangle *rect = AddRectangle();
    QVERIFY(rect);
    AnswerColourDialogs(std::nullopt);
    const TColor32 fill = rect->FillColor();
    const TColor32 outline = rect->OutlineColor();
    const int steps = Steps();
    // Adding the rectangle may already have marked the project as changed, so the flag is compared
    // with its value here and not with false.
    const bool modified = mWindow->ProjectModified();
    // Shape5 is the fill colour's swatch and Shape8 the outline's; a cancelled dialog on either
    // must leave colours, history and the changed flag alone.
    for (const char *name : {"Shape5", "Shape8"})
        QTest::mouseClick(Find<TKDShape>(name), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(rect->FillColor(), fill);
    QCOMPARE(rect->OutlineColor(), outline);
    QCOMPARE(Steps(), steps);
    QCOMPARE(mWindow->ProjectModified(), modified);
}

void TestObjectPages::roundedRectangleRadiusFollowsWidth()
{
    TShapesRectangle *rect = AddRectangle();
    QVERIFY(rect);
    // Set before the step count is read, so this change is not counted. The sides differ widely so
    // that a radius taken from the height would show.
    mWindow->Editor().SetLocation(rect, QRectF(100, 100, 400, 150));
    auto *round = Find<QCheckBox>("IsItRound");
    QVERIFY(round->isVisible());
    QVERIFY(!Find<QCheckBox>("IsItCirc")->isVisible());
    const int steps = Steps();
    Toggle(round);
    QVERIFY(rect->Rounded());
    // One twentieth of the width: 400 / 20 = 20. The same share of the height of 150 would be 7.5.
    QCOMPARE(rect->Radius(), 20.0);
    QCOMPARE(Steps(), steps + 1);
}

// Switches an oval between gradient and solid fill and checks that the page rearranges itself:
// Shape5 appears only for a solid fill, Shape6 and Shape7 only for a gradient, and the panel's
// height changes with them.
void TestObjectPages::shapeFillChoice()
{
    mWindow->sbAddOvalClick();
    auto *oval = dynamic_cast<TShapesOval *>(mWindow->FSelection());
    QVERIFY(oval);
    QVERIFY(Find<QCheckBox>("IsItCirc")->isVisible());
    QVERIFY(!Find<QCheckBox>("IsItRound")->isVisible());
    auto *panel = Find<QWidget>("pnlShapeGradient");
    // A new oval has the gradient fill.
    QVERIFY(Find<QRadioButton>("ShapeGrad")->isChecked());
    QCOMPARE(panel->height(), TShapePage::kGradientOpenHeight);

    int steps = Steps();
    Toggle(Find<QRadioButton>("ShapeSol"));
    QCOMPARE(oval->FillType(), ftSolid);
    QCOMPARE(Steps(), ++steps);
    QCOMPARE(panel->height(), TShapePage::kGradientClosedHeight);
    QVERIFY(Find<TKDShape>("Shape5")->isVisible());
    QVERIFY(!Find<TKDShape>("Shape6")->isVisible());
    AnswerColourDialogs(QColor(0, 128, 0));
    QTest::mouseClick(Find<TKDShape>("Shape5"), Qt::LeftButton, {}, QPoint(5, 5));
    // Green 128 is 80 in hex, with full alpha in front.
    QCOMPARE(oval->FillColor(), 0xFF008000u);

    Toggle(Find<QRadioButton>("ShapeGrad"));
    QCOMPARE(oval->FillType(), ftGradient);
    QCOMPARE(panel->height(), TShapePage::kGradientOpenHeight);
    QVERIFY(!Find<TKDShape>("Shape5")->isVisible());
    QVERIFY(Find<TKDShape>("Shape6")->isVisible() && Find<TKDShape>("Shape7")->isVisible());
    auto *style = Find<QComboBox>("GradStyleSh");
    style->setFocus();
    // Two presses lead from a new oval's gradient style to the radial one.
    QTest::keyClick(style, Qt::Key_Down);
    QTest::keyClick(style, Qt::Key_Down);
    QCOMPARE(oval->GradientType(), gtRadial);
    AnswerColourDialogs(QColor(255, 0, 0));
    QTest::mouseClick(Find<TKDShape>("Shape7"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(oval->GradientColor2(), 0xFFFF0000u);

    Toggle(Find<QCheckBox>("IsItCirc"));
    QVERIFY(oval->Circle());
    Toggle(Find<QCheckBox>("IsCont"));
    // One toggle switches the outline off, so a new oval starts with it on.
    QCOMPARE(oval->Outline(), false);
}

void TestObjectPages::pageFollowsUndo()
{
    TShapesLine *line = AddLine();
    QVERIFY(line);
    // The tag is kept because the line pointer may no longer be valid once undo has restored the
    // card; after undo and redo the object is looked up again by this number.
    const int tag = line->Tag();
    auto *width = Find<TsKdSpinEdit>("sEdit7");
    const int before = width->Value();
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("9"));
    // The width box writes as soon as a digit is typed, so there is already a step to undo without
    // pressing Enter.
    QCOMPARE(line->OutlineWidth(), 9.0);
    mWindow->UndoClick();
    auto *back = dynamic_cast<TShapesLine *>(mWindow->Imaga()->Layers().FindByTag(tag));
    QVERIFY(back);
    QCOMPARE(back->OutlineWidth(), double(before));
    // Selecting the object found after the undo makes the page load its values, which is what the
    // next check reads.
    mWindow->ShownView()->SetSelection(back);
    QCOMPARE(width->Value(), before);
    mWindow->RedoClick();
    back = dynamic_cast<TShapesLine *>(mWindow->Imaga()->Layers().FindByTag(tag));
    mWindow->ShownView()->SetSelection(back);
    QCOMPARE(width->Value(), 9);
}

// What the pages write is what a saved and reopened card shows on them.
void TestObjectPages::everyPropertySurvivesTheFile()
{
    TShapesLine *line = AddLine();
    const int lineTag = line->Tag();
    // All values are set through the editor in one change and not through the page, so the checks
    // after loading test how the page reads a layer. The numbers differ from one another, so two
    // mixed-up properties would be noticed.
    mWindow->Editor().ChangeLayer(line, [](TBitmapLayer &layer) {
        auto &l = static_cast<TShapesLine &>(layer);
        l.setOutlineWidth(7);
        l.setAngle(30);
        l.setOutlineColor(0xFF112233u);
        l.setDashLength(44);
        l.setOutlineType(otDashed);
        l.setArrows(akOrigin);
        l.setArrowSize(55);
        l.setOpacity(128);
    });
    TShapesRectangle *rect = AddRectangle();
    const int rectTag = rect->Tag();
    mWindow->Editor().ChangeLayer(rect, [](TBitmapLayer &layer) {
        auto &r = static_cast<TShapesRectangle &>(layer);
        r.setFillType(ftGradient);
        r.setGradientType(gtVertical);
        r.setGradientColor1(0xFF445566u);
        r.setGradientColor2(0xFF778899u);
        r.setFillColor(0xFF0000FFu);
        // The outline is switched off, yet its width and colour are still set below: both must
        // survive the file and appear on the page even while they are not drawn.
        r.setOutline(false);
        r.setOutlineWidth(9);
        r.setOutlineColor(0xFFAA0000u);
        r.setRounded(true);
        r.setOpacity(99);
    });
    const QString file = mDir.filePath(QStringLiteral("pages.prgi"));
    // Supplies the file name in place of a save dialog.
    mWindow->setSaveNameChooser([&file](const QString &) { return file; });
    QVERIFY(mWindow->SaveProjAs());
    // Loading replaces the card's objects, so line and rect must not be used from here on. The
    // tags saved earlier find their successors.
    QVERIFY(mWindow->LoadProj(file));

    TSideView *view = mWindow->ShownView();
    view->SetSelection(mWindow->Imaga()->Layers().FindByTag(lineTag));
    QCOMPARE(Find<TsKdSpinEdit>("sEdit7")->Value(), 7);
    QCOMPARE(Find<TsKdSpinEdit>("sEdit10")->Value(), 30);
    QCOMPARE(Find<TKDShape>("Shape4")->color(), QColor(0x11, 0x22, 0x33));
    QVERIFY(Find<QRadioButton>("LineDash")->isChecked());
    QCOMPARE(Find<TsKdSpinEdit>("sEdit8")->Value(), 44);
    // Entry 2 stands for an arrow at the origin, matching the order seen in lineControlsWrite.
    QCOMPARE(Find<QComboBox>("ArrowKind")->currentIndex(), 2);
    QCOMPARE(Find<TsKdSpinEdit>("sEdit9")->Value(), 55);
    QCOMPARE(Find<QSlider>("LineOpacityBar")->value(), 128);

    view->SetSelection(mWindow->Imaga()->Layers().FindByTag(rectTag));
    QVERIFY(Find<QRadioButton>("ShapeGrad")->isChecked());
    QCOMPARE(Find<QComboBox>("GradStyleSh")->currentIndex(), 1);
    QCOMPARE(Find<TKDShape>("Shape6")->color(), QColor(0x44, 0x55, 0x66));
    QCOMPARE(Find<TKDShape>("Shape7")->color(), QColor(0x77, 0x88, 0x99));
    QVERIFY(!Find<QCheckBox>("IsCont")->isChecked());
    QCOMPARE(Find<TsKdSpinEdit>("sEdit11")->Value(), 9);
    QCOMPARE(Find<TKDShape>("Shape8")->color(), QColor(0xAA, 0, 0));
    QVERIFY(Find<QCheckBox>("IsItRound")->isChecked());
    QCOMPARE(Find<QSlider>("ShapeOpacityBar")->value(), 99);
}

void TestObjectPages::pictureCommands()
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    const QString file = mDir.filePath(QStringLiteral("p.png"));
    QVERIFY(image.save(file));
    QVERIFY(mWindow->AddPictureFromFile(file));
    auto *picture = dynamic_cast<TPicturesLayer *>(mWindow->FSelection());
    QVERIFY(picture);
    QVERIFY(Find<QAction>("N61")->isEnabled());
    QVERIFY(Find<QAction>("N62")->isEnabled());

    int steps = Steps();
    Toggle(Find<QCheckBox>("GrayOpt"));
    QVERIFY(picture->IsGrayscale);
    // The source colour has red 20 and blue 200, so the two can only be equal after the conversion
    // to grey.
    const QColor grey = picture->Bitmap().pixelColor(5, 5);
    QCOMPARE(grey.red(), grey.blue());
    QCOMPARE(Steps(), ++steps);
    Toggle(Find<QCheckBox>("CheckBoxFlipVertical"));
    QVERIFY(picture->IsFlipV);
    QVERIFY(!picture->IsFlipH);
    QCOMPARE(Steps(), ++steps);

    // Keeping the aspect fits the frame: the new shape is one record.
    mWindow->Editor().SetLocation(picture, QRectF(100, 100, 300, 300));
    auto *keep = Find<QCheckBox>("KeepAsp");
    // The box may start in either state; it is cleared first so that the toggle below surely
    // switches it on.
    if (keep->isChecked())
        Toggle(keep);
    // Read again here, because the new location and the possible toggle above may have added steps
    // of their own.
    steps = Steps();
    Toggle(keep);
    QVERIFY(picture->AspectProp);
    // The 60 by 40 image is 3 to 2, so a width of 300 gives a height of 200. The spare 100 is
    // split evenly, which moves the top from 100 to 150.
    QCOMPARE(picture->Location(), QRectF(100, 150, 300, 200));
    QCOMPARE(Steps(), steps + 1);
    QVERIFY(mWindow->ProjectModified());
}

void TestObjectPages::replacePictureFromFile()
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString first = mDir.filePath(QStringLiteral("a.png"));
    QVERIFY(image.save(first));
    QImage tall(20, 40, QImage::Format_ARGB32);
    tall.fill(Qt::green);
    const QString second = mDir.filePath(QStringLiteral("b.png"));
    QVERIFY(tall.save(second));
    QVERIFY(mWindow->AddPictureFromFile(first));
    auto *picture = dynamic_cast<TPicturesLayer *>(mWindow->FSelection());
    const QRectF before = picture->Location();
    auto *page = mWindow->findChild<TPicturePage *>();
    QVERIFY(page);

    // A missing file does nothing.
    page->setPictureFileChooser([this] { return mDir.filePath(QStringLiteral("gone.png")); });
    int steps = Steps();
    Find<QAction>("N62")->trigger();
    // The path, like the history, is untouched when the chosen file cannot be found.
    QCOMPARE(picture->Image, first);
    QCOMPARE(Steps(), steps);

    page->setPictureFileChooser([&second] { return second; });
    Find<QAction>("N62")->trigger();
    QCOMPARE(picture->Image, second);
    QCOMPARE(picture->Location().topLeft(), before.topLeft());
    QCOMPARE(picture->Location().width(), before.width());
    // The new image is 20 by 40, twice as high as wide. The frame keeps its top left corner and
    // width, and the height follows the new proportions.
    QCOMPARE(picture->Location().height(), before.width() * 2);
    QCOMPARE(Steps(), steps + 1);
    QCOMPARE(picture->Bitmap().pixelColor(3, 3), QColor(Qt::green));
}

void TestObjectPages::objectMenuFollowsSelection()
{
    auto *menu = Find<QMenu>("mnuObject");
    auto *duplicate = Find<QAction>("actDuplicate");
    QVERIFY(menu && duplicate);
    // Emits the signal by name, so the handlers that refresh the menu's items run without a popup
    // being opened.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QVERIFY(!duplicate->isEnabled());
    QVERIFY(!Find<QAction>("actBringToFront")->isEnabled());
    QMetaObject::invokeMethod(menu, "aboutToHide");
    AddRectangle();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QVERIFY(duplicate->isEnabled());
    QVERIFY(Find<QAction>("actRaise")->isEnabled());
    QVERIFY(Find<QAction>("actLower")->isEnabled());
}

// Raising the topmost object leaves the order as it was but still adds a step, unlike other
// commands that record nothing when nothing changes.
void TestObjectPages::raiseOnTopRecordsWithoutMoving()
{
    AddRectangle();
    TShapesRectangle *top = AddRectangle();
    TLayerCollection &layers = mWindow->Imaga()->Layers();
    const int index = layers.IndexOf(top);
    QCOMPARE(index, layers.Count() - 1);
    const int steps = Steps();
    Find<QAction>("actRaise")->trigger();
    QCOMPARE(layers.IndexOf(top), index);
    QCOMPARE(Steps(), steps + 1);
    QCOMPARE(mWindow->HistoryManager()->Changed(), top->Tag());
}

void TestObjectPages::lowerAtIndexOneDoesNothing()
{
    // Without a grid the object at index 1 goes down to the bottom, and the menu item says it can.
    TLayerCollection &layers = mWindow->Imaga()->Layers();
    // Tops the card up to three objects, however many a new one already holds, so that there are
    // neighbours on both sides of index 1.
    while (layers.Count() < 3)
        AddRectangle();
    TBitmapLayer *first = layers.Items(0);
    TBitmapLayer *second = layers.Items(1);
    TBitmapLayer *third = layers.Items(2);
    mWindow->ShownView()->SetSelection(second);
    const int steps = Steps();
    Find<QAction>("actLower")->trigger();
    // Lowering swaps the object with the one below: first, second, third becomes second, first,
    // third. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<TBitmapLayer *>{layers.Items(0), layers.Items(1), layers.Items(2)}),
             (QList<TBitmapLayer *>{second, first, third}));
    QCOMPARE(Steps(), steps + 1);
    // Now at the bottom: one level down can do nothing more.
    QVERIFY(!mWindow->Editor().CanRestack(second, TCardEditor::Restack::Lower));
}

// Deleting a text with a contact tag only hides it, which shows in the unchanged layer count and
// in a step of kind asLayerChange. A plain rectangle is really removed, with another question and
// the kind asLayerDelete.
void TestObjectPages::deletingAContactTextHidesIt()
{
    TPageBC *side = mWindow->Imaga();
    TBitmapLayer *company = side->Layers().FindByTag(CardIds::kCompany);
    if (!company) {
        company = CreateTextXY(*side, 100, CardIds::kCompany, QStringLiteral("Acme"), 100);
        // A new history is begun once the text is in place, since the undo further down has to
        // lead back to a card that contains it.
        mWindow->Editor().NewHistory();
    }
    QVERIFY(company->Visible());
    auto *box = Find<QCheckBox>("cbCompany");
    QVERIFY(box && box->isChecked());
    QStringList asked;
    // Answers yes and notes the question, so the test can check which of the two texts was used.
    mWindow->setDeleteLayerQuestionHandler([&asked](const QString &text) {
        asked << text;
        return QMessageBox::Yes;
    });
    mWindow->ShownView()->SetSelection(company);
    const int count = side->Layers().Count();
    Find<QAction>("actDelete")->trigger();
    QCOMPARE(asked, QStringList{Tr(TCaption::MSG_DEL_FIX_LAYER)});
    QCOMPARE(side->Layers().Count(), count);
    QVERIFY(!company->Visible());
    QVERIFY(!side->TxtEnable(CardIds::kCompany));
    // The contact field's box follows.
    QVERIFY(!box->isChecked());
    QVERIFY(!mWindow->FSelection());
    QCOMPARE(mWindow->HistoryManager()->Action(), asLayerChange);

    mWindow->UndoClick();
    // Looked up again by tag, because the undo may have replaced the object behind company.
    TBitmapLayer *back = side->Layers().FindByTag(CardIds::kCompany);
    QVERIFY(back && back->Visible());
    QVERIFY(side->TxtEnable(CardIds::kCompany));
    QVERIFY(box->isChecked());

    // Any other object is deleted after its own question.
    asked.clear();
    TShapesRectangle *rect = AddRectangle();
    // Read before the deletion, after which rect no longer points to a living object.
    const int tag = rect->Tag();
    Find<QAction>("actDelete")->trigger();
    QCOMPARE(asked, QStringList{Tr(TCaption::MSG_DEL_LAYER)});
    QVERIFY(!side->Layers().FindByTag(tag));
    QCOMPARE(mWindow->HistoryManager()->Action(), asLayerDelete);
}

// Refusing the question must leave the same object in place, still selected, and the history as it
// was.
void TestObjectPages::deletingAskedNoKeepsTheObject()
{
    TShapesRectangle *rect = AddRectangle();
    mWindow->setDeleteLayerQuestionHandler([](const QString &) { return QMessageBox::No; });
    const int steps = Steps();
    Find<QAction>("actDelete")->trigger();
    QCOMPARE(mWindow->Imaga()->Layers().FindByTag(rect->Tag()), rect);
    QCOMPARE(mWindow->FSelection(), rect);
    QCOMPARE(Steps(), steps);
}

void TestObjectPages::duplicateLimit()
{
    TShapesLine *line = AddLine();
    // The original plus nine copies make ten lines, the last of which takes the tag kLineLast. The
    // original is selected anew each round so that it is always the one copied.
    for (int i = 0; i < 9; ++i) {
        mWindow->ShownView()->SetSelection(line);
        Find<QAction>("actDuplicate")->trigger();
    }
    QVERIFY(mWindow->Imaga()->Layers().FindByTag(CardIds::kLineLast));
    // No refusal may come before the tags are used up; the next attempt must give exactly one
    // message and change neither the card nor the history.
    QVERIFY(mMessages.isEmpty());
    const int count = mWindow->Imaga()->Layers().Count();
    const int steps = Steps();
    mWindow->ShownView()->SetSelection(line);
    Find<QAction>("actDuplicate")->trigger();
    QCOMPARE(mMessages, QStringList{Tr(TCaption::MSG_TO_MANY_LAYERS)});
    QCOMPARE(mWindow->Imaga()->Layers().Count(), count);
    QCOMPARE(Steps(), steps);
}

// Supplies main with a QApplication and runs the test slots. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestObjectPages)
#include "test_objectpages.moc"
