// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printerchoice.h"

#include "base/appsettings.h"

#include <QUrl>

namespace vellumo {

namespace {

// Printer names become one settings key each; characters the settings store treats specially are escaped.
QString PrinterKey(const QString &printerName, const char *what)
{
    // "Duplex" for a printer named "Office A4" gives PrinterDuplex_Office%20A4. An empty name is
    // stored as "default" and so shares its keys with a printer really called that. Changing this
    // format orphans the values already stored.
    return QStringLiteral("Printer") + QString::fromLatin1(what) + u'_'
         + QString::fromLatin1(QUrl::toPercentEncoding(printerName.isEmpty() ? QStringLiteral("default") : printerName));
}

} // namespace

// Reads back what StorePrinterChoice wrote; a printer with nothing stored gets zero offsets, no
// duplex and the long edge.
TPrinterChoice StoredPrinterChoice(const AppSettings &settings, const QString &printerName)
{
    TPrinterChoice choice;
    choice.offsetsMm = StoredPrinterOffsets(settings, printerName);
    choice.duplex = settings.readBool(PrinterKey(printerName, "Duplex"), false);
    // Only a stored 1 means the short edge; a missing or different number falls back to the long
    // one.
    choice.flipEdge = settings.readInteger(PrinterKey(printerName, "Flip"), 0) == 1 ? TFlipEdge::Short : TFlipEdge::Long;
    return choice;
}

void StorePrinterChoice(AppSettings &settings, const QString &printerName, const TPrinterChoice &choice)
{
    StorePrinterOffsets(settings, printerName, choice.offsetsMm);
    settings.writeBool(PrinterKey(printerName, "Duplex"), choice.duplex);
    // The 1 and 0 here must match the test in StoredPrinterChoice.
    settings.writeInteger(PrinterKey(printerName, "Flip"), choice.flipEdge == TFlipEdge::Short ? 1 : 0);
}

QPointF StoredPrinterOffsets(const AppSettings &settings, const QString &printerName)
{
    return {settings.readFloat(PrinterKey(printerName, "OffsetX"), 0),
            settings.readFloat(PrinterKey(printerName, "OffsetY"), 0)};
}

void StorePrinterOffsets(AppSettings &settings, const QString &printerName, QPointF offsetsMm)
{
    settings.writeFloat(PrinterKey(printerName, "OffsetX"), offsetsMm.x());
    settings.writeFloat(PrinterKey(printerName, "OffsetY"), offsetsMm.y());
}

} // namespace vellumo
