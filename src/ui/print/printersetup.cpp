// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printersetup.h"

#include "base/appsettings.h"
#include "i18n/captions.h"
#include "print/papersheet.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QUrl>

#include <algorithm>

namespace vellumo {

namespace {

// Printer names become one settings key each; characters the settings store treats specially are escaped.
QString PrinterKey(const QString &printerName, const char *axis)
{
    return QStringLiteral("PrinterOffset") + QString::fromLatin1(axis) + u'_'
         + QString::fromLatin1(QUrl::toPercentEncoding(printerName.isEmpty() ? QStringLiteral("default") : printerName));
}

} // namespace

void SetUpPrinter(QPrinter &printer, const TPaperSheet &sheet, const QString &jobName)
{
    printer.setDocName(jobName);
    printer.setFullPage(true);
    const double w = sheet.Width * sheet.mmPerUnit();
    const double h = sheet.Height * sheet.mmPerUnit();
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      sheet.PortOrient ? QPageLayout::Portrait : QPageLayout::Landscape, QMarginsF()));
}

QPointF StoredPrinterOffsets(const AppSettings &settings, const QString &printerName)
{
    return {settings.readFloat(PrinterKey(printerName, "X"), 0), settings.readFloat(PrinterKey(printerName, "Y"), 0)};
}

void StorePrinterOffsets(AppSettings &settings, const QString &printerName, QPointF offsetsMm)
{
    settings.writeFloat(PrinterKey(printerName, "X"), offsetsMm.x());
    settings.writeFloat(PrinterKey(printerName, "Y"), offsetsMm.y());
}

void PaintCalibrationSheet(QPainter &painter, int resolution)
{
    // Two rulers in millimetres from 10 mm off the left and top edges; the offsets measured on the print
    // go into the offset fields. The sheet is printed without the stored offsets.
    const double dpmm = resolution / 25.4;
    painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * dpmm)));
    QFont font = painter.font();
    font.setPixelSize(int(3 * dpmm));
    painter.setFont(font);
    for (int mm = 0; mm <= 100; ++mm) {
        const double x = (10 + mm) * dpmm;
        const double y = (10 + mm) * dpmm;
        const double tick = (mm % 10 == 0 ? 6 : (mm % 5 == 0 ? 4 : 2)) * dpmm;
        painter.drawLine(QPointF(x, 10 * dpmm), QPointF(x, 10 * dpmm + tick));
        painter.drawLine(QPointF(10 * dpmm, y), QPointF(10 * dpmm + tick, y));
        if (mm % 10 == 0 && mm > 0) {
            painter.drawText(QPointF(x - 2 * dpmm, 20 * dpmm), QString::number(mm));
            painter.drawText(QPointF(18 * dpmm, y + dpmm), QString::number(mm));
        }
    }
    painter.drawText(QRectF(30 * dpmm, 130 * dpmm, 150 * dpmm, 60 * dpmm), Qt::TextWordWrap,
                     Tr(TCaption::CAPTION_CALIBRATION));
}

} // namespace vellumo
