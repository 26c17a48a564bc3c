// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/owntemplates.h"

#include "card/carddocument.h"
#include "i18n/captions.h"
#include "card/pagebc.h"
#include "templates/templatelibrary.h"

#include <QDir>
#include <QFileInfo>

namespace vellumo {

namespace OwnTemplates {

// Kinds 1 to kKindCount map to root indexes from 0, so kind 3 gives index 2, while 0 or a negative
// kind falls back to index 0.
QString KindFolder(const QString &userDataFolder, int cardKind)
{
    const int index = cardKind >= 1 && cardKind <= TemplateLibrary::kKindCount ? cardKind - 1 : 0;
    QString folder = userDataFolder;
    // An empty folder gets no slash, which keeps the path relative instead of starting at the file
    // system's root.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("Data/") + TemplateLibrary::RootName(index) + u'/' +
           TemplateLibrary::kCustomFolder + u'/';
}

QString TargetFolder(const QString &kindFolder, double cardWidthMm, double cardHeightMm)
{
    // The comparison is strict: 90 × 50 stays in the kind folder, 50 × 50 goes to the subfolder.
    return cardHeightMm < cardWidthMm ? kindFolder : kindFolder + QStringLiteral("Vertical/");
}

int NextNumber(const QString &targetFolder)
{
    // Gaps are filled: with "0.prgi" and "2A.prgi" present the result is 1. A folder that does not
    // exist yet gives 0.
    const QDir dir(targetFolder);
    for (int n = 0;; ++n) {
        const QString number = QString::number(n);
        if (!dir.exists(number + QStringLiteral(".prgi")) && !dir.exists(number + QStringLiteral("A.prgi")) &&
            !dir.exists(number + QStringLiteral("B.prgi")))
            return n;
    }
}

TSaveResult Save(const QString &userDataFolder, TCardDocument &document, bool face, bool reverse)
{
    const QString kindFolder = KindFolder(userDataFolder, document.Imaga().Kind());
    // mkpath also creates missing parents and succeeds when the folder is already there.
    if (!QDir().mkpath(kindFolder)) {
        TSaveResult result;
        result.error = Tr(TCaption::MSG_FOLDER_NOT_CREATED).arg(QDir::toNativeSeparators(kindFolder));
        return result;
    }
    // The front card's size alone picks the folder searched for a free number.
    const int number =
        NextNumber(TargetFolder(kindFolder, document.CardA().CardW, document.CardA().CardH));
    TSaveOptions options;
    options.project = false;
    options.templateFace = face;
    options.templateReverse = reverse;
    return SaveMyCardXML(kindFolder + QString::number(number) + QStringLiteral(".prgi"), document, options);
}

} // namespace OwnTemplates

} // namespace vellumo
