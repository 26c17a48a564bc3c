// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/printerchoice.h"
#include "print/printlayout.h"

#include <QMarginsF>
#include <QPointF>
#include <QString>

class QPainter;
class QPrinter;

namespace vellumo {

struct TPaperSheet;

// How a print job meets the system's printer: the sheet's own paper without margins, the job's name, and
// what is kept for each printer (the offsets measured with the calibration sheet, whether it prints both
// sides itself and which edge it turns the sheet over).

// Gives the printer the sheet's paper and orientation in full-page mode, so that the sheet's origin is the
// paper's corner whatever margins the printer declares. The job takes the project's name, which the print
// queue shows (and a PDF printer names its file by). False when the printer keeps a page other than the
// sheet's paper.
bool SetUpPrinter(QPrinter &printer, const TPaperSheet &sheet, const QString &jobName);

// The printer's hardware margins for its present paper, in mm (what it cannot print near each edge).
QMarginsF PrinterHardwareMarginsMm(const QPrinter &printer);

// Asks the printer for a two-sided job turned about the edge. False, with the job left one-sided, when the
// printer has no such mode; a PDF file always takes both sides.
bool SetUpDuplex(QPrinter &printer, TFlipEdge edge);

// The calibration sheet on a printer page of `resolution` dots per inch.
void PaintCalibrationSheet(QPainter &painter, int resolution);

} // namespace vellumo
