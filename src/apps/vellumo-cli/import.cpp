// SPDX-License-Identifier: GPL-3.0-or-later
// vellumo-cli import FILE [--sheet N] [--skip-rows N] [--skip-cols N] [--separator S]
// --map 1=Company,2=Person,... [--db FILE]: appends a spreadsheet's rows to the contact database as the
// import window does. Its messages are the program's, in the program's language.
#include "commands.h"

#include "base/programfolders.h"
#include "database/importer.h"
#include "database/vldatabase.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace vellumo::cli {

namespace {

// Checks the options, reads one sheet into a grid, gives its columns database fields and appends
// the rows to a contact database. importCommand fills an ImportOptions and passes it to runImport,
// which does the work in a fixed order: workbook, sheet, grid, column map, and only then the
// database. A bad file or map therefore ends the run before the database is loaded. Status 2 means
// wrong usage, including a bad map, and 1 means that reading, loading or saving failed or the
// database became full.
void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Hands the status back so that a caller can print and leave in one statement. The default 1 is
// for failures while running; callers pass 2 for wrong usage.
int fail(const QString &message, int status = 1)
{
    const QByteArray bytes = (message + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return status;
}

struct ImportOptions
{
    QString file;
    int sheet = 1;     // from 1
    int skipRows = 0;
    int skipCols = 0;
    QString map;       // "1=Company,2=Person", or the fields' captions
    QString database;  // empty: the user's
    QChar separator;   // of a CSV file; none: the one the file shows
};

// The --separator value: ";", ",", "|", a tab or the word "tab".
bool separatorOption(const QString &text, QChar &separator)
{
    // The word is matched in any letter case, so "TAB" works too. When nothing matches, the
    // separator is left as it was.
    if (text.compare(QStringLiteral("tab"), Qt::CaseInsensitive) == 0 || text == u"\t") {
        separator = u'\t';
        return true;
    }
    if (text.size() == 1 && (text[0] == u';' || text[0] == u',' || text[0] == u'|' || text[0] == u'\t')) {
        separator = text[0];
        return true;
    }
    return false;
}

// A count option: digits only, 0 to 9999 as the window allows.
bool countOption(const QString &text, int min, int &value)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // The minimum differs by option: "0" is refused for --sheet but accepted for the skip counts.
    // Text too large for an int clears ok and is refused as well. The value is written only on
    // success.
    if (!ok || n < min || n > 9999)
        return false;
    value = n;
    return true;
}

// The field of each grid column from "column=field" pairs; an error text when they do not read.
QString parseMap(const QString &map, int columns, QList<int> &fields)
{
    // Every column starts without a field, so columns the map does not mention stay unassigned.
    fields = QList<int>(columns, kFieldNone);
    // Empty parts are dropped, so a doubled or trailing comma does no harm.
    for (const QString &pair : map.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        bool ok = false;
        // A pair with no "=" (eq is -1) or nothing before it (eq is 0) skips the conversion,
        // leaves ok false and gets the same message as a column that is no number.
        const int column = eq > 0 ? pair.left(eq).trimmed().toInt(&ok) : 0;
        if (!ok || column < 1)
            return Tr(TCaption::CLI_IMPORT_MAP_PAIR).arg(pair);
        if (column > columns)
            return Tr(TCaption::CLI_IMPORT_MAP_COLUMN).arg(column).arg(columns);
        const std::optional<int> field = FieldByName(pair.mid(eq + 1));
        if (!field)
            return Tr(TCaption::CLI_IMPORT_MAP_FIELD).arg(pair.mid(eq + 1), FieldNames().join(QStringLiteral(", ")));
        // The map counts columns from 1 and the list from 0: "2=Person" sets entry 1.
        AssignField(fields, column - 1, *field);
    }
    // An empty text means success. After an error the list may be partly filled and must not be
    // used.
    return {};
}

int runImport(const ImportOptions &o)
{
    TSpreadsheet book;
    // Set before Open, so that the choice is in place when the file is read.
    book.SetCsvSeparator(o.separator);
    if (!book.Open(o.file))
        return fail(AboutFile(o.file, book.ErrorString()));
    // The sheet number counts from 1, so with three sheets 3 passes and 4 fails. countOption has
    // already ruled out 0, which keeps the index below from going negative.
    if (o.sheet > book.SheetNames().size())
        return fail(AboutFile(o.file, Tr(TCaption::CLI_IMPORT_SHEETS).arg(book.SheetNames().size())));
    const TSheetData *sheet = book.Sheet(o.sheet - 1);
    if (!sheet)
        return fail(AboutFile(o.file, book.ErrorString()));
    // The windows' texts speak of steps and buttons: the tool names its options instead.
    const QString sheetName = book.SheetNames().value(o.sheet - 1);
    // Skipping exactly as many rows as the sheet has passes this test; MakeImportGrid then decides
    // whether any data is left.
    if (o.skipRows > sheet->RowCount)
        return fail(AboutFile(o.file, Tr(TCaption::CLI_IMPORT_SKIP_TOO_MANY)
                                          .arg(o.skipRows)
                                          .arg(sheetName)
                                          .arg(sheet->RowCount)));
    const bool csv = book.Format() == TSpreadsheetFormat::Csv;
    const std::optional<TImportGrid> grid = MakeImportGrid(*sheet, csv, o.skipRows, o.skipCols, false);
    if (!grid)
        return fail(AboutFile(o.file, Tr(TCaption::CLI_IMPORT_NO_DATA).arg(sheetName)));
    QList<int> fields;
    // The map can be read only once the grid exists, because its columns are checked against the
    // grid's width, after skipping. With --skip-cols 2, column 1 of the map is the sheet's third.
    const QString mapError = parseMap(o.map, grid->Columns, fields);
    if (!mapError.isEmpty())
        return fail(mapError, 2);
    // The check answers with a caption meant for the window; it is used here only to choose
    // between the tool's two messages.
    if (const std::optional<TCaption> bad = CheckAssignment(fields))
        return fail(Tr(*bad == TCaption::MESSAGE_IMPORT_TYPE_BAD ? TCaption::CLI_IMPORT_NO_FIELD
                                                                 : TCaption::CLI_IMPORT_NO_KEY),
                    2);

    TVLDataBase database(ProgramFolders::userDataFolder());
    // Must come before LoadNewDB, which would otherwise load the user's own database.
    if (!o.database.isEmpty())
        database.SetFileName(o.database);
    if (!database.LoadNewDB())
        return fail(AboutFile(database.FileName(), database.LastError()));
    const TImportResult result = ImportRows(database, *grid, fields);
    // When no row was processed, nothing is saved and the run still reports its counts.
    if (result.Processed > 0 && !database.SaveDB())
        return fail(AboutFile(database.FileName(), database.LastError()));
    // Not a return: a full database is reported after the save, the counts are still printed, and
    // the status becomes 1.
    if (result.Full)
        fail(AboutFile(database.FileName(), Tr(TCaption::MSG_DB_FULL)));
    out(Tr(TCaption::CLI_IMPORT_DONE)
            .arg(result.Added)
            .arg(QDir::toNativeSeparators(database.FileName()))
            .arg(result.Processed) +
        u'\n');
    return result.Full ? 1 : 0;
}

} // namespace

int importCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Appends the rows of a spreadsheet (.xlsx, .xls, .ods or .csv) to the contact database, one record a "
        "row, and saves it. Columns are counted from 1 after the skipped ones."));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("The sheet to read, from 1."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption skipRows(QStringLiteral("skip-rows"), QStringLiteral("Rows to skip at the top."),
                                      QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption skipCols(QStringLiteral("skip-cols"), QStringLiteral("Columns to skip on the left."),
                                      QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption map(QStringLiteral("map"),
                                 QStringLiteral("The field of each column: COLUMN=FIELD pairs separated by commas; "
                                                "FIELD is a field's caption or its name (Company, Person, Phone1...)."),
                                 QStringLiteral("PAIRS"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("The database file (default: the user's Data/Base/All.bcdb)."),
                                QStringLiteral("FILE"));
    const QCommandLineOption separator(QStringLiteral("separator"),
                                       QStringLiteral("The field separator of a CSV file: \";\", \",\", \"tab\" or \"|\" "
                                                      "(default: the one the file's first lines show)."),
                                       QStringLiteral("S"));
    parser.addOptions({sheet, skipRows, skipCols, separator, map, db});
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The spreadsheet to import."));
    // parse() only reports a failure, whereas process() would end the program itself, so the
    // status stays with this function.
    if (!parser.parse(arguments))
        return fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        out(CommandHelp(parser, QStringLiteral("import")));
        return 0;
    }
    ImportOptions o;
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("Usage: vellumo-cli import FILE --map 1=Company,2=Person [--sheet N] "
                                   "[--skip-rows N] [--skip-cols N] [--separator S] [--db FILE]"),
                    2);
    o.file = parser.positionalArguments().first();
    // An option that was not given yields its declared default, "1" here, which passes through the
    // same check.
    if (!countOption(parser.value(sheet), 1, o.sheet))
        return fail(Tr(TCaption::CLI_IMPORT_SHEET_NUMBER), 2);
    if (!countOption(parser.value(skipRows), 0, o.skipRows) || !countOption(parser.value(skipCols), 0, o.skipCols))
        return fail(Tr(TCaption::CLI_IMPORT_SKIP_NUMBER), 2);
    // Tested only when given, because the empty value of an absent option would be refused. The
    // separator then stays null and the file decides.
    if (parser.isSet(separator) && !separatorOption(parser.value(separator), o.separator))
        return fail(Tr(TCaption::CLI_IMPORT_SEPARATOR), 2);
    if (!parser.isSet(map))
        return fail(Tr(TCaption::CLI_IMPORT_MAP_REQUIRED), 2);
    o.map = parser.value(map);
    // Empty without --db, which makes runImport keep the user's database.
    o.database = parser.value(db);
    return runImport(o);
}

} // namespace vellumo::cli
