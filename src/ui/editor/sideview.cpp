// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sideview.h"

#include "card/cardids.h"
#include "card/fixedposition.h"
#include "card/gridlayer.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/siderenderer.h"
#include "card/textlayer.h"
#include "editing/cardeditor.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace vellumo {

namespace {

// Draws one card side in a scroll area and turns mouse and key input into selections and calls on
// the card's editor. SideOrigin and mScale carry the conversion between viewport and canvas
// pixels, so painting, hit tests and drags agree. A left press picks a handle, the frame's body or
// another object and opens a gesture; DragTo then computes the new rectangle for each move, and
// EndDrag closes the gesture on release, on a change of selection or when the selected object is
// gone. Changes come back through layersChanged, which repaints the area. mUserZoomed decides
// whether a new viewport or canvas size refits the side.
const QColor kSurround(0x80, 0x80, 0x80);
// Room around a changed area for the frame and its handles, in viewport pixels.
constexpr int kOverlayMargin = TSideView::kHandleSize + 3;

} // namespace

TSideView::TSideView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the viewport before painting, so paintEvent must fill
    // the whole exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive without a pressed button too, or mouseMoveEvent could not change the
    // cursor over handles.
    viewport()->setMouseTracking(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, kSurround);
    viewport()->setPalette(pal);
}

TSideView::~TSideView() = default;

// Switches the view to another side, or to none with null. The old side and its layer collection
// are both disconnected, as either would otherwise keep calling this view. The selection points
// into the old side's layers, so it is dropped before the new side is stored. A zoom chosen by the
// user does not carry over: the new side starts fitted.
void TSideView::setSide(TPageBC *side)
{
    if (mSide == side)
        return;
    if (mSide)
        disconnect(mSide, nullptr, this, nullptr), disconnect(&mSide->Layers(), nullptr, this, nullptr);
    mSelection = nullptr;
    mSide = side;
    if (mSide) {
        connect(&mSide->Layers(), &TLayerCollection::changed, this, &TSideView::layersChanged);
        connect(mSide, &TPageBC::canvasChanged, this, &TSideView::canvasChanged);
    }
    mUserZoomed = false;
    AdaptiveFit();
    viewport()->update();
}

void TSideView::setScale(double scale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // ViewToCanvas divides by the scale.
    if (!(scale > 0) || scale == mScale)
        return;
    mScale = scale;
    updateScrollBars();
    updateGridGeometry();
    viewport()->update();
    // Emitted last, so that a receiver asking for positions already gets those of the new scale.
    Q_EMIT scaleChanged(mScale);
}

// The flag set here keeps resizeEvent and canvasChanged from refitting the side over the user's
// choice. ZoomIn and ZoomOut use the same factor, so one undoes the other: 1.0 goes to 1.2 and
// back to 1.0, apart from rounding.
void TSideView::ZoomIn()
{
    mUserZoomed = true;
    setScale(mScale * 1.2);
}

void TSideView::ZoomOut()
{
    mUserZoomed = true;
    setScale(mScale / 1.2);
}

void TSideView::AdaptiveFit()
{
    if (!mSide)
        return;
    mUserZoomed = false;
    // The namespace is spelled out because this method hides the free function of the same name.
    // When that gives no scale, the present one stays.
    if (auto scale = vellumo::AdaptiveFit(mSide->CanvasSize(), viewport()->size()))
        setScale(*scale);
}

void TSideView::Zoom100()
{
    mUserZoomed = true;
    setScale(1.0);
}

// The viewport position of the canvas's top-left corner, worked out for each axis on its own. A
// side that fits is centred, rounded down to a whole pixel; a larger one is shifted by its scroll
// bar. In a viewport 800 wide, a canvas of 1000 at scale 0.5 takes 500 and starts at 150; at scale
// 1 the bar runs from 0 to 200, and at 200 the origin is -200, which puts the right edge at 800.
QPointF TSideView::SideOrigin() const
{
    if (!mSide)
        return {};
    const QSizeF scaled = QSizeF(mSide->CanvasSize()) * mScale;
    const QSizeF port = viewport()->size();
    const double x = scaled.width() <= port.width() ? std::floor((port.width() - scaled.width()) / 2)
                                                    : -horizontalScrollBar()->value();
    const double y = scaled.height() <= port.height() ? std::floor((port.height() - scaled.height()) / 2)
                                                      : -verticalScrollBar()->value();
    return {x, y};
}

QPointF TSideView::CanvasToView(QPointF canvasPoint) const
{
    return SideOrigin() + canvasPoint * mScale;
}

QRectF TSideView::CanvasToView(const QRectF &canvasRect) const
{
    return QRectF(CanvasToView(canvasRect.topLeft()), canvasRect.size() * mScale);
}

// The inverse of CanvasToView: with the origin at 150 and scale 0.5, canvas x 100 is shown at 200,
// and (200 - 150) / 0.5 gives 100 again.
QPointF TSideView::ViewToCanvas(QPointF viewPoint) const
{
    return (viewPoint - SideOrigin()) / mScale;
}

QPointF TSideView::ViewportCentre() const
{
    QPointF p = ViewToCanvas(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    if (mSide) {
        const QSize c = mSide->CanvasSize();
        p.setX(std::clamp(p.x(), 0.0, double(c.width())));
        p.setY(std::clamp(p.y(), 0.0, double(c.height())));
    }
    return p;
}

void TSideView::updateScrollBars()
{
    const QSize scaled = mSide ? (QSizeF(mSide->CanvasSize()) * mScale).toSize() : QSize();
    const QSize port = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, scaled.width() - port.width()));
    verticalScrollBar()->setRange(0, std::max(0, scaled.height() - port.height()));
    horizontalScrollBar()->setPageStep(port.width());
    verticalScrollBar()->setPageStep(port.height());
}

void TSideView::layersChanged(const QRectF &canvasRect)
{
    // Checked before the selection is used for anything else, since a removed layer must not be
    // asked for its location.
    if (mSelection && mSide && mSide->Layers().IndexOf(mSelection) < 0) {
        // The selected object was removed (undo, delete): nothing is selected any more.
        mSelection = nullptr;
        // The selection is already null here, so EndDrag skips FinishDrag for the lost object but
        // still closes the open gesture.
        EndDrag();
        viewport()->update();
        Q_EMIT selectionChanged(nullptr);
        return;
    }
    // An empty area stands for a change without a known place, so everything is repainted.
    if (canvasRect.isEmpty()) {
        viewport()->update();
        return;
    }
    // Rounded outwards to whole pixels and widened by 8 + 3 = 11, because the frame's handles
    // stick out beyond the object's own rectangle.
    const QRect area = CanvasToView(canvasRect)
                           .toAlignedRect()
                           .adjusted(-kOverlayMargin, -kOverlayMargin, kOverlayMargin, kOverlayMargin);
    viewport()->update(area);
}

void TSideView::canvasChanged()
{
    // Called directly and not left to AdaptiveFit: setScale returns early when the fit gives the
    // same scale, and a user's zoom skips the fit altogether.
    updateScrollBars();
    updateGridGeometry();
    if (!mUserZoomed)
        AdaptiveFit();
    viewport()->update();
}

void TSideView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.fillRect(exposed, kSurround);
    if (!mSide)
        return;
    const QPointF origin = SideOrigin();
    painter.save();
    painter.translate(origin);
    SidePaintOptions options;
    options.scale = mScale;
    // A pixel more on every side so the smooth scaling at the edges of the area matches its neighbours.
    options.exposedCanvasRect =
        QRectF(QPointF(exposed.topLeft()) - origin, QSizeF(exposed.size())).adjusted(-1, -1, 1, 1);
    // The painter is only translated, not scaled, so the area has to be converted to canvas pixels
    // here. With the exposed left edge at 200, the origin at 150 and scale 0.5, the edge is 50
    // from the side, 49 with the extra pixel, and 98 on the canvas.
    options.exposedCanvasRect =
        QRectF(options.exposedCanvasRect.topLeft() / mScale, options.exposedCanvasRect.size() / mScale);
    // The clip is set after the translation, so the exposed rectangle is moved back by the origin
    // to cover the same pixels.
    painter.setClipRect(QRectF(exposed).translated(-origin));
    DrawSide(painter, *mSide, options);
    painter.restore();

    // Drawn after restore, in plain viewport coordinates and on top of the side, so the frame and
    // handles keep their size at every zoom. An object that is selected but hidden gets no frame.
    if (mSelection && mSelection->Visible()) {
        const QRectF frame = FrameRect();
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::black);
        pen.setStyle(Qt::DashLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel further than the rectangle's width and height,
        // hence the -1 here and in the handles below.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        const double h = kHandleSize / 2.0;
        const QPointF c = frame.center();
        for (QPointF p : {frame.topLeft(), QPointF(c.x(), frame.top()), frame.topRight(),
                          QPointF(frame.right(), c.y()), frame.bottomRight(), QPointF(c.x(), frame.bottom()),
                          frame.bottomLeft(), QPointF(frame.left(), c.y())})
            painter.drawRect(QRectF(p.x() - h, p.y() - h, kHandleSize - 1, kHandleSize - 1));
    }
}

void TSideView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport's size, even when the scale stays as it is.
    updateScrollBars();
    if (!mUserZoomed)
        AdaptiveFit();
}

// SideOrigin reads the scroll bars itself, so the distances are not needed and a full repaint
// shows the new position.
void TSideView::scrollContentsBy(int, int)
{
    updateGridGeometry();
    viewport()->update();
}

QRectF TSideView::FrameRect() const
{
    if (!mSelection)
        return {};
    return CanvasToView(mSelection->Location());
}

// Finds the handle under a viewport point, with a reach of 8 / 2 + 1 = 5 pixels each way from its
// centre: for a corner at (100, 100), the point (104, 97) hits and (106, 100) does not. Corners
// are tested before edges, so on a small frame where the squares overlap the corner wins.
TDragPart TSideView::HandleAt(QPointF p) const
{
    if (!mSelection)
        return TDragPart::None;
    const QRectF f = FrameRect();
    const double h = kHandleSize / 2.0 + 1;
    auto near = [&](QPointF q) { return std::abs(p.x() - q.x()) <= h && std::abs(p.y() - q.y()) <= h; };
    const QPointF c = f.center();
    if (near(f.topLeft()))
        return TDragPart::TopLeft;
    if (near(f.topRight()))
        return TDragPart::TopRight;
    if (near(f.bottomLeft()))
        return TDragPart::BottomLeft;
    if (near(f.bottomRight()))
        return TDragPart::BottomRight;
    if (near(QPointF(c.x(), f.top())))
        return TDragPart::Top;
    if (near(QPointF(c.x(), f.bottom())))
        return TDragPart::Bottom;
    if (near(QPointF(f.left(), c.y())))
        return TDragPart::Left;
    if (near(QPointF(f.right(), c.y())))
        return TDragPart::Right;
    return TDragPart::None;
}

bool TSideView::FrameBodyHit(QPointF p) const
{
    if (!mSelection || !mSide || !FrameRect().contains(p))
        return false;
    // The body moves the selection only where the selection itself is hit and no object lying above it
    // is: a click on another object above the selection selects that object.
    const QPointF cp = ViewToCanvas(p);
    if (!mSelection->HitTest(cp))
        return false;
    const TLayerCollection &layers = mSide->Layers();
    // Higher indexes lie above. Layers that are hidden, take no mouse events or are disabled on
    // this side do not block the selection.
    for (int i = layers.IndexOf(mSelection) + 1; i < layers.Count(); ++i) {
        const TBitmapLayer *above = layers.Items(i);
        if (above->Visible() && above->MouseEvents() && mSide->TxtEnable(above->Tag()) && above->HitTest(cp))
            return false;
    }
    return true;
}

// The order matters: the old frame's area is marked for repainting and a running drag is ended
// while mSelection still names the old object, so FinishDrag gets the right one. Only then is the
// new object stored. Null is allowed, and the casts simply fail for it. selectionChanged is
// emitted for a null selection as well.
void TSideView::SetSelection(TBitmapLayer *layer)
{
    if (layer == mSelection)
        return;
    if (mSelection)
        viewport()->update(CanvasToView(mSelection->Location())
                               .toAlignedRect()
                               .adjusted(-kOverlayMargin, -kOverlayMargin, kOverlayMargin, kOverlayMargin));
    if (auto *kd = dynamic_cast<TKdBitmapLayer *>(mSelection))
        kd->setSelected(false);
    EndDrag();
    mSelection = layer;
    if (auto *kd = dynamic_cast<TKdBitmapLayer *>(mSelection))
        kd->setSelected(true);
    if (mSelection) {
        if (FaceId(mSelection->Tag()) > CardIds::kContactLast)
            setFocus(Qt::OtherFocusReason);
        viewport()->update(FrameRect().toAlignedRect().adjusted(-kOverlayMargin, -kOverlayMargin,
                                                                kOverlayMargin, kOverlayMargin));
    }
    Q_EMIT selectionChanged(mSelection);
}

bool TSideView::IsFixed(TBitmapLayer *layer) const
{
    return layer && FixedPositionOf(*layer) != TFixedPosition::None;
}

void TSideView::ReleaseFixed(TBitmapLayer *layer)
{
    if (!mEditor)
        return;
    mEditor->SetFixedPosition(layer, TFixedPosition::None);
    Q_EMIT fixedReleased(layer);
}

TBitmapLayer *TSideView::HitLayer(QPointF viewPoint) const
{
    // Only the layer LayerAt returns is considered: when it is disabled on this side the result is
    // null, and nothing below it is tried.
    TBitmapLayer *hit = mSide ? mSide->Layers().LayerAt(ViewToCanvas(viewPoint)) : nullptr;
    return hit && mSide->TxtEnable(hit->Tag()) ? hit : nullptr;
}

bool TSideView::IsProportionalText(TBitmapLayer *layer) const
{
    const int face = FaceId(layer->Tag());
    return face <= CardIds::kFreeTextLast && dynamic_cast<TTextLayer *>(layer);
}

// Decided by the layer's id and not by its class, which lets DragTo apply the view's own
// proportion setting to pictures that are not a TPicturesLayer.
bool TSideView::IsPicture(TBitmapLayer *layer) const
{
    return LayerKindOfId(layer->Tag()) == TLayerKind::Picture;
}

void TSideView::mousePressEvent(QMouseEvent *event)
{
    if (!mSide || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPointF p = event->position();
    // A handle comes first, then the body of the current frame, and only then another object. This
    // keeps the handles usable where they overlap a neighbour. A press that hits nothing clears
    // the selection and starts no drag.
    TDragPart part = HandleAt(p);
    if (part == TDragPart::None && FrameBodyHit(p))
        part = TDragPart::Move;
    if (part == TDragPart::None) {
        TBitmapLayer *hit = HitLayer(p);
        if (!hit) {
            setFocus(Qt::MouseFocusReason);
            Deselect();
            return;
        }
        SetSelection(hit);
        part = TDragPart::Move;
    }
    mPart = part;
    mDragging = true;
    mLayerModifed = false;
    mStart = p;
    mCurrent = p;
    // DragTo works from this rectangle and the start point, so rounding and snapping do not add up
    // from one mouse move to the next.
    mStartLocation = mSelection->Location();
    // Everything the drag changes, up to the release, is one step of the history.
    if (mEditor)
        mEditor->BeginGesture();
}

void TSideView::mouseMoveEvent(QMouseEvent *event)
{
    mCurrent = event->position();
    if (!mDragging || !mSelection) {
        const TDragPart part = HandleAt(mCurrent);
        if (part == TDragPart::Left || part == TDragPart::Right)
            viewport()->setCursor(Qt::SizeHorCursor);
        else if (part == TDragPart::Top || part == TDragPart::Bottom)
            viewport()->setCursor(Qt::SizeVerCursor);
        else if (part == TDragPart::TopLeft || part == TDragPart::BottomRight)
            viewport()->setCursor(Qt::SizeFDiagCursor);
        else if (part != TDragPart::None)
            viewport()->setCursor(Qt::SizeBDiagCursor);
        else if (FrameBodyHit(mCurrent))
            viewport()->setCursor(Qt::SizeAllCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    DragTo(mCurrent, event->modifiers());
}

void TSideView::DragTo(QPointF viewPoint, Qt::KeyboardModifiers modifiers)
{
    const QPointF delta = (viewPoint - mStart) / mScale;
    const QRectF old = mSelection->Location();
    QRectF r = mStartLocation;
    // This switch handles the horizontal side and the next one the vertical side; corners appear
    // in both. The limits stop a dragged edge at the minimum size from the opposite edge, so the
    // frame cannot turn inside out.
    switch (mPart) {
    case TDragPart::Move:
        r.translate(delta);
        break;
    case TDragPart::Left:
    case TDragPart::TopLeft:
    case TDragPart::BottomLeft:
        r.setLeft(std::min(r.left() + delta.x(), r.right() - Selection::kMinFrameSize));
        break;
    case TDragPart::Right:
    case TDragPart::TopRight:
    case TDragPart::BottomRight:
        r.setRight(std::max(r.right() + delta.x(), r.left() + Selection::kMinFrameSize));
        break;
    default:
        break;
    }
    switch (mPart) {
    case TDragPart::Top:
    case TDragPart::TopLeft:
    case TDragPart::TopRight:
        r.setTop(std::min(r.top() + delta.y(), r.bottom() - Selection::kMinFrameSize));
        break;
    case TDragPart::Bottom:
    case TDragPart::BottomLeft:
    case TDragPart::BottomRight:
        r.setBottom(std::max(r.bottom() + delta.y(), r.top() + Selection::kMinFrameSize));
        break;
    default:
        break;
    }

    // Texts keep their proportions when a handle is dragged: the frame stretch decides the text size.
    if (mPart != TDragPart::Move && IsProportionalText(mSelection) && mStartLocation.height() > 0) {
        // For a text of 200 by 100 the ratio is 2. Dragging the bottom to a height of 150 makes it
        // 300 wide; any other handle sets the height from the width, which replaces a corner's own
        // vertical movement. The top corners keep the bottom edge in place, the rest keep the top.
        const double aspect = mStartLocation.width() / mStartLocation.height();
        if (mPart == TDragPart::Top || mPart == TDragPart::Bottom) {
            r.setWidth(r.height() * aspect);
        } else {
            const double h = r.width() / aspect;
            if (mPart == TDragPart::TopLeft || mPart == TDragPart::TopRight)
                r.setTop(r.bottom() - h);
            else
                r.setHeight(h);
        }
    }

    // Holding Ctrl during a move skips both the fixed position and the grid's magnet.
    if (mPart == TDragPart::Move && !(modifiers & Qt::ControlModifier)) {
        if (IsFixed(mSelection) && Selection::FixedReleased(mStart, mCurrent))
            ReleaseFixed(mSelection);
        // Asked again because ReleaseFixed may just have freed the object, which then follows the
        // pointer sideways within the same mouse move.
        if (IsFixed(mSelection)) {
            // A fixed object moves only vertically.
            r.moveLeft(old.left());
        } else if (TldGridLayer *grid = GridLayer()) {
            Selection::TGridSnap snap;
            snap.snapVertical = mGrid.snapVertical;
            snap.snapRight = mGrid.snapRight;
            snap.snapHorizontal = mGrid.snapHorizontal;
            snap.snapBottom = mGrid.snapBottom;
            snap.verticalLines = grid->VerticalLines();
            snap.horizontalLines = grid->HorizontalLines();
            // Lines are measured from the side's top-left corner on screen.
            const QRectF onScreen(r.topLeft() * mScale, r.size() * mScale);
            const QRectF snapped = Selection::SnapToGrid(onScreen, snap);
            r.moveTopLeft(snapped.topLeft() / mScale);
        }
    }
    if (modifiers & Qt::ControlModifier)
        r = Selection::ResizeAboutCentre(old, r, mPart);
    const auto *picture = dynamic_cast<const TPicturesLayer *>(mSelection);
    // A picture layer's own setting wins; the view's setting counts only for pictures of another
    // class.
    const bool keepAspect = picture ? picture->AspectProp : mKeepPictureAspect && IsPicture(mSelection);
    if (keepAspect && mPart != TDragPart::Move && !mSelection->Bitmap().isNull())
        r = Selection::KeepPictureAspect(
            r, mPart, double(mSelection->Bitmap().width()) / mSelection->Bitmap().height());
    // Without an editor nothing moves. The flag tells EndDrag that there is something to finish.
    if (r != old && mEditor) {
        mLayerModifed = true;
        mEditor->SetLocation(mSelection, r);
    }
}

void TSideView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The first click of the pair has already set the selection, so that is the object reported,
    // or null on the empty canvas.
    if (event->button() == Qt::LeftButton)
        Q_EMIT layerDoubleClicked(FSelection());
}

void TSideView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !mDragging) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    EndDrag();
}

void TSideView::EndDrag()
{
    if (!mDragging)
        return;
    // Cleared before the editor is called, so that a nested EndDrag, for instance through
    // layersChanged, returns at once and the gesture is closed only once.
    mDragging = false;
    if (mEditor) {
        // Only a drag that changed something stretches a text or rounds a rectangle's corners again.
        if (mSelection && mLayerModifed)
            mEditor->FinishDrag(mSelection, mPart != TDragPart::Move);
        mEditor->EndGesture();
    }
    mLayerModifed = false;
    mPart = TDragPart::None;
}

void TSideView::keyPressEvent(QKeyEvent *event)
{
    if (!mSelection) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    QPointF step;
    // One pixel on screen, or ten with Shift, whatever the zoom: at scale 0.5 an arrow key moves
    // the object 2 canvas pixels, with Shift 20.
    const double unit = (event->modifiers() & Qt::ShiftModifier ? 10.0 : 1.0) / mScale;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-unit, 0};
        break;
    case Qt::Key_Right:
        step = {unit, 0};
        break;
    case Qt::Key_Up:
        step = {0, -unit};
        break;
    case Qt::Key_Down:
        step = {0, unit};
        break;
    case Qt::Key_Delete:
        // Only a request: the object stays selected until its removal is reported to
        // layersChanged.
        Q_EMIT deleteRequested(mSelection);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (mEditor)
        mEditor->Nudge(mSelection, step);
}

void TSideView::contextMenuEvent(QContextMenuEvent *event)
{
    // The layer menu belongs to objects: a right click on one selects it first, on the empty canvas
    // there is no menu. The position is the viewport's, as for the mouse.
    const QPointF p = event->pos();
    TBitmapLayer *hit = HitLayer(p);
    if (!hit && !(mSelection && FrameBodyHit(p)))
        return;
    if (hit && !FrameBodyHit(p))
        SetSelection(hit);
    if (mSelection)
        Q_EMIT layerMenuRequested(event->globalPos());
}

TldGridLayer *TSideView::GridLayer() const
{
    return mSide && mEditor ? mEditor->GridLayer(Page()) : nullptr;
}

// The grid's area is measured in screen pixels, so it must be sent again when the scale or the
// canvas changes: 1000 by 600 at scale 0.5 gives 500 by 300.
void TSideView::updateGridGeometry()
{
    if (mSide && mEditor)
        mEditor->SetGridArea(Page(), QSizeF(mSide->CanvasSize()) * mScale);
}

void TSideView::setGridOptions(const TGridOptions &options)
{
    // Kept even when there is no side or editor to apply it to. The count is limited to 1 to 50,
    // so 0 becomes 1 and 80 becomes 50.
    mGrid = options;
    mGrid.count = std::clamp(mGrid.count, 1, 50);
    if (!mSide || !mEditor)
        return;
    // With nothing shown and no magnet the grid has nothing to do: the side carries no grid layer.
    if (!mGrid.showHorizontal && !mGrid.showVertical && !mGrid.snapHorizontal && !mGrid.snapVertical) {
        RemoveGrid();
        return;
    }
    mEditor->ShowGrid(Page(), mGrid.count, mGrid.showVertical, mGrid.showHorizontal,
                      QSizeF(mSide->CanvasSize()) * mScale);
    viewport()->update();
}

void TSideView::RemoveGrid()
{
    if (mSide && mEditor)
        mEditor->RemoveGrid(Page());
    viewport()->update();
}

} // namespace vellumo
