// SPDX-License-Identifier: GPL-3.0-or-later
// The .xls reader runs in the separate program vellumo-xls-reader: the record stream it hands
// back, and every way that program can fail (crash, hang, too much or malformed output, missing), each
// ending in the usual refusal that names the file.
#include "database/sheetreader_p.h"
#include "database/spreadsheet.h"
#include "database/xlsprocess.h"
#include "database/xlsstream_p.h"

#include "i18n/captions.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace vellumo;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(VELLUMO_TEST_FIXTURES "/") + QString::fromUtf8(name);
}

// The least significant byte comes first, whatever the byte order of the machine: u32(5) gives 05
// 00 00 00.
QByteArray u32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
    return b;
}

// The header is five bytes, the tag and a four-byte length, so an end record with no payload is
// 'Z' and four zero bytes. The shell scripts below print the same layout by hand; a change here
// has to be made there too.
QByteArray record(char tag, const QByteArray &payload)
{
    return QByteArray(1, tag) + u32(quint32(payload.size())) + payload;
}

// Row and column count from 0. They take eight bytes and the kind one, so a payload is nine bytes
// plus the value; the decoder has to refuse anything shorter.
QByteArray cell(quint32 row, quint32 column, TXlsValueKind kind, const QByteArray &value)
{
    return record('C', u32(row) + u32(column) + QByteArray(1, char(kind)) + value);
}

QByteArray magic()
{
    // sizeof gives the length, so kXlsStreamMagic must stay an array; with a pointer it would give
    // the size of the pointer.
    return QByteArray(kXlsStreamMagic, sizeof kXlsStreamMagic);
}

// The bits are copied out whole and sent low half first. For 3.5 they are 0x400C000000000000,
// which goes out as four zero bytes, then 00 00 0C 40.
QByteArray doubleBytes(double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(quint32(bits)) + u32(quint32(bits >> 32));
}

// What a sheet stream decodes to, or the refusal's reason.
struct Decoded
{
    TSheetData Sheet;
    QString Error;
    // Stays false when Feed throws, so a refused stream does not count as finished.
    bool Finished = false;
};

// Feeds the stream in pieces of step bytes, to show that the result does not depend on where the
// pieces are cut. The step must be above zero or the loop would not advance.
Decoded decodeSheet(const QByteArray &stream, qsizetype step)
{
    TSheetLimits limits;
    // Low enough for a 21-character cell to exceed it, yet above the longest value in streamCells,
    // the 19-character date and time.
    limits.MaxCellLength = 20;
    TSheetBuilder builder(limits);
    TXlsStreamDecoder decoder(limits, &builder);
    Decoded out;
    try {
        // The last piece is cut to what is left: 30 bytes in steps of 7 make four pieces of 7 and
        // one of 2.
        for (qsizetype at = 0; at < stream.size(); at += step)
            decoder.Feed(QByteArrayView(stream).sliced(at, std::min(step, stream.size() - at)));
        out.Finished = decoder.Finished();
        // Taken even when no end record came, so the caller has to look at Finished before relying
        // on the sheet.
        out.Sheet = builder.Take();
    } catch (const TSheetError &e) {
        // The sheet keeps its default state here, and the tests compare just the reason.
        out.Error = e.Reason;
    }
    return out;
}

} // namespace

// The tests work at three levels: the stream decoder fed in memory, TSpreadsheet running whichever
// program SetXlsReaderProgram names, and the real reader started directly through QProcess. The
// hand-made streams and scripts have to follow the same record layout as the real program.
class TestXlsReader : public QObject
{
    Q_OBJECT

private:
    // Holds the scripts, the copied workbook and the filler data for the whole run; the folder
    // goes away with the test object.
    QTemporaryDir FDir;

    // A stand-in for the reader program: a shell script with the given body.
    QString fakeReader(const char *name, const QByteArray &body)
    {
        // The data rows pass their tag as the name, so the file name may hold spaces and commas,
        // and two rows with one tag would share a file.
        const QString path = FDir.filePath(QString::fromUtf8(name));
        QFile f(path);
        // An empty path tells the caller that the script could not be written.
        if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + body + '\n') < 0)
            return {};
        // Closed before use: the text has to be on disk, and a file still open for writing may be
        // refused for execution.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetXlsReaderProgram(QStringLiteral(VELLUMO_XLS_READER));
    }

    // Runs after each data row as well, also after a failed one, so a fake program set by one test
    // does not reach the next.
    void cleanup() { SetXlsReaderProgram(QStringLiteral(VELLUMO_XLS_READER)); }

    // Each value kind becomes the text the cell shows; the stream may arrive in any pieces.
    void streamCells_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // As an unsigned number -42 is 0xFFFFFFD6; the decoder has to read the four bytes back as
        // signed.
        QTest::newRow("integer") << u32(quint32(-42)) << int(TXlsValueKind::Integer) << QStringLiteral("-42");
        // Too big for 32 bits, so it can come just as a double, and it must be shown without an
        // exponent or a decimal point.
        QTest::newRow("whole double") << doubleBytes(74951234567.0) << int(TXlsValueKind::Double)
                                      << QStringLiteral("74951234567");
        QTest::newRow("fraction") << doubleBytes(3.5) << int(TXlsValueKind::Double) << QStringLiteral("3.5");
        QTest::newRow("Cyrillic text") << QStringLiteral("Лютик").toUtf8() << int(TXlsValueKind::Text)
                                       << QStringLiteral("Лютик");
        QTest::newRow("date") << QByteArray("2015-03-05") << int(TXlsValueKind::Date) << QStringLiteral("05.03.2015");
        // The shown text drops the seconds and the leading zero of the hour.
        QTest::newRow("date and time") << QByteArray("2015-03-05 09:30:00") << int(TXlsValueKind::DateTime)
                                       << QStringLiteral("05.03.2015 9:30");
        // Text that does not parse as a date is shown as it came instead of refusing the sheet.
        QTest::newRow("date that is none") << QByteArray("yesterday") << int(TXlsValueKind::Date)
                                           << QStringLiteral("yesterday");
    }
    void streamCells()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const QByteArray stream = magic() + cell(2, 1, TXlsValueKind(kind), value) + record('Z', {});
        // Steps of 1 split the length fields and the values, steps of 7 cut across record borders,
        // and the last takes the stream in one piece.
        for (const qsizetype step : {qsizetype(1), qsizetype(7), stream.size()}) {
            const Decoded d = decodeSheet(stream, step);
            QVERIFY2(d.Error.isEmpty(), qPrintable(d.Error));
            QVERIFY(d.Finished);
            // Row 2 and column 1 count from 0, so one cell makes a sheet of 3 rows and 2 columns.
            QCOMPARE(d.Sheet.RowCount, 3);
            QCOMPARE(d.Sheet.ColumnCount, 2);
            QCOMPARE(d.Sheet.Cell(2, 1), text);
        }
    }

    // Anything but a well-formed stream is refused; a stream cut short is never taken as finished.
    void malformedStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        const QString broken = Tr(TCaption::SHEET_ERR_BROKEN);
        const QByteArray one = cell(0, 0, TXlsValueKind::Text, "a");
        QTest::newRow("wrong start") << (QByteArray("GARBAGE!") + one + record('Z', {})) << broken;
        QTest::newRow("unknown record") << (magic() + record('Q', "x") + record('Z', {})) << broken;
        // Just the header is there, with no payload behind it: the length alone must bring the
        // refusal, without waiting for the bytes.
        QTest::newRow("payload longer than any cell")
            << (magic() + QByteArray(1, 'C') + u32(kXlsMaxPayload + 1)) << broken;
        // Sheet names belong to the other kind of output, the one the program gives for the
        // argument "names".
        QTest::newRow("sheet name in a sheet's stream") << (magic() + record('S', "x") + record('Z', {})) << broken;
        QTest::newRow("cell too short") << (magic() + record('C', "abc") + record('Z', {})) << broken;
        // The error comes from the cell itself, so no end record is needed after it.
        QTest::newRow("integer of two bytes") << (magic() + cell(0, 0, TXlsValueKind::Integer, "ab")) << broken;
        QTest::newRow("unknown value kind") << (magic() + cell(0, 0, TXlsValueKind(9), "ab")) << broken;
        QTest::newRow("something after the end") << (magic() + record('Z', {}) + one) << broken;
        QTest::newRow("refused as broken") << (magic() + record('E', "\x01") + record('Z', {})) << broken;
        // The payload byte picks the reason: 1 stands for a broken file, 2 for one that cannot be
        // opened.
        QTest::newRow("refused: not a file") << (magic() + record('E', "\x02") + record('Z', {}))
                                             << Tr(TCaption::SHEET_ERR_OPEN);
        QTest::newRow("cell longer than allowed")
            << (magic() + cell(0, 0, TXlsValueKind::Text, QByteArray(21, 'x')) + record('Z', {}))
            << Tr(TCaption::SHEET_ERR_CELL_LENGTH).arg(20);
        // Row index 200'000 is the 200'001st row, one more than the default limit, which
        // decodeSheet leaves as it is.
        QTest::newRow("row beyond the limit")
            << (magic() + cell(200'000, 0, TXlsValueKind::Text, "a") + record('Z', {}))
            << Tr(TCaption::SHEET_ERR_ROWS).arg(200'000);
    }
    void malformedStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        QCOMPARE(decodeSheet(stream, stream.size()).Error, reason);
    }

    void unfinishedStreamIsNotFinished()
    {
        const QByteArray stream = magic() + cell(0, 0, TXlsValueKind::Text, "a");
        const Decoded d = decodeSheet(stream, 3);
        // A cut stream raises no error by itself; the missing end shows in Finished alone.
        QVERIFY(d.Error.isEmpty());
        QVERIFY(!d.Finished);
    }

    // The real reader program on the workbook fixture, through the public reader.
    void readerProgramReadsTheWorkbook()
    {
        TSpreadsheet book;
        QVERIFY2(book.Open(fixture("contacts.xls")), qPrintable(book.ErrorString()));
        QCOMPARE(book.SheetNames().value(0), QStringLiteral("Контакты"));
        const TSheetData *sheet = book.Sheet(0);
        // Opening gives the names and Sheet reads the cells; a null pointer means a refusal,
        // explained by ErrorString.
        QVERIFY2(sheet, qPrintable(book.ErrorString()));
        QCOMPARE(sheet->Cell(1, 0), QStringLiteral("ООО «Ромашка»"));
        QCOMPARE(sheet->Cell(3, 2), QStringLiteral("3.5"));
    }

    // A crafted workbook on which the library used before read past its own stack buffer: it is still
    // refused, and any fault stays in the reader process.
    void knownOverReadIsRefused()
    {
        const QString path = FDir.filePath(QStringLiteral("overread.xls"));
        // QFile::copy does not overwrite, so an earlier copy would make it fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(VELLUMO_FUZZ_KNOWN "/xls-freexl-stack-overread"), path));
        TSpreadsheet book;
        const QString expected =
            Tr(TCaption::MSG_SHEET_NOT_READ).arg(QStringLiteral("overread.xls"), Tr(TCaption::SHEET_ERR_BROKEN));
        // The refusal may come on opening or on reading a sheet; either is accepted as long as the
        // sentence is the same.
        if (book.Open(path)) {
            for (int i = 0; i < book.SheetNames().size(); ++i) {
                QVERIFY(!book.Sheet(i));
                QCOMPARE(book.ErrorString(), expected);
            }
        } else {
            QCOMPARE(book.ErrorString(), expected);
        }
    }

    // Whatever goes wrong in the reader process, the program refuses the file with a sentence naming it.
    void failingReaderProgram_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        const QString broken = Tr(TCaption::SHEET_ERR_BROKEN);
        // The magic and one sheet named "A". The doubled backslashes leave the octal escapes to
        // the shell's printf, and \001\000\000\000 is the length 1, low byte first.
        const QByteArray names = "printf 'VLXLS1\\r\\n'; printf 'S\\001\\000\\000\\000A'; ";
        // $$ is the shell's own process id, so the script ends by a signal and not with an exit
        // code.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << broken;
        QTest::newRow("crash after a good start") << (names + "kill -SEGV $$") << broken;
        QTest::newRow("stream without its end") << (names + "exit 0") << broken;
        // The stream is complete, so the exit status 3 alone has to cause the refusal.
        QTest::newRow("complete stream, failure status") << (names + "printf 'Z\\000\\000\\000\\000'; exit 3")
                                                         << broken;
        QTest::newRow("garbage") << QByteArray("echo 'Segmentation fault'; exit 0") << broken;
        // With exec, sleep takes over the shell's process, so stopping the reader leaves no child
        // behind.
        QTest::newRow("hang") << QByteArray("exec sleep 60") << Tr(TCaption::SHEET_ERR_TIMEOUT).arg(1);
        QTest::newRow("hang after a good start") << (names + "exec sleep 60") << Tr(TCaption::SHEET_ERR_TIMEOUT).arg(1);
        // The zero bytes after the name read as a record with tag 0, which is unknown.
        QTest::newRow("endless output") << (names + "exec cat /dev/zero") << broken;
        QTest::newRow("endless sheet names")
            << QByteArray("printf 'VLXLS1\\r\\n'; while :; do printf 'S\\001\\000\\000\\000A'; done") << broken;
    }
    void failingReaderProgram()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        const QString program = fakeReader(QTest::currentDataTag(), script);
        QVERIFY(!program.isEmpty());
        SetXlsReaderProgram(program);
        TSpreadsheet book;
        TSheetLimits limits;
        // Keeps the hanging scripts short, and is the 1 in the timeout sentence.
        limits.MaxReadSeconds = 1;
        book.SetLimits(limits);
        QVERIFY(!book.Open(fixture("contacts.xls")));
        QCOMPARE(book.ErrorString(), Tr(TCaption::MSG_SHEET_NOT_READ).arg(QStringLiteral("contacts.xls"), reason));
    }

    // More output than the limit stops the reader at the limit.
    void outputBeyondTheLimitIsRefused()
    {
        // Empty text cells: valid records that add nothing to the sheet, only to the output.
        const QByteArray filler = cell(0, 0, TXlsValueKind::Text, {});
        // One filler record is 14 bytes, 5 of header and 9 of payload, so it takes over 200'000 of
        // them to pass 3 MiB, three times the limit set below.
        QByteArray stream = magic();
        while (stream.size() < 3 * 1024 * 1024)
            stream += filler;
        const QString data = FDir.filePath(QStringLiteral("filler.bin"));
        QFile f(data);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(stream);
        f.close();
        // The script answers "names" with a short valid list and anything else with the filler, so
        // that opening succeeds and the limit is met on reading the sheet.
        SetXlsReaderProgram(fakeReader("filler", "case \"$1\" in names) printf 'VLXLS1\\r\\nS\\001\\000\\000\\000AZ"
                                                 "\\000\\000\\000\\000';; *) exec cat '" +
                                                     QFile::encodeName(data) + "';; esac"));
        TSpreadsheet book;
        TSheetLimits limits;
        // 1 MiB, which the refusal gives as 1.
        limits.MaxUnpackedBytes = 1 << 20;
        book.SetLimits(limits);
        QVERIFY2(book.Open(fixture("contacts.xls")), qPrintable(book.ErrorString()));
        QCOMPARE(book.SheetNames(), QStringList{QStringLiteral("A")});
        QVERIFY(!book.Sheet(0));
        QCOMPARE(book.ErrorString(), Tr(TCaption::MSG_SHEET_NOT_READ)
                                         .arg(QStringLiteral("contacts.xls"), Tr(TCaption::SHEET_ERR_TOO_BIG).arg(1)));
    }

    void missingReaderProgram()
    {
        const QString missing = FDir.filePath(QStringLiteral("no-such-reader"));
        SetXlsReaderProgram(missing);
        TSpreadsheet book;
        QVERIFY(!book.Open(fixture("contacts.xls")));
        // The sentence also holds the path that was tried.
        QCOMPARE(book.ErrorString(),
                 Tr(TCaption::MSG_SHEET_NOT_READ)
                     .arg(QStringLiteral("contacts.xls"), Tr(TCaption::SHEET_ERR_NO_READER).arg(missing)));
    }

    // The reader program itself takes only a regular file as its input.
    void readerProgramRefusesAPipe()
    {
        QProcess reader;
        reader.start(QStringLiteral(VELLUMO_XLS_READER), {QStringLiteral("names")});
        QVERIFY(reader.waitForStarted());
        // QProcess gives the child a pipe as its input; closing our end means that a read from it
        // would end and not wait.
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(30'000));
        // The refusal travels in the stream as code 2, so the program itself still ends with
        // status 0.
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(reader.readAllStandardOutput(), magic() + record('E', "\x02") + record('Z', {}));
    }

    // Once confined, the reader program can neither open a socket nor create a file.
    void readerProgramIsConfined()
    {
        const QString planted = FDir.filePath(QStringLiteral("planted.txt"));
        QProcess reader;
        reader.start(QStringLiteral(VELLUMO_XLS_READER), {QStringLiteral("probe"), planted});
        QVERIFY(reader.waitForFinished(30'000));
        // exitCode means something just after a normal exit, so a crash is ruled out first.
        QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
        QCOMPARE(reader.exitCode(), 0);
        // Checked from outside the confined process, so the result does not rest on the program's
        // own report.
        QVERIFY(!QFileInfo::exists(planted));
    }
};

// A core application without a GUI is enough here.
QTEST_GUILESS_MAIN(TestXlsReader)
#include "test_xlsreader.moc"
