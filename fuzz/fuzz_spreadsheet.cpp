// SPDX-License-Identifier: GPL-3.0-or-later
// Opens arbitrary bytes as a spreadsheet of one format (VELLUMO_FUZZ_EXTENSION) and reads every sheet
// into an import grid, as the import window and vellumo-cli import do. For .xls the workbook is read by the
// separate reader program; an input that starts like that program's output is handed to the decoder of
// that output instead, as if the program had written it. For .xlsx and .ods an input that is no zip is put
// into one as the workbook's XML parts, so that the mutations reach the XML readers rather than dying at
// the zip layer: .ods takes the input as its content.xml; .xlsx splits it at 0xFF bytes into the sheet,
// the shared strings, the styles and the workbook part.
#include "fuzzharness.h"

#include "database/importer.h"
#include "database/sheetreader_p.h"
#include "database/spreadsheet.h"
#include "database/xlsprocess.h"
#include "database/xlsstream_p.h"

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

#ifdef VELLUMO_FUZZ_ZIP_PARTS
// Writes a zip of the given members to `path`; false when it could not be written.
bool writeZip(const QString &path, const std::vector<std::pair<const char *, std::string>> &members)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, bytes] : members) {
        zip_source_t *source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

const char kWorkbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr/><sheets>"
    "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char kWorkbookRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// The input as the XML parts of a workbook of the target's format, written as a zip.
QString wrapInZip(const uint8_t *data, size_t size)
{
    const QString path = vellumo::fuzz::harness().dir->filePath(QStringLiteral("parts.") +
                                                                QStringLiteral(VELLUMO_FUZZ_EXTENSION));
    const std::string all(reinterpret_cast<const char *>(data), size);
    if (std::strcmp(VELLUMO_FUZZ_EXTENSION, "ods") == 0) {
        if (!writeZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", all}}))
            return {};
        return path;
    }
    std::vector<std::string> parts(1);
    for (const char ch : all) {
        if (static_cast<unsigned char>(ch) == 0xFF && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back().push_back(ch);
    }
    parts.resize(4);
    if (parts[3].empty())
        parts[3] = kWorkbook;
    if (!writeZip(path, {{"xl/workbook.xml", parts[3]},
                         {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                         {"xl/worksheets/sheet1.xml", parts[0]},
                         {"xl/sharedStrings.xml", parts[1]},
                         {"xl/styles.xml", parts[2]}}))
        return {};
    return path;
}
#endif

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
#ifdef VELLUMO_FUZZ_ZIP_PARTS
    const bool zipped = size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0;
    const QString path = zipped ? fuzz::WriteInput(QStringLiteral("input.") + QStringLiteral(VELLUMO_FUZZ_EXTENSION), data, size)
                                : wrapInZip(data, size);
#else
    const QString path = fuzz::WriteInput(QStringLiteral("input.") + QStringLiteral(VELLUMO_FUZZ_EXTENSION), data, size);
#endif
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
