// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace vellumo {

// The keyword index of the template library: one line per template, "key=keywords", where the key is the
// template's project file relative to the program folder ("\Data\Templates\Corporate\Blue.prgi").
// The program keeps one for its whole run and writes it back when it ends.
class TCardKeywords
{
public:
    // Orders the results of a search.
    enum TypeSearch
    {
        tsFileOrder = 0,       // "Любая"
        tsHorizontalFirst = 1, // "Горизонтальные визитки": paths without "VERTICAL" first
        tsVerticalFirst = 2,   // "Вертикальные визитки": paths with "VERTICAL" first
    };

    // Loads "Keywords.dat" from userDataFolder, first copying the program folder's "Data/Keywords.dat"
    // there when the user has none. Both folders end in '/'.
    TCardKeywords(const QString &programFolder, const QString &userDataFolder);
    ~TCardKeywords();

    TCardKeywords(const TCardKeywords &) = delete;
    TCardKeywords &operator=(const TCardKeywords &) = delete;

    // Full paths of the existing preview pictures (".jpg" beside each ".prgi") of the templates whose
    // keywords contain every word of the query, caselessly. Punctuation , . ; : ? ! is removed from the
    // query before it is split at spaces.
    QStringList FillPathesKeywordExist(const QString &keywords, int typeSearch) const;

    // Writes the list back as UTF-8 without byte-order mark; false when the file could not be written.
    bool SaveKW() const;

    QStringList &KeyList() { return mKeyList; }
    const QStringList &KeyList() const { return mKeyList; }
    QString KeyListPath() const { return mKeyListPath; }

private:
    QString mProgramFolder;
    QString mKeyListPath;
    QStringList mKeyList;
};

} // namespace vellumo
