// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a program left behind. The status stays -1, with both texts empty, until RunProgram has
// seen a normal end, so a program that failed to start, hung or crashed cannot pass for one that
// answered 0, 1 or 2.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// The programs are run as from a terminal without a display: nothing that only prints may need one.
Run RunProgram(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A test runner may have set a platform such as "offscreen", under which a windowed program
    // starts without any display. With the setting gone, a program that opens a window where it
    // should only print fails here.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A runtime folder of the user's own (0700), so Qt has nothing to warn about on standard error.
    static const QTemporaryDir runtime;
    // The folder is static, so all runs share it and it is deleted when the test program ends.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run run;
    // A program that does not start, takes longer than a minute or crashes gives the untouched
    // Run. Its output is dropped, and the caller's comparison of the status then fails with -1.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run RunCli(const QStringList &args)
{
    return RunProgram(QStringLiteral(VELLUMO_CLI), args);
}

// Both cliHelpListsEveryCommand and commandHelp walk this list, so a command added to the tool is
// covered by both once its name stands here.
const QStringList kCommands = {QStringLiteral("dump"),          QStringLiteral("export"),
                               QStringLiteral("convert"),       QStringLiteral("lang-template"),
                               QStringLiteral("lang-check"),    QStringLiteral("import"),
                               QStringLiteral("print")};

} // namespace

// Starts the built programs as separate processes and checks what a shell would see: exit status,
// standard output and standard error. Rows from the data slots go through RunCli, or RunProgram
// for the desktop program, and come back as a Run. The rules checked are that an answer that was
// asked for goes to standard output with status 0, a wrong command line gives status 2, and work
// that fails on a file gives status 1 and names that file on standard error.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cliHelpListsEveryCommand_data();
    void cliHelpListsEveryCommand();
    void cliVersion_data();
    void cliVersion();
    void commandHelp_data();
    void commandHelp();
    void usageErrors_data();
    void usageErrors();
    void errorsNameTheFile_data();
    void errorsNameTheFile();
    void appAnswersWithoutAWindow_data();
    void appAnswersWithoutAWindow();
};

void TestCommandLine::cliHelpListsEveryCommand_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << QStringLiteral("--help");
    QTest::newRow("-h") << QStringLiteral("-h");
}

void TestCommandLine::cliHelpListsEveryCommand()
{
    QFETCH(QString, option);
    const Run run = RunCli({option});
    QCOMPARE(run.status, 0);
    // On standard output, so "vellumo-cli --help | less" shows it.
    QVERIFY(run.err.isEmpty());
    QVERIFY(run.out.startsWith(QStringLiteral("Usage: vellumo-cli COMMAND")));
    const QStringList lines = run.out.split(u'\n');
    for (const QString &command : kCommands) {
        bool listed = false;
        // The two spaces before the name and the one after it make this match a whole entry at the
        // start of a line. The word "import" inside another command's description would not count
        // as listed.
        for (const QString &line : lines)
            listed = listed || line.startsWith(QStringLiteral("  ") + command + u' ');
        QVERIFY2(listed, qPrintable(command));
    }
}

void TestCommandLine::cliVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--version") << QStringLiteral("--version");
    QTest::newRow("-v") << QStringLiteral("-v");
}

void TestCommandLine::cliVersion()
{
    QFETCH(QString, option);
    const Run run = RunCli({option});
    QCOMPARE(run.status, 0);
    // The whole output is compared, newline included, so scripts can rely on one plain line.
    // VELLUMO_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    QCOMPARE(run.out, QStringLiteral("vellumo-cli " VELLUMO_VERSION "\n"));
    QVERIFY(run.err.isEmpty());
}

void TestCommandLine::commandHelp_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("option");
    for (const QString &command : kCommands) {
        // Seven commands with two spellings make fourteen rows, named like "dump --help" and "dump
        // -h", so a failure shows the command and the spelling at once.
        QTest::addRow("%s --help", qPrintable(command)) << command << QStringLiteral("--help");
        QTest::addRow("%s -h", qPrintable(command)) << command << QStringLiteral("-h");
    }
}

void TestCommandLine::commandHelp()
{
    QFETCH(QString, command);
    QFETCH(QString, option);
    const Run run = RunCli({command, option});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // The usage line names the command as typed, not the path the tool was started from.
    const QString first = run.out.section(u'\n', 0, 0);
    QVERIFY2(first.startsWith(QStringLiteral("Usage: vellumo-cli ") + command + u' '), qPrintable(first));
    // VELLUMO_CLI is the very path the process was started with, so the help text may not repeat
    // it in later lines either.
    QVERIFY(!run.out.contains(QStringLiteral(VELLUMO_CLI)));
}

// The test makes none of the files named in these rows. Status 2 together with the expected words
// shows that the command line itself was refused, since a missing file would give status 1.
void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing") << QStringList{} << QStringLiteral("Usage: vellumo-cli COMMAND");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("paint")} << QStringLiteral("\"paint\"");
    QTest::newRow("unknown option of export")
        << QStringList{QStringLiteral("export"), QStringLiteral("--colour"), QStringLiteral("a.prgi")}
        << QStringLiteral("colour");
    QTest::newRow("export without an output")
        << QStringList{QStringLiteral("export"), QStringLiteral("a.prgi")} << QStringLiteral("Usage: vellumo-cli export");
    // The message has to mention 1200, which is not in the arguments, so merely repeating the
    // refused 72 is not enough.
    QTest::newRow("export at 72 dpi")
        << QStringList{QStringLiteral("export"), QStringLiteral("a.prgi"), QStringLiteral("-o"), QStringLiteral("a.png"),
                       QStringLiteral("--dpi"), QStringLiteral("72")}
        << QStringLiteral("1200");
    QTest::newRow("lang-check without a file") << QStringList{QStringLiteral("lang-check")}
                                               << QStringLiteral("Usage: vellumo-cli lang-check FILE");
    QTest::newRow("lang-template with a file")
        << QStringList{QStringLiteral("lang-template"), QStringLiteral("x.ini")}
        << QStringLiteral("Usage: vellumo-cli lang-template");
    // Each view is an option dump knows; it is the pair that is refused, and the message has to
    // name at least the first of them.
    QTest::newRow("dump with two views")
        << QStringList{QStringLiteral("dump"), QStringLiteral("--entries"), QStringLiteral("--tree"), QStringLiteral("a.prgi")}
        << QStringLiteral("--entries");
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    const Run run = RunCli(args);
    QCOMPARE(run.status, 2);
    // Usage text printed because of an error stays off standard output, where a pipe would take it
    // for the result.
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
}

void TestCommandLine::errorsNameTheFile_data()
{
    // %1 is a file of a few bytes that is no project, spreadsheet or language file; %2 one that is missing.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("named");
    // The paths are placeholders because the temporary folder does not exist until the test itself
    // runs. %3 stands for the output file, which must not appear.
    QTest::newRow("export of a broken project")
        << QStringList{QStringLiteral("export"), QStringLiteral("%1"), QStringLiteral("-o"), QStringLiteral("%3")} << 1
        << QStringLiteral("%1");
    QTest::newRow("export of a missing project")
        << QStringList{QStringLiteral("export"), QStringLiteral("%2"), QStringLiteral("-o"), QStringLiteral("%3")} << 1
        << QStringLiteral("%2");
    QTest::newRow("dump of a broken container") << QStringList{QStringLiteral("dump"), QStringLiteral("%1")} << 1
                                                << QStringLiteral("%1");
    QTest::newRow("print of a broken project")
        << QStringList{QStringLiteral("print"), QStringLiteral("%1"), QStringLiteral("-o"), QStringLiteral("%3")} << 1
        << QStringLiteral("%1");
    QTest::newRow("import of a file that is no spreadsheet")
        << QStringList{QStringLiteral("import"), QStringLiteral("%1"), QStringLiteral("--map"), QStringLiteral("1=Company")}
        << 1 << QStringLiteral("%1");
    // A file that cannot be read is a failure of the work, not a wrong command line.
    QTest::newRow("lang-check of a missing file") << QStringList{QStringLiteral("lang-check"), QStringLiteral("%2")} << 1
                                                  << QStringLiteral("%2");
}

void TestCommandLine::errorsNameTheFile()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, named);
    QTemporaryDir dir;
    // The name has a space and Cyrillic letters, so it also shows that a path survives the way
    // into the program as one argument and comes back unharmed as UTF-8 in the message.
    const QString broken = dir.filePath(QStringLiteral("Визитка Ёлкина.prgi"));
    {
        // The block closes the file at its end, so its bytes are on disk before the program opens
        // it.
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a card");
    }
    const QString missing = dir.filePath(QStringLiteral("нет такого.prgi"));
    const QString output = dir.filePath(QStringLiteral("out.png"));
    // QFETCH gave this test its own copy of the list, so the arguments can be changed in place. An
    // argument without a placeholder, such as "1=Company", passes through as it is.
    for (QString &arg : args)
        arg = arg.replace(QStringLiteral("%1"), broken).replace(QStringLiteral("%2"), missing).replace(QStringLiteral("%3"), output);
    named.replace(QStringLiteral("%1"), broken).replace(QStringLiteral("%2"), missing);
    const Run run = RunCli(args);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    // A failed export or print leaves no half-made file. Rows without %3 never name this path, so
    // for them the check holds by itself.
    QVERIFY(!QFile::exists(output));
}

void TestCommandLine::appAnswersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QStringLiteral("vellumo " VELLUMO_VERSION);
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << QStringLiteral("vellumo " VELLUMO_VERSION);
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QStringLiteral("Usage: vellumo [PROJECT.prgi]");
    // The request for help wins even though a project to open comes first.
    QTest::newRow("-h after a file") << QStringList{QStringLiteral("card.prgi"), QStringLiteral("-h")}
                                     << QStringLiteral("Usage: vellumo [PROJECT.prgi]");
}

void TestCommandLine::appAnswersWithoutAWindow()
{
#ifndef VELLUMO_APP
    // Without VELLUMO_APP there is no path to run, so the rows are reported as skipped and do not
    // fail.
    QSKIP("the desktop program is not built");
#else
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    // Without a display the window could not open: an answer with status 0 shows none was asked for.
    const Run run = RunProgram(QStringLiteral(VELLUMO_APP), args);
    QCOMPARE(run.status, 0);
    // The help runs over several lines, so only the first one is compared.
    QCOMPARE(run.out.section(u'\n', 0, 0), first);
    QVERIFY(run.err.isEmpty());
#endif
}

// The test itself needs no display either, as it only starts processes and reads their output.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
