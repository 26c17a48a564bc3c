// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/sheetdrawing.h"

#include "print/printlayout.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vellumo {

// Puts one side of a laid-out sheet into an image for the screen, displays such an image in a
// widget, and paints a side on a printer page. The free functions only prepare a painter or page
// options and leave the drawing to PaintSheet and PaintSheetOnPage. The widget knows nothing of
// the layout: it keeps the finished picture and stretches it to its own size.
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

void TSheetView::setSheet(const QImage &sheet, QSize shown)
{
    mSheet = sheet;
    resize(shown);
    // resize() causes no repaint when the size stays the same, so a new picture of equal size
    // needs this call.
    update();
}

void TSheetView::clear()
{
    mSheet = QImage();
    update();
}

void TSheetView::paintEvent(QPaintEvent *event)
{
    if (mSheet.isNull())
        return;
    QPainter painter(this);
    const QRect target = event->rect();
    if (mSheet.size() == size()) {
        painter.drawImage(target.topLeft(), mSheet, target);
        return;
    }
    // Only the part asked for is scaled.
    const double sx = double(mSheet.width()) / width();
    // The factors map widget pixels to picture pixels: for a picture 400 wide shown 600 wide, x =
    // 300 is read from x = 200.
    const double sy = double(mSheet.height()) / height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(target), mSheet,
                      QRectF(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy));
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
