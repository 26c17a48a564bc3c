// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-cli dump [--entries | --tree] FILE: shows what a container holds.
#include "commands.h"

#include "persist/projectfile.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace vellumo::cli {

namespace {

void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int fail(const QString &message, int status = 1)
{
    const QByteArray bytes = (message + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return status;
}

// One line per value: backslash, line feed and carriage return written as \\, \n and \r.
QString escaped(QString s)
{
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

void printEntries(TProjectFile &container)
{
    for (const TContainerEntry &e : container.Entries())
        out(escaped(e.Name) + u'\t' + QString::number(e.Offset) + u'\t' + QString::number(e.Size) + u'\n');
}

// Document order, two spaces per level below the root; walked with a stack so any depth prints.
void printTree(const TElementDocXML *root)
{
    struct Item
    {
        const TElementDocXML *element;
        int depth;
    };
    std::vector<Item> pending;
    if (root)
        pending.push_back({root, 0});
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        QString line = QString(item.depth * 2, u' ') + escaped(item.element->Name);
        if (!item.element->Text.isEmpty())
            line += QStringLiteral(": ") + escaped(item.element->Text);
        out(line + u'\n');
        const TBlockDocXML &children = item.element->Elements();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({it->get(), item.depth + 1});
    }
}

} // namespace

int dumpCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the document or the embedded files of a container."));
    const QCommandLineOption entries(QStringLiteral("entries"),
                                     QStringLiteral("List the embedded files: name, offset and size."));
    const QCommandLineOption tree(QStringLiteral("tree"),
                                  QStringLiteral("Show the parsed elements as a tree."));
    parser.addOption(entries);
    parser.addOption(tree);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The container to read."));
    if (!parser.parse(arguments))
        return fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        out(CommandHelp(parser, QStringLiteral("dump")));
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return fail(QStringLiteral("Usage: vellumo-cli dump [--entries | --tree] FILE"), 2);
    if (parser.isSet(entries) && parser.isSet(tree))
        return fail(QStringLiteral("--entries and --tree cannot be combined"), 2);
    const QString file = files.first();
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("File not found: %1").arg(file));

    TProjectFile container;
    container.SetFileName(file);
    try {
        container.OpenFile(true);
        // A document the reader refuses (broken, or nested too deeply) is not shown in any form. Without a
        // root it is read again to tell a refused document from one that simply holds no element.
        if (!container.GetRoot() && !TSimploXML().LoadFromString(container.StoredXML()))
            return fail(QStringLiteral("The document in \"%1\" cannot be read").arg(file));
        if (parser.isSet(entries))
            printEntries(container);
        else if (parser.isSet(tree))
            printTree(container.GetRoot());
        else
            out(container.StoredXML() + u'\n');
    } catch (const TFileError &e) {
        std::fflush(stdout);
        return fail(AboutFile(file, e.message()));
    }
    return 0;
}

} // namespace vellumo::cli
