// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/selectiontransform.h"

#include "card/bitmaplayer.h"
#include "card/units.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vellumo {
namespace Selection {

namespace {

std::optional<double> NearestLine(double edge, const QList<double> &lines)
{
    for (double line : lines) {
        if (std::abs(line - edge) < kSnapDistance)
            return line;
    }
    return std::nullopt;
}

bool TakesLeft(TDragPart part)
{
    return part == TDragPart::Left || part == TDragPart::TopLeft || part == TDragPart::BottomLeft;
}
bool TakesRight(TDragPart part)
{
    return part == TDragPart::Right || part == TDragPart::TopRight || part == TDragPart::BottomRight;
}
bool TakesTop(TDragPart part)
{
    return part == TDragPart::Top || part == TDragPart::TopLeft || part == TDragPart::TopRight;
}
bool TakesBottom(TDragPart part)
{
    return part == TDragPart::Bottom || part == TDragPart::BottomLeft || part == TDragPart::BottomRight;
}

} // namespace

QRectF SnapToGrid(const QRectF &screenRect, const TGridSnap &snap)
{
    QRectF r = screenRect;
    if (snap.snapVertical) {
        const double edge = snap.snapRight ? r.right() : r.left();
        if (auto line = NearestLine(edge, snap.verticalLines))
            r.moveLeft(snap.snapRight ? *line - r.width() : *line);
    }
    if (snap.snapHorizontal) {
        const double edge = snap.snapBottom ? r.bottom() : r.top();
        if (auto line = NearestLine(edge, snap.horizontalLines))
            r.moveTop(snap.snapBottom ? *line - r.height() : *line);
    }
    return r;
}

QRectF ResizeAboutCentre(const QRectF &oldLocation, const QRectF &proposed, TDragPart part)
{
    // Both half sizes start from the old frame, so an axis the handle does not drag keeps its
    // length. With an old frame from 0 to 100 and the right handle at 120, halfW becomes 70 and
    // the result runs from -20 to 120.
    const QPointF c = oldLocation.center();
    double halfW = oldLocation.width() / 2;
    double halfH = oldLocation.height() / 2;
    if (TakesLeft(part))
        halfW = c.x() - proposed.left();
    else if (TakesRight(part))
        halfW = proposed.right() - c.x();
    if (TakesTop(part))
        halfH = c.y() - proposed.top();
    else if (TakesBottom(part))
        halfH = proposed.bottom() - c.y();
    // A handle dragged past the centre gives a negative half size; without this floor the
    // rectangle would turn inside out.
    halfW = std::max(halfW, 2.0);
    halfH = std::max(halfH, 2.0);
    return QRectF(QPointF(c.x() - halfW, c.y() - halfH), QPointF(c.x() + halfW, c.y() + halfH));
}

QRectF KeepPictureAspect(const QRectF &location, TDragPart part, double ratio)
{
    // Written as a negation so that NaN is refused along with zero and negative ratios, before the
    // division below.
    if (!(ratio > 0))
        return location;
    QRectF r = location;
    // Left and top stay where they are and the right or bottom edge moves, even when the left or a
    // corner handle is dragged. Ratio 2 and width 100 give height 50.
    if (part == TDragPart::Top || part == TDragPart::Bottom)
        r.setRight(r.left() + Units::RoundHalfEven(ratio * r.height()));
    else
        r.setBottom(r.top() + Units::RoundHalfEven(r.width() / ratio));
    return r;
}

double GridStep(QSizeF screenSize, int count)
{
    // GridLines takes a step of 0 as a request for the centre line alone.
    if (count <= 0)
        return 0;
    return std::max(screenSize.width(), screenSize.height()) / count;
}

QList<double> GridLines(double origin, double extent, double step, int count)
{
    QList<double> lines;
    const double centre = origin + extent / 2;
    lines.append(centre);
    if (!(step > 0))
        return lines;
    // Pairs are added from the centre outwards, which is also the order NearestLine searches. With
    // origin 0, extent 100, step 20 and count 6 the lines are 50, 70, 30, 90, 10; the third pair
    // would start at 110, so both its lines are dropped.
    for (int i = 1; i <= count / 2; ++i) {
        const double far = centre + i * step;
        if (far >= origin + extent)
            break;
        lines.append(far);
        lines.append(centre - i * step);
    }
    return lines;
}

std::optional<int> TextSizeAfterStretch(double size, double f)
{
    if (f == 0 || (f <= 1.02 && f >= 0.98))
        return std::nullopt;
    // The cap works on the rounded size: 300 stretched by 1.5 would be 450 and becomes 400.
    return std::min(Units::RoundHalfEven(size * f), kMaxTextSize);
}

bool FixedReleased(QPointF start, QPointF current)
{
    return std::abs(current.x() - start.x()) > kFixedRelease;
}

QRectF PlaceFixed(const QRectF &location, int canvasWidth, int safeMarginPixels, TTextAlign position)
{
    QRectF r = location;
    switch (position) {
    case taCenter:
        r.moveLeft((canvasWidth - r.width()) / 2);
        break;
    case taLeft:
        r.moveLeft(safeMarginPixels);
        break;
    case taRight:
        r.moveRight(canvasWidth - safeMarginPixels);
        break;
    case taNone:
        break;
    }
    return r;
}

QRectF AlighRect(const QRectF &location, QSize canvas, int safeMarginPixels, int vertical, int horizontal)
{
    QRectF r = location;
    switch (vertical) {
    case 0:
        r.moveTop((canvas.height() - r.height()) / 2);
        break;
    case 1:
        r.moveTop(safeMarginPixels);
        break;
    case 2:
        r.moveBottom(canvas.height() - safeMarginPixels);
        break;
    default:
        break;
    }
    switch (horizontal) {
    case 0:
        r.moveLeft((canvas.width() - r.width()) / 2);
        break;
    case 1:
        r.moveLeft(safeMarginPixels);
        break;
    case 2:
        r.moveRight(canvas.width() - safeMarginPixels);
        break;
    default:
        break;
    }
    return r;
}

QRectF FitIntoCentre(QSizeF proportions, QSize canvas)
{
    const QRectF area(canvas.width() * 0.15, canvas.height() * 0.15, canvas.width() * 0.7,
                      canvas.height() * 0.7);
    // Without usable proportions there is nothing to scale, so the whole central area is returned.
    if (proportions.isEmpty())
        return area;
    const QSizeF fitted = proportions.scaled(area.size(), Qt::KeepAspectRatio);
    QRectF r{QPointF(0, 0), fitted};
    r.moveCenter(area.center());
    return r;
}

QRectF PicturePlacement(QSize picture, QSize canvas)
{
    // The height alone decides: on a 600 x 400 canvas a picture 1000 wide and 100 high passes the
    // limit of 280 and keeps its size.
    if (picture.height() <= canvas.height() * 0.7) {
        QRectF r{QPointF(0, 0), QSizeF(picture)};
        r.moveCenter(QPointF(canvas.width() / 2.0, canvas.height() / 2.0));
        return r;
    }
    return FitIntoCentre(QSizeF(picture), canvas);
}

} // namespace Selection

int GetFreeItemVal(const TLayerCollection &layers, int MinId, int MaxId)
{
    const int M = std::max(MinId, 0);
    // The list below would have no slots, and list.front() needs at least one.
    if (MaxId <= M)
        return MaxId + 1;
    // Slots start as MaxId, so the unused ones sort to the end and serve as the upper bound of the
    // last gap. Tags beyond the number of slots are not collected.
    std::vector<int> list(static_cast<size_t>(MaxId - M), MaxId);
    size_t filled = 0;
    for (const auto &layer : layers) {
        if (filled >= list.size())
            break;
        const int id = layer->Tag();
        if (id >= M && id <= MaxId)
            list[filled++] = id;
    }
    // With MinId 0, MaxId 10 and tags 1, 2 and 5, the sorted list is 1, 2, 5, 10, 10 and so on;
    // the first gap follows 2, so 3 is returned. Duplicate tags differ by 0 and are passed over.
    std::sort(list.begin(), list.end());
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const int a = list[i], b = list[i + 1];
        if (b - a > 1 && a + 1 >= MinId)
            return a + 1;
    }
    // A first entry equal to MaxId means that no lower tag was found, so numbering starts at MinId
    // + 1. Otherwise the ids run on without a gap up to MaxId.
    return list.front() == MaxId ? MinId + 1 : MaxId + 1;
}

} // namespace vellumo
