// SPDX-License-Identifier: GPL-3.0-or-later
// CSV files as spreadsheet programs write them: fields separated by ";", a tab, "," or "|" (the one the
// first records show, or the user's choice), a field in double quotes may hold separators, line breaks and
// doubled quotes. UTF-8 with or without a byte-order mark, UTF-16 and UTF-32 with one or without, else the
// Windows Cyrillic code page.
#include "database/sheetreader_p.h"

#include "base/textcodec.h"
#include "i18n/captions.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QFileInfo>

namespace vellumo {

namespace {

// How many fields each of the file's first records has when split at `sep`, quotes respected.
QList<int> fieldCounts(QStringView text, QChar sep, int records)
{
    QList<int> counts;
    bool quoted = false;
    bool hasText = false;
    int fields = 1;
    for (qsizetype i = 0; i < text.size() && counts.size() < records; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            quoted = !quoted;
            hasText = true;
        } else if (quoted) {
            continue;
        } else if (c == sep) {
            ++fields;
            hasText = true;
        } else if (c == u'\n' || c == u'\r') {
            if (hasText)
                counts.append(fields);
            fields = 1;
            hasText = false;
        } else if (!c.isSpace()) {
            hasText = true;
        }
    }
    if (hasText && counts.size() < records)
        counts.append(fields);
    return counts;
}

} // namespace

QChar DetectCsvSeparator(QStringView text)
{
    // The separator that splits most of the first records (at least half of them) into the same number
    // of fields, more than one; on a tie the earlier of the list.
    static const QChar candidates[] = {u';', u'\t', u',', u'|'};
    QChar best = u';';
    int bestLines = 0;
    for (const QChar sep : candidates) {
        const QList<int> counts = fieldCounts(text, sep, 50);
        QHash<int, int> lines;
        for (int n : counts) {
            if (n > 1)
                ++lines[n];
        }
        int most = 0;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            most = std::max(most, it.value());
        // Most of the records, not a few with a comma in a value.
        if (most > bestLines && most * 2 >= counts.size()) {
            bestLines = most;
            best = sep;
        }
    }
    return best;
}

namespace {

// Text in UTF-32 or UTF-16 with a byte-order mark, or without one when every second (or every third and
// fourth) byte of the start is zero as in such text; else as the other text files of the program.
QString decodeCsv(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return QStringDecoder(QStringDecoder::Utf32LE)(QByteArrayView(bytes).sliced(4));
    if (bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return QStringDecoder(QStringDecoder::Utf32BE)(QByteArrayView(bytes).sliced(4));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xEF\xBB\xBF"))
        return decodeText(bytes);
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(3);
    qsizetype zeros[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] == '\0')
            ++zeros[i % 4];
    }
    const qsizetype quarter = n / 4;
    if (quarter >= 2) {
        if (zeros[2] == quarter && zeros[3] == quarter && zeros[0] < quarter)
            return QStringDecoder(QStringDecoder::Utf32LE)(bytes);
        if (zeros[0] == quarter && zeros[1] == quarter && zeros[3] < quarter)
            return QStringDecoder(QStringDecoder::Utf32BE)(bytes);
        // UTF-16: the high bytes of Latin letters, digits, separators and line ends are zero; Cyrillic ones
        // are not, but the low bytes are zero almost never.
        const qsizetype odd = zeros[1] + zeros[3], even = zeros[0] + zeros[2];
        if (odd > 0 && odd >= quarter / 4 && even * 50 <= odd)
            return QStringDecoder(QStringDecoder::Utf16LE)(bytes);
        if (even > 0 && even >= quarter / 4 && odd * 50 <= even)
            return QStringDecoder(QStringDecoder::Utf16BE)(bytes);
    }
    return decodeText(bytes);
}

class CsvReader final : public TSheetReader
{
public:
    using TSheetReader::TSheetReader;

    QStringList Open(const QString &fileName) override
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            ThrowSheetError(Tr(TCaption::SHEET_ERR_OPEN));
        if (file.size() > Limits.MaxFileBytes)
            ThrowSheetError(Tr(TCaption::SHEET_ERR_TOO_BIG).arg(Limits.MaxFileBytes >> 20));
        const QByteArray bytes = file.read(Limits.MaxFileBytes + 1);
        if (bytes.size() > Limits.MaxFileBytes)
            ThrowSheetError(Tr(TCaption::SHEET_ERR_TOO_BIG).arg(Limits.MaxFileBytes >> 20));
        FText = decodeCsv(bytes);
        if (FText.startsWith(QChar(0xFEFF)))
            FText.remove(0, 1);
        // Text that still holds zero characters is no table of text; its records would be full of them.
        if (FText.contains(QChar(0)))
            ThrowBroken();
        FDetected = DetectCsvSeparator(QStringView(FText).first(std::min<qsizetype>(FText.size(), 1 << 20)));
        return {QFileInfo(fileName).completeBaseName()};
    }

    TSheetData ReadSheet(int) override
    {
        const QChar sep = FSeparator.isNull() ? FDetected : FSeparator;
        TSheetData data;
        QStringList fields;
        QString field;
        // Separators of the record so far; whether it has any character that is not blank.
        int separators = 0;
        bool lineHasText = false;
        bool fieldQuoted = false;
        qint64 cells = 0;
        const qsizetype n = FText.size();
        qsizetype i = 0;

        auto endField = [&](bool last) {
            CheckCellLength(Limits, field.size());
            // The piece after the last separator is kept only when it is not blank.
            if (!last || fieldQuoted || !field.trimmed().isEmpty())
                fields.append(field);
            field.clear();
            fieldQuoted = false;
        };
        auto endRecord = [&]() {
            endField(true);
            const int columns = lineHasText ? separators + 1 : 1;
            if (data.Rows.size() >= Limits.MaxRows)
                ThrowSheetError(Tr(TCaption::SHEET_ERR_ROWS).arg(Limits.MaxRows));
            if (columns > Limits.MaxColumns)
                ThrowSheetError(Tr(TCaption::SHEET_ERR_COLS).arg(Limits.MaxColumns));
            data.ColumnCount = std::max(data.ColumnCount, columns);
            cells += fields.size();
            if (cells > Limits.MaxCells)
                ThrowSheetError(Tr(TCaption::SHEET_ERR_CELLS).arg(Limits.MaxCells));
            while (!fields.isEmpty() && fields.constLast().isEmpty())
                fields.removeLast();
            data.Rows.append(std::move(fields));
            fields = QStringList();
            separators = 0;
            lineHasText = false;
        };

        while (i < n) {
            const QChar c = FText[i];
            if (c == u'"' && field.trimmed().isEmpty() && !fieldQuoted) {
                // A quoted field: up to the quote that is not doubled.
                field.clear();
                fieldQuoted = true;
                lineHasText = true;
                ++i;
                while (i < n) {
                    const QChar q = FText[i];
                    if (q == u'"') {
                        if (i + 1 < n && FText[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (q == u'\r') {
                        field += u'\n';
                        i += (i + 1 < n && FText[i + 1] == u'\n') ? 2 : 1;
                        continue;
                    }
                    field += q;
                    ++i;
                    if (field.size() > Limits.MaxCellLength)
                        CheckCellLength(Limits, field.size());
                }
                continue;
            }
            if (c == sep) {
                endField(false);
                ++separators;
                lineHasText = true;
            } else if (c == u'\r' || c == u'\n') {
                endRecord();
                i += (c == u'\r' && i + 1 < n && FText[i + 1] == u'\n') ? 2 : 1;
                continue;
            } else {
                field += c;
                if (c.unicode() > u' ')
                    lineHasText = true;
                if (field.size() > Limits.MaxCellLength)
                    CheckCellLength(Limits, field.size());
            }
            ++i;
        }
        // A last line without a line break.
        if (!field.isEmpty() || !fields.isEmpty() || separators > 0 || fieldQuoted)
            endRecord();
        data.RowCount = int(data.Rows.size());
        if (data.RowCount == 0)
            data.ColumnCount = 0;
        return data;
    }

    void SetSeparator(QChar separator) override { FSeparator = separator; }
    QChar Separator() const override { return FSeparator.isNull() ? FDetected : FSeparator; }

private:
    QString FText;
    QChar FDetected = u';';
    QChar FSeparator; // the user's choice; none: the one the file's first records show
};

} // namespace

std::unique_ptr<TSheetReader> MakeCsvReader(const TSheetLimits &limits)
{
    return std::make_unique<CsvReader>(limits);
}

} // namespace vellumo
