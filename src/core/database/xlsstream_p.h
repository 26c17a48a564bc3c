// SPDX-License-Identifier: GPL-3.0-or-later
// The record stream vellumo-xls-reader writes on its standard output and the .xls reader decodes. Shared by
// both sides, so it uses nothing but the C++ standard library.
//
// The stream opens with kXlsStreamMagic. Then come records, each a tag byte, a payload length (32 bits,
// little-endian) and the payload:
//   'S'  a sheet name, UTF-8 (only when the names are asked for)
//   'W'  the workbook's date system before a sheet's cells: one byte, 1 when day 0 is 1 January 1904
//   'C'  a cell: row and column (32 bits each, little-endian, from 0), a value kind byte (TXlsValueKind),
//        then the value (see TXlsValueKind)
//   'E'  the reader refused the file: one byte, TXlsRefusal
//   'Z'  the end: empty payload; nothing may follow it
// A stream that stops before 'Z' comes from a reader that failed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vellumo {

inline constexpr char kXlsStreamMagic[8] = {'V', 'L', 'X', 'L', 'S', '1', '\r', '\n'};

enum class TXlsTag : std::uint8_t
{
    SheetName = 'S',
    DateSystem = 'W',
    Cell = 'C',
    Refused = 'E',
    End = 'Z',
};

enum class TXlsValueKind : std::uint8_t
{
    Integer = 1,
    Double = 2,
    Text = 3,     // also a time of day, "HH:MM:SS"
    Date = 4,     // "YYYY-MM-DD"
    DateTime = 5, // "YYYY-MM-DD HH:MM:SS"
    // A number as the workbook keeps it: an IEEE double (little-endian), the cell's number format id
    // (16 bits) and the format's code, UTF-8, when the workbook defines it (empty for a built-in format).
    Number = 6,
    Boolean = 7, // one byte, 0 or 1
    Error = 8,   // one byte, the workbook's error number (7 for division by zero, ...)
};

enum class TXlsRefusal : std::uint8_t
{
    Broken = 1,   // the workbook or the sheet cannot be read
    NotAFile = 2, // standard input is not a regular file
    TooManySheets = 3,
    Encrypted = 4, // the workbook is protected by a password
};

// The longest payload either side accepts: a cell of 32,767 characters at four UTF-8 bytes each, with room
// for the cell's address and kind.
inline constexpr std::uint32_t kXlsMaxPayload = 32'767u * 4u + 16u;
inline constexpr std::uint32_t kXlsMaxSheets = 10'000u;
// Names of the reader's two requests: "names", or "sheet" followed by the sheet's index from 0.
inline constexpr char kXlsAskNames[] = "names";
inline constexpr char kXlsAskSheet[] = "sheet";

} // namespace vellumo
