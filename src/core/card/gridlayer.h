// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/bitmaplayer.h"

#include <QList>

namespace vellumo {

// The editing grid: covers the whole side in device pixels of the view (not scaled with the side) and
// draws dotted lines there; never takes a mouse click. It lies at the bottom of the layer collection.
class TldGridLayer : public TBitmapLayer
{
public:
    TldGridLayer();

    int GridCount() const { return mCount; }
    void setGridCount(int count);
    bool ShowVertical() const { return mShowVertical; }
    bool ShowHorizontal() const { return mShowHorizontal; }
    void setShown(bool vertical, bool horizontal);

    // Line positions relative to the layer's top-left corner (device pixels), as they are painted: none
    // in a direction that is hidden, so the magnets pull only towards lines the user sees.
    QList<double> VerticalLines() const;
    QList<double> HorizontalLines() const;

    bool HitTest(const QPointF &) const override { return false; }
    void Paint(QPainter &painter) const override;

private:
    int mCount = 20;
    bool mShowVertical = false;
    bool mShowHorizontal = false;
};

} // namespace vellumo
