// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/exceptionform.h"
#include "app/mainwindow.h"
#include "quietwindow.h"
#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/gridlayer.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "persist/cardwriter.h"
#include "persist/projectio.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

using namespace vellumo;

namespace {

// Builds one left-button mouse event and delivers it with sendEvent, which returns after the
// target has handled it, so a test can check the result on the next line. `pos` is local to the
// target; the global position is derived from it.
void SendMouse(QWidget *target, QEvent::Type type, QPointF pos, Qt::KeyboardModifiers modifiers = {})
{
    // A move reports no button as its cause but still lists the left one as held down. A release
    // is the reverse: the left button caused it and none is held any more. The view can tell a
    // drag from a hover by this.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// Presses at `from`, moves in steps to `to` and releases there (viewport pixels).
void Drag(TSideView *view, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {},
          bool release = true)
{
    QWidget *port = view->viewport();
    SendMouse(port, QEvent::MouseButtonPress, from, modifiers);
    // Four equal steps, the last landing exactly on `to`: a drag by (30, 20) visits (7.5, 5), (15,
    // 10), (22.5, 15) and (30, 20) from the start.
    for (int i = 1; i <= 4; ++i)
        SendMouse(port, QEvent::MouseMove, from + (to - from) * i / 4.0, modifiers);
    // With `release` false the button stays down and the view is left in the middle of its drag.
    if (release)
        SendMouse(port, QEvent::MouseButtonRelease, to, modifiers);
}

// Presses and releases at one point with no move between, so the view sees a plain click and not a
// drag.
void Click(TSideView *view, QPointF at)
{
    SendMouse(view->viewport(), QEvent::MouseButtonPress, at);
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, at);
}

} // namespace

// Drives a real MainWindow with synthetic input and checks layers, selection, history and files
// afterwards. Qt Test runs the private slots in order, with init() and cleanup() around each test
// and each data row, so every row starts on a new window. A slot whose name ends in _data fills
// the table that the slot of the same base name reads with QFETCH. The private helpers below are
// not slots, so they are not run as tests.
class TestEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void clickSelectsAndEmptyClickDeselects();
    void clickAboveSelectionSelectsUpperObject();
    void moveFollowsTheMouse();
    void snapping_data();
    void snapping();
    void ctrlResizeWidensBothSides();
    void fixedTextReleasesAfter45Pixels();
    void fullRangeShowsTheMessage_data();
    void fullRangeShowsTheMessage();
    void saveCatalogueProject_data();
    void saveCatalogueProject();
    void fileChangedByAnotherProgram_data();
    void fileChangedByAnotherProgram();
    void rightClickOpensTheLayerMenu();
    void freeIdFillsTheGap();
    void shapesGetTheirIdsAndDefaults();
    void undoDeleteRebuildsTheShape();
    void fixedShapeCode();
    void undoRedoEnabling();
    void undoAddRemovesExactlyThatLayer();
    void historyKeeps201Records();
    void deleteKeyRemovesSelection_data();
    void deleteKeyRemovesSelection();
    void arrowKeysNudge();
    void alignCommands();
    void savePrompt_data();
    void savePrompt();
    void commandLineOpen_data();
    void commandLineOpen();
    void dropOpensFirstExistingFile();
    void dropOnModifiedCardAsksFirst();
    void errorReport();
    void storedGridCount();
    void projectExtension_data();
    void projectExtension();

private:
    MainWindow *makeWindow(const QStringList &arguments = {});
    TTextLayer *addText(QRectF where);
    QString makePicture(const QString &name, QSize size);

    // One folder for the whole run, not one per test: files and settings written by one test are
    // still there for the next. Tests that depend on a file being absent or fresh must remove or
    // rewrite it themselves.
    QTemporaryDir mDir;
    // Created in init() and deleted in cleanup(). A test that makes a further window has to delete
    // that one itself.
    MainWindow *mWindow = nullptr;
    // Taken from the current window in init(), so it must not be used after that window is gone.
    TSideView *mView = nullptr;
    // Handed to MakeQuietWindow with every window; fullRangeShowsTheMessage reads the texts shown
    // to the user from here.
    QStringList mMessages;
};

// Test mode sends the QStandardPaths locations to separate test folders, so a run does not touch
// the settings of the person running it. If the temporary folder cannot be made, this fails and Qt
// Test runs none of the tests.
void TestEditor::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

// All windows share the folder and the message list. That lets a second window in one test read
// settings that the test has just stored. The caller owns the result.
MainWindow *TestEditor::makeWindow(const QStringList &arguments)
{
    return MakeQuietWindow(QDir(mDir.path()), mMessages, arguments);
}

// Brings up a shown, activated window at a known scale and canvas size. Pixel values in the tests
// below rest on both.
void TestEditor::init()
{
    mMessages.clear();
    mWindow = makeWindow();
    // The spy has to exist before show(), because a signal sent earlier would not be counted and
    // the wait below would time out.
    QSignalSpy started(mWindow, &MainWindow::firstActivationDone);
    mWindow->resize(1500, 950);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 2000);
    mView = mWindow->FaceView();
    // Half scale keeps screen and canvas pixels exact: one screen pixel is two canvas pixels.
    mView->setScale(0.5);
    // Many expected numbers below are worked out from 2122 x 1179. If the default card changes
    // size, this check fails first and points to the cause.
    QCOMPARE(mWindow->Imaga()->CanvasSize(), QSize(2122, 1179));
}

// Qt Test calls this after a failed check too, so the window is freed here and not at the end of
// the tests.
void TestEditor::cleanup()
{
    mWindow->setProjectModified(false);
    delete mWindow;
    mWindow = nullptr;
}

// Adds a text the way the toolbar does and picks it up through the selection, since a new object
// becomes the selected one. An empty rectangle, as in addText({}), leaves the text where the
// program put it. The result is null if the selection is not a text.
TTextLayer *TestEditor::addText(QRectF where)
{
    mWindow->sbAddTextClick();
    auto *text = dynamic_cast<TTextLayer *>(mView->FSelection());
    if (text && !where.isEmpty())
        mWindow->Editor().SetLocation(text, where);
    return text;
}

// Writes a picture of one colour into the shared folder and returns its path. The suffix of `name`
// decides the file format, and a file of the same name is replaced.
QString TestEditor::makePicture(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200));
    const QString path = mDir.filePath(name);
    image.save(path);
    return path;
}

void TestEditor::clickSelectsAndEmptyClickDeselects()
{
    TTextLayer *a = addText(QRectF(200, 200, 300, 100));
    // Adding leaves the text selected, so it has to be deselected first or the click would prove
    // nothing.
    mView->Deselect();
    QVERIFY(!mView->FSelection());
    // (350, 250) is the centre of the text; (1500, 1000) further down lies well outside it.
    Click(mView, mView->CanvasToView(QPointF(350, 250)));
    QCOMPARE(mView->FSelection(), a);
    Click(mView, mView->CanvasToView(QPointF(1500, 1000)));
    QVERIFY(!mView->FSelection());
}

void TestEditor::clickAboveSelectionSelectsUpperObject()
{
    // The lower text covers x 200 to 600 and y 200 to 400, the upper one x 500 to 900 and y 300 to
    // 500. They share the area 500 to 600 by 300 to 400, which the second click aims at.
    TTextLayer *lower = addText(QRectF(200, 200, 400, 200));
    TTextLayer *upper = addText(QRectF(500, 300, 400, 200));
    // The upper text was added last and is still selected, so the selection is moved to the lower
    // one before the clicks.
    mView->SetSelection(lower);
    // Inside the lower one only: the frame body takes it and the lower text stays selected.
    Click(mView, mView->CanvasToView(QPointF(300, 250)));
    QCOMPARE(mView->FSelection(), lower);
    // Inside both: the upper object lies above the selection and wins.
    Click(mView, mView->CanvasToView(QPointF(550, 350)));
    QCOMPARE(mView->FSelection(), upper);
    // Clicking the lower one where the upper does not cover it selects it again.
    Click(mView, mView->CanvasToView(QPointF(250, 220)));
    QCOMPARE(mView->FSelection(), lower);
}

void TestEditor::moveFollowsTheMouse()
{
    TTextLayer *text = addText(QRectF(300, 300, 400, 100));
    const QPointF from = mView->CanvasToView(QPointF(500, 350));
    const int steps = mWindow->HistoryManager()->StepCount();
    Drag(mView, from, from + QPointF(30, 20));
    // At half scale 30 x 20 screen pixels are 60 x 40 canvas pixels, so (300, 300) becomes (360,
    // 340) and the size stays.
    QCOMPARE(text->Location(), QRectF(360, 340, 400, 100));
    // The drag sends four moves but must leave a single record, so that one undo takes the whole
    // move back.
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);
    QCOMPARE(mWindow->HistoryManager()->Action(), asLayerChange);
    // 21 is the id of the first text on a card, see freeIdFillsTheGap.
    QCOMPARE(mWindow->HistoryManager()->Changed(), 21);
}

void TestEditor::snapping_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("snaps");
    // The first two rows sit on both sides of the limit, which is counted in screen pixels. The
    // third repeats the distance that snaps, with the lines hidden.
    QTest::newRow("7 px from the line snaps") << 7.0 << true << true;
    QTest::newRow("8 px from the line stays") << 8.0 << true << false;
    QTest::newRow("hidden lines do not pull") << 7.0 << false << false;
}

void TestEditor::snapping()
{
    QFETCH(double, distance);
    QFETCH(bool, shown);
    QFETCH(bool, snaps);
    TGridOptions grid;
    grid.count = 4;
    grid.snapVertical = true;
    grid.showVertical = shown;
    // Set before the text is added, and with snapVertical on in all rows, so in the last row
    // hiding the lines is the one thing that stops the pull.
    mView->setGridOptions(grid);
    // The layer is there even when the vertical lines are hidden; it then has an empty list of
    // lines.
    TldGridLayer *layer = mView->GridLayer();
    QVERIFY(layer);
    QCOMPARE(mWindow->Imaga()->Layers().IndexOf(layer), 0);
    // 2122 x 1179 at half scale: 1061 x 589.5 on screen, step 265.25, centre line at 530.5.
    if (shown)
        QCOMPARE(layer->VerticalLines().first(), 530.5);
    else
        QVERIFY(layer->VerticalLines().isEmpty());

    // Left edge 50 screen pixels left of the line.
    TTextLayer *text = addText(QRectF((530.5 - 50) * 2, 300, 300, 100));
    // Dragging by the centre keeps the pointer away from the frame's edges, so this is a move and
    // not a resize; the width check at the end confirms it.
    const QPointF from = mView->CanvasToView(text->Location().center());
    Drag(mView, from, from + QPointF(50 + distance, 0));
    // With 7 pixels the left edge would come to 537.5 on screen and is pulled back to 530.5,
    // canvas 1061. With 8 it stays at 538.5, canvas 1077. With hidden lines it stays at 537.5,
    // canvas 1075.
    const double expectedScreenLeft = snaps ? 530.5 : 530.5 + distance;
    QCOMPARE(text->Location().left(), expectedScreenLeft * 2);
    QCOMPARE(text->Location().width(), 300.0);
}

void TestEditor::ctrlResizeWidensBothSides()
{
    // 400 x 200 gives a 2 : 1 picture, which is why the height is compared with half the width at
    // the end.
    const QString file = makePicture(QStringLiteral("wide.png"), QSize(400, 200));
    QVERIFY(mWindow->AddPictureFromFile(file));
    TBitmapLayer *picture = mView->FSelection();
    QVERIFY(picture);
    // The first picture id is kept for the logo.
    QCOMPARE(picture->Tag(), 302);
    // The frame is in viewport pixels, so the handle can be passed to Drag without conversion. The
    // handle is the middle of the right edge.
    const QRectF before = mView->FrameRect();
    const QPointF handle(before.right(), before.center().y());
    Drag(mView, handle, handle + QPointF(10, 0), Qt::ControlModifier);
    const QRectF after = mView->FrameRect();
    // Pulling the right edge out by 10 with Ctrl pushes the left edge out by 10 too: the width
    // grows by 20 and the horizontal centre stays.
    QCOMPARE(after.width(), before.width() + 20);
    QCOMPARE(after.left(), before.left() - 10);
    QCOMPARE(after.center().x(), before.center().x());
    // The picture keeps its proportions: the height follows the width from the top edge.
    QCOMPARE(after.top(), before.top());
    QCOMPARE(after.height(), after.width() / 2);
}

void TestEditor::fixedTextReleasesAfter45Pixels()
{
    TTextLayer *text = addText(QRectF(300, 300, 400, 100));
    mWindow->FixPositClick(TFixedPosition::Centre);
    QCOMPARE(text->PageTextAlign(), taCenter);
    // (2122 - 400) / 2 = 861.
    const double centredLeft = (2122 - 400) / 2.0;
    QCOMPARE(text->Location().left(), centredLeft);

    const QPointF from = mView->CanvasToView(text->Location().center());
    QWidget *port = mView->viewport();
    // The events are sent one by one instead of with Drag, because the state has to be checked
    // between two moves of the same drag.
    SendMouse(port, QEvent::MouseButtonPress, from);
    SendMouse(port, QEvent::MouseMove, from + QPointF(45, 20));
    // Still fixed: only the vertical move is taken.
    QCOMPARE(text->PageTextAlign(), taCenter);
    QCOMPARE(text->Location().left(), centredLeft);
    // 20 screen pixels down are 40 on the canvas: 300 + 40 = 340.
    QCOMPARE(text->Location().top(), 340.0);
    SendMouse(port, QEvent::MouseMove, from + QPointF(46, 20));
    QCOMPARE(text->PageTextAlign(), taNone);
    // Once released, the text takes the whole distance from the press and not just the part beyond
    // 45: 46 screen pixels are 92 on the canvas, so 861 becomes 953.
    QCOMPARE(text->Location().left(), centredLeft + 92);
    SendMouse(port, QEvent::MouseButtonRelease, from + QPointF(46, 20));
}

void TestEditor::fullRangeShowsTheMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("most");
    QTest::newRow("eleventh text") << "text" << 10;
    // Eleven pictures fit although the message speaks of ten, so the limit is given per row and
    // not shared.
    QTest::newRow("twelfth picture") << "picture" << 11;
    QTest::newRow("eleventh rectangle") << "rectangle" << 10;
}

void TestEditor::fullRangeShowsTheMessage()
{
    QFETCH(QString, kind);
    QFETCH(int, most);
    const QString file = makePicture(QStringLiteral("logo.png"), QSize(60, 40));
    // Adds one object of the row's kind through the same call the user interface uses. Any kind
    // other than text and picture adds a rectangle.
    const auto add = [&] {
        if (kind == u"text")
            mWindow->sbAddTextClick();
        else if (kind == u"picture")
            mWindow->AddPictureFromFile(file);
        else
            mWindow->sbAddRectClick();
    };
    for (int i = 0; i < most; ++i)
        add();
    // Filling the range up to its limit must not produce a message; only the next object does.
    QVERIFY(mMessages.isEmpty());
    const int layers = mWindow->Imaga()->Layers().Count();
    add();
    // The list is compared as a whole, so a message shown twice would fail as well.
    QCOMPARE(mMessages, QStringList{QStringLiteral("Программа позволяет добавлять не более 10 объектов каждого типа.")});
    QCOMPARE(mWindow->Imaga()->Layers().Count(), layers);
    // A file that is not there says nothing and adds nothing.
    QVERIFY(!mWindow->AddPictureFromFile(mDir.filePath(QStringLiteral("missing.png"))));
    QCOMPARE(mMessages.size(), 1);
}

void TestEditor::saveCatalogueProject_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the user data folder; "-" cancels
    QTest::addColumn<bool>("oldRemoved");
    // A new name within the data folder counts as a rename and takes the old project and its
    // picture away. A name outside it makes a copy and leaves both.
    QTest::newRow("renamed inside the data folder moves") << "Data/Projects/renamed" << true;
    QTest::newRow("saved outside keeps the catalogue's copy") << "../elsewhere" << false;
    QTest::newRow("cancelled changes nothing") << "-" << false;
}

void TestEditor::saveCatalogueProject()
{
    QFETCH(QString, chosen);
    QFETCH(bool, oldRemoved);
    const QString user = mDir.filePath(QStringLiteral("user/"));
    QVERIFY(QDir().mkpath(user + QStringLiteral("Data/Projects")));
    const QString old = user + QStringLiteral("Data/Projects/sample.prgi");
    const QString oldPicture = user + QStringLiteral("Data/Projects/sample.jpg");
    // Writes the still empty card of this window as the catalogue's file, again for each row,
    // since the first row removes it.
    WriteCardContainer(old, mWindow->Document());
    // The picture has the base name of the project and must share its fate: both are removed or
    // both stay.
    QImage(8, 8, QImage::Format_RGB32).save(oldPicture);
    QVERIFY(mWindow->LoadProj(old));
    // The added text makes the loaded project modified, so the checks on the modified flag below
    // have something to show.
    addText({});
    QVERIFY(mWindow->ProjectModified());

    QStringList offered;
    // Stands in for the file dialog. It gets the proposed name without extension and returns a
    // path without one; a null string means the user cancelled.
    mWindow->setSaveNameChooser([&](const QString &name) {
        offered << name;
        return chosen == u"-" ? QString() : user + chosen;
    });
    const bool saved = mWindow->SaveProj();
    // The catalogue's own file is never written over in place: the user is asked for a name.
    QCOMPARE(offered, QStringList{QStringLiteral("sample")});
    QCOMPARE(saved, chosen != u"-");
    QCOMPARE(QFileInfo::exists(old), !oldRemoved);
    QCOMPARE(QFileInfo::exists(oldPicture), !oldRemoved);
    if (saved) {
        // The chosen path has no extension, so the program must have added .prgi itself.
        const QString written = QFileInfo(user + chosen + QStringLiteral(".prgi")).absoluteFilePath();
        QVERIFY(QFileInfo::exists(written));
        QCOMPARE(QFileInfo(mWindow->CurrentProjFullPath()).absoluteFilePath(), written);
        QVERIFY(!mWindow->ProjectModified());
    } else {
        // After a cancel the window must still belong to the old file and keep its unsaved change.
        QCOMPARE(mWindow->CurrentProjFullPath(), old);
        QVERIFY(mWindow->ProjectModified());
    }
}

void TestEditor::fileChangedByAnotherProgram_data()
{
    // The answer to "Файл изменён другой программой"; NoButton: the file was not changed, nobody asks.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("theirsKept");
    // theirsKept tells whether the bytes on disk are the same after the save. In this row they are
    // not, because the window's own change is written over them.
    QTest::newRow("unchanged file is saved without a question") << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("write over it") << int(QMessageBox::Yes) << true << false;
    QTest::newRow("save as another file") << int(QMessageBox::Save) << true << true;
    QTest::newRow("cancel keeps both") << int(QMessageBox::Cancel) << false << true;
}

// Two windows (or two programs) on one project: the one that saves last must not silently win.
void TestEditor::fileChangedByAnotherProgram()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, theirsKept);
    const QString folder = mDir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    // Spaces and Cyrillic letters in the name take it through writing, loading and the text of the
    // question.
    const QString project = folder + QStringLiteral("/Визитка Ёлкиной Дарьи Юрьевны.prgi");
    // The folder outlives the rows, so the file left by the previous one is removed first.
    QFile::remove(project);
    WriteCardContainer(project, mWindow->Document());
    QVERIFY(mWindow->LoadProj(project));
    addText({});
    QVERIFY(mWindow->ProjectModified());
    // The foreign save has to come after LoadProj: the window must first have read the file for
    // the later write to count as a change.
    if (answer != int(QMessageBox::NoButton)) {
        // The other window saves the card as it read it: the same bytes in a new file.
        TCardDocument other;
        QVERIFY(LoadProjectFile(project, other).ok);
        other.setProjectModified(true);
        WriteCardContainer(project, other);
    }
    // Snapshot of the file just before this window saves. Comparing with it afterwards shows
    // whether the window wrote over the file.
    const QByteArray theirs = [&] {
        QFile f(project);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QStringList asked;
    // Answers the question with the row's button and records its text, so the test sees both that
    // it was asked and that it was asked once.
    mWindow->setChangedFileQuestionHandler([&](const QString &text) {
        asked << text;
        return QMessageBox::StandardButton(answer);
    });
    const QString other = folder + QStringLiteral("/копия");
    // A copy left by the "save as another file" row would make the existence check below pass or
    // fail wrongly.
    QFile::remove(other + QStringLiteral(".prgi"));
    // Set in all rows, though a copy is expected just for the answer Save. In the others a copy on
    // disk would mean that the name was asked for when it should not be.
    mWindow->setSaveNameChooser([&](const QString &) { return other; });

    QCOMPARE(mWindow->SaveProj(), saved);
    if (answer == int(QMessageBox::NoButton))
        QVERIFY(asked.isEmpty());
    else
        QCOMPARE(asked, QStringList{BuiltInText(TCaption::MSG_FILE_CHANGED).arg(project)});
    QFile f(project);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll() == theirs, theirsKept);
    QCOMPARE(QFileInfo::exists(other + QStringLiteral(".prgi")), answer == int(QMessageBox::Save));
    QCOMPARE(mWindow->ProjectModified(), !saved);
    if (saved) {
        // Saved once, the next save writes without asking again.
        asked.clear();
        // The second save must not take the window's own last write for a foreign one, so the
        // window has to note the new state of the file after it saves.
        addText(QRectF(400, 400, 300, 100));
        QVERIFY(mWindow->SaveProj());
        QVERIFY(asked.isEmpty());
    }
}

void TestEditor::rightClickOpensTheLayerMenu()
{
    TTextLayer *lower = addText(QRectF(200, 200, 300, 100));
    // The second text takes the selection, so the right click has to move it to the lower one and
    // not just open the menu.
    addText(QRectF(900, 600, 300, 100));
    QSignalSpy menu(mView, &TSideView::layerMenuRequested);
    const QPoint at = mView->CanvasToView(lower->Location().center()).toPoint();
    // A context menu event is a separate event that Qt does not derive from the mouse events sent
    // here, so it is built by hand with matching local and global positions.
    QContextMenuEvent onObject(QContextMenuEvent::Mouse, at, mView->viewport()->mapToGlobal(at));
    QApplication::sendEvent(mView->viewport(), &onObject);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(mView->FSelection(), lower);
    auto *layerMenu = mWindow->findChild<QMenu *>(QStringLiteral("mnuLayer"));
    QVERIFY(layerMenu);
    // sendEvent has already returned here with the menu still open, so the menu does not run a
    // loop of its own that would block the test.
    QVERIFY(layerMenu->isVisible());
    QStringList items;
    for (QAction *a : layerMenu->actions())
        items << a->text();
    QVERIFY(items.contains(QStringLiteral("Центр экрана")));
    // The lower text can go up one level, not down.
    QVERIFY(mWindow->findChild<QAction *>(QStringLiteral("actRaise"))->isEnabled());
    QVERIFY(!mWindow->findChild<QAction *>(QStringLiteral("actLower"))->isEnabled());
    // Closed before the next event, so that an open popup does not get in the way of it.
    layerMenu->close();

    // On the empty canvas there is no menu.
    const QPoint empty = mView->CanvasToView(QPointF(1800, 150)).toPoint();
    QContextMenuEvent onCanvas(QContextMenuEvent::Mouse, empty, mView->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(mView->viewport(), &onCanvas);
    QCOMPARE(menu.count(), 1);
}

// Text ids start at 21 and a new text takes the lowest free one: after 23 is deleted from 21 to
// 24, the next text gets 23 and not 25.
void TestEditor::freeIdFillsTheGap()
{
    QCOMPARE(addText({})->Tag(), 21);
    QCOMPARE(addText({})->Tag(), 22);
    QCOMPARE(addText({})->Tag(), 23);
    QCOMPARE(addText({})->Tag(), 24);
    mView->SetSelection(mWindow->Imaga()->Layers().FindByTag(23));
    mWindow->DeleteSelection();
    QVERIFY(!mWindow->Imaga()->Layers().FindByTag(23));
    QCOMPARE(addText({})->Tag(), 23);
}

void TestEditor::shapesGetTheirIdsAndDefaults()
{
    // Taken before anything is added. New rectangles are centred on this point with 400 x 240
    // canvas pixels.
    const QPointF P = mView->ViewportCentre();
    mWindow->sbAddRectClick();
    auto *rect = dynamic_cast<TShapesRectangle *>(mView->FSelection());
    QVERIFY(rect);
    QCOMPARE(rect->Tag(), 901);
    QCOMPARE(rect->Location(), QRectF(P - QPointF(200, 120), P + QPointF(200, 120)));
    // Read from the high byte down, 0x004080FF holds blue 40, green 80 and red FF. In ARGB order
    // with full alpha that is FFFF8040.
    QCOMPARE(rect->FillColor(), 0xFFFF8040u); // 0x004080FF drawn opaque
    QCOMPARE(rect->OutlineWidth(), 2.0);
    // 4 is the code of a shape that is not fixed to a position, see fixedShapeCode.
    QCOMPARE(rect->FShapeFix, 4);
    QCOMPARE(rect->FShapePosit, 1);
    QCOMPARE(mWindow->HistoryManager()->Action(), asLayerCreate);
    QCOMPARE(mWindow->HistoryManager()->Changed(), 901);

    mWindow->sbAddOvalClick();
    auto *oval = dynamic_cast<TShapesOval *>(mView->FSelection());
    QVERIFY(oval);
    QCOMPARE(oval->Tag(), 501);
    QCOMPARE(oval->FillType(), ftGradient);
    QCOMPARE(oval->GradientColor1(), 0xFF0000FFu);
    QCOMPARE(oval->OutlineWidth(), 3.0);

    // Ids follow the order of the calls and not the argument: 1 is added first and gets 801, 0
    // gets 802 and 2 gets 803. The argument selects the kind: 1 solid, 0 dashed, 2 arrow.
    mWindow->AddLineShape(1);
    mWindow->AddLineShape(0);
    mWindow->AddLineShape(2);
    auto *line = dynamic_cast<TShapesLine *>(mWindow->Imaga()->Layers().FindByTag(801));
    auto *dashed = dynamic_cast<TShapesLine *>(mWindow->Imaga()->Layers().FindByTag(802));
    // The arrow was added last, so it is the selected one.
    auto *arrow = dynamic_cast<TShapesLine *>(mView->FSelection());
    QVERIFY(line && dashed && arrow);
    QCOMPARE(arrow->Tag(), 803);
    QCOMPARE(line->OutlineType(), otSolid);
    QCOMPARE(line->DashLength(), 0.0);
    QCOMPARE(dashed->OutlineType(), otDashed);
    QCOMPARE(dashed->DashLength(), 50.0);
    // The arrow points right, as the icon of its command does.
    QCOMPARE(arrow->Arrows(), TArrows(akTail));
    QCOMPARE(arrow->ArrowSize(), 100.0);
    QCOMPARE(line->OutlineWidth(), 6.0);
    // 1600 : 200 fitted into the central 70 % of 2122 x 1179: as wide as that area, centred.
    QCOMPARE(line->Location().width(), 2122 * 0.7);
    QCOMPARE(line->Location().height(), 2122 * 0.7 / 8);
    QCOMPARE(line->Location().center(), QPointF(1061, 589.5));
}

void TestEditor::undoDeleteRebuildsTheShape()
{
    mWindow->sbAddOvalClick();
    auto *oval = dynamic_cast<TShapesOval *>(mView->FSelection());
    // Changes a value away from its default, so that a shape rebuilt with default settings would
    // be noticed after the undo.
    mWindow->Editor().ChangeLayer(oval, [](TBitmapLayer &layer) {
        static_cast<TShapesOval &>(layer).setGradientColor1(0xFF00FF00u);
    });
    // Copied before the deletion, because `oval` must not be used once the layer is removed.
    const QRectF where = oval->Location();
    mWindow->DeleteSelection();
    QVERIFY(!mWindow->Imaga()->Layers().FindByTag(501));
    mWindow->UndoClick();
    // Undo brings the shape back as a layer to be looked up by id; the old pointer stays invalid.
    auto *back = dynamic_cast<TShapesOval *>(mWindow->Imaga()->Layers().FindByTag(501));
    QVERIFY(back);
    QCOMPARE(back->GradientColor1(), 0xFF00FF00u);
    QCOMPARE(back->Location(), where);
    // The bitmap must be rebuilt as well, not just the properties. Its size is the location's size
    // rounded up to whole pixels.
    QCOMPARE(back->Bitmap().size(), QSize(qCeil(where.width()), qCeil(where.height())));
    mWindow->RedoClick();
    QVERIFY(!mWindow->Imaga()->Layers().FindByTag(501));
}

void TestEditor::fixedShapeCode()
{
    mWindow->sbAddRectClick();
    auto *rect = dynamic_cast<TShapesRectangle *>(mView->FSelection());
    mWindow->FixPositClick(TFixedPosition::Left);
    // The shape keeps its fixing as a number: 1 for left, 4 for none. Fixed to the left it starts
    // at the safe margin of 71 pixels.
    QCOMPARE(rect->FShapeFix, 1);
    QCOMPARE(rect->Location().left(), 71.0);
    mWindow->FixPositClick(TFixedPosition::None);
    QCOMPARE(rect->FShapeFix, 4);
}

void TestEditor::undoRedoEnabling()
{
    auto *undo = mWindow->findChild<QAction *>(QStringLiteral("actUndo"));
    auto *redo = mWindow->findChild<QAction *>(QStringLiteral("actRedo"));
    QVERIFY(undo && redo);
    // The history starts with one record, the state of the card as opened. One record leaves
    // nothing to go back to, so undo is off.
    QCOMPARE(mWindow->HistoryManager()->StepCount(), 1);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QVERIFY(!mWindow->ProjectModified());
    addText({});
    QVERIFY(mWindow->ProjectModified());
    QVERIFY(mWindow->windowTitle().contains(QLatin1Char('*')));
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // Sent as keys to the window, so the shortcuts are tested and not just the actions. Further
    // down redo is tried with Ctrl+Y and with Ctrl+Shift+Z.
    QTest::keyClick(mWindow, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    QTest::keyClick(mWindow, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    undo->trigger();
    QTest::keyClick(mWindow, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!redo->isEnabled());
    // A new change after undo drops the redo steps.
    undo->trigger();
    // Without dropping the redo steps, a redo would restore a state that no longer follows from
    // the current card.
    addText({});
    QVERIFY(!redo->isEnabled());
}

void TestEditor::undoAddRemovesExactlyThatLayer()
{
    addText(QRectF(100, 100, 300, 100));
    TTextLayer *second = addText({});
    const QRectF where = second->Location();
    const int count = mWindow->Imaga()->Layers().Count();
    // The two texts are the only layers, so the counts below speak of texts alone.
    QCOMPARE(count, 2);
    QCOMPARE(mWindow->HistoryManager()->Changed(), 22);
    mWindow->UndoClick();
    QCOMPARE(mWindow->Imaga()->Layers().Count(), count - 1);
    QVERIFY(mWindow->Imaga()->Layers().FindByTag(21));
    QVERIFY(!mWindow->Imaga()->Layers().FindByTag(22));
    // The removed text was the selected one; a selection left behind would point to a layer that
    // is gone.
    QVERIFY(!mView->FSelection());
    mWindow->RedoClick();
    // Redo makes the text anew, so it is looked up by id and its text and place are compared, not
    // its address.
    auto *rebuilt = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(22));
    QVERIFY(rebuilt);
    QCOMPARE(rebuilt->OriginalText(), QStringLiteral("Текст"));
    QCOMPARE(rebuilt->Location(), where);
    QCOMPARE(mWindow->Imaga()->Layers().Count(), count);
}

void TestEditor::historyKeeps201Records()
{
    TTextLayer *text = addText(QRectF(300, 300, 200, 100));
    // Alternates bottom (2) and top (1) so that each call moves the text and leaves a record. The
    // last one, i = 204, is even and puts it at the bottom: 1179 - 71 - 100 = 1008.
    for (int i = 0; i < 205; ++i)
        mWindow->AlighObject(i % 2 ? 1 : 2, -1);
    QCOMPARE(mWindow->HistoryManager()->StepCount(), 201);
    QCOMPARE(text->Location().top(), 1179.0 - 71 - 100);
    mWindow->UndoClick();
    // Undo may replace the layer object, so the pointer is fetched again before it is used.
    text = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(21));
    QCOMPARE(text->Location().top(), 71.0);
    // The oldest steps were dropped: 200 undos reach the fifth alignment, and no further.
    for (int i = 0; i < 199; ++i)
        mWindow->UndoClick();
    QVERIFY(!mWindow->HistoryManager()->CanUndo());
    text = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(21));
    QCOMPARE(text->Location().top(), 1179.0 - 71 - 100);
}

// Contact texts get a question of their own, so each kind is tried with both answers and its own
// caption.
void TestEditor::deleteKeyRemovesSelection_data()
{
    QTest::addColumn<bool>("contact");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::newRow("free text, yes") << false << int(QMessageBox::Yes) << Tr(TCaption::MSG_DEL_LAYER);
    QTest::newRow("free text, no") << false << int(QMessageBox::No) << Tr(TCaption::MSG_DEL_LAYER);
    QTest::newRow("contact text, no") << true << int(QMessageBox::No) << Tr(TCaption::MSG_DEL_FIX_LAYER);
    QTest::newRow("contact text, yes") << true << int(QMessageBox::Yes) << Tr(TCaption::MSG_DEL_FIX_LAYER);
}

void TestEditor::deleteKeyRemovesSelection()
{
    QFETCH(bool, contact);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QStringList asked;
    mWindow->setDeleteLayerQuestionHandler([&](const QString &text) {
        asked.append(text);
        return static_cast<QMessageBox::StandardButton>(answer);
    });
    // The blank has contact texts, which the empty card from init() is not relied on to have. It
    // is loaded before the texts are added, so that these belong to the loaded card.
    if (contact)
        QVERIFY(mWindow->LoadProj(ProgramFolders::programFolder() + QStringLiteral("Data/Blank/5.prgi")));
    addText({});
    addText({});
    // For a free text the target is the second one added, id 22, which is still selected.
    int tag = 22;
    if (contact) {
        tag = CardIds::kCompany;
        QVERIFY(mWindow->Imaga()->Layers().FindByTag(tag));
        // Made visible first, so that the check for a hidden layer at the end shows the effect of
        // the key.
        mWindow->Editor().SetContactVisible(0, tag, true);
        mView->SetSelection(mWindow->Imaga()->Layers().FindByTag(tag));
        QVERIFY(mView->FSelection());
        QCOMPARE(mView->FSelection()->Tag(), tag);
    }
    // Counted after the preparation, so that its own steps do not matter.
    const int steps = mWindow->HistoryManager()->StepCount();
    // The key asks what the menu item asks.
    QTest::keyClick(mView, Qt::Key_Delete);
    QCOMPARE(asked, QStringList{question});
    TBitmapLayer *layer = mWindow->Imaga()->Layers().FindByTag(tag);
    // A refusal must leave the layer visible and the history as it was.
    if (answer == QMessageBox::No) {
        QVERIFY(layer && layer->Visible());
        QCOMPARE(mWindow->HistoryManager()->StepCount(), steps);
        return;
    }
    // A contact text is hidden and stays in the card; a free text, checked below, is really
    // removed.
    if (contact) {
        QVERIFY(layer && !layer->Visible());
        return;
    }
    QVERIFY(!layer);
    QVERIFY(mWindow->Imaga()->Layers().FindByTag(21));
    QCOMPARE(mWindow->HistoryManager()->Action(), asLayerDelete);
    mWindow->UndoClick();
    QVERIFY(mWindow->Imaga()->Layers().FindByTag(22));
}

void TestEditor::arrowKeysNudge()
{
    TTextLayer *text = addText(QRectF(300, 300, 200, 100));
    const int steps = mWindow->HistoryManager()->StepCount();
    QTest::keyClick(mView, Qt::Key_Down);
    QTest::keyClick(mView, Qt::Key_Left, Qt::ShiftModifier);
    // An arrow key moves by 2 canvas pixels and with Shift by 20: 300 + 2 = 302 down and 300 - 20
    // = 280 to the left.
    QCOMPARE(text->Location().topLeft(), QPointF(280, 302));
    // Nudges following each other closely are one step to undo.
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(mView, Qt::Key_Right);
    // 15 x 2 = 30, so 280 becomes 310.
    QCOMPARE(text->Location().topLeft(), QPointF(310, 302));
    // All 17 key presses share one record, so the single undo below returns to (300, 300), where
    // the text was before the first key.
    QCOMPARE(mWindow->HistoryManager()->StepCount(), steps + 1);
    mWindow->UndoClick();
    text = dynamic_cast<TTextLayer *>(mWindow->Imaga()->Layers().FindByTag(21));
    QVERIFY(text);
    QCOMPARE(text->Location().topLeft(), QPointF(300, 300));
}

void TestEditor::alignCommands()
{
    TTextLayer *text = addText(QRectF(300, 300, 200, 100));
    const int margin = mView->SafeMarginPixels();
    // 3 / 25.4 * 600 = 70.87, rounded to 71. The same margin appears as 71 in the other tests.
    QCOMPARE(margin, 71); // 3 mm at 600 dpi
    mWindow->findChild<QAction *>(QStringLiteral("actAlignTop"))->trigger();
    QCOMPARE(text->Location().top(), 71.0);
    mWindow->findChild<QAction *>(QStringLiteral("actAlignCentre"))->trigger();
    // (2122 - 200) / 2 = 961 and (1179 - 100) / 2 = 539.5. The centre command sets both
    // directions, so the earlier top alignment is gone.
    QCOMPARE(text->Location().topLeft(), QPointF(961, 539.5));
    mWindow->findChild<QAction *>(QStringLiteral("actFixRight"))->trigger();
    QCOMPARE(text->Location().right(), 2122.0 - 71);
    // Fixing does more than move the text: the alignment is stored in it too.
    QCOMPARE(text->PageTextAlign(), taRight);
}

void TestEditor::savePrompt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << true << false;
    QTest::newRow("no closes without saving") << int(QMessageBox::No) << true << true;
    QTest::newRow("yes saves and closes") << int(QMessageBox::Yes) << true << true;
    // saveWorks matters for the two Yes rows alone. A save that fails must not close the window,
    // or the unsaved card would be lost.
    QTest::newRow("yes with a failed save keeps the window") << int(QMessageBox::Yes) << false << false;
}

void TestEditor::savePrompt()
{
    QFETCH(int, answer);
    QFETCH(bool, saveWorks);
    QFETCH(bool, closes);
    addText({});
    QVERIFY(mWindow->ProjectModified());
    QStringList asked, saved;
    mWindow->setQuestionHandler([&](const QString &text) {
        asked.append(text);
        return static_cast<QMessageBox::StandardButton>(answer);
    });
    mWindow->setSaveNameChooser(
        [this](const QString &) { return mDir.filePath(QStringLiteral("card.txt")); });
    // Takes the place of the real writing: it records the path and reports the row's success or
    // failure, so no file is written.
    mWindow->setProjectSaver([&](const QString &path) {
        saved.append(path);
        return saveWorks;
    });
    // close() returns whether the window accepted it. The window object must outlive a successful
    // close, because it is read again below and deleted in cleanup().
    QCOMPARE(mWindow->close(), closes);
    QCOMPARE(asked, QStringList{QStringLiteral("Сохранить текущий проект?")});
    QCOMPARE(mWindow->isVisible(), !closes);
    // The saver may be called for the answer Yes and for no other.
    QCOMPARE(saved.isEmpty(), answer != QMessageBox::Yes);
    if (!saved.isEmpty())
        QCOMPARE(saved.first(), mDir.filePath(QStringLiteral("card.txt.prgi")));

    // An unmodified card closes without a question.
    if (!closes) {
        mWindow->setProjectModified(false);
        asked.clear();
        QVERIFY(mWindow->close());
        QVERIFY(asked.isEmpty());
    }
}

void TestEditor::commandLineOpen_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing project opens") << true;
    QTest::newRow("missing file opens nothing") << false;
}

void TestEditor::commandLineOpen()
{
    QFETCH(bool, exists);
    const QString path = mDir.filePath(exists ? QStringLiteral("given.prgi") : QStringLiteral("absent.prgi"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Any content will do, since the loader is replaced below; the program just has to find
        // the file.
        file.write("x");
    }
    MainWindow *window = makeWindow({path});
    QStringList loaded;
    // Set before show(), because the file from the command line is opened during the first
    // activation.
    window->setProjectLoader([&](const QString &name) {
        loaded.append(name);
        return true;
    });
    QSignalSpy started(window, &MainWindow::firstActivationDone);
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 2000);
    QCOMPARE(loaded, exists ? QStringList{path} : QStringList{});
    if (exists) {
        QCOMPARE(window->CurrentProjName(), QStringLiteral("given"));
        QCOMPARE(window->CurrentProjFullPath(), path);
        QVERIFY(!window->ProjectModified());
        // An opened project starts with a single record, so it cannot be undone back to the empty
        // card.
        QCOMPARE(window->HistoryManager()->StepCount(), 1);
    }
    // cleanup() deletes mWindow and knows nothing of this second window.
    delete window;
}

void TestEditor::dropOpensFirstExistingFile()
{
    const QString a = mDir.filePath(QStringLiteral("a.prgi"));
    const QString b = mDir.filePath(QStringLiteral("b.prgi"));
    // Empty files are enough: the replaced loader reads nothing and just records the name.
    for (const QString &p : {a, b}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList loaded;
    mWindow->setProjectLoader([&](const QString &name) {
        loaded.append(name);
        return true;
    });
    // The first path does not exist and is passed over, `a` is opened and `b` is ignored although
    // it exists.
    mWindow->DropFiles({mDir.filePath(QStringLiteral("nothing.prgi")), a, b});
    QCOMPARE(loaded, QStringList{a});
}

void TestEditor::dropOnModifiedCardAsksFirst()
{
    const QString a = mDir.filePath(QStringLiteral("a.prgi"));
    QFile f(a);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    addText({});
    QStringList loaded, asked;
    mWindow->setProjectLoader([&](const QString &name) {
        loaded.append(name);
        return true;
    });
    mWindow->setQuestionHandler([&](const QString &text) {
        asked.append(text);
        // Cancel stops the drop before anything is loaded. No, set for the second drop, gives up
        // the changes and loads the file.
        return QMessageBox::Cancel;
    });
    mWindow->DropFiles({a});
    QCOMPARE(asked.size(), 1);
    QVERIFY(loaded.isEmpty());
    // The window is still modified after the cancelled drop, so the second drop asks again.
    mWindow->setQuestionHandler([](const QString &) { return QMessageBox::No; });
    mWindow->DropFiles({a});
    QCOMPARE(loaded, QStringList{a});
}

// Checks the report line by line, as the position of the first lines is part of its form. The card
// part comes from LayerCountReport and is looked up by content, wherever it stands.
void TestEditor::errorReport()
{
    addText({});
    addText({});
    const QString card = mWindow->LayerCountReport();
    const QString report = TExceptionForm::BuildReport(QStringLiteral("Invalid file header"),
                                                       QStringLiteral("vellumo::MainWindow"), card);
    const QStringList lines = report.split(QLatin1Char('\n'));
    QCOMPARE(lines.at(1), QStringLiteral("Message: Invalid file header"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("Resolution: ")));
    QCOMPARE(lines.at(3), QStringLiteral("Active form: vellumo::MainWindow"));
    QCOMPARE(lines.at(4), QStringLiteral("System information: "));
    QVERIFY(lines.at(8).startsWith(QStringLiteral("Bit: ")));
    QVERIFY(lines.contains(QStringLiteral("Card: 90x50")));
    QVERIFY(lines.contains(QStringLiteral("Front side:")));
    QVERIFY(lines.contains(QStringLiteral("Text: 2")));
    QVERIFY(lines.contains(QStringLiteral("General Layers: 1")));
    // This card has a front side alone, so the report must not mention the other one.
    QVERIFY(!report.contains(QStringLiteral("Reverse side:")));
}

void TestEditor::storedGridCount()
{
    // No stored value: 20.
    QCOMPARE(mWindow->findChild<QSpinBox *>(QStringLiteral("gridCount"))->value(), 20);
    {
        // The inner block matters: QSettings writes to the file at the latest when it is
        // destroyed, so the value is on disk before the next window reads it.
        QSettings stored(mDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        stored.setValue(QStringLiteral("GridVal"), QStringLiteral("7"));
    }
    // mWindow was made before the value was stored and shows the default of 20, so a new window is
    // needed to see the 7.
    MainWindow *window = makeWindow();
    QCOMPARE(window->findChild<QSpinBox *>(QStringLiteral("gridCount"))->value(), 7);
    window->findChild<QSpinBox *>(QStringLiteral("gridCount"))->setValue(12);
    window->show();
    // Closing must store the changed count; the file is read after that with a new QSettings
    // object.
    QVERIFY(window->close());
    delete window;
    QSettings stored(mDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("GridVal")).toString(), QStringLiteral("12"));
    // The settings file is in the shared folder, so a value left there would become the starting
    // count of windows made later.
    stored.remove(QStringLiteral("GridVal"));
}

void TestEditor::projectExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    // Only .prgi counts as the project's extension. Any other is taken as part of the name and
    // kept; .PRGI is replaced by the lower-case form and not doubled.
    QTest::newRow("other extension kept, .prgi appended") << "card.txt"
                                                          << "card.txt.prgi";
    QTest::newRow("upper-case extension") << "card.PRGI"
                                          << "card.prgi";
    QTest::newRow("no extension") << "Визитка"
                                  << "Визитка.prgi";
}

void TestEditor::projectExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    // Called on the class, so the rule is tested without a dialog or a save.
    QCOMPARE(MainWindow::WithProjectExtension(chosen), saved);
}

// Provides main() with a QApplication, which the widgets need. The .moc file has to be included
// below because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestEditor)
#include "test_editor.moc"
