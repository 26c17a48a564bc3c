// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/gridlayer.h"

#include "card/cardids.h"
#include "card/selectiontransform.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace vellumo {

// Paints the editing grid as thin dashed lines and reports the same line positions as lists. The
// setters store the count and the visibility and call Changed() only when a value differs. Nothing
// is cached: VerticalLines and HorizontalLines work from the current Location() on each call, and
// Paint draws what they return.
TldGridLayer::TldGridLayer()
{
    setTag(CardIds::kGrid);
    setMouseEvents(false);
    setScaled(false);
    setCropped(true);
}

void TldGridLayer::setGridCount(int count)
{
    // Clamped before the comparison, so asking for 80 when the count is already 50 changes
    // nothing.
    count = std::clamp(count, 1, 50);
    if (count == mCount)
        return;
    mCount = count;
    Changed();
}

void TldGridLayer::setShown(bool vertical, bool horizontal)
{
    if (vertical == mShowVertical && horizontal == mShowHorizontal)
        return;
    mShowVertical = vertical;
    mShowHorizontal = horizontal;
    Changed();
}

QList<double> TldGridLayer::VerticalLines() const
{
    if (!mShowVertical)
        return {};
    const QRectF r = Location();
    // The step comes from the whole size, and HorizontalLines passes the same arguments, so both
    // directions share one spacing.
    return Selection::GridLines(0, r.width(), Selection::GridStep(r.size(), mCount), mCount);
}

QList<double> TldGridLayer::HorizontalLines() const
{
    if (!mShowHorizontal)
        return {};
    const QRectF r = Location();
    return Selection::GridLines(0, r.height(), Selection::GridStep(r.size(), mCount), mCount);
}

void TldGridLayer::Paint(QPainter &painter) const
{
    if (!mShowVertical && !mShowHorizontal)
        return;
    const QRectF r = Location();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Two grey pixels, two clear ones.
    QPen pen(QColor(0xBF, 0xBF, 0xBF));
    pen.setWidth(1);
    // Cosmetic keeps the line one device pixel wide under any painter transform.
    pen.setCosmetic(true);
    pen.setDashPattern({2, 2});
    painter.setPen(pen);
    if (mShowVertical) {
        for (double x : VerticalLines()) {
            // Snaps to the centre of a pixel column: left 10 plus x 33.4 gives 43.5, which is
            // column 43.
            const double sx = std::floor(r.left() + x) + 0.5;
            painter.drawLine(QPointF(sx, r.top()), QPointF(sx, r.bottom()));
        }
    }
    if (mShowHorizontal) {
        for (double y : HorizontalLines()) {
            const double sy = std::floor(r.top() + y) + 0.5;
            painter.drawLine(QPointF(r.left(), sy), QPointF(r.right(), sy));
        }
    }
    painter.restore();
}

} // namespace vellumo
