// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

namespace vellumo::cli {

QString CommandHelp(const QCommandLineParser &parser, const QString &command)
{
    // The parser names the program by the path it was started with and knows nothing of the command; the
    // usage line is shown as the user types it.
    QString text = parser.helpText();
    const qsizetype end = text.indexOf(u'\n');
    const QString first = text.left(end);
    const QString usage = QStringLiteral("Usage: ");
    const QStringList args = QCoreApplication::arguments();
    QString rest;
    if (!args.isEmpty() && first.startsWith(usage + args.constFirst()))
        rest = first.mid(usage.size() + args.constFirst().size());
    else if (first.startsWith(usage))
        rest = first.mid(first.indexOf(u' ', usage.size()));
    else
        return text;
    return usage + QStringLiteral("vellumo-cli ") + command + rest + text.mid(end);
}

QString AboutFile(const QString &file, const QString &message)
{
    if (file.isEmpty() || message.contains(file))
        return message;
    return file + QStringLiteral(": ") + message;
}

} // namespace vellumo::cli
