// SPDX-License-Identifier: GPL-3.0-or-later
// The readers behind TSpreadsheet; used only by the files of this folder.
#pragma once

#include "database/spreadsheet.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>

namespace vellumo {

// Why a reader refused a file; the text is the reason in the user's language.
struct TSheetError
{
    QString Reason;
};

// One format's reader. Open reads what every sheet shares; ReadSheet one sheet. Both throw TSheetError.
class TSheetReader
{
public:
    explicit TSheetReader(const TSheetLimits &limits) : Limits(limits) {}
    virtual ~TSheetReader() = default;
    virtual QStringList Open(const QString &fileName) = 0;
    virtual TSheetData ReadSheet(int index) = 0;
    // The field separator of a text file: the one in use, and the user's choice (none: the file's own).
    virtual QChar Separator() const { return {}; }
    virtual void SetSeparator(QChar) {}

protected:
    const TSheetLimits Limits;
};

std::unique_ptr<TSheetReader> MakeXlsxReader(const TSheetLimits &limits);
std::unique_ptr<TSheetReader> MakeOdsReader(const TSheetLimits &limits);
std::unique_ptr<TSheetReader> MakeXlsReader(const TSheetLimits &limits);
std::unique_ptr<TSheetReader> MakeCsvReader(const TSheetLimits &limits);

// Collects cells into a sheet, refusing what goes beyond the limits. Rows and columns from 0.
class TSheetBuilder
{
public:
    explicit TSheetBuilder(const TSheetLimits &limits) : FLimits(limits) {}
    // Stores a cell; an empty text only widens nothing. Throws TSheetError beyond the limits.
    void SetCell(qint64 row, qint64 column, QString text);
    TSheetData Take();

private:
    const TSheetLimits &FLimits;
    TSheetData FData;
};

enum class TXlsTag : std::uint8_t;

// Decodes the record stream of vellumo-xls-reader as it arrives: sheet names (without a sheet) or one
// sheet's cells into `sheet`. Feed throws TSheetError for a refusal reported by the reader and for a
// malformed stream; Finished tells whether the stream's end came.
class TXlsStreamDecoder
{
public:
    TXlsStreamDecoder(const TSheetLimits &limits, TSheetBuilder *sheet);
    void Feed(QByteArrayView bytes);
    bool Finished() const { return FFinished; }
    QStringList Names() const { return FNames; }

private:
    void Record(TXlsTag tag, const char *payload, qsizetype length);

    const TSheetLimits &FLimits;
    TSheetBuilder *FSheet;
    QByteArray FPending; // the start of a record not yet complete
    QStringList FNames;
    bool FMagicSeen = false;
    bool FFinished = false;
    bool FCellsSeen = false;
    bool FDate1904 = false;
};

[[noreturn]] void ThrowSheetError(QString reason);
[[noreturn]] void ThrowBroken();
// Throws when text is longer than a cell may be.
void CheckCellLength(const TSheetLimits &limits, qsizetype length);

// A zip archive opened with every member's unpacked size bounded.
class TZipArchive
{
public:
    TZipArchive(const QString &fileName, const TSheetLimits &limits);
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    bool Contains(const QString &name) const;
    // The member's unpacked bytes; throws TSheetError when it is missing (unless optional, then empty),
    // larger than the limits allow or broken.
    QByteArray Read(const QString &name, bool optional = false);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    const TSheetLimits &FLimits;
    qint64 FUnpacked = 0;
};

} // namespace vellumo
