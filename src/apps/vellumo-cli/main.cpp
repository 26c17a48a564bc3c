// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include "base/programfolders.h"
#include "base/safefile.h"
#include "persist/tempmanager.h"
#include "templates/programfonts.h"

#include <QGuiApplication>
#include <QTextStream>

#include <memory>

namespace {

struct CommandEntry
{
    const char *name;
    const char *summary;
    vellumo::cli::Command run;
    // Renders text, which needs the font system of a GUI application.
    bool needsFonts;
    // Reads its files while the program's fonts are added (all of its text is laid out by the card
    // reader, which waits for them).
    bool fontsWhileReading = false;
};

// Filled as commands are added.
const CommandEntry kCommands[] = {
    {"dump", "print a container's document (--entries: embedded files, --tree: elements)",
     vellumo::cli::dumpCommand, false},
    {"export", "write a project's sides as .jpg, .png, .tif or .pdf at 300, 600 or 1200 dpi",
     vellumo::cli::exportCommand, true, true},
    {"convert", "convert an old-format template (.vlt) into a project file beside it",
     vellumo::cli::convertCommand, false},
    {"lang-template", "print a language file of every text with its built-in text, for translators",
     vellumo::cli::langTemplateCommand, false},
    {"lang-check", "list the texts a language FILE lacks or leaves empty and the keys the program does not read",
     vellumo::cli::langCheckCommand, false},
    {"import", "append a spreadsheet's rows (.xlsx, .xls, .ods, .csv) to the contact database",
     vellumo::cli::importCommand, false},
    {"print", "lay out copies of projects on a sheet with cut marks and write it as .pdf, .png, .jpg, .tif or .bmp",
     vellumo::cli::printCommand, true},
    {nullptr, nullptr, nullptr, false},
};

// The list of commands: asked for, on standard output; after a wrong command line, on standard error.
int usage(int status)
{
    QTextStream stream(status == 0 ? stdout : stderr);
    stream << "Usage: vellumo-cli COMMAND [options] FILE...\n"
              "       vellumo-cli COMMAND --help\n"
              "       vellumo-cli --help | --version\n\nCommands:\n";
    for (const CommandEntry &c : kCommands) {
        if (c.name)
            stream << "  " << QString::fromLatin1(c.name).leftJustified(15) << c.summary << "\n";
    }
    return status;
}

const CommandEntry *findCommand(int argc, char *argv[])
{
    if (argc < 2)
        return nullptr;
    for (const CommandEntry &c : kCommands) {
        if (c.name && qstrcmp(argv[1], c.name) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    vellumo::IgnoreFileSizeSignal();
    const CommandEntry *command = findCommand(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (command && command->needsFonts) {
        // The tool never opens a window: the GUI application runs on the offscreen platform unless told
        // otherwise.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Temporary folders of earlier runs that were killed go; a signal now removes this run's.
    vellumo::TTempManager::RemoveAbandonedFolders();
    vellumo::RemoveAbandonedPartialFiles();
    vellumo::CleanUpAndExitOnTerminationSignals();
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellumo"));

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage(2);
    if (args.first() == u"--help" || args.first() == u"-h")
        return usage(0);
    if (args.first() == u"--version" || args.first() == u"-v") {
        QTextStream(stdout) << "vellumo-cli " << PROJECT_VERSION_STRING << "\n";
        return 0;
    }
    // Cards are drawn with the program's own fonts, the face names files use mapped to them, as in the
    // program.
    vellumo::TProgramFonts fonts;
    if (command && command->fontsWhileReading)
        fonts.SetUpInBackground(vellumo::ProgramFolders::programFolder());
    else if (command && command->needsFonts)
        fonts.SetUp(vellumo::ProgramFolders::programFolder());
    if (command)
        return command->run(args);
    QTextStream(stderr) << "vellumo-cli: unknown command \"" << args.first() << "\"\n\n";
    return usage(2);
}
