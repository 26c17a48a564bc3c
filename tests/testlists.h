// SPDX-License-Identifier: GPL-3.0-or-later
// Lists the tests compare: the files below a folder, and names written as Latin literals.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace vellumo {

// Every file below the folder, relative to it, sorted.
inline QStringList FilesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

inline QStringList Latin(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

} // namespace vellumo
