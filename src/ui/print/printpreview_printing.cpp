// SPDX-License-Identifier: GPL-3.0-or-later
// The print window's printing: the printer chosen and what is kept for it, the print dialog, the
// printable-area and card-stock checks, the job itself and the calibration sheet.
#include "print/printpreview.h"

#include "common/busycursor.h"
#include "base/appsettings.h"
#include "card/carddocument.h"
#include "i18n/captions.h"
#include "print/printablearea.h"
#include "print/printersetup.h"
#include "print/sheetdrawing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QToolButton>

namespace vellumo {

// The lookup goes by printer name, so PaintSide and PrintableAreaWarning get the offsets of the
// printer that takes the job, even when that is not the one selected in cbPrinter.
QPointF TPrintPreview::printerOffsets(const QString &printerName) const
{
    return StoredPrinterOffsets(settings(), printerName);
}

void TPrintPreview::setPrinterOffsets(const QString &printerName, QPointF offsetsMm)
{
    StorePrinterOffsets(settings(), printerName, offsetsMm);
}

// The resolution and the offsets are read from the printer at paint time, after the print dialog
// may have changed it. The offsets are the stored ones, not what dseOffsetX and dseOffsetY show.
void TPrintPreview::PaintSide(QPainter &painter, QPrinter &printer, TSheetSide side)
{
    PaintSideOnPrinter(painter, printer.resolution(), mLayout, mImages, side, printerOffsets(printer.printerName()));
}

QString TPrintPreview::selectedPrinter() const
{
    // The printer name is the item's data, not its visible text, and selectPrinter searches by the
    // same data. Without a box or a current item the system's default printer stands in.
    return cbPrinter && cbPrinter->currentIndex() >= 0 ? cbPrinter->currentData().toString()
                                                       : QPrinterInfo::defaultPrinterName();
}

void TPrintPreview::selectPrinter(const QString &printerName)
{
    const int at = cbPrinter->findData(printerName);
    // findData gives -1 for a name that is not in the list; the selection then stays as it was.
    if (at >= 0)
        cbPrinter->setCurrentIndex(at);
}

void TPrintPreview::LoadPrinterChoice(const QString &printerName)
{
    const TPrinterChoice choice = StoredPrinterChoice(settings(), printerName);
    dseOffsetX->setValue(choice.offsetsMm.x());
    dseOffsetY->setValue(choice.offsetsMm.y());
    chkPrinterDoubleSide->setChecked(choice.duplex);
    // Entry 0 is the long edge and entry 1 the short one. StoreShownPrinterChoice reads the same
    // order back, so the two must change together.
    cbFlipEdge->setCurrentIndex(choice.flipEdge == TFlipEdge::Short ? 1 : 0);
    mLayout.flipEdge = choice.flipEdge;
}

// The fields are stored under whatever selectedPrinter() returns at the time of the call. Call it
// while they still belong to that printer; after the selection has moved on, the old values would
// land under the new name.
void TPrintPreview::StoreShownPrinterChoice()
{
    TPrinterChoice choice;
    choice.offsetsMm = QPointF(dseOffsetX->value(), dseOffsetY->value());
    choice.duplex = chkPrinterDoubleSide->isChecked();
    choice.flipEdge = cbFlipEdge->currentIndex() == 1 ? TFlipEdge::Short : TFlipEdge::Long;
    StorePrinterChoice(settings(), selectedPrinter(), choice);
}

bool TPrintPreview::ConfirmPrinter(QPrinter &printer)
{
    printer.setPrinterName(selectedPrinter());
    SetUpPrinter(printer, mLayout.PaperSheetMain, mDocument.CurrentProjName());
    if (!runPrintDialog(printer))
        return false;
    // The sheets are composed for the paper chosen here; the system's print dialog sets the printer's
    // default paper instead of a size its list does not name (SRA4 became A4 on a CUPS printer), which
    // would print the sheet cut off on another page.
    SetUpPrinter(printer, mLayout.PaperSheetMain, mDocument.CurrentProjName());
    // A printer other than the group's chosen in the dialog brings its own offsets, duplex unit and edge.
    if (printer.printerName() != selectedPrinter() && cbPrinter->findData(printer.printerName()) >= 0)
        selectPrinter(printer.printerName());
    return true;
}

QString TPrintPreview::PrintableAreaWarning(QPrinter &printer, bool bothSides)
{
    const QMarginsF margins = PrinterHardwareMarginsMm(printer);
    // Margins that are all zero leave nothing to check against, so no warning is given.
    if (margins.isNull())
        return {};
    const QPointF offsets = printerOffsets(printer.printerName());
    const double w = mLayout.PaperSheetMain.laidOutWidthMm();
    const double h = mLayout.PaperSheetMain.laidOutHeightMm();
    QStringList lines;
    // Adds one line for a side, or none when its check is clean. With cells 3 and 4 and the marks
    // affected, the line is the title, the cards text with "3, 4", "; " and the marks text; with
    // the marks alone the "; " is dropped.
    const auto describe = [&](TSheetSide side, const QString &title) {
        const TPrintableAreaCheck check = CheckPrintableArea(mLayout, side, w, h, margins, offsets);
        if (check.clean())
            return;
        QStringList cells;
        for (int cell : check.cells)
            cells.append(QString::number(cell));
        QString line = title + u": ";
        if (!cells.isEmpty())
            line += Tr(TCaption::MSG_PRINTABLE_CARDS).arg(cells.join(QStringLiteral(", ")));
        if (check.marks)
            line += (cells.isEmpty() ? QString() : QStringLiteral("; ")) + Tr(TCaption::MSG_PRINTABLE_MARKS);
        lines.append(line);
    };
    // Without bothSides only the side shown is checked, the same one PrintSidesTo prints when both
    // is false.
    const bool reverse = mLayout.IsDoubleSided() && (bothSides || mReverseShown);
    if (bothSides || !mReverseShown)
        describe(TSheetSide::Front, Tr(TCaption::PRINT_SIDE_FRONT));
    if (reverse)
        describe(TSheetSide::Reverse, Tr(TCaption::PRINT_SIDE_REVERSE));
    if (lines.isEmpty())
        return {};
    return Tr(TCaption::MSG_PRINTABLE_AREA)
        .arg(printer.printerName())
        .arg(margins.left(), 0, 'f', 1)
        .arg(margins.top(), 0, 'f', 1)
        .arg(margins.right(), 0, 'f', 1)
        .arg(margins.bottom(), 0, 'f', 1)
        + QStringLiteral("\n\n") + lines.join(u'\n') + QStringLiteral("\n\n") + Tr(TCaption::MSG_PRINTABLE_GO_ON);
}

// With both set, the two sides become two pages of one job; otherwise mReverseShown picks the
// single side. The last argument is not used: the duplex mode must already be set on the printer
// before the painter begins. The result is false when painting cannot begin.
bool TPrintPreview::PrintSidesTo(QPrinter &printer, bool both, bool)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        tell(Tr(TCaption::MSG_PRINT_FAILED));
        return false;
    }
    if (both) {
        PaintSide(painter, printer, TSheetSide::Front);
        printer.newPage();
        PaintSide(painter, printer, TSheetSide::Reverse);
    } else {
        PaintSide(painter, printer, mReverseShown ? TSheetSide::Reverse : TSheetSide::Front);
    }
    // Ending the painter closes the job, so in manual two-sided printing the front is a finished
    // job of its own before the turn-over question.
    painter.end();
    return true;
}

void TPrintPreview::PrintClick()
{
    // The print dialog and the questions below can keep handling events, so both buttons stay off
    // until the end to keep a second job or a save from starting meanwhile.
    sButton1->setEnabled(false);
    SaveMaket->setEnabled(false);
    mLayout.UpdateSheetMetrics();
    const bool onlyThis = CheckBoxPrintOnlyThisPage->isChecked();
    const bool twoSided = mLayout.IsDoubleSided();
    QPrinter printer(QPrinter::HighResolution);
    if (mLayout.Capacity() == 0) {
        tell(PanelCardNotFit->text());
    } else if (ConfirmPrinter(printer)) {
        // What the job's printer does with the reverse is that printer's own: whether it turns the sheet
        // itself and about which edge. The reverse sheet is composed for that edge.
        TPrinterChoice choice = StoredPrinterChoice(settings(), printer.printerName());
        // Two-sided printing asked for in the system's dialog counts as the printer's duplex unit.
        const QPrinter::DuplexMode asked = printer.duplex();
        // The dialog can only switch duplex on here: any other mode leaves the stored choice
        // standing. The change is made to a local copy and is not stored.
        if (asked == QPrinter::DuplexLongSide || asked == QPrinter::DuplexShortSide) {
            choice.duplex = true;
            choice.flipEdge = asked == QPrinter::DuplexShortSide ? TFlipEdge::Short : TFlipEdge::Long;
        }
        mLayout.flipEdge = choice.flipEdge;
        // SetUpDuplex runs only when both sides are wanted and the choice allows it. If it returns
        // false, a two-sided job falls back to the manual way with the turn-over question.
        const bool duplex = twoSided && !onlyThis && choice.duplex && SetUpDuplex(printer, choice.flipEdge);
        if (!duplex)
            printer.setDuplex(QPrinter::DuplexNone);
        const QString stock = StockMismatchText();
        const QString warning = PrintableAreaWarning(printer, twoSided && !onlyThis);
        // Empty texts ask nothing. The card-stock question comes first, and refusing it skips both
        // the second question and the printing.
        if ((stock.isEmpty() || askGoOn(stock + QStringLiteral("\n\n") + Tr(TCaption::MSG_STOCK_GO_ON)))
            && (warning.isEmpty() || askGoOn(warning))) {
            if (duplex) {
                BusyCursor busy;
                PrintSidesTo(printer, true, true);
            } else if (onlyThis || !twoSided) {
                BusyCursor busy;
                PrintSidesTo(printer, false, false);
            } else {
                // PrintSidesTo takes its side from mReverseShown, so the flag is borrowed for the
                // two passes and put back afterwards, whichever side the user was viewing.
                const bool shown = mReverseShown;
                mReverseShown = false;
                bool printed = false;
                {
                    // The inner block destroys busy before askTurnOver() runs, so it does not last
                    // into the question.
                    BusyCursor busy;
                    printed = PrintSidesTo(printer, false, false);
                }
                // A front that could not be started skips the question, and cancelling it leaves
                // just the front printed.
                if (printed && askTurnOver()) {
                    mReverseShown = true;
                    BusyCursor busy;
                    PrintSidesTo(printer, false, false);
                }
                mReverseShown = shown;
            }
        }
    }
    // Every path above ends here, cancelled and failed ones included. An early return added above
    // would leave both buttons disabled.
    sButton1->setEnabled(true);
    SaveMaket->setEnabled(true);
    // The job may have changed mLayout.flipEdge, so the side shown is composed again.
    Recompose();
}

void TPrintPreview::PrintCalibrationSheet()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!ConfirmPrinter(printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        tell(Tr(TCaption::MSG_PRINT_FAILED));
        return;
    }
    // Unlike PaintSide, this call passes no stored offsets, only the resolution.
    PaintCalibrationSheet(painter, printer.resolution());
    painter.end();
}

} // namespace vellumo
