// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QTextBrowser;

namespace vellumo {

// The about window: the program's picture, what it is, who makes it, its version and licence, and the
// licences of the content it ships (fonts, icons, pictures), read from the program folder's LICENSES/.
class TAbouto : public QDialog
{
    Q_OBJECT

public:
    explicit TAbouto(const QString &programFolder, QWidget *parent = nullptr);

    // The version shown: the running program's, or the one it was built as.
    static QString VersionText();

    // One line per notice in LICENSES/: what it covers and under which licence.
    static QString ContentLicences(const QString &programFolder);

private:
    QLabel *mVersion;
    QTextBrowser *mContent;
};

} // namespace vellumo
