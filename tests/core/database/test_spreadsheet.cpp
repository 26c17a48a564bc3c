// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/spreadsheet.h"
#include "database/xlsprocess.h"

#include "i18n/captions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Opens workbooks and text files through TSpreadsheet and checks the cells, the sizes and the
// error texts that come out. Reading has two stages: Open may refuse the file, and Sheet then
// returns a pointer to the cells or null, with the reason in ErrorString after either failure.
// Input comes from the fixtures folder, whose path the build supplies as a macro, or is made on
// the spot in a temporary folder shared by the whole run. Limits are set before Open, while the
// CSV separator may be set before or after it.
QString fixture(const char *name)
{
    return QStringLiteral(VELLUMO_TEST_FIXTURES "/") + QString::fromUtf8(name);
}

} // namespace

class TestSpreadsheet : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    // Returns the path of the new file, or an empty string when it could not be written in full.
    // The file is closed when f goes out of scope, so its bytes are on disk before a caller opens
    // the path.
    QString written(const QString &name, const QByteArray &bytes)
    {
        const QString path = FDir.filePath(name);
        QFile f(path);
        // write returns the number of bytes taken, or -1 on failure, so the comparison catches a
        // partial write too. An empty array passes, since 0 equals 0; the "empty" separator row
        // relies on that.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Puts the bytes of a fixture under another name, mostly to give them an extension that does
    // not fit them. An empty result means that the copy failed.
    QString copied(const char *from, const QString &name)
    {
        const QString path = FDir.filePath(name);
        // QFile::copy refuses to overwrite, so a file of that name has to go first.
        QFile::remove(path);
        return QFile::copy(fixture(from), path) ? path : QString();
    }

private Q_SLOTS:
    // .xls workbooks are read by the build's copy of the reader program.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetXlsReaderProgram(QStringLiteral(VELLUMO_XLS_READER));
    }

    void formats_data()
    {
        QTest::addColumn<QString>("name");
        // The enum travels as int, which Qt Test can store and print without further registration.
        QTest::addColumn<int>("format");
        QTest::newRow("xlsx") << QStringLiteral("a.xlsx") << int(TSpreadsheetFormat::Xlsx);
        // The extension is compared without regard to letter case. None of these files exists: the
        // name alone decides here.
        QTest::newRow("XLS upper case") << QStringLiteral("a.XLS") << int(TSpreadsheetFormat::Xls);
        QTest::newRow("ods") << QStringLiteral("a.ods") << int(TSpreadsheetFormat::Ods);
        QTest::newRow("csv") << QStringLiteral("a.Csv") << int(TSpreadsheetFormat::Csv);
        QTest::newRow("txt") << QStringLiteral("a.txt") << int(TSpreadsheetFormat::None);
    }
    void formats()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QCOMPARE(int(SpreadsheetFormatOf(name)), format);
    }

    // The same contacts in each workbook format: a heading row, a company with its person, phone and
    // date, an empty row, a company with a number.
    void workbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("fraction");
        QTest::newRow("xlsx") << fixture("contacts.xlsx") << QStringLiteral("05.03.2015") << QStringLiteral("3.50");
        QTest::newRow("ods") << fixture("contacts.ods") << QStringLiteral("05.03.2015") << QStringLiteral("3,50");
        // The expected texts differ between the formats: this row expects the plain 3.5 and leaves
        // the date empty, which makes the test skip that cell.
        QTest::newRow("xls") << fixture("contacts.xls") << QString() << QStringLiteral("3.5");
    }
    void workbooks()
    {
        QFETCH(QString, file);
        QFETCH(QString, date);
        QFETCH(QString, fraction);
        TSpreadsheet book;
        QVERIFY2(book.Open(file), qPrintable(book.ErrorString()));
        // value(0) gives an empty string for an empty list, so a book without sheets fails the
        // comparison instead of reading past the end.
        QCOMPARE(book.SheetNames().value(0), QStringLiteral("Контакты"));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        // The empty third row counts. Dropping it would move the last company from row 3 to row 2.
        QCOMPARE(sheet->RowCount, 4);
        QCOMPARE(sheet->Cell(0, 0), QStringLiteral("Компания"));
        QCOMPARE(sheet->Cell(0, 1), QStringLiteral("Ф.И.О."));
        QCOMPARE(sheet->Cell(1, 0), QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(sheet->Cell(1, 1), QStringLiteral("Иванов Иван"));
        // Eleven digits have to come out in full, not in exponent form.
        QCOMPARE(sheet->Cell(1, 2), QStringLiteral("74951234567"));
        QCOMPARE(sheet->Cell(2, 0), QString());
        QCOMPARE(sheet->Cell(3, 0), QStringLiteral("Лютик"));
        QCOMPARE(sheet->Cell(3, 1), QString());
        QCOMPARE(sheet->Cell(3, 2), fraction);
        if (!date.isEmpty())
            QCOMPARE(sheet->Cell(1, 3), date);
        // A position outside the used range reads as an empty cell, so callers need no bounds
        // check of their own.
        QCOMPARE(sheet->Cell(99, 99), QString());
    }

    // Covers what the shared table cannot, since the other formats do not hold the same cells: a
    // date with a time, a boolean, and a second sheet.
    void xlsxStylesAndTypes()
    {
        TSpreadsheet book;
        QVERIFY(book.Open(fixture("contacts.xlsx")));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->ColumnCount, 5);
        QCOMPARE(sheet->Cell(1, 4), QStringLiteral("05/03/2015 12:00"));
        QCOMPARE(sheet->Cell(3, 3), QStringLiteral("TRUE"));
        QCOMPARE(book.SheetNames(), (QStringList{QStringLiteral("Контакты"), QStringLiteral("Одна ячейка")}));
        const TSheetData *one = book.Sheet(1);
        QVERIFY(one);
        // A sheet with a single cell has to give a range of one by one, not an empty one.
        QCOMPARE(one->RowCount, 1);
        QCOMPARE(one->ColumnCount, 1);
        QCOMPARE(one->Cell(0, 0), QStringLiteral("Одна"));
    }

    void odsRepeatsAndParagraphs()
    {
        TSpreadsheet book;
        QVERIFY(book.Open(fixture("contacts.ods")));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY(sheet);
        // Trailing repeated empty rows and cells do not widen the used range.
        QCOMPARE(sheet->ColumnCount, 4);
        // Two paragraphs within one cell are joined by a line feed.
        QCOMPARE(sheet->Cell(3, 3), QStringLiteral("первая\nвторая"));
        QCOMPARE(book.SheetNames().value(1), QStringLiteral("Одна ячейка"));
    }

    // Each row gives the counts as well as the stored lists, because the two may differ: empty
    // cells at the end of a record count as columns but are not stored.
    void csvFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QStringList>>("cells");
        // The separator at the end opens a third, empty field. The sheet is thus three columns
        // wide, while the stored record holds two texts.
        QTest::newRow("final semicolon")
            << fixture("company_job.csv") << 1 << 3
            << QList<QStringList>{{QStringLiteral("ООО Ромашка"), QStringLiteral("Директор")}};
        // Inside quotes a semicolon and a line break belong to the value, and a doubled quote
        // stands for one. The third record is empty: it is counted as a row and stored as an empty
        // list.
        QTest::newRow("quoted semicolon, line break and quotes")
            << fixture("quoted.csv") << 3 << 3
            << QList<QStringList>{{QStringLiteral("Компания"), QStringLiteral("Адрес"), QStringLiteral("Ф.И.О.")},
                                  {QStringLiteral("ООО \"Лютик\""), QStringLiteral("Москва; ул. Ленина, 1\nофис 5"),
                                   QStringLiteral("Петров Пётр")},
                                  {}};
        // Without a byte-order mark the encoding has to be worked out from the bytes; taken as
        // UTF-8, these would not give the Russian words.
        QTest::newRow("Windows-1251")
            << fixture("cp1251.csv") << 2 << 2
            << QList<QStringList>{{QStringLiteral("Компания"), QStringLiteral("Ф.И.О.")},
                                  {QStringLiteral("ЗАО Василёк"), QStringLiteral("Сидорова Анна")}};
        // The exact match on "Company" also shows that the mark has not become part of the first
        // cell.
        QTest::newRow("commas, UTF-8 with a byte-order mark")
            << fixture("comma_bom.csv") << 2 << 2
            << QList<QStringList>{{QStringLiteral("Company"), QStringLiteral("Person")},
                                  {QStringLiteral("Альфа"), QStringLiteral("Борис")}};
    }
    void csvFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QList<QStringList>, cells);
        TSpreadsheet book;
        QVERIFY2(book.Open(file), qPrintable(book.ErrorString()));
        QCOMPARE(book.SheetNames().size(), 1);
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->RowCount, rows);
        QCOMPARE(sheet->ColumnCount, columns);
        // Comparing the stored lists, not single cells, also catches surplus records and stored
        // empty cells that Cell would hide.
        QCOMPARE(sheet->Rows, cells);
    }

    // Lists files that must not be read, each with its reason. atOpen tells the stage: true when
    // Open itself refuses, false when the book opens and the failure comes with the first sheet.
    void refused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("atOpen");
        QTest::newRow("DOCTYPE") << fixture("doctype.xlsx") << Tr(TCaption::SHEET_ERR_DOCTYPE) << true;
        // The book opens, as its sheet is not unpacked at that point; the ratio limit of 200 takes
        // effect when the sheet is asked for.
        QTest::newRow("zip bomb") << fixture("bomb.xlsx") << Tr(TCaption::SHEET_ERR_RATIO).arg(200) << false;
        QTest::newRow("truncated zip") << fixture("truncated.xlsx") << Tr(TCaption::SHEET_ERR_BROKEN) << true;
        // The length is given explicitly because the literal holds a zero byte, at which a plain
        // conversion from const char * would stop.
        QTest::newRow("not a zip") << written(QStringLiteral("binary.xlsx"), QByteArray("\x01\x02\x03garbage\x00\x05", 13))
                                   << Tr(TCaption::SHEET_ERR_BROKEN) << true;
        QTest::newRow("a web page saved as .xls")
            << written(QStringLiteral("page.xls"), "<html><body><table><tr><td>ООО</td></tr></table></body></html>")
            << Tr(TCaption::SHEET_ERR_BROKEN) << true;
        QTest::newRow("not an xls") << fixture("notxls.xls") << Tr(TCaption::SHEET_ERR_BROKEN) << true;
        // 200000 is the row limit that applies when no limits are set, and the message quotes it.
        QTest::newRow("a million repeated rows") << fixture("hugerows.ods") << Tr(TCaption::SHEET_ERR_ROWS).arg(200000)
                                                 << false;
        QTest::newRow("missing file") << fixture("none.csv") << Tr(TCaption::SHEET_ERR_OPEN) << true;
    }
    void refused()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFETCH(bool, atOpen);
        TSpreadsheet book;
        const bool opened = book.Open(file);
        // Pins the stage of the refusal, so a check that moves from Open to Sheet or back shows up
        // here.
        QCOMPARE(opened, !atOpen);
        if (opened)
            QVERIFY(!book.Sheet(0));
        // The message names the file without its folder. Both texts go into one arg call, so a
        // percent sign followed by a digit in the name cannot be taken for a place marker.
        const QString expected = Tr(TCaption::MSG_SHEET_NOT_READ).arg(QFileInfo(file).fileName(), reason);
        QCOMPARE(book.ErrorString(), expected);
    }

    // A file is read as what its first bytes show, whatever its extension says.
    void renamedFilesAreReadAsTheyAre_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("cell");
        // This fixture holds plain text despite its name, so it is read as CSV and not refused as
        // a broken zip.
        QTest::newRow("text saved as .xlsx") << fixture("notazip.xlsx") << int(TSpreadsheetFormat::Csv)
                                             << QStringLiteral("Person");
        QTest::newRow(".xlsx named .xls") << copied("contacts.xlsx", QStringLiteral("renamed-xlsx.xls"))
                                          << int(TSpreadsheetFormat::Xlsx) << QStringLiteral("Ф.И.О.");
        QTest::newRow(".xls named .xlsx") << copied("contacts.xls", QStringLiteral("renamed-xls.xlsx"))
                                          << int(TSpreadsheetFormat::Xls) << QStringLiteral("Ф.И.О.");
        QTest::newRow(".ods named .xlsx") << copied("contacts.ods", QStringLiteral("renamed-ods.xlsx"))
                                          << int(TSpreadsheetFormat::Ods) << QStringLiteral("Ф.И.О.");
        QTest::newRow("CSV named .xls") << copied("company_job.csv", QStringLiteral("renamed-csv.xls"))
                                        << int(TSpreadsheetFormat::Csv) << QStringLiteral("Директор");
    }
    void renamedFilesAreReadAsTheyAre()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(QString, cell);
        // Stops at a failed copy, which would otherwise look like a fault of the reader.
        QVERIFY(!file.isEmpty());
        TSpreadsheet book;
        QVERIFY2(book.Open(file), qPrintable(book.ErrorString()));
        // Format has to report what was found in the bytes, not what the extension promised.
        QCOMPARE(int(book.Format()), format);
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->Cell(0, 1), cell);
    }

    // The separator is the one that gives the same number of fields on most of the first lines.
    void csvSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        // Semicolons give 2 fields on both lines; commas give 1 and 3, so they lose although there
        // are as many of them.
        QTest::newRow("semicolons") << QStringLiteral("Компания;Адрес\nООО Ромашка, Москва;ул. Ленина, 1\n")
                                    << QStringLiteral(";");
        // Tabs give 2, 2 and 2 fields, commas 1, 4 and 1.
        QTest::newRow("tabs, commas inside values")
            << QStringLiteral("Компания\tАдрес\nООО Ромашка, Москва\tул. Ленина, 1, офис 5\nЗАО Лютик\tТверь\n")
            << QStringLiteral("\t");
        // The comma that ends the last line opens an empty third field, which keeps that line at 3
        // like the others.
        QTest::newRow("commas") << QStringLiteral("Company,Person,Phone\nАльфа,Борис,+7 495 123-45-67\nБета,Вера,\n")
                                << QStringLiteral(",");
        // Commas give 1, 2, 1 and 1 fields. On most lines nothing splits the text, so the answer
        // is the default, a semicolon.
        QTest::newRow("one column with commas in some values")
            << QStringLiteral("Компания\nООО Ромашка, Москва\nЗАО Лютик\nИП Щербаков Ё. Ю.\n") << QStringLiteral(";");
        // Outside the quotes there are no commas, and the bar gives 2 fields on both lines.
        // Counting inside the quotes would give commas 2 and 3.
        QTest::newRow("commas inside quotes do not count")
            << QStringLiteral("\"ООО Ромашка, Москва\"|Петров\n\"ЗАО Лютик, Тверь, ул. Мира\"|Иванов\n")
            << QStringLiteral("|");
        QTest::newRow("bars") << QStringLiteral("a|b|c\nd|e|f\n") << QStringLiteral("|");
        QTest::newRow("empty") << QString() << QStringLiteral(";");
    }
    void csvSeparator()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        // Tests the detection by itself first. The same text then goes through a file, to show
        // that Open uses the same answer.
        QCOMPARE(QString(DetectCsvSeparator(text)), separator);
        const QString file = written(QStringLiteral("separator.csv"), text.toUtf8());
        TSpreadsheet book;
        // Holds for the empty text as well: a file of no bytes opens without an error.
        QVERIFY2(book.Open(file), qPrintable(book.ErrorString()));
        QCOMPARE(QString(book.CsvSeparator()), separator);
    }

    // A value with a comma stays whole in a file without semicolons; the user's choice of separator
    // splits the file anew.
    void csvSeparatorChosen()
    {
        const QString file = written(QStringLiteral("one-column.csv"),
                                     QStringLiteral("Компания\nООО Ромашка, Москва\nЗАО Лютик\n").toUtf8());
        TSpreadsheet book;
        QVERIFY(book.Open(file));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->ColumnCount, 1);
        QCOMPARE(sheet->Cell(1, 0), QStringLiteral("ООО Ромашка, Москва"));
        // Changing the separator of an open book takes effect without another call to Open.
        book.SetCsvSeparator(u',');
        QCOMPARE(book.CsvSeparator(), QChar(u','));
        // The sheet is asked for again because the cells have been split anew; the earlier pointer
        // belongs to the old split.
        sheet = book.Sheet(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->ColumnCount, 2);
        QCOMPARE(sheet->Cell(1, 0), QStringLiteral("ООО Ромашка"));
        // The space after the comma stays, as fields are not trimmed.
        QCOMPARE(sheet->Cell(1, 1), QStringLiteral(" Москва"));
        // Chosen before opening, it holds from the start.
        TSpreadsheet tabs;
        // A separate book shows that a choice made before Open is not replaced by detection. The
        // file has no tabs, so the line stays whole in one cell.
        tabs.SetCsvSeparator(u'\t');
        QVERIFY(tabs.Open(file));
        QCOMPARE(tabs.CsvSeparator(), QChar(u'\t'));
        QCOMPARE(tabs.Sheet(0)->Cell(1, 0), QStringLiteral("ООО Ромашка, Москва"));
    }

    // UTF-16 and UTF-32 text with or without a byte-order mark: never records full of zero characters.
    void csvWideEncodings_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("mark");
        // Names are plain C strings because addRow formats them with "%s". With four encodings,
        // with and without the mark, the table has eight rows.
        const QList<std::pair<const char *, QStringConverter::Encoding>> encodings = {
            {"UTF-16LE", QStringConverter::Utf16LE},
            {"UTF-16BE", QStringConverter::Utf16BE},
            {"UTF-32LE", QStringConverter::Utf32LE},
            {"UTF-32BE", QStringConverter::Utf32BE},
        };
        for (const auto &[name, encoding] : encodings) {
            QTest::addRow("%s with a byte-order mark", name) << int(encoding) << true;
            QTest::addRow("%s without", name) << int(encoding) << false;
        }
    }
    void csvWideEncodings()
    {
        QFETCH(int, encoding);
        QFETCH(bool, mark);
        // In UTF-16 the Cyrillic letters have a high byte of 4, while semicolons, digits and
        // spaces have a zero there. Unmarked text of this kind thus shows zero bytes in just some
        // of its units.
        const QString text = QStringLiteral("Компания;Ф.И.О.;Телефон\nООО «Ёлка»;Щербакова Дарья Юрьевна;8 (495) 000-12-34\n");
        // WriteBom puts the mark in front of the first output; with Default these encoders write
        // none.
        QStringEncoder encoder(QStringConverter::Encoding(encoding),
                               mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        // The encoder's call operator returns a lazy object; naming QByteArray as the type makes
        // the conversion happen here.
        const QByteArray bytes = encoder(text);
        const QString file = written(QStringLiteral("wide.csv"), bytes);
        TSpreadsheet book;
        QVERIFY2(book.Open(file), qPrintable(book.ErrorString()));
        const TSheetData *sheet = book.Sheet(0);
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->RowCount, 2);
        QCOMPARE(sheet->ColumnCount, 3);
        QCOMPARE(sheet->Cell(1, 0), QStringLiteral("ООО «Ёлка»"));
        QCOMPARE(sheet->Cell(1, 1), QStringLiteral("Щербакова Дарья Юрьевна"));
        QCOMPARE(sheet->Cell(1, 2), QStringLiteral("8 (495) 000-12-34"));
    }

    // Text full of zero bytes that is no wide text is refused, not taken as records of zero characters.
    void csvWithZeroBytesIsRefused()
    {
        // The length keeps the bytes after the first zero. Eleven bytes are a multiple of neither
        // 2 nor 4, so they cannot be whole UTF-16 or UTF-32 text.
        const QString file = written(QStringLiteral("zeros.csv"), QByteArray("a;b\n\0\0\0x;y\n", 11));
        TSpreadsheet book;
        QVERIFY(!book.Open(file));
        QCOMPARE(book.ErrorString(),
                 Tr(TCaption::MSG_SHEET_NOT_READ).arg(QStringLiteral("zeros.csv"), Tr(TCaption::SHEET_ERR_BROKEN)));
    }

    void unknownExtensionIsRefused()
    {
        TSpreadsheet book;
        // A source file stands in for a kind that is not supported. The message differs from that
        // of a damaged workbook: it carries neither file name nor reason.
        QVERIFY(!book.Open(fixture("make_fixtures.py")));
        QCOMPARE(book.ErrorString(), Tr(TCaption::MESSAGE_NOT_IMPORT_SUPPORT));
    }

    // Each row names a fixture that exceeds one lowered limit. The number in "which" selects the
    // limit in the switch of the test below, so the two lists have to stay in step.
    void limitsBoundWhatIsRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("reason");
        // With a limit of 10 bytes the number shown in the message is 0.
        QTest::newRow("unpacked part larger than allowed") << fixture("contacts.xlsx") << 0
                                                           << Tr(TCaption::SHEET_ERR_TOO_BIG).arg(0);
        QTest::newRow("csv larger than allowed") << fixture("quoted.csv") << 0 << Tr(TCaption::SHEET_ERR_TOO_BIG).arg(0);
        // The sheet has four rows against a limit of two. The reader has to refuse it, not hand
        // over the first two.
        QTest::newRow("xlsx rows") << fixture("contacts.xlsx") << 1 << Tr(TCaption::SHEET_ERR_ROWS).arg(2);
        QTest::newRow("ods rows") << fixture("contacts.ods") << 1 << Tr(TCaption::SHEET_ERR_ROWS).arg(2);
        QTest::newRow("xls rows") << fixture("contacts.xls") << 1 << Tr(TCaption::SHEET_ERR_ROWS).arg(2);
        QTest::newRow("csv rows") << fixture("quoted.csv") << 1 << Tr(TCaption::SHEET_ERR_ROWS).arg(2);
        QTest::newRow("xlsx columns") << fixture("contacts.xlsx") << 2 << Tr(TCaption::SHEET_ERR_COLS).arg(2);
        QTest::newRow("ods columns") << fixture("contacts.ods") << 2 << Tr(TCaption::SHEET_ERR_COLS).arg(2);
        QTest::newRow("csv columns") << fixture("quoted.csv") << 2 << Tr(TCaption::SHEET_ERR_COLS).arg(2);
        // The heading "Компания" alone has 8 characters, more than the 5 allowed.
        QTest::newRow("xlsx cell length") << fixture("contacts.xlsx") << 3 << Tr(TCaption::SHEET_ERR_CELL_LENGTH).arg(5);
        QTest::newRow("csv cell length") << fixture("quoted.csv") << 3 << Tr(TCaption::SHEET_ERR_CELL_LENGTH).arg(5);
        QTest::newRow("xls cell length") << fixture("contacts.xls") << 3 << Tr(TCaption::SHEET_ERR_CELL_LENGTH).arg(5);
        QTest::newRow("shared strings") << fixture("contacts.xlsx") << 4 << Tr(TCaption::SHEET_ERR_STRINGS).arg(2);
    }
    void limitsBoundWhatIsRead()
    {
        QFETCH(QString, file);
        QFETCH(int, which);
        QFETCH(QString, reason);
        // One limit is lowered per row and the others keep their defaults, so the reason in the
        // message can be traced to that limit.
        TSheetLimits limits;
        switch (which) {
        case 0:
            limits.MaxFileBytes = 10;
            break;
        case 1:
            limits.MaxRows = 2;
            break;
        case 2:
            limits.MaxColumns = 2;
            break;
        case 3:
            limits.MaxCellLength = 5;
            break;
        case 4:
            limits.MaxSharedStrings = 2;
            break;
        }
        TSpreadsheet book;
        // Has to come before Open, since a limit may already stop the file there.
        book.SetLimits(limits);
        // The stage of the refusal is left free here: if the book opens, its sheet has to fail.
        // The message is compared in both cases, so a failure for another reason does not pass.
        if (book.Open(file))
            QVERIFY(!book.Sheet(0));
        QCOMPARE(book.ErrorString(), Tr(TCaption::MSG_SHEET_NOT_READ).arg(QFileInfo(file).fileName(), reason));
    }
};

// Builds the program's main around a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
