// SPDX-License-Identifier: GPL-3.0-or-later
// Opens arbitrary bytes as a spreadsheet of one format (VELLUMO_FUZZ_EXTENSION) and reads every sheet
// into an import grid, as the import window and vellumo-cli import do. For .xls the workbook is read by the
// separate reader program; an input that starts like that program's output is handed to the decoder of
// that output instead, as if the program had written it.
#include "fuzzharness.h"

#include "database/importer.h"
#include "database/sheetreader_p.h"
#include "database/spreadsheet.h"
#include "database/xlsprocess.h"
#include "database/xlsstream_p.h"

#include <cstdint>
#include <cstring>

namespace {

// Smaller limits than the program's keep each run short; the limits themselves are what is tested.
vellumo::TSheetLimits fuzzLimits()
{
    vellumo::TSheetLimits limits;
    limits.MaxFileBytes = 8 << 20;
    limits.MaxUnpackedBytes = 16 << 20;
    limits.MaxRows = 20'000;
    limits.MaxCells = 200'000;
    limits.MaxReadSeconds = 5;
    return limits;
}

// The decoder of the reader program's output, fed in two pieces split where the first byte says.
void decodeReaderOutput(const uint8_t *data, size_t size)
{
    using namespace vellumo;
    const TSheetLimits limits = fuzzLimits();
    const QByteArrayView all(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = size > 0 ? qsizetype(data[size - 1]) % (all.size() + 1) : 0;
    for (const bool names : {true, false}) {
        TSheetBuilder builder(limits);
        TXlsStreamDecoder decoder(limits, names ? nullptr : &builder);
        try {
            decoder.Feed(all.first(split));
            decoder.Feed(all.sliced(split));
            if (decoder.Finished() && !names)
                (void)builder.Take();
        } catch (const TSheetError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vellumo::fuzz::StartHarness(argc, argv, false);
#ifdef VELLUMO_XLS_READER
    vellumo::SetXlsReaderProgram(QStringLiteral(VELLUMO_XLS_READER));
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vellumo;
#ifdef VELLUMO_XLS_READER
    if (size >= sizeof kXlsStreamMagic && std::memcmp(data, kXlsStreamMagic, sizeof kXlsStreamMagic) == 0) {
        decodeReaderOutput(data, size);
        return 0;
    }
#endif
    const QString path = fuzz::WriteInput(QStringLiteral("input.") + QStringLiteral(VELLUMO_FUZZ_EXTENSION), data, size);
    if (path.isEmpty())
        return 0;
    TSpreadsheet book;
    book.SetLimits(fuzzLimits());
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
