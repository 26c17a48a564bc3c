// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

namespace vellumo {

// The kinds of file a side can be exported to, chosen by the file name's extension.
enum class ExportFormat
{
    None, // any other extension: nothing is written
    Jpeg, // ".jpg" or ".jpeg", quality 100
    Png,  // ".png"
    Tiff, // ".tif" or ".tiff", LZW, RGB or CMYK
    Pdf,  // ".pdf", one page of the card's physical size
};

struct ExportOptions
{
    // Dots per inch written into the file and used for the PDF page size.
    int dpi = 600;
    // TIFF only: separate into CMYK for printing.
    bool cmyk = false;
    // Deflate level 1 (fastest) to 9 (smallest) of PNG files and of the PDF's picture, as zlib counts
    // them; other values are taken as the nearest of these. Level 1 is several times faster than level 6
    // on a 1200-dpi card for files larger by a few per cent (a photo) to a fifth (flat colours), which is
    // the better trade for an export the user waits for. Where the build has ISA-L, level 1 compresses
    // bands of rows on all cores with it; the other levels use libdeflate on one.
    int pngCompressionLevel = 1;
    // Card export: write the card even when some of its pictures' files are missing (the user was told
    // and went on); otherwise such a card is not exported.
    bool allowMissingPictures = false;
};

struct ExportResult
{
    bool ok = false;
    QString error;
};

// The format for a file name, by its extension in any letter case (".JPG" and ".jpeg" are JPEG, ".TIFF" is
// TIFF): the same spellings the sheet writer of the print window accepts.
ExportFormat exportFormatForFileName(const QString &fileName);

// The name the reverse side is written to: "r" in front of the extension (card.jpg -> cardr.jpg; the first
// occurrence of the extension in the path is replaced). A name without extension gets "r.test" appended.
QString reverseSideFileName(const QString &faceFileName);

// Half the width and height, each rounded to the nearest integer with ties to even, drawn with a linear
// resampler: the 300-dpi export from a side flattened at 600 dpi.
QImage halveSideImage(const QImage &sideImage);

// Writes a flattened side as 24-bit RGB (its alpha dropped) in the format of the file name's extension.
// The file is replaced only when complete: an interrupted or failed write leaves an existing file as it was.
// Writing a name of ExportFormat::None fails with an error and writes nothing. A message names the file
// and gives the system's reason ("No space left on device").
ExportResult writeSideImage(const QImage &sideImage, const QString &fileName, const ExportOptions &options);

// Writes a flattened side as writeSideImage does, but into a file the caller opened (read and write, for
// TIFF) and moves into place itself.
ExportResult writeSideImageTo(QFile &file, const QImage &sideImage, ExportFormat format,
                              const QString &fileName, const ExportOptions &options);

// Sides that belong together (face and reverse), each written as writeSideImage writes it into a new file
// beside its target, and moved over their targets only when every one is complete. Whatever fails, the
// earlier files of all targets stay as they were; only a kill between the moves can leave some replaced.
// Files not moved into place are removed when this ends.
class TStagedExport
{
public:
    TStagedExport() = default;
    ~TStagedExport();
    TStagedExport(const TStagedExport &) = delete;
    TStagedExport &operator=(const TStagedExport &) = delete;

    // Writes one side beside fileName. Nothing of it is kept when this fails.
    ExportResult add(const QImage &sideImage, const QString &fileName, const ExportOptions &options);
    // Takes over the sides other has written, after this one's own, so that they are moved (or dropped)
    // together with them. Lets each side be written on a thread of its own.
    void takeOver(TStagedExport &other);
    // Moves every side written into place. When one cannot be moved (a folder of its name, say), the sides
    // moved before it get their earlier files back and the message names the one that failed.
    ExportResult commit();

private:
    // Drops the record of the temporary files, which are gone or moved.
    void forgetStaged();

    struct Staged
    {
        QString target;
        QString temp;
    };
    QList<Staged> mStaged;
};

// The CMYK profile used for TIFF separation, or an empty string when none is installed (a plain formula
// stands in then). VELLUMO_CMYK_PROFILE names another file.
QString cmykProfilePath();

// A profile file larger than this is not read: output profiles are a few megabytes at the most.
inline constexpr qint64 kMaxCmykProfileBytes = 16 * 1024 * 1024;

// The bytes of a CMYK profile file, empty when it cannot be read or is larger than kMaxCmykProfileBytes.
QByteArray ReadCmykProfile(const QString &path);

// Separation of RGB rows into CMYK: through the profile when its bytes are an ICC profile with CMYK as
// its colour space that transforms from sRGB, else by a plain formula.
class CmykSeparation
{
public:
    explicit CmykSeparation(const QByteArray &profile);
    ~CmykSeparation();
    CmykSeparation(const CmykSeparation &) = delete;
    CmykSeparation &operator=(const CmykSeparation &) = delete;

    // Whether the profile is used (a TIFF then embeds it).
    bool usesProfile() const { return mTransform != nullptr; }
    const QByteArray &profile() const { return mProfile; }
    // width pixels: 3 bytes each in rgb, 4 written to cmyk.
    void convert(const uchar *rgb, uchar *cmyk, int width) const;

private:
    QByteArray mProfile;
    void *mTransform = nullptr;
};

} // namespace vellumo
