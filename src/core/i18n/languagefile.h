// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vellumo {

// The text of a language file: "[Section]" lines, each followed by "key=value" lines. Section and key
// names compare without regard to letter case; names and values are trimmed; a value wrapped in double
// quotes loses them; when a key occurs twice in a section the first wins, and a section written twice
// is one. Lines starting with ';' are comments, lines before the first section are ignored.
class TLanguageFile
{
public:
    // Files larger than this are not language files and are not read.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    // The file decoded by its byte-order mark, as UTF-8, or as code page 1251; nothing when it cannot be
    // read or is larger than kMaxBytes.
    static std::optional<TLanguageFile> load(const QString &path);
    static TLanguageFile fromText(QStringView text);

    // The value of a key; nothing when the section or the key is not there.
    std::optional<QString> value(QStringView section, QStringView key) const;

    struct Entry
    {
        QString section; // as written in the file
        QString key;
        QString value;
    };
    // Every key once, in the order of the file.
    const QList<Entry> &entries() const { return mEntries; }

private:
    QList<Entry> mEntries;
    // Case-folded "section" then case-folded "key" to the index in mEntries.
    QHash<QString, QHash<QString, qsizetype>> mIndex;
};

} // namespace vellumo
