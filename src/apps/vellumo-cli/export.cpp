// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-cli export CARD.prgi -o OUT.png [--dpi 300|600|1200] [--cmyk]: a project as picture or PDF files.
#include "commands.h"

#include "export/cardexport.h"
#include "persist/tempmanager.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace vellumo::cli {

namespace {

// What the command was asked to do.
struct ExportRequest
{
    QString project;
    QString output;
    // Only dpi and cmyk are set from the command line; any other option keeps its own default.
    ExportOptions options;
};

} // namespace

// Checks the whole command line before ExportProjectFile runs, so wrong usage returns 2 without
// starting an export. A failed export returns 1, and success or help returns 0.
int exportCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the sides of a project as JPEG, PNG, TIFF or PDF (by the output's extension in any letter "
        "case: .jpg .jpeg .png .tif .tiff .pdf). A two-sided card also writes the reverse, with \"r\" before the extension."));
    parser.addHelpOption();
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("The file to write."), QStringLiteral("file"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("300, 600 (default) or 1200."),
                                       QStringLiteral("dpi"), QStringLiteral("600"));
    const QCommandLineOption cmykOption(QStringLiteral("cmyk"),
                                        QStringLiteral("Separate into CMYK for printing; only with a TIFF output."));
    parser.addOptions({outputOption, dpiOption, cmykOption});
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("The project file (.prgi)."));
    QTextStream err(stderr);
    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << CommandHelp(parser, QStringLiteral("export"));
        return 0;
    }

    ExportRequest request;
    const QStringList files = parser.positionalArguments();
    // The parser does not insist on an option being given, so a missing -o has to be caught here;
    // otherwise the output name would be an empty string.
    if (files.size() != 1 || !parser.isSet(outputOption)) {
        err << "Usage: vellumo-cli export CARD.prgi -o OUT.png [--dpi 300|600|1200] [--cmyk]\n";
        return 2;
    }
    request.project = files.first();
    request.output = parser.value(outputOption);
    bool ok = false;
    // Without --dpi the declared default "600" takes the same path. Text that is no number, such
    // as "600dpi", clears ok, while "400" converts but is refused by IsExportResolution; both
    // return 2.
    request.options.dpi = parser.value(dpiOption).toInt(&ok);
    if (!ok || !IsExportResolution(request.options.dpi)) {
        err << "The resolution must be 300, 600 or 1200 dpi\n";
        return 2;
    }
    // The flag is passed on as given; the output's extension is not compared with it here.
    request.options.cmyk = parser.isSet(cmykOption);

    // Declared in this scope because the export receives only a pointer to it, so it must outlive
    // the call.
    TTempManager temp;
    const CardExportResult result =
        ExportProjectFile(request.project, request.output, request.options, &temp);
    if (!result.ok) {
        err << AboutFile(request.project, result.error) << "\n";
        return 1;
    }
    QTextStream out(stdout);
    // One path a line, taken from the result rather than from the -o value, since a two-sided card
    // produces more than one file.
    for (const QString &f : result.files)
        out << f << "\n";
    return 0;
}

} // namespace vellumo::cli
