// SPDX-License-Identifier: GPL-3.0-or-later
// Opens arbitrary bytes as a spreadsheet of one format (VELLUMO_FUZZ_EXTENSION) and reads every sheet
// into an import grid, as the import window and vellumo-cli import do.
#include "database/importer.h"
#include "database/spreadsheet.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vellumo;
    static QTemporaryDir work;
    const QString path = work.path() + QStringLiteral("/input.") + QStringLiteral(VELLUMO_FUZZ_EXTENSION);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // Smaller limits than the program's keep each run short; the limits themselves are what is tested.
    TSheetLimits limits;
    limits.MaxFileBytes = 8 << 20;
    limits.MaxUnpackedBytes = 16 << 20;
    limits.MaxRows = 20'000;
    limits.MaxCells = 200'000;
    TSpreadsheet book;
    book.SetLimits(limits);
    if (!book.Open(path))
        return 0;
    const bool csv = book.Format() == TSpreadsheetFormat::Csv;
    for (int i = 0; i < book.SheetNames().size() && i < 8; ++i) {
        if (const TSheetData *sheet = book.Sheet(i)) {
            if (const auto grid = MakeImportGrid(*sheet, csv, 1, 1, false)) {
                for (int r = 0; r < grid->Rows && r < 100; ++r) {
                    for (int c = 0; c < grid->Columns && c < 20; ++c)
                        (void)grid->Cell(r, c);
                }
            }
        }
    }
    return 0;
}
