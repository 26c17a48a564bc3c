// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printablearea.h"

#include <QTransform>

namespace vellumo {

// Places rectangles of the laid-out sheet on the paper in millimetres and finds which cards and
// cut marks end up beyond the printer's reach. CheckPrintableArea walks the placements of one
// side, sends each card rectangle through SheetRectOnPaperMm, and compares the result with the
// page less its hardware margins. Mark segments take the same path until one falls outside.
// Neither function updates the layout's metrics, so they must be current before the call.
QRectF SheetRectOnPaperMm(TPrintLayout &layout, TSheetSide side, const QRectF &rect, double pageWidthMm,
                          double pageHeightMm, QPointF offsetsMm)
{
    const QSize size = layout.SheetSize();
    // At 600 dpi a pixel is about 0.0423 mm: a sheet 4960 pixels wide measures 209.97 mm and
    // starts 0.013 mm inside a 210 mm page.
    const double mmPerPixel = 25.4 / layout.printDpi;
    const double left = (pageWidthMm - size.width() * mmPerPixel) / 2 + offsetsMm.x();
    const double top = (pageHeightMm - size.height() * mmPerPixel) / 2 + offsetsMm.y();
    const QRectF turned = layout.SheetTransform(side).mapRect(rect);
    return {left + turned.left() * mmPerPixel, top + turned.top() * mmPerPixel, turned.width() * mmPerPixel,
            turned.height() * mmPerPixel};
}

TPrintableAreaCheck CheckPrintableArea(TPrintLayout &layout, TSheetSide side, double pageWidthMm,
                                       double pageHeightMm, const QMarginsF &hardwareMarginsMm,
                                       QPointF offsetsMm)
{
    TPrintableAreaCheck check;
    // A hundredth of a millimetre of slack keeps a card that ends exactly on the margin inside.
    constexpr double kSlackMm = 0.01;
    const QRectF printable = QRectF(0, 0, pageWidthMm, pageHeightMm)
                                 .marginsRemoved(hardwareMarginsMm)
                                 .adjusted(-kSlackMm, -kSlackMm, kSlackMm, kSlackMm);
    const auto inside = [&](const QRectF &sheetRect) {
        return printable.contains(SheetRectOnPaperMm(layout, side, sheetRect, pageWidthMm, pageHeightMm, offsetsMm));
    };
    const QList<TCellPlacement> cells = layout.Placements(side);
    for (int i = 0; i < cells.size(); ++i) {
        const TCellPlacement &p = cells.at(i);
        if (!inside(QRectF(p.cardRect)))
            check.cells.append(i + 1);
        // One mark outside settles the flag, so later cells skip their marks but still have their
        // cards tested.
        if (check.marks)
            continue;
        for (const TMarkSegment &s : layout.CutMarkSegments(p.cardRect)) {
            // A segment's ends are both drawn, so it covers one pixel past its far end.
            const QRectF covered = QRectF(QPointF(s.from), QPointF(s.to)).normalized().adjusted(0, 0, 1, 1);
            if (!inside(covered)) {
                check.marks = true;
                break;
            }
        }
    }
    return check;
}

} // namespace vellumo
