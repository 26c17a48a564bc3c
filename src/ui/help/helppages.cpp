// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/helppages.h"

#include <QDir>
#include <QFileInfo>

namespace vellumo {

// Finds the local help page to open for a menu item. HelpPageUrl takes the page's file name from
// HelpPageFile, cuts off the anchor, looks for the file first in the language's folder and then in
// Help/ itself, and puts the anchor back as the URL's fragment. Nothing is cached, so each call
// looks at the disk again.
QString HelpPageFile(THelpPage page)
{
    switch (page) {
    case THelpPage::Contents:
        return QStringLiteral("index.html");
    case THelpPage::Tutorial:
        return QStringLiteral("start.html");
    case THelpPage::Site:
        return QStringLiteral("about.html");
    case THelpPage::Examples:
        return QStringLiteral("examples.html");
    case THelpPage::Questions:
        return QStringLiteral("faq.html");
    case THelpPage::OrderTemplates:
        return QStringLiteral("templates.html#own");
    case THelpPage::Support:
        return QStringLiteral("support.html");
    case THelpPage::Suggest:
        return QStringLiteral("support.html#suggest");
    }
    // Reached only by a value outside the enumerators; the contents page serves then.
    return QStringLiteral("index.html");
}

namespace {

// The help folder of a language file: "English.ini" -> "en". Only the languages whose help ships.
QString HelpFolderOf(const QString &languageFile)
{
    const QString base = QFileInfo(languageFile).completeBaseName();
    if (base.compare(u"English", Qt::CaseInsensitive) == 0)
        return QStringLiteral("en/");
    return QString();
}

} // namespace

QUrl HelpPageUrl(const QString &programFolder, THelpPage page, const QString &languageFile)
{
    const QString file = HelpPageFile(page);
    // The anchor must come off before the file test: "templates.html#own" gives the file
    // "templates.html" and the anchor "own".
    const qsizetype hash = file.indexOf(u'#');
    const QString name = hash < 0 ? file : file.left(hash);
    const QString anchor = hash < 0 ? QString() : file.mid(hash + 1);

    const QDir help(QDir(programFolder).filePath(QStringLiteral("Help")));
    QString path;
    // For a language without its own folder both rounds look for the same file in Help/.
    for (const QString &folder : {HelpFolderOf(languageFile), QString()}) {
        const QString candidate = help.filePath(folder + name);
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        return {};
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

} // namespace vellumo
