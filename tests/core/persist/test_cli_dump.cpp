// SPDX-License-Identifier: GPL-3.0-or-later
// Runs `vellumo-cli dump` on containers built byte by byte and checks its output and exit status.
#include "containerbytes.h"

#include "i18n/captions.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace vellumo::ContainerBytes;

// The expected output keeps this declaration, UTF-16 and all, although the rows compare the output
// as UTF-8: the tool is to print the text without adapting the encoding name.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");

} // namespace

// What the tool says of a file it refuses, with "%FILE" for the file's name.
static QByteArray refusal(vellumo::TCaption reason)
{
    // "%FILE" stays in the text because the path is unknown while the rows are built; dump() puts
    // it in once its temporary folder exists.
    return (QStringLiteral("Не удалось прочитать файл \"%FILE\": ") + vellumo::BuiltInText(reason) + QStringLiteral(".\n"))
        .toUtf8();
}

// Each row of dump_data() holds an option, the bytes of a file and the expected output, error text
// and exit status. dump() writes the bytes to a new temporary folder and runs the tool on them in
// a process of its own, so rows share no state.
class TestCliDump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dump_data();
    void dump();
    void missingFile();
};

void TestCliDump::dump_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("stdOut");
    QTest::addColumn<QByteArray>("stdErr");
    QTest::addColumn<int>("status");

    const QString plain = kDecl + QStringLiteral("<Card><Width>90</Width><Name>Визитка</Name></Card>");
    const QByteArray withoutFiles = container({}, plain);
    // BeginPos is the offset of the picture's entry. The entry of a.png takes 4 bytes for the
    // name's length, 10 for five UTF-16 units, 8 for the size and 3 of content, so photo.jpg
    // begins at 25.
    const QString pictures =
        kDecl + QStringLiteral("<Card><Logo>/home/u/a.png<BeginPos>0</BeginPos></Logo>"
                               "<Photo>/home/u/photo.jpg<BeginPos>25</BeginPos></Photo></Card>");
    const QByteArray withFiles = container(
        entry(QStringLiteral("a.png"), "abc") + entry(QStringLiteral("photo.jpg"), "12345"), pictures);

    QTest::newRow("document as stored")
        << QString() << withoutFiles << (plain + u'\n').toUtf8() << QByteArray() << 0;
    // The tool's newline is added even after a document that already ends in a line break, and the
    // CRLFs and spaces stay as they are.
    const QString loose = QStringLiteral("<?xml version=\"1.0\"?>\r\n<A>  <B>x</B>  </A>\r\n");
    QTest::newRow("document not rewritten")
        << QString() << container({}, loose) << (loose + u'\n').toUtf8() << QByteArray() << 0;
    QTest::newRow("document of a container with files")
        << QString() << withFiles << (pictures + u'\n').toUtf8() << QByteArray() << 0;
    // A line gives name, offset and content size, separated by tabs.
    QTest::newRow("entries of a container with files")
        << QStringLiteral("--entries") << withFiles << QByteArray("a.png\t0\t3\nphoto.jpg\t25\t5\n")
        << QByteArray() << 0;
    QTest::newRow("entries of a container without files")
        << QStringLiteral("--entries") << withoutFiles << QByteArray() << QByteArray() << 0;
    QTest::newRow("tree") << QStringLiteral("--tree") << withFiles
                          << QByteArray("Card\n  Logo: /home/u/a.png\n    BeginPos: 0\n"
                                        "  Photo: /home/u/photo.jpg\n    BeginPos: 25\n")
                          << QByteArray() << 0;
    // Escaping keeps each element on one line: a backslash is doubled, and CR and LF become \r and
    // \n. Elements without text of their own, S and L, get no colon.
    QTest::newRow("tree escapes text")
        << QStringLiteral("--tree")
        << container({}, kDecl + QStringLiteral("<R><Path>C:\\x</Path><Note>a\r\nb</Note><S><L></L></S></R>"))
        << QByteArray("R\n  Path: C:\\\\x\n  Note: a\\r\\nb\n  S\n    L\n") << QByteArray() << 0;
    // Finding no element is a success with no output, not an error.
    QTest::newRow("tree of a document without elements")
        << QStringLiteral("--tree") << container({}, QStringLiteral("<?xml?>no elements")) << QByteArray()
        << QByteArray() << 0;
    QTest::newRow("not a container") << QString() << QByteArray("hello, world\n") << QByteArray()
                                     << refusal(vellumo::TCaption::FILE_ERR_NOT_OURS) << 1;
    QTest::newRow("empty file") << QStringLiteral("--tree") << QByteArray() << QByteArray()
                                << refusal(vellumo::TCaption::FILE_ERR_EMPTY) << 1;
    // Losing the last 3 bytes is enough for the whole file to be refused, though its first entries
    // are intact.
    QTest::newRow("truncated container") << QString() << withFiles.left(withFiles.size() - 3) << QByteArray()
                                         << refusal(vellumo::TCaption::FILE_ERR_NOT_OURS) << 1;
    // The entry claims 1000 bytes where 3 follow. Standard output must stay empty, so no partial
    // list precedes the refusal.
    QTest::newRow("entry longer than the file")
        << QStringLiteral("--entries")
        << container(i32(5) + u16(QStringLiteral("a.png")) + i64(1000) + "abc",
                     kDecl + QStringLiteral("<A></A>"))
        << QByteArray() << refusal(vellumo::TCaption::FILE_ERR_ENTRY) << 1;
    // The largest 32-bit length, at two bytes a unit, comes to 4294967294 bytes, more than a
    // signed 32-bit product can hold.
    QTest::newRow("entry name longer than the file")
        << QStringLiteral("--entries") << container(i32(0x7FFFFFFF) + "ab", kDecl + QStringLiteral("<A></A>"))
        << QByteArray() << refusal(vellumo::TCaption::FILE_ERR_ENTRY) << 1;
}

void TestCliDump::dump()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, stdOut);
    QFETCH(QByteArray, stdErr);
    QFETCH(int, status);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("card.prgi"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file must be closed before the tool starts, or buffered bytes might not have reached it
    // yet.
    f.write(bytes);
    f.close();

    // A message about the file names it.
    stdErr.replace("%FILE", path.toUtf8());
    QStringList args{QStringLiteral("dump")};
    if (!option.isEmpty())
        args << option;
    args << path;
    QProcess cli;
    cli.start(QStringLiteral(VELLUMO_CLI), args);
    // This also fails if the tool could not be started, not just after 60 seconds.
    QVERIFY(cli.waitForFinished(60000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.readAllStandardOutput(), stdOut);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardError()), QString::fromUtf8(stdErr));
    QCOMPARE(cli.exitCode(), status);
}

void TestCliDump::missingFile()
{
    QTemporaryDir dir;
    QProcess cli;
    // The folder exists but the file is never created, so only the file itself is missing.
    cli.start(QStringLiteral(VELLUMO_CLI),
              {QStringLiteral("dump"), dir.filePath(QStringLiteral("none.prgi"))});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    QVERIFY(cli.readAllStandardError().startsWith("File not found: "));
    QCOMPARE(cli.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestCliDump)
#include "test_cli_dump.moc"
