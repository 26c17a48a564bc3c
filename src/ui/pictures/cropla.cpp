// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/cropla.h"

#include "common/windowcaptions.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vellumo {

// Draws a picture under a movable crop frame and turns that frame into a pixel rectangle. The
// frame is kept in picture pixels; mScale and Origin() convert it to view pixels for painting and
// hit testing, and convert mouse positions back. A press stores the grabbed edges, the start point
// and the frame, and a move builds a new frame from these through DraggedFrame, RBResizing and
// setFrame. The dialog sets the picture first, then the frame, and CropRect reads the result from
// the view.
QImage Bridge(const QImage &bitmap, int amount)
{
    // In non-premultiplied ARGB32 each pixel is one QRgb with independent colour channels, which
    // the loop relies on. The first scanLine call detaches any data shared with the caller's
    // image, so that image stays untouched.
    QImage result = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (amount == 0 || result.isNull())
        return result;
    // The change grows with the channel: for amount 200, 50 gains 39 and becomes 89, while 200
    // gains 156 and the clamp cuts 356 to 255.
    auto channel = [amount](int c) { return std::clamp(c + (amount * c) / 255, 0, 255); };
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), qAlpha(p));
        }
    }
    return result;
}

// TCropView ---------------------------------------------------------------------------------------------

namespace {

// How near to an edge (view pixels) a press grabs it.
constexpr double kGrip = 6;

} // namespace

TCropView::TCropView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Cropos"));
    setMouseTracking(true);
    setMinimumSize(200, 150);
}

void TCropView::setPicture(const QImage &picture, int insideAmount)
{
    // Shown darkened (255 becomes 125); the frame's inside brightened again (125 becomes 223 for 200).
    mDark = Bridge(picture, -130);
    mBright = Bridge(mDark, insideAmount);
    // Needs the new mDark, whose size sets the scale.
    FitScale();
    update();
}

// Stores the frame as given, without clamping; callers pass it through RBResizing first.
void TCropView::setFrame(const QRectF &frame)
{
    mFrame = frame;
    update();
}

QPointF TCropView::Origin() const
{
    return {(width() - mDark.width() * mScale) / 2, (height() - mDark.height() * mScale) / 2};
}

// Fits the tighter side, then divides by 1.1 to leave a margin around the picture. A 1000 x 500
// picture in a 600 x 400 view has ratio 2 against 1.5, so width decides: 0.6 / 1.1 is about 0.545,
// which leaves about 27 pixels free left and right. Without a picture or a visible area the old
// scale stays, which avoids a division by zero.
void TCropView::FitScale()
{
    if (mDark.isNull() || width() <= 0 || height() <= 0)
        return;
    const double picture = double(mDark.width()) / mDark.height();
    const double view = double(width()) / height();
    mScale = picture >= view ? double(width()) / mDark.width() : double(height()) / mDark.height();
    mScale /= 1.1;
}

// With left 10 and right 50, a delta of 100 on the left edge gives min(110, 49) = 49, so the frame
// cannot turn inside out.
QRectF TCropView::DraggedFrame(QRectF r, int edges, QPointF d)
{
    if (edges == EdgeMove) {
        r.translate(d);
        return r;
    }
    // An edge stops one pixel before the opposite one.
    if (edges & EdgeLeft)
        r.setLeft(std::min(r.left() + d.x(), r.right() - 1));
    if (edges & EdgeRight)
        r.setRight(std::max(r.right() + d.x(), r.left() + 1));
    if (edges & EdgeTop)
        r.setTop(std::min(r.top() + d.y(), r.bottom() - 1));
    if (edges & EdgeBottom)
        r.setBottom(std::max(r.bottom() + d.y(), r.top() + 1));
    return r;
}

QRectF TCropView::RBResizing(QRectF r, QSizeF picture, bool moving)
{
    // Taken before any edge changes, because setLeft and setTop alter the width and height that a
    // moved frame must keep.
    const double w = r.width();
    const double h = r.height();
    const double W = picture.width();
    const double H = picture.height();
    // A moved 64-wide frame at -5 becomes 0 to 64; a resized one only loses the part outside, so
    // -5 to 59 becomes 0 to 59.
    if (r.left() <= 0) {
        r.setLeft(0);
        if (moving)
            r.setRight(w);
    }
    if (r.top() <= 0) {
        r.setTop(0);
        if (moving)
            r.setBottom(h);
    }
    if (r.right() >= W) {
        r.setRight(W);
        if (moving)
            r.setLeft(W - w);
    }
    if (r.bottom() > H) {
        r.setBottom(H);
        if (moving)
            r.setTop(H - h);
    }
    const double left = std::round(r.left());
    const double top = std::round(r.top());
    const double right = std::round(r.right());
    const double bottom = std::round(r.bottom());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Left wins over right, and top over bottom, where a frame is so small that both are within reach.
// For a frame from 100 to 200 both ways, (104, 150) gives EdgeLeft, (97, 203) gives EdgeLeft |
// EdgeBottom, and (93, 150) gives EdgeNone.
int TCropView::GrabbedEdges(QRectF frame, QPointF p)
{
    const QRectF f = frame.normalized();
    if (!f.adjusted(-kGrip, -kGrip, kGrip, kGrip).contains(p))
        return EdgeNone;
    int edges = EdgeNone;
    if (std::abs(p.x() - f.left()) <= kGrip)
        edges |= EdgeLeft;
    else if (std::abs(p.x() - f.right()) <= kGrip)
        edges |= EdgeRight;
    if (std::abs(p.y() - f.top()) <= kGrip)
        edges |= EdgeTop;
    else if (std::abs(p.y() - f.bottom()) <= kGrip)
        edges |= EdgeBottom;
    return edges == EdgeNone ? int(EdgeMove) : edges;
}

// The frame is converted to view pixels first, so the grip distance stays the same on screen at
// any scale.
int TCropView::EdgesAt(QPointF p) const
{
    return GrabbedEdges(QRectF(ToView(mFrame.topLeft()), ToView(mFrame.bottomRight())), p);
}

void TCropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (mDark.isNull())
        return;
    const QRectF target(Origin(), QSizeF(mDark.size()) * mScale);
    // Pixels stay square blocks when magnified.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, mDark);
    const QRectF frame(ToView(mFrame.topLeft()), ToView(mFrame.bottomRight()));
    // The source rectangle is in picture pixels and the target in view pixels; both come from
    // mFrame, so the bright part lines up with the dark picture beneath.
    painter.drawImage(frame, mBright, mFrame);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // The grips of the corners and the middles of the edges.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    const QPointF c = frame.center();
    for (QPointF p : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight(),
                      QPointF(c.x(), frame.top()), QPointF(c.x(), frame.bottom()), QPointF(frame.left(), c.y()),
                      QPointF(frame.right(), c.y())})
        painter.drawRect(QRectF(p - QPointF(3, 3), QSizeF(6, 6)));
}

void TCropView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the scale is stored; Origin() is worked out from the current size on each call.
    FitScale();
}

void TCropView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || mDark.isNull())
        return;
    mDrag = EdgesAt(event->position());
    mDragStart = (event->position() - Origin()) / mScale;
    mDragFrame = mFrame;
}

void TCropView::mouseMoveEvent(QMouseEvent *event)
{
    if (mDrag == EdgeNone || !(event->buttons() & Qt::LeftButton)) {
        const int edges = EdgesAt(event->position());
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (edges == EdgeMove)
            shape = Qt::SizeAllCursor;
        else if (edges == (EdgeLeft | EdgeTop) || edges == (EdgeRight | EdgeBottom))
            shape = Qt::SizeFDiagCursor;
        else if (edges == (EdgeRight | EdgeTop) || edges == (EdgeLeft | EdgeBottom))
            shape = Qt::SizeBDiagCursor;
        else if (edges & (EdgeLeft | EdgeRight))
            shape = Qt::SizeHorCursor;
        else if (edges & (EdgeTop | EdgeBottom))
            shape = Qt::SizeVerCursor;
        setCursor(shape);
        return;
    }
    // The offset is the total since the press and is applied to mDragFrame, so rounding and
    // clamping do not add up over many moves. At scale 0.5, 20 view pixels are 40 picture pixels.
    const QPointF d = (event->position() - Origin()) / mScale - mDragStart;
    setFrame(RBResizing(DraggedFrame(mDragFrame, mDrag, d), QSizeF(mDark.size()), mDrag == EdgeMove));
}

void TCropView::mouseReleaseEvent(QMouseEvent *)
{
    mDrag = EdgeNone;
}

// TCropLa -----------------------------------------------------------------------------------------------

TCropLa::TCropLa(const QImage &source, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CropLa"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    mView = new TCropView(this);
    layout->addWidget(mView, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("Button2"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("Button1"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(720, 540);

    mView->setPicture(source);
    // The frame starts in the middle of the picture, no larger than it.
    const QSizeF picture(source.size());
    // A 101-wide picture gives 18.5 to 82.5, which RBResizing rounds to 19 to 83; a 40-wide one
    // gives -12 to 52, cut to 0 to 40.
    QRectF frame(QPointF(picture.width() / 2 - kStartFrame / 2.0, picture.height() / 2 - kStartFrame / 2.0),
                 QSizeF(kStartFrame, kStartFrame));
    frame = frame.intersected(QRectF(QPointF(0, 0), picture));
    mView->setFrame(TCropView::RBResizing(frame, picture, false));
    ApplyWindowCaptions(this);
}

QRect TCropLa::CropRect() const
{
    const QSize picture = mView->PictureSize();
    const QRectF f = mView->Frame().normalized();
    const int left = int(std::lround(std::max(0.0, f.left())));
    const int top = int(std::lround(std::max(0.0, f.top())));
    const int right = int(std::lround(std::min<double>(picture.width(), f.right())));
    const int bottom = int(std::lround(std::min<double>(picture.height(), f.bottom())));
    // QRect counts its last pixel as inside, hence the minus one: edges 10 and 74 give pixels 10
    // to 73, a width of 64.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace vellumo
