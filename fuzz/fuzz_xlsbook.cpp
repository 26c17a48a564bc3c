// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook reader of vellumo-xls-reader in this process, so that the sanitizers see every read of
// its records: arbitrary bytes as an .xls file (a compound file, or a bare workbook stream), their sheet
// names and every sheet's cells, as the reader program hands them over.
#include "biff.h"
#include "workbookfile.h"

#include <gsf/gsf-utils.h>

#include <cstddef>
#include <cstdint>

namespace {
volatile std::size_t gSink;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gsf_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vellumo::biff;
    std::vector<unsigned char> bytes(data, data + size);
    bool encrypted = false;
    if (!WorkbookStream(bytes, encrypted))
        return 0;
    Workbook book(bytes.data(), bytes.size(), DecodeCodePage, 10'000, 4'000'000, 131'000);
    if (book.Open() != Status::Ok)
        return 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < book.Sheets().size() && i < 16; ++i) {
        std::size_t cells = 0;
        book.ReadSheet(i, [&](const Cell &cell) {
            total += cell.Text.size() + cell.FormatCode.size() + (cell.Value != 0 ? 1 : 0);
            return ++cells < 200'000;
        });
    }
    gSink = total; // the values are used, so nothing of the reading is left out
    return 0;
}
