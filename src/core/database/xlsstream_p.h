// SPDX-License-Identifier: GPL-3.0-or-later
// The record stream vellumo-xls-reader writes on its standard output and the .xls reader decodes. Shared by
// both sides, so it uses nothing but the C++ standard library.
//
// The stream opens with kXlsStreamMagic. Then come records, each a tag byte, a payload length (32 bits,
// little-endian) and the payload:
//   'S'  a sheet name, UTF-8 (only when the names are asked for)
//   'C'  a cell: row and column (32 bits each, little-endian, from 0), a value kind byte (TXlsValueKind),
//        then the value: a 32-bit integer, an IEEE double (little-endian) or UTF-8 text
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
};

enum class TXlsRefusal : std::uint8_t
{
    Broken = 1,      // libfreexl could not read the workbook or the sheet
    NotAFile = 2,    // standard input is not a regular file
    TooManySheets = 3,
};

// The longest payload either side accepts: a cell of 32,767 characters at four UTF-8 bytes each, with room
// for the cell's address and kind.
inline constexpr std::uint32_t kXlsMaxPayload = 32'767u * 4u + 16u;
inline constexpr std::uint32_t kXlsMaxSheets = 10'000u;
// Names of the reader's two requests: "names", or "sheet" followed by the sheet's index from 0.
inline constexpr char kXlsAskNames[] = "names";
inline constexpr char kXlsAskSheet[] = "sheet";

} // namespace vellumo
