// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace vellumo {

// SVG text read at the most, compressed or not: far beyond any logo, small enough to hold in memory.
inline constexpr qint64 kMaxSvgBytes = 16 * 1024 * 1024;

// Whether a file that the program's folders do not vouch for may be read as a picture: its first bytes are
// those of a JPEG, PNG, GIF, BMP, TIFF or WebP picture, or it is an SVG picture (plain or gzip-compressed,
// at most kMaxSvgBytes either way) that names no other file. Of anything else only the first bytes are read.
bool IsPictureFile(const QString &fileName);

// Whether the first bytes (up to 32) of |size| bytes may begin a picture that IsPictureFile could accept: a
// JPEG, PNG, GIF, BMP, TIFF or WebP header, or the start of SVG text (markup, or gzip-compressed) of at most
// kMaxSvgBytes.
bool MayBePicture(const QByteArray &head, qint64 size);

// Whether a file's first bytes (three suffice) are those of a JPEG picture.
bool IsJpegHeader(const QByteArray &head);

// The SVG text of file bytes: inflated when gzip-compressed, as they stand otherwise. Empty when the
// compressed data is broken or inflates beyond kMaxSvgBytes.
QByteArray SvgText(const QByteArray &bytes);

enum class TSvgCheck
{
    // Well-formed XML with an "svg" root that needs no other file.
    SelfContained,
    // It names another file (or may make the reader fetch one).
    NamesOtherFiles,
    // Not well-formed XML, or its root is not "svg".
    NotSvg,
};

// Whether SVG text is a picture that needs no other file: no document type with entities or an outside
// definition, no style sheet instruction or import, and every link ("href", "url(...)") pointing inside the
// document ("#id") or holding its data ("data:").
TSvgCheck CheckSvg(const QByteArray &svg);
inline bool IsSelfContainedSvg(const QByteArray &svg)
{
    return CheckSvg(svg) == TSvgCheck::SelfContained;
}

// Whether every picture an SVG carries as data ("data:" links) declares at most maxPixels pixels, and every
// SVG picture among them needs no other file either. The renderer decodes such pictures whole, so their
// size is checked before it starts.
bool EmbeddedPicturesFit(const QByteArray &svg, qint64 maxPixels);

} // namespace vellumo
