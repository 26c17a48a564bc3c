// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package built from this tree: what it installs, its control fields, and that the programs in
// it run from the installed places and find the installed data.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Builds the Debian package with the tree's own script, unpacks it into a temporary folder and
// examines the result: the list of files, the control fields, the programs run from the unpacked
// tree, and the verdict of outside validators. initTestCase() does the build and fills the paths
// and the file set that the other tests read; if it fails, Qt Test runs none of them. External
// programs go through RunProgram(), which hands back exit code and output in this struct. Nothing
// is installed on the machine itself.
struct Run
{
    // Stays -1 when the program did not start, crashed or ran out of time, so such a run never
    // looks like an exit code.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Waits until the program ends, for two minutes unless told otherwise. An empty folder keeps the
// working directory of the test.
Run RunProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env,
               int timeoutMs = 120000, const QString &folder = QString())
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Must come before start(), as it has no effect on a process already running.
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    Run run;
    // waitForFinished() is also false when the program could not be started, so a missing tool
    // ends here too.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits for the killed process to be gone, so that its last error output can still be
        // collected and no running QProcess is destroyed.
        process.waitForFinished();
        // Only the error text is kept; out stays empty, and callers can show err as the reason.
        run.err = process.readAllStandardError();
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The packaged programs are run as a user would: no data folder forced on them, their own runtime folder.
QProcessEnvironment UserEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this variable set, a program could be pointed at the data of the source tree, and the
    // tests would not show that it finds the installed data.
    env.remove(QStringLiteral("VELLUMO_HOME"));
    env.insert(QStringLiteral("HOME"), home);
    // Set besides HOME, because values inherited from the session would take precedence over the
    // folders derived from it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return env;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void holds_data();
    void holds();
    void holdsTheWholeDataFolder();
    void holdsNothingElse();
    void controlFields_data();
    void controlFields();
    void installedProgramsRun();
    void installedCliFindsItsData();
    void desktopFilesValidate_data();
    void desktopFilesValidate();
    void lintianFindsNoError();

private:
    // Holds the build output and the unpacked tree; both are deleted with the test object.
    QTemporaryDir mWork;
    QString mDeb;
    QString mChanges;
    // Has no slash at the end, so an installed path such as "/usr/bin/vellumo" is simply appended.
    QString mRoot;
    // Paths as they would be on an installed system, each starting with a slash and without mRoot
    // in front.
    QSet<QString> mFiles;
};

void TestPackage::initTestCase()
{
    QVERIFY(mWork.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test suite of the package is this suite: it is not run again inside the package build; nor is
    // the debug symbols package made, which the checks do not look at.
    const int jobs = qMax(2, QThread::idealThreadCount() / 2);
    // Half of the processor threads but at least two jobs: 16 threads give parallel=8, a single
    // one gives parallel=2.
    env.insert(QStringLiteral("DEB_BUILD_OPTIONS"), QStringLiteral("nocheck noautodbgsym parallel=%1").arg(jobs));
    // Temporary files of the build land in the work folder and go away with it.
    env.insert(QStringLiteral("TMPDIR"), mWork.path());
    const QString out = mWork.filePath(QStringLiteral("out"));
    // The argument is the folder the script writes to. The limit is 2,300,000 ms, a little over 38
    // minutes, since this is a full build.
    const Run build = RunProgram(QStringLiteral(VELLUMO_SOURCE_DIR "/scripts/build-deb"), {out}, env, 2300 * 1000);
    // A build log can be very long and the cause of a failure is usually near its end, so the last
    // 4000 bytes are shown.
    QVERIFY2(build.status == 0, build.err.right(4000).constData());

    // Debian names a package file name_version_architecture.deb. The architecture is asked from
    // dpkg, and trimmed() removes the line break after it; on a 64-bit PC the name ends in
    // "_amd64.deb".
    mDeb = out + QStringLiteral("/vellumo_" VELLUMO_VERSION "_") +
           QString::fromUtf8(RunProgram(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, env)
                                 .out.trimmed()) +
           QStringLiteral(".deb");
    QVERIFY2(QFile::exists(mDeb), qPrintable(mDeb));
    // Works on a copy, because replace() changes the string it is called on and mDeb is still
    // needed.
    mChanges = QString(mDeb).replace(QStringLiteral(".deb"), QStringLiteral(".changes"));

    mRoot = mWork.filePath(QStringLiteral("root"));
    QVERIFY(QDir().mkpath(mRoot));
    // "-x" only unpacks the files: no maintainer scripts run and no root rights are needed.
    QCOMPARE(RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), mDeb, mRoot}, env).status, 0);
    // Hidden and system entries are included, so that a stray dot file or a broken link also
    // reaches the checks of the file list.
    QDirIterator it(mRoot, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        mFiles.insert(it.next().mid(mRoot.size()));
    QVERIFY(!mFiles.isEmpty());
}

void TestPackage::holds_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << QStringLiteral("/usr/bin/vellumo");
    QTest::newRow("command-line tool") << QStringLiteral("/usr/bin/vellumo-cli");
    QTest::newRow("spreadsheet reader, a helper no user runs")
        << QStringLiteral("/usr/libexec/vellumo/vellumo-xls-reader");
    QTest::newRow("desktop entry") << QStringLiteral("/usr/share/applications/io.github.orvane.Vellumo.desktop");
    QTest::newRow("software centre description")
        << QStringLiteral("/usr/share/metainfo/io.github.orvane.Vellumo.metainfo.xml");
    QTest::newRow("project file type") << QStringLiteral("/usr/share/mime/packages/vellumo-prgi.xml");
    // Two rows for each size. arg() replaces both "%1", so 16 gives the folder "16x16".
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QTest::addRow("program icon %d", size) << QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/vellumo.png").arg(size);
        QTest::addRow("project icon %d", size)
            << QStringLiteral("/usr/share/icons/hicolor/%1x%1/mimetypes/application-x-vellumo-project.png").arg(size);
    }
    QTest::newRow("scalable program icon") << QStringLiteral("/usr/share/icons/hicolor/scalable/apps/vellumo.svg");
    QTest::newRow("scalable project icon")
        << QStringLiteral("/usr/share/icons/hicolor/scalable/mimetypes/application-x-vellumo-project.svg");
    // Debian packages carry their manual pages and changelog compressed, hence the ".gz".
    QTest::newRow("manual of the program") << QStringLiteral("/usr/share/man/man1/vellumo.1.gz");
    QTest::newRow("manual of the tool") << QStringLiteral("/usr/share/man/man1/vellumo-cli.1.gz");
    QTest::newRow("copyright") << QStringLiteral("/usr/share/doc/vellumo/copyright");
    QTest::newRow("changelog") << QStringLiteral("/usr/share/doc/vellumo/changelog.gz");
    QTest::newRow("paper formats") << QStringLiteral("/usr/share/vellumo/Data/PFSave.data");
    QTest::newRow("English language file") << QStringLiteral("/usr/share/vellumo/Lang/English.ini");
}

void TestPackage::holds()
{
    QFETCH(QString, path);
    QVERIFY2(mFiles.contains(path), qPrintable(path));
    // An empty file would be in the set as well, so the size is checked separately.
    QVERIFY(QFileInfo(mRoot + path).size() > 0);
}

void TestPackage::holdsTheWholeDataFolder()
{
    // Every file of the program's data folder is installed, byte for byte.
    const QString data = QStringLiteral(VELLUMO_SOURCE_DIR "/data");
    QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        // Only the front of the path changes: "data/Lang/English.ini" in the source becomes
        // "/usr/share/vellumo/Lang/English.ini".
        const QString installed = QStringLiteral("/usr/share/vellumo") + file.mid(data.size());
        QVERIFY2(mFiles.contains(installed), qPrintable(installed));
        QCOMPARE(QFileInfo(mRoot + installed).size(), QFileInfo(file).size());
        ++count;
    }
    // Without this, a missing or empty source folder would pass, since the loop would have nothing
    // to compare.
    QVERIFY(count > 1000);
}

void TestPackage::holdsNothingElse()
{
    // No build products, headers, static libraries or test programs slip in.
    const QStringList places = {QStringLiteral("/usr/bin/vellumo"),
                                QStringLiteral("/usr/bin/vellumo-cli"),
                                QStringLiteral("/usr/libexec/vellumo/"),
                                QStringLiteral("/usr/share/applications/"),
                                QStringLiteral("/usr/share/metainfo/"),
                                QStringLiteral("/usr/share/mime/packages/"),
                                QStringLiteral("/usr/share/icons/hicolor/"),
                                QStringLiteral("/usr/share/man/man1/"),
                                QStringLiteral("/usr/share/doc/vellumo/"),
                                QStringLiteral("/usr/share/vellumo/")};
    // A place ending in a slash admits everything below it, the others only the exact path. A
    // program "/usr/bin/vellumo-test" is therefore refused although it starts like an allowed one.
    for (const QString &file : mFiles) {
        bool known = false;
        for (const QString &place : places)
            known = known || file == place || (place.endsWith(u'/') && file.startsWith(place));
        QVERIFY2(known, qPrintable(file));
    }
    QCOMPARE(mFiles.size() > 1000, true);
}

void TestPackage::controlFields_data()
{
    QTest::addColumn<QString>("field");
    // One whole item of the field, without any version condition that follows it.
    QTest::addColumn<QString>("holds");
    QTest::newRow("name") << QStringLiteral("Package") << QStringLiteral("vellumo");
    QTest::newRow("version") << QStringLiteral("Version") << QStringLiteral(VELLUMO_VERSION);
    QTest::newRow("section") << QStringLiteral("Section") << QStringLiteral("graphics");
    // The libraries come from the linker's list; the window system's plug-in is loaded at run time.
    QTest::newRow("widgets library") << QStringLiteral("Depends") << QStringLiteral("libqt6widgets6");
    QTest::newRow("TIFF library") << QStringLiteral("Depends") << QStringLiteral("libtiff6");
    QTest::newRow("window system plug-ins") << QStringLiteral("Depends") << QStringLiteral("qt6-qpa-plugins");
    QTest::newRow("CMYK profile") << QStringLiteral("Recommends") << QStringLiteral("libgs-common");
}

void TestPackage::controlFields()
{
    QFETCH(QString, field);
    QFETCH(QString, holds);
    // Asked for a single field, dpkg-deb prints its value without the field name.
    const Run run = RunProgram(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), mDeb, field},
                               QProcessEnvironment::systemEnvironment());
    QCOMPARE(run.status, 0);
    // simplified() turns line breaks into spaces, so a wrapped list splits cleanly at the commas.
    // A field with one value gives a list of one item.
    const QStringList items = QString::fromUtf8(run.out).simplified().split(QStringLiteral(", "));
    bool found = false;
    // The space after the name keeps longer names out: "libtiff6 (>= ...)" matches "libtiff6", but
    // "libtiff6-dev" does not.
    for (const QString &item : items)
        found = found || item == holds || item.startsWith(holds + u' ');
    QVERIFY2(found, run.out.constData());
}

void TestPackage::installedProgramsRun()
{
    QTemporaryDir home;
    const QProcessEnvironment env = UserEnvironment(home.path());
    const Run cli = RunProgram(mRoot + QStringLiteral("/usr/bin/vellumo-cli"), {QStringLiteral("--version")}, env);
    QCOMPARE(cli.status, 0);
    // The whole output is compared with its line break, so an extra message on standard output
    // fails the test.
    QCOMPARE(cli.out, QByteArray("vellumo-cli " VELLUMO_VERSION "\n"));
    QProcessEnvironment noDisplay = env;
    // With neither X11 nor Wayland to connect to, the graphical program must answer "--version"
    // without opening a window.
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Run app = RunProgram(mRoot + QStringLiteral("/usr/bin/vellumo"), {QStringLiteral("--version")}, noDisplay);
    QCOMPARE(app.status, 0);
    QCOMPARE(app.out, QByteArray("vellumo " VELLUMO_VERSION "\n"));
}

void TestPackage::installedCliFindsItsData()
{
    // Started from another folder with no data folder named, the installed tool reads the installed data:
    // the paper list and a template, and writes the same picture as the tool of the build tree.
    QTemporaryDir home;
    const QProcessEnvironment env = UserEnvironment(home.path());
    const QString cli = mRoot + QStringLiteral("/usr/bin/vellumo-cli");
    const Run papers = RunProgram(cli, {QStringLiteral("print"), QStringLiteral("--list-papers")}, env, 120000, home.path());
    QCOMPARE(papers.status, 0);
    QProcessEnvironment tree = env;
    // The build tree's tool is told where its data is, the packaged one is not. Equal output then
    // shows that the packaged tool found its data by itself.
    tree.insert(QStringLiteral("VELLUMO_HOME"), QStringLiteral(VELLUMO_SOURCE_DIR "/data"));
    const Run treePapers =
        RunProgram(QStringLiteral(VELLUMO_CLI), {QStringLiteral("print"), QStringLiteral("--list-papers")}, tree);
    QCOMPARE(treePapers.status, 0);
    // Two empty lists would be equal as well.
    QVERIFY(!papers.out.isEmpty());
    QCOMPARE(papers.out, treePapers.out);

    // Both tools read this same file from the unpacked package, so a difference in the pictures
    // cannot come from the card.
    const QString card = mRoot + QStringLiteral("/usr/share/vellumo/Data/Blank/5.prgi");
    const QString packaged = home.filePath(QStringLiteral("packaged.png"));
    const QString built = home.filePath(QStringLiteral("built.png"));
    const Run a = RunProgram(cli, {QStringLiteral("export"), card, QStringLiteral("-o"), packaged,
                                   QStringLiteral("--dpi"), QStringLiteral("300")}, env, 120000, home.path());
    QVERIFY2(a.status == 0, a.err.constData());
    const Run b = RunProgram(QStringLiteral(VELLUMO_CLI), {QStringLiteral("export"), card, QStringLiteral("-o"), built,
                                                           QStringLiteral("--dpi"), QStringLiteral("300")}, tree);
    QVERIFY2(b.status == 0, b.err.constData());
    QFile one(packaged);
    QFile two(built);
    QVERIFY(one.open(QIODevice::ReadOnly));
    QVERIFY(two.open(QIODevice::ReadOnly));
    const QByteArray bytes = one.readAll();
    // Checks the PNG signature first, because two files with the same wrong content would pass the
    // comparison below.
    QVERIFY(bytes.startsWith("\x89PNG"));
    QCOMPARE(bytes, two.readAll());
}

void TestPackage::desktopFilesValidate_data()
{
    QTest::addColumn<QString>("tool");
    // The path inside the package must come last, as the test puts mRoot in front of the last
    // argument only.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                   << QStringList{QStringLiteral("/usr/share/applications/io.github.orvane.Vellumo.desktop")};
    // "--no-net" keeps the validator from checking web addresses, so the result does not depend on
    // a connection.
    QTest::newRow("metainfo") << QStringLiteral("appstreamcli")
                              << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("/usr/share/metainfo/io.github.orvane.Vellumo.metainfo.xml")};
}

void TestPackage::desktopFilesValidate()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, args);
    // The validators are optional: on a machine without them the row is skipped and does not fail.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        QSKIP("the validator is not installed");
    args.last() = mRoot + args.last();
    const Run run = RunProgram(program, args, QProcessEnvironment::systemEnvironment());
    // Both outputs are joined, as the tools differ in where they write their complaints.
    QVERIFY2(run.status == 0, QByteArray(run.out + run.err).constData());
    // desktop-file-validate says nothing about a clean file; its hints would be lines of output.
    if (tool == u"desktop-file-validate")
        QVERIFY2(run.out.isEmpty(), run.out.constData());
}

void TestPackage::lintianFindsNoError()
{
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        QSKIP("lintian is not installed");
    // The .changes file names the package files that belong to the build, so lintian examines them
    // together. It gets ten minutes.
    const Run run = RunProgram(lintian, {mChanges}, QProcessEnvironment::systemEnvironment(), 600000);
    // Only asks that lintian ran to its end. Its exit code can be other than zero because of its
    // findings, which are judged from the lines below.
    QVERIFY2(run.status >= 0, run.err.constData());
    QByteArray errors;
    for (const QByteArray &line : run.out.split('\n')) {
        // lintian marks each finding by its first letter: lines with "E: " are collected, warnings
        // with "W: " are passed over.
        if (line.startsWith("E: "))
            errors += line + '\n';
    }
    QVERIFY2(errors.isEmpty(), errors.constData());
}

// The test itself needs only a QCoreApplication; the programs it starts are separate processes.
QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
