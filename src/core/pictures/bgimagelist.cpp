// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/bgimagelist.h"

#include "base/textcodec.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace vellumo {

namespace {

// A name that stays inside the pictures folder.
bool PlainFileName(const QString &name)
{
    // Names from the list are appended to the folder path in Pictures, so a separator or ".."
    // would lead out of it.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

// Both folders must end in "/", because file names are appended to them directly.
QString TBGImageList::FindListFile(const QString &programFolder, const QString &userDataFolder)
{
    if (userDataFolder.isEmpty())
        return {};
    const QString user = userDataFolder + QStringLiteral("BGImages.dat");
    if (QFileInfo(user).isFile())
        return user;
    const QString delivered = programFolder + QStringLiteral("Data/BGImages.dat");
    if (!QFileInfo(delivered).isFile())
        return {};
    QDir().mkpath(userDataFolder);
    // QFile::copy writes a temporary file and renames it, so an interrupted copy leaves no half list.
    if (!QFile::copy(delivered, user))
        return {};
    // A copy of a read-only installed file stays the user's to edit.
    QFile::setPermissions(user, QFile::permissions(user) | QFileDevice::WriteOwner);
    return user;
}

// An empty list and no value differ: a readable file without one usable line still counts as a
// list, and Categories then offers "all" and "other".
std::optional<QList<TBGImageList::Line>> TBGImageList::ReadListFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    // Asks for one byte above the limit, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    QString text = decodeText(bytes);
    // Pairs go first; otherwise the next step would turn each CR LF into two line breaks and
    // double the rows counted against the limit.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList rows = text.split(u'\n');
    // A line break at the end adds an empty last row, so 20000 lines split into 20001 rows.
    if (rows.size() > kMaxLines + 1)
        return std::nullopt;
    QList<Line> lines;
    for (const QString &row : rows) {
        if (row.size() > kMaxLineLength)
            continue;
        const qsizetype eq = row.indexOf(u'=');
        if (eq <= 0)
            continue;
        // "Sea=a=b.jpg" gives the category "Sea" and the file "a=b.jpg".
        Line line{row.left(eq), row.mid(eq + 1)};
        // Trimming serves this test alone. The category keeps its spaces, so "Sea" and "Sea " are
        // two categories.
        if (line.category.trimmed().isEmpty() || !PlainFileName(line.file))
            continue;
        lines << line;
    }
    return lines;
}

TBGImageList::TBGImageList(const QString &picturesFolder, QList<Line> lines)
    : mFolder(picturesFolder), mLines(std::move(lines)), mHasList(true)
{}

TBGImageList TBGImageList::Load(const QString &programFolder, const QString &userDataFolder)
{
    const auto lines = ReadListFile(FindListFile(programFolder, userDataFolder));
    if (!lines)
        return {};
    return TBGImageList(programFolder + QStringLiteral("Data/Images/Pictures/"), *lines);
}

QList<TBGImageList::Category> TBGImageList::Categories() const
{
    if (!mHasList)
        return {};
    QStringList names;
    QSet<QString> seen;
    for (const Line &line : mLines) {
        // Names are compared exactly, so "Sea" and "sea" are both listed.
        if (!seen.contains(line.category)) {
            seen.insert(line.category);
            names << line.category;
        }
    }
    // The locale is fixed, so the order does not follow the system language.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names the collator holds equal, such as "Sea" and "sea", stay in the order of their first
    // lines.
    std::stable_sort(names.begin(), names.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QList<Category> list{{Category::Kind::All, {}}};
    for (const QString &name : names)
        list << Category{Category::Kind::Named, name};
    list << Category{Category::Kind::Other, {}};
    return list;
}

QStringList TBGImageList::Pictures(const Category &category) const
{
    QStringList names;
    switch (category.kind) {
    case Category::Kind::All:
        for (const Line &line : mLines)
            names << line.file;
        break;
    case Category::Kind::Named:
        for (const Line &line : mLines) {
            if (line.category == category.name)
                names << line.file;
        }
        break;
    case Category::Kind::Other:
        names = OtherPictures();
        break;
    }
    QStringList paths;
    for (const QString &name : names) {
        // Relies on mFolder ending in "/".
        const QString path = mFolder + name;
        if (QFileInfo(path).isFile())
            paths << path;
    }
    return paths;
}

QStringList TBGImageList::OtherPictures() const
{
    // An empty path would make QDir list the current directory.
    if (mFolder.isEmpty())
        return {};
    QSet<QString> listed;
    for (const Line &line : mLines)
        listed.insert(line.file);
    const QDir folder(mFolder);
    // Read and sorted by name once; each extension pass below keeps that order. With b.png, a.png
    // and c.jpg the result is c.jpg, a.png, b.png.
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
    QStringList other;
    for (const char *extension : {"jpg", "jpeg", "bmp", "png"}) {
        for (const QFileInfo &file : files) {
            const QString name = file.fileName();
            // The extension ignores letter case but the listed name does not: a line naming
            // "A.jpg" does not hide a file "a.jpg".
            if (file.suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0 &&
                !listed.contains(name))
                other << name;
        }
    }
    return other;
}

} // namespace vellumo
