// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/sheetdrawing.h"

#include "print/printlayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellumo {

QImage DrawSheetPreview(TPrintLayout &layout, TCardImageCache &images, TSheetSide side, double scale)
{
    const QSize sheet = layout.SheetSize();
    QImage preview(std::max(1, int(std::lround(sheet.width() * scale))),
                   std::max(1, int(std::lround(sheet.height() * scale))), QImage::Format_RGB32);
    preview.fill(Qt::white);
    {
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.scale(scale, scale);
        PaintSheet(painter, layout, images, side, true);
    }
    return preview;
}

void PaintSideOnPrinter(QPainter &painter, double dpi, TPrintLayout &layout, TCardImageCache &images,
                        TSheetSide side, QPointF offsetsMm)
{
    TPageOptions options;
    options.offsetXMm = offsetsMm.x();
    options.offsetYMm = offsetsMm.y();
    PaintSheetOnPage(painter, dpi, layout.PaperSheetMain.laidOutWidthMm(), layout.PaperSheetMain.laidOutHeightMm(),
                     layout, images, side, options);
}

} // namespace vellumo
