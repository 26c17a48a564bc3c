// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/importer.h"
#include "database/vldatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Tests the import steps below the user interface: wording of counts, choice of fields, cutting a
// sheet down to a grid, and adding the grid's rows to a database. Data goes from a TSheetData,
// read by TSpreadsheet or built in memory, through MakeImportGrid to ImportRows, together with a
// list that holds one field per grid column. AssignField edits that list and CheckAssignment
// judges it. The database tests call LoadNewDB before importing, and ImportRows reports progress
// through an optional callback that can stop it.
QString fixture(const char *name)
{
    return QStringLiteral(VELLUMO_TEST_FIXTURES "/") + QString::fromUtf8(name);
}

// Builds a sheet in memory so that a grid can be tested without a file. The counts have to agree
// with Rows; ColumnCount is taken from the widest row, so shorter rows may hold fewer cells than
// it says.
TSheetData sheetOf(const QList<QStringList> &rows)
{
    TSheetData s;
    s.Rows = rows;
    s.RowCount = int(rows.size());
    for (const QStringList &r : rows)
        s.ColumnCount = std::max(s.ColumnCount, int(r.size()));
    return s;
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The Russian form depends on the last two digits. Below 20 they decide directly, otherwise
    // the last digit does: 111 leaves 11 and takes the "many" form, 101 leaves 1 and takes the
    // singular, and 22 goes by its 2.
    void pluralForms_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("columns");
        QTest::newRow("1") << 1 << QStringLiteral("строка") << QStringLiteral("столбец");
        QTest::newRow("2") << 2 << QStringLiteral("строки") << QStringLiteral("столбца");
        QTest::newRow("4") << 4 << QStringLiteral("строки") << QStringLiteral("столбца");
        QTest::newRow("5") << 5 << QStringLiteral("строк") << QStringLiteral("столбцов");
        QTest::newRow("11 below 20 decides by itself") << 11 << QStringLiteral("строк") << QStringLiteral("столбцов");
        QTest::newRow("12") << 12 << QStringLiteral("строк") << QStringLiteral("столбцов");
        QTest::newRow("21") << 21 << QStringLiteral("строка") << QStringLiteral("столбец");
        QTest::newRow("22") << 22 << QStringLiteral("строки") << QStringLiteral("столбца");
        QTest::newRow("25") << 25 << QStringLiteral("строк") << QStringLiteral("столбцов");
        QTest::newRow("101 modulo 100") << 101 << QStringLiteral("строка") << QStringLiteral("столбец");
        QTest::newRow("111 modulo 100 is 11") << 111 << QStringLiteral("строк") << QStringLiteral("столбцов");
        QTest::newRow("9999") << 9999 << QStringLiteral("строк") << QStringLiteral("столбцов");
    }
    void pluralForms()
    {
        QFETCH(int, n);
        QFETCH(QString, rows);
        QFETCH(QString, columns);
        QCOMPARE(RowsUnit(n), rows);
        QCOMPARE(ColumnsUnit(n), columns);
    }

    // The list of captions is indexed by field number, and the entry for "not chosen" sits at
    // kFieldNone. FieldByName ignores case and also takes English names, but it returns nothing
    // for the "not chosen" caption, so that entry cannot be picked by name.
    void fieldList()
    {
        const QStringList list = FieldCaptions();
        QCOMPARE(list.size(), 12);
        QCOMPARE(list.first(), QStringLiteral("Компания"));
        QCOMPARE(list[5], QStringLiteral("Ф.И.О."));
        QCOMPARE(list[10], QStringLiteral("Инфо"));
        QCOMPARE(list[kFieldNone], QStringLiteral("Не выбран"));
        QCOMPARE(FieldByName(QStringLiteral("компания")), std::optional<int>(cfCompany));
        QCOMPARE(FieldByName(QStringLiteral("phone2")), std::optional<int>(cfPhone2));
        QCOMPARE(FieldByName(QStringLiteral("Не выбран")), std::nullopt);
    }

    // A real field belongs to at most one column, so giving it to a second column resets the first
    // to kFieldNone. With {company, none, none}, assigning company to column 1 gives {none,
    // company, none}. Columns holding other fields keep them.
    void assignField_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("field");
        QTest::addColumn<QList<int>>("after");
        const int none = kFieldNone;
        QTest::newRow("company moves from column 1 to column 2")
            << QList<int>{cfCompany, none, none} << 1 << int(cfCompany) << QList<int>{none, cfCompany, none};
        QTest::newRow("another field leaves the others")
            << QList<int>{cfCompany, none} << 1 << int(cfJob) << QList<int>{cfCompany, cfJob};
        QTest::newRow("not chosen is taken by any number of columns")
            << QList<int>{none, cfJob} << 1 << none << QList<int>{none, none};
    }
    void assignField()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, column);
        QFETCH(int, field);
        QFETCH(QList<int>, after);
        // The list is changed in place; before is a local copy of the table's value, so the row
        // itself is not altered.
        AssignField(before, column, field);
        QCOMPARE(before, after);
    }

    // Two refusals are told apart: no field chosen at all, which includes an empty list, and
    // fields chosen without a company or person. One of those two fields is enough, and an empty
    // optional means the assignment is accepted.
    void checkAssignment()
    {
        const int none = kFieldNone;
        QCOMPARE(CheckAssignment({none, none}), std::optional(TCaption::MESSAGE_IMPORT_TYPE_BAD));
        QCOMPARE(CheckAssignment({}), std::optional(TCaption::MESSAGE_IMPORT_TYPE_BAD));
        QCOMPARE(CheckAssignment({cfJob, none}), std::optional(TCaption::MESSAGE_IMPORT_TYPE_COPER));
        QCOMPARE(CheckAssignment({cfJob, cfPerson}), std::nullopt);
        QCOMPARE(CheckAssignment({cfCompany}), std::nullopt);
    }

    // Cell text carries its source row and column, so an offset error shows in the value. Skipping
    // 2 rows and 1 column of 30 x 3 leaves 28 x 2: cell (0, 0) is b2, and cell (27, 1) comes from
    // row 29, column 2, which is c29.
    void gridSkipsRowsAndColumns()
    {
        QList<QStringList> rows;
        for (int r = 0; r < 30; ++r)
            rows.append({QStringLiteral("a%1").arg(r), QStringLiteral("b%1").arg(r), QStringLiteral("c%1").arg(r)});
        const TSheetData sheet = sheetOf(rows);
        const auto grid = MakeImportGrid(sheet, false, 2, 1, false);
        QVERIFY(grid);
        QCOMPARE(grid->Rows, 28);
        QCOMPARE(grid->Columns, 2);
        QCOMPARE(grid->Cell(0, 0), QStringLiteral("b2"));
        QCOMPARE(grid->Cell(27, 1), QStringLiteral("c29"));
        // The last argument asks for a preview, which is cut to 10 rows although 28 remain.
        const auto preview = MakeImportGrid(sheet, false, 2, 1, true);
        QVERIFY(preview);
        QCOMPARE(preview->Rows, 10);
        // Skipping as many rows or columns as the sheet has leaves nothing, and no grid is
        // returned instead of an empty one.
        QVERIFY(!MakeImportGrid(sheet, false, 30, 0, false));
        QVERIFY(!MakeImportGrid(sheet, false, 0, 3, false));
    }

    // The limit depends on both flags: a single cell is refused for a real import from a workbook,
    // but accepted for a preview or when the second argument marks the data as CSV.
    void aOneCellSheetCannotPass()
    {
        TSpreadsheet book;
        QVERIFY(book.Open(fixture("contacts.xlsx")));
        // Sheet counts from 0, so this is the second sheet of the workbook.
        const TSheetData *one = book.Sheet(1);
        QVERIFY(one);
        QVERIFY(MakeImportGrid(*one, false, 0, 0, true)); // the preview shows it
        QVERIFY(!MakeImportGrid(*one, false, 0, 0, false));
        // A CSV file always passes.
        QVERIFY(MakeImportGrid(sheetOf({{QStringLiteral("x")}}), true, 0, 0, false));
    }

    // The semicolon that ends the line opens a third, empty column. It must stay unassigned and
    // must not disturb the two columns in front of it.
    void csvLineWithFinalSemicolon()
    {
        QTemporaryDir dir;
        TVLDataBase db(dir.path() + u'/');
        // Loading succeeds in an empty directory and gives an empty database, so the counts below
        // start from zero.
        QVERIFY(db.LoadNewDB());
        TSpreadsheet book;
        QVERIFY(book.Open(fixture("company_job.csv")));
        const auto grid = MakeImportGrid(*book.Sheet(0), true, 0, 0, false);
        QVERIFY(grid);
        QCOMPARE(grid->Columns, 3);
        // The list must have one entry per grid column, including those that are not imported.
        QList<int> fields(grid->Columns, kFieldNone);
        AssignField(fields, 0, cfCompany);
        AssignField(fields, 1, cfJob);
        const TImportResult result = ImportRows(db, *grid, fields);
        QCOMPARE(result.Processed, 1);
        QCOMPARE(result.Added, 1);
        QCOMPARE(db.Count(), 1);
        TBDRecord expected;
        expected.IDx = 0;
        expected.Company() = QStringLiteral("ООО Ромашка");
        expected.Values[cfJob] = QStringLiteral("Директор");
        // Compares the whole record, so a value that strayed into another field would fail here
        // too.
        QCOMPARE(db.Records()[0], expected);
    }

    void importAddsRowsAndReportsProgress()
    {
        QTemporaryDir dir;
        TVLDataBase db(dir.path() + u'/');
        QVERIFY(db.LoadNewDB());
        TSpreadsheet book;
        QVERIFY(book.Open(fixture("contacts.xlsx")));
        const auto grid = MakeImportGrid(*book.Sheet(0), false, 1, 0, false);
        QVERIFY(grid);
        QCOMPARE(grid->Rows, 3);
        QList<int> fields(grid->Columns, kFieldNone);
        AssignField(fields, 0, cfCompany);
        AssignField(fields, 1, cfPerson);
        AssignField(fields, 2, cfPhone1);
        QStringList names;
        QList<int> done;
        // Returning false would stop the import, so this also checks the total: a value other than
        // 3 would set Broken and cut the list of calls short.
        const TImportResult result = ImportRows(db, *grid, fields, [&](int d, int total, const QString &name) {
            done.append(d);
            names.append(name);
            return total == 3;
        });
        QCOMPARE(done, (QList<int>{1, 2, 3}));
        // The callback runs for the empty row as well, with an empty name. The name is the person,
        // or the company when there is no person, as in the last row.
        QCOMPARE(names, (QStringList{QStringLiteral("Иванов Иван"), QString(), QStringLiteral("Лютик")}));
        QCOMPARE(result.Processed, 3);
        QCOMPARE(result.Added, 2); // the empty row is not added
        QVERIFY(!result.Broken);
        QCOMPARE(db.Records()[1].Company(), QStringLiteral("Лютик"));
        // The skipped row takes no place in the database, so the third grid row is record 1. Phone
        // text has to keep the final zero of 3.50 and all eleven digits of the longer number.
        QCOMPARE(db.Records()[1].Values[cfPhone1], QStringLiteral("3.50"));
        QCOMPARE(db.Records()[0].Values[cfPhone1], QStringLiteral("74951234567"));
    }

    // The callback runs after its row has been stored. It returns false at d = 4, so four rows are
    // kept, the remaining six are not read in, and nothing is rolled back.
    void breakingStopsTheImport()
    {
        QTemporaryDir dir;
        TVLDataBase db(dir.path() + u'/');
        QVERIFY(db.LoadNewDB());
        QList<QStringList> rows;
        for (int r = 0; r < 10; ++r)
            rows.append({QStringLiteral("c%1").arg(r)});
        const TSheetData sheet = sheetOf(rows);
        // A single column passes because the sheet has ten rows; the refusal tested above concerns
        // a sheet of one cell.
        const auto grid = MakeImportGrid(sheet, false, 0, 0, false);
        QVERIFY(grid);
        const TImportResult result = ImportRows(db, *grid, {cfCompany}, [](int d, int, const QString &) {
            return d < 4;
        });
        QVERIFY(result.Broken);
        QCOMPARE(result.Processed, 4);
        QCOMPARE(db.Count(), 4);
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
