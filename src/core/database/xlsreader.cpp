// SPDX-License-Identifier: GPL-3.0-or-later
// Excel 5.0 to 2003 workbooks (.xls). They are read, but not in this process: vellumo-xls-reader reads each
// request in a separate, limited process and hands back nothing but sheet names and cell values
// (database/xlsstream_p.h), so that a crafted workbook can harm nothing here; those are checked against the
// limits and turned into the texts the cells show, numbers with their number formats. A reader that
// crashes, runs too long, says too much or says anything malformed gives the usual refusal.
#include "database/numberformat.h"
#include "database/sheetreader_p.h"
#include "database/xlsprocess.h"
#include "database/xlsstream_p.h"

#include "i18n/captions.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <cmath>
#include <cstring>

namespace vellumo {

namespace {

// Guards gProgram: SetXlsReaderProgram writes it and XlsReaderProgram copies it out only while
// holding this lock.
QMutex gProgramLock;
QString gProgram; // empty: beside the running executable

// Reads through unsigned char so that bytes from 0x80 up are not sign-extended, and byte by byte
// so that neither host byte order nor alignment matters: 01 02 00 00 gives 513.
quint32 u32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

double doubleAt(const char *p)
{
    // The bits are joined as an integer, low half first, then copied with memcpy, since p need not
    // be aligned for a double.
    const quint64 bits = quint64(u32(p)) | quint64(u32(p + 4)) << 32;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The error texts of the workbook's error numbers.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#N/A");
    }
}

// p and n cover only the value, after the cell's address and kind byte. Fixed-size kinds must
// match their size exactly, so a bad length is refused before any byte is read.
QString valueText(const TSheetLimits &limits, TXlsValueKind kind, const char *p, qsizetype n, bool date1904)
{
    switch (kind) {
    case TXlsValueKind::Integer:
        if (n != 4)
            ThrowBroken();
        return QString::number(qint32(u32(p)));
    case TXlsValueKind::Double: {
        if (n != 8)
            ThrowBroken();
        return GeneralNumber(doubleAt(p));
    }
    case TXlsValueKind::Number: {
        // Eight bytes of double and two of format id must be there; exactly ten means an empty
        // format code.
        if (n < 10)
            ThrowBroken();
        const int id = int(quint8(p[8])) | int(quint8(p[9])) << 8;
        const QString code = QString::fromUtf8(p + 10, n - 10);
        CheckCellLength(limits, code.size());
        return FormatNumber(doubleAt(p), id, code, date1904);
    }
    case TXlsValueKind::Boolean:
        if (n != 1)
            ThrowBroken();
        return p[0] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TXlsValueKind::Error:
        if (n != 1)
            ThrowBroken();
        return errorText(quint8(p[0]));
    case TXlsValueKind::Text: {
        QString text = QString::fromUtf8(p, n);
        // The limit applies to the decoded text in UTF-16 units, not to the UTF-8 bytes received.
        CheckCellLength(limits, text.size());
        return text;
    }
    case TXlsValueKind::Date: {
        const QString raw = QString::fromLatin1(p, n);
        const QDate d = QDate::fromString(raw, Qt::ISODate);
        // "2024-03-05" becomes "05.03.2024"; text that does not parse as a date is shown as it
        // came.
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : raw;
    }
    case TXlsValueKind::DateTime: {
        const QString raw = QString::fromLatin1(p, n);
        const QDateTime d = QDateTime::fromString(raw, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Seconds are dropped and the hour has no leading zero: "2024-03-05 09:07:30" becomes
        // "05.03.2024 9:07".
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy H:mm")) : raw;
    }
    }
    // Reached when the kind byte, cast unchecked from the stream, matches no enumerator.
    ThrowBroken();
}

// Every request, for the names or for one sheet, is a fresh run of the reader program with its own
// decoder and time limit. Open must come first, because it stores the file name that ReadSheet
// reuses.
class XlsReader final : public TSheetReader
{
public:
    using TSheetReader::TSheetReader;

    QStringList Open(const QString &fileName) override
    {
        if (QFileInfo(fileName).size() > Limits.MaxFileBytes)
            ThrowSheetError(Tr(TCaption::SHEET_ERR_TOO_BIG).arg(Limits.MaxFileBytes >> 20));
        FFileName = fileName;
        // Without a sheet builder the decoder accepts sheet names and refuses cells.
        TXlsStreamDecoder names(Limits, nullptr);
        Run({QString::fromLatin1(kXlsAskNames)}, names);
        return names.Names();
    }

    TSheetData ReadSheet(int index) override
    {
        TSheetBuilder sheet(Limits);
        TXlsStreamDecoder cells(Limits, &sheet);
        Run({QString::fromLatin1(kXlsAskSheet), QString::number(index)}, cells);
        return sheet.Take();
    }

private:
    void Run(const QStringList &arguments, TXlsStreamDecoder &decoder) const
    {
        const QString program = XlsReaderProgram();
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            ThrowSheetError(Tr(TCaption::SHEET_ERR_NO_READER).arg(QDir::toNativeSeparators(program)));
        // The file goes in as standard input, opened here; the reader is told no name of it.
        QProcess reader;
        reader.setProgram(program);
        reader.setArguments(arguments);
        reader.setStandardInputFile(FFileName);
        reader.setStandardErrorFile(QProcess::nullDevice());
        // One time budget covers both starting the process and reading its output.
        const QDeadlineTimer deadline(qint64(Limits.MaxReadSeconds) * 1000);
        reader.start(QIODevice::ReadOnly);
        if (!reader.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 1))))
            ThrowSheetError(Tr(TCaption::SHEET_ERR_NO_READER).arg(QDir::toNativeSeparators(program)));
        // Leaving early, by a refusal or an exception, ends the reader at once.
        struct Stop
        {
            QProcess &process;
            ~Stop()
            {
                // stop is declared after reader and so destroyed before it, while the process
                // object still exists. After a normal end the process is no longer running and
                // nothing is done.
                if (process.state() != QProcess::NotRunning) {
                    process.kill();
                    process.waitForFinished(5000);
                }
            }
        } stop{reader};
        qint64 total = 0;
        for (;;) {
            // Buffered output is drained before the process state is looked at, so what the reader
            // wrote just before exiting is still decoded.
            if (reader.bytesAvailable() > 0) {
                const QByteArray chunk = reader.read(256 * 1024);
                total += chunk.size();
                if (total > Limits.MaxUnpackedBytes)
                    ThrowSheetError(Tr(TCaption::SHEET_ERR_TOO_BIG).arg(Limits.MaxUnpackedBytes >> 20));
                decoder.Feed(chunk);
                continue;
            }
            if (reader.state() == QProcess::NotRunning)
                break;
            if (deadline.hasExpired())
                ThrowSheetError(Tr(TCaption::SHEET_ERR_TIMEOUT).arg(Limits.MaxReadSeconds));
            // Waits at most a second at a time. The result is not needed, as the loop checks data,
            // state and deadline again.
            reader.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
        }
        // A zero exit code is not enough: without the End record the output may be cut short, and
        // a partial sheet would pass for a whole one.
        if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0 || !decoder.Finished())
            ThrowBroken();
    }

    QString FFileName;
};

} // namespace

TXlsStreamDecoder::TXlsStreamDecoder(const TSheetLimits &limits, TSheetBuilder *sheet)
    : FLimits(limits), FSheet(sheet)
{
}

// Chunks may split the stream anywhere. Whole records are handled at once and the rest waits in
// FPending: a name "Ab" takes 7 bytes (tag, four of length, two of text), so after 6 of them
// nothing is decoded yet.
void TXlsStreamDecoder::Feed(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (FFinished)
        ThrowBroken(); // nothing may follow the end
    FPending.append(bytes);
    qsizetype at = 0;
    if (!FMagicSeen) {
        if (FPending.size() < qsizetype(sizeof kXlsStreamMagic))
            return;
        if (std::memcmp(FPending.constData(), kXlsStreamMagic, sizeof kXlsStreamMagic) != 0)
            ThrowBroken();
        FMagicSeen = true;
        at = sizeof kXlsStreamMagic;
    }
    while (FPending.size() - at >= 5) {
        const char *head = FPending.constData() + at;
        const quint32 length = u32(head + 1);
        // Checked before waiting for the payload, so an oversized length is refused at once
        // instead of letting FPending grow towards it.
        if (length > kXlsMaxPayload)
            ThrowBroken();
        if (FPending.size() - at - 5 < qsizetype(length))
            break;
        // The test at the top sees an End from an earlier call; this one catches a whole record
        // behind End in the same chunk.
        if (FFinished)
            ThrowBroken();
        Record(TXlsTag(quint8(head[0])), head + 5, qsizetype(length));
        at += 5 + qsizetype(length);
    }
    // Handled bytes are removed once, after the loop, rather than shifting the buffer for every
    // record.
    FPending.remove(0, at);
}

void TXlsStreamDecoder::Record(TXlsTag tag, const char *p, qsizetype n)
{
    switch (tag) {
    case TXlsTag::SheetName:
        if (FSheet || FNames.size() >= qsizetype(kXlsMaxSheets))
            ThrowBroken();
        FNames.append(QString::fromUtf8(p, n));
        return;
    case TXlsTag::Cell: {
        // Nine bytes are row, column and kind; a text cell of exactly nine is empty.
        if (!FSheet || n < 9)
            ThrowBroken();
        FCellsSeen = true;
        const TXlsValueKind kind = TXlsValueKind(quint8(p[8]));
        FSheet->SetCell(u32(p), u32(p + 4), valueText(FLimits, kind, p + 9, n - 9, FDate1904));
        return;
    }
    case TXlsTag::DateSystem:
        // The date system must precede the cells, because each cell is turned into text on arrival
        // and earlier ones would keep the wrong day 0.
        if (!FSheet || n != 1 || FCellsSeen)
            ThrowBroken();
        FDate1904 = p[0] != 0;
        return;
    case TXlsTag::Refused:
        if (n == 1 && TXlsRefusal(quint8(p[0])) == TXlsRefusal::NotAFile)
            ThrowSheetError(Tr(TCaption::SHEET_ERR_OPEN));
        if (n == 1 && TXlsRefusal(quint8(p[0])) == TXlsRefusal::Encrypted)
            ThrowSheetError(Tr(TCaption::SHEET_ERR_ENCRYPTED));
        // The other refusal codes, and a payload of the wrong length, get the general message.
        ThrowBroken();
    case TXlsTag::End:
        if (n != 0)
            ThrowBroken();
        FFinished = true;
        return;
    }
    ThrowBroken();
}

QString XlsReaderProgram()
{
    {
        // The lock is held only to copy the path, not during the file checks below.
        const QMutexLocker lock(&gProgramLock);
        if (!gProgram.isEmpty())
            return gProgram;
    }
    if (!QCoreApplication::instance())
        return {};
    // Beside the program in a build tree; an installed program keeps it with its other helpers.
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/vellumo-xls-reader");
    if (QFileInfo::exists(beside))
        return beside;
    // For a program in "/opt/app/bin" this gives "/opt/app/libexec/vellumo/vellumo-xls-reader".
    const QString installed = QDir::cleanPath(folder + QStringLiteral("/../libexec/vellumo/vellumo-xls-reader"));
    if (QFileInfo::exists(installed))
        return installed;
    // With neither copy found, the path is still returned, so that Run's refusal can name where
    // the reader was expected.
    return beside;
}

void SetXlsReaderProgram(const QString &path)
{
    const QMutexLocker lock(&gProgramLock);
    // Run asks for the path each time, so a change applies from the next request, even for readers
    // already made.
    gProgram = path;
}

std::unique_ptr<TSheetReader> MakeXlsReader(const TSheetLimits &limits)
{
    return std::make_unique<XlsReader>(limits);
}

} // namespace vellumo
