// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/programicon.h"

#include "base/programfolders.h"

#include <QFileInfo>
#include <QSize>

namespace vellumo {

// Builds one icon from the program folder's PNG files; only files that exist are added, so without
// them the icon stays null and the theme's icon is returned.
QIcon ProgramIcon()
{
    QIcon icon;
    const QString hicolor = ProgramFolders::programFolder() + QStringLiteral("Resources/icons/hicolor/");
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = hicolor + QStringLiteral("%1x%1/apps/vellumo.png").arg(size);
        if (QFileInfo(file).isFile())
            icon.addFile(file, QSize(size, size));
    }
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("vellumo")) : icon;
}

} // namespace vellumo
