// SPDX-License-Identifier: GPL-3.0-or-later
#include "tilemapview.h"

#include "base/appsettings.h"
#include "i18n/captions.h"
#include "map/mapsearchanswer.h"
#include "map/maptilesource.h"
#include "map/webmercator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace vellumo {

namespace {

// Tile requests on the way at once; tile servers ask their users to keep this small.
constexpr int kMaxTileRequests = 4;
// A request that has not ended this long after it was sent is given up (milliseconds), even while a slow
// server still sends a byte now and then.
constexpr int kDefaultRequestTimeoutMs = 20000;
// Largest tile read, in bytes, and largest tile picture decoded, in pixels per side.
constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;
constexpr int kMaxTileSide = 1024;
// Tiles kept in memory; beyond this, tiles the view does not show are dropped.
constexpr int kMaxTilesInMemory = 200;
// Size of the tile disk cache in bytes.
constexpr qint64 kTileCacheBytes = 100 * 1024 * 1024;
// Characters of a search text sent to the search service.
constexpr int kMaxSearchTextLength = 500;
// Least time between two address searches, in milliseconds: public search services allow about one a second.
constexpr int kMinSearchIntervalMs = 1000;
// Pixels of a wheel turn that make one zoom step.
constexpr int kWheelStep = 120;

// Background where a tile is still coming, and the square of a tile that could not be loaded.
const QColor kPendingTileColour(0xE8, 0xE8, 0xE8);
const QColor kFailedTileColour(0xC0, 0xC0, 0xC0);

// Packs a tile into one number: zoom from bit 48, x in bits 24 to 47, y in the low 24 bits. Keys
// are unique while x and y are non-negative and below 2^24; a negative x would spill into the zoom
// bits, so x has to be wrapped round the world first.
quint64 TileKey(int z, int x, int y)
{
    return (quint64(quint32(z)) << 48) | (quint64(quint32(x)) << 24) | quint64(quint32(y));
}

// Set on a reply that was given up at its deadline.
constexpr char kTimedOutProperty[] = "vellumoTimedOut";

// Bytes the network thread holds for a reply before it waits for them to be read.
constexpr qint64 kReplyReadBuffer = 256 * 1024;

// The body of a bounded reply as it came so far.
using TReplyBody = std::shared_ptr<QByteArray>;

// Bounds an answer from outside. Its bytes are taken out of the reply as they arrive, and the network thread
// keeps only a little more waiting, so a body without a length that never ends is not read much past
// |maxBytes|: the reply is aborted as soon as more than that have come. It is given up |deadlineMs| after it
// was sent, however slowly data still comes. Returns where the body collects.
TReplyBody BoundReply(QNetworkReply *reply, qint64 maxBytes, int deadlineMs)
{
    auto body = std::make_shared<QByteArray>();
    reply->setReadBufferSize(kReplyReadBuffer);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, maxBytes] {
        if (body->size() <= maxBytes)
            body->append(reply->read(maxBytes + 1 - body->size()));
        if (body->size() > maxBytes && reply->isRunning())
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64, qint64 total) {
        if (reply->isRunning() && total > maxBytes)
            reply->abort();
    });
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        if (!reply->isRunning())
            return;
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    deadline->start(deadlineMs);
    return body;
}

// The whole body of a reply that finished, or nothing when it failed, was given up or passed |maxBytes|.
std::optional<QByteArray> ReplyBody(QNetworkReply *reply, const TReplyBody &body, qint64 maxBytes)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200 || body->size() > maxBytes)
        return std::nullopt;
    QByteArray bytes = *body;
    bytes.append(reply->read(maxBytes + 1 - bytes.size()));
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

bool TimedOut(const QNetworkReply *reply)
{
    return reply->property(kTimedOutProperty).toBool();
}

QString UserAgent()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(VELLUMO_VERSION_STRING);
    return QStringLiteral("Vellumo/%1 (+map editor)").arg(version);
}

// The system's cache folder normally ends in the application's name. Without a name the shared
// folder is used, with a subfolder that keeps the tiles apart from other programs' files.
QString DefaultCacheDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (QCoreApplication::applicationName().isEmpty() || base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
               QStringLiteral("/Vellumo");
    return base + QStringLiteral("/tiles");
}

// A tile picture from the bytes of an answer, 256 × 256; a null image when they are not a picture.
QImage DecodeTile(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A tile is a raster picture: an SVG answer is refused before its reader can open the files it names.
    if (reader.format().startsWith("svg"))
        return {};
    // The size comes from the picture's header, so a huge picture is refused before memory for its
    // pixels is taken. A format that cannot tell its size beforehand is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Painting steps by kMapTileSize, so a 512 x 512 tile must shrink to fit its square.
    if (image.size() != QSize(kMapTileSize, kMapTileSize))
        image = image.scaled(kMapTileSize, kMapTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // QPainter draws this format fastest, and tiles are drawn again at each repaint.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct TMarker
{
    double Lat = 0;
    double Lng = 0;
    QString Title;
};

// The pin of a result marker, its tip at (0, 0).
QPainterPath PinPath()
{
    QPainterPath path;
    // Starts at the tip, rises to (-9, -19), runs over the top of a circle of radius 9 round (0,
    // -19) and comes down the other side. The highest point is y = -28.
    path.moveTo(0, 0);
    path.cubicTo(-3, -8, -9, -12, -9, -19);
    path.arcTo(QRectF(-9, -28, 18, 18), 180, -180);
    path.cubicTo(9, -12, 3, -8, 0, 0);
    path.closeSubpath();
    return path;
}

// Area round the tip of a pin that counts as the pin, in view pixels.
const QRect kPinArea(-9, -28, 18, 28);

} // namespace

class TTileMapView::Private
{
public:
    explicit Private(TTileMapView *view) : q(view) {}

    ~Private()
    {
        cancelSearch();
        for (QNetworkReply *reply : std::as_const(tileReplies)) {
            // abort emits finished at once; still connected, tileFinished would change the hash
            // during this loop.
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
        }
        tileReplies.clear();
        // The replies and the disk cache are children of the manager and go with it.
        delete nam;
    }

    TTileMapView *q;
    QNetworkAccessManager *nam = nullptr;
    QNetworkDiskCache *cache = nullptr;

    double lat = kMapDefaultLat;
    double lng = kMapDefaultLng;
    int zoom = 10;
    TMapType type = mtROADMAP;
    TMapTileSource source;
    int timeoutMs = kDefaultRequestTimeoutMs;

    QHash<quint64, QImage> tiles;
    // Tiles that failed are not asked for again until dropTiles empties this set.
    QSet<quint64> failedTiles;
    // Also tells whether a reply still counts: one that is not stored under its key is out of
    // date.
    QHash<quint64, QNetworkReply *> tileReplies;
    QList<TTileId> queue; // tiles still to ask for, nearest to the centre first
    QTimer fetchTimer;
    // Set after the first failure was reported; a tile that loads later arms the report again.
    bool failureReported = false;
    // Tiles were asked for since loadingFinished was last emitted.
    bool busy = false;

    QList<TMarker> markers;

    QPointer<QNetworkReply> searchReply;
    // Raised by cancelSearch; an empty result waiting in the event loop is dropped when the number
    // no longer matches.
    quint64 searchGeneration = 0;
    // When the last search was sent; a search asked for sooner waits in |searchDelay| with |delayedSearch|.
    QElapsedTimer lastSearchSent;
    QTimer searchDelay;
    QUrl delayedSearch;

    bool dragging = false;
    QPoint dragLast;
    // Wheel turn, in angle units, that has not yet made up a whole zoom step.
    int wheelRemainder = 0;

    // Top-left world pixel of a view of |size| at the current centre; whole pixels so that tiles lie on
    // whole pixels.
    QPoint viewOrigin(const QSize &size) const
    {
        // With the centre at x = 1000.4 and a width of 301, the left edge is 849.9, rounded to
        // 850.
        const QPointF c = WorldPixel(lat, lng, zoom);
        return QPoint(int(std::lround(c.x() - size.width() / 2.0)),
                      int(std::lround(c.y() - size.height() / 2.0)));
    }

    QList<TTileId> neededTiles() const
    {
        const QSize size = q->size();
        if (size.isEmpty())
            return {};
        const QPoint origin = viewOrigin(size);
        QList<TTileId> needed = TilesCovering(QRectF(origin, QSizeF(size)), zoom);
        // Nearest to the centre first.
        const QPointF centre = QPointF(origin) + QPointF(size.width() / 2.0, size.height() / 2.0);
        const double world = WorldSize(zoom);
        auto distance = [&](const TTileId &t) {
            double dx = (t.X + 0.5) * kMapTileSize - centre.x();
            // Takes the shorter way round the world: in a world 1024 pixels wide, a distance of
            // 900 becomes -124.
            dx = std::remainder(dx, world);
            const double dy = (t.Y + 0.5) * kMapTileSize - centre.y();
            return dx * dx + dy * dy;
        };
        // A stable sort keeps the order of TilesCovering for tiles equally far from the centre.
        std::stable_sort(needed.begin(), needed.end(),
                         [&](const TTileId &a, const TTileId &b) { return distance(a) < distance(b); });
        return needed;
    }

    // The timer is single-shot with no delay, so several changes within one event lead to one
    // fetch. A hidden view asks for nothing; showEvent makes up for it.
    void scheduleFetch()
    {
        if (q->isVisible())
            fetchTimer.start();
    }

    void fetch()
    {
        if (!q->isVisible())
            return;
        if (!source.isValid()) {
            reportFailure();
            return;
        }
        const QList<TTileId> needed = neededTiles();
        QSet<quint64> neededKeys;
        // Rebuilt at each fetch, so tiles that moved out of sight before their request are
        // forgotten. Requests already running go on.
        queue.clear();
        for (const TTileId &t : needed) {
            const quint64 key = TileKey(t.Z, t.X, t.Y);
            neededKeys.insert(key);
            if (!tiles.contains(key) && !failedTiles.contains(key) && !tileReplies.contains(key))
                queue.append(t);
        }
        // Tiles in view are kept even when they alone exceed the limit; otherwise they would be
        // loaded and dropped in turn.
        if (tiles.size() > kMaxTilesInMemory) {
            for (auto it = tiles.begin(); it != tiles.end();) {
                if (neededKeys.contains(it.key()))
                    ++it;
                else
                    it = tiles.erase(it);
            }
        }
        // startTile adds to tileReplies, which ends this loop at the limit. Each finished tile
        // calls fetch again and so fills the free place.
        while (tileReplies.size() < kMaxTileRequests && !queue.isEmpty())
            startTile(queue.takeFirst());
        // busy makes this one signal per round of loading. It is cleared before the signal, so a
        // slot that leads back into fetch does not cause a second one.
        if (busy && tileReplies.isEmpty() && queue.isEmpty()) {
            busy = false;
            Q_EMIT q->loadingFinished();
        }
    }

    void startTile(const TTileId &tile)
    {
        QNetworkRequest request(MapTileUrl(source.UrlTemplate, tile.Z, tile.X, tile.Y));
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        QNetworkReply *reply = nam->get(request);
        busy = true;
        const quint64 key = TileKey(tile.Z, tile.X, tile.Y);
        tileReplies.insert(key, reply);
        const TReplyBody body = BoundReply(reply, kMaxTileBytes, timeoutMs);
        QObject::connect(reply, &QNetworkReply::finished, q,
                         [this, reply, key, body] { tileFinished(reply, key, body); });
    }

    void tileFinished(QNetworkReply *reply, quint64 key, const TReplyBody &body)
    {
        reply->deleteLater();
        if (tileReplies.value(key) != reply)
            return;
        tileReplies.remove(key);
        QImage image;
        if (const std::optional<QByteArray> bytes = ReplyBody(reply, body, kMaxTileBytes))
            image = DecodeTile(*bytes);
        if (image.isNull()) {
            failedTiles.insert(key);
            reportFailure(TimedOut(reply) ? TCaption::MSG_MAP_SERVER_SLOW : TCaption::MSG_MAP_LOAD_FAILED);
        } else {
            tiles.insert(key, image);
            failureReported = false;
        }
        q->update();
        fetch();
    }

    void reportFailure(TCaption message = TCaption::MSG_MAP_LOAD_FAILED)
    {
        if (failureReported)
            return;
        failureReported = true;
        Q_EMIT q->loadFailed(Tr(message));
    }

    void dropTiles()
    {
        for (QNetworkReply *reply : std::as_const(tileReplies)) {
            // Cut off first, so that abort does not run tileFinished inside the loop. That leaves
            // the deletion to be done here.
            QObject::disconnect(reply, nullptr, q, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        // busy is not reset here, so the next fetch that finds nothing left to load still emits
        // loadingFinished for the requests cut short.
        tileReplies.clear();
        queue.clear();
        tiles.clear();
        failedTiles.clear();
        failureReported = false;
    }

    // Stops a search at whatever stage it is: waiting for its turn, on the way, or finished but
    // not yet reported. No searchFinished is emitted for it.
    void cancelSearch()
    {
        ++searchGeneration;
        searchDelay.stop();
        delayedSearch.clear();
        if (searchReply) {
            QNetworkReply *reply = searchReply;
            searchReply = nullptr;
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }

    // Emits searchFinished from the event loop, unless another search started in between.
    void finishSearchLater(bool ok)
    {
        const quint64 generation = searchGeneration;
        // With q as context the call is dropped if the view is destroyed first. The delay also
        // keeps the signal from arriving while the caller is still inside searchAddress.
        QTimer::singleShot(0, q, [this, generation, ok] {
            if (generation == searchGeneration)
                Q_EMIT q->searchFinished(ok, {});
        });
    }

    void sendSearch(const QUrl &url)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
        request.setRawHeader("Accept", "application/json");
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        QNetworkReply *reply = nam->get(request);
        lastSearchSent.start();
        searchReply = reply;
        const TReplyBody body = BoundReply(reply, kMaxMapSearchAnswerBytes, timeoutMs);
        QObject::connect(reply, &QNetworkReply::finished, q,
                         [this, reply, body] { searchDone(reply, body); });
    }

    void searchDone(QNetworkReply *reply, const TReplyBody &body)
    {
        reply->deleteLater();
        if (searchReply != reply)
            return;
        searchReply = nullptr;
        std::optional<QList<TMapSearchResult>> results;
        if (const std::optional<QByteArray> bytes = ReplyBody(reply, body, kMaxMapSearchAnswerBytes))
            results = ParseMapSearchAnswer(*bytes);
        if (TimedOut(reply))
            Q_EMIT q->loadFailed(Tr(TCaption::MSG_MAP_SEARCH_SLOW));
        if (results)
            Q_EMIT q->searchFinished(true, *results);
        else
            Q_EMIT q->searchFinished(false, {});
    }

    // Sets the centre; true when it changed.
    bool moveTo(double newLat, double newLng)
    {
        newLat = ClampLatitude(newLat);
        newLng = WrapLongitude(newLng);
        // Compared after clamping and wrapping, so a move that ends where it began causes no
        // repaint and no signal.
        if (newLat == lat && newLng == lng)
            return false;
        lat = newLat;
        lng = newLng;
        return true;
    }

    // Zooms keeping the point under |anchor| (view pixels) where it is; true when the zoom changed.
    bool zoomAt(int newZoom, const QPointF &anchor)
    {
        newZoom = ClampMapZoom(newZoom);
        if (newZoom == zoom)
            return false;
        const QSize size = q->size();
        // Uses the rounded origin, the same one painting uses, so the anchor is the point actually
        // seen under the pointer.
        const QPointF anchorWorld = QPointF(viewOrigin(size)) + anchor;
        const TLatLng anchorPoint = LatLngOfPixel(anchorWorld, zoom);
        // In an 800 x 600 view an anchor at (500, 300) gives (100, 0): the new centre must lie 100
        // pixels left of the anchor's new world pixel.
        const QPointF offset = anchor - QPointF(size.width() / 2.0, size.height() / 2.0);
        // The order matters: the anchor's place is worked out at the old zoom above and projected
        // at the new one below.
        zoom = newZoom;
        const QPointF newAnchorWorld = WorldPixel(anchorPoint, zoom);
        const TLatLng centre = LatLngOfPixel(newAnchorWorld - offset, zoom);
        // The result is ignored because the zoom has changed in any case. If the latitude is
        // clamped, the anchor cannot stay exactly in place.
        moveTo(centre.Lat, centre.Lng);
        return true;
    }

    // Call after the centre or zoom has changed: repainting, fetching and listeners all read the
    // new values.
    void viewMoved()
    {
        q->update();
        scheduleFetch();
        Q_EMIT q->viewChanged();
    }

    // Draws the map of a |size| view whose top-left is |origin| (world pixels) with the painter at the view's
    // top-left.
    void paintMap(QPainter &p, const QPoint &origin, const QSize &size) const
    {
        // Covers the whole area first, so tiles still on the way and space beyond the map's edges
        // need no drawing of their own.
        p.fillRect(QRect(QPoint(0, 0), size), kPendingTileColour);
        const QRect range = TileRange(QRectF(origin, QSizeF(size)), zoom);
        if (!range.isEmpty()) {
            for (int y = range.top(); y <= range.bottom(); ++y) {
                for (int x = range.left(); x <= range.right(); ++x) {
                    // The key uses the wrapped column but the position below uses the raw one, so
                    // one tile is drawn at each repeat of the world. With four columns, x = 5
                    // draws column 1 at 5 * kMapTileSize.
                    const quint64 key = TileKey(zoom, WrapTileX(x, zoom), y);
                    const QPoint at(x * kMapTileSize - origin.x(), y * kMapTileSize - origin.y());
                    const auto it = tiles.constFind(key);
                    if (it != tiles.constEnd())
                        p.drawImage(at, *it);
                    else if (failedTiles.contains(key))
                        p.fillRect(QRect(at, QSize(kMapTileSize, kMapTileSize)), kFailedTileColour);
                }
            }
        }
        paintMarkers(p, origin, size);
    }

    // Screen places of a marker (the world repeats sideways, so a narrow world shows it more than once).
    QList<QPoint> markerPlaces(const TMarker &marker, const QPoint &origin, const QSize &size) const
    {
        QList<QPoint> places;
        const QPointF w = WorldPixel(marker.Lat, marker.Lng, zoom);
        const double world = WorldSize(zoom);
        // The margins let a pin show partly when its tip is outside: it reaches 28 pixels up and 9
        // to each side, so the margin below must be the largest.
        const QRect visible = QRect(QPoint(0, 0), size).adjusted(-20, -10, 20, 40);
        // With a world of 256 pixels, a marker at x = 100, an origin of -200 and a view 600 wide,
        // the places are 44, 300 and 556.
        for (int k = -2; k <= 2; ++k) {
            const QPoint at(int(std::lround(w.x() + k * world)) - origin.x(),
                            int(std::lround(w.y())) - origin.y());
            if (visible.contains(at))
                places.append(at);
        }
        return places;
    }

    void paintMarkers(QPainter &p, const QPoint &origin, const QSize &size) const
    {
        if (markers.isEmpty())
            return;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath pin = PinPath();
        for (const TMarker &marker : markers) {
            for (const QPoint &at : markerPlaces(marker, origin, size)) {
                // Saved for each pin, or the translations would add up from one to the next.
                p.save();
                p.translate(at);
                p.setPen(QPen(QColor(0x8E, 0x1B, 0x1B), 1.2));
                p.setBrush(QColor(0xE5, 0x39, 0x35));
                p.drawPath(pin);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawEllipse(QPointF(0, -19), 3.5, 3.5);
                p.restore();
            }
        }
        p.restore();
    }

    // The attribution line in the bottom-right corner of |area|.
    void paintAttribution(QPainter &p, const QRect &area) const
    {
        if (source.Attribution.isEmpty())
            return;
        p.save();
        QFont font = q->font();
        font.setPixelSize(11);
        p.setFont(font);
        const QFontMetrics metrics(font);
        // Four pixels of padding on each side; a long line is limited to the width of the area.
        const int width = std::min(metrics.horizontalAdvance(source.Attribution) + 8, area.width());
        const int height = metrics.height() + 2;
        // right() is the last pixel inside, hence the + 1: in an area 100 wide starting at 0, a
        // box of 60 starts at 40.
        const QRect box(area.right() + 1 - width, area.bottom() + 1 - height, width, height);
        p.fillRect(box, QColor(255, 255, 255, 200));
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, source.Attribution);
        p.restore();
    }
};

TTileMapView::TTileMapView(QWidget *parent) : QWidget(parent), d(new Private(this))
{
    // Qt then does not clear the background before painting, which is why paintMap has to fill
    // every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(64, 64);
    setMouseTracking(false);

    // Created without a parent because Private's destructor deletes it, after cutting off the
    // running replies.
    d->nam = new QNetworkAccessManager();
    d->cache = new QNetworkDiskCache(d->nam);
    d->cache->setCacheDirectory(DefaultCacheDirectory());
    d->cache->setMaximumCacheSize(kTileCacheBytes);
    d->nam->setCache(d->cache);

    d->fetchTimer.setSingleShot(true);
    d->fetchTimer.setInterval(0);
    connect(&d->fetchTimer, &QTimer::timeout, this, [this] { d->fetch(); });
    d->searchDelay.setSingleShot(true);
    connect(&d->searchDelay, &QTimer::timeout, this, [this] {
        // Copied and cleared first, so the search no longer counts as waiting once it is sent.
        const QUrl url = d->delayedSearch;
        d->delayedSearch.clear();
        if (!url.isEmpty())
            d->sendSearch(url);
    });

    // The settings are read here, in setMapType and in reload; a change made in between does not
    // reach this view's tiles.
    const AppSettings settings;
    d->source = MapTileSource(settings, d->type);
}

TTileMapView::~TTileMapView()
{
    delete d;
}

double TTileMapView::centerLat() const
{
    return d->lat;
}

double TTileMapView::centerLng() const
{
    return d->lng;
}

int TTileMapView::zoom() const
{
    return d->zoom;
}

void TTileMapView::setCenter(double lat, double lng)
{
    if (d->moveTo(lat, lng))
        d->viewMoved();
}

// Keeps the centre in place, unlike zoomAt, which keeps a chosen point of the view.
void TTileMapView::setZoom(int zoom)
{
    zoom = ClampMapZoom(zoom);
    if (zoom == d->zoom)
        return;
    d->zoom = zoom;
    d->viewMoved();
}

TTileMapView::TMapType TTileMapView::mapType() const
{
    return d->type;
}

bool TTileMapView::setMapType(TMapType type)
{
    const AppSettings settings;
    const TMapTileSource source = MapTileSource(settings, type);
    // On refusal the present type and its tiles stay as they are.
    if (!source.isValid())
        return false;
    // Same type and template: the loaded tiles still fit, and just the attribution may have
    // changed.
    if (type == d->type && source.UrlTemplate == d->source.UrlTemplate) {
        d->source = source;
        update();
        return true;
    }
    d->type = type;
    d->source = source;
    // Tile keys do not include the map type, so old tiles left here would be shown as tiles of the
    // new type.
    d->dropTiles();
    update();
    d->scheduleFetch();
    return true;
}

bool TTileMapView::isMapTypeAvailable(TMapType type)
{
    const AppSettings settings;
    return MapTileSource(settings, type).isValid();
}

void TTileMapView::clearMarkers()
{
    if (d->markers.isEmpty())
        return;
    d->markers.clear();
    update();
}

void TTileMapView::addMarker(double lat, double lng, const QString &title)
{
    // Brought into the same ranges as the centre; the Mercator projection has no finite place for
    // the poles.
    d->markers.append({ClampLatitude(lat), WrapLongitude(lng), title});
    update();
}

void TTileMapView::searchAddress(const QString &text)
{
    // Done even for empty text, so clearing the search box also stops a search under way.
    d->cancelSearch();
    const QString query = text.simplified().left(kMaxSearchTextLength);
    if (query.isEmpty()) {
        // Empty text counts as a successful search without results, while a missing service
        // address below is a failure.
        d->finishSearchLater(true);
        return;
    }
    const AppSettings settings;
    const QUrl base = MapSearchBaseUrl(settings);
    if (base.isEmpty()) {
        d->finishSearchLater(false);
        return;
    }
    const QUrl url = MapSearchUrl(base, query);
    // Before the first search the clock is not valid; that counts as a full interval, so the
    // search goes out at once.
    const qint64 since = d->lastSearchSent.isValid() ? d->lastSearchSent.elapsed() : kMinSearchIntervalMs;
    if (since < kMinSearchIntervalMs) {
        d->delayedSearch = url;
        // 300 ms after the last search this waits another 700. A newer text replaces the waiting
        // one, because cancelSearch has dropped it.
        d->searchDelay.start(int(kMinSearchIntervalMs - since));
        return;
    }
    d->sendSearch(url);
}

QImage TTileMapView::snapshot() const
{
    // Leaves out a rim of 2 pixels: a 640 x 480 view gives a picture of 636 x 476. The picture
    // shows what is loaded now, with plain squares for tiles still missing.
    const QSize size = this->size() - QSize(4, 4);
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Shifted by the rim, so the map lies in the picture exactly as on screen.
    const QPoint origin = d->viewOrigin(this->size()) + QPoint(2, 2);
    d->paintMap(p, origin, size);
    d->paintAttribution(p, QRect(QPoint(0, 0), size));
    p.end();
    return image;
}

void TTileMapView::setCacheDirectory(const QString &path)
{
    d->cache->setCacheDirectory(path);
}

QString TTileMapView::cacheDirectory() const
{
    return d->cache->cacheDirectory();
}

void TTileMapView::setRequestTimeout(int milliseconds)
{
    // Zero would switch Qt's transfer timeout off, so at least 1 is kept. Requests already sent
    // keep their old limit.
    d->timeoutMs = std::max(milliseconds, 1);
}

QString TTileMapView::attribution() const
{
    return d->source.Attribution;
}

bool TTileMapView::isLoading() const
{
    // The timer counts too, so the answer is already true between a change of view and the fetch
    // it causes.
    return !d->tileReplies.isEmpty() || !d->queue.isEmpty() || d->fetchTimer.isActive();
}

void TTileMapView::reload()
{
    const AppSettings settings;
    const TMapTileSource source = MapTileSource(settings, d->type);
    // Also forgets failed tiles, which gives them another try. Unlike setMapType, an unusable
    // source is taken over here, and the next fetch reports it.
    d->dropTiles();
    d->source = source;
    update();
    d->scheduleFetch();
}

void TTileMapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    d->paintMap(p, d->viewOrigin(size()), size());
    d->paintAttribution(p, rect());
}

void TTileMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The centre stays where it is, so a larger view uncovers new tiles at its edges.
    d->scheduleFetch();
}

void TTileMapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Fetching is skipped while hidden, so the first load starts here.
    d->scheduleFetch();
}

void TTileMapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        d->dragging = true;
        d->dragLast = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TTileMapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QPoint delta = pos - d->dragLast;
    d->dragLast = pos;
    if (delta.isNull())
        return;
    // Subtracted because the map follows the pointer: dragging 10 pixels to the right moves the
    // centre 10 pixels to the left.
    const QPointF centre = WorldPixel(d->lat, d->lng, d->zoom) - QPointF(delta);
    const TLatLng point = LatLngOfPixel(centre, d->zoom);
    if (d->moveTo(point.Lat, point.Lng))
        d->viewMoved();
}

void TTileMapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && d->dragging) {
        d->dragging = false;
        setCursor(Qt::OpenHandCursor);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TTileMapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The second press of a double click arrives here and not in mousePressEvent, so it starts
        // no drag.
        if (d->zoomAt(d->zoom + 1, event->position()))
            d->viewMoved();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TTileMapView::wheelEvent(QWheelEvent *event)
{
    d->wheelRemainder += event->angleDelta().y();
    // Fine wheels send small amounts that add up: three turns of 50 give one step and leave 30.
    // Division rounds towards zero, so -130 gives -1 and leaves -10.
    const int steps = d->wheelRemainder / kWheelStep;
    d->wheelRemainder -= steps * kWheelStep;
    if (steps != 0 && d->zoomAt(d->zoom + steps, event->position()))
        d->viewMoved();
    // Accepted even without a step, so a parent does not scroll while the turn is adding up.
    event->accept();
}

void TTileMapView::keyPressEvent(QKeyEvent *event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    QPoint pan;
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus shares a key with "=", so zooming in works without Shift.
    case Qt::Key_Equal:
        if (d->zoomAt(d->zoom + 1, middle))
            d->viewMoved();
        // The key counts as handled even when the zoom is already at its limit.
        return;
    case Qt::Key_Minus:
        if (d->zoomAt(d->zoom - 1, middle))
            d->viewMoved();
        return;
    case Qt::Key_Left:
        pan = QPoint(-64, 0);
        break;
    case Qt::Key_Right:
        pan = QPoint(64, 0);
        break;
    case Qt::Key_Up:
        pan = QPoint(0, -64);
        break;
    case Qt::Key_Down:
        pan = QPoint(0, 64);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Added, not subtracted as in a drag: an arrow key moves the view, so the right arrow shows
    // what lies to the right.
    const TLatLng point = LatLngOfPixel(WorldPixel(d->lat, d->lng, d->zoom) + QPointF(pan), d->zoom);
    if (d->moveTo(point.Lat, point.Lng))
        d->viewMoved();
}

bool TTileMapView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QPoint origin = d->viewOrigin(size());
        // Goes backwards because the last marker is painted on top and must answer first where
        // pins overlap.
        for (qsizetype i = d->markers.size() - 1; i >= 0; --i) {
            const TMarker &marker = d->markers.at(i);
            for (const QPoint &at : d->markerPlaces(marker, origin, size())) {
                // A marker without a title is passed over, so a titled one beneath it can still
                // answer.
                if (kPinArea.translated(at).contains(help->pos()) && !marker.Title.isEmpty()) {
                    QToolTip::showText(help->globalPos(), marker.Title, this);
                    return true;
                }
            }
        }
        // Away from the pins an earlier tip must disappear. The event is marked ignored, yet true
        // is returned to keep QWidget from handling it again.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace vellumo
