// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>

namespace vellumo {

// Every loaded or resized picture is in this format. Loaded pictures are drawn blended (source over), so
// premultiplied storage is what QPainter composites fastest; a picture without alpha comes out opaque.
inline constexpr QImage::Format kPictureFormat = QImage::Format_ARGB32_Premultiplied;

// Memory rules of the loader.
//
// A loaded picture never holds more than kMaxPicturePixels (64 megapixels, 256 MB). The largest canvas a card
// uses is its 1200-dpi export (a 90 x 50 mm card with bleed is about 10 megapixels), so a 64-megapixel
// picture still covers it at full print resolution after being cropped to a sixth of its area; a 48-megapixel
// phone photo (8000 x 6000) loads at full size. Larger JPEG pictures (photos) are decoded at the smallest
// built-in reduction (1/2, 1/4 or 1/8 per side) that brings them under the limit, which costs less time and
// memory than a full decode; beyond 1/8 of 64 megapixels they are refused. Other formats cannot be decoded
// reduced, so a picture declaring more than the limit is refused with a message before its pixels are
// allocated: a file of a few bytes must not make the program reserve gigabytes. The reader's own allocation
// limit (kReaderAllocationLimitMb, room for 64 megapixels at 16 bits per channel) catches formats that cannot
// tell their size in advance.
inline constexpr qint64 kMaxPicturePixels = 64'000'000;
inline constexpr int kReaderAllocationLimitMb = 512;

// Reads a picture file into *Bitmap32 (kPictureFormat). Width and Height are a wished size, or -1 for the
// natural size: with both above 0 a JPEG is decoded at the smallest built-in reduction that still gives at
// least that size, and a vector picture is rendered at width Width when Height < Width, else at height
// Height, keeping its proportions. JPEG, TIFF, PNG and WebP pictures are turned upright by their EXIF
// orientation, and their colours are converted to sRGB from an embedded colour profile (a CMYK JPEG through
// its CMYK profile); ".mask" files are read as JPEG. ".svg"/".svgz" are drawn by librsvg from memory (clip
// paths, masks, filters), at the wished size and never scaled from a drawing at another size; an SVG that
// names other files is refused. ".wmf"/".emf" are not supported. A missing file leaves the bitmap as it was; any other failure leaves it empty. Message holds
// one of:
//   "Bitmap32 for LoadPictureToBitmap32 is nil", "File not found", "Invalid image format",
//   "LoadPictureToBitmap32: " + the reader's error text.
// Message is empty on success. Never throws.
bool LoadPictureToBitmap32(QImage *Bitmap32, const QString &FileName, int Width, int Height,
                           QString &Message);

// The same as a value: the picture, or a null image and the message.
struct TPictureLoadResult
{
    QImage Bitmap;
    QString Message;
    // The file ends early or holds damaged data: Bitmap shows what could be decoded (a JPEG is grey below
    // that, a PNG transparent), and the print check can name the picture.
    bool Damaged = false;

    bool ok() const { return Message.isEmpty(); }
};
TPictureLoadResult LoadPicture(const QString &FileName, int Width = -1, int Height = -1);

// The size a vector picture (".svg", ".svgz") declares, which LoadPicture draws it at without a wished size;
// an empty size for any other file or one that cannot be drawn.
QSize VectorPictureSize(const QString &FileName);

// Alignment of a fitted picture on one axis.
enum TPictureAlign : int
{
    paStart = 0, // left or top
    paEnd = 1,   // right or bottom
    paCenter = 2,
};

// The largest rectangle with the proportions width : height inside R, aligned on each axis. A picture
// narrower or lower than one pixel gives R itself.
QRectF FitPictureRect(const QRectF &R, qreal width, qreal height, int hAlign = paCenter,
                      int vAlign = paCenter);
// Integer variant: the fitted edges are rounded to the nearest pixel, ties to even.
QRect FitPictureRect(const QRect &R, int width, int height, int hAlign = paCenter, int vAlign = paCenter);

// Resizes *bitmap in place with smooth (bilinear) sampling; proportional fits the picture into
// width x height (integer FitPictureRect). A size of 0 empties the bitmap. False only without a bitmap.
bool ResizeBitmap32(QImage *bitmap, int width, int height, bool proportional);

// Makes *target the source resized as ResizeBitmap32 would. False when either is missing.
bool ResizeBitmap32Into(const QImage *source, QImage *target, int width, int height, bool proportional);

// Keeps only rect of *bitmap, on opaque white: parts outside the picture and transparent pixels become white.
// An empty rectangle empties the bitmap; a failure (no memory) leaves it as it was.
void CropBitmap32(QImage *bitmap, const QRect &rect);

} // namespace vellumo
