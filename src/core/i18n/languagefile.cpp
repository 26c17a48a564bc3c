// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/languagefile.h"

#include "base/textcodec.h"

#include <QFile>

namespace vellumo {

std::optional<TLanguageFile> TLanguageFile::load(const QString &path)
{
    QFile file(path);
    // The size test comes before reading, so a huge file is never loaded into memory. A file of
    // exactly kMaxBytes is accepted.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return std::nullopt;
    // A file that grows while it is read still yields no more than the limit.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    return fromText(decodeText(bytes));
}

TLanguageFile TLanguageFile::fromText(QStringView text)
{
    TLanguageFile file;
    QString section;
    // Points into mIndex. It stays valid because mIndex gains entries only at a section line,
    // which sets the pointer anew.
    QHash<QString, qsizetype> *keys = nullptr;
    for (QStringView line : text.tokenize(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a closing bracket the rest of the line is the name; text after the bracket
            // is ignored. "[ Form1 ]" gives "Form1".
            section = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            keys = &file.mIndex[section.toCaseFolded()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines before the first section, lines without "=" and lines that start with it.
        if (!keys || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        const QString folded = key.toCaseFolded();
        if (key.isEmpty() || keys->contains(folded))
            continue;
        QString value = line.mid(eq + 1).trimmed().toString();
        // The length test keeps a lone quote from matching as both ends. Blanks inside the quotes
        // survive, as trimming is already done.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // The size before the append is the index the new entry will get.
        keys->insert(folded, file.mEntries.size());
        file.mEntries.append({section, key, value});
    }
    return file;
}

std::optional<QString> TLanguageFile::value(QStringView section, QStringView key) const
{
    const auto keys = mIndex.constFind(section.toString().toCaseFolded());
    if (keys == mIndex.cend())
        return std::nullopt;
    const auto found = keys->constFind(key.toString().toCaseFolded());
    if (found == keys->cend())
        return std::nullopt;
    return mEntries.at(*found).value;
}

} // namespace vellumo
