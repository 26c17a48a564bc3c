// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace vellumo {

// Fills the stamp from a single stat call, which follows links, so a link is stamped by its
// target. A failed stat gives the default stamp, so two missing files compare equal.
TFileStamp TFileStamp::Of(const QString &path)
{
    TFileStamp stamp;
    struct stat st = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Device = quint64(st.st_dev);
    stamp.Inode = quint64(st.st_ino);
    stamp.Size = qint64(st.st_size);
    stamp.Modified = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.StatusChanged = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return stamp;
}

} // namespace vellumo
