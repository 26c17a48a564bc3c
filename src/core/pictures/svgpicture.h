// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

struct _RsvgHandle;

namespace vellumo {

// An SVG picture parsed from memory by librsvg. It has no base file, so the renderer resolves no link to
// another file or address: only links inside the document ("#id") and data it carries ("data:") are drawn.
// The caller still checks the text first (CheckSvg) so that a picture that names other files is refused
// with a message instead of being drawn without them.
class TSvgPicture
{
public:
    explicit TSvgPicture(const QByteArray &text);
    ~TSvgPicture();
    TSvgPicture(const TSvgPicture &) = delete;
    TSvgPicture &operator=(const TSvgPicture &) = delete;

    bool isValid() const { return mHandle != nullptr && mNatural.width() > 0 && mNatural.height() > 0; }
    // The size the picture declares in CSS pixels (96 per inch): its width and height, or its view box
    // when it gives no absolute size.
    QSizeF naturalSize() const { return mNatural; }
    // The whole picture scaled into size (premultiplied ARGB, transparent where nothing is drawn); a null
    // image when the pixels cannot be allocated or the renderer fails.
    QImage render(const QSize &size) const;
    // Why parsing or the last render failed.
    QString error() const { return mError; }

private:
    _RsvgHandle *mHandle = nullptr;
    QSizeF mNatural;
    mutable QString mError;
};

} // namespace vellumo
