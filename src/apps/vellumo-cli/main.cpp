// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include <QCoreApplication>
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
    QCoreApplication app(argc, argv);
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
