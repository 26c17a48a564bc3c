// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "map/mapparams.h"
#include "map/markerlayer.h"
#include "map/tilemapview.h"

#include <QDialog>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolButton;

namespace vellumo {

class AppSettings;
class TCropView;
class TKDShape;
class TPicturesLayer;
class TTileMapView;

// The view of the map editor's last step (`ImageSteep2`): the cut-out map centred, shrunk to fit but never
// enlarged, with the marker layers and the pictures placed on it, in the order they were created. Pictures
// lie in map-picture pixels; the selected one carries a frame that moves and resizes it within the map.
class TMapStepView : public QWidget
{
    Q_OBJECT

public:
    // A layer of the view: a marker layer or a picture.
    struct Layer
    {
        std::unique_ptr<TMarkerLayer> marker;
        std::unique_ptr<TPicturesLayer> picture;
    };

    explicit TMapStepView(QWidget *parent = nullptr);
    ~TMapStepView() override;

    void setPicture(const QImage &picture);
    const QImage &Picture() const { return mPicture; }
    // Where the map picture lies in the view, and its scale (view pixels per picture pixel, at most 1).
    QRectF PictureRect() const;
    double Scale() const;
    QPointF ToView(QPointF picturePoint) const;
    QPointF ToPicture(QPointF viewPoint) const;
    // A picture layer's rectangle in the view.
    QRectF ViewRect(const TPicturesLayer &picture) const;

    const std::vector<Layer> &Layers() const { return mLayers; }
    TMarkerLayer *AddMarkerLayer(std::unique_ptr<TMarkerLayer> layer);
    TPicturesLayer *AddPictureLayer(std::unique_ptr<TPicturesLayer> picture);
    void DeleteLayer(const TPicturesLayer *picture);
    // Every marker layer with the tag, bottom first.
    QList<TMarkerLayer *> MarkerLayers(int tag) const;
    TMarkerLayer *FirstMarkerLayer() const;

    // `SelectionLayer`: the picture with the frame, or none.
    TPicturesLayer *SelectionLayer() const { return mSelection; }
    void setSelectionLayer(TPicturesLayer *picture);

    // Gives the first marker layer the picture's place and scale on the view.
    void UpdateMarkerGeometry();

    QSize sizeHint() const override { return {640, 440}; }

Q_SIGNALS:
    // The right button was released at a view point.
    void rightReleased(QPoint viewPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int FrameEdgesAt(QPointF viewPoint) const;

    QImage mPicture;
    std::vector<Layer> mLayers;
    TPicturesLayer *mSelection = nullptr;
    // The marker layer that took the last press, until the button is released.
    TMarkerLayer *mMouseLayer = nullptr;
    int mDrag = 0;
    QPointF mDragStart; // picture pixels
    QRectF mDragFrame;
};

// "Настройка карты": finds a place on the map, cuts a part out of it and draws a route with markers and
// pictures on it. The result (FinalBitmap with Params) goes to the card as its map.
class TFormMapEditor : public QDialog
{
    Q_OBJECT

public:
    // `settings` keeps where the map was left ("MapLat", "MapLng", "MapZoom"); the user's own when null.
    explicit TFormMapEditor(AppSettings *settings = nullptr, QWidget *parent = nullptr);
    ~TFormMapEditor() override;

    // Centres the map on an existing map layer's place.
    void OpenAt(double lat, double lng, int zoom);

    // The step shown: 0 find the place, 1 cut out, 2 route and marks.
    int Step() const;

    TTileMapView *Map() const { return mMap; }
    QLineEdit *SearchBox() const { return mSearch; }
    QTimer *SearchTimer() const { return mSearchTimer; }
    QComboBox *MapTypeList() const { return mMapType; }
    QLabel *StatusPanel(int index) const { return index == 0 ? mPanelLat : mPanelLng; }
    // Says why the map cannot be loaded.
    QLabel *MapMessage() const { return mMapMessage; }
    QPushButton *BackButton() const { return mBack; }
    QPushButton *NextButton() const { return mNext; }
    TCropView *Cropos() const { return mCropos; }
    TMapStepView *ImageSteep2() const { return mSteep2; }
    QToolButton *PenButton() const { return mPen; }
    TKDShape *LineColorSwatch() const { return mLineColor; }
    QMenu *PicturePopup() const { return mPicturePopup; }
    QMenu *MarkerPopup() const { return mMarkerPopup; }

    const QImage &MyBitmap() const { return mMyBitmap; }
    const QImage &FinalBitmap() const { return mFinalBitmap; }
    // The map's centre and zoom now, with the route and pictures of the last step.
    TMapParams Params() const;

    // Where the map was left; missing values keep the map's own.
    void LoadMapParam();
    void SaveMapParam();
    // Fits the step-2 picture into its view and puts the crop frame in the middle.
    void ApplyCroposParams();

    // "Далее" / "Готово" and "Назад".
    void NextClick();
    void BackClick();
    // The search timer's work.
    void SearchTimerTimer();
    // Step 3: a picture from a file placed on the map and selected; false when there is none.
    bool AddPictureFile(const QString &fileName);
    // Selects each picture with the tag in turn; the last one stays selected.
    void SelectTag(int tag);

    // Tests: the snapshot of the map, the file dialog and the pop-up menus.
    void setSnapshotSource(std::function<QImage()> source) { mSnapshotSource = std::move(source); }
    void setFileChooser(std::function<QString()> chooser) { mChooseFile = std::move(chooser); }
    void setPopupRunner(std::function<void(QMenu *)> runner) { mRunPopup = std::move(runner); }

    // Where a loaded picture of size `picture` is placed on a map picture of size `map`: its own size,
    // centred, when it is at most 70 % of the map's height, else fitted into the middle 70 %.
    static QRectF PicturePlace(QSize picture, QSize map);
    // The default marker: 20 x 20.
    static QImage DefaultMarker();

    static constexpr int kSearchDelayMs = 500;

protected:
    void done(int result) override;

private:
    void BuildStep1(QWidget *page);
    void BuildStep2(QWidget *page);
    void BuildStep3(QWidget *page);
    void ShowStep(int step);
    void SearchFinished(bool ok, const QList<TMapSearchResult> &results);
    void ViewRightReleased(QPoint viewPoint);
    void LoadPictureClick();
    void MapTypeChange(int index);
    void Finish();

    std::unique_ptr<AppSettings> mOwnSettings;
    AppSettings *mSettings = nullptr;

    QStackedWidget *mPages = nullptr;
    TTileMapView *mMap = nullptr;
    QLineEdit *mSearch = nullptr;
    QTimer *mSearchTimer = nullptr;
    QComboBox *mMapType = nullptr;
    QStatusBar *mStatus = nullptr;
    QLabel *mPanelLat = nullptr;
    QLabel *mPanelLng = nullptr;
    QLabel *mMapMessage = nullptr;
    TCropView *mCropos = nullptr;
    TMapStepView *mSteep2 = nullptr;
    QToolButton *mPen = nullptr;
    TKDShape *mLineColor = nullptr;
    QMenu *mPicturePopup = nullptr;
    QMenu *mMarkerPopup = nullptr;
    QPushButton *mBack = nullptr;
    QPushButton *mNext = nullptr;

    QImage mMyBitmap;
    // The map snapshot the step-2 view shows (before darkening).
    QImage mSnapshot;
    QImage mFinalBitmap;
    QImage mMarkerImage;
    int TagVal = 0;
    bool mClosed = false;

    std::function<QImage()> mSnapshotSource;
    std::function<QString()> mChooseFile;
    std::function<void(QMenu *)> mRunPopup;
};

} // namespace vellumo
