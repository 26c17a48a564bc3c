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

    // Bounds of the list file, which the user may edit or bring from elsewhere (the delivered one has a
    // few hundred lines of about 250 characters). Longer lines are skipped by the search.
    static constexpr qint64 kMaxFileBytes = 4 << 20;
    static constexpr int kMaxLines = 20000;
    static constexpr int kMaxLineLength = 2048;

    // Loads "Keywords.dat" from userDataFolder, first copying the program folder's "Data/Keywords.dat"
    // there when the user has none. Both folders end in '/'. A list that is not a regular file, is larger
    // than kMaxFileBytes or has more than kMaxLines lines is not read (LoadError says why): the list is then
    // empty and the file is never written over.
    TCardKeywords(const QString &programFolder, const QString &userDataFolder);
    ~TCardKeywords();

    TCardKeywords(const TCardKeywords &) = delete;
    TCardKeywords &operator=(const TCardKeywords &) = delete;

    // Full paths of the existing preview pictures (".jpg" beside each ".prgi") of the templates whose
    // keywords contain every word of the query, caselessly. Punctuation , . ; : ? ! is removed from the
    // query before it is split at spaces. Keys that lead out of the program folder ("..") are left out.
    QStringList FillPathesKeywordExist(const QString &keywords, int typeSearch) const;

    // Writes the list back as UTF-8 without byte-order mark; false when the file could not be written or
    // was not read. The list is written when the object ends only if it changed since it was read.
    bool SaveKW() const;
    // Why the list file was not read; empty when it was read or there is none.
    QString LoadError() const { return mLoadError; }

    QStringList &KeyList() { return mKeyList; }
    const QStringList &KeyList() const { return mKeyList; }
    QString KeyListPath() const { return mKeyListPath; }

private:
    QString mProgramFolder;
    QString mKeyListPath;
    QStringList mKeyList;
    // The list as read, to tell whether it changed.
    QStringList mReadList;
    QString mLoadError;
    bool mUnread = false;
};

} // namespace vellumo
