// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellumo {

// Read-only INI text as older installations wrote it: "[Section]" lines, each followed by "key=value"
// lines. Section and key names compare without regard to letter case; when a name occurs twice the first
// wins. Lines starting with ';' are comments.
class IniFile
{
public:
    IniFile() = default;
    // The text is decoded by its byte-order mark, as UTF-8, or as code page 1251 (see decodeText).
    static IniFile fromBytes(const QByteArray &bytes);
    // A missing or unreadable file reads as an empty one.
    static IniFile load(const QString &path);

    QStringList sections() const;
    bool hasSection(const QString &section) const;
    // The keys of a section in the file's order, each once; empty for a missing section.
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x"; defaultValue for a missing key or other text.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // An integer: 0 is false, anything else true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    const Section *findSection(const QString &name) const;
    const QString *findValue(const QString &section, const QString &key) const;

    QList<Section> mSections;
};

} // namespace vellumo
