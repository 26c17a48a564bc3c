// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace vellumo {

// Reads a background picture or texture through the picture loader, at least the wished size
// (-1, -1: natural size). Transparent parts are laid on white, because a background shows white where
// its picture has none, never what was painted before. Null when the file is missing or unreadable.
QImage LoadBackgroundPicture(const QString &path, QSize wished = QSize(-1, -1));

// Decoded background pictures kept between repaints. A background is painted again on every change of
// a background property (a brightness slider sends many); decoding a large photo each time would cost
// far more than stretching it. An entry is used again only while the file keeps its size and time.
class BackgroundPictureCache
{
public:
    // LoadBackgroundPicture, from the cache when the file has not changed.
    QImage Picture(const QString &path, QSize wished = QSize(-1, -1));

    void Clear() { mEntries.clear(); }
    int Count() const { return static_cast<int>(mEntries.size()); }

private:
    struct Entry
    {
        QString path;
        QDateTime modified;
        qint64 bytes = 0;
        QSize wished;
        QImage image;
    };
    // Most recently used first; a texture, a ready picture and an own picture of each side fit.
    static constexpr size_t kMaxEntries = 4;
    std::vector<Entry> mEntries;
};

} // namespace vellumo
