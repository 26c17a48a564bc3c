// SPDX-License-Identifier: GPL-3.0-or-later
// Runs `vellumo-cli import` on the fixtures and checks the database it writes, its output and exit status.
#include "database/vldatabase.h"
#include "i18n/captions.h"

#include "i18n/captions.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vellumo;

namespace {

// The macro is a string literal joined to the slash at compile time. The tool prints this path as
// it was given, which messagesInTheProgramsLanguage relies on when it builds an expected message.
QString fixture(const QString &name)
{
    return QStringLiteral(VELLUMO_TEST_FIXTURES "/") + name;
}

} // namespace

// Each test starts the tool as its own process with --db pointing into a fresh temporary folder,
// so no database outside it is touched and no test sees another's records. Once the process has
// ended, its status and messages are checked, and where an import should succeed the file is
// loaded again through TVLDataBase and compared record by record. The later tests cover a second
// import into the same file, two at the same moment, and a database path that is no ordinary file.
class TestCliImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void import_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<QStringList>("persons");
        // Columns are counted from 1, and fields may be given by their Russian captions. The
        // English names are tried in rows of their own.
        const QStringList map = {QStringLiteral("--map"), QStringLiteral("1=Компания,2=Ф.И.О.")};
        // Skipping one row drops the heading, so the first record is the first real contact. The
        // second contact has no person, and its empty string keeps the two expected lists in step.
        QTest::newRow("xlsx below its heading") << QStringLiteral("contacts.xlsx")
                                                << (QStringList{QStringLiteral("--skip-rows"), QStringLiteral("1")} + map)
                                                << 0 << QStringList{QStringLiteral("ООО «Ромашка»"), QStringLiteral("Лютик")}
                                                << QStringList{QStringLiteral("Иванов Иван"), QString()};
        // With nothing skipped the heading is taken as data: three records, the first holding the
        // two captions.
        QTest::newRow("ods with its heading") << QStringLiteral("contacts.ods") << map << 0
                                              << QStringList{QStringLiteral("Компания"), QStringLiteral("ООО «Ромашка»"),
                                                             QStringLiteral("Лютик")}
                                              << QStringList{QStringLiteral("Ф.И.О."), QStringLiteral("Иванов Иван"), QString()};
        // The pairs stand in reverse order and the names in lower case; neither may change which
        // column goes to which field.
        QTest::newRow("xls, field names in English")
            << QStringLiteral("contacts.xls")
            << QStringList{QStringLiteral("--skip-rows"), QStringLiteral("1"), QStringLiteral("--map"),
                           QStringLiteral("2=person,1=company")}
            << 0 << QStringList{QStringLiteral("ООО «Ромашка»"), QStringLiteral("Лютик")}
            << QStringList{QStringLiteral("Иванов Иван"), QString()};
        // Only the person is mapped here, and the record is kept with an empty company: one of the
        // two fields is enough.
        QTest::newRow("csv, skipped column")
            << QStringLiteral("quoted.csv")
            << QStringList{QStringLiteral("--skip-rows"), QStringLiteral("1"), QStringLiteral("--skip-cols"),
                           QStringLiteral("2"), QStringLiteral("--map"), QStringLiteral("1=Person")}
            << 0 << QStringList{QString()} << QStringList{QStringLiteral("Петров Пётр")};
        // The file is separated by commas, so with ";" each line stays one column, and
        // "Company,Person" lands whole in the company field. The next row reads the same file
        // without the option and gets two columns.
        QTest::newRow("csv, separator given")
            << QStringLiteral("comma_bom.csv")
            << QStringList{QStringLiteral("--separator"), QStringLiteral(";"), QStringLiteral("--map"), QStringLiteral("1=Company")}
            << 0 << QStringList{QStringLiteral("Company,Person"), QStringLiteral("Альфа,Борис")}
            << QStringList{QString(), QString()};
        QTest::newRow("csv, separator found")
            << QStringLiteral("comma_bom.csv") << QStringList{QStringLiteral("--map"), QStringLiteral("1=Company,2=Person")}
            << 0 << QStringList{QStringLiteral("Company"), QStringLiteral("Альфа")}
            << QStringList{QStringLiteral("Person"), QStringLiteral("Борис")};
        QTest::newRow("csv, separator unknown")
            << QStringLiteral("comma_bom.csv")
            << QStringList{QStringLiteral("--separator"), QStringLiteral("::"), QStringLiteral("--map"), QStringLiteral("1=Company")}
            << 2 << QStringList{} << QStringList{};
        // The sheet exists and the options are well formed, so it is the content that is refused:
        // status 1, not 2.
        QTest::newRow("second sheet of one cell is refused")
            << QStringLiteral("contacts.xlsx") << (QStringList{QStringLiteral("--sheet"), QStringLiteral("2")} + map) << 1
            << QStringList{} << QStringList{};
        // The phone is a field the tool knows, but a record needs a company or a person. import()
        // finds this row and the next by their names to compare the exact message, so a new name
        // has to be given in both places.
        QTest::newRow("no company or person column")
            << QStringLiteral("contacts.xlsx") << QStringList{QStringLiteral("--map"), QStringLiteral("3=Телефон 1")} << 2
            << QStringList{} << QStringList{};
        QTest::newRow("no field at all")
            << QStringLiteral("contacts.xlsx") << QStringList{QStringLiteral("--map"), QStringLiteral(",")} << 2
            << QStringList{} << QStringList{};
        // The sheet has five columns, as the message expected in messagesInTheProgramsLanguage
        // says. A column number beyond them counts as a wrong command line, status 2.
        QTest::newRow("column beyond the data") << QStringLiteral("contacts.xlsx")
                                                << QStringList{QStringLiteral("--map"), QStringLiteral("9=Company")} << 2
                                                << QStringList{} << QStringList{};
        QTest::newRow("unknown field") << QStringLiteral("contacts.xlsx")
                                       << QStringList{QStringLiteral("--map"), QStringLiteral("1=Boss")} << 2
                                       << QStringList{} << QStringList{};
        // Whether five rows are too many depends on the file, so this gives status 1.
        QTest::newRow("more rows skipped than there are")
            << QStringLiteral("contacts.xlsx") << (QStringList{QStringLiteral("--skip-rows"), QStringLiteral("5")} + map)
            << 1 << QStringList{} << QStringList{};
        QTest::newRow("hostile workbook") << QStringLiteral("doctype.xlsx") << map << 1 << QStringList{}
                                          << QStringList{};
        QTest::newRow("no map") << QStringLiteral("contacts.xlsx") << QStringList{} << 2 << QStringList{}
                                << QStringList{};
    }
    // A row with a status other than 0 is checked for its message and for leaving no database, and
    // ends there. The others go on to the printed count and the records.
    void import()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QStringList, companies);
        QFETCH(QStringList, persons);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("All.bcdb"));
        QProcess cli;
        cli.start(QStringLiteral(VELLUMO_CLI),
                  QStringList{QStringLiteral("import"), fixture(file)} + options + QStringList{QStringLiteral("--db"), db});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), status);
        if (status != 0) {
            QVERIFY(!err.isEmpty());
            // The windows' wording ("the next step", "to continue, choose...") means nothing here.
            for (TCaption wizard : {TCaption::MESSAGE_IMPORT_FILE_NOT_LOAD, TCaption::MESSAGE_IMPORT_TYPE_BAD,
                                    TCaption::MESSAGE_IMPORT_TYPE_COPER, TCaption::MESSAGE_EXCEL_ROW_NOT_DATA})
                QVERIFY2(!err.contains(BuiltInText(wizard)), qPrintable(err));
            // Joined with spaces, the options read "--skip-rows 5 --map ...", which picks out the
            // one row that skips too much. The message has to repeat the option as it was typed.
            if (options.join(u' ').contains(QStringLiteral("--skip-rows 5")))
                QVERIFY2(err.contains(QStringLiteral("--skip-rows 5")), qPrintable(err));
            // The tag is a plain char pointer; comparing it with a QByteArray compares the text,
            // where two pointers would compare only their addresses.
            if (QTest::currentDataTag() == QByteArrayLiteral("no company or person column"))
                QCOMPARE(err, BuiltInText(TCaption::CLI_IMPORT_NO_KEY) + u'\n');
            if (QTest::currentDataTag() == QByteArrayLiteral("no field at all"))
                QCOMPARE(err, BuiltInText(TCaption::CLI_IMPORT_NO_FIELD) + u'\n');
            // An import that is refused must not leave even an empty database behind.
            QVERIFY(!QFile::exists(db));
            return;
        }
        // Only the part before the first semicolon is compared, with the number of expected
        // records filled in on the expected side.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()).section(u';', 0, 0),
                 Tr(TCaption::CLI_IMPORT_DONE).arg(companies.size()).section(u';', 0, 0));
        TVLDataBase database(dir.path() + u'/');
        // The name has to be set before LoadNewDB, so that the file the tool wrote is the one
        // loaded.
        database.SetFileName(db);
        QVERIFY(database.LoadNewDB());
        QStringList gotCompanies;
        QStringList gotPersons;
        for (const TBDRecord &r : database.Records()) {
            gotCompanies.append(r.Company());
            gotPersons.append(r.Person());
        }
        // The lists are compared in order, so the records must keep the order of the rows in the
        // file.
        QCOMPARE(gotCompanies, companies);
        QCOMPARE(gotPersons, persons);
    }

    // The messages are the program's, in its language; an unknown field is answered with the names --map
    // takes in any language.
    void messagesInTheProgramsLanguage_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown field")
            << QStringList{QStringLiteral("--map"), QStringLiteral("1=Boss")}
            << Tr(TCaption::CLI_IMPORT_MAP_FIELD)
                   .arg(QStringLiteral("Boss"),
                        QStringLiteral("Company, Slogan, Desc, Adres, Site, Person, Job, Phone1, Phone2, Email, Info2"));
        QTest::newRow("not a pair") << QStringList{QStringLiteral("--map"), QStringLiteral("Company")}
                                    << Tr(TCaption::CLI_IMPORT_MAP_PAIR).arg(QStringLiteral("Company"));
        // The numbers are the column asked for and the columns there are: 9 of 5.
        QTest::newRow("column beyond") << QStringList{QStringLiteral("--map"), QStringLiteral("9=Company")}
                                       << Tr(TCaption::CLI_IMPORT_MAP_COLUMN).arg(9).arg(5);
        // This message begins with the file's path, since the sheets are a matter of the file. The
        // messages about --map have no such prefix.
        QTest::newRow("sheet beyond") << QStringList{QStringLiteral("--sheet"), QStringLiteral("3"), QStringLiteral("--map"),
                                                     QStringLiteral("1=Company")}
                                      << fixture(QStringLiteral("contacts.xlsx")) + QStringLiteral(": ") +
                                             Tr(TCaption::CLI_IMPORT_SHEETS).arg(2);
        QTest::newRow("no map") << QStringList{} << Tr(TCaption::CLI_IMPORT_MAP_REQUIRED);
        QTest::newRow("separator") << QStringList{QStringLiteral("--separator"), QStringLiteral("x")}
                                   << Tr(TCaption::CLI_IMPORT_SEPARATOR);
    }
    void messagesInTheProgramsLanguage()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QProcess cli;
        cli.start(QStringLiteral(VELLUMO_CLI), QStringList{QStringLiteral("import"), fixture(QStringLiteral("contacts.xlsx"))} +
                                                   options +
                                                   QStringList{QStringLiteral("--db"), dir.filePath(QStringLiteral("All.bcdb"))});
        QVERIFY(cli.waitForFinished(60000));
        // Standard error must hold this message and nothing more, so a stray warning fails the
        // test too. The expected text comes from Tr in this process, which therefore has to use
        // the same language as the tool.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardError()), message + u'\n');
        QVERIFY(cli.exitCode() != 0);
    }

    void appendsToAnExistingDatabase()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("All.bcdb"));
        // The first run creates the file and the second has to add to it. The sheet gives one
        // record, so two runs make two.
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
        // This comes before the records are indexed: a failed comparison leaves the test, so
        // Records()[1] is read only when there are two.
        QCOMPARE(database.Count(), 2);
        QCOMPARE(database.Records()[1].Values[cfJob], QStringLiteral("Директор"));
        // The second run goes on counting from the records already there: the first has index 0,
        // this one 1, not 0 again.
        QCOMPARE(database.Records()[1].IDx, 1);
    }

    // Two imports from the command line at the same moment, through the real file and its lock.
    void twoImportsAtOnceLoseNothing()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("All.bcdb"));
        // 8,000 records in the end: well within what a database file holds.
        const int rows = 1000;
        // One pair of processes might happen to run one after the other, so the pair is started
        // several times to give them more chances to meet.
        const int rounds = 4;
        QStringList sheets;
        for (int which = 0; which < 2; ++which) {
            const QString sheet = dir.filePath(QStringLiteral("import%1.csv").arg(which));
            QFile f(sheet);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The person holds the sheet and the row, such as "0-17", so a record can be traced to
            // its import afterwards. The same sheets are used in each round, so equal records must
            // be kept and not merged.
            for (int i = 0; i < rows; ++i)
                f.write(QStringLiteral("ООО «Щёлковский завод ёмкостей»;Ёлкина Дарья Юрьевна %1-%2;"
                                       "Заместитель генерального директора по общим вопросам\n")
                            .arg(which)
                            .arg(i)
                            .toUtf8());
            f.close();
            sheets << sheet;
        }
        for (int round = 0; round < rounds; ++round) {
            QProcess a;
            QProcess b;
            // start() does not wait for the import to end, so the second process is launched while
            // the first may still be at work.
            const auto start = [&](QProcess &p, const QString &sheet) {
                p.start(QStringLiteral(VELLUMO_CLI),
                        {QStringLiteral("import"), sheet, QStringLiteral("--map"),
                         QStringLiteral("1=Company,2=Person,3=Job"), QStringLiteral("--db"), db});
            };
            start(a, sheets[0]);
            start(b, sheets[1]);
            // Both must end before the next round begins, so at most two imports compete for the
            // file at a time.
            QVERIFY(a.waitForFinished(60000));
            QVERIFY(b.waitForFinished(60000));
            QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
            QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        }
        TVLDataBase database(dir.path() + u'/');
        database.SetFileName(db);
        QVERIFY(database.LoadNewDB());
        // 2 sheets of 1000 rows in 4 rounds make 8000. Had one process written back a list it read
        // before the other saved, records would be missing here.
        QCOMPARE(database.Count(), 2 * rows * rounds);
        int fromFirst = 0;
        for (const TBDRecord &r : database.Records())
            fromFirst += r.Person().startsWith(QStringLiteral("Ёлкина Дарья Юрьевна 0-")) ? 1 : 0;
        // Half of the records, 4000, must come from the first sheet, which leaves 4000 for the
        // second: neither import gained at the other's cost.
        QCOMPARE(fromFirst, rows * rounds);
        // The lock file is gone once the last import has ended, so it cannot hold up a later one.
        QVERIFY(!QFile::exists(db + QStringLiteral(".lock")));
    }

    // A named pipe given as the database ends the import at once with a message naming it; nothing waits
    // for a writer and the pipe stays.
    void aPipeAsTheDatabaseIsRefused()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("All.bcdb"));
        QCOMPARE(::mkfifo(QFile::encodeName(db).constData(), 0600), 0);
        QProcess cli;
        cli.start(QStringLiteral(VELLUMO_CLI),
                  {QStringLiteral("import"), fixture(QStringLiteral("company_job.csv")), QStringLiteral("--map"),
                   QStringLiteral("1=Компания,2=Должность"), QStringLiteral("--db"), db});
        // Opening a pipe for reading normally blocks until somebody opens it for writing, so a
        // tool that simply opened it would hang. Fifteen seconds is ample for a refusal.
        const bool ended = cli.waitForFinished(15000);
        if (!ended) {
            // The process is ended before the check below, because a failing QVERIFY returns at
            // once and would leave it running.
            cli.kill();
            cli.waitForFinished();
        }
        QVERIFY(ended);
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QVERIFY(cli.exitCode() != 0);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(err.contains(db), qPrintable(err));
        struct stat st = {};
        // lstat looks at the path without opening it, so this check cannot block on the pipe. A
        // database saved over the pipe would show up as a regular file.
        QCOMPARE(::lstat(QFile::encodeName(db).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "test_cli_import.moc"
