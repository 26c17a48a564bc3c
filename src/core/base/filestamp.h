// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vellumo {

// What a file on disk is at one moment: enough to tell that another program (or another window) has
// written it since. Every save of the program puts a new file in place by rename, so the file's
// identity changes with each save even when its size and time stay the same.
struct TFileStamp
{
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    // Nanoseconds since the epoch.
    qint64 Modified = 0;
    qint64 StatusChanged = 0;

    // The stamp of the file now; a stamp with Exists false when there is no such file.
    static TFileStamp Of(const QString &path);
    bool operator==(const TFileStamp &) const = default;
};

} // namespace vellumo
