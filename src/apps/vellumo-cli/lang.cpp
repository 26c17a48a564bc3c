// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-cli lang-template: a complete language file with the built-in texts, a translator's start.
// vellumo-cli lang-check FILE: what a language file lacks and what it has that the program does not read.
#include "commands.h"

#include "i18n/captions.h"
#include "i18n/language.h"
#include "i18n/languagefile.h"

#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace vellumo::cli {

namespace {

void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int fail(const QString &message, int status)
{
    const QByteArray bytes = (message + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return status;
}

// A text as one line of the file: line breaks become the "|" the program turns back into them.
QString fileValue(const QString &text)
{
    QString value = text;
    value.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    value.replace(u'\n', u'|');
    value.replace(u'\r', u'|');
    return value.trimmed();
}

bool isWindowRow(const TCaptionEntry &row)
{
    return !row.section.startsWith(QStringLiteral("Version"));
}

// The window of a window-text key: the part before the first dot.
QString windowOfKey(const QString &key)
{
    return key.section(u'.', 0, 0);
}

// A window-text key and the keys of the component's other names: "Form1.actNewCard.Caption" also as
// "Form1.N5.Caption". The own key comes last, as the program reads them.
QStringList keysOfWindowRow(const QString &key)
{
    const QStringList parts = key.split(u'.');
    QStringList keys;
    if (parts.size() == 3) {
        for (const QString &alias : ComponentAliases(parts.at(0), parts.at(1)))
            keys.append(parts.at(0) + u'.' + alias + u'.' + parts.at(2));
    }
    keys.append(key);
    return keys;
}

// "%1", "%s" and the like, which the program fills in: a translation keeps the same ones.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%(\\d+|s|d)"));
    QStringList found;
    for (const QRegularExpressionMatch &m : pattern.globalMatch(text))
        found.append(m.captured(0));
    found.sort();
    return found;
}

bool isHelp(const QString &argument)
{
    return argument == u"--help" || argument == u"-h";
}

} // namespace

int langTemplateCommand(const QStringList &arguments)
{
    if (arguments.size() == 2 && isHelp(arguments.at(1))) {
        out(QStringLiteral("Usage: vellumo-cli lang-template > Language.ini\n\n"
                           "Prints a language file of every text with its built-in text, for translators.\n"));
        return 0;
    }
    if (arguments.size() != 1)
        return fail(QStringLiteral("Usage: vellumo-cli lang-template > Language.ini"), 2);
    out(QStringLiteral("; Vellumo language file. Translate each value and save the file as UTF-8 in the\n"
                       "; program's Lang folder; it is offered in the View menu under its file name.\n"
                       "; A \"|\" in a value is a line break. A missing or empty value keeps the built-in "
                       "text.\n"));
    QString section;
    for (const TCaptionEntry &row : AllCaptions()) {
        if (row.section != section) {
            section = row.section;
            out(QStringLiteral("\n[") + section + QStringLiteral("]\n"));
        }
        out(row.key + u'=' + fileValue(row.text) + u'\n');
    }
    return 0;
}

int langCheckCommand(const QStringList &arguments)
{
    if (arguments.size() == 2 && isHelp(arguments.at(1))) {
        out(QStringLiteral("Usage: vellumo-cli lang-check FILE\n\n"
                           "Lists the texts the language FILE lacks or leaves empty, those whose placeholders\n"
                           "differ from the built-in text's, and the keys the program does not read. Exits 1\n"
                           "when a text is missing, empty or has other placeholders.\n"));
        return 0;
    }
    if (arguments.size() != 2)
        return fail(QStringLiteral("Usage: vellumo-cli lang-check FILE"), 2);
    const std::optional<TLanguageFile> file = TLanguageFile::load(arguments.at(1));
    if (!file)
        return fail(QStringLiteral("Cannot read \"%1\"").arg(arguments.at(1)), 1);

    int missing = 0;
    int mismatched = 0;
    // Case-folded "section\nkey" of every entry of the file that the program reads.
    QSet<QString> known;
    auto id = [](const QString &section, const QString &key) -> QString {
        return section.toCaseFolded() + u'\n' + key.toCaseFolded();
    };
    for (const TCaptionEntry &row : AllCaptions()) {
        // A window text counts in any section the window reads; the last one with a value wins.
        const QStringList sections =
            isWindowRow(row) ? WindowSections(windowOfKey(row.key)) : QStringList{row.section};
        // A component's other names (Form1.N5.Caption for Form1.actNewCard.Caption) are read as well.
        const QStringList keys = isWindowRow(row) ? keysOfWindowRow(row.key) : QStringList{row.key};
        std::optional<QString> value;
        for (const QString &section : sections) {
            for (const QString &key : keys) {
                if (const auto v = file->value(section, key)) {
                    known.insert(id(section, key));
                    if (!v->trimmed().isEmpty() || !value)
                        value = v;
                }
            }
        }
        if (!value) {
            out(QStringLiteral("missing\t[%1] %2\n").arg(row.section, row.key));
            ++missing;
        } else if (value->trimmed().isEmpty()) {
            out(QStringLiteral("empty\t[%1] %2\n").arg(row.section, row.key));
            ++missing;
        } else if (placeholders(*value) != placeholders(row.text)) {
            out(QStringLiteral("placeholders\t[%1] %2: %3 instead of %4\n")
                    .arg(row.section, row.key, placeholders(*value).join(u' '),
                         placeholders(row.text).join(u' ')));
            ++mismatched;
        }
    }
    int unknown = 0;
    for (const TLanguageFile::Entry &entry : file->entries()) {
        if (!known.contains(id(entry.section, entry.key))) {
            out(QStringLiteral("unknown\t[%1] %2\n").arg(entry.section, entry.key));
            ++unknown;
        }
    }
    fail(QStringLiteral("%1 missing or empty, %2 with other placeholders, %3 unknown")
             .arg(missing)
             .arg(mismatched)
             .arg(unknown),
         0);
    return missing > 0 || mismatched > 0 ? 1 : 0;
}

} // namespace vellumo::cli
