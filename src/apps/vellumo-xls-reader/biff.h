// SPDX-License-Identifier: GPL-3.0-or-later
// The records of an Excel 5.0/95 (BIFF5) or 97-2003 (BIFF8) workbook stream: what the workbook shares
// (sheets, shared strings, number formats, the date system) and the cell values of one sheet, with the
// cached result of every formula. Only the standard library: every count and length comes from the file and
// is checked against what is left of the stream before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellumo::biff {

enum class Status
{
    Ok,
    Broken,
    Encrypted,
    TooManySheets,
};

struct Sheet
{
    std::string Name; // UTF-8
    std::uint32_t Offset = 0;
};

// One cell value as the workbook stores it.
struct Cell
{
    enum Kind
    {
        NumberValue,  // Value with the cell's number format
        TextValue,    // Text, UTF-8
        BooleanValue, // Code 0 or 1
        ErrorValue,   // Code, the file's error number
    } kind = NumberValue;
    std::uint32_t Row = 0;
    std::uint32_t Column = 0;
    double Value = 0;
    int Code = 0;
    std::string Text;
    int FormatId = 0;        // the number format's id
    std::string FormatCode;  // its code when the workbook defines it, UTF-8; empty for a built-in one
};

// Converts bytes of a single-byte or double-byte code page (the workbook's CODEPAGE) to UTF-8.
using Decoder = std::function<std::string(const char *bytes, std::size_t length, int codePage)>;

class Workbook
{
public:
    Workbook(const unsigned char *stream, std::size_t size, Decoder decode, std::size_t maxSheets,
             std::size_t maxStrings, std::size_t maxText);

    // Reads the workbook globals: the first substream.
    Status Open();
    const std::vector<Sheet> &Sheets() const { return FSheets; }
    bool Date1904() const { return FDate1904; }
    // Calls `cell` for every non-empty value of sheet `index`, in file order; false from `cell` stops.
    Status ReadSheet(std::size_t index, const std::function<bool(const Cell &)> &cell);

private:
    struct Record;
    class Reader;

    bool NextRecord(std::size_t &at, Record &record) const;
    std::string Decode(const std::string &bytes) const;
    std::string ReadString(Reader &r, bool longLength, bool biff8) const;
    bool ReadSst(Reader &r);
    void FillFormat(Cell &cell, unsigned xf) const;

    const unsigned char *FData;
    std::size_t FSize;
    Decoder FDecode;
    std::size_t FMaxSheets;
    std::size_t FMaxStrings;
    std::size_t FMaxText;
    bool FBiff8 = true;
    bool FDate1904 = false;
    int FCodePage = 1252;
    std::vector<Sheet> FSheets;
    std::vector<std::string> FStrings;
    std::vector<std::uint16_t> FXfFormats; // format id of each XF
    std::unordered_map<std::uint16_t, std::string> FFormats; // codes the workbook defines, by id
};

} // namespace vellumo::biff
