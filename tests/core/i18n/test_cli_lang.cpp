// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/captions.h"
#include "i18n/languagefile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumo;

namespace {

// The status stays -1 when the program did not start, crashed or ran out of time. No row expects
// -1, so such a run fails the comparison and is not taken for a result.
struct Run
{
    int status = -1;
    QString out;
};

// Runs the command-line program whose path the build supplies in VELLUMO_CLI, and waits up to 60
// seconds. Only standard output is returned. After a timeout the QProcess destructor ends the
// program that is still running.
Run RunCli(const QStringList &args)
{
    QProcess cli;
    cli.start(QStringLiteral(VELLUMO_CLI), args);
    Run run;
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = cli.exitCode();
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    return run;
}

// Starts the program anew on each call and ignores the status. A failed run gives an empty text,
// which check() tests for.
QString Template()
{
    return RunCli({QStringLiteral("lang-template")}).out;
}

} // namespace

// Tests lang-template and lang-check through the real program, comparing its output and exit code
// with the caption table and the language file parser linked into the test.
class TestCliLang : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateHoldsEveryKeyWithItsBuiltInText();
    void check_data();
    void check();
};

void TestCliLang::templateHoldsEveryKeyWithItsBuiltInText()
{
    const QString text = Template();
    const TLanguageFile file = TLanguageFile::fromText(text);
    const QList<TCaptionEntry> rows = AllCaptions();
    // Equal counts here, together with the loop that finds each row, show that the template has no
    // key beyond the table.
    QCOMPARE(file.entries().size(), rows.size());
    for (const TCaptionEntry &row : rows) {
        const std::optional<QString> value = file.value(row.section, row.key);
        QVERIFY2(value, qPrintable(row.key));
        // Lines are written with "|"; the blanks at the ends are the program's to put back.
        QString expected = row.text.trimmed();
        // The pair has to be replaced first. Done one character at a time, a single "\r\n" would
        // become two bars.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        expected.replace(u'\n', u'|');
        expected.replace(u'\r', u'|');
        QCOMPARE(*value, expected);
    }
    // The line breaks in the pattern fix the place: this key has to be the first line of its
    // section.
    QVERIFY(text.contains(QStringLiteral("\n[Version500]\nCAPTION_IMAGE=Картинка\n")));
    QVERIFY(text.contains(QStringLiteral("\nMSG_DEL_GENERAL=Вы действительно хотите удалить\n")));
    QVERIFY(text.contains(QStringLiteral("\n[Form1]\nForm1.mnuFile.Caption=Файл\n")));
    QVERIFY(text.contains(QStringLiteral("\nStartForm.Caption=Начало работы\n")));
    // Keys in the section of the version that added them.
    const TLanguageFile sections = TLanguageFile::fromText(text);
    QVERIFY(sections.value(u"Version500", u"CAPTION_NEXT"));
    // The key has to be absent from the later section, not just present in the earlier one.
    QVERIFY(!sections.value(u"Version900", u"CAPTION_NEXT"));
    QCOMPARE(sections.value(u"Version500", u"MSG_NOT_FOUND").value_or(QString()), QStringLiteral("Не найдено."));
    QVERIFY(sections.value(u"Version800", u"MSG_PRINT_CRUSH"));
}

// Each row edits a fresh template by replacing from with to, then states the exit code and the
// exact listing. A missing key, an empty key and a lost placeholder give 1. Unknown keys are
// listed but leave the status at 0.
void TestCliLang::check_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("listed");

    QTest::newRow("the template itself") << ""
                                         << "" << 0 << "";
    QTest::newRow("a missing key") << "MSG_SAVE_PROJECT=Сохранить текущий проект?\n"
                                   << "" << 1 << "missing\t[Version500] MSG_SAVE_PROJECT\n";
    QTest::newRow("an empty key") << "MSG_SAVE_PROJECT=Сохранить текущий проект?"
                                  << "MSG_SAVE_PROJECT=  " << 1 << "empty\t[Version500] MSG_SAVE_PROJECT\n";
    QTest::newRow("an unknown key alone passes") << "[Version600]\n"
                                                 << "[Version600]\nCAPTION_NOWHERE=x\n"
                                                 << 0 << "unknown\t[Version600] CAPTION_NOWHERE\n";
    QTest::newRow("a window text in another window's section is unknown")
        << "[StartForm]\n"
        << "[StartForm]\nForm1.actOpen.Caption=Open\n"
        << 0 << "unknown\t[StartForm] Form1.actOpen.Caption\n";
    QTest::newRow("a window text moved to its version section") << "Form1.actOpen.Caption=Открыть проект\n"
                                                                << "" << 0 << "";
    // The listing names the placeholders found and then those expected. Here none were found,
    // which is why two blanks stand before "instead".
    QTest::newRow("a placeholder lost") << "MSG_OPEN_FAILED=Не удалось открыть проект \"%1\"."
                                        << "MSG_OPEN_FAILED=Cannot open the project." << 1
                                        << "placeholders\t[Version900] MSG_OPEN_FAILED:  instead of %1\n";
    QTest::newRow("the menu's N5 is known") << "[Form1]\n"
                                            << "[Form1]\nForm1.N5.Caption=New card\n" << 0 << "";
    QTest::newRow("a missing not-found message") << "MSG_NOT_FOUND=Не найдено.\n"
                                                 << "" << 1 << "missing\t[Version500] MSG_NOT_FOUND\n";
    QTest::newRow("the wizard's button is looked for in its first version's section")
        << "CAPTION_NEXT=Далее >>\n"
        << "" << 1 << "missing\t[Version500] CAPTION_NEXT\n";
    QTest::newRow("keys in other letter case") << "[Version500]\nCAPTION_IMAGE="
                                               << "[VERSION500]\ncaption_image=" << 0 << "";
}

void TestCliLang::check()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, status);
    QFETCH(QString, listed);
    QString text = Template();
    QVERIFY(!text.isEmpty());
    if (!from.isEmpty()) {
        // Without this, a from text that is no longer in the template would leave it unchanged,
        // and the row would test the plain template.
        QVERIFY(text.contains(from));
        text.replace(from, to);
    }
    // This row adds a section besides removing a line, which one replacement cannot express. The
    // test is by row name, so the name has to be kept the same in both places.
    if (QTest::currentDataTag() == QByteArrayView("a window text moved to its version section"))
        text += QStringLiteral("\n[VERSION900]\nForm1.actOpen.Caption=Open\n");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Custom.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing writes out the buffer. The other process has to see the whole file.
    file.close();
    const Run run = RunCli({QStringLiteral("lang-check"), file.fileName()});
    // With the listing compared first, a failing row shows what the program reported and not only
    // a number.
    QCOMPARE(run.out, listed);
    QCOMPARE(run.status, status);
}

QTEST_GUILESS_MAIN(TestCliLang)
#include "test_cli_lang.moc"
