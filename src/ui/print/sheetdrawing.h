// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/printsheets.h"

#include <QImage>
#include <QPointF>

class QPainter;

namespace vellumo {

class TPrintLayout;

// How the print window draws a laid-out sheet: shown on the screen and sent to a printer.

// One side of the sheet at `scale` of its own pixels (at least one pixel each way), on white.
QImage DrawSheetPreview(TPrintLayout &layout, TCardImageCache &images, TSheetSide side, double scale);

// One side on a printer page of `dpi` dots per inch, shifted by the printer's offsets in mm.
void PaintSideOnPrinter(QPainter &painter, double dpi, TPrintLayout &layout, TCardImageCache &images,
                        TSheetSide side, QPointF offsetsMm);

} // namespace vellumo
