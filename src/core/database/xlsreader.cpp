// SPDX-License-Identifier: GPL-3.0-or-later
// Excel 97-2003 workbooks (.xls) through libfreexl, which gives every cell as a number or UTF-8 text.
#include "database/sheetreader_p.h"

#include "i18n/captions.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cmath>

namespace vellumo {

namespace {

QString numberText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

class XlsReader final : public TSheetReader
{
public:
    using TSheetReader::TSheetReader;
    ~XlsReader() override
    {
        if (FHandle)
            freexl_close(FHandle);
    }

    QStringList Open(const QString &fileName) override
    {
        if (QFileInfo(fileName).size() > Limits.MaxFileBytes)
            ThrowSheetError(Tr(TCaption::SHEET_ERR_TOO_BIG).arg(Limits.MaxFileBytes >> 20));
        const void *handle = nullptr;
        const int rc = freexl_open(QFile::encodeName(fileName).constData(), &handle);
        FHandle = handle;
        if (rc != FREEXL_OK)
            ThrowBroken();
        unsigned int count = 0;
        if (freexl_get_info(FHandle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 10000)
            ThrowBroken();
        QStringList names;
        for (unsigned short i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(FHandle, i, &name) != FREEXL_OK)
                ThrowBroken();
            names.append(name ? QString::fromUtf8(name) : QString());
        }
        return names;
    }

    TSheetData ReadSheet(int index) override
    {
        if (freexl_select_active_worksheet(FHandle, (unsigned short)index) != FREEXL_OK)
            ThrowBroken();
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(FHandle, &rows, &columns) != FREEXL_OK)
            ThrowBroken();
        TSheetBuilder sheet(Limits);
        // The dimensions are the file's word: only cells that hold something decide the used range.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(FHandle, r, c, &cell) != FREEXL_OK)
                    continue; // a cell that cannot be read is empty
                sheet.SetCell(r, c, Text(cell));
            }
        }
        return sheet.Take();
    }

private:
    QString Text(const FreeXL_CellValue &cell) const
    {
        switch (cell.type) {
        case FREEXL_CELL_INT:
            return QString::number(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_TIME: {
            const char *t = cell.value.text_value;
            if (!t)
                return {};
            // UTF-8 takes at most four bytes a character: no longer text can fit in a cell.
            const size_t n = qstrnlen(t, size_t(Limits.MaxCellLength) * 4 + 1);
            QString text = QString::fromUtf8(t, qsizetype(n));
            CheckCellLength(Limits, text.size());
            return text;
        }
        case FREEXL_CELL_DATE:
            if (cell.value.text_value) {
                const QDate d = QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
                return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString::fromLatin1(cell.value.text_value);
            }
            return {};
        case FREEXL_CELL_DATETIME:
            if (cell.value.text_value) {
                const QDateTime d = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy H:mm")) : QString::fromLatin1(cell.value.text_value);
            }
            return {};
        default:
            return {};
        }
    }

    const void *FHandle = nullptr;
};

} // namespace

std::unique_ptr<TSheetReader> MakeXlsReader(const TSheetLimits &limits)
{
    return std::make_unique<XlsReader>(limits);
}

} // namespace vellumo
