// SPDX-License-Identifier: GPL-3.0-or-later
// The text page in the editor window, driven with the mouse and the keyboard: the size range, the memo
// of a stretched text, the rotation bar turning about the text's centre, one record per bar gesture,
// cancelled colour and texture dialogs, and each control written, undone and redone.
#include "../quietwindow.h"
#include "app/mainwindow.h"
#include "card/cardids.h"
#include "card/gradient.h"
#include "card/pagebc.h"
#include "card/textlayer.h"
#include "editing/cardeditor.h"
#include "editor/sideview.h"
#include "panels/colorswatch.h"
#include "panels/kdspinedit.h"
#include "panels/textpage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace vellumo;

namespace {

// Finds the middle of the slider's handle by asking the style, since the size and place of the
// handle depend on the style in use. The drags in these tests start here, because a press
// elsewhere on the groove may page or jump instead of taking hold of the handle.
QPoint HandleCentre(QSlider *slider)
{
    // The option is filled by hand because QSlider keeps initStyleOption() protected. Range,
    // position and orientation have to match the slider, or the style would work out the place of
    // a handle that stands somewhere else.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Delivers one mouse event straight to the widget. sendEvent() is synchronous, so the widget's
// handlers have run when this returns. The buttons argument is the state after the event: left for
// a press and a move, none for a release.
void SendMouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // Qt reports here the button that caused the event. No button causes a move, so it carries
    // NoButton and the held one is told through buttons alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

// The tests work a control as a user would and then call Flush() on the page, which applies a
// waiting change without sleeping through its timer. The outcome is read in two places: the
// properties of the text layer, and the step count of the editor's history, which shows whether a
// gesture gave one record, several or none.
class TestTextPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function and each data row, so
    // rows share neither a window nor a selection.
    void init();
    void cleanup();

    // A slot ending in _data is not run as a test; it fills the table of rows for the function
    // with the rest of its name.
    void sizeField_data();
    void sizeField();
    void stretchedTextEditedScalesSize_data();
    void stretchedTextEditedScalesSize();
    void rotationBarKeepsTheCentre();
    void barGestureIsOneRecord_data();
    void barGestureIsOneRecord();
    void colourDialog_data();
    void colourDialog();
    void textureDialog();
    void controlsWriteUndoRedo_data();
    void controlsWriteUndoRedo();
    void contactTextShowsWordWrapNotMemo();
    void memoTypingIsOneRecord();
    void memoTypingShowsAtOnce();
    void pageHeights();
    void eyedropperPicksTheTextColour();
    void pendingChangeStaysWithItsText();

private:
    // Returns null when the selection is not a text layer after adding. Tests that use the result
    // check it first and take their step count afterwards, so the records made here are not
    // counted.
    TTextLayer *addText(int size = 40);
    template <class T> T *find(const char *name) const
    {
        // Both the object name and the type have to match, otherwise the result is null. Renaming
        // a control therefore shows up when the tests run, not when they are compiled.
        return mWindow->findChild<T *>(QString::fromLatin1(name));
    }
    // Only differences of this number mean anything to the tests: they note it before an action
    // and compare after it.
    int steps() const { return mWindow->Editor().History().StepCount(); }

    // One directory serves all the tests of the run. It is removed, with the pictures saved in it,
    // when the test object is destroyed.
    QTemporaryDir mDir;
    QStringList mMessages;
    std::unique_ptr<MainWindow> mWindow;
    // Owned by the window's object tree. It dangles from cleanup() until init() looks the page up
    // in the next window.
    TTextPage *mPage = nullptr;
};

void TestTextPage::init()
{
    QVERIFY(mDir.isValid());
    mWindow.reset(MakeQuietWindow(QDir(mDir.path()), mMessages));
    // Some tests click at pixel positions and compare pixel heights, so the window gets a fixed
    // size instead of one chosen by the platform.
    mWindow->resize(1400, 950);
    mWindow->show();
    // Visibility and focus can be relied on only once the window is exposed. If a check fails in
    // init(), Qt Test skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    mPage = mWindow->findChild<TTextPage *>();
    QVERIFY(mPage);
}

void TestTextPage::cleanup()
{
    mWindow.reset();
    // Emptied after the window is gone, so the next test starts with an empty list even if closing
    // the window added to it.
    mMessages.clear();
}

// Adds a text through the window's own slot, then gives it two known lines and a known size, so
// the expected values in the tests can be written as plain numbers.
TTextLayer *TestTextPage::addText(int size)
{
    mWindow->sbAddTextClick();
    auto *text = dynamic_cast<TTextLayer *>(mWindow->FSelection());
    if (!text)
        return nullptr;
    // Starts from what the new layer already has and changes two properties; the others keep the
    // values of a freshly added text.
    TCardEditor::TTextProperties p = TCardEditor::TextPropertiesOf(*text);
    p.text = QStringLiteral("Vellumo\nCards");
    p.fontHeight = size;
    mWindow->Editor().ApplyTextProperties(text, p, true);
    // The change above went through the editor and not through the page, so the page's fields are
    // loaded again before a test touches them.
    mPage->SetTextFields();
    return text;
}

void TestTextPage::sizeField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("height");

    // Sizes outside 8 to 400 go to the nearer end: 401 becomes 400 and 5 becomes 8. 72 lies inside
    // the range and passes unchanged.
    QTest::newRow("401 gives 400") << QStringLiteral("401") << 400.0;
    QTest::newRow("5 gives 8") << QStringLiteral("5") << 8.0;
    QTest::newRow("72 stays") << QStringLiteral("72") << 72.0;
}

void TestTextPage::sizeField()
{
    QFETCH(QString, typed);
    QFETCH(double, height);
    TTextLayer *text = addText();
    QVERIFY(text);
    const int before = steps();
    auto *size = find<TsKdSpinEdit>("TextSizeEdit");
    QVERIFY(size);
    size->setFocus();
    // With everything selected the typed digits replace the 40 that addText() set; otherwise they
    // would be inserted beside it.
    size->LineEdit()->selectAll();
    QTest::keyClicks(size, typed);
    // Typing waits for a pause before it applies.
    QVERIFY(!mPage->SetTextParam()->isActive());
    mPage->Flush();
    // The layer is compared and not the field, so the limit is shown to hold for what reached the
    // card.
    QCOMPARE(text->Text().FontHeight(), height);
    // Three typed digits, as in 401, still make a single record, because nothing was applied
    // between the keys.
    QCOMPARE(steps(), before + 1);
    QCOMPARE(mWindow->Editor().History().Action(), asLayerChange);
    // The record names the changed layer by its tag.
    QCOMPARE(mWindow->Editor().History().Changed(), text->Tag());
}

void TestTextPage::stretchedTextEditedScalesSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("stretch");
    QTest::addColumn<int>("expected");

    // The expected size is the font size times the stretch, with 400 as the ceiling. 40 times 2
    // gives 80; 300 times 2 would be 600 and becomes 400; 40 times 1 stays 40.
    QTest::newRow("twice as wide doubles") << 40 << 2.0 << 80;
    QTest::newRow("at most 400") << 300 << 2.0 << 400;
    QTest::newRow("not stretched stays") << 40 << 1.0 << 40;
}

void TestTextPage::stretchedTextEditedScalesSize()
{
    QFETCH(int, size);
    QFETCH(double, stretch);
    QFETCH(int, expected);
    TTextLayer *text = addText(size);
    QVERIFY(text);
    // A text counts as stretched when its location is wider than its rendered bitmap. Only the
    // width is changed here, so for a stretch of 2 the frame is twice as wide as the bitmap and as
    // high as before.
    QRectF r = text->Location();
    r.setWidth(text->Bitmap().width() * stretch);
    mWindow->Editor().SetLocation(text, r);

    auto *memo = find<QPlainTextEdit>("TextMemo");
    QVERIFY(memo && memo->isVisible());
    memo->setFocus();
    // The cursor goes behind "Cards", so the typed mark ends the second line.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("!"));
    QVERIFY(mPage->TextChangeTimer()->isActive());
    // Typing in the memo waits 250 milliseconds, longer than the 50 of the rotation bar. Flush()
    // below ends the wait at once.
    QCOMPARE(mPage->TextChangeTimer()->interval(), 250);
    mPage->Flush();
    QCOMPARE(text->OriginalText(), QStringLiteral("Vellumo\nCards!"));
    // Editing turned the stretch into a larger font: in the first row the height went from 40 to
    // 80 although only one character was typed.
    QCOMPARE(text->Text().FontHeight(), double(expected));
    // Nobody typed into the size field, so the page itself has to bring it up to the new size.
    QCOMPARE(find<TsKdSpinEdit>("TextSizeEdit")->Value(), expected);
}

// Drags the bar in three moves and compares the layer, the angle field and the centre after each.
// The centre is worked out once, before any turning, so a small drift at every move would add up
// and be noticed.
void TestTextPage::rotationBarKeepsTheCentre()
{
    TTextLayer *text = addText(60);
    QVERIFY(text);
    QCOMPARE(text->Text().Lines().size(), 2);
    // Half the bitmap's size is added to the top left corner of the text while it is still
    // unturned.
    const QPointF centre(text->Location().left() + text->Bitmap().width() / 2.0,
                         text->Location().top() + text->Bitmap().height() / 2.0);
    auto *bar = find<QSlider>("TextRotateBar");
    QVERIFY(bar && bar->isVisible());
    const int before = steps();
    const QPoint start = HandleCentre(bar);
    SendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Shows that the press caught the handle. Without that the moves below would drag nothing.
    QVERIFY(bar->isSliderDown());
    // The offsets count from the starting point and not from the previous move, so the pointer
    // travels 40 pixels in all.
    for (int dx : {10, 25, 40}) {
        SendMouse(bar, QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
        QVERIFY(mPage->SetTextParam()->isActive());
        QCOMPARE(mPage->SetTextParam()->interval(), 50);
        mPage->Flush();
        QCOMPARE(text->Text().CoreAngle(), double(bar->value()));
        QCOMPARE(find<TsKdSpinEdit>("SpinEditTextAngle")->Value(), bar->value());
        // Turning changes the size of the box around the text, so its top left corner has to move
        // for the centre to stay. The tolerance only covers floating point rounding.
        QVERIFY(std::abs(text->Location().center().x() - centre.x()) < 1e-6);
        QVERIFY(std::abs(text->Location().center().y() - centre.y()) < 1e-6);
    }
    // The release comes where the last move ended, so it does not carry the handle any further.
    SendMouse(bar, QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::NoButton);
    QVERIFY(bar->value() > 0);
    // Three angles were applied on the way, yet the whole drag adds one record.
    QCOMPARE(steps(), before + 1);
    // The selection frame follows the turned text.
    TSideView *view = mWindow->ShownView();
    QCOMPARE(view->FrameRect(), view->CanvasToView(text->Location()));

    // The reset button turns it back, about the same centre.
    QTest::mouseClick(find<QAbstractButton>("TextResetRotateButton"), Qt::LeftButton);
    mPage->Flush();
    QCOMPARE(text->Text().CoreAngle(), 0.0);
    QCOMPARE(bar->value(), 0);
    QVERIFY(std::abs(text->Location().center().x() - centre.x()) < 1e-6);
    // The reset is a gesture of its own and gets its own record, the second since the count was
    // taken.
    QCOMPARE(steps(), before + 2);
}

void TestTextPage::barGestureIsOneRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("opacity") << QStringLiteral("TextOpacityBar");
    QTest::newRow("contour") << QStringLiteral("TextConturBar");
    QTest::newRow("rotation") << QStringLiteral("TextRotateBar");
    QTest::newRow("texture scale") << QStringLiteral("TextureSizeBar");
}

// Drags a bar in six moves, applying after each, and expects no record until the button is let go.
// Undo must then bring back every property as it was before the press, and redo every property as
// it was after the release.
void TestTextPage::barGestureIsOneRecord()
{
    QFETCH(QString, name);
    TTextLayer *text = addText();
    QVERIFY(text);
    // The texture scale bar differs from the others in two ways: it needs a texture fill with a
    // picture first, and it changes the text only on release.
    const bool onRelease = name == u"TextureSizeBar";
    if (onRelease) {
        QTest::mouseClick(find<QAbstractButton>("TextFillButton3"), Qt::LeftButton);
        // There is no Flush() in between, so the fill mode has to be on the text by the time the
        // click returns.
        QCOMPARE(text->Text().FillMode(), tfmTexture);
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(QColor(30, 160, 60));
        const QString file = mDir.filePath(QStringLiteral("green.png"));
        QVERIFY(tile.save(file));
        // Answers in place of the file dialog, which would wait for a user. The path is captured
        // by value because the page keeps the chooser after this block has ended.
        mPage->setTextureChooser([file](QWidget *) { return std::optional<QString>(file); });
        QTest::mouseClick(find<QAbstractButton>("TextTextureButton"), Qt::LeftButton);
        mPage->Flush();
        QCOMPARE(text->Text().FillTextureName(), file);
    }
    auto *bar = mWindow->findChild<QSlider *>(name);
    QVERIFY(bar && bar->isVisible());
    // Taken after the texture was set up, so that neither the snapshot nor the count below
    // includes the preparation.
    const TCardEditor::TTextProperties before = TCardEditor::TextPropertiesOf(*text);
    const int count = steps();
    const QPoint start = HandleCentre(bar);
    // The opacity bar starts at its right end: it is dragged to the left.
    const int direction = bar->value() == bar->maximum() ? -1 : 1;
    SendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int step = 1; step <= 6; ++step) {
        // Steps of 12 pixels measured from the start: 12, 24 and so on up to 72, which is also
        // where the button is released.
        SendMouse(bar, QEvent::MouseMove, start + QPoint(direction * step * 12, 0), Qt::LeftButton);
        mPage->Flush();
    }
    // Applied while moving (the texture scale only when let go), not yet recorded.
    QCOMPARE(TCardEditor::TextPropertiesOf(*text) != before, !onRelease);
    QCOMPARE(steps(), count);
    SendMouse(bar, QEvent::MouseButtonRelease, start + QPoint(direction * 72, 0), Qt::NoButton);
    QCOMPARE(steps(), count + 1);
    const TCardEditor::TTextProperties after = TCardEditor::TextPropertiesOf(*text);
    if (onRelease) {
        // Only the direction is checked, as the exact value depends on how wide the style draws
        // the groove and the handle.
        QVERIFY(after.textureScale > before.textureScale);
        // The card's record keeps no texture scale, so there is nothing for undo to bring back.
        return;
    }

    mWindow->UndoClick();
    auto *undone = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(text->Tag()));
    QVERIFY(undone);
    QCOMPARE(TCardEditor::TextPropertiesOf(*undone), before);
    mWindow->RedoClick();
    auto *redone = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(undone->Tag()));
    QVERIFY(redone);
    QCOMPARE(TCardEditor::TextPropertiesOf(*redone), after);
}

void TestTextPage::colourDialog_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QString>("fillButton"); // chosen first, so that the swatch shows
    QTest::addColumn<bool>("confirm");

    // Four swatches with two outcomes each give eight rows. The contour swatch goes with the solid
    // fill.
    const QList<QPair<const char *, const char *>> swatches = {{"TextSolidShape", "TextFillButton1"},
                                                               {"TextColorShape1", "TextFillButton2"},
                                                               {"TextColorShape2", "TextFillButton2"},
                                                               {"TextConturColor", "TextFillButton1"}};
    for (const auto &[swatch, fill] : swatches) {
        QTest::addRow("%s cancelled", swatch)
            << QString::fromLatin1(swatch) << QString::fromLatin1(fill) << false;
        QTest::addRow("%s confirmed", swatch)
            << QString::fromLatin1(swatch) << QString::fromLatin1(fill) << true;
    }
}

void TestTextPage::colourDialog()
{
    QFETCH(QString, swatch);
    QFETCH(QString, fillButton);
    QFETCH(bool, confirm);
    TTextLayer *text = addText();
    QVERIFY(text);
    QTest::mouseClick(mWindow->findChild<QAbstractButton *>(fillButton), Qt::LeftButton);
    // The change of fill is applied before the snapshot and the count are taken, so it cannot be
    // mistaken for an effect of the dialog.
    mPage->Flush();
    QColor offered;
    // Stands in for the modal dialog: it notes the colour it was opened with and answers at once,
    // with no value for a cancel. It refers to local variables, so it is good only for clicks made
    // within this function.
    mPage->setColorDialog([&](const QColor &initial, QWidget *) -> std::optional<QColor> {
        offered = initial;
        if (!confirm)
            return std::nullopt;
        return QColor(0x12, 0x34, 0x56);
    });
    auto *shape = mWindow->findChild<TKDShape *>(swatch);
    QVERIFY(shape && shape->isVisible());
    const QColor shown = shape->color();
    const TCardEditor::TTextProperties before = TCardEditor::TextPropertiesOf(*text);
    const int count = steps();
    QTest::mouseClick(shape, Qt::LeftButton, {}, QPoint(5, 5));
    mPage->Flush();
    // The dialog starts from the swatch's colour.
    QCOMPARE(offered, shown);
    if (!confirm) {
        QCOMPARE(TCardEditor::TextPropertiesOf(*text), before);
        QCOMPARE(steps(), count);
        QCOMPARE(shape->color(), shown);
        return;
    }
    QCOMPARE(steps(), count + 1);
    const TCardEditor::TTextProperties after = TCardEditor::TextPropertiesOf(*text);
    // The dialog's answer 0x12, 0x34, 0x56 as one number, with the full alpha 0xFF in front.
    const quint32 chosen = 0xFF123456;
    // Each swatch has to write its own property, so the comparison is chosen by the swatch
    // clicked.
    if (swatch == u"TextSolidShape")
        QCOMPARE(after.fillSolid, chosen);
    else if (swatch == u"TextColorShape1")
        QCOMPARE(after.gradientColor1, chosen);
    else if (swatch == u"TextColorShape2")
        QCOMPARE(after.gradientColor2, chosen);
    else
        QCOMPARE(after.contourColor, chosen);
}

void TestTextPage::textureDialog()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    QTest::mouseClick(find<QAbstractButton>("TextFillButton3"), Qt::LeftButton);
    QCOMPARE(text->Text().FillMode(), tfmTexture);
    auto *button = find<QAbstractButton>("TextTextureButton");
    QVERIFY(button && button->isVisible());

    // Cancelled: nothing changes, nothing is recorded.
    const TCardEditor::TTextProperties before = TCardEditor::TextPropertiesOf(*text);
    // Counted after the switch to the texture fill. The cancelled half must leave this number as
    // it is, so the chosen half can be measured from it too.
    int count = steps();
    // An optional without a value means that the user cancelled; a path would mean a choice.
    mPage->setTextureChooser([](QWidget *) { return std::optional<QString>(); });
    QTest::mouseClick(button, Qt::LeftButton);
    mPage->Flush();
    QCOMPARE(TCardEditor::TextPropertiesOf(*text), before);
    QCOMPARE(steps(), count);

    // Chosen: the text takes the texture in one record.
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(200, 30, 30));
    const QString file = mDir.filePath(QStringLiteral("red.png"));
    QVERIFY(tile.save(file));
    mPage->setTextureChooser([&](QWidget *) { return std::optional<QString>(file); });
    QTest::mouseClick(button, Qt::LeftButton);
    mPage->Flush();
    QCOMPARE(text->Text().FillTextureName(), file);
    // The picture is checked besides the name, since a name alone does not show that the file was
    // loaded.
    QVERIFY(!text->Text().FillTexture().isNull());
    QCOMPARE(steps(), count + 1);
}

// The last two rows name number fields, which are worked from the keyboard; the others are
// clicked.
void TestTextPage::controlsWriteUndoRedo_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("bold") << QStringLiteral("TextBoldButton");
    QTest::newRow("italic") << QStringLiteral("TextItalicButton");
    QTest::newRow("align right") << QStringLiteral("TextAlign3Button");
    QTest::newRow("align centre") << QStringLiteral("TextAlign2Button");
    QTest::newRow("shadow") << QStringLiteral("TextShadowBox");
    QTest::newRow("gradient fill") << QStringLiteral("TextFillButton2");
    QTest::newRow("angle field") << QStringLiteral("SpinEditTextAngle");
    QTest::newRow("size step") << QStringLiteral("TextSizeEdit");
}

void TestTextPage::controlsWriteUndoRedo()
{
    QFETCH(QString, control);
    TTextLayer *text = addText();
    QVERIFY(text);
    // Kept as a number, because after undo and redo the layer is looked up again by its tag and
    // not reached through the old pointer.
    const int tag = text->Tag();
    const TCardEditor::TTextProperties before = TCardEditor::TextPropertiesOf(*text);
    const int count = steps();
    QWidget *w = mWindow->findChild<QWidget *>(control);
    QVERIFY(w && w->isVisible());
    if (auto *spin = qobject_cast<TsKdSpinEdit *>(w)) {
        spin->setFocus();
        // One step up takes the size from 40 to 41. In the angle row the step is overwritten by
        // the typing that follows, and both fall within one wait, so they still give one record.
        QTest::keyClick(spin, Qt::Key_Up);
        if (control == u"SpinEditTextAngle") {
            // Typed: the bar follows at once, the text after the pause.
            spin->LineEdit()->selectAll();
            QTest::keyClicks(spin, QStringLiteral("-30"));
            QCOMPARE(find<QSlider>("TextRotateBar")->value(), -30);
        }
    } else {
        // A check box answers to clicks on its box and label only, so the click goes near the left
        // edge, where the box is, and not to the middle of a widget that may be wider.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }
    mPage->Flush();
    const TCardEditor::TTextProperties after = TCardEditor::TextPropertiesOf(*text);
    QVERIFY(after != before);
    QCOMPARE(steps(), count + 1);
    if (control == u"TextBoldButton")
        QVERIFY(after.bold);
    else if (control == u"TextItalicButton")
        QVERIFY(after.italic);
    else if (control == u"TextAlign3Button")
        QCOMPARE(after.hAlign, int(tahRight));
    else if (control == u"TextAlign2Button")
        QCOMPARE(after.hAlign, int(tahCenter));
    else if (control == u"TextShadowBox")
        QVERIFY(after.shadow);
    else if (control == u"TextFillButton2")
        QCOMPARE(after.fillMode, int(tfmGradient));
    else if (control == u"SpinEditTextAngle")
        QCOMPARE(after.angle, -30);
    else
        QCOMPARE(after.fontHeight, before.fontHeight + 1);

    mWindow->UndoClick();
    auto *undone = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(tag));
    QVERIFY(undone);
    // The whole set of properties is compared, so undo may not disturb anything beside the control
    // that was used.
    QCOMPARE(TCardEditor::TextPropertiesOf(*undone), before);
    mWindow->RedoClick();
    auto *redone = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(tag));
    QVERIFY(redone);
    QCOMPARE(TCardEditor::TextPropertiesOf(*redone), after);
    // Selected again, the page shows what the text now has.
    mWindow->ShownView()->SetSelection(redone);
    QCOMPARE(find<TsKdSpinEdit>("TextSizeEdit")->Value(), after.fontHeight);
    QCOMPARE(find<QSlider>("TextRotateBar")->value(), after.angle);
}

void TestTextPage::contactTextShowsWordWrapNotMemo()
{
    TTextLayer *contact = CreateTextXY(*mWindow->Imaga(), 200, 15, QStringLiteral("Ivan Petrov"), 200);
    mWindow->Document().CardA().text_FIO = QStringLiteral("Ivan Petrov");
    // The layer and the card's field were set without going through the editor, so the history is
    // started again from a state that holds both.
    mWindow->Editor().NewHistory();
    mWindow->ShownView()->SetSelection(contact);
    QVERIFY(!find<QWidget>("TextMemoBox")->isVisible());
    auto *wrap = find<QCheckBox>("CheckBoxSpaceReplace");
    QVERIFY(wrap->isVisible());
    const int count = steps();
    QTest::mouseClick(wrap, Qt::LeftButton, {}, QPoint(6, wrap->height() / 2));
    mPage->Flush();
    QVERIFY(contact->SpaceReplaces());
    // Each space became a line break, so "Ivan Petrov" now stands on two lines.
    QCOMPARE(contact->Text().Lines(), QStringList({QStringLiteral("Ivan"), QStringLiteral("Petrov")}));
    QCOMPARE(steps(), count + 1);

    // A free text shows its memo and no word-wrap box.
    addText();
    QVERIFY(find<QWidget>("TextMemoBox")->isVisible());
    QVERIFY(!wrap->isVisible());
}

void TestTextPage::memoTypingIsOneRecord()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    auto *memo = find<QPlainTextEdit>("TextMemo");
    memo->setFocus();
    memo->selectAll();
    const int count = steps();
    // Thirteen keys replace the selected text within one wait, hence the single record below.
    QTest::keyClicks(memo, QStringLiteral("Orvane Studio"));
    mPage->Flush();
    QCOMPARE(text->OriginalText(), QStringLiteral("Orvane Studio"));
    QCOMPARE(steps(), count + 1);
    // The memo holds at most 150 characters.
    memo->selectAll();
    // Of the 160 characters typed the last ten are refused, both in the memo and in the text.
    QTest::keyClicks(memo, QString(160, u'x'));
    QCOMPARE(memo->toPlainText().size(), 150);
    mPage->Flush();
    QCOMPARE(text->OriginalText(), QString(150, u'x'));
}

void TestTextPage::memoTypingShowsAtOnce()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    auto *memo = find<QPlainTextEdit>("TextMemo");
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    const int count = steps();
    // QImage shares its data and copies it on writing, so this keeps the look from before the
    // typing.
    const QImage before = text->Bitmap();
    QString typed = QStringLiteral("Vellumo\nCards");
    // Each key shows on the card before the typing pauses; no record is written yet.
    for (QChar c : QStringLiteral(" Ёжик")) {
        // A key that types the letter, as a Russian keyboard sends it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(memo, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(memo, &release);
        typed += c;
        QCOMPARE(memo->toPlainText(), typed);
        QCOMPARE(text->OriginalText(), typed);
        // The layer has already changed while the timer still runs: what waits for the pause is
        // the record, not the drawing.
        QVERIFY(mPage->TextChangeTimer()->isActive());
        QCOMPARE(steps(), count);
    }
    QVERIFY(text->Bitmap() != before);
    // The pause writes the one record of the typing; one undo takes all of it back.
    mPage->Flush();
    QCOMPARE(steps(), count + 1);
    QCOMPARE(mWindow->Editor().History().Action(), asLayerChange);
    mWindow->UndoClick();
    auto *again = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(text->Tag()));
    QVERIFY(again);
    QCOMPARE(again->OriginalText(), QStringLiteral("Vellumo\nCards"));
}

void TestTextPage::pageHeights()
{
    addText();
    auto *pages = mWindow->findChild<QTabWidget *>(QStringLiteral("objectPages"));
    QVERIFY(pages);
    QCOMPARE(pages->height(), 374);
    // The fill box is 106 pixels high for a solid fill and 139 for a texture.
    auto *fill = find<QWidget>("TextFillBox");
    QCOMPARE(fill->height(), 106);
    QTest::mouseClick(find<QAbstractButton>("TextFillButton3"), Qt::LeftButton);
    // The new height may arrive only after the event loop has run, so the comparison is repeated
    // until it holds or times out.
    QTRY_COMPARE(fill->height(), 139);
}

void TestTextPage::eyedropperPicksTheTextColour()
{
    TTextLayer *text = addText();
    QVERIFY(text);
    TSideView *view = mWindow->ShownView();
    // A point of the card away from the text.
    const QPointF canvasPoint(30, 30);
    // If the point lay on the text, the picked colour could be the text's own.
    QVERIFY(!text->Location().contains(canvasPoint));
    const std::optional<QColor> expected = TEyedropper::SideColorAt(*mWindow->Imaga(), canvasPoint);
    QVERIFY(expected);
    // With a black card a successful pick could look just like a text that was black already.
    QVERIFY(expected->rgb() != QColor(Qt::black).rgb());
    const int count = steps();
    QTest::mouseClick(find<QAbstractButton>("BtnTextPipet"), Qt::LeftButton);
    // The press alone has to pick the colour. It goes to the viewport, so the canvas point is
    // converted to view coordinates first.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->CanvasToView(canvasPoint).toPoint());
    mPage->Flush();
    // The text takes the picked colour with the alpha forced to fully opaque.
    QCOMPARE(text->Text().FillSolid(), TColor32(expected->rgb()) | 0xFF000000u);
    QCOMPARE(find<TKDShape>("TextSolidShape")->color().rgb(), expected->rgb());
    QCOMPARE(steps(), count + 1);
    // The text is still the selection.
    QCOMPARE(mWindow->FSelection(), text);
}

void TestTextPage::pendingChangeStaysWithItsText()
{
    TTextLayer *first = addText();
    QVERIFY(first);
    const int firstTag = first->Tag();
    QTest::mouseClick(find<QAbstractButton>("TextBoldButton"), Qt::LeftButton);
    // The click has left a change waiting; without that the test would not show what becomes of
    // one when the selection moves on.
    QVERIFY(mPage->SetTextParam()->isActive());
    // Another text is selected before the change applied: the change goes to the text it was made for.
    TTextLayer *second = addText();
    QVERIFY(second && second != first);
    auto *firstNow = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(firstTag));
    QVERIFY(firstNow);
    QVERIFY(firstNow->Text().FontStyle().testFlag(fsBold));
    QVERIFY(!second->Text().FontStyle().testFlag(fsBold));
    // The page now shows the second text, so its button must not keep the state of the first.
    QVERIFY(!find<QAbstractButton>("TextBoldButton")->isChecked());
    // Nothing may be left waiting that could still land on the second text.
    QVERIFY(!mPage->SetTextParam()->isActive());
}

// Makes a main() with an application object. The moc output is included below it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTextPage)
#include "test_textpage.moc"
