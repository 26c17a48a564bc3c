// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/shapeslayer.h"

#include "base/largeimage.h"
#include "card/pagebc.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellumo {

namespace {

// Step between the points of ellipses and rounded corners: 3.6 degrees, as the shapes have always used it.
constexpr qreal kArcStep = 0.06283186;

// Snaps to the nearest multiple of 1/65536: 0.1 becomes 6554/65536. Rebuild applies it to the
// points and arrows before the outline is derived from them.
qreal fixedRound(qreal v)
{
    return std::round(v * 65536.0) / 65536.0;
}

QPointF fixedRound(const QPointF &p)
{
    return {fixedRound(p.x()), fixedRound(p.y())};
}

QPolygonF fixedRound(const QPolygonF &polygon)
{
    QPolygonF out;
    out.reserve(polygon.size());
    for (const QPointF &p : polygon)
        out << fixedRound(p);
    return out;
}

// The alpha stored in a colour is ignored when drawing; the layer's translucency is kept apart, in
// the master alpha that setOpacity sets.
TColor32 opaque(TColor32 c)
{
    return SetAlpha(c, 255);
}

QColor toColor(TColor32 c)
{
    return QColor::fromRgba(opaque(c));
}

qreal length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

// Clips the segment a-b to the rectangle (0, 0)-(w, h) (Liang-Barsky); false when nothing is left.
bool clipSegment(QPointF &a, QPointF &b, qreal w, qreal h)
{
    const qreal dx = b.x() - a.x();
    const qreal dy = b.y() - a.y();
    qreal t0 = 0;
    qreal t1 = 1;
    // Index 0 to 3 stands for the left, right, top and bottom side. A point at parameter t is
    // inside a side while p * t <= q.
    const qreal p[4] = {-dx, dx, -dy, dy};
    const qreal q[4] = {a.x(), w - a.x(), a.y(), h - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside or not limited by
        // it, and dividing by p would fail.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const qreal t = q[i] / p[i];
        // A negative p means the segment enters through this side, which raises t0; a positive one
        // means it leaves, which lowers t1. For (-10, 25) to (110, 25) in a width of 100, t0
        // becomes 1/12 and t1 11/12, so x runs from 0 to 100.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    // Both ends are computed from the old a, which the next line overwrites.
    const QPointF start = a;
    a = start + QPointF(dx, dy) * t0;
    b = start + QPointF(dx, dy) * t1;
    return true;
}

QPainterPath closedPath(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    // Closing the subpath makes a stroker join the last edge to the first instead of putting caps
    // there.
    path.closeSubpath();
    return path;
}

// The closed polygon shrunk by d: its edge moved d pixels inwards. Empty when nothing is left.
QList<QPolygonF> inset(const QPolygonF &polygon, qreal d)
{
    // A stroke of width 2d centred on the edge reaches d pixels inwards, so subtracting it leaves
    // what lies deeper than d. A square of 100 inset by 10 leaves the square from 10 to 90.
    const QPainterPath shape = closedPath(polygon);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * d);
    stroker.setJoinStyle(Qt::MiterJoin);
    const QPainterPath rest = shape.subtracted(stroker.createStroke(shape)).simplified();
    return rest.toFillPolygons();
}

// The band around an open polyline, half-width d on each side, flat ends.
QPainterPath band(const QPolygonF &line, qreal d)
{
    QPainterPath path;
    path.addPolygon(line);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * d);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(path).simplified();
}

} // namespace

TShapesLayer::TShapesLayer()
{
    setResampler(TResampler::Draft);
}

TShapesLayer::~TShapesLayer() = default;

void TShapesLayer::setLocation(const QRectF &location)
{
    TBitmapLayer::setLocation(location);
    // Sizes below one pixel, negative sizes and NaN fail this test; the location is stored but the
    // old bitmap stays.
    if (!(location.width() >= 1 && location.height() >= 1))
        return;
    QSize size(static_cast<int>(std::ceil(location.width())), static_cast<int>(std::ceil(location.height())));
    const qreal scale = BudgetScale(size);
    // At least 2 pixels a side keep GeometryWidth() and GeometryHeight() above 0. Truncating
    // instead of rounding up keeps the size within the allowance, apart from that minimum.
    if (scale < 1)
        size = QSize(std::max(2, static_cast<int>(size.width() * scale)),
                     std::max(2, static_cast<int>(size.height() * scale)));
    // A plain move ends here without a redraw. The scale is compared too because outline width,
    // dash length, arrow size and corner radius are multiplied by it, so a new scale changes the
    // drawing even at the same bitmap size.
    if (size == Bitmap().size() && scale == mBitmapScale)
        return;
    mBitmapScale = scale;
    // The scale and the new bitmap must be in place before PropertyChanged(), because Rebuild
    // takes its geometry from the bitmap size and paints into it.
    Bitmap() = NewImage(size, QImage::Format_ARGB32_Premultiplied);
    if (Bitmap().isNull())
        return;
    PropertyChanged();
}

// A generated setter ignores an equal value, which saves a rebuild; a new one goes through
// PropertyChanged() and so takes part in BeginUpdate/EndUpdate batches.
#define VELLUMO_SHAPE_SETTER(Name, Type, member)                                                             \
    void TShapesLayer::set##Name(Type value)                                                                 \
    {                                                                                                        \
        if (member == value)                                                                                 \
            return;                                                                                          \
        member = value;                                                                                      \
        PropertyChanged();                                                                                   \
    }

VELLUMO_SHAPE_SETTER(FillType, TFillType, mFillType)
VELLUMO_SHAPE_SETTER(FillColor, TColor32, mFillColor)
VELLUMO_SHAPE_SETTER(GradientColor1, TColor32, mGradientColor1)
VELLUMO_SHAPE_SETTER(GradientColor2, TColor32, mGradientColor2)
VELLUMO_SHAPE_SETTER(GradientType, TGradientType, mGradientType)
VELLUMO_SHAPE_SETTER(Outline, bool, mOutline)
VELLUMO_SHAPE_SETTER(OutlineType, TOutlineType, mOutlineType)
VELLUMO_SHAPE_SETTER(OutlineColor, TColor32, mOutlineColor)
VELLUMO_SHAPE_SETTER(DashLength, qreal, mDashLength)
VELLUMO_SHAPE_SETTER(Angle, qreal, mAngle)

#undef VELLUMO_SHAPE_SETTER

void TShapesLayer::setOutlineWidth(qreal value)
{
    // A stored file may hold a negative width (or garbage); it draws the same as none at all. NaN fails
    // the comparison and becomes 0 too.
    if (!(value > 0))
        value = 0;
    // Compared after the correction above, so setting -5 on a width of 0 counts as no change.
    if (mOutlineWidth == value)
        return;
    mOutlineWidth = value;
    PropertyChanged();
}

void TShapesLayer::setOpacity(int value)
{
    // No rebuild is needed: Render paints in opaque colours and does not use the master alpha.
    if (value == MasterAlpha())
        return;
    setMasterAlpha(value);
}

void TShapesLayer::PropertyChanged()
{
    // Inside an update block the change is just noted; EndUpdate does the work once for all of
    // them.
    if (mUpdating > 0) {
        mRebuildPending = true;
        return;
    }
    Rebuild();
    Changed();
}

void TShapesLayer::BeginUpdate()
{
    // Blocks may be nested, so this is a counter; each call needs its own EndUpdate, or later
    // changes stay pending.
    ++mUpdating;
}

void TShapesLayer::EndUpdate()
{
    // The order of the tests matters: a call without an open block stops before the decrement, so
    // the counter cannot go negative. With two nested blocks and three changed properties, the
    // inner call returns at the second test and the outer one rebuilds once.
    if (mUpdating == 0 || --mUpdating > 0 || !mRebuildPending)
        return;
    // Cleared first, so that a change noted while Changed() runs is not wiped out afterwards.
    mRebuildPending = false;
    Rebuild();
    Changed();
}

qreal TShapesLayer::BudgetScale(QSize size) const
{
    // The bitmaps of all shapes of a side hold at most this many canvases of pixels, and each shape at least
    // a share of that; a file cannot make a side's shapes cost more (a shape may reach a card's size beyond
    // each edge, nine canvases, and a side holds thirty shapes).
    constexpr qint64 kSideShapeCanvases = 12;
    constexpr qint64 kSideShapeShare = 32;
    // A layer that is not on a page, or whose page has no canvas size, has no budget to share and
    // is drawn at full size.
    const TPageBC *side = Collection() ? qobject_cast<const TPageBC *>(Collection()->parent()) : nullptr;
    if (!side || side->CanvasSize().isEmpty())
        return 1;
    // On a 1000 x 500 canvas the budget is 6,000,000 pixels and the guaranteed share 187,500. The
    // constant is 64-bit, so the whole product is computed in 64 bits.
    const qint64 budget = kSideShapeCanvases * side->CanvasSize().width() * side->CanvasSize().height();
    qint64 used = 0;
    for (const auto &layer : side->Layers()) {
        // This layer's own bitmap is left out because the new one replaces it. The other shapes
        // are counted as they are now and are not resized, so the result depends on the order in
        // which shapes get their sizes.
        if (layer.get() != this && dynamic_cast<const TShapesLayer *>(layer.get()))
            used += qint64(layer->Bitmap().width()) * layer->Bitmap().height();
    }
    const qint64 allowed = std::max(budget - used, budget / kSideShapeShare);
    const qint64 pixels = qint64(size.width()) * size.height();
    // The square root spreads the reduction over both sides: 1500 x 500 is 750,000 pixels, and
    // with 187,500 allowed the scale is 0.5, giving 750 x 250.
    return pixels <= allowed ? 1.0 : std::sqrt(double(allowed) / double(pixels));
}

qreal TShapesLayer::GeometryWidth() const
{
    // Geometry runs from the centre of the first pixel to the centre of the last, so a bitmap 101
    // pixels wide has x from 0 to 100. Render adds the half pixel back.
    return Bitmap().width() - 1;
}

qreal TShapesLayer::GeometryHeight() const
{
    return Bitmap().height() - 1;
}

void TShapesLayer::Rebuild()
{
    // Old results are cleared first because BuildGeometry and BuildOutline may return without
    // setting anything, and arrows and contours are appended. The steps then depend on each other:
    // the outline is derived from the rounded points, and Render reads points, arrows and outline.
    mPoints.clear();
    mArrows.clear();
    mOutlineGeometry = {};
    if (Bitmap().isNull())
        return;
    BuildGeometry();
    mPoints = fixedRound(mPoints);
    for (QPolygonF &arrow : mArrows)
        arrow = fixedRound(arrow);
    BuildOutline();
    Render();
}

QPolygonF TShapesLayer::Rotated(const QPolygonF &polygon) const
{
    if (polygon.isEmpty())
        return polygon;
    const qreal w = GeometryWidth();
    const qreal h = GeometryHeight();
    // The polygon is turned about the centre of its own bounds, then scaled and centred to fit the
    // bitmap, even at angle 0. A 100 x 50 rectangle turned by 90 degrees is 50 x 100, so the scale
    // is min(100/50, 50/100) = 0.5 and it ends as 25 x 50 in the middle.
    const QPointF centre = polygon.boundingRect().center();
    const qreal a = mAngle * std::numbers::pi / 180;
    const qreal c = std::cos(a);
    const qreal s = std::sin(a);
    QPolygonF turned;
    turned.reserve(polygon.size());
    // y grows downwards, so this turns clockwise on screen for a positive angle.
    for (const QPointF &p : polygon) {
        const QPointF d = p - centre;
        turned << centre + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
    }
    const QRectF box = turned.boundingRect();
    qreal scale = 1;
    // A box flat in one direction is scaled by the other alone, which avoids a division by zero.
    if (box.width() > 0 && box.height() > 0)
        scale = std::min(w / box.width(), h / box.height());
    else if (box.width() > 0)
        scale = w / box.width();
    else if (box.height() > 0)
        scale = h / box.height();
    const QPointF boxCentre = box.center();
    const QPointF target(w / 2, h / 2);
    for (QPointF &p : turned)
        p = target + (p - boxCentre) * scale;
    return turned;
}

QList<QPolygonF> TShapesLayer::DashPath(const QPolygonF &path, bool closed, qreal dashLength)
{
    QList<QPolygonF> dashes;
    if (path.size() < 2)
        return dashes;
    QPolygonF points = path;
    // Repeating the first point makes the loop below walk the closing edge as well.
    if (closed && points.first() != points.last())
        points << points.first();
    // Zero, negative or NaN lengths give one unbroken dash. With a length of 0 the loop below
    // would add 0 each time and not end.
    if (!(dashLength > 0)) {
        dashes << points;
        return dashes;
    }
    const qreal half = dashLength / 2;
    bool on = true;
    qreal remaining = half;
    QPolygonF dash{points.first()};
    auto append = [](QPolygonF &poly, const QPointF &p) {
        if (poly.isEmpty() || poly.last() != p)
            poly << p;
    };
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1];
        const qreal len = length(b - a);
        if (len <= 0)
            continue;
        qreal pos = 0;
        // What is left of a dash or gap is carried over to the next segment, so the pattern runs
        // on round corners. A dash that ends exactly on a corner is closed in the next segment,
        // where append drops the repeated point.
        while (len - pos > remaining) {
            pos += remaining;
            const QPointF q = fixedRound(a + (b - a) * (pos / len));
            if (on) {
                append(dash, q);
                if (dash.size() >= 2)
                    dashes << dash;
                dash.clear();
            } else {
                dash = QPolygonF{q};
            }
            on = !on;
            remaining = half;
        }
        remaining -= len - pos;
        if (on)
            append(dash, b);
    }
    // The last dash may be shorter. On a closed path it is not merged with the one that starts at
    // the first point.
    if (on && dash.size() >= 2)
        dashes << dash;
    return dashes;
}

QPolygonF TShapesLayer::ThickenOneSide(const QPolygonF &dash, qreal w)
{
    QPolygonF points;
    // Repeated points would give segments of length 0, and the normals below are divided by that
    // length.
    for (const QPointF &p : dash)
        if (points.isEmpty() || points.last() != p)
            points << p;
    if (points.size() < 2)
        return points;
    const int n = static_cast<int>(points.size());
    QList<QPointF> normals; // normals[i] belongs to the segment points[i] -> points[i + 1]
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF d = points[i + 1] - points[i];
        // This normal points into the shape for points that run down the left side and then right
        // along the bottom, as the oval and rectangle supply them. Reversing their order would put
        // the dashes outside the shape.
        normals << QPointF(d.y(), -d.x()) / length(d);
    }
    // The polygon follows the dash forwards and comes back along its offset copy. With w = 2, the
    // dash (0, 0) to (0, 10) gives (0, 0), (0, 10), (2, 10), (2, 0).
    QPolygonF bandPolygon = points;
    for (int i = n - 1; i >= 0; --i) {
        const QPointF p = points[i];
        if (i == n - 1) {
            bandPolygon << p + w * normals[n - 2];
        } else if (i == 0) {
            bandPolygon << p + w * normals[0];
        } else {
            const QPointF n1 = normals[i - 1];
            const QPointF n2 = normals[i];
            const QPointF sum = n1 + n2;
            const qreal dot = QPointF::dotProduct(n1, sum);
            // Dividing by dot puts the corner point at distance w from both segments: normals (1,
            // 0) and (0, -1) give the offset (w, -w). Where the path nearly turns back on itself
            // dot approaches 0 and the point would fly far off, so two plain offsets are used.
            if (dot > 0.01) {
                bandPolygon << p + w * sum / dot;
            } else {
                // Walking backwards, the outgoing side comes first.
                bandPolygon << p + w * n2 << p + w * n1;
            }
        }
    }
    return bandPolygon;
}

void TShapesLayer::BuildOutline()
{
    // A width of 0 draws nothing: Qt's pens and strokers would turn it into a 1-pixel line.
    if (!mOutline || !(mOutlineWidth > 0) || mPoints.size() < 2)
        return;
    const bool closed = IsClosed();
    // The width is set in canvas pixels; a bitmap reduced by BudgetScale needs it reduced alike.
    const qreal w = mOutlineWidth * mBitmapScale;
    TShapeOutline &o = mOutlineGeometry;
    o.Closed = closed;
    auto addContours = [&o](const QList<QPolygonF> &contours) {
        for (const QPolygonF &c : contours) {
            o.Contours << c;
        }
    };
    switch (mOutlineType) {
    case otSolid:
        if (w == 1) {
            o.kind = TShapeOutline::Hairlines;
            o.Contours << mPoints;
        } else if (closed) {
            o.kind = TShapeOutline::FilledEvenOdd;
            // Under the even-odd rule the inset contour cuts a hole, leaving a ring w wide inside
            // the shape's edge. When w is so large that the inset is empty, the whole shape is
            // filled.
            o.Contours << mPoints;
            addContours(inset(mPoints, w));
        } else {
            o.kind = TShapeOutline::FilledNonZero;
            // An open line has no inside, so its width is split evenly between the two sides.
            addContours(band(mPoints, w / 2).toFillPolygons());
        }
        break;
    case otDouble:
        // Two one-pixel lines whose centres lie 2 pixels apart. For an open line they are the edge
        // of a band, itself a closed contour, hence Closed is true in both cases.
        if (w == 3) {
            o.kind = TShapeOutline::Hairlines;
            o.Closed = true;
            if (closed) {
                o.Contours << mPoints;
                addContours(inset(mPoints, 2));
            } else {
                addContours(band(mPoints, 1).toFillPolygons());
            }
        } else if (closed) {
            o.kind = TShapeOutline::FilledEvenOdd;
            // Four nested contours under the even-odd rule paint every second strip: with w = 9,
            // depths 0 to 3 and 6 to 9 are filled and 3 to 6 stays clear.
            o.Contours << mPoints;
            addContours(inset(mPoints, w / 3));
            addContours(inset(mPoints, 2 * w / 3));
            addContours(inset(mPoints, w));
        } else {
            // Two strokes of width w/3 whose centres are w/3 from the line: the outline of the w/3 band,
            // itself thickened by w/6 on both sides.
            o.kind = TShapeOutline::FilledNonZero;
            QPainterPathStroker stroker;
            stroker.setWidth(w / 3);
            stroker.setJoinStyle(Qt::MiterJoin);
            QPainterPath strokes;
            for (const QPolygonF &edge : band(mPoints, w / 3).toFillPolygons())
                strokes = strokes.united(stroker.createStroke(closedPath(edge)));
            addContours(strokes.simplified().toFillPolygons());
        }
        break;
    case otDashed: {
        const QList<QPolygonF> dashes = DashPath(mPoints, closed, mDashLength * mBitmapScale);
        if (w == 1) {
            o.kind = TShapeOutline::Hairlines;
            // A dash is an open polyline even on a closed shape; drawn as a polygon it would get
            // an extra line from its end back to its start.
            o.Closed = false;
            addContours(dashes);
        } else {
            o.kind = TShapeOutline::FilledNonZero;
            for (const QPolygonF &dash : dashes) {
                // On closed shapes the dashes grow inwards by the full width, like the solid ring;
                // on open lines they are centred.
                if (closed)
                    o.Contours << fixedRound(ThickenOneSide(dash, w));
                else
                    addContours(band(dash, w / 2).toFillPolygons());
            }
        }
        break;
    }
    }
}

void TShapesLayer::Render()
{
    QImage &bitmap = Bitmap();
    // The bitmap is reused when just a property changed, so the previous drawing must be wiped.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Geometry points are pixel centres.
    const QTransform toPixels = QTransform::fromTranslate(0.5, 0.5);
    painter.setTransform(toPixels);

    // The fill is painted first, so the outline, which lies inside the edge of a closed shape,
    // covers it.
    if (IsClosed() && mPoints.size() >= 3) {
        QPainterPath shape = closedPath(mPoints);
        shape.setFillRule(Qt::OddEvenFill);
        if (mFillType == ftGradient) {
            TGradientPolygonFiller filler;
            filler.MyType = mGradientType;
            filler.Color1 = opaque(mGradientColor1);
            filler.Color2 = opaque(mGradientColor2);
            // The gradient spans the bounds of the shape, not the bitmap, which can be larger when
            // the shape is turned.
            filler.setRect(mPoints.boundingRect());
            // Pattern pixel (i, j) is the colour of bitmap pixel (i, j); the brush is anchored at the
            // bitmap's corner, which is (-0.5, -0.5) in geometry coordinates.
            QBrush brush(filler.Pattern(bitmap.rect()));
            brush.setTransform(toPixels.inverted());
            painter.fillPath(shape, brush);
        } else {
            painter.fillPath(shape, toColor(mFillColor));
        }
    }

    // Arrowheads take the outline's colour but do not depend on the outline being switched on.
    if (!mArrows.isEmpty()) {
        QPainterPath arrows;
        arrows.setFillRule(Qt::OddEvenFill);
        for (const QPolygonF &arrow : mArrows)
            arrows.addPolygon(arrow);
        arrows.closeSubpath();
        painter.fillPath(arrows, toColor(mOutlineColor));
    }

    const TShapeOutline &o = mOutlineGeometry;
    switch (o.kind) {
    case TShapeOutline::None:
        break;
    case TShapeOutline::Hairlines: {
        QPen pen(toColor(mOutlineColor), 1);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const QPolygonF &c : o.Contours) {
            if (o.Closed)
                painter.drawPolygon(c);
            else
                painter.drawPolyline(c);
        }
        break;
    }
    case TShapeOutline::FilledEvenOdd:
    case TShapeOutline::FilledNonZero: {
        // All contours go into one path, since the fill rule can cut holes only between contours
        // of the same path.
        QPainterPath path;
        path.setFillRule(o.kind == TShapeOutline::FilledEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        for (const QPolygonF &c : o.Contours) {
            path.addPolygon(c);
            path.closeSubpath();
        }
        painter.fillPath(path, toColor(mOutlineColor));
        break;
    }
    }
}

void TShapesLine::setArrows(TArrows value)
{
    if (value == mArrowKinds)
        return;
    mArrowKinds = value;
    PropertyChanged();
}

void TShapesLine::setArrowSize(qreal value)
{
    if (value == mArrowSize)
        return;
    mArrowSize = value;
    PropertyChanged();
}

void TShapesLine::BuildGeometry()
{
    const qreal w = GeometryWidth();
    const qreal h = GeometryHeight();
    // Half the diagonal is long enough to reach the border at any angle; clipping then trims the
    // excess. With w = 100, h = 50 and angle 0, the ends at about -5.9 and 105.9 become 0 and 100.
    const qreal r = std::hypot(w / 2, h / 2);
    const qreal a = Angle() * std::numbers::pi / 180;
    QPointF start(w / 2 - r * std::cos(a), h / 2 - r * std::sin(a));
    QPointF end(w / 2 + r * std::cos(a), h / 2 + r * std::sin(a));
    if (!clipSegment(start, end, w, h))
        return;
    start = fixedRound(start);
    end = fixedRound(end);
    const qreal len = length(end - start);
    if (len > 0) {
        const qreal s = mArrowSize * BitmapScale();
        // tip: the line's end; u: the unit vector from it into the line. The line stops at the base.
        auto arrowAt = [&](const QPointF &tip, const QPointF &u) {
            const QPointF base = tip + s * u;
            // The base is s behind the tip and reaches s / 3 to each side: an arrow of size 12 is
            // 8 wide.
            const QPointF side = (s / 3) * QPointF(u.y(), -u.x());
            mArrows << QPolygonF{tip, base + side, base - side};
            return base;
        };
        // Direction and both tips are fixed before either end is pulled back. With length 100,
        // size 12 and both arrows, the line itself runs from 12 to 88.
        const QPointF along = (end - start) / len;
        const QPointF originalStart = start;
        const QPointF originalEnd = end;
        if (mArrowKinds & akOrigin)
            start = arrowAt(originalStart, along);
        if (mArrowKinds & akTail)
            end = arrowAt(originalEnd, -along);
    }
    mPoints = QPolygonF{start, end};
}

void TShapesOval::setCircle(bool value)
{
    if (value == mCircle)
        return;
    mCircle = value;
    PropertyChanged();
}

void TShapesOval::BuildGeometry()
{
    const qreal w = GeometryWidth();
    const qreal h = GeometryHeight();
    // A circle uses the smaller half size on both axes and is centred; turning it would change
    // nothing visible, so it skips Rotated.
    const qreal rx = mCircle ? std::min(w / 2, h / 2) : w / 2;
    const qreal ry = mCircle ? rx : h / 2;
    QPolygonF points;
    points.reserve(100);
    // From the bottom centre: bottom, right, top, left.
    for (int k = 0; k < 100; ++k) {
        const qreal t = k * kArcStep;
        points << QPointF(w / 2 + rx * std::sin(t), h / 2 + ry * std::cos(t));
    }
    mPoints = mCircle ? points : Rotated(points);
}

void TShapesRectangle::setRounded(bool value)
{
    if (value == mRounded)
        return;
    mRounded = value;
    PropertyChanged();
}

void TShapesRectangle::setRadius(qreal value)
{
    if (value == mRadius)
        return;
    mRadius = value;
    PropertyChanged();
}

void TShapesRectangle::BuildGeometry()
{
    const qreal w = GeometryWidth();
    const qreal h = GeometryHeight();
    if (!mRounded) {
        // Down the left side, along the bottom and up the right: ThickenOneSide needs this
        // direction to thicken dashes inwards.
        mPoints = Rotated(QPolygonF{{0, 0}, {0, h}, {w, h}, {w, 0}});
        return;
    }
    // Capped at half the shorter side so that opposite corners cannot overlap: radius 40 in a 100
    // x 50 area becomes 25. The left and right edges then have length 0, and edge adds no points
    // for them.
    const qreal r = std::min({mRadius * BitmapScale(), w / 2, h / 2});
    QPolygonF points;
    auto edge = [&points](const QPointF &from, const QPointF &to) {
        if (length(to - from) > 0)
            points << from << to;
    };
    // 24 points around the centre, starting one 3.6-degree step past startAngle, turning by -3.6 degrees
    // (towards the next edge; y grows downwards).
    auto arc = [&points, r](const QPointF &centre, qreal startAngle) {
        // The steps cover 3.6 to 86.4 degrees; the points at 0 and 90 degrees are the ends of the
        // neighbouring edges.
        for (int k = 1; k <= 24; ++k) {
            const qreal phi = startAngle - k * kArcStep;
            points << centre + QPointF(r * std::cos(phi), r * std::sin(phi));
        }
    };
    const qreal pi = std::numbers::pi;
    edge({0, r}, {0, h - r});
    arc({r, h - r}, pi);
    edge({r, h}, {w - r, h});
    arc({w - r, h - r}, pi / 2);
    edge({w, h - r}, {w, r});
    arc({w - r, r}, 0);
    edge({w - r, 0}, {r, 0});
    arc({r, r}, -pi / 2);
    mPoints = Rotated(points);
}

} // namespace vellumo
