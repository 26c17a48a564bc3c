// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/importer.h"

#include "database/vldatabase.h"

namespace vellumo {

// Carries a parsed sheet into the contact database and supplies the captions and counted units for
// doing so. MakeImportGrid cuts the skipped rows and columns off the sheet, AssignField keeps the
// map from grid columns to contact fields, and CheckAssignment judges that map. ImportRows then
// builds one record per grid row from the same map. It does not check the map itself, so
// CheckAssignment has to be called before it.
int RussianPluralForm(qint64 n)
{
    n = n < 0 ? -n : n;
    if (n > 99)
        n %= 100;
    // 11 to 19 keep their own value and so take form 3, while from 20 on the last digit decides:
    // 111 becomes 11 and gives 3, 121 becomes 21, then 1, and gives 1.
    const qint64 k = n < 20 ? n : n % 10;
    if (k == 1)
        return 1;
    if (k >= 2 && k <= 4)
        return 2;
    return 3;
}

QString RowsUnit(qint64 n)
{
    static const TCaption forms[] = {TCaption::CAPTION_ROWS_1, TCaption::CAPTION_ROWS_2, TCaption::CAPTION_ROWS_3};
    return Tr(forms[RussianPluralForm(n) - 1]);
}

QString ColumnsUnit(qint64 n)
{
    static const TCaption forms[] = {TCaption::CAPTION_COLS_1, TCaption::CAPTION_COLS_2, TCaption::CAPTION_COLS_3};
    return Tr(forms[RussianPluralForm(n) - 1]);
}

namespace {

// Indexed by contact field, so the order must match TContactField; the extra last entry is the
// caption for no field.
constexpr TCaption kFieldKeys[] = {
    TCaption::DB_FIELD_COMPANY, TCaption::DB_FIELD_SLOGAN, TCaption::DB_FIELD_DESC,   TCaption::DB_FIELD_ADRES,
    TCaption::DB_FIELD_SITE,    TCaption::DB_FIELD_PERSON, TCaption::DB_FIELD_JOB,    TCaption::DB_FIELD_PHONE1,
    TCaption::DB_FIELD_PHONE2,  TCaption::DB_FIELD_EMAIL,  TCaption::DB_FIELD_INFO2,  TCaption::DB_FIELD_NONE,
};

const char *const kFieldNames[] = {"Company", "Slogan", "Desc",   "Adres", "Site", "Person",
                                   "Job",     "Phone1", "Phone2", "Email", "Info2"};

} // namespace

QStringList FieldCaptions()
{
    QStringList list;
    for (TCaption key : kFieldKeys)
        list.append(Tr(key));
    return list;
}

QStringList FieldNames()
{
    QStringList names;
    for (int i = 0; i < kContactFieldCount; ++i)
        names.append(QLatin1StringView(kFieldNames[i]));
    return names;
}

std::optional<int> FieldByName(const QString &name)
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < kContactFieldCount; ++i) {
        // Matches the current caption, the built-in one or the fixed name, ignoring case. The
        // caption for no field lies outside the loop, so it gives nullopt.
        if (wanted.compare(Tr(kFieldKeys[i]), Qt::CaseInsensitive) == 0 ||
            wanted.compare(BuiltInText(kFieldKeys[i]), Qt::CaseInsensitive) == 0 ||
            wanted.compare(QLatin1StringView(kFieldNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<TImportGrid> MakeImportGrid(const TSheetData &sheet, bool isCsv, int ignoreRow, int ignoreCol,
                                          bool preview)
{
    ignoreRow = std::max(ignoreRow, 0);
    ignoreCol = std::max(ignoreCol, 0);
    if (!isCsv && !preview && sheet.RowCount <= 1 && sheet.ColumnCount <= 1)
        return std::nullopt;
    int rows = sheet.RowCount;
    // Ten rows remain after the skipped ones: with 100 rows and 3 skipped, 13 are kept here and 10
    // reach the grid. The sum is 64-bit so that a huge ignoreRow cannot overflow.
    if (preview)
        rows = int(std::min<qint64>(rows, qint64(ignoreRow) + 10));
    TImportGrid grid;
    // The grid only points to the sheet, which must outlive it.
    grid.Sheet = &sheet;
    grid.IgnoreRow = ignoreRow;
    grid.IgnoreCol = ignoreCol;
    grid.Rows = std::max(rows - ignoreRow, 0);
    grid.Columns = std::max(sheet.ColumnCount - ignoreCol, 0);
    // A CSV sheet may yield an empty grid, perhaps because another separator can still be chosen;
    // other sheets yield none.
    if (!isCsv && (grid.Rows <= 0 || grid.Columns <= 0))
        return std::nullopt;
    return grid;
}

void AssignField(QList<int> &columnFields, int column, int field)
{
    if (column < 0 || column >= columnFields.size())
        return;
    columnFields[column] = field;
    // Any number of columns may have no field, so only a real field is taken away from the others.
    if (field == kFieldNone)
        return;
    for (int c = 0; c < columnFields.size(); ++c) {
        if (c != column && columnFields[c] == field)
            columnFields[c] = kFieldNone;
    }
}

// Returns the message to show, or nullopt when the map is usable: some field is assigned, and
// company or person is among them.
std::optional<TCaption> CheckAssignment(const QList<int> &columnFields)
{
    bool any = false;
    bool key = false;
    for (int f : columnFields) {
        if (f >= 0 && f < kFieldNone) {
            any = true;
            key = key || f == cfCompany || f == cfPerson;
        }
    }
    if (!any)
        return TCaption::MESSAGE_IMPORT_TYPE_BAD;
    if (!key)
        return TCaption::MESSAGE_IMPORT_TYPE_COPER;
    return std::nullopt;
}

TImportResult ImportRows(TVLDataBase &database, const TImportGrid &grid, const QList<int> &columnFields,
                         const TImportProgress &progress)
{
    TImportResult result;
    TBDRecord record;
    for (int row = 0; row < grid.Rows; ++row) {
        // The record is reused, so without this a field would keep the previous row's value.
        record.Clear();
        for (int c = 0; c < grid.Columns && c < columnFields.size(); ++c) {
            const int f = columnFields[c];
            if (f >= 0 && f < kFieldNone)
                record.Values[f] = grid.Cell(row, c);
        }
        // Blank rows count as processed too, so progress reaches grid.Rows.
        ++result.Processed;
        if (!record.IsBlank()) {
            // The row that does not fit is already in Processed but not in Added, and progress is
            // not called for it.
            if (!database.CanHold(record)) {
                result.Full = true;
                break;
            }
            if (database.AddNewRec(record))
                ++result.Added;
        }
        const QString name = record.Person().isEmpty() ? record.Company() : record.Person();
        // Asked after the row is stored, so stopping keeps the records added so far, this one
        // included.
        if (progress && !progress(result.Processed, grid.Rows, name)) {
            result.Broken = true;
            break;
        }
    }
    return result;
}

} // namespace vellumo
