// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturecache.h"

#include "pictures/pictureheader.h"
#include "pictures/pictureloader.h"

#include <QFile>
#include <QFileInfo>

#include <QPainter>

namespace vellumo {

namespace {

// Decodes background pictures, flattens transparent ones onto white and keeps recent results in a
// short list. Picture looks for an entry with the same path and wished size and returns it if the
// file's time and length still match; otherwise it calls LoadBackgroundPicture and stores the
// result in front. Failed loads are not stored, so the next call tries again.
bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    // The alpha bytes of a row ANDed together, a row at a time: a photo of several megapixels is checked in
    // a few milliseconds.
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // A single alpha of 0x80 leaves the combined alpha at 0x80 at most, so a row passes only
        // if each of its pixels has 0xFF.
        QRgb all = 0xFF000000u;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        if ((all & 0xFF000000u) != 0xFF000000u)
            return false;
    }
    return true;
}

// A JPEG file, by its first bytes: its pictures have no alpha, so they need no check.
bool isJpegFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return IsJpegHeader(file.read(3));
}

} // namespace

QImage LoadBackgroundPicture(const QString &path, QSize wished)
{
    QImage picture;
    QString message;
    if (path.isEmpty() || !LoadPictureToBitmap32(&picture, path, wished.width(), wished.height(), message) ||
        picture.isNull())
        return QImage();
    // The header test comes first because it reads three bytes and spares a JPEG the scan of its
    // pixels.
    if (!isJpegFile(path) && !isOpaque(picture)) {
        QImage onWhite(picture.size(), QImage::Format_ARGB32_Premultiplied);
        onWhite.fill(0xFFFFFFFFu);
        // The temporary painter ends with this statement, so drawing is finished before the image
        // is moved.
        QPainter(&onWhite).drawImage(0, 0, picture);
        picture = std::move(onWhite);
    }
    return picture;
}

QImage BackgroundPictureCache::Picture(const QString &path, QSize wished)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QImage();
    // Time and length are read before decoding, so a file rewritten during the load does not match
    // its entry on the next call.
    const QDateTime modified = info.lastModified();
    const qint64 bytes = info.size();

    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it->path != path || it->wished != wished)
            continue;
        if (it->modified == modified && it->bytes == bytes) {
            // The entry is moved out before the erase, which invalidates the iterator, and goes
            // back in front as the most recently used.
            Entry hit = std::move(*it);
            mEntries.erase(it);
            mEntries.insert(mEntries.begin(), std::move(hit));
            return mEntries.front().image;
        }
        // A stale entry is removed before its replacement is added, so a path and size pair occurs
        // at most once and the search can stop.
        mEntries.erase(it);
        break;
    }

    const QImage image = LoadBackgroundPicture(path, wished);
    if (image.isNull())
        return QImage();
    mEntries.insert(mEntries.begin(), Entry{path, modified, bytes, wished, image});
    // Each call adds at most one entry, so dropping the last, least recently used one restores the
    // limit.
    if (mEntries.size() > kMaxEntries)
        mEntries.pop_back();
    return image;
}

} // namespace vellumo
