// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The map view of the map editor's first step: raster tiles from an XYZ tile server, drag to pan, wheel to
// zoom, an address search, result markers and a snapshot of what is shown.
//
// The map editor uses only the members declared here; the view may add more for its own needs but keeps these
// as they are.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace vellumo {

// One result of an address search.
struct TMapSearchResult
{
    double Lat = 0;
    double Lng = 0;
    QString Address;
};

class TTileMapView : public QWidget
{
    Q_OBJECT
public:
    // Map types in the order of the editor's "Тип карты:" list.
    enum TMapType { mtHYBRID = 0, mtROADMAP = 1, mtSATELLITE = 2, mtTERRAIN = 3, mtOSM = 4 };

    explicit TTileMapView(QWidget *parent = nullptr);
    ~TTileMapView() override;

    // Centre of the view (latitude, longitude in degrees) and zoom level (0..19).
    double centerLat() const;
    double centerLng() const;
    int zoom() const;
    void setCenter(double lat, double lng);
    void setZoom(int zoom);

    // The map type; a type whose tile source is not set in the settings is not available and is refused.
    TMapType mapType() const;
    bool setMapType(TMapType type);
    static bool isMapTypeAvailable(TMapType type);

    // Result markers shown on the map.
    void clearMarkers();
    void addMarker(double lat, double lng, const QString &title);

    // Starts an address search; the answer comes with searchFinished. A new search cancels the earlier one.
    void searchAddress(const QString &text);

    // What the view shows now, tiles and markers, with the tile source's attribution line drawn into its
    // bottom-right corner; the widget's size less 2 pixels on every side.
    QImage snapshot() const;

    // Folder of the tile disk cache; the user's cache folder + "/tiles" unless set (before tiles are asked
    // for).
    void setCacheDirectory(const QString &path);
    QString cacheDirectory() const;
    // Time a request may take from being sent to its end before it is given up, in milliseconds (20 000
    // unless set); a server that sends a byte now and then does not hold it longer.
    void setRequestTimeout(int milliseconds);
    // The attribution line of the tile source shown (empty when the source has none).
    QString attribution() const;
    // True while tiles of the view are still being asked for.
    bool isLoading() const;
    // Forgets the tiles in memory and those that failed, reads the tile source from the settings again and
    // asks for the tiles anew.
    void reload();

Q_SIGNALS:
    // The search ended: |ok| is false when the search service could not be asked or answered nothing
    // readable (then |results| is empty); an empty list with |ok| means nothing was found.
    void searchFinished(bool ok, const QList<vellumo::TMapSearchResult> &results);
    // Tiles could not be loaded (no network, the server refused, the tile or search server was too slow): a
    // sentence for the user.
    void loadFailed(const QString &message);
    // The centre or zoom changed by dragging, the wheel or a call.
    void viewChanged();
    // Every tile asked for has come or failed.
    void loadingFinished();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Private;
    Private *d;
};

} // namespace vellumo
