// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vellumo {

// One sheet as text: the used range starts at the first row and column; a row may be shorter than
// ColumnCount (its missing cells are empty).
struct TSheetData
{
    int RowCount = 0;
    int ColumnCount = 0;
    QList<QStringList> Rows;

    // The text of a cell, both from 0; empty outside the data.
    QString Cell(int row, int column) const;
};

// What outside spreadsheets may hold; anything more is refused with a message instead of being read.
struct TSheetLimits
{
    qint64 MaxFileBytes = 256ll << 20;     // a CSV or .xls file, or one unpacked part of a zip workbook
    qint64 MaxUnpackedBytes = 512ll << 20; // all unpacked parts of a zip workbook together
    int MaxRatio = 200;                    // unpacked ÷ packed size of a part larger than 1 MB
    int MaxRows = 200'000;
    int MaxColumns = 1'024;
    qint64 MaxCells = 3'000'000; // rows × columns of the used range
    int MaxCellLength = 32'767;
    int MaxSharedStrings = 2'000'000;
    int MaxReadSeconds = 60; // one request to the separate .xls reader process
};

enum class TSpreadsheetFormat
{
    None,
    Xlsx,
    Xls,
    Ods,
    Csv,
};

// The format a file name's extension names (letter case ignored).
TSpreadsheetFormat SpreadsheetFormatOf(const QString &fileName);
// The format the file's first bytes show: a zip (.xlsx or .ods by its parts), a compound file or a bare
// workbook stream (.xls), or text (CSV); None for anything else or a file that cannot be read.
TSpreadsheetFormat SpreadsheetFormatOfContents(const QString &fileName);

// The field separator CSV text shows: of ";", tab, "," and "|" the one that splits most of the first
// records (at least half of them) into the same number of fields (more than one), quotes respected;
// ";" when none does.
QChar DetectCsvSeparator(QStringView text);

class TSheetReader;

// A spreadsheet file opened for reading: its sheet names and each sheet's cells as the cells show them.
// Every reader bounds what it takes from the file; a file it refuses gives a message and no data.
class TSpreadsheet
{
public:
    TSpreadsheet();
    ~TSpreadsheet();

    TSpreadsheet(const TSpreadsheet &) = delete;
    TSpreadsheet &operator=(const TSpreadsheet &) = delete;

    void SetLimits(const TSheetLimits &limits) { FLimits = limits; }
    const TSheetLimits &Limits() const { return FLimits; }

    // Opens the file in the format its first bytes show (a renamed workbook is read all the same); an
    // unknown extension is refused. False with ErrorString() for that or a file the reader refuses.
    bool Open(const QString &fileName);
    void Close();

    TSpreadsheetFormat Format() const { return FFormat; }
    QString FileName() const { return FFileName; }
    // One name for a CSV file.
    QStringList SheetNames() const { return FSheetNames; }
    // The cells of sheet `index` (from 0); nothing, with ErrorString(), when the sheet is refused.
    // Sheets are read once and kept.
    const TSheetData *Sheet(int index);

    // A CSV file's field separator: the user's choice (a null character: the one the file shows), set
    // before or after Open (the sheet is then read anew), and the one in use.
    void SetCsvSeparator(QChar separator);
    QChar CsvSeparator() const;

    // The last failure as a sentence for the user, naming the file.
    QString ErrorString() const { return FError; }

private:
    TSheetLimits FLimits;
    TSpreadsheetFormat FFormat = TSpreadsheetFormat::None;
    QString FFileName;
    QStringList FSheetNames;
    QList<std::optional<TSheetData>> FSheets;
    std::unique_ptr<TSheetReader> FReader;
    QString FError;
    QChar FCsvSeparator;
};

} // namespace vellumo
