// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/printsheets.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace vellumo {

// A print job's document: one PDF page of the paper's size per sheet side, in the order given, each drawn
// as the print window draws it on a printer page (the sheet centred, moved by the printer's offsets), every
// distinct card image stored once and losslessly. The file is the system print queue's input, so a job
// that prints both sides is one document, front page then reverse page.
TSheetSaveResult WriteSheetJobPdf(TPrintLayout &layout, TCardImageCache &images, const QList<TSheetSide> &sides,
                                  const QString &fileName, QPointF offsetsMm = {});

} // namespace vellumo
