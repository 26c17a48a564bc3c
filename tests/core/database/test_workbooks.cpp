// SPDX-License-Identifier: GPL-3.0-or-later
// Workbooks written by spreadsheet programs (fixtures/workbooks, made once by make_workbooks.py): every
// cell comes out as the spreadsheet shows it, in every format the same list was saved in, and the import
// of a name column that is a formula takes every name.
#include "database/importer.h"
#include "database/spreadsheet.h"
#include "database/vldatabase.h"
#include "database/xlsprocess.h"

#include "i18n/captions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

QString workbook(const QString &name)
{
    return QStringLiteral(VELLUMO_TEST_FIXTURES "/workbooks/") + name;
}

const QStringList kContactFiles = {
    QStringLiteral("contacts-lo.xls"),       QStringLiteral("contacts-lo.xlsx"),
    QStringLiteral("contacts-lo.ods"),       QStringLiteral("contacts-gnumeric.xls"),
    QStringLiteral("contacts-gnumeric95.xls"),
};

// The person of row r (from 1) of the contact list, as the formula of its "Ф.И.О." column makes it.
QString personOf(int r)
{
    static const QStringList surnames = {
        QStringLiteral("Ёлкина"),    QStringLiteral("Щербаков"),  QStringLiteral("Фёдоров"),
        QStringLiteral("Цветкова"),  QStringLiteral("Жуковский"), QStringLiteral("Подъячев"),
        QStringLiteral("Белоусова"), QStringLiteral("Гусейнов"),  QStringLiteral("Шаповалов"),
        QStringLiteral("Дьячкова"),  QStringLiteral("Юрьев"),     QStringLiteral("Хвостова"),
    };
    static const QStringList names = {
        QStringLiteral("Анна-Мария"), QStringLiteral("Святослав"), QStringLiteral("Фёдор"),
        QStringLiteral("Дарья"),      QStringLiteral("Георгий"),   QStringLiteral("Ярослав"),
        QStringLiteral("Людмила"),    QStringLiteral("Рустам"),    QStringLiteral("Игорь"),
        QStringLiteral("Ксения"),
    };
    static const QStringList patronymics = {
        QStringLiteral("Фёдоровна"), QStringLiteral("Игоревич"),     QStringLiteral("Ёсифович"),
        QStringLiteral("Петровна"),  QStringLiteral("Юрьевич"),      QStringLiteral("Владимирович"),
    };
    const int i = r - 1;
    return surnames[i % 12] + u' ' + names[i % 10] + u' ' + patronymics[i % 6];
}

// The phone of row r: the number 4951234500 + r - 1 in the layout "+7" (###) ###-##-##.
QString phoneOf(int r)
{
    const QString d = QString::number(4951234500ll + r - 1);
    return QStringLiteral("+7 (") + d.mid(0, 3) + QStringLiteral(") ") + d.mid(3, 3) + u'-' + d.mid(6, 2) + u'-' +
           d.mid(8, 2);
}

} // namespace

class TestWorkbooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SetXlsReaderProgram(QStringLiteral(VELLUMO_XLS_READER)); }

    // The values sheet: one kind of cell per row, the text written by hand from what the spreadsheet
    // shows. Each file is a row of its own per cell.
    void shownValues_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        const QList<std::pair<const char *, QString>> cells = {
            {"percent", QStringLiteral("25%")},
            {"percent with a space", QStringLiteral("25 %")},
            {"percent with two decimals", QStringLiteral("12.50%")},
            {"leading zeros", QStringLiteral("001234")},
            {"phone layout", QStringLiteral("+7 (495) 123-45-67")},
            {"currency sign and thousands", QStringLiteral("1,234.50 ₽")},
            {"date", QStringLiteral("05.03.2015")},
            {"date and time", QStringLiteral("05.03.2015 09:30")},
            {"elapsed hours", QStringLiteral("36:00:00")},
            {"formula true", QStringLiteral("TRUE")},
            {"formula false", QStringLiteral("FALSE")},
            {"formula error", QStringLiteral("#DIV/0!")},
            {"formula text", QStringLiteral("Ёлкина Анна-Мария")},
            {"formula number", QStringLiteral("5")},
            {"fraction in general form", QStringLiteral("3.5")},
            {"negative with thousands", QStringLiteral("-1,234.50")},
        };
        for (const QString &file : kContactFiles) {
            for (int row = 0; row < cells.size(); ++row) {
                QString shown = cells[row].second;
                // Gnumeric, reading the list from the .xlsx, took 1/0 for a name it does not know and keeps
                // (and shows) #NAME? as the result.
                if (file.startsWith(u"contacts-gnumeric") && row == 11)
                    shown = QStringLiteral("#NAME?");
                // An Excel 95 file keeps its texts in the Windows Cyrillic code page, which has no rouble
                // sign: the writer put "?" in its place.
                if (file == u"contacts-gnumeric95.xls" && row == 5)
                    shown = QStringLiteral("1,234.50 ?");
                QTest::addRow("%s: %s", qPrintable(file), cells[row].first) << file << row << shown;
            }
        }
    }
    void shownValues()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(QString, shown);
        TSpreadsheet book;
        QVERIFY2(book.Open(workbook(file)), qPrintable(book.ErrorString()));
        QCOMPARE(book.SheetNames(), (QStringList{QStringLiteral("Контакты"), QStringLiteral("Значения")}));
        const TSheetData *sheet = book.Sheet(1);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->RowCount, 16);
        QCOMPARE(sheet->Cell(row, 1), shown);
    }

    // The contact sheet, with a chart over its shares: the formula name column, phones, percentages and
    // dates of every row, and the header.
    void contactSheet_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &file : kContactFiles)
            QTest::newRow(qPrintable(file)) << file;
    }
    void contactSheet()
    {
        QFETCH(QString, file);
        TSpreadsheet book;
        QVERIFY2(book.Open(workbook(file)), qPrintable(book.ErrorString()));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->RowCount, 121);
        QCOMPARE(sheet->ColumnCount, 9);
        QCOMPARE(sheet->Cell(0, 4), QStringLiteral("Ф.И.О."));
        QCOMPARE(sheet->Cell(1, 5), QStringLiteral("Заместитель генерального директора по развитию региональных продаж"));
        for (int r = 1; r <= 120; ++r) {
            const int i = r - 1;
            QCOMPARE(sheet->Cell(r, 0), QStringLiteral("ООО «Ромашка-%1»").arg(r));
            QCOMPARE(sheet->Cell(r, 4), personOf(r));
            QCOMPARE(sheet->Cell(r, 6), phoneOf(r));
            // Shares of 12.5 %, 25 %, 37.5 % and 50 %, shown without decimals, rounded half up.
            static const QStringList shares = {QStringLiteral("13%"), QStringLiteral("25%"), QStringLiteral("38%"),
                                               QStringLiteral("50%")};
            QCOMPARE(sheet->Cell(r, 7), shares[i % 4]);
            QCOMPARE(sheet->Cell(r, 8), QStringLiteral("%1.03.2015").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        }
    }

    // The import of the list whose name column is a formula takes all 120 names, and says so.
    void formulaNamesAreImported_data() { contactSheet_data(); }
    void formulaNamesAreImported()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TVLDataBase database(dir.path() + u'/');
        QVERIFY(database.LoadNewDB());
        TSpreadsheet book;
        QVERIFY2(book.Open(workbook(file)), qPrintable(book.ErrorString()));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        const auto grid = MakeImportGrid(*sheet, false, 1, 0, false);
        QVERIFY(grid);
        QList<int> fields(grid->Columns, kFieldNone);
        fields[0] = 0; // Компания
        fields[4] = 5; // Ф.И.О.
        fields[5] = 6; // Должность
        fields[6] = 7; // Телефон 1
        const TImportResult result = ImportRows(database, *grid, fields);
        QCOMPARE(result.Processed, 120);
        QCOMPARE(result.Added, 120);
        QCOMPARE(database.Count(), 120);
        for (int i = 0; i < 120; ++i) {
            QCOMPARE(database.Records()[i].Person(), personOf(i + 1));
            QCOMPARE(database.Records()[i].Values[cfPhone1], phoneOf(i + 1));
        }
    }

    // Dates of a workbook in the 1904 date system, also when the workbook carries the extension element
    // current Excel writes beside its own.
    void dateSystem1904_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << QStringLiteral("date1904.xls");
        QTest::newRow("xlsx") << QStringLiteral("date1904.xlsx");
        QTest::newRow("xlsx with x15:workbookPr") << QStringLiteral("date1904-x15.xlsx");
    }
    void dateSystem1904()
    {
        QFETCH(QString, file);
        TSpreadsheet book;
        QVERIFY2(book.Open(workbook(file)), qPrintable(book.ErrorString()));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->Cell(1, 0), QStringLiteral("Фёдоров Фёдор Фёдорович"));
        QCOMPARE(sheet->Cell(1, 1), QStringLiteral("05.03.2015"));
    }

    // The escapes of .xlsx texts become their characters: a carriage return before a line feed makes one
    // line break, an escaped underscore leaves a text that only looks like an escape as it is.
    void xlsxEscapes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::newRow("_x000D_ before a line break") << 0 << QStringLiteral("ул. Ленина, 1\nофис 5");
        QTest::newRow("escaped underscore") << 1 << QStringLiteral("Код _x0041_ как есть");
        QTest::newRow("carriage return of a formula") << 2 << QStringLiteral("Щ\nЁ");
    }
    void xlsxEscapes()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        TSpreadsheet book;
        QVERIFY2(book.Open(workbook(QStringLiteral("escapes.xlsx"))), qPrintable(book.ErrorString()));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->Cell(row, 0), shown);
    }

    // A picture anchored in a cell of an .ods is no text of the cell: its title and description ("red.png")
    // make no record.
    void odsPictureInACell()
    {
        TSpreadsheet book;
        QVERIFY2(book.Open(workbook(QStringLiteral("picture.ods"))), qPrintable(book.ErrorString()));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->RowCount, 3);
        QCOMPARE(sheet->Cell(1, 0), QStringLiteral("Петрова Ёлка Юрьевна"));
        QCOMPARE(sheet->Cell(1, 1), QString());
        QCOMPARE(sheet->Cell(2, 0), QStringLiteral("Щукин Фёдор Ильич"));
        QCOMPARE(sheet->ColumnCount, 2); // the header "Логотип"
    }

    // A workbook saved with a password is refused with its own reason, not as a damaged file: an .xls
    // with its records encrypted, and an .xlsx, which is then a compound file instead of a zip.
    void passwordProtectedIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << QStringLiteral("password.xls");
        QTest::newRow("xlsx") << QStringLiteral("password.xlsx");
    }
    void passwordProtectedIsRefused()
    {
        QFETCH(QString, file);
        TSpreadsheet book;
        QVERIFY(!book.Open(workbook(file)));
        QCOMPARE(book.ErrorString(), Tr(TCaption::MSG_SHEET_NOT_READ).arg(file, Tr(TCaption::SHEET_ERR_ENCRYPTED)));
    }
};

QTEST_GUILESS_MAIN(TestWorkbooks)
#include "test_workbooks.moc"
