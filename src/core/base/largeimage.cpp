// SPDX-License-Identifier: GPL-3.0-or-later
#include "largeimage.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <limits>

namespace vellumo {

namespace {

#ifdef Q_OS_LINUX
// Places the pixels of large images in an anonymous memory mapping and leaves other images to
// QImage's own allocation. NewImage trims the mapping to whole aligned blocks and passes it to
// QImage with a Mapping record; Qt calls unmapImage with that record when the last image sharing
// the pixels goes. The record therefore holds the trimmed range, not the one first mapped.
struct Mapping
{
    void *address;
    size_t length;
};

void unmapImage(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}
#endif

} // namespace

QImage NewImage(QSize size, QImage::Format format)
{
#ifdef Q_OS_LINUX
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.width() > 0 && size.height() > 0 && depth >= 8) {
        // Rows aligned as QImage aligns them (32 bits).
        const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) / 32) * 4;
        const qint64 bytes = bytesPerLine * size.height();
        if (bytes >= kLargeImageBytes && bytesPerLine <= std::numeric_limits<int>::max()) {
            // Huge pages need 2 MB aligned, whole 2 MB blocks: take one block more and trim both ends.
            constexpr size_t kHuge = 2 * 1024 * 1024;
            // 5 MB of pixels round up to 6 MB, and 8 MB are mapped.
            const size_t length = (size_t(bytes) + kHuge - 1) / kHuge * kHuge;
            void *raw =
                mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw == MAP_FAILED)
                return QImage(size, format);
            const auto start = reinterpret_cast<quintptr>(raw);
            // If those 8 MB start 1 MB past a boundary, 1 MB is cut from each end; if already
            // aligned, the whole spare block goes from the tail.
            const quintptr aligned = (start + kHuge - 1) / kHuge * kHuge;
            if (aligned > start)
                munmap(raw, aligned - start);
            if (const quintptr tail = start + length + kHuge - (aligned + length))
                munmap(reinterpret_cast<void *>(aligned + length), tail);
            void *address = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
            // Only a hint: if refused, the memory works with ordinary pages.
            madvise(address, length, MADV_HUGEPAGE);
#endif
            auto *mapping = new Mapping{address, length};
            QImage image(static_cast<uchar *>(address), size.width(), size.height(), qsizetype(bytesPerLine),
                         format, unmapImage, mapping);
            // A null image has not taken over the mapping, so it is released here.
            if (image.isNull())
                unmapImage(mapping);
            return image;
        }
    }
#endif
    return QImage(size, format);
}

} // namespace vellumo
