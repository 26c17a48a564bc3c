// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QString>

class QPainter;
class QPrinter;

namespace vellumo {

class AppSettings;
struct TPaperSheet;

// How a print job meets the system's printer: the sheet's own paper without margins, the job's name, and
// the offsets measured for each printer with the calibration sheet.

// The job takes the project's name, which the print queue shows (and a PDF printer names its file by).
void SetUpPrinter(QPrinter &printer, const TPaperSheet &sheet, const QString &jobName);

// The printer offsets stored for a printer name, in mm.
QPointF StoredPrinterOffsets(const AppSettings &settings, const QString &printerName);
void StorePrinterOffsets(AppSettings &settings, const QString &printerName, QPointF offsetsMm);

// The calibration sheet on a printer page of `resolution` dots per inch.
void PaintCalibrationSheet(QPainter &painter, int resolution);

} // namespace vellumo
