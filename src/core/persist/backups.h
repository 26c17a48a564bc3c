// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vellumo {

// One earlier version of a file kept before it was written over.
struct TBackupInfo
{
    QString fileName;
    // The name of the file it is a copy of ("Визитка.prgi"), without folder.
    QString originalName;
    QDateTime keptAt;
};

namespace Backups {

// The setting with how many earlier versions of each file are kept; 0 keeps none.
inline constexpr const char *kCountSetting = "BackupCount";
inline constexpr int kDefaultCount = 3;

// Copies `file`, when it exists, into `folder` (made when missing) as
// "<name>.<8 hex digits of its path>.<yyyyMMdd-hhmmss-zzz>.<extension>", written whole or not at all,
// and removes the oldest copies of the same file beyond `keep`. Returns the copy, empty when nothing was
// kept (no such file, keep 0, the copy failed); *error says why a copy failed.
QString Keep(const QString &file, const QString &folder, int keep, QString *error = nullptr);

// Every copy in `folder`, newest first.
QList<TBackupInfo> List(const QString &folder);

} // namespace Backups

} // namespace vellumo
