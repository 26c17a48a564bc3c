// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>
#include <QRectF>
#include <QWidget>

class QPushButton;

namespace vellumo {

// Each of red, green and blue c becomes c + (amount * c) / 255, truncated toward zero and kept within
// 0..255; alpha is kept. Nothing changes when amount is 0.
QImage Bridge(const QImage &bitmap, int amount);

// The picture of the crop window with its frame. The picture is shown darkened, the part inside the frame
// at nearly its own brightness; the frame is moved by dragging its inside and resized by its edges and
// corners, and stops at the picture's edges.
class TCropView : public QWidget
{
    Q_OBJECT

public:
    explicit TCropView(QWidget *parent = nullptr);

    // The picture is shown darkened with Bridge(-130); the inside of the frame is that dark picture
    // brightened again with Bridge(insideAmount).
    void setPicture(const QImage &picture, int insideAmount = 200);
    QSize PictureSize() const { return mDark.size(); }

    // The frame in picture pixels.
    QRectF Frame() const { return mFrame; }
    void setFrame(const QRectF &frame);

    // The scale from picture to view pixels and where the picture's top-left corner is drawn.
    double Scale() const { return mScale; }
    QPointF Origin() const;
    QPointF ToView(QPointF picturePoint) const { return Origin() + picturePoint * mScale; }

    // The frame a drag proposes, kept on the picture: an edge beyond the picture stops at it, a moved
    // frame keeps its size; then every edge is rounded to a whole pixel.
    static QRectF RBResizing(QRectF proposed, QSizeF picture, bool moving);

    // What a drag grabbed of a frame: some of its edges, or the whole frame.
    enum Edge
    {
        EdgeNone = 0,
        EdgeLeft = 1,
        EdgeTop = 2,
        EdgeRight = 4,
        EdgeBottom = 8,
        EdgeMove = 16,
    };
    // The frame a drag by delta proposes: moved as a whole for EdgeMove, else the grabbed edges moved,
    // each stopping one pixel before the opposite one. RBResizing then keeps it on the picture.
    static QRectF DraggedFrame(QRectF frame, int edges, QPointF delta);
    // The edges of a frame shown at |frame| (view pixels) that a press at |p| grabs within 6 pixels:
    // EdgeMove inside away from the edges, EdgeNone outside.
    static int GrabbedEdges(QRectF frame, QPointF p);

    QSize sizeHint() const override { return {640, 440}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void FitScale();
    int EdgesAt(QPointF viewPoint) const;

    QImage mDark;   // the picture darkened
    QImage mBright; // the dark picture brightened again, shown inside the frame
    QRectF mFrame;
    double mScale = 1;
    int mDrag = EdgeNone;
    QPointF mDragStart; // picture pixels
    QRectF mDragFrame;
};

// "Визуальная обрезка слоя": a picture's whole source with a frame choosing the part the layer shows.
class TCropLa : public QDialog
{
    Q_OBJECT

public:
    // `source` is the picture as loaded, whole.
    explicit TCropLa(const QImage &source, QWidget *parent = nullptr);

    TCropView *Cropos() const { return mView; }
    // The frame kept on the picture, every edge rounded to the nearest whole pixel.
    QRect CropRect() const;

    // The frame a new window starts with: 64 x 64 picture pixels.
    static constexpr int kStartFrame = 64;

private:
    TCropView *mView;
};

} // namespace vellumo
