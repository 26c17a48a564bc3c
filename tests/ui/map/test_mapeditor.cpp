// SPDX-License-Identifier: GPL-3.0-or-later
#include "map/mapeditor.h"

#include "../quietwindow.h"
#include "app/mainwindow.h"
#include "base/appsettings.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "pictures/cropla.h"
#include "editor/sideview.h"
#include "i18n/captions.h"
#include "panels/mappage.h"
#include "map/tilemapview.h"
#include "panels/colorswatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

using namespace vellumo;

namespace {

// A search service on 127.0.0.1 that answers every request with the same JSON text and keeps the requests.
class TSearchServer : public QObject
{
public:
    // The server lives in the test's own thread, so it answers only while the event loop runs. A
    // test has to wait with a QTRY macro or process events, not block.
    explicit TSearchServer(QByteArray answer) : mAnswer(std::move(answer))
    {
        // No port is given, so the system picks a free one, which Port() then reports.
        mServer.listen(QHostAddress::LocalHost);
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so all of them
            // are taken.
            while (QTcpSocket *socket = mServer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // A request may arrive in pieces, so its bytes are collected per socket until
                    // the blank line that ends the headers. Before that nothing is answered or
                    // recorded.
                    mBuffer[socket] += socket->readAll();
                    if (!mBuffer[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray firstLine = mBuffer[socket].left(mBuffer[socket].indexOf("\r\n"));
                    // From "GET /search?q=Moskva HTTP/1.1" this keeps "/search?q=Moskva". value(1)
                    // gives an empty text, where an index would fail, if the line has no second
                    // word.
                    Requests.append(QString::fromUtf8(firstLine.split(' ').value(1)));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(mAnswer.size()) + "\r\nConnection: close\r\n\r\n" +
                                  mAnswer);
                    // Closes the connection only after the answer has been written out.
                    socket->disconnectFromHost();
                });
                // Deletion waits for the event loop, because the socket is still sending its
                // signal when this runs.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Returns 0 when listening failed, which init() checks before it writes the address into the
    // settings.
    quint16 Port() const { return mServer.serverPort(); }
    QStringList Requests;

private:
    QTcpServer mServer;
    QByteArray mAnswer;
    // What each connection has sent so far, keyed by its socket.
    QHash<QTcpSocket *, QByteArray> mBuffer;
};

// A map snapshot: the left half white, the right half black.
QImage Snapshot(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // For a width of 200 the columns 0 to 99 stay white and 100 to 199 turn black. Tests rely on
    // this border when they pick a pixel.
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// Sends the event straight to the widget, so it is handled before the call returns and the
// position may lie outside the widget. `button` is the one that changed and `buttons` those still
// held: a drag is a press with left and left, a move with none and left, and a release with left
// and none.
void Mouse(QWidget *widget, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Drives the map editor through its three steps: choosing the place on the map (0), cropping the
// snapshot (1), adding pictures and markers (2). One more NextClick on the last step accepts the
// dialog and makes the final picture. init() gives each test a new folder, search server and
// settings, Editor() builds the dialog at the step asked for, and cleanup() takes it all down. The
// last two tests reach the editor through the main window instead.
class TestMapEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheFirstStep();
    void typingStartsOneSearchAfterTheLastKey();
    void searchResultsCentreTheMap();
    void resetEmptiesTheBoxAndRestartsTheTimer();
    void unavailableMapTypeIsRefused();
    void searchWithoutResultsSaysNotFound();
    void withoutANetworkTheMapSaysSoAndCanBeCancelled();
    void cancellingStoresCentreAndZoom();
    void storedPlaceIsWhereTheNextEditorOpens();
    void cropFrameStartsInTheMiddle();
    void cropFrameStopsAtTheEdges();
    void snapshotBrightnessComesBack_data();
    void snapshotBrightnessComesBack();
    void picturePlacement_data();
    void picturePlacement();
    void pictureOnTheMapIsPlacedAndSelected();
    void penAddsMarkersAndTheResultShowsTheRoute();
    void backAndForwardKeepsTheMarkers();
    void finishedMapStacksLayersAsShown_data();
    void finishedMapStacksLayersAsShown();
    void rightClickOpensThePopups();
    void doubleClickOnTheMapOpensTheEditorThere();
    void mapPageShowsTheMap();

private:
    // An editor whose map snapshot is `snapshot`, taken to the step asked for (0, 1 or 2), shown.
    TFormMapEditor *Editor(int step, const QImage &snapshot = Snapshot(QSize(200, 120)));
    QString PictureFile(const QString &name, QSize size, QRgb colour);

    std::unique_ptr<QTemporaryDir> mDir;
    // The settings handed to the editor, kept in a file inside mDir. They are apart from the
    // user's settings, which hold the tile and search addresses.
    std::unique_ptr<AppSettings> mSettings;
    std::unique_ptr<TSearchServer> mServer;
    // Owned by the test: Editor() sets it and cleanup() deletes it. Tests that use no editor, or
    // one made by the main window, leave it null.
    TFormMapEditor *mEditor = nullptr;
};

void TestMapEditor::initTestCase()
{
    // main() pointed the user's settings at a private folder.
    QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(QDir::tempPath()));
}

void TestMapEditor::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // Two results with different places, so a test can tell which of them the editor follows.
    mServer = std::make_unique<TSearchServer>(
        QByteArray(R"([{"lat":"55.75","lon":"37.61","display_name":"A"},)"
                   R"({"lat":"59.9386","lon":"30.3141","display_name":"B"}])"));
    QVERIFY(mServer->Port() != 0);
    {
        // An AppSettings made without a path stands for the user's settings. They are rewritten
        // before each test because the server's port changes with every new server, and they must
        // be in place before an editor is made.
        AppSettings user;
        user.writeString(QStringLiteral("MapTilesRoadmap"),
                         QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png"));
        user.writeString(QStringLiteral("MapTilesOsm"), QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png"));
        user.writeString(QStringLiteral("MapAttributionRoadmap"), QStringLiteral("Test tiles"));
        user.writeString(QStringLiteral("MapSearchUrl"),
                         QStringLiteral("http://127.0.0.1:%1/search").arg(mServer->Port()));
    }
    // Starts out empty in the new folder, so no place stored by an earlier test carries over.
    mSettings = std::make_unique<AppSettings>(mDir->filePath(QStringLiteral("settings.ini")));
}

void TestMapEditor::cleanup()
{
    // The editor goes first because it was given a pointer to mSettings. Qt Test runs this after a
    // failed test too.
    delete mEditor;
    // The next test may make no editor, and its cleanup would otherwise delete this one again.
    mEditor = nullptr;
    mSettings.reset();
    mServer.reset();
}

QString TestMapEditor::PictureFile(const QString &name, QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = mDir->filePath(name);
    // The image format follows from the suffix of the name. A picture that cannot be saved gives
    // an empty path.
    return image.save(path) ? path : QString();
}

// Call it once per test, because mEditor holds a single editor and a second call would lose the
// first.
TFormMapEditor *TestMapEditor::Editor(int step, const QImage &snapshot)
{
    mEditor = new TFormMapEditor(mSettings.get());
    // The snapshot is captured by value, since the default argument is a temporary that ends with
    // the call. It is set before the first NextClick, so that step 1 works on the test's picture
    // instead of a drawn map.
    mEditor->setSnapshotSource([snapshot] { return snapshot; });
    mEditor->show();
    for (int i = 0; i < step; ++i)
        mEditor->NextClick();
    return mEditor;
}

void TestMapEditor::opensOnTheFirstStep()
{
    TFormMapEditor *editor = Editor(0);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Настройка карты"));
    QCOMPARE(editor->Step(), 0);
    QVERIFY(!editor->BackButton()->isEnabled());
    QCOMPARE(editor->NextButton()->text(), Tr(TCaption::MAP_BTN_NEXT));
    QCOMPARE(editor->SearchBox()->placeholderText(), QStringLiteral("Введите адрес для поиска..."));
    QCOMPARE(editor->MapTypeList()->count(), 5);
    QCOMPARE(editor->MapTypeList()->currentIndex(), int(TTileMapView::mtROADMAP));
    // A type without a tile source is greyed out.
    auto *model = qobject_cast<QStandardItemModel *>(editor->MapTypeList()->model());
    // The cast gives null for a model of another class, and the loop below needs the items' flags.
    QVERIFY(model);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(bool(model->item(i)->flags() & Qt::ItemIsEnabled),
                 TTileMapView::isMapTypeAvailable(TTileMapView::TMapType(i)));
}

void TestMapEditor::typingStartsOneSearchAfterTheLastKey()
{
    TFormMapEditor *editor = Editor(0);
    QTimer *timer = editor->SearchTimer();
    // Single shot, so each restart puts the one search off again and it does not repeat.
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 500);
    QSignalSpy finished(editor->Map(), &TTileMapView::searchFinished);
    QTest::keyClicks(editor->SearchBox(), QStringLiteral("Moskva"));
    // Every key restarted the timer; nothing was asked yet.
    QVERIFY(timer->isActive());
    // Gives a request sent too early the chance to reach the server before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(mServer->Requests.size(), 0);

    // The timer's flush: what its timeout runs.
    timer->stop();
    editor->SearchTimerTimer();
    // Waiting this way keeps the event loop running, which both the map's request and the server's
    // answer need.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(mServer->Requests.size(), 1);
    // The server keeps only the path and query, such as "/search?q=Moskva", which QUrl parses as a
    // relative address.
    const QUrlQuery query(QUrl(mServer->Requests.first()).query());
    QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("Moskva"));
    QVERIFY(!timer->isActive());
}

void TestMapEditor::searchResultsCentreTheMap()
{
    TFormMapEditor *editor = Editor(0);
    QSignalSpy finished(editor->Map(), &TTileMapView::searchFinished);
    editor->SearchBox()->setText(QStringLiteral("Невский"));
    editor->SearchTimerTimer();
    // The reply arrives through the event loop, so the panels and the centre are read only after
    // the signal.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    // The last result decides the centre and the panels.
    QCOMPARE(editor->StatusPanel(0)->text(), QStringLiteral("lat: ") + QLocale().toString(59.9386, 'g', 15));
    QCOMPARE(editor->StatusPanel(1)->text(), QStringLiteral("lng: ") + QLocale().toString(30.3141, 'g', 15));
    // QCOMPARE on doubles allows a tiny relative difference, so these are not comparisons bit by
    // bit.
    QCOMPARE(editor->Map()->centerLat(), 59.9386);
    QCOMPARE(editor->Map()->centerLng(), 30.3141);
}

void TestMapEditor::resetEmptiesTheBoxAndRestartsTheTimer()
{
    TFormMapEditor *editor = Editor(0);
    editor->SearchBox()->setText(QStringLiteral("Tverskaya"));
    // Stopped first, so a timer that is active after the click can only have been started by the
    // reset.
    editor->SearchTimer()->stop();
    auto *reset = editor->findChild<QPushButton *>(QStringLiteral("btnReset"));
    QVERIFY(reset);
    QCOMPARE(reset->text(), QStringLiteral("Сброс"));
    reset->click();
    QVERIFY(editor->SearchBox()->text().isEmpty());
    QVERIFY(editor->SearchTimer()->isActive());
    // An empty box asks the search service nothing.
    editor->SearchTimer()->stop();
    editor->SearchTimerTimer();
    QCoreApplication::processEvents();
    QCOMPARE(mServer->Requests.size(), 0);
}

void TestMapEditor::unavailableMapTypeIsRefused()
{
    TFormMapEditor *editor = Editor(0);
    // The test's settings give tiles to the road map and OSM types only.
    QVERIFY(TTileMapView::isMapTypeAvailable(TTileMapView::mtOSM));
    QVERIFY(!TTileMapView::isMapTypeAvailable(TTileMapView::mtSATELLITE));
    // The allowed type is chosen first, so that the refusal has a value to fall back to that is
    // not the initial one.
    editor->MapTypeList()->setCurrentIndex(TTileMapView::mtOSM);
    QCOMPARE(editor->Map()->mapType(), TTileMapView::mtOSM);
    // Set from code, because a user cannot pick a greyed entry. The map keeps its type and the
    // list has to return to it, or the two would disagree.
    editor->MapTypeList()->setCurrentIndex(TTileMapView::mtSATELLITE);
    QCOMPARE(editor->Map()->mapType(), TTileMapView::mtOSM);
    QCOMPARE(editor->MapTypeList()->currentIndex(), int(TTileMapView::mtOSM));
}

void TestMapEditor::searchWithoutResultsSaysNotFound()
{
    // The new server is built before the old one is destroyed, so its port differs and the address
    // has to be written again. Both happen before the editor is made.
    mServer = std::make_unique<TSearchServer>(QByteArray("[]"));
    AppSettings().writeString(QStringLiteral("MapSearchUrl"),
                              QStringLiteral("http://127.0.0.1:%1/search").arg(mServer->Port()));
    TFormMapEditor *editor = Editor(0);
    // Remembered to prove that a search without results leaves the map where it was.
    const double lat = editor->Map()->centerLat();
    QSignalSpy finished(editor->Map(), &TTileMapView::searchFinished);
    editor->SearchBox()->setText(QStringLiteral("nowhere"));
    editor->SearchTimerTimer();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(editor->StatusPanel(0)->text(), QStringLiteral("Не найден..."));
    QCOMPARE(editor->Map()->centerLat(), lat);
}

void TestMapEditor::withoutANetworkTheMapSaysSoAndCanBeCancelled()
{
    TFormMapEditor *editor = Editor(0);
    // Watched before the resize, so that failures it brings about are not missed.
    QSignalSpy failed(editor->Map(), &TTileMapView::loadFailed);
    editor->resize(600, 400);
    // The tile address is a closed port, and the failure is reported only once the event loop has
    // run.
    QTRY_VERIFY_WITH_TIMEOUT(failed.count() > 0, 10000);
    // Several tiles may fail, so the message is compared with the text carried by the latest
    // signal.
    QCOMPARE(editor->MapMessage()->text(), failed.last().first().toString());
    QVERIFY(!editor->MapMessage()->text().isEmpty());
    QSignalSpy finished(editor, &QDialog::finished);
    editor->reject();
    // reject() sends finished before it returns, so no waiting is needed.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(editor->result(), int(QDialog::Rejected));
}

void TestMapEditor::cancellingStoresCentreAndZoom()
{
    TFormMapEditor *editor = Editor(0);
    editor->OpenAt(48.8566, 2.3522, 11);
    editor->reject();
    // A missing key would read as the default 0 and fail, so these lines also prove that the keys
    // were written.
    QCOMPARE(mSettings->readFloat(QStringLiteral("MapLat"), 0), editor->Map()->centerLat());
    QCOMPARE(mSettings->readFloat(QStringLiteral("MapLng"), 0), editor->Map()->centerLng());
    QCOMPARE(mSettings->readInteger(QStringLiteral("MapZoom"), 0), 11);
    // The stored centre must equal the map's own, but the place asked for only to a millionth of a
    // degree, which leaves room for rounding inside the map.
    QVERIFY(std::abs(mSettings->readFloat(QStringLiteral("MapLat"), 0) - 48.8566) < 1e-6);
    QVERIFY(std::abs(mSettings->readFloat(QStringLiteral("MapLng"), 0) - 2.3522) < 1e-6);
}

void TestMapEditor::storedPlaceIsWhereTheNextEditorOpens()
{
    // Written before the editor is made, since the place is expected right after it opens.
    mSettings->writeFloat(QStringLiteral("MapLat"), 40.5);
    mSettings->writeFloat(QStringLiteral("MapLng"), -3.75);
    mSettings->writeInteger(QStringLiteral("MapZoom"), 9);
    TFormMapEditor *editor = Editor(0);
    QCOMPARE(editor->Map()->centerLat(), 40.5);
    QCOMPARE(editor->Map()->centerLng(), -3.75);
    QCOMPARE(editor->Map()->zoom(), 9);
}

void TestMapEditor::cropFrameStartsInTheMiddle()
{
    TFormMapEditor *editor = Editor(1);
    QCOMPARE(editor->Step(), 1);
    QVERIFY(editor->BackButton()->isEnabled());
    QCOMPARE(editor->Cropos()->PictureSize(), QSize(200, 120));
    // The frame is 64 x 64 and centred: (200 - 64) / 2 = 68 and (120 - 64) / 2 = 28.
    QCOMPARE(editor->Cropos()->Frame(), QRectF(68, 28, 64, 64));
    editor->BackClick();
    QCOMPARE(editor->Step(), 0);
    QVERIFY(!editor->BackButton()->isEnabled());
}

void TestMapEditor::cropFrameStopsAtTheEdges()
{
    TFormMapEditor *editor = Editor(1);
    TCropView *view = editor->Cropos();
    // ToView depends on the size of the view, which is settled only once the window is on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    // Dragged by its inside far past the left edge: it stops at 0 with its width.
    QPointF start = view->ToView(QPointF(100, 60));
    Mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, start - QPointF(500, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, start - QPointF(500, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(view->Frame(), QRectF(0, 28, 64, 64));
    // Its right edge pulled far past the picture's: it ends at the picture's width.
    start = view->ToView(QPointF(64, 60));
    Mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, start + QPointF(900, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, start + QPointF(900, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(view->Frame(), QRectF(0, 28, 200, 64));
}

void TestMapEditor::snapshotBrightnessComesBack_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<QRgb>("expected");
    // x = 10 lies in the white half and x = 150 in the black one. White is kept as 125 while the
    // editor works and comes back as 250, which is twice that and not 255.
    QTest::newRow("white 255 ends as 250") << 10 << qRgb(250, 250, 250);
    QTest::newRow("black 0 stays 0") << 150 << qRgb(0, 0, 0);
}

void TestMapEditor::snapshotBrightnessComesBack()
{
    QFETCH(int, x);
    QFETCH(QRgb, expected);
    TFormMapEditor *editor = Editor(1);
    // With the frame over the whole snapshot, a pixel of the result has the same coordinates as in
    // the snapshot.
    editor->Cropos()->setFrame(QRectF(0, 0, 200, 120));
    editor->NextClick();
    QCOMPARE(editor->Step(), 2);
    QCOMPARE(editor->NextButton()->text(), QStringLiteral("Готово"));
    // The cut-out kept darkened: 255 became 125.
    QCOMPARE(editor->MyBitmap().pixel(10, 10), qRgb(125, 125, 125));
    QSignalSpy finished(editor, &QDialog::finished);
    // On the last step this finishes the dialog instead of going on, and only then is the final
    // picture compared.
    editor->NextClick();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(editor->result(), int(QDialog::Accepted));
    QCOMPARE(editor->FinalBitmap().size(), QSize(200, 120));
    QCOMPARE(editor->FinalBitmap().pixel(x, 60), expected);
    // The tile source's attribution is printed in the bottom-right corner, over the black half.
    QCOMPARE(editor->Map()->attribution(), QStringLiteral("Test tiles"));
    // A light pixel here can come only from the attribution, as the snapshot is black in this
    // corner. The top right corner, checked next, must stay black.
    QVERIFY(qGray(editor->FinalBitmap().pixel(199, 119)) > 150);
    QCOMPARE(editor->FinalBitmap().pixel(199, 0), qRgb(0, 0, 0));
}

void TestMapEditor::picturePlacement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("place");
    // On a 400 x 400 map.
    QTest::newRow("100 high keeps its size, centred") << QSize(100, 100) << QRectF(150, 150, 100, 100);
    // Both halves are rounded down before they are subtracted: 200 - 25 = 175 and 200 - 15 = 185.
    // Halving the difference would give 174.5 and 184.5.
    QTest::newRow("odd sizes take integer halves") << QSize(51, 31) << QRectF(175, 185, 51, 31);
    // 280 is exactly 70 % of 400, so the limit itself still counts as fitting. The place is (400 -
    // 100) / 2 = 150 and (400 - 280) / 2 = 60.
    QTest::newRow("280 high is 70 %, kept") << QSize(100, 280) << QRectF(150, 60, 100, 280);
    QTest::newRow("300 high fits the middle 70 %") << QSize(300, 300) << QRectF(60, 60, 280, 280);
    // The width decides: 600 shrinks to 280, the height with it from 300 to 140, and the top is
    // (400 - 140) / 2 = 130.
    QTest::newRow("wide and tall fits by its width") << QSize(600, 300) << QRectF(60, 130, 280, 140);
}

void TestMapEditor::picturePlacement()
{
    QFETCH(QSize, picture);
    QFETCH(QRectF, place);
    // PicturePlace is static and works from the two sizes alone, so no editor is built.
    QCOMPARE(TFormMapEditor::PicturePlace(picture, QSize(400, 400)), place);
}

void TestMapEditor::pictureOnTheMapIsPlacedAndSelected()
{
    TFormMapEditor *editor = Editor(1, Snapshot(QSize(400, 400)));
    // The frame takes the whole snapshot, so pictures are placed on a 400 x 400 map as in
    // picturePlacement.
    editor->Cropos()->setFrame(QRectF(0, 0, 400, 400));
    editor->NextClick();
    QVERIFY(editor->AddPictureFile(PictureFile(QStringLiteral("p.png"), QSize(100, 100), qRgb(0, 0, 255))));
    QVERIFY(editor->AddPictureFile(PictureFile(QStringLiteral("big.png"), QSize(300, 300), qRgb(255, 0, 0))));
    TMapStepView *view = editor->ImageSteep2();
    // Layer 0 is the marker layer that came with the step, and the pictures follow in the order
    // they were added. The count is compared as size_t because that is its type.
    QCOMPARE(view->Layers().size(), size_t(3));
    const TPicturesLayer *small = view->Layers()[1].picture.get();
    const TPicturesLayer *big = view->Layers()[2].picture.get();
    QVERIFY(small && big);
    QCOMPARE(small->Location(), QRectF(150, 150, 100, 100));
    QCOMPARE(big->Location(), QRectF(60, 60, 280, 280));
    // Tags go on from the marker layer's 1, and the picture added last is the selected one.
    QCOMPARE(small->Tag(), 2);
    QCOMPARE(big->Tag(), 3);
    QCOMPARE(view->SelectionLayer(), big);
    // A file that cannot be read is reported by false; the two pictures counted after finishing
    // show that no layer was added for it.
    QVERIFY(!editor->AddPictureFile(mDir->filePath(QStringLiteral("missing.png"))));

    editor->NextClick();
    // The big picture lies over the small one; the map shows around it.
    QCOMPARE(editor->FinalBitmap().pixel(200, 200), qRgb(255, 0, 0));
    QCOMPARE(editor->FinalBitmap().pixel(50, 50), qRgb(250, 250, 250));
    const TMapParams params = editor->Params();
    QCOMPARE(params.OtherImages.size(), 2);
    QCOMPARE(params.OtherImages[1].ImageLocation, QRectF(60, 60, 280, 280));
}

void TestMapEditor::penAddsMarkersAndTheResultShowsTheRoute()
{
    TFormMapEditor *editor = Editor(1, Snapshot(QSize(200, 120)));
    editor->Cropos()->setFrame(QRectF(0, 0, 200, 120));
    editor->NextClick();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    TMapStepView *view = editor->ImageSteep2();
    TMarkerLayer *markers = view->FirstMarkerLayer();
    QVERIFY(markers);
    QCOMPARE(markers->Tag, 1);
    QCOMPARE(markers->OriginalW, 200);
    // The layer has to cover the picture as it is drawn in the view, or markers would land beside
    // the click.
    QCOMPARE(markers->BGLocation(), view->PictureRect());
    // The pen button toggles: the first click lets the mouse add markers, the second goes back to
    // changing them.
    editor->PenButton()->click();
    QCOMPARE(markers->Mode, mAdd);
    for (QPointF p : {QPointF(20, 30), QPointF(80, 30)}) {
        // Clicks are given in view coordinates, so the picture's points are converted first. The
        // marker then reads back as (20, 30), in picture coordinates.
        const QPointF at = view->ToView(p);
        Mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    QCOMPARE(markers->FMarkers().size(), 2);
    QCOMPARE(markers->GetMarkerCoord(0), QPoint(20, 30));
    editor->PenButton()->click();
    QCOMPARE(markers->Mode, mChange);
    editor->LineColorSwatch()->Apply(QColor(255, 0, 0));
    // The colour is held as ARGB, so opaque red has 0xFF in the top byte as well.
    QCOMPARE(markers->FLineColor(), 0xFFFF0000u);

    editor->NextClick();
    // The route between the two markers, in the chosen colour.
    QCOMPARE(editor->FinalBitmap().pixel(50, 30), qRgb(255, 0, 0));
    QCOMPARE(editor->Params().Markers.size(), 2);
}

void TestMapEditor::backAndForwardKeepsTheMarkers()
{
    TFormMapEditor *editor = Editor(1, Snapshot(QSize(200, 120)));
    editor->Cropos()->setFrame(QRectF(0, 0, 200, 120));
    editor->NextClick();
    TMapStepView *view = editor->ImageSteep2();
    // The pointer is kept across the step back and is later compared with the first layer, which
    // proves that the same object is still there and not a copy.
    TMarkerLayer *first = view->FirstMarkerLayer();
    first->AddMarker(view->ToView(QPointF(20, 30)).toPoint());
    first->AddMarker(view->ToView(QPointF(80, 30)).toPoint());
    QCOMPARE(first->FMarkers().size(), 2);

    editor->BackClick();
    QCOMPARE(editor->Step(), 1);
    QCOMPARE(editor->NextButton()->text(), QStringLiteral("Далее"));
    editor->NextClick();
    QCOMPARE(editor->Step(), 2);
    // A second, empty marker layer lies on top; the first keeps its markers.
    const QList<TMarkerLayer *> layers = view->MarkerLayers(1);
    QCOMPARE(layers.size(), 2);
    QCOMPARE(layers[0], first);
    QCOMPARE(first->FMarkers().size(), 2);
    QCOMPARE(layers[1]->FMarkers().size(), 0);

    editor->NextClick();
    // No colour was chosen here, so the route has the default green. The empty layer on top
    // neither covers it nor adds to the two markers.
    QCOMPARE(editor->FinalBitmap().pixel(50, 30), qRgb(0, 255, 0));
    QCOMPARE(editor->Params().Markers.size(), 2);
}

void TestMapEditor::finishedMapStacksLayersAsShown_data()
{
    QTest::addColumn<bool>("routeOnTop");
    QTest::addColumn<QRgb>("expected");
    // A red 40 x 40 picture in the middle of a 200 x 120 map, crossed by a green route along y = 60.
    QTest::newRow("picture added after the route covers it") << false << qRgb(255, 0, 0);
    QTest::newRow("route of a later marker layer crosses the picture") << true << qRgb(0, 255, 0);
}

void TestMapEditor::finishedMapStacksLayersAsShown()
{
    QFETCH(bool, routeOnTop);
    QFETCH(QRgb, expected);
    TFormMapEditor *editor = Editor(1, Snapshot(QSize(200, 120)));
    editor->Cropos()->setFrame(QRectF(0, 0, 200, 120));
    editor->NextClick();
    TMapStepView *view = editor->ImageSteep2();
    const QString picture = PictureFile(QStringLiteral("red.png"), QSize(40, 40), qRgb(255, 0, 0));
    // The QCOMPARE inside leaves only the lambda when it fails. The failure is still recorded, but
    // the test goes on with its later checks.
    auto drawRoute = [view](TMarkerLayer *layer) {
        layer->AddMarker(view->ToView(QPointF(20, 60)).toPoint());
        layer->AddMarker(view->ToView(QPointF(180, 60)).toPoint());
        QCOMPARE(layer->FMarkers().size(), 2);
    };
    // The two branches differ in order alone: a layer made later lies higher, so the picture comes
    // first when the route is to cross it.
    if (routeOnTop) {
        QVERIFY(editor->AddPictureFile(picture));
        // Back and forward again lays a new marker layer over the picture.
        editor->BackClick();
        editor->NextClick();
        const QList<TMarkerLayer *> markers = view->MarkerLayers(1);
        QCOMPARE(markers.size(), 2);
        drawRoute(markers.last());
        QVERIFY(view->Layers().back().marker);
    } else {
        drawRoute(view->FirstMarkerLayer());
        QVERIFY(editor->AddPictureFile(picture));
        QVERIFY(view->Layers().back().picture);
        // Centred at its own size: (200 - 40) / 2 = 80 and (120 - 40) / 2 = 40. Its height of 40
        // is below 70 % of 120, so it is not shrunk.
        QCOMPARE(view->Layers().back().picture->Location(), QRectF(80, 40, 40, 40));
    }
    editor->NextClick();
    QCOMPARE(editor->result(), int(QDialog::Accepted));
    // (100, 60) is the middle of the picture and lies on the route, so its colour tells which
    // layer is on top.
    QCOMPARE(editor->FinalBitmap().pixel(100, 60), expected);
    // Away from the route the picture shows in both stackings.
    QCOMPARE(editor->FinalBitmap().pixel(100, 45), qRgb(255, 0, 0));
}

void TestMapEditor::rightClickOpensThePopups()
{
    TFormMapEditor *editor = Editor(1, Snapshot(QSize(400, 400)));
    editor->Cropos()->setFrame(QRectF(0, 0, 400, 400));
    editor->NextClick();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QList<QMenu *> shown;
    // Records the menu instead of showing it, as a real pop-up would wait for the user. The
    // actions are triggered by hand below.
    editor->setPopupRunner([&shown](QMenu *menu) { shown.append(menu); });
    TMapStepView *view = editor->ImageSteep2();
    TMarkerLayer *markers = view->FirstMarkerLayer();
    markers->AddMarker(view->ToView(QPointF(30, 30)).toPoint());
    markers->AddMarker(view->ToView(QPointF(60, 30)).toPoint());
    QVERIFY(editor->AddPictureFile(PictureFile(QStringLiteral("p.png"), QSize(100, 100), qRgb(0, 0, 255))));

    // On a marker: the marker pop-up; "Удалить маркер" deletes the one under the click.
    const QPointF onMarker = view->ToView(QPointF(30, 30));
    Mouse(view, QEvent::MouseButtonPress, onMarker, Qt::RightButton, Qt::RightButton);
    Mouse(view, QEvent::MouseButtonRelease, onMarker, Qt::RightButton, Qt::NoButton);
    QCOMPARE(shown, QList<QMenu *>{editor->MarkerPopup()});
    // The right click also makes the marker current, and the menu's actions work on the current
    // marker.
    QCOMPARE(markers->CurrentMarker, 0);
    editor->MarkerPopup()->findChild<QAction *>(QStringLiteral("miHideMarker"))->trigger();
    // Hiding keeps the marker in the list; only deleting takes it out, after which the second
    // marker moves up to index 0.
    QVERIFY(!markers->FMarkers()[0].Visible);
    editor->MarkerPopup()->findChild<QAction *>(QStringLiteral("miDeleteMarker"))->trigger();
    QCOMPARE(markers->FMarkers().size(), 1);
    QCOMPARE(markers->GetMarkerCoord(0), QPoint(60, 30));

    // On the picture: the picture pop-up; "Удалить слой" deletes it.
    const QPointF onPicture = view->ToView(QPointF(200, 200));
    Mouse(view, QEvent::MouseButtonPress, onPicture, Qt::RightButton, Qt::RightButton);
    Mouse(view, QEvent::MouseButtonRelease, onPicture, Qt::RightButton, Qt::NoButton);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), editor->PicturePopup());
    editor->PicturePopup()->findChild<QAction *>(QStringLiteral("miDeleteLayer"))->trigger();
    // Only the marker layer is left, and the selection must be null, or it would point at the
    // deleted picture.
    QCOMPARE(view->Layers().size(), size_t(1));
    QCOMPARE(view->SelectionLayer(), nullptr);

    // On the bare map: nothing.
    const QPointF bare = view->ToView(QPointF(300, 300));
    Mouse(view, QEvent::MouseButtonPress, bare, Qt::RightButton, Qt::RightButton);
    Mouse(view, QEvent::MouseButtonRelease, bare, Qt::RightButton, Qt::NoButton);
    QCOMPARE(shown.size(), 2);
}

void TestMapEditor::doubleClickOnTheMapOpensTheEditorThere()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir->path()), messages));
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // "Карта": a new map from the editor.
    int runs = 0;
    double openedLat = 0;
    int openedZoom = 0;
    // Runs in place of the dialog's own loop, for both openings of the editor. Any other dialog is
    // rejected, and runs tells the first opening from the second.
    window->setDialogRunner([&](QDialog &dialog) {
        auto *editor = qobject_cast<TFormMapEditor *>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        ++runs;
        // Read before OpenAt moves the map, so these hold the place at which the window opened the
        // editor.
        openedLat = editor->Map()->centerLat();
        openedZoom = editor->Map()->zoom();
        editor->setSnapshotSource([] { return Snapshot(QSize(300, 200)); });
        editor->OpenAt(runs == 1 ? 51.5 : 52.5, -0.12, runs == 1 ? 13 : 8);
        editor->NextClick();
        // The snapshot is 300 x 200 each time, but the second run crops it to 100 wide, so the new
        // picture can be told from the old by its size.
        editor->Cropos()->setFrame(QRectF(0, 0, runs == 1 ? 300 : 100, 200));
        editor->NextClick();
        editor->NextClick();
        return editor->result();
    });
    QAction *mapCommand = window->findChild<QAction *>(QStringLiteral("actMapEditor"));
    QVERIFY(mapCommand);
    QCOMPARE(mapCommand->text(), QStringLiteral("Карта"));
    // The whole run of the editor happens inside this call, so the layer exists when it returns.
    mapCommand->trigger();
    QCOMPARE(runs, 1);
    auto *map = dynamic_cast<TMapLayer *>(window->Imaga()->Layers().FindByTag(2000));
    QVERIFY(map);
    // MapLocationX holds the latitude, the first number given to OpenAt.
    QCOMPARE(map->MapLocationX, 51.5);
    QCOMPARE(map->MapZoom, 13);
    QCOMPARE(map->Bitmap().size(), QSize(300, 200));
    QCOMPARE(window->FSelection(), map);

    // A double click on the selected map opens the editor at the map's place; the result replaces it.
    TSideView *view = window->FaceView();
    // The click goes to the middle of the viewport, where the new map has to lie for the editor to
    // open again.
    const QPoint at = view->viewport()->rect().center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(runs, 2);
    QCOMPARE(openedLat, 51.5);
    QCOMPARE(openedZoom, 13);
    // Counts the map layers to prove that the second run changed the one there and did not add
    // another.
    int maps = 0;
    for (const auto &layer : window->Imaga()->Layers())
        maps += dynamic_cast<TMapLayer *>(layer.get()) ? 1 : 0;
    QCOMPARE(maps, 1);
    // The pointer from the first run is used again: the layer object stays and takes the new
    // place, zoom and picture.
    QCOMPARE(map->MapLocationX, 52.5);
    QCOMPARE(map->MapZoom, 8);
    QCOMPARE(map->Bitmap().size(), QSize(100, 200));
}

void TestMapEditor::mapPageShowsTheMap()
{
    QStringList messages;
    std::unique_ptr<MainWindow> window(MakeQuietWindow(QDir(mDir->path()), messages));
    window->show();
    int runs = 0;
    window->setDialogRunner([&](QDialog &dialog) {
        auto *editor = qobject_cast<TFormMapEditor *>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        ++runs;
        editor->setSnapshotSource([] { return Snapshot(QSize(300, 200)); });
        // Three clicks finish the editor with the crop frame where it starts, 64 x 64 in the
        // middle.
        editor->NextClick();
        editor->NextClick();
        editor->NextClick();
        return editor->result();
    });
    window->findChild<QAction *>(QStringLiteral("actMapEditor"))->trigger();
    auto *map = dynamic_cast<TMapLayer *>(window->Imaga()->Layers().FindByTag(2000));
    QVERIFY(map);
    auto *page = window->findChild<TMapPage *>();
    QVERIFY(page);
    // isVisibleTo asks whether the page would show with the window, so the test need not wait for
    // the window to appear.
    QVERIFY(page->isVisibleTo(window.get()));
    QCOMPARE(page->Layer(), map);
    QVERIFY(page->ProportionalBox()->isChecked());
    QCOMPARE(page->TransparencyBar()->value(), 255);
    QVERIFY(page->Preview()->pixmap().width() > 0);

    // Moving the bar is one record; the map's opacity follows it.
    const int steps = window->Editor().History().StepCount();
    QSlider *bar = page->TransparencyBar();
    // setValue sends neither pressed nor released, so both are emitted by hand around the moves,
    // as in a real drag. The two values between them must make one record, and the last, 120,
    // counts.
    Q_EMIT bar->sliderPressed();
    bar->setValue(200);
    bar->setValue(120);
    Q_EMIT bar->sliderReleased();
    QCOMPARE(map->MasterAlpha(), 120);
    QCOMPARE(window->Editor().History().StepCount(), steps + 1);
    QCOMPARE(window->Editor().History().Action(), asLayerChange);

    // Unchecking "Сохранять пропорции" frees the proportions: a change of the card, one record.
    page->ProportionalBox()->click();
    // Undone separately from the bar: the click adds its own record, which makes two since the
    // start.
    QVERIFY(!map->AspectProp);
    QCOMPARE(window->Editor().History().StepCount(), steps + 2);

    // "Открыть редактор" opens the map editor for it.
    auto *open = page->findChild<QToolButton *>(QStringLiteral("sSpeedButton5"));
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("Открыть редактор"));
    // The click goes through the same dialog runner, so the count rises from 1 to 2.
    open->click();
    QCOMPARE(runs, 2);
}

int main(int argc, char **argv)
{
    // The map view reads its tile and search addresses from the user's settings: here a private folder,
    // the tiles from a closed port of this machine, the search from a server of the test.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    // Set before the application and any settings object exist, since the folder is looked up from
    // the environment. That is why the test has its own main(). `config` was declared first and so
    // is removed last, after the tests have stopped using it.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    TestMapEditor test;
    // Returns the number of failed tests, so the process ends with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_mapeditor.moc"
