// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-cli print PROJECT... -o SHEET.pdf | --printer QUEUE: sheets of cards with cut marks, as the print
// window saves or prints them.
#include "commands.h"
#include "printqueue.h"

#include "base/appsettings.h"

#include "print/papersheet.h"
#include "print/printcards.h"
#include "print/printerchoice.h"
#include "print/printlayout.h"
#include "print/printsheets.h"
#include "print/sheetjob.h"
#include "persist/tempmanager.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace vellumo::cli {

namespace {

// What the command was asked to do.
struct PrintRequest
{
    // In command-line order. The first project gives the sheet its design resolution and bleed,
    // and the print job its title.
    QStringList projects;
    // Empty when the sheets go to a printer.
    QString output;
    QString paper;
    // Copies of every card; 0 fills the sheet with the first card and gives each later card one.
    int copies = 0;
    // Either 300 or 600 once the options have been checked.
    int dpi = 600;
    TCutMarks marks = TCutMarks::Marks;
    // Cells to skip on a partly used sheet, 0 to 9999.
    int start = 0;
    TFlipEdge flip = TFlipEdge::Long;
    // Tells an explicit "--flip long" from the option's default, so that the edge kept for a
    // printer is overridden only on request.
    bool flipGiven = false;
    int jpegQuality = 100;
    // Printing through the print system instead of writing a file.
    QString printer;
    // "long", "short", "none" or empty (both sides when the queue can).
    QString duplex;
    // 1 to 999, used only with a print queue. It is separate from copies, which counts cards on
    // the sheet.
    int sheetCopies = 1;
    // Which sheets go to the printer: both, front or reverse.
    QString sides = QStringLiteral("both");
};

// Returns the status it was given, so a caller can report and leave in one statement. The default
// of 1 is for work that failed; callers pass 2 for a request that cannot be carried out as worded,
// such as a bad option value or an unknown queue.
int Fail(const QString &message, int status = 1)
{
    QTextStream(stderr) << message << "\n";
    return status;
}

// A print system without queues prints nothing and still counts as success; only a print system
// that is not available is an error.
int ListPrinters()
{
    TPrintSystem system;
    if (!system.available())
        return Fail(system.error());
    QTextStream out(stdout);
    for (const TPrintQueue &q : system.queues())
        out << q.name << (q.isDefault ? " (default)" : "") << "\n";
    return 0;
}

// Sends the sheets to a print queue as one job: front page then reverse page when both go and the queue
// turns the sheet itself; otherwise the sides asked for, one-sided.
int PrintToQueue(TPrintLayout &layout, TCardImageCache &images, const PrintRequest &request, const QString &title,
                 TTempManager &temp)
{
    TPrintSystem system;
    if (!system.available())
        return Fail(system.error());
    // Checked before any page is made, so a mistyped queue name costs no rendering of sheets.
    if (!system.hasQueue(request.printer))
        return Fail(QStringLiteral("No print queue \"%1\" (see --list-printers)").arg(request.printer), 2);
    AppSettings settings;
    const TPrinterChoice stored = StoredPrinterChoice(settings, request.printer);
    const bool twoSided = layout.IsDoubleSided();
    // The edge the printer turns the sheet about: the command's, else the one kept for the printer.
    TFlipEdge edge = request.flipGiven ? request.flip : stored.flipEdge;
    // An explicit duplex edge beats both --flip and the stored choice: "--flip long --duplex
    // short" ends as Short. With "none" or no --duplex the edge stays as chosen above, and still
    // matters for sheets turned by hand.
    if (request.duplex == u"long")
        edge = TFlipEdge::Long;
    else if (request.duplex == u"short")
        edge = TFlipEdge::Short;
    // Must be set before the PDF is written, and must be the edge named in the "sides" option
    // below, or the backs would be laid out for a different turn than the one the printer makes.
    layout.flipEdge = edge;
    // Stays true when the queue turns out to print one side only; the note at the end depends on
    // that.
    const bool wantBoth = twoSided && request.sides == u"both";
    bool duplex = false;
    if (wantBoth && request.duplex != u"none") {
        // The queue is asked about the very edge that will be used, since support for one edge
        // does not prove support for the other.
        duplex = system.canPrintBothSides(request.printer, edge == TFlipEdge::Short);
        // Without --duplex, a queue that cannot print both sides falls back to fronts only. With
        // an explicit long or short the same answer is an error, because the user asked for it by
        // name.
        if (!duplex && !request.duplex.isEmpty())
            return Fail(QStringLiteral("The queue \"%1\" cannot print both sides (use --duplex none)").arg(request.printer), 2);
    }
    // The order of this list is the page order in the PDF: a duplex printer puts page 1 and page 2
    // on one sheet, so the front has to come first.
    QList<TSheetSide> pages;
    if (request.sides == u"reverse") {
        if (!twoSided)
            return Fail(QStringLiteral("The cards have no reverse side"), 2);
        pages = {TSheetSide::Reverse};
    } else if (duplex) {
        pages = {TSheetSide::Front, TSheetSide::Reverse};
    } else {
        // Reached for --side front, for cards without a reverse, and for both sides on a queue
        // that prints one; in the last case the backs need a second run.
        pages = {TSheetSide::Front};
    }
    // The job goes to the queue as a file, so the pages are first written to a temporary PDF,
    // which is removed after the submission.
    const QString pdf = temp.AddFile(QStringLiteral(".pdf"));
    if (pdf.isEmpty())
        return Fail(QStringLiteral("No temporary folder for the print job"));
    // The offsets kept for this printer are applied here, while the pages are drawn; the queue
    // gets no option for them.
    const TSheetSaveResult written = WriteSheetJobPdf(layout, images, pages, pdf, stored.offsetsMm);
    if (!written.ok)
        return Fail(written.error);
    QList<QPair<QString, QString>> options;
    // Always sent, also for one side, so that a queue whose own default is two-sided does not
    // print a reverse page on the back of a blank or wrong side.
    options.append({QStringLiteral("sides"), duplex ? (edge == TFlipEdge::Short ? QStringLiteral("two-sided-short-edge")
                                                                                : QStringLiteral("two-sided-long-edge"))
                                                    : QStringLiteral("one-sided")});
    // The page is the sheet's paper, placed as it is: the queue must not shrink it into its printable area.
    options.append({QStringLiteral("print-scaling"), QStringLiteral("none")});
    // The same rule under the option name CUPS filters know, beside the IPP attribute above.
    options.append({QStringLiteral("fit-to-page"), QStringLiteral("false")});
    const double w = layout.PaperSheetMain.laidOutWidthMm();
    const double h = layout.PaperSheetMain.laidOutHeightMm();
    // The size is given upright, shorter side first, whatever way the sheet is laid out. A sheet
    // laid out 297 mm wide and 210 mm high becomes "Custom.210.00x297.00mm". QString::arg writes
    // these numbers with a decimal point in every locale, as the media name needs.
    options.append({QStringLiteral("media"), QStringLiteral("Custom.%1x%2mm")
                                                 .arg(std::min(w, h), 0, 'f', 2)
                                                 .arg(std::max(w, h), 0, 'f', 2)});
    // In IPP the value 4 means landscape. It makes up for the upright media size above: 297 by 210
    // gets it, 210 by 297 does not.
    if (w > h)
        options.append({QStringLiteral("orientation-requested"), QStringLiteral("4")});
    if (request.sheetCopies > 1) {
        options.append({QStringLiteral("copies"), QString::number(request.sheetCopies)});
        // Asks for whole sets one after another instead of all copies of one page together.
        options.append({QStringLiteral("collate"), QStringLiteral("true")});
    }
    const int job = system.submit(request.printer, pdf, title, options);
    // Removed before the result is looked at, so a refused job leaves no file either. The print
    // call has handed the contents over by the time it returns.
    QFile::remove(pdf);
    if (job <= 0)
        return Fail(QStringLiteral("The print queue \"%1\" refused the job: %2").arg(request.printer, system.error()));
    // Standard output carries only the queue name and job number, such as "Office-42", so a script
    // can read it; advice for the user goes to standard error.
    QTextStream out(stdout);
    out << request.printer << "-" << job << "\n";
    if (wantBoth && !duplex)
        QTextStream(stderr) << "The queue prints one side: the fronts were sent. Put the printed sheets back turned "
                            << (edge == TFlipEdge::Short ? "over the short edge" : "over the long edge")
                            << " and run the command again with --side reverse.\n";
    return 0;
}

// The user's paper list when there is one, else the installed list; nothing is written.
TPaperListResult PaperList()
{
    // A user list that cannot be read or holds no entries is passed over like a missing one. The
    // result for the installed list is returned even when it failed, so the caller has to check ok
    // and the list's size.
    const QString user = UserPaperFormatsPath();
    if (QFileInfo::exists(user)) {
        TPaperListResult list = ReadPaperFormats(user);
        if (list.ok && !list.list.empty())
            return list;
    }
    return ReadPaperFormats(InstalledPaperFormatsPath());
}

// A format by its exact name, else the only one whose name starts with the text (letter case ignored).
int FindPaper(const TPaperList &list, const QString &name)
{
    // The exact pass runs first so that a name which also begins other names can still be chosen:
    // with "A4" and "A4 plus" in the list, "A4" finds the first.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name == name)
            return int(i);
    }
    // Returns -1 when nothing matches and -2 when more than one does, so the caller can word the
    // two errors differently. Only this pass ignores letter case: with "A4" and "A4 plus", "a4"
    // matches both and gives -2.
    int found = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name.startsWith(name, Qt::CaseInsensitive)) {
            if (found >= 0)
                return -2;
            found = int(i);
        }
    }
    return found;
}

} // namespace

// Options are checked in full before the first project is rendered, so a bad value fails quickly
// and writes nothing. The first argument is the command's own name, which the parser skips as it
// would a program name. Returns 0 on success, 1 when the work fails and 2 for a request that
// cannot be used.
int printCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lays out copies of one or more projects on a sheet with cut marks and writes it as PDF, PNG, JPEG, "
        "TIFF or BMP (by the output's extension). When a card has a reverse side the reverse sheet is "
        "written too, with \"r\" before the extension, mirrored so each back lands behind its front."));
    parser.addHelpOption();
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("The sheet file to write."), QStringLiteral("file"));
    const QCommandLineOption paperOption(QStringLiteral("paper"),
                                         QStringLiteral("Paper format by name or the start of it (default: "
                                                        "the list's second entry, A4)."),
                                         QStringLiteral("name"));
    const QCommandLineOption listOption(QStringLiteral("list-papers"), QStringLiteral("List the paper formats."));
    const QCommandLineOption copiesOption(QStringLiteral("copies"),
                                          QStringLiteral("Copies of every card (default: fill the sheet)."),
                                          QStringLiteral("n"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("300 or 600 (default)."),
                                       QStringLiteral("dpi"), QStringLiteral("600"));
    const QCommandLineOption marksOption(QStringLiteral("marks"),
                                         QStringLiteral("Cut marks: none, lines, marks (default) or cross."),
                                         QStringLiteral("style"), QStringLiteral("marks"));
    const QCommandLineOption startOption(QStringLiteral("start"),
                                         QStringLiteral("Cells of a partly used sheet to skip (default 0)."),
                                         QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption flipOption(QStringLiteral("flip"),
                                        QStringLiteral("Edge the sheet turns over for the reverse: long "
                                                       "(default) or short."),
                                        QStringLiteral("edge"), QStringLiteral("long"));
    const QCommandLineOption qualityOption(QStringLiteral("quality"),
                                           QStringLiteral("JPEG quality 1 to 100 (default 100)."),
                                           QStringLiteral("q"), QStringLiteral("100"));
    const QCommandLineOption printerOption(QStringLiteral("printer"),
                                           QStringLiteral("Print through the system's print queue instead of writing "
                                                          "a file."),
                                           QStringLiteral("queue"));
    const QCommandLineOption listPrintersOption(QStringLiteral("list-printers"),
                                                QStringLiteral("List the print queues; the default is marked."));
    const QCommandLineOption duplexOption(QStringLiteral("duplex"),
                                          QStringLiteral("With --printer: long, short or none (default: both "
                                                         "sides in one job when the queue can)."),
                                          QStringLiteral("mode"));
    const QCommandLineOption sheetCopiesOption(QStringLiteral("copies-of-sheet"),
                                               QStringLiteral("With --printer: copies of every sheet (default 1)."),
                                               QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption sideOption(QStringLiteral("side"),
                                        QStringLiteral("With --printer: both (default), front or reverse."),
                                        QStringLiteral("side"), QStringLiteral("both"));
    parser.addOptions({outputOption, paperOption, listOption, copiesOption, dpiOption, marksOption, startOption,
                       flipOption, qualityOption, printerOption, listPrintersOption, duplexOption,
                       sheetCopiesOption, sideOption});
    parser.addPositionalArgument(QStringLiteral("projects"), QStringLiteral("Project files (.prgi)."),
                                 QStringLiteral("PROJECT..."));
    // parse() only reports problems, where process() would print and end the program itself;
    // errors and --help are therefore handled here and leave through the normal return.
    if (!parser.parse(arguments))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << CommandHelp(parser, QStringLiteral("print"));
        return 0;
    }
    // Answered before the paper list is read, so the queues can be listed even when no paper
    // formats are found.
    if (parser.isSet(listPrintersOption))
        return ListPrinters();
    // The same list serves --list-papers and the choice of paper below, so the names shown are the
    // ones that can be chosen.
    const TPaperListResult papers = PaperList();
    if (!papers.ok || papers.list.empty())
        return Fail(QStringLiteral("No paper formats: %1").arg(papers.error));
    if (parser.isSet(listOption)) {
        QTextStream out(stdout);
        for (const TPaperSheet &s : papers.list)
            out << s.Name << "\n";
        return 0;
    }

    PrintRequest request;
    request.projects = parser.positionalArguments();
    // Equal means both targets or neither were given; exactly one of -o and --printer is accepted.
    if (request.projects.isEmpty() || parser.isSet(outputOption) == parser.isSet(printerOption))
        return Fail(QStringLiteral("Usage: vellumo-cli print PROJECT... -o SHEET.pdf|png|jpg|tif | --printer QUEUE "
                                   "[--paper NAME] [--copies N] [--dpi 300|600] [--marks none|lines|marks|cross] "
                                   "[--start N] [--duplex long|short|none] [--copies-of-sheet N]"),
                    2);
    request.output = parser.value(outputOption);
    request.printer = parser.value(printerOption);
    // The extension decides the format, so an unusable one is refused before any rendering. The
    // test is skipped when there is no output name, as with --printer.
    if (!request.output.isEmpty() && SheetFormatForFileName(request.output) == TSheetFormat::None)
        return Fail(QStringLiteral("The output must end in .pdf, .png, .jpg, .jpeg, .tif, .tiff or .bmp"), 2);
    // Left empty when the option is absent, which PrintToQueue reads as both sides if the queue
    // can.
    if (parser.isSet(duplexOption)) {
        request.duplex = parser.value(duplexOption);
        if (request.duplex != u"long" && request.duplex != u"short" && request.duplex != u"none")
            return Fail(QStringLiteral("The duplex mode must be long, short or none"), 2);
    }
    request.sides = parser.value(sideOption);
    if (request.sides != u"both" && request.sides != u"front" && request.sides != u"reverse")
        return Fail(QStringLiteral("The side must be both, front or reverse"), 2);
    bool ok = false;
    // toInt clears ok for text that is not a whole number, so each check tests ok before the
    // range. The variable is set anew by every call.
    request.dpi = parser.value(dpiOption).toInt(&ok);
    if (!ok || (request.dpi != 300 && request.dpi != 600))
        return Fail(QStringLiteral("The resolution must be 300 or 600 dpi"), 2);
    // The option has no default value, so leaving it out keeps 0, the fill mode. An explicit 0 is
    // refused.
    if (parser.isSet(copiesOption)) {
        request.copies = parser.value(copiesOption).toInt(&ok);
        if (!ok || request.copies < 1 || request.copies > 9999)
            return Fail(QStringLiteral("The copies must be a number from 1 to 9999"), 2);
    }
    request.start = parser.value(startOption).toInt(&ok);
    if (!ok || request.start < 0 || request.start > 9999)
        return Fail(QStringLiteral("The start must be a number from 0 to 9999"), 2);
    request.jpegQuality = parser.value(qualityOption).toInt(&ok);
    if (!ok || request.jpegQuality < 1 || request.jpegQuality > 100)
        return Fail(QStringLiteral("The quality must be a number from 1 to 100"), 2);
    const QString marks = parser.value(marksOption);
    if (marks == u"none")
        request.marks = TCutMarks::None;
    else if (marks == u"lines")
        request.marks = TCutMarks::Lines;
    else if (marks == u"marks")
        request.marks = TCutMarks::Marks;
    else if (marks == u"cross" || marks == u"crosses")
        request.marks = TCutMarks::Crosses;
    else
        return Fail(QStringLiteral("The marks must be none, lines, marks or cross"), 2);
    const QString flip = parser.value(flipOption);
    if (flip != u"long" && flip != u"short")
        return Fail(QStringLiteral("The flip edge must be long or short"), 2);
    request.flip = flip == u"short" ? TFlipEdge::Short : TFlipEdge::Long;
    // The value alone cannot show this, since the parser supplies "long" when the option is
    // absent.
    request.flipGiven = parser.isSet(flipOption);
    {
        bool copiesOk = false;
        request.sheetCopies = parser.value(sheetCopiesOption).toInt(&copiesOk);
        if (!copiesOk || request.sheetCopies < 1 || request.sheetCopies > 999)
            return Fail(QStringLiteral("The copies of a sheet must be a number from 1 to 999"), 2);
    }

    // Falls back to the first entry when the list has only one: min(1, 1 - 1) is 0. The list is
    // known not to be empty here.
    int paperIndex = std::min<int>(1, int(papers.list.size()) - 1);
    if (parser.isSet(paperOption)) {
        paperIndex = FindPaper(papers.list, parser.value(paperOption));
        if (paperIndex == -2)
            return Fail(QStringLiteral("More than one paper format starts with \"%1\"").arg(parser.value(paperOption)), 2);
        if (paperIndex < 0)
            return Fail(QStringLiteral("No paper format \"%1\" (see --list-papers)").arg(parser.value(paperOption)), 2);
    }

    TPrintLayout layout;
    layout.PaperSheetMain = papers.list[std::size_t(paperIndex)];
    layout.printDpi = request.dpi;
    layout.marks = request.marks;
    layout.startCell = request.start;
    // This edge is final for sheet files; PrintToQueue replaces it when it has worked out the
    // printer's.
    layout.flipEdge = request.flip;
    layout.Maximize = false;
    // The cards in the layout carry only image keys; the pictures stay in this cache, which
    // therefore has to last until the sheets are written.
    TCardImageCache images;
    // Shared by the rendering of all projects and by the print job's PDF, so it is declared
    // outside the loop.
    TTempManager temp;
    for (int i = 0; i < request.projects.size(); ++i) {
        const QString &project = request.projects.at(i);
        // One project that fails ends the command, and no sheet has been written at that point.
        const TPrintSides sides = RenderProjectForPrint(project, &temp);
        if (!sides.ok)
            return Fail(QStringLiteral("%1: %2").arg(project, sides.error));
        TPrintCardInfo card;
        // The key uses the position and not the file name, so a project given twice gets two
        // entries, "card:0:A" and "card:1:A".
        card.CardAImg = QStringLiteral("card:%1:A").arg(i);
        images.insert(card.CardAImg, sides.face);
        if (!sides.reverse.isNull()) {
            card.CardBImg = QStringLiteral("card:%1:B").arg(i);
            images.insert(card.CardBImg, sides.reverse);
        }
        card.CardWMax = sides.face.width();
        card.CardHMax = sides.face.height();
        // One sheet has one design resolution and one bleed; those of later projects are not used.
        if (i == 0) {
            layout.designDpi = sides.designDpi;
            layout.bleedMm = sides.bleedMm;
        }
        if (request.copies > 0) {
            card.CardCount = request.copies;
        } else if (i == 0) {
            // Fill mode: the first card sets no count of its own and leaves it to the layout to
            // fill the sheet.
            layout.Maximize = true;
        } else {
            // The metrics are brought up to date before asking for room, because the card added in
            // the previous round has changed them.
            layout.UpdateMetricsOnly();
            if (!layout.MustAddCard())
                return Fail(QStringLiteral("%1: no room left on the sheet").arg(project));
            card.CardCount = 1;
        }
        layout.PrintCardArr.push_back(card);
        // In fill mode the sheet is laid out as soon as the first card is in, so that later cards
        // are tested against the filled sheet.
        if (i == 0 && request.copies == 0)
            layout.UpdateSheetMetrics();
    }
    // Read before the update below, which can lower the counts to what fits. With 12 copies asked
    // for and room for 10, the difference reported is 2.
    const int asked = layout.TotalCount();
    layout.UpdateSheetMetrics();
    // Tested before the count of left-out copies, since a card larger than the sheet is an error
    // and not a shortage of room.
    if (layout.Capacity() == 0)
        return Fail(QStringLiteral("The card does not fit on the sheet; choose another paper or smaller margins"));
    // Only a notice: the sheet is still made with the copies that fit.
    if (layout.TotalCount() < asked)
        QTextStream(stderr) << "The sheet holds " << layout.Capacity() << " cards; " << (asked - layout.TotalCount())
                            << " copies left out\n";

    // The job is titled after the first project without folder or last extension: "cards.v2.prgi"
    // gives "cards.v2".
    if (!request.printer.isEmpty())
        return PrintToQueue(layout, images, request, QFileInfo(request.projects.first()).completeBaseName(), temp);

    TSheetSaveOptions options;
    options.jpegQuality = request.jpegQuality;
    const TSheetSaveResult result = SaveSheets(layout, images, request.output, options);
    if (!result.ok)
        return Fail(result.error);
    QTextStream out(stdout);
    // Prints the names that were really written, as the reverse sheet goes to a file of its own.
    for (const QString &f : result.files)
        out << f << "\n";
    return 0;
}

} // namespace vellumo::cli
