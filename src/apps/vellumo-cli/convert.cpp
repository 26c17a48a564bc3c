// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-cli convert OLD.vlt: turns an old-format template into a project file beside it.
#include "commands.h"

#include "persist/legacyimport.h"
#include "persist/projectfile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace vellumo::cli {

// Takes exactly one existing file from the arguments and hands it to ImportLegacyFile, whose
// returned text becomes the only line on standard output. Wrong usage ends with status 2, a
// missing file or a failed conversion with 1, and success or help with 0.
int convertCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts an old-format template (.vlt) into a project file (.prgi) beside it."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The old template (.vlt)."));
    if (!parser.parse(arguments)) {
        QTextStream(stderr) << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << CommandHelp(parser, QStringLiteral("convert"));
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        QTextStream(stderr) << "convert takes one old template file\n";
        return 2;
    }
    const QString old = files.first();
    // A folder fails this test as well as a missing path, so neither reaches the import.
    if (!QFileInfo(old).isFile()) {
        QTextStream(stderr) << "File not found: " << old << "\n";
        return 1;
    }
    try {
        // ImportLegacyFile returns before its text is streamed, so a conversion that throws prints
        // nothing to standard output.
        QTextStream(stdout) << ImportLegacyFile(old) << "\n";
    } catch (const TFileError &e) {
        QTextStream(stderr) << AboutFile(old, e.message()) << "\n";
        return 1;
    }
    return 0;
}

} // namespace vellumo::cli
