// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/printlayout.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;

namespace vellumo {

// Scrambles the first 21 bytes of a stored card image with the program's fixed key; the same call
// restores them.
void ScrambleCardStream(QByteArray &bytes);

// The print folder: "PRINT_TEMP/" in the user data folder (the program's when empty).
QString PrintFolder(const QString &userDataFolder = {});
// "Card" + number + "A.bmp" (front) or "B.bmp" (back) in the print folder.
QString CardImagePath(int cardN, bool back, const QString &userDataFolder = {});

// Largest stored card image file read back.
inline constexpr qint64 kMaxCardImageBytes = 512LL * 1024 * 1024;

// Writes a side image as a BMP stream with its head scrambled, replacing the file only when complete.
// Empty on success, else the reason.
QString StoreCardImage(const QImage &image, const QString &fileName);
// Reads a stored card image; null when it is missing, too large or does not decode.
QImage LoadCardImage(const QString &fileName);

// The card images of a print list decoded once and scaled to the print resolution, so recomposing a
// sheet after a change of paper, margins or marks only draws.
class TCardImageCache
{
public:
    // The image of a card's side at the layout's print resolution, or a null image when the card has no
    // such side or its file cannot be read (the cell then stays white).
    QImage sideImage(const TPrintLayout &layout, const TPrintCardInfo &card, TSheetSide side);
    // Puts an image in place of reading the file (a card just stored, or a test's).
    void insert(const QString &fileName, const QImage &imageAtDesign);
    void clear();

private:
    QHash<QString, QImage> mDecoded;
    QHash<QString, QImage> mScaled;
    int mScaledDpi = 0;
};

// Draws one sheet onto a painter whose units are sheet pixels: every copy's cut marks, then its card
// image, then a white cell where the card has no image for this side. vectorMarks draws the marks as
// lines (for PDF and printers); otherwise they are drawn pixel by pixel onto raster. The painter's
// transform decides where the sheet lands; the reverse sheet's own turn (SheetTransform) is applied here.
void PaintSheet(QPainter &painter, TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                bool vectorMarks);

// The sheet as a picture: rounded Ws × Hs pixels, opaque white, 32 bits. Null when no cell fits.
QImage ComposeSheet(TPrintLayout &layout, TCardImageCache &images, TSheetSide side);

// Where a sheet lands on a printed page: the sheet at its natural size (pixels ÷ print resolution),
// centred on the paper, then moved by the printer's calibration offsets.
struct TPageOptions
{
    double offsetXMm = 0;
    double offsetYMm = 0;
};

// Paints a sheet onto a page of paintDpi device pixels per inch whose paper is pageWidthMm × pageHeightMm.
void PaintSheetOnPage(QPainter &painter, double paintDpi, double pageWidthMm, double pageHeightMm,
                      TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                      const TPageOptions &options = {});

// The kinds of file a sheet is saved as.
enum class TSheetFormat
{
    None,
    Jpeg,
    Tiff,
    Bmp,
    Pdf,
    Png,
};

struct TSheetSaveOptions
{
    // JPEG only.
    int jpegQuality = 100;
};

struct TSheetSaveResult
{
    bool ok = false;
    QString error;
    QStringList files;
};

// The format for a file's extension (".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".pdf", ".png", any case).
TSheetFormat SheetFormatForFileName(const QString &fileName);
// The extension of a save dialog's filter index (1 ".jpg", 2 ".tif", 3 ".bmp", 4 ".pdf").
QString SheetExtensionForFilter(int filterIndex);
// A chosen name with the filter's extension: a name without one gets it appended, a name with another
// format's extension has it replaced; a name whose extension is a spelling of the filter's format in any
// letter case (".JPEG" for JPEG) is kept.
QString SheetNameForFilter(const QString &fileName, int filterIndex);

// Writes one sheet to a file; a PDF is a page of the paper's size with each card image stored once and
// vector cut marks, the other formats the composed picture at the print resolution. The earlier file stays
// when anything fails.
TSheetSaveResult SaveSheet(TPrintLayout &layout, TCardImageCache &images, TSheetSide side,
                           const QString &fileName, const TSheetSaveOptions &options = {});
// The front sheet to fileName and, when the list is two-sided, the reverse sheet to the same name with
// "r" before the extension.
TSheetSaveResult SaveSheets(TPrintLayout &layout, TCardImageCache &images, const QString &fileName,
                            const TSheetSaveOptions &options = {});

} // namespace vellumo
