// SPDX-License-Identifier: GPL-3.0-or-later
// Runs `vellumo-cli import` on the fixtures and checks the database it writes, its output and exit status.
#include "database/vldatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// Starts the command-line importer as a separate process on fixture files, then judges it by exit
// code, output and the database file it leaves. The table test covers accepted and refused inputs,
// one process per row, each with its own temporary directory. After a successful run the file is
// loaded through TVLDataBase and its records are compared in order. A second test runs the same
// import twice into one file to check that records are appended.
QString fixture(const QString &name)
{
    // The macro must expand to a string literal, because it is joined to "/" at compile time
    // inside QStringLiteral.
    return QStringLiteral(VELLUMO_TEST_FIXTURES "/") + name;
}

} // namespace

class TestCliImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Status 0 rows list the companies and persons expected in record order, so both lists have
    // the same length and an empty string stands for a field without a value. Status 2 is expected
    // when the map is absent or cannot be used, status 1 when the map is valid but the file or the
    // chosen part of it gives nothing to import. The refused rows leave both lists empty.
    void import_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<QStringList>("persons");
        // Columns are numbered from 1 on the command line, unlike the zero-based column indexes
        // that AssignField takes.
        const QStringList map = {QStringLiteral("--map"), QStringLiteral("1=Компания,2=Ф.И.О.")};
        QTest::newRow("xlsx below its heading") << QStringLiteral("contacts.xlsx")
                                                << (QStringList{QStringLiteral("--skip-rows"), QStringLiteral("1")} + map)
                                                << 0 << QStringList{QStringLiteral("ООО «Ромашка»"), QStringLiteral("Лютик")}
                                                << QStringList{QStringLiteral("Иванов Иван"), QString()};
        // No row is skipped here, so the heading is imported like any other row and three records
        // are expected instead of two.
        QTest::newRow("ods with its heading") << QStringLiteral("contacts.ods") << map << 0
                                              << QStringList{QStringLiteral("Компания"), QStringLiteral("ООО «Ромашка»"),
                                                             QStringLiteral("Лютик")}
                                              << QStringList{QStringLiteral("Ф.И.О."), QStringLiteral("Иванов Иван"), QString()};
        // The map gives the person before the company and uses lower-case English names. Neither
        // the order of the pairs nor the language of the names may change the records.
        QTest::newRow("xls, field names in English")
            << QStringLiteral("contacts.xls")
            << QStringList{QStringLiteral("--skip-rows"), QStringLiteral("1"), QStringLiteral("--map"),
                           QStringLiteral("2=person,1=company")}
            << 0 << QStringList{QStringLiteral("ООО «Ромашка»"), QStringLiteral("Лютик")}
            << QStringList{QStringLiteral("Иванов Иван"), QString()};
        // A person alone is enough for a record; the company is then stored empty.
        QTest::newRow("csv, skipped column")
            << QStringLiteral("quoted.csv")
            << QStringList{QStringLiteral("--skip-rows"), QStringLiteral("1"), QStringLiteral("--skip-cols"),
                           QStringLiteral("2"), QStringLiteral("--map"), QStringLiteral("1=Person")}
            << 0 << QStringList{QString()} << QStringList{QStringLiteral("Петров Пётр")};
        // Sheets are also counted from 1, so 2 selects the one-cell sheet. The map is the usual
        // valid one, which is why the status is 1 and not 2.
        QTest::newRow("second sheet of one cell is refused")
            << QStringLiteral("contacts.xlsx") << (QStringList{QStringLiteral("--sheet"), QStringLiteral("2")} + map) << 1
            << QStringList{} << QStringList{};
        // The phone field exists and can be mapped, but a record needs a company or a person, so
        // the map is refused as a whole.
        QTest::newRow("no company or person column")
            << QStringLiteral("contacts.xlsx") << QStringList{QStringLiteral("--map"), QStringLiteral("3=Телефон 1")} << 2
            << QStringList{} << QStringList{};
        QTest::newRow("column beyond the data") << QStringLiteral("contacts.xlsx")
                                                << QStringList{QStringLiteral("--map"), QStringLiteral("9=Company")} << 2
                                                << QStringList{} << QStringList{};
        QTest::newRow("unknown field") << QStringLiteral("contacts.xlsx")
                                       << QStringList{QStringLiteral("--map"), QStringLiteral("1=Boss")} << 2
                                       << QStringList{} << QStringList{};
        QTest::newRow("more rows skipped than there are")
            << QStringLiteral("contacts.xlsx") << (QStringList{QStringLiteral("--skip-rows"), QStringLiteral("5")} + map)
            << 1 << QStringList{} << QStringList{};
        // The map is valid, so the failure has to come from reading the workbook.
        QTest::newRow("hostile workbook") << QStringLiteral("doctype.xlsx") << map << 1 << QStringList{}
                                          << QStringList{};
        QTest::newRow("no map") << QStringLiteral("contacts.xlsx") << QStringList{} << 2 << QStringList{}
                                << QStringList{};
    }
    void import()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, companies);
        QFETCH(QStringList, persons);
        // A fresh directory for each row means the database cannot exist beforehand, which the
        // check for refused imports relies on.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("All.bcdb"));
        QProcess cli;
        // The arguments go to the process as a list without a shell, so Cyrillic names and spaces
        // need no quoting.
        cli.start(QStringLiteral(VELLUMO_CLI),
                  QStringList{QStringLiteral("import"), fixture(file)} + options + QStringList{QStringLiteral("--db"), db});
        // Also fails if the program could not be started or is still running after 60 seconds.
        QVERIFY(cli.waitForFinished(60000));
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), status);
        // A refused import must explain itself on standard error and must not create the database,
        // not even an empty one.
        if (status != 0) {
            QVERIFY(!err.isEmpty());
            QVERIFY(!QFile::exists(db));
            return;
        }
        // Compares the first two space-separated words, for example "Added 2". A space must follow
        // the number, or the rest of the line would become part of the second word.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()).section(u' ', 0, 1),
                 QStringLiteral("Added %1").arg(companies.size()));
        TVLDataBase database(dir.path() + u'/');
        // The name is set before loading so that LoadNewDB reads the file the tool has just
        // written.
        database.SetFileName(db);
        QVERIFY(database.LoadNewDB());
        QStringList gotCompanies;
        QStringList gotPersons;
        for (const TBDRecord &r : database.Records()) {
            gotCompanies.append(r.Company());
            gotPersons.append(r.Person());
        }
        QCOMPARE(gotCompanies, companies);
        QCOMPARE(gotPersons, persons);
    }

    // The first run creates the file and the second must add to it. The fixture gives one record
    // per run, so two identical records are expected: duplicates are kept, and the old record is
    // not overwritten.
    void appendsToAnExistingDatabase()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("All.bcdb"));
        for (int run = 1; run <= 2; ++run) {
            QProcess cli;
            cli.start(QStringLiteral(VELLUMO_CLI),
                      {QStringLiteral("import"), fixture(QStringLiteral("company_job.csv")), QStringLiteral("--map"),
                       QStringLiteral("1=Компания,2=Должность"), QStringLiteral("--db"), db});
            QVERIFY(cli.waitForFinished(60000));
            QCOMPARE(cli.exitCode(), 0);
        }
        TVLDataBase database(dir.path() + u'/');
        database.SetFileName(db);
        QVERIFY(database.LoadNewDB());
        QCOMPARE(database.Count(), 2);
        QCOMPARE(database.Records()[1].Values[cfJob], QStringLiteral("Директор"));
        // IDx starts at 0 and continues across runs, so the record from the second process gets 1.
        QCOMPARE(database.Records()[1].IDx, 1);
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "test_cli_import.moc"
