// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/printlayout.h"

#include <QPointF>
#include <QString>

namespace vellumo {

class AppSettings;

// What is kept for one printer, under its name: the offsets measured with the calibration sheet, whether it
// turns the sheet over itself (a duplex unit) and about which edge. The print window and the command line
// read the same values.
struct TPrinterChoice
{
    QPointF offsetsMm;
    bool duplex = false;
    TFlipEdge flipEdge = TFlipEdge::Long;
};

TPrinterChoice StoredPrinterChoice(const AppSettings &settings, const QString &printerName);
void StorePrinterChoice(AppSettings &settings, const QString &printerName, const TPrinterChoice &choice);

// The printer offsets stored for a printer name, in mm.
QPointF StoredPrinterOffsets(const AppSettings &settings, const QString &printerName);
void StorePrinterOffsets(AppSettings &settings, const QString &printerName, QPointF offsetsMm);

} // namespace vellumo
