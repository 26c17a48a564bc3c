// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

namespace vellumo {

// Pictures at least this large get memory of their own (see NewImage).
inline constexpr qsizetype kLargeImageBytes = 4 * 1024 * 1024;

// A new, uninitialised image like QImage(size, format). A large one (a side canvas, above all at
// 1200 dpi) is placed in memory that the system may back with huge pages: touching a fresh 40 MB
// picture page by page otherwise costs about as much as painting it. It behaves as any other image
// (copies, detaching, conversion); its memory is returned when the last copy goes. Null when the
// memory cannot be had.
QImage NewImage(QSize size, QImage::Format format);

} // namespace vellumo
