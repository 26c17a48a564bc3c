// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/bdrecord.h"
#include "database/spreadsheet.h"
#include "i18n/captions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vellumo {

class TVLDataBase;

// The Russian form of a count: 1 for "строка", 2 for "строки", 3 for "строк". Above 99 the count is
// taken modulo 100; below 20 it decides by itself, else by its last digit.
int RussianPluralForm(qint64 n);
// The count's unit for the skip fields: "строка" / "строки" / "строк", "столбец" / "столбца" / "столбцов".
QString RowsUnit(qint64 n);
QString ColumnsUnit(qint64 n);

// The entries of a column's field list: 0 to 10 the contact fields, kFieldNone "Не выбран".
inline constexpr int kFieldNone = kContactFieldCount;
QStringList FieldCaptions();
// The record fields' own names ("Company", "Person", "Phone1"...), which FieldByName takes in any language.
QStringList FieldNames();
// The field a name stands for: the built-in or translated caption ("Компания"), or the record field's
// name ("Company"), letter case ignored; nothing for any other text.
std::optional<int> FieldByName(const QString &name);

// The cells an import takes: the document's cell in row r + IgnoreRow and column c + IgnoreCol (from 0).
struct TImportGrid
{
    const TSheetData *Sheet = nullptr;
    int IgnoreRow = 0;
    int IgnoreCol = 0;
    int Rows = 0;
    int Columns = 0;

    QString Cell(int row, int column) const
    {
        return Sheet ? Sheet->Cell(row + IgnoreRow, column + IgnoreCol) : QString();
    }
};

// The grid of a sheet with rows and columns skipped. With `preview` only the first 10 rows after the
// skipped ones. A workbook sheet (not CSV) whose used range is one cell is refused for the full read; a
// workbook grid needs at least one row and one column. Nothing when refused.
std::optional<TImportGrid> MakeImportGrid(const TSheetData &sheet, bool isCsv, int ignoreRow, int ignoreCol,
                                          bool preview);

// Gives `field` to `column`; any other column that had the same field (other than kFieldNone) gets
// kFieldNone, so that a field is taken from one column at most.
void AssignField(QList<int> &columnFields, int column, int field);
// Why the assignment cannot be imported: MESSAGE_IMPORT_TYPE_BAD when no column has a field,
// MESSAGE_IMPORT_TYPE_COPER when neither company nor person is taken; nothing when it can.
std::optional<TCaption> CheckAssignment(const QList<int> &columnFields);

struct TImportResult
{
    int Processed = 0; // rows looked at
    int Added = 0;     // records appended (rows with all chosen values blank are not)
    bool Broken = false;
    bool Full = false; // the database could hold no more
};

// Called after each row with the rows done so far, the grid's row count and the row's person (or its
// company); returning false breaks the import.
using TImportProgress = std::function<bool(int done, int total, const QString &name)>;

// Appends one record per grid row, each column's text going into its chosen field. Does not save.
TImportResult ImportRows(TVLDataBase &database, const TImportGrid &grid, const QList<int> &columnFields,
                         const TImportProgress &progress = {});

} // namespace vellumo
