// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo {

// The background picture catalogue: the pictures of "Data/Images/Pictures/" and the user's list of
// categories "BGImages.dat", one line per picture, category "=" file name (only the first "=" separates).
class TBGImageList
{
public:
    // One line of the list.
    struct Line
    {
        QString category;
        QString file; // the file name alone, inside the pictures folder
    };

    // Bounds of the list file, which the user may edit or bring from elsewhere.
    static constexpr qint64 kMaxFileBytes = 1 << 20;
    static constexpr int kMaxLines = 20000;
    static constexpr int kMaxLineLength = 1024;

    // The user's "BGImages.dat" in userDataFolder; when it is missing and the program folder holds
    // "Data/BGImages.dat", that file is copied there first. Empty when there is none.
    static QString FindListFile(const QString &programFolder, const QString &userDataFolder);

    // Reads a list file: a byte-order mark selects UTF-8 or UTF-16, otherwise UTF-8 or the Cyrillic code
    // page. Lines without "=", with an empty category or with a name that is not a plain file name (a
    // folder, "." or "..") name no picture and are skipped, as are lines longer than kMaxLineLength.
    // Nothing for a missing file, a file above kMaxFileBytes or one of more than kMaxLines lines.
    static std::optional<QList<Line>> ReadListFile(const QString &path);

    // An empty catalogue: no list file.
    TBGImageList() = default;
    // The catalogue of `picturesFolder` (ending in "/") with the lines of a list file.
    TBGImageList(const QString &picturesFolder, QList<Line> lines);

    // Loads the catalogue of a program folder with the user's list (`FindListFile`); empty without one.
    static TBGImageList Load(const QString &programFolder, const QString &userDataFolder);

    // Whether a list file was read.
    bool HasList() const { return mHasList; }
    const QList<Line> &Lines() const { return mLines; }

    // The categories in the order they are listed: "all pictures" first, the distinct category names of
    // the lines sorted alphabetically, "other pictures" last. Empty without a list.
    struct Category
    {
        enum class Kind
        {
            All,
            Named,
            Other,
        };
        Kind kind = Kind::Named;
        QString name; // the category name of the lines; empty for All and Other
    };
    QList<Category> Categories() const;

    // Full paths of the pictures a category shows: all of them once per line naming them, a named
    // category those of its lines, each in list order; "other" the pictures no line names. Only files that
    // exist are given.
    QStringList Pictures(const Category &category) const;

    // File names in the pictures folder with the extension ".jpg", ".jpeg", ".bmp" or ".png" in any letter
    // case, in that order of extensions, that no line names (compared exactly).
    QStringList OtherPictures() const;

private:
    QString mFolder;
    QList<Line> mLines;
    bool mHasList = false;
};

} // namespace vellumo
