// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/printsheets.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

class QPainter;

namespace vellumo {

class TPrintLayout;

// How the print window draws a laid-out sheet: shown on the screen and sent to a printer.

// One side of the sheet at `scale` of its own pixels (at least one pixel each way), on white.
QImage DrawSheetPreview(TPrintLayout &layout, TCardImageCache &images, TSheetSide side, double scale);

// Shows a drawn sheet at any size: a zoom above the sheet's own pixels magnifies the picture as it is
// painted, so a 150 % view costs no more memory than 100 %.
class TSheetView : public QWidget
{
public:
    explicit TSheetView(QWidget *parent = nullptr) : QWidget(parent) {}
    // The picture, shown `shown` pixels large.
    void setSheet(const QImage &sheet, QSize shown);
    void clear();
    const QImage &sheet() const { return mSheet; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage mSheet;
};

// One side on a printer page of `dpi` dots per inch, shifted by the printer's offsets in mm.
void PaintSideOnPrinter(QPainter &painter, double dpi, TPrintLayout &layout, TCardImageCache &images,
                        TSheetSide side, QPointF offsetsMm);

} // namespace vellumo
