// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-cli print PROJECT... -o SHEET.pdf: sheets of cards with cut marks, as the print window saves them.
#include "commands.h"

#include "print/papersheet.h"
#include "print/printcards.h"
#include "print/printlayout.h"
#include "print/printsheets.h"
#include "persist/tempmanager.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace vellumo::cli {

namespace {

// What the command was asked to do.
struct PrintRequest
{
    QStringList projects;
    QString output;
    QString paper;
    // Copies of every card; 0 fills the sheet with the first card and gives each later card one.
    int copies = 0;
    int dpi = 600;
    TCutMarks marks = TCutMarks::Marks;
    int start = 0;
    TFlipEdge flip = TFlipEdge::Long;
    int jpegQuality = 100;
};

// The user's paper list when there is one, else the installed list; nothing is written.
TPaperListResult PaperList()
{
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
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name == name)
            return int(i);
    }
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

int Fail(const QString &message, int status = 1)
{
    QTextStream(stderr) << message << "\n";
    return status;
}

} // namespace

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
    parser.addOptions({outputOption, paperOption, listOption, copiesOption, dpiOption, marksOption, startOption,
                       flipOption, qualityOption});
    parser.addPositionalArgument(QStringLiteral("projects"), QStringLiteral("Project files (.prgi)."),
                                 QStringLiteral("PROJECT..."));
    if (!parser.parse(arguments))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << CommandHelp(parser, QStringLiteral("print"));
        return 0;
    }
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
    if (request.projects.isEmpty() || !parser.isSet(outputOption))
        return Fail(QStringLiteral("Usage: vellumo-cli print PROJECT... -o SHEET.pdf|png|jpg|tif [--paper NAME] "
                                   "[--copies N] [--dpi 300|600] [--marks none|lines|marks|cross] [--start N]"),
                    2);
    request.output = parser.value(outputOption);
    if (SheetFormatForFileName(request.output) == TSheetFormat::None)
        return Fail(QStringLiteral("The output must end in .pdf, .png, .jpg, .tif or .bmp"), 2);
    bool ok = false;
    request.dpi = parser.value(dpiOption).toInt(&ok);
    if (!ok || (request.dpi != 300 && request.dpi != 600))
        return Fail(QStringLiteral("The resolution must be 300 or 600 dpi"), 2);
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
    layout.flipEdge = request.flip;
    layout.Maximize = false;
    TCardImageCache images;
    TTempManager temp;
    for (int i = 0; i < request.projects.size(); ++i) {
        const QString &project = request.projects.at(i);
        const TPrintSides sides = RenderProjectForPrint(project, &temp);
        if (!sides.ok)
            return Fail(QStringLiteral("%1: %2").arg(project, sides.error));
        TPrintCardInfo card;
        card.CardAImg = QStringLiteral("card:%1:A").arg(i);
        images.insert(card.CardAImg, sides.face);
        if (!sides.reverse.isNull()) {
            card.CardBImg = QStringLiteral("card:%1:B").arg(i);
            images.insert(card.CardBImg, sides.reverse);
        }
        card.CardWMax = sides.face.width();
        card.CardHMax = sides.face.height();
        if (i == 0) {
            layout.designDpi = sides.designDpi;
            layout.bleedMm = sides.bleedMm;
        }
        if (request.copies > 0) {
            card.CardCount = request.copies;
        } else if (i == 0) {
            layout.Maximize = true;
        } else {
            layout.UpdateMetricsOnly();
            if (!layout.MustAddCard())
                return Fail(QStringLiteral("%1: no room left on the sheet").arg(project));
            card.CardCount = 1;
        }
        layout.PrintCardArr.push_back(card);
        if (i == 0 && request.copies == 0)
            layout.UpdateSheetMetrics();
    }
    const int asked = layout.TotalCount();
    layout.UpdateSheetMetrics();
    if (layout.Capacity() == 0)
        return Fail(QStringLiteral("The card does not fit on the sheet; choose another paper or smaller margins"));
    if (layout.TotalCount() < asked)
        QTextStream(stderr) << "The sheet holds " << layout.Capacity() << " cards; " << (asked - layout.TotalCount())
                            << " copies left out\n";

    TSheetSaveOptions options;
    options.jpegQuality = request.jpegQuality;
    const TSheetSaveResult result = SaveSheets(layout, images, request.output, options);
    if (!result.ok)
        return Fail(result.error);
    QTextStream out(stdout);
    for (const QString &f : result.files)
        out << f << "\n";
    return 0;
}

} // namespace vellumo::cli
