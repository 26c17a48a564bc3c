// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <utility>

namespace {

struct CommandEntry
{
    const char *name;
    const char *summary;
    vellumo::cli::Command run;
};

// Filled as commands are added.
const CommandEntry kCommands[] = {
    {"dump", "print a container's document (--entries: embedded files, --tree: elements)",
     vellumo::cli::dumpCommand},
    {"export", "write a project's sides as .jpg, .png, .tif or .pdf at 300, 600 or 1200 dpi",
     vellumo::cli::exportCommand},
    {"convert", "convert an old-format template (.vlt) into a project file beside it",
     vellumo::cli::convertCommand},
    {nullptr, nullptr, nullptr},
};

int usage(int status)
{
    QTextStream err(stderr);
    err << "Usage: vellumo-cli <command> [options] FILE\n\nCommands:\n";
    for (const CommandEntry &c : kCommands) {
        if (c.name)
            err << "  " << c.name << "\t" << c.summary << "\n";
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // Text needs the font system of a GUI application; the tool never opens a window, so it runs on the
    // offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vellumo"));

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage(2);
    if (args.first() == u"--help" || args.first() == u"-h")
        return usage(0);
    for (const CommandEntry &c : kCommands) {
        if (c.name && args.first() == QLatin1StringView(c.name))
            return c.run(args);
    }
    QTextStream(stderr) << "Unknown command: " << args.first() << "\n";
    return usage(2);
}
