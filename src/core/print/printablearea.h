// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/printlayout.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

namespace vellumo {

// What of a sheet falls where a printer cannot print: near the paper's edges, inside its hardware margins.
struct TPrintableAreaCheck
{
    // 1-based numbers of the cells (in placing order) whose card leaves the printable area.
    QList<int> cells;
    // Some cut mark leaves it.
    bool marks = false;
    bool clean() const { return cells.isEmpty() && !marks; }
};

// Where a sheet side lands on the paper, in mm from the paper's top-left corner: the sheet centred on the
// page and moved by the printer's offsets, as the sheet is painted on a printer page. `rect` is in sheet
// pixels before the reverse's turn.
QRectF SheetRectOnPaperMm(TPrintLayout &layout, TSheetSide side, const QRectF &rect, double pageWidthMm,
                          double pageHeightMm, QPointF offsetsMm);

// Checks one side of the laid-out sheet against the printable area of a page of pageWidthMm ×
// pageHeightMm whose printer cannot print within hardwareMarginsMm of the edges.
TPrintableAreaCheck CheckPrintableArea(TPrintLayout &layout, TSheetSide side, double pageWidthMm,
                                       double pageHeightMm, const QMarginsF &hardwareMarginsMm,
                                       QPointF offsetsMm = {});

} // namespace vellumo
