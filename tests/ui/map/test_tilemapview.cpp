// SPDX-License-Identifier: GPL-3.0-or-later
// The tile map view against a small tile and search server on 127.0.0.1: the tiles asked for, the disk cache,
// at most four requests at once, the snapshot with its attribution line, result markers, the address search
// and its bounds, and failures (refused port, silent server) that end without hanging.
#include "base/appsettings.h"
#include "i18n/captions.h"
#include "map/mapsearchanswer.h"
#include "map/maptilesource.h"
#include "map/tilemapview.h"
#include "map/webmercator.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

using namespace vellumo;

namespace {

// The colour of the generated tile z/x/y: light, and different for neighbouring tiles.
QRgb TileColour(int z, int x, int y)
{
    // Each channel lies between 120 and 249, so no generated tile has a pixel as dark as the
    // attribution text or as red as the pin. Tile 1/0/0 gives (151, 137, 131) and tile 1/1/1 gives
    // (248, 226, 213). Neither is grey, which lets the failure tests tell a drawn tile from a grey
    // square.
    return qRgb(120 + (x * 97 + z * 31) % 130, 120 + (y * 89 + z * 17) % 130,
                120 + (x * 53 + y * 29 + z * 11) % 130);
}

QByteArray TilePng(int z, int x, int y)
{
    // PNG keeps RGB32 pixels without loss, so tests can compare a snapshot pixel with TileColour()
    // exactly.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(TileColour(z, x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Decodes a query value the way web servers read forms ("+" is a space).
QString FormValue(const QUrlQuery &query, const QString &key)
{
    // The value is taken still encoded, and "+" is replaced before the percent signs are decoded.
    // In the other order the "%2B" of "2%2B3" would first become "+" and then a space.
    QByteArray raw = query.queryItemValue(key, QUrl::FullyEncoded).toLatin1();
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// An HTTP/1.1 server on 127.0.0.1 serving generated tiles under /tiles/z/x/y.png (max-age one hour) and a
// canned answer under /search. It can hold answers back until released.
class TMapServer : public QObject
{
public:
    // The server lives in the test's own thread and needs its event loop, so it answers while a
    // test waits (qWait, QTRY_...) and stands still while the test code runs straight through.
    TMapServer()
    {
        QObject::connect(&mServer, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = mServer.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, so servers of tests running side by side do not
        // collide; base() reads back the number.
        mServer.listen(QHostAddress::LocalHost, 0);
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()); }
    QString tileTemplate() const { return base() + QStringLiteral("/tiles/{z}/{x}/{y}.png"); }
    QString searchUrl() const { return base() + QStringLiteral("/search"); }

    // Paths with queries of every request received, in order.
    QStringList requests;
    QList<QByteArray> userAgents;
    // Body of the next search answers; answer() puts the search text it received in place of "$Q",
    // so a test can see which question an answer belongs to.
    QByteArray searchAnswer = "[]";
    bool hold = false;
    // Tiles in place of the generated ones, when set.
    QByteArray tileBody;
    // Answers without a length, ending by closing the connection.
    bool closeInsteadOfLength = false;
    // Answers that say their length and then send one byte every |trickleMs|.
    bool trickle = false;
    // Must be well below the view's request timeout for a test to show that arriving bytes do not
    // extend the deadline.
    int trickleMs = 50;
    // Body bytes the system took from the server for trickling answers.
    qint64 bodyBytesSent = 0;
    // The most requests held at one moment, or 1 if requests were answered at once and never held.
    int maxPending = 0;

    // Counts requests held since the last release(), including those whose connection has gone in
    // the meantime.
    int pending() const { return int(mHeld.size()); }
    int tileRequests() const
    {
        return int(std::count_if(requests.cbegin(), requests.cend(),
                                 [](const QString &r) { return r.startsWith(u"/tiles/"); }));
    }

    // Answers everything held back and stops holding.
    void release()
    {
        // Cleared first, so that a request read after this point is answered directly and does not
        // land in the list again.
        hold = false;
        // Answers are sent from a copy while mHeld is already empty, so pending() is 0 from here
        // on.
        const auto held = mHeld;
        mHeld.clear();
        // The pointer is null when the client dropped the connection while its request was held
        // and the socket has deleted itself; such a request gets no answer.
        for (const auto &h : held)
            if (h.first)
                answer(h.first, h.second);
    }

private:
    // TCP delivers a stream, so one readyRead may bring half a request or several. Bytes gather in
    // a buffer for each socket, and the loop takes out whole heads, leaving an unfinished rest for
    // the next call.
    void readFrom(QTcpSocket *socket)
    {
        // The reference stays valid through the loop because nothing in it adds an entry to
        // mBuffers.
        QByteArray &buffer = mBuffers[socket];
        buffer += socket->readAll();
        for (;;) {
            // The blank line ends a request here: the requests are expected to have no body, since
            // anything after it is read as the next request.
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // takes away below.
            const QList<QByteArray> lines = head.split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            // The second word of "GET /tiles/1/0/1.png HTTP/1.1" is the target. value() yields an
            // empty text for a malformed line instead of reading out of range, and such a request
            // ends as a 404.
            const QString target = QString::fromLatin1(requestLine.value(1));
            requests << target;
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("user-agent:"))
                    userAgents << line.mid(11).trimmed();
            if (hold) {
                // The socket may be deleted before release() comes, hence the guarded pointer.
                mHeld.append({QPointer<QTcpSocket>(socket), target});
                maxPending = std::max(maxPending, int(mHeld.size()));
            } else {
                maxPending = std::max(maxPending, 1);
                answer(socket, target);
            }
        }
    }

    // Chooses status, type and body by the path, then sends them in one of three ways: trickling,
    // ended by closing, or with a length. Trickling wins if both flags are set.
    void answer(QTcpSocket *socket, const QString &target)
    {
        QByteArray status = "200 OK";
        QByteArray type = "image/png";
        QByteArray body;
        const QUrl url(target);
        // "/tiles/1/0/1.png" gives the four parts "tiles", "1", "0" and "1.png"; the last loses
        // its ".png" before it is read as the row.
        const QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
        if (parts.size() == 4 && parts.at(0) == u"tiles" && parts.at(3).endsWith(u".png")) {
            // The test is for a null array, not an empty one, so a test can serve an empty body by
            // setting QByteArray("").
            body = tileBody.isNull()
                       ? TilePng(parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).chopped(4).toInt())
                       : tileBody;
        } else if (url.path() == u"/search") {
            type = "application/json";
            body = searchAnswer;
            // The text goes in without JSON escaping, so a search text holding a quote or a
            // backslash would break the answer.
            body.replace("$Q", FormValue(QUrlQuery(url), QStringLiteral("q")).toUtf8());
        } else {
            status = "404 Not Found";
            type = "text/plain";
            body = "not here";
        }
        if (trickle) {
            // One byte every 50 ms would need well over an hour for the 100000 bytes promised, so
            // for a test this answer never completes.
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                          "\r\nContent-Length: 100000\r\nConnection: keep-alive\r\n\r\n");
            // The timer is a child of the socket, so it stops and goes away with the connection.
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                if (socket->state() == QAbstractSocket::ConnectedState && socket->write("x", 1) == 1)
                    ++bodyBytesSent;
            });
            timer->start(trickleMs);
            return;
        }
        if (closeInsteadOfLength) {
            // Without Content-Length the client learns the end of the body from the closed
            // connection, so it cannot refuse the size in advance and has to count bytes as they
            // come.
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                          "\r\nConnection: close\r\n\r\n" + body);
            // Closes once the bytes still waiting have been written, so the body is not cut short.
            socket->disconnectFromHost();
            return;
        }
        // max-age lets the client's disk cache keep the tile and use it for an hour without asking
        // again; the cache test depends on it.
        QByteArray reply =
            "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
            "\r\nCache-Control: max-age=3600\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: keep-alive\r\n\r\n" + body;
        socket->write(reply);
    }

    QTcpServer mServer;
    // Bytes received on each connection that do not yet make up a whole request head.
    QHash<QTcpSocket *, QByteArray> mBuffers;
    // Requests waiting for release(), with the connection to answer on, in order of arrival.
    QList<std::pair<QPointer<QTcpSocket>, QString>> mHeld;
};

// A server on 127.0.0.1 in a thread of its own that answers every request without a length and with a
// body of zeros that never ends, as fast as the connection takes them (at most 300 MB), so that it keeps
// sending while the window's thread is busy.
class TEndlessServer
{
public:
    TEndlessServer()
    {
        // The promise lives in this stack frame and the thread gets a reference to it, so run()
        // may use it only to hand over the port, which get() below waits for.
        std::promise<quint16> port;
        std::future<quint16> started = port.get_future();
        mThread = std::thread([this, &port] { run(port); });
        // Blocks until the server listens, so base() names a working port as soon as the object
        // exists.
        mPort = started.get();
    }
    ~TEndlessServer()
    {
        // run() checks the flag between short waits, so joining takes about a second at worst. The
        // join is a must: destroying a std::thread that is still joinable ends the program.
        mStop = true;
        mThread.join();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(mPort); }
    // Body bytes the system took from the server.
    qint64 sent() const { return mSent; }

private:
    // Serves one connection after another with blocking waits and no event loop; a second client
    // waits until the first has gone or the 300 MB are used up.
    void run(std::promise<quint16> &port)
    {
        // Created here and not as a member, because Qt sockets belong to the thread that makes
        // them.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        const QByteArray chunk(64 * 1024, '\0');
        while (!mStop) {
            // Waits at most 50 ms at a time so that mStop is noticed even when nobody connects.
            if (!server.waitForNewConnection(50))
                continue;
            // Takes the socket over from the server, so it is closed and deleted at the end of
            // this round instead of piling up until the server goes.
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray head;
            while (!mStop && !head.contains("\r\n\r\n") && socket->state() == QAbstractSocket::ConnectedState)
                if (socket->waitForReadyRead(50))
                    head += socket->readAll();
            // No length is given, so the client cannot tell how much is to come and has only its
            // own cap to stop it.
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
            socket->waitForBytesWritten(1000);
            while (!mStop && socket->state() == QAbstractSocket::ConnectedState &&
                   mSent < 300LL * 1024 * 1024) {
                // One chunk at a time is written and drained before the next, so unsent data in
                // this process never exceeds 64 KB and mSent stays close to what the system has
                // accepted.
                socket->write(chunk);
                while (!mStop && socket->bytesToWrite() > 0 &&
                       socket->state() == QAbstractSocket::ConnectedState)
                    socket->waitForBytesWritten(50);
                // A chunk counts only when it has left the socket's own buffer completely, so
                // mSent grows in steps of 65536.
                if (socket->bytesToWrite() == 0)
                    mSent += chunk.size();
            }
        }
    }

    // Started in the constructor's body, by which time mStop and mSent below already have their
    // first values.
    std::thread mThread;
    // Set by the test's thread and read by the server's; mSent goes the other way. Both are atomic
    // for that reason.
    std::atomic<bool> mStop = false;
    std::atomic<qint64> mSent = 0;
    quint16 mPort = 0;
};

// A port on 127.0.0.1 where nothing listens.
quint16 ClosedPort()
{
    // The system picks a free port and the server gives it up again, so a connection to that
    // number is refused at once and the test need not wait for a timeout.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The names that are wiped between tests. A test that writes another map setting must have its
// name added here, or the value carries over into the tests after it.
const char *const kSettingNames[] = {
    "MapTilesRoadmap",       "MapTilesOsm",           "MapTilesSatellite", "MapTilesTerrain",
    "MapTilesHybrid",        "MapAttributionRoadmap", "MapAttributionOsm", "MapAttributionSatellite",
    "MapAttributionTerrain", "MapAttributionHybrid",  "MapSearchUrl"};

// With the entries removed, the built-in sources apply again, which is what defaultSources()
// checks.
void ForgetMapSettings()
{
    QSettings settings(QStringLiteral("Orvane"), QStringLiteral("Vellumo"));
    for (const char *name : kSettingNames)
        settings.remove(QLatin1String(name));
    // Writes the removal out now and does not leave it to a later moment.
    settings.sync();
}

// Sets the road map alone, because that is the type a new view starts with. Call it before the
// view is shown, or follow it with reload().
void PointSettingsAt(const TMapServer &server, const QString &attribution = QStringLiteral("Test tiles"))
{
    AppSettings settings;
    settings.writeString(QStringLiteral("MapTilesRoadmap"), server.tileTemplate());
    settings.writeString(QStringLiteral("MapAttributionRoadmap"), attribution);
    settings.writeString(QStringLiteral("MapSearchUrl"), server.searchUrl());
}

QStringList TilePaths(const QStringList &requests)
{
    QStringList tiles;
    for (const QString &r : requests)
        if (r.startsWith(u"/tiles/"))
            tiles << r;
    // Several requests run at once and may arrive in any order, so they are sorted; the lists they
    // are compared with must be in text order too.
    tiles.sort();
    return tiles;
}

// Shows |view| at a size, centre and zoom and waits until its tiles have come.
bool ShowAndLoad(TTileMapView &view, const QSize &size, double lat, double lng, int zoom)
{
    // Centre, zoom and size are set while the view is still hidden, so it asks for the tiles of
    // the final view and not for those of the steps towards it.
    view.setCenter(lat, lng);
    view.setZoom(zoom);
    view.resize(size);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    // True means that loading has ended, not that it went well: tiles that failed end it too, so
    // the failure tests look at the loadFailed signal afterwards.
    return QTest::qWaitFor([&] { return !view.isLoading(); }, 10000);
}

// JSON text written with ' for ".
QByteArray Json(const char *text)
{
    // Replaces each apostrophe, so the text itself cannot contain one.
    return QByteArray(text).replace('\'', '"');
}

QString Hex(QRgb c)
{
    // Masks out the alpha byte, so that just the colour is compared, and gives text that reads
    // well in a failure message: tile 1/0/0 is "#978983".
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// "_data" where there is one. Tests that need a server make their own, write its address to the
// settings and only then show a view, so none depends on another.
class TestTileMapView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Settings of this test program only, so that tests running beside it keep their own.
        QVERIFY(mConfig.isValid());
        // setPath() affects only QSettings objects made afterwards, so this has to come before the
        // first settings are read or written.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mConfig.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mConfig.path());
        // A proxy set up on the machine could otherwise receive the requests meant for 127.0.0.1.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ForgetMapSettings();
    }
    // Every test has a tile cache of its own: a port of an earlier test's server may come again.
    void init()
    {
        // Replacing the pointer also deletes the directory of the test before, whose views are
        // gone by then.
        mCache = std::make_unique<QTemporaryDir>();
        QVERIFY(mCache->isValid());
    }
    // Runs after a failed test as well, so its server address does not leak into the next one.
    void cleanup() { ForgetMapSettings(); }

    // Without settings, the road map and OSM share one source, while satellite, terrain and hybrid
    // have none and so are not available.
    void defaultSources_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QString>("attribution");
        const QString osm = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
        const QString osmLine = QStringLiteral("\u00a9 OpenStreetMap contributors");
        QTest::newRow("road map") << int(TTileMapView::mtROADMAP) << osm << osmLine;
        QTest::newRow("OSM") << int(TTileMapView::mtOSM) << osm << osmLine;
        QTest::newRow("satellite") << int(TTileMapView::mtSATELLITE) << QString() << QString();
        QTest::newRow("terrain") << int(TTileMapView::mtTERRAIN) << QString() << QString();
        QTest::newRow("hybrid") << int(TTileMapView::mtHYBRID) << QString() << QString();
    }
    void defaultSources()
    {
        QFETCH(int, type);
        QFETCH(QString, tiles);
        QFETCH(QString, attribution);
        const auto mapType = TTileMapView::TMapType(type);
        const TMapTileSource source = MapTileSource(AppSettings(), mapType);
        QCOMPARE(source.UrlTemplate, tiles);
        QCOMPARE(source.Attribution, attribution);
        QCOMPARE(TTileMapView::isMapTypeAvailable(mapType), !tiles.isEmpty());
        const QUrl search = MapSearchBaseUrl(AppSettings());
        QCOMPARE(search, QUrl(QStringLiteral("https://nominatim.openstreetmap.org/search")));
    }

    // A template is usable when it is a web address with a host and holds the placeholders; the
    // rows break one of these at a time. Nothing is fetched, as the view is never shown.
    void sourceSettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("available");
        QTest::newRow("own server") << QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png") << true;
        QTest::newRow("https with a key")
            << QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.jpg?key=1") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no {y}") << QStringLiteral("https://tiles.example.org/{z}/{x}.png") << false;
        QTest::newRow("a file, not a web address") << QStringLiteral("file:///tmp/{z}/{x}/{y}.png") << false;
        QTest::newRow("no host") << QStringLiteral("https:///{z}/{x}/{y}.png") << false;
    }
    void sourceSettings()
    {
        QFETCH(QString, value);
        QFETCH(bool, available);
        AppSettings().writeString(QStringLiteral("MapTilesSatellite"), value);
        QCOMPARE(TTileMapView::isMapTypeAvailable(TTileMapView::mtSATELLITE), available);
        TTileMapView view;
        QCOMPARE(view.mapType(), TTileMapView::mtROADMAP);
        // Choosing a type without a usable source returns false and leaves the type as it was,
        // here the road map.
        QCOMPARE(view.setMapType(TTileMapView::mtSATELLITE), available);
        QCOMPARE(view.mapType(), available ? TTileMapView::mtSATELLITE : TTileMapView::mtROADMAP);
    }

    void asksForCoveringTilesThenUsesCache_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QStringList>("tiles");
        // The world is 512 pixels wide at zoom 1 and its centre is pixel 256, so the view shows
        // pixels 128..383 both ways and touches columns 0 and 1 and rows 0 and 1.
        QTest::newRow("256 view on null island at zoom 1")
            << QSize(256, 256) << 0.0 << 0.0 << 1
            << QStringList{QStringLiteral("/tiles/1/0/0.png"), QStringLiteral("/tiles/1/0/1.png"),
                           QStringLiteral("/tiles/1/1/0.png"), QStringLiteral("/tiles/1/1/1.png")};
        // At zoom 2 the centre is pixel 512, so the view shows pixels 362..661 across and 462..561
        // down, which is columns 1 and 2 and rows 1 and 2.
        QTest::newRow("300 by 100 view on null island at zoom 2")
            << QSize(300, 100) << 0.0 << 0.0 << 2
            << QStringList{QStringLiteral("/tiles/2/1/1.png"), QStringLiteral("/tiles/2/1/2.png"),
                           QStringLiteral("/tiles/2/2/1.png"), QStringLiteral("/tiles/2/2/2.png")};
        // The view is larger than the 256 pixels of the world, yet the tile may be asked for only
        // once and nothing beyond the poles at all.
        QTest::newRow("whole world at zoom 0 is one tile")
            << QSize(600, 300) << 0.0 << 0.0 << 0 << QStringList{QStringLiteral("/tiles/0/0/0.png")};
        // The view's top-left lies on the whole world pixel nearest to the centre less half the size:
        // (158208, 81691) at zoom 10, so it shows pixels 158208..158719 (columns 618, 619) and 81691..82202
        // (rows 319 to 321).
        QStringList moscow;
        for (int x = 618; x <= 619; ++x)
            for (int y = 319; y <= 321; ++y)
                moscow << QStringLiteral("/tiles/10/%1/%2.png").arg(x).arg(y);
        QTest::newRow("512 view on Moscow at zoom 10")
            << QSize(512, 512) << kMapDefaultLat << kMapDefaultLng << 10 << moscow;
    }
    void asksForCoveringTilesThenUsesCache()
    {
        QFETCH(QSize, size);
        QFETCH(double, lat);
        QFETCH(double, lng);
        QFETCH(int, zoom);
        QFETCH(QStringList, tiles);
        TMapServer server;
        PointSettingsAt(server);
        // Shared by the two views of this test, unlike mCache, which stands for a single test's
        // directory in the others.
        QTemporaryDir cache;
        {
            // The block ends the first view before the second opens the same cache directory.
            TTileMapView view;
            view.setCacheDirectory(cache.path());
            QVERIFY(ShowAndLoad(view, size, lat, lng, zoom));
            QCOMPARE(TilePaths(server.requests), tiles);
            // Compares the count of all requests, so anything asked for besides the tiles would
            // show up here.
            QCOMPARE(server.requests.size(), tiles.size());
            for (const QByteArray &agent : std::as_const(server.userAgents))
                QVERIFY2(agent.startsWith("Vellumo/") && agent.contains("map editor"), agent.constData());
        }
        // Leaves the list to the second view alone, which must not add to it.
        server.requests.clear();
        TTileMapView second;
        second.setCacheDirectory(cache.path());
        QVERIFY(ShowAndLoad(second, size, lat, lng, zoom));
        QCOMPARE(server.requests, QStringList());
        // The tile under the centre came from the cache.
        const QImage shot = second.snapshot();
        // The snapshot lacks 2 pixels on each side. For the 300 by 100 view its centre pixel (148,
        // 48) is view pixel (150, 50) and world pixel (512, 512), the first pixel of tile 2/2/2.
        const TTileId centreTile = TileOf(lat, lng, zoom);
        QCOMPARE(Hex(shot.pixel(shot.width() / 2, shot.height() / 2)),
                 Hex(TileColour(centreTile.Z, centreTile.X, centreTile.Y)));
    }

    void atMostFourRequestsAtOnce()
    {
        TMapServer server;
        PointSettingsAt(server);
        // Must be set before the view is shown, or the first tiles would be answered at once and
        // never pile up.
        server.hold = true;
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        view.setCenter(kMapDefaultLat, kMapDefaultLng);
        view.setZoom(10);
        view.resize(512, 512);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The view needs six tiles (two columns, three rows), so four held requests leave two that
        // have to wait in the view.
        QTRY_COMPARE(server.pending(), 4);
        // Give the view every chance to ask for more before answering.
        QTest::qWait(200);
        QCOMPARE(server.requests.size(), 4);
        QVERIFY(view.isLoading());
        QSignalSpy finished(&view, &TTileMapView::loadingFinished);
        server.release();
        // The signal comes once for the whole load, not once for each tile.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(server.tileRequests(), 6);
        // Requests answered after release() raise this to 1 at most, so 4 is still the peak from
        // the time of holding.
        QCOMPARE(server.maxPending, 4);
    }

    void snapshotPixels_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("tileX");
        QTest::addColumn<int>("tileY");
        // A 256 view on null island at zoom 1 shows world pixels 128..383; the snapshot leaves out 2 pixels
        // on every side, so its pixel p is world pixel 130 + p and the tile corner is at snapshot pixel 126.
        QTest::newRow("top-left") << QPoint(10, 10) << 0 << 0;
        // Snapshot pixel 125 is world pixel 255, the last of column 0 and row 0; pixel 126 in the
        // next row is 256, the first of the next tile. An origin wrong by one pixel fails one of
        // the two.
        QTest::newRow("last pixel of the north-west tile") << QPoint(125, 125) << 0 << 0;
        QTest::newRow("first pixel of the south-east tile") << QPoint(126, 126) << 1 << 1;
        QTest::newRow("top-right") << QPoint(240, 10) << 1 << 0;
        QTest::newRow("bottom-left") << QPoint(10, 240) << 0 << 1;
    }
    void snapshotPixels()
    {
        QFETCH(QPoint, pixel);
        QFETCH(int, tileX);
        QFETCH(int, tileY);
        TMapServer server;
        PointSettingsAt(server);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 1));
        const QImage shot = view.snapshot();
        // The widget's 256 pixels less 2 on each side.
        QCOMPARE(shot.size(), QSize(252, 252));
        QCOMPARE(Hex(shot.pixel(pixel)), Hex(TileColour(1, tileX, tileY)));
    }

    void snapshotAttribution_data()
    {
        QTest::addColumn<QString>("attribution");
        QTest::newRow("with a line") << QStringLiteral("\u00a9 OpenStreetMap contributors");
        QTest::newRow("without") << QString();
    }
    void snapshotAttribution()
    {
        QFETCH(QString, attribution);
        TMapServer server;
        PointSettingsAt(server, attribution);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QVERIFY(ShowAndLoad(view, QSize(404, 304), 0, 0, 1));
        QCOMPARE(view.attribution(), attribution);
        const QImage shot = view.snapshot();
        QCOMPARE(shot.size(), QSize(400, 300));
        // The bottom-right corner shows tile 1/1/1 (snapshot pixel p is world pixel 56 + p, 106 + p).
        const QRgb tile = TileColour(1, 1, 1);
        // Pixels as dark as text strokes. No generated tile has any, since its channels start at
        // 120.
        int dark = 0;
        // Pixels that differ from the tile in any way, so the dark ones are included.
        int other = 0;
        for (int y = 300 - 16; y < 300; ++y) {
            for (int x = 400 - 170; x < 400; ++x) {
                const QRgb c = shot.pixel(x, y);
                if (c != tile)
                    ++other;
                if (qGray(c) < 100)
                    ++dark;
            }
        }
        if (attribution.isEmpty()) {
            QCOMPARE(other, 0);
        } else {
            QVERIFY2(dark > 30, qPrintable(QString::number(dark)));
            // Lighter changed pixels must exist too, not just the dark strokes.
            QVERIFY(other > dark);
        }
        // Away from the corner the map is untouched.
        QCOMPARE(Hex(shot.pixel(380, 200)), Hex(tile));
    }

    void resultMarkerIsDrawn()
    {
        TMapServer server;
        PointSettingsAt(server);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 1));
        // Null island is at snapshot pixel (126, 126) and the pin stands above its place. Twelve
        // pixels higher is world pixel (256, 244), in tile 1/1/0 when no marker covers it.
        const QPoint above(126, 126 - 12);
        QCOMPARE(Hex(view.snapshot().pixel(above)), Hex(TileColour(1, 1, 0)));
        view.addMarker(0, 0, QStringLiteral("Null Island"));
        const QRgb pin = view.snapshot().pixel(above);
        // Tile colours have green and blue of at least 120, so these limits cannot be met by the
        // map itself.
        QVERIFY2(qRed(pin) > 200 && qGreen(pin) < 100 && qBlue(pin) < 100, qPrintable(Hex(pin)));
        view.clearMarkers();
        QCOMPARE(Hex(view.snapshot().pixel(above)), Hex(TileColour(1, 1, 0)));
        // Adding and removing a marker repaints the map but fetches no tile a second time.
        QCOMPARE(server.tileRequests(), 4);
    }

    void searchAsksAndReads()
    {
        TMapServer server;
        PointSettingsAt(server);
        // One place gives its position as text and the other as numbers; both forms have to be
        // read.
        server.searchAnswer =
            Json("[{'lat':'55.7539','lon':'37.6208','display_name':'Красная площадь, Москва'},"
                 "{'lat':59.9398,'lon':30.3146,'display_name':'$Q'}]");
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy spy(&view, &TTileMapView::searchFinished);
        // Holds characters that mean something in a URL: a bare "&" would end the value, "#" would
        // cut off the rest, "+" would turn into a space and "%" would start an escape.
        const QString text = QStringLiteral("Москва, Тверская 1 & 2+3=5 #7 50%");
        view.searchAddress(text);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        const auto results = spy.at(0).at(1).value<QList<TMapSearchResult>>();
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).Lat, 55.7539);
        QCOMPARE(results.at(0).Lng, 37.6208);
        QCOMPARE(results.at(0).Address, QStringLiteral("Красная площадь, Москва"));
        QCOMPARE(results.at(1).Lat, 59.9398);
        QCOMPARE(results.at(1).Lng, 30.3146);
        // The server read the whole text as one value.
        QCOMPARE(results.at(1).Address, text);

        // The view has not been shown yet, so the search is the sole request and no tiles mix in.
        QCOMPARE(server.requests.size(), 1);
        const QUrl asked(server.requests.at(0));
        QCOMPARE(asked.path(), QStringLiteral("/search"));
        const QUrlQuery query(asked);
        QCOMPARE(FormValue(query, QStringLiteral("q")), text);
        QCOMPARE(FormValue(query, QStringLiteral("format")), QStringLiteral("jsonv2"));
        QCOMPARE(FormValue(query, QStringLiteral("accept-language")), QStringLiteral("ru"));
        QCOMPARE(FormValue(query, QStringLiteral("countrycodes")), QStringLiteral("ru"));
        QCOMPARE(FormValue(query, QStringLiteral("limit")), QStringLiteral("10"));
        // Together with the five checks above this rules out any further parameter.
        QCOMPARE(query.queryItems().size(), 5);

        // The editor puts the result on the map: centre and marker.
        view.setCenter(results.at(0).Lat, results.at(0).Lng);
        view.setZoom(12);
        view.addMarker(results.at(0).Lat, results.at(0).Lng, results.at(0).Address);
        QVERIFY(ShowAndLoad(view, QSize(300, 300), results.at(0).Lat, results.at(0).Lng, 12));
        // A 300 pixel view gives a snapshot of 296, so the centre is at 148 and the pin is looked
        // for 12 pixels above it.
        const QRgb pin = view.snapshot().pixel(148, 148 - 12);
        QVERIFY2(qRed(pin) > 200 && qGreen(pin) < 100, qPrintable(Hex(pin)));
    }

    void searchAnswerBounds_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("count");       // -1: the answer is refused
        QTest::addColumn<int>("firstLength"); // length of the first address
        QJsonArray sixty;
        for (int i = 0; i < 60; ++i)
            sixty.append(QJsonObject{{QStringLiteral("lat"), QStringLiteral("1.5")},
                                     {QStringLiteral("lon"), QStringLiteral("2.5")},
                                     {QStringLiteral("display_name"), QStringLiteral("place %1").arg(i)}});
        QTest::newRow("sixty places keep fifty") << QJsonDocument(sixty).toJson() << 50 << 7;
        // Longer than the 500 characters that are kept, so the address is shortened while the
        // place itself stays.
        const QByteArray longName(800, 'a');
        QTest::newRow("long address cut to 500")
            << QByteArray(Json("[{'lat':'1','lon':'2','display_name':'") + longName + "\"}]") << 1 << 500;
        // In turn: a latitude that is no number, one beyond 90 degrees, one missing, a longitude
        // beyond 180, and an entry that is no object. One bad entry does not spoil the list, and
        // the last place remains.
        QTest::newRow("places without a usable position are left out")
            << Json("[{'lat':'north','lon':'2'},{'lat':'95','lon':'2'},{'lon':'2'},{'lat':'1','lon':'181'},"
                    "7,{'lat':'-1.25','lon':'-2.5','display_name':'ok'}]")
            << 1 << 2;
        // An empty list is a valid answer with no places, unlike the refused answers below.
        QTest::newRow("empty list") << QByteArray("[]") << 0 << 0;
        QTest::newRow("an object, not a list") << Json("{'lat':'1','lon':'2'}") << -1 << 0;
        QTest::newRow("broken JSON") << Json("[{'lat':'1',") << -1 << 0;
        QTest::newRow("an error page") << QByteArray("<html>Too many requests</html>") << -1 << 0;
        // Valid JSON for an empty list, two bytes over 1048576, so its size is the sole reason to
        // refuse it.
        QTest::newRow("over one megabyte") << QByteArray("[" + QByteArray(1024 * 1024, ' ') + "]") << -1 << 0;
    }
    void searchAnswerBounds()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, count);
        QFETCH(int, firstLength);
        // Calls the parser directly, without a view or a server. No value means that the answer
        // was refused; an empty list means that nothing was found.
        const auto results = ParseMapSearchAnswer(answer);
        if (count < 0) {
            QVERIFY(!results.has_value());
            return;
        }
        QVERIFY(results.has_value());
        QCOMPARE(results->size(), count);
        if (count > 0)
            QCOMPARE(results->at(0).Address.size(), firstLength);
    }

    void oversizeSearchAnswerIsRefused_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with its length said") << true;
        QTest::newRow("without a length") << false;
    }
    void oversizeSearchAnswerIsRefused()
    {
        QFETCH(bool, withLength);
        TMapServer server;
        PointSettingsAt(server);
        // With a length the view can refuse the answer by its header; without one it has to notice
        // the excess while the body comes in.
        server.closeInsteadOfLength = !withLength;
        QJsonArray many;
        const QString name(600, u'x');
        // 2000 names of 600 characters make over 1.2 million bytes, above the cap of 1048576.
        while (many.size() < 2000)
            many.append(QJsonObject{{QStringLiteral("lat"), QStringLiteral("1")},
                                    {QStringLiteral("lon"), QStringLiteral("2")},
                                    {QStringLiteral("display_name"), name}});
        server.searchAnswer = QJsonDocument(many).toJson(QJsonDocument::Compact);
        // Guards the test's own data: if the cap were raised past this size, the test would fail
        // here and not further down with a puzzling result.
        QVERIFY(server.searchAnswer.size() > kMaxMapSearchAnswerBytes);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy spy(&view, &TTileMapView::searchFinished);
        view.searchAddress(QStringLiteral("Москва"));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(spy.at(0).at(1).value<QList<TMapSearchResult>>().isEmpty());
    }

    void emptySearchAsksNothing()
    {
        TMapServer server;
        PointSettingsAt(server);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy spy(&view, &TTileMapView::searchFinished);
        // Blanks count as no text. The signal still comes, with success and no results, so a
        // caller waiting for it is not left hanging.
        view.searchAddress(QStringLiteral("   "));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QVERIFY(spy.at(0).at(1).value<QList<TMapSearchResult>>().isEmpty());
        QCOMPARE(server.requests, QStringList());
    }

    void newSearchCancelsEarlier()
    {
        TMapServer server;
        PointSettingsAt(server);
        server.searchAnswer = Json("[{'lat':'1','lon':'2','display_name':'$Q'}]");
        server.hold = true;
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy spy(&view, &TTileMapView::searchFinished);
        view.searchAddress(QStringLiteral("Тверь"));
        // The first request has to reach the server before the second search starts; otherwise the
        // test would not show a running request being cancelled.
        QTRY_COMPARE(server.requests.size(), 1);
        view.searchAddress(QStringLiteral("Тверская"));
        QTRY_COMPARE(server.requests.size(), 2);
        // Answers whatever is still connected. Had the first search not been cancelled, it would
        // now deliver its own result as well.
        server.release();
        QTRY_COMPARE(spy.size(), 1);
        // Leaves time for a late second signal, which the count after it would catch.
        QTest::qWait(100);
        QCOMPARE(spy.size(), 1);
        const auto results = spy.at(0).at(1).value<QList<TMapSearchResult>>();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).Address, QStringLiteral("Тверская"));
    }

    void searchesWaitASecondBetween()
    {
        TMapServer server;
        PointSettingsAt(server);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy spy(&view, &TTileMapView::searchFinished);
        view.searchAddress(QStringLiteral("Тверь"));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(server.requests.size(), 1);
        // Asked again at once, the search service hears of it only a second after the first.
        view.searchAddress(QStringLiteral("Тверская"));
        // Long enough for a request sent at once to arrive, and well short of the second that the
        // view has to wait.
        QTest::qWait(200);
        QCOMPARE(server.requests.size(), 1);
        // QTRY_COMPARE keeps trying for five seconds by default, which covers the wait of one
        // second.
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(server.requests.size(), 2);
        QVERIFY(server.requests.at(1).contains(
            QStringLiteral("q=%D0%A2%D0%B2%D0%B5%D1%80%D1%81%D0%BA%D0%B0%D1%8F")));
    }

    void badTilesFail_data()
    {
        QTest::addColumn<QByteArray>("tile");
        // A proper PNG that decodes without trouble, so it can be refused only for its dimensions.
        QImage huge(2000, 2000, QImage::Format_RGB32);
        huge.fill(Qt::red);
        QByteArray hugePng;
        QBuffer buffer(&hugePng);
        buffer.open(QIODevice::WriteOnly);
        huge.save(&buffer, "PNG");
        QTest::newRow("a picture of 2000 by 2000 pixels") << hugePng;
        QTest::newRow("not a picture") << QByteArray("<html>Tile not found</html>");
        // Empty but not null, so the server really sends an empty body and not its generated
        // tiles.
        QTest::newRow("empty") << QByteArray("");
        // A tile server answering SVG that names a local file: refused before any reader follows the link.
        QTest::newRow("an SVG naming a local file")
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                          " width='256' height='256'><rect width='256' height='256' fill='red'/>"
                          "<image xlink:href='file:///etc/hosts' width='10' height='10'/></svg>");
        // A good tile followed by three megabytes that a picture reader would skip.
        QTest::newRow("over two megabytes")
            << QByteArray(TilePng(1, 0, 0) + QByteArray(3 * 1024 * 1024, '\0'));
    }
    void badTilesFail()
    {
        QFETCH(QByteArray, tile);
        TMapServer server;
        PointSettingsAt(server);
        server.tileBody = tile;
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy failed(&view, &TTileMapView::loadFailed);
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 1));
        // Four tiles fail, but the user is told once.
        QCOMPARE(failed.size(), 1);
        // One request for each tile: a bad answer is not asked for again by itself.
        QCOMPARE(server.tileRequests(), 4);
        // This pixel belongs to tile 1/1/1, whose colour has three different channels, and the red
        // pictures above are not grey either. Equal channels below 220 therefore mean that the
        // placeholder was drawn.
        const QRgb c = view.snapshot().pixel(126, 126);
        QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 220, qPrintable(Hex(c)));
    }

    void refusedPortFails()
    {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort());
        AppSettings settings;
        settings.writeString(QStringLiteral("MapTilesRoadmap"), base + QStringLiteral("/{z}/{x}/{y}.png"));
        settings.writeString(QStringLiteral("MapSearchUrl"), base + QStringLiteral("/search"));
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy failed(&view, &TTileMapView::loadFailed);
        QSignalSpy searched(&view, &TTileMapView::searchFinished);
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 1));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), Tr(TCaption::MSG_MAP_LOAD_FAILED));
        // The line before ties the message to its caption; this one also fixes the words that the
        // user reads.
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("Не удалось загрузить карту. Проверьте подключение к интернету."));
        // Every tile failed: grey squares.
        const QImage shot = view.snapshot();
        // The three points lie in tiles 0/0, 1/0 and 1/1 of zoom 1.
        for (const QPoint &p : {QPoint(10, 10), QPoint(200, 10), QPoint(126, 126)}) {
            const QRgb c = shot.pixel(p);
            QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) < 220, qPrintable(Hex(c)));
        }
        view.searchAddress(QStringLiteral("Москва"));
        QTRY_COMPARE(searched.size(), 1);
        QCOMPARE(searched.at(0).at(0).toBool(), false);
        // A refused search reports through searchFinished alone and adds no second loadFailed.
        QCOMPARE(failed.size(), 1);
    }

    void reloadAsksAgain()
    {
        AppSettings().writeString(QStringLiteral("MapTilesRoadmap"),
                                  QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(ClosedPort()));
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy failed(&view, &TTileMapView::loadFailed);
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 1));
        QCOMPARE(failed.size(), 1);
        // The connection is back (here: the settings name a server that answers).
        TMapServer server;
        PointSettingsAt(server);
        // Reads the settings again and asks anew for the tiles that had failed, as the new
        // attribution and colours below show.
        view.reload();
        QVERIFY(QTest::qWaitFor([&] { return !view.isLoading(); }, 10000));
        QCOMPARE(server.tileRequests(), 4);
        QCOMPARE(view.attribution(), QStringLiteral("Test tiles"));
        QCOMPARE(Hex(view.snapshot().pixel(10, 10)), Hex(TileColour(1, 0, 0)));
        QCOMPARE(failed.size(), 1);
    }

    void silentServerTimesOut()
    {
        TMapServer server;
        PointSettingsAt(server);
        server.hold = true;
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        // Set before the view is shown, so that the first tile requests already run under the
        // short limit.
        view.setRequestTimeout(300);
        QSignalSpy failed(&view, &TTileMapView::loadFailed);
        QSignalSpy searched(&view, &TTileMapView::searchFinished);
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 1));
        QCOMPARE(failed.size(), 1);
        // Silence gets a different message from a refused connection, which reports
        // MSG_MAP_LOAD_FAILED.
        QCOMPARE(failed.at(0).at(0).toString(), Tr(TCaption::MSG_MAP_SERVER_SLOW));
        view.searchAddress(QStringLiteral("Москва"));
        QTRY_COMPARE(searched.size(), 1);
        QCOMPARE(searched.at(0).at(0).toBool(), false);
    }

    // An answer without a length whose body never ends is given up as soon as it passes its cap, even when
    // the window was busy while it came. Past the cap, the server can only have sent what the system's
    // socket buffers hold on the way (up to 36 MB here: 32 MB to receive, 4 MB to send), never the hundreds
    // of megabytes a reader that takes everything sees sent in that second.
    void endlessAnswerStopsAtItsCap_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<qint64>("cap");
        QTest::newRow("a tile (2 MB)") << false << qint64(2 * 1024 * 1024);
        QTest::newRow("an address search (1 MB)") << true << kMaxMapSearchAnswerBytes;
    }
    void endlessAnswerStopsAtItsCap()
    {
        QFETCH(bool, search);
        QFETCH(qint64, cap);
        TEndlessServer server;
        AppSettings settings;
        settings.writeString(QStringLiteral("MapTilesRoadmap"),
                             server.base() + QStringLiteral("/{z}/{x}/{y}.png"));
        settings.writeString(QStringLiteral("MapSearchUrl"), server.base() + QStringLiteral("/search"));
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QSignalSpy failed(&view, &TTileMapView::loadFailed);
        QSignalSpy searched(&view, &TTileMapView::searchFinished);
        if (search) {
            view.searchAddress(QStringLiteral("Москва"));
        } else {
            view.setCenter(0, 0);
            // At zoom 0 the view needs a single tile. That matters because the server serves one
            // connection at a time.
            view.setZoom(0);
            view.resize(256, 256);
            // ShowAndLoad() would not do here: it runs the event loop until loading ends, while
            // this test has to block the thread in the middle of the answer.
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }
        // Waits until the body is flowing, so that the pause below falls into the transfer and not
        // before it.
        QTRY_VERIFY(server.sent() > 0);
        // The window is busy for a second (a large picture being painted) while the body comes.
        QThread::msleep(1000);
        if (search) {
            QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 1, 15000);
            QCOMPARE(searched.at(0).at(0).toBool(), false);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return !view.isLoading(); }, 15000));
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed.at(0).at(0).toString(), Tr(TCaption::MSG_MAP_LOAD_FAILED));
        }
        // Let the connection settle: a program still reading would take more.
        QTest::qWait(300);
        const qint64 sent = server.sent();
        // More than the cap went out, so the answer had the chance to pass it and was not given up
        // for some earlier reason.
        QVERIFY2(sent > cap, qPrintable(QString::number(sent)));
        // 48 MB leaves 12 MB to spare over the 36 MB of socket buffers. For a tile the limit is 50
        // MB, far below the 300 MB at which the server stops by itself.
        QVERIFY2(sent < cap + 48 * 1024 * 1024, qPrintable(QString::number(sent)));
    }

    // A server that sends one byte now and then never ends a request: each is given up at its deadline, the
    // view stops waiting and says that the server is slow or cannot be reached.
    void tricklingServerIsGivenUp()
    {
        TMapServer server;
        PointSettingsAt(server);
        server.trickle = true;
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        // Bytes come every 50 ms, far more often than the deadline.
        view.setRequestTimeout(600);
        QSignalSpy failed(&view, &TTileMapView::loadFailed);
        QSignalSpy searched(&view, &TTileMapView::searchFinished);
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 1));
        QCOMPARE(server.tileRequests(), 4);
        // Shows that body bytes really were on their way, so this is not the case of the silent
        // server again.
        QVERIFY(server.bodyBytesSent >= 4);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), Tr(TCaption::MSG_MAP_SERVER_SLOW));
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("Сервер карт отвечает слишком медленно или недоступен. Попробуйте позже или "
                                "выберите другой вид карты."));
        view.searchAddress(QStringLiteral("Москва"));
        QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 1, 10000);
        QCOMPARE(searched.at(0).at(0).toBool(), false);
        // A search that runs out of time also emits loadFailed, with a text of its own, besides
        // searchFinished with false.
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.at(1).at(0).toString(), Tr(TCaption::MSG_MAP_SEARCH_SLOW));
    }

    void dragPans()
    {
        TMapServer server;
        PointSettingsAt(server);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        // At zoom 2 (1024 pixels round the world) the view shows world pixels 384..639: columns 1 and 2.
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 0, 0, 2));
        QCOMPARE(server.tileRequests(), 4);
        QSignalSpy changed(&view, &TTileMapView::viewChanged);
        const QPointF start(20, 100);
        QMouseEvent press(QEvent::MouseButtonPress, start, view.mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers straight to the view and returns when it has been handled, so the
        // result does not depend on a real mouse or on the window system.
        QApplication::sendEvent(&view, &press);
        // 200 pixels to the right: the centre moves to world pixel 312, 70.3125 degrees west.
        const QPointF end(220, 100);
        // A move is caused by no button, so the first button argument is NoButton; the second says
        // that the left one is still held down.
        QMouseEvent move(QEvent::MouseMove, end, view.mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, view.mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
        // Press and release do not move the map, so the one move gives one signal.
        QCOMPARE(changed.size(), 1);
        QVERIFY2(std::abs(view.centerLng() - -70.3125) < 1e-9, qPrintable(QString::number(view.centerLng())));
        QVERIFY(std::abs(view.centerLat()) < 1e-9);
        QVERIFY(QTest::qWaitFor([&] { return !view.isLoading(); }, 10000));
        // Column 0 came into the view and was asked for.
        QCOMPARE(server.tileRequests(), 6);
        QVERIFY(server.requests.contains(QStringLiteral("/tiles/2/0/1.png")));
        QVERIFY(server.requests.contains(QStringLiteral("/tiles/2/0/2.png")));
        // Snapshot pixel p is world pixel 186 + p across, 386 + p down.
        QCOMPARE(Hex(view.snapshot().pixel(10, 10)), Hex(TileColour(2, 0, 1)));
        // Snapshot pixel 70 is world pixel 256, the very first of column 1.
        QCOMPARE(Hex(view.snapshot().pixel(70, 10)), Hex(TileColour(2, 1, 1)));
    }

    void wheelZoomsAtTheCursor_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("zoom");
        // A wheel notch is 120 units and changes the zoom by one level from the starting level 3,
        // so 240 gives level 5 and 60 is not enough for a step.
        QTest::newRow("one notch in at the centre") << QPointF(128, 128) << 120 << 4;
        QTest::newRow("one notch out at a corner") << QPointF(20, 30) << -120 << 2;
        QTest::newRow("two notches in off centre") << QPointF(200, 60) << 240 << 5;
        QTest::newRow("half a notch does nothing") << QPointF(200, 60) << 60 << 3;
    }
    void wheelZoomsAtTheCursor()
    {
        QFETCH(QPointF, at);
        QFETCH(int, delta);
        QFETCH(int, zoom);
        TMapServer server;
        PointSettingsAt(server);
        TTileMapView view;
        view.setCacheDirectory(mCache->path());
        QVERIFY(ShowAndLoad(view, QSize(256, 256), 50, 30, 3));
        // The place on earth under a widget point, worked out from the view's centre and zoom. The
        // origin is rounded to whole pixels in the way the view places its own top-left corner.
        auto pointUnder = [&](const QPointF &p) {
            const QPointF c = WorldPixel(view.centerLat(), view.centerLng(), view.zoom());
            const QPointF origin(std::round(c.x() - 128), std::round(c.y() - 128));
            return LatLngOfPixel(origin + p, view.zoom());
        };
        // Has to be taken before the event, as the lambda reads the view's present state.
        const TLatLng before = pointUnder(at);
        QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QCOMPARE(view.zoom(), zoom);
        const TLatLng after = pointUnder(at);
        // Within a pixel at the new zoom.
        const double pixelDegrees = 360.0 / WorldSize(zoom);
        QVERIFY2(std::abs(after.Lng - before.Lng) < 1.5 * pixelDegrees,
                 qPrintable(QString::number(after.Lng)));
        // Away from the equator a pixel spans fewer degrees of latitude than of longitude, so the
        // same limit is looser here.
        QVERIFY2(std::abs(after.Lat - before.Lat) < 1.5 * pixelDegrees,
                 qPrintable(QString::number(after.Lat)));
    }

    void centreAndZoomAreKept()
    {
        TTileMapView view;
        QCOMPARE(view.centerLat(), kMapDefaultLat);
        QCOMPARE(view.centerLng(), kMapDefaultLng);
        QSignalSpy changed(&view, &TTileMapView::viewChanged);
        // Latitude is limited to the largest the map can show, while longitude wraps round: 200 -
        // 360 = -160.
        view.setCenter(95, 200);
        QCOMPARE(view.centerLat(), kMapMaxLatitude);
        QCOMPARE(view.centerLng(), -160.0);
        // Zoom levels are held within 0..19.
        view.setZoom(25);
        QCOMPARE(view.zoom(), 19);
        view.setZoom(-1);
        QCOMPARE(view.zoom(), 0);
        // One signal each for the centre, zoom 19 and zoom 0. Setting the zoom it already has, as
        // below, gives none.
        QCOMPARE(changed.size(), 3);
        view.setZoom(0);
        QCOMPARE(changed.size(), 3);
        // Nothing is shown, so nothing is asked for and the snapshot has the widget's size less 4.
        view.resize(104, 84);
        QCOMPARE(view.snapshot().size(), QSize(100, 80));
    }

private:
    // Holds the settings files for the whole run and is removed together with the test object.
    QTemporaryDir mConfig;
    // Cache directory of the running test, replaced by init() before each one.
    std::unique_ptr<QTemporaryDir> mCache;
};

// Supplies main() with the application object that the widgets need. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTileMapView)
#include "test_tilemapview.moc"
