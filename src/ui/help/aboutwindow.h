// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QTextBrowser;

namespace vellumo {

// The about window: the program's picture, what it is, who makes it, its version and licence, and where
// the content it ships (fonts, logos, pictures) comes from, read from the program folder's THIRD-PARTY.md.
class TAbouto : public QDialog
{
    Q_OBJECT

public:
    explicit TAbouto(const QString &programFolder, QWidget *parent = nullptr);

    // The version shown: the running program's, or the one it was built as.
    static QString VersionText();

    // The notice of the shipped content as Markdown: THIRD-PARTY.md, or without it the list of LICENSES/.
    static QString ContentLicences(const QString &programFolder);
    // The notice as a user reads it: the sources and licences of each group, without the notes for the
    // project's developers (how the content list is kept, checked and fetched, which tool made a file).
    static QString UserNotice(const QString &markdown);

private:
    QLabel *mVersion;
    QTextBrowser *mContent;
};

} // namespace vellumo
