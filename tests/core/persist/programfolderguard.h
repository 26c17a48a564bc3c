// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vellumo::testing {

// Points the program folder somewhere for the lifetime of the guard.
class ProgramFolderGuard
{
public:
    explicit ProgramFolderGuard(const QString &folder) : mOld(qgetenv("VELLUMO_HOME"))
    {
        qputenv("VELLUMO_HOME", QFile::encodeName(folder));
    }
    ~ProgramFolderGuard() { qputenv("VELLUMO_HOME", mOld); }

private:
    QByteArray mOld;
};

} // namespace vellumo::testing
