// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printersetup.h"

#include "i18n/captions.h"
#include "print/papersheet.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>

namespace vellumo {

namespace {

double MmPerUnit(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter:
        return 1;
    case QPageLayout::Point:
        return 25.4 / 72;
    case QPageLayout::Inch:
        return 25.4;
    case QPageLayout::Pica:
        return 25.4 / 6;
    case QPageLayout::Didot:
        return 0.375972;
    case QPageLayout::Cicero:
        return 4.511664;
    }
    return 1;
}

} // namespace

bool SetUpPrinter(QPrinter &printer, const TPaperSheet &sheet, const QString &jobName)
{
    printer.setDocName(jobName);
    const double w = sheet.Width * sheet.mmPerUnit();
    const double h = sheet.Height * sheet.mmPerUnit();
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const QPageLayout::Orientation orientation = sheet.PortOrient ? QPageLayout::Portrait : QPageLayout::Landscape;
    // A layout without margins is refused by a printer that declares hardware margins, and refusing it
    // turns full-page mode off again; a full-page layout is taken whatever the printer's margins. Full-page
    // mode is set last because each of the page setters may clear it.
    QPageLayout layout(size, orientation, QMarginsF(), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    printer.setFullPage(true);
    if (!printer.setPageLayout(layout)) {
        printer.setPageSize(size);
        printer.setPageOrientation(orientation);
    }
    printer.setFullPage(true);
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSizeF wanted = orientation == QPageLayout::Portrait ? QSizeF(w, h) : QSizeF(h, w);
    return printer.fullPage() && std::abs(paper.width() - wanted.width()) < 0.5
        && std::abs(paper.height() - wanted.height()) < 0.5;
}

QMarginsF PrinterHardwareMarginsMm(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.minimumMargins();
    const double k = MmPerUnit(layout.units());
    return {m.left() * k, m.top() * k, m.right() * k, m.bottom() * k};
}

bool SetUpDuplex(QPrinter &printer, TFlipEdge edge)
{
    const QPrinter::DuplexMode mode = edge == TFlipEdge::Short ? QPrinter::DuplexShortSide : QPrinter::DuplexLongSide;
    printer.setDuplex(mode);
    // A PDF file takes both sheets as its two pages whatever a printer would do with them.
    return printer.duplex() == mode || printer.outputFormat() == QPrinter::PdfFormat;
}

void PaintCalibrationSheet(QPainter &painter, int resolution)
{
    // Two rulers in millimetres from 10 mm off the left and top edges; the offsets measured on the print
    // go into the offset fields. The sheet is printed without the stored offsets. The numbers stand in the
    // strip between the paper's edge and each ruler, so the two rulers' first numbers lie apart.
    const double dpmm = resolution / 25.4;
    painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * dpmm)));
    QFont font = painter.font();
    font.setPixelSize(int(3 * dpmm));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (int mm = 0; mm <= 100; ++mm) {
        const double x = (10 + mm) * dpmm;
        const double y = (10 + mm) * dpmm;
        const double tick = (mm % 10 == 0 ? 6 : (mm % 5 == 0 ? 4 : 2)) * dpmm;
        painter.drawLine(QPointF(x, 10 * dpmm), QPointF(x, 10 * dpmm + tick));
        painter.drawLine(QPointF(10 * dpmm, y), QPointF(10 * dpmm + tick, y));
        if (mm % 10 == 0 && mm > 0) {
            const QString label = QString::number(mm);
            const double width = metrics.horizontalAdvance(label);
            painter.drawText(QPointF(x - width / 2, 9 * dpmm), label);
            painter.drawText(QPointF(9 * dpmm - width, y + metrics.capHeight() / 2), label);
        }
    }
    painter.drawText(QRectF(30 * dpmm, 130 * dpmm, 150 * dpmm, 60 * dpmm), Qt::TextWordWrap,
                     Tr(TCaption::CAPTION_CALIBRATION));
}

} // namespace vellumo
