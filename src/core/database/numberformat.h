// SPDX-License-Identifier: GPL-3.0-or-later
// The text a spreadsheet cell shows for a number: the cell's number format (an Excel format id and, when
// the workbook defines one, its code) applied to the value. Shared by the .xlsx and .xls readers.
#pragma once

#include <QString>

namespace vellumo {

// The code of a built-in format id in the form a Russian installation shows it; empty for an id
// without one (0, "General", among them).
QString BuiltInNumberFormat(int id);

// The value as format `code` shows it: digits, leading zeros, literal texts and phone layouts,
// percentages, thousands, currency signs, dates and elapsed times. Dates count days from 30 December
// 1899 with the spreadsheet's 29 February 1900, or from 1 January 1904 with `date1904`. An empty code or
// "General" gives the shortest exact form of the number.
QString FormatNumber(double value, const QString &code, bool date1904);

// FormatNumber with the code a cell names: `code` when not empty, else the built-in one of `id`.
QString FormatNumber(double value, int id, const QString &code, bool date1904);

// The shortest form of a number with up to 15 significant digits, as "General" shows it.
QString GeneralNumber(double value);

} // namespace vellumo
