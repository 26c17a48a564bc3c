// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/pagebc.h"
#include "card/selectiontransform.h"

#include <QAbstractScrollArea>
#include <QPointer>

namespace vellumo {

class TPageBC;
class TBitmapLayer;
class TCardEditor;
class TldGridLayer;

// Grid choices of the "Сетка" panel.
struct TGridOptions
{
    int count = 20;
    bool showHorizontal = false;
    bool snapHorizontal = false;
    bool showVertical = false;
    bool snapVertical = false;
    bool snapBottom = false; // "Снизу" instead of "Сверху"
    bool snapRight = false;  // "Справа" instead of "Слева"
};

// Shows one card side at the view scale, centred on a grey surround, and lets the user select, move and
// resize its objects with a selection frame. Every change goes through the card's editor, a drag being
// one gesture of it. Only what changed is repainted: layers report their areas through the collection,
// and the frame is an overlay painted here.
class TSideView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TSideView(QWidget *parent = nullptr);
    ~TSideView() override;

    void setSide(TPageBC *side);
    TPageBC *Side() const { return mSide; }

    // The editor that changes the card; without one the view only shows and selects.
    void setEditor(TCardEditor *editor) { mEditor = editor; }

    // Whether this view shows the reverse: its ids carry 1000.
    bool IsReverse() const { return mReverse; }
    void setReverse(bool reverse) { mReverse = reverse; }
    int Page() const { return mReverse ? 1 : 0; }

    // Safe-margin distance from the canvas edge, in canvas pixels (fixed positions use it).
    int SafeMarginPixels() const { return mSafeMargin; }
    void setSafeMarginPixels(int pixels) { mSafeMargin = pixels; }

    double Scale() const { return mScale; }
    void setScale(double scale);
    void ZoomIn();
    void ZoomOut();
    void AdaptiveFit();
    void Zoom100();

    // Canvas pixels <-> viewport pixels.
    QPointF CanvasToView(QPointF canvasPoint) const;
    QRectF CanvasToView(const QRectF &canvasRect) const;
    QPointF ViewToCanvas(QPointF viewPoint) const;
    // The canvas point under the centre of the viewport: new objects go there.
    QPointF ViewportCentre() const;

    TBitmapLayer *FSelection() const { return mSelection; }
    // Selects the layer (or none) and shows the frame around it.
    void SetSelection(TBitmapLayer *layer);
    void Deselect() { SetSelection(nullptr); }

    // Pictures without their own setting keep their proportions while resized ("Сохранять пропорции").
    void setKeepPictureAspect(bool on) { mKeepPictureAspect = on; }

    const TGridOptions &GridOptions() const { return mGrid; }
    // Applies the grid choices: creates or repaints the grid layer at the bottom of the side, or removes it
    // when nothing is shown and nothing snaps.
    void setGridOptions(const TGridOptions &options);
    // Removes the side's grid layer.
    void RemoveGrid();
    TldGridLayer *GridLayer() const;

    bool Dragging() const { return mDragging; }
    bool LayerModifed() const { return mLayerModifed; }

    // The frame's rectangle and handle hit size in viewport pixels (for tests and the overlay).
    QRectF FrameRect() const;
    static constexpr int kHandleSize = 8;

Q_SIGNALS:
    // The selection changed (by a click or a command).
    void selectionChanged(TBitmapLayer *layer);
    // A fixed object was dragged far enough sideways to become free.
    void fixedReleased(TBitmapLayer *layer);
    void deleteRequested(TBitmapLayer *layer);
    // The context menu was asked for over the selected object (global screen position).
    void layerMenuRequested(QPoint globalPos);
    void scaleChanged(double scale);
    // A double click on the side while `layer` (or nothing) is selected.
    void layerDoubleClicked(TBitmapLayer *layer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void layersChanged(const QRectF &canvasRect);
    void canvasChanged();
    void updateScrollBars();
    void updateGridGeometry();
    QPointF SideOrigin() const;
    TDragPart HandleAt(QPointF viewPoint) const;
    bool FrameBodyHit(QPointF viewPoint) const;
    void DragTo(QPointF viewPoint, Qt::KeyboardModifiers modifiers);
    void EndDrag();
    bool IsFixed(TBitmapLayer *layer) const;
    void ReleaseFixed(TBitmapLayer *layer);
    TBitmapLayer *HitLayer(QPointF viewPoint) const;
    bool IsProportionalText(TBitmapLayer *layer) const;
    bool IsPicture(TBitmapLayer *layer) const;

    QPointer<TPageBC> mSide;
    TCardEditor *mEditor = nullptr;
    bool mReverse = false;
    int mSafeMargin = 0;
    double mScale = 1;
    bool mUserZoomed = false;

    TBitmapLayer *mSelection = nullptr;
    bool mKeepPictureAspect = true;
    TGridOptions mGrid;

    bool mDragging = false;
    bool mLayerModifed = false;
    TDragPart mPart = TDragPart::None;
    QPointF mStart;   // viewport point where the drag started
    QPointF mCurrent; // latest mouse position
    QRectF mStartLocation;
};

} // namespace vellumo
