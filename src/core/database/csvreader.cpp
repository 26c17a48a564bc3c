// SPDX-License-Identifier: GPL-3.0-or-later
// CSV files as spreadsheet programs write them: fields separated by ";" (or, in a file without any,
// by tabs or commas), a field in double quotes may hold separators, line breaks and doubled quotes.
// UTF-8 with or without a byte-order mark, UTF-16 with one, else the Windows Cyrillic code page.
#include "database/sheetreader_p.h"

#include "base/textcodec.h"
#include "i18n/captions.h"

#include <QFile>
#include <QFileInfo>

namespace vellumo {

namespace {

// The separator the file uses: ";" when any unquoted one is there, else a tab, else a comma.
QChar detectSeparator(QStringView text)
{
    bool quoted = false;
    bool tab = false;
    bool comma = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u';')
            return u';';
        else if (c == u'\t')
            tab = true;
        else if (c == u',')
            comma = true;
    }
    return tab ? QChar(u'\t') : comma ? QChar(u',') : QChar(u';');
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
        FText = decodeText(bytes);
        if (FText.startsWith(QChar(0xFEFF)))
            FText.remove(0, 1);
        return {QFileInfo(fileName).completeBaseName()};
    }

    TSheetData ReadSheet(int) override
    {
        const QChar sep = detectSeparator(FText);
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

private:
    QString FText;
};

} // namespace

std::unique_ptr<TSheetReader> MakeCsvReader(const TSheetLimits &limits)
{
    return std::make_unique<CsvReader>(limits);
}

} // namespace vellumo
