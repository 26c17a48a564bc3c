// SPDX-License-Identifier: GPL-3.0-or-later
#include "inifile.h"

#include "base/textcodec.h"

#include <QFile>

namespace vellumo {

// Parses INI text into a list of sections, each with its entries in file order, and answers
// lookups by scanning these lists from the front. Repeated names are kept as they come, not
// merged, so the first match decides. The typed readers all rest on findValue, which itself goes
// through findSection.
IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    const QString text = decodeText(bytes);
    Section *current = nullptr;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // Trimming also removes the carriage return that a CRLF file leaves before each split.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // "[Main]" has its bracket at 5, so 4 characters are taken; without a closing bracket
            // the length -1 takes the rest of the line.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            ini.mSections.append(Section{name, {}});
            // Taken anew after every append, because growing the list may move its sections.
            current = &ini.mSections.last();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Drops entries before the first section, lines without "=" and lines with nothing before
        // it.
        if (!current || eq <= 0)
            continue;
        // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c".
        QString value = line.mid(eq + 1).trimmed().toString();
        // The size test keeps a lone quote, which both starts and ends the text, from counting as
        // a pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        current->entries.append(Entry{line.left(eq).trimmed().toString(), value});
    }
    return ini;
}

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : mSections)
        names.append(s.name);
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries) {
            if (!names.contains(e.key, Qt::CaseInsensitive))
                names.append(e.key);
        }
    }
    return names;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // Entries of a later section with the same name are not reached by lookups, though sections()
    // still lists that name.
    for (const Section &s : mSections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const QString *IniFile::findValue(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e.value;
    }
    return nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString *v = findValue(section, key);
    return v ? *v : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString *v = findValue(section, key);
    if (!v)
        return defaultValue;
    bool ok = false;
    int n = 0;
    // "$1F" reads as 31. The result must fit a signed int, so "$FFFFFFFF" fails and gives the
    // default.
    if (v->startsWith(u'$'))
        n = QStringView(*v).mid(1).toInt(&ok, 16);
    else if (v->startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        n = QStringView(*v).mid(2).toInt(&ok, 16);
    else
        n = v->toInt(&ok, 10);
    return ok ? n : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Words such as "true" are not numbers here and yield the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

} // namespace vellumo
