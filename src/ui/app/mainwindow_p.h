// SPDX-License-Identifier: GPL-3.0-or-later
// What the files of the main window share; included only by mainwindow*.cpp.
#pragma once

#include "app/mainwindow.h"
#include "base/appsettings.h"
#include "persist/autosave.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <memory>

namespace vellumo {

inline const QString kProductName = QStringLiteral("Vellumo");

// Settings value names.
inline const QString kWindowState = QStringLiteral("WindowState");
inline const QString kWindowWidth = QStringLiteral("WindowWidth");
inline const QString kWindowHeight = QStringLiteral("WindowHeight");
inline const QString kIsInch = QStringLiteral("isInch");
inline const QString kGridVal = QStringLiteral("GridVal");
inline const QString kActiveSkin = QStringLiteral("ActiveSkin");
inline const QString kFirstStart = QStringLiteral("vnFirstStart");
inline const QStringList kContactNames = {
    QStringLiteral("vnCompany"), QStringLiteral("vnSlogan"), QStringLiteral("vnDesc"),
    QStringLiteral("vnAdres"),   QStringLiteral("vnSite"),   QStringLiteral("vnPerson"),
    QStringLiteral("vnJob"),     QStringLiteral("vnPhone1"), QStringLiteral("vnPhone2"),
    QStringLiteral("vnEmail"),   QStringLiteral("vnInfo2")};

// The settings the window works with: the user's, or the test's file.
inline std::unique_ptr<AppSettings> OpenSettings(const TMainWindowOptions &options)
{
    if (!options.settingsFile.isEmpty())
        return std::make_unique<AppSettings>(options.settingsFile);
    return std::make_unique<AppSettings>();
}

// A command of a menu, named for the caption table and the icons, that calls `slot` on the window.
template <class Slot>
QAction *AddCommand(MainWindow *window, QMenu *menu, const char *name, Slot slot, const QKeySequence &key = {})
{
    QAction *a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    QObject::connect(a, &QAction::triggered, window, slot);
    return a;
}

// A menu of the window, named for the caption table.
inline QMenu *NamedMenu(MainWindow *window, const char *name)
{
    auto *m = new QMenu(window);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

} // namespace vellumo
