// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/spreadsheet.h"

#include "database/sheetreader_p.h"
#include "i18n/captions.h"

#include <QFileInfo>

#include <zip.h>

namespace vellumo {

// Works out which spreadsheet format a file has, hands it to the matching reader and keeps the
// sheets that come back as text. Open picks the format, makes the reader and takes the sheet names
// from it; Sheet then has that reader fetch a sheet when it is first wanted. The zip archive and
// the sheet builder check the limits while data arrives and refuse by throwing TSheetError, which
// Open and Sheet turn into the error text. Sheet gives nothing until Open has succeeded.
QString TSheetData::Cell(int row, int column) const
{
    if (row < 0 || row >= Rows.size() || column < 0)
        return {};
    const QStringList &r = Rows[row];
    return column < r.size() ? r[column] : QString();
}

TSpreadsheetFormat SpreadsheetFormatOf(const QString &fileName)
{
    // Only the part after the last dot counts: "prices.csv.xlsx" is Xlsx.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == u"XLSX")
        return TSpreadsheetFormat::Xlsx;
    if (ext == u"XLS")
        return TSpreadsheetFormat::Xls;
    if (ext == u"ODS")
        return TSpreadsheetFormat::Ods;
    if (ext == u"CSV")
        return TSpreadsheetFormat::Csv;
    return TSpreadsheetFormat::None;
}

TSpreadsheetFormat SpreadsheetFormatOfContents(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TSpreadsheetFormat::None;
    // The first 4096 bytes settle the signatures and the text check; a control character further
    // on is not noticed. An empty file passes every test below and counts as CSV.
    const QByteArray head = file.read(4096);
    file.close();
    if (head.startsWith("PK\x03\x04")) {
        // An OpenDocument file names its kind in its first member; a workbook of the other kind has none.
        int error = 0;
        zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
        if (!zip)
            return TSpreadsheetFormat::Xlsx; // refused as broken by the reader that tries it
        // A zip holding neither part, or both, goes to the Xlsx reader.
        const bool ods = zip_name_locate(zip, "content.xml", 0) >= 0 && zip_name_locate(zip, "xl/workbook.xml", 0) < 0;
        zip_discard(zip);
        return ods ? TSpreadsheetFormat::Ods : TSpreadsheetFormat::Xlsx;
    }
    // Must come before the text scan: both signatures hold control bytes (0x11, 0x08) for which
    // that scan would answer None.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || head.startsWith(QByteArrayView("\x09\x08", 2)))
        return TSpreadsheetFormat::Xls;
    // Text: no control characters but line ends and tabs (text in UTF-16 or UTF-32 has zero bytes, which
    // the CSV reader tells apart itself), and not markup, which a web page saved as a workbook would be.
    const QByteArray start = head.trimmed();
    if (start.startsWith('<'))
        return TSpreadsheetFormat::None;
    for (const char ch : head) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters, refusing any text with accented letters.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\n' && b != '\r' && b != '\t' && b != 0 && b != 0x1A)
            return TSpreadsheetFormat::None;
    }
    return TSpreadsheetFormat::Csv;
}

void ThrowSheetError(QString reason)
{
    throw TSheetError{std::move(reason)};
}

void ThrowBroken()
{
    ThrowSheetError(Tr(TCaption::SHEET_ERR_BROKEN));
}

void CheckCellLength(const TSheetLimits &limits, qsizetype length)
{
    if (length > limits.MaxCellLength)
        ThrowSheetError(Tr(TCaption::SHEET_ERR_CELL_LENGTH).arg(limits.MaxCellLength));
}

void TSheetBuilder::SetCell(qint64 row, qint64 column, QString text)
{
    if (row < 0 || column < 0)
        ThrowBroken();
    // Leaves before the limits are checked, so a blank cell far outside them neither widens the
    // sheet nor gets it refused.
    if (text.isEmpty())
        return;
    CheckCellLength(FLimits, text.size());
    if (row >= FLimits.MaxRows)
        ThrowSheetError(Tr(TCaption::SHEET_ERR_ROWS).arg(FLimits.MaxRows));
    if (column >= FLimits.MaxColumns)
        ThrowSheetError(Tr(TCaption::SHEET_ERR_COLS).arg(FLimits.MaxColumns));
    // The casts to int lose nothing, because row and column were compared with the limits as
    // 64-bit numbers first.
    const int rows = std::max<int>(FData.RowCount, int(row) + 1);
    const int columns = std::max<int>(FData.ColumnCount, int(column) + 1);
    // The whole rectangle counts, not the filled cells. With the default limits, text in row
    // 199,999 and in column 15 makes 200,000 × 16 = 3,200,000 and is refused, even if those are
    // the only two cells. FData is still untouched at this point.
    if (qint64(rows) * columns > FLimits.MaxCells)
        ThrowSheetError(Tr(TCaption::SHEET_ERR_CELLS).arg(FLimits.MaxCells));
    FData.RowCount = rows;
    FData.ColumnCount = columns;
    if (FData.Rows.size() < rows)
        FData.Rows.resize(rows);
    QStringList &r = FData.Rows[row];
    // Each row grows only to its own last filled cell, so rows differ in length and readers of the
    // data must go by the row's size, not ColumnCount.
    if (r.size() <= column)
        r.resize(column + 1);
    r[column] = std::move(text);
}

TSheetData TSheetBuilder::Take()
{
    // Moves the rows out, so call it once, after the last SetCell.
    return std::move(FData);
}

struct TZipArchive::Impl
{
    zip_t *archive = nullptr;
};

// Keeps a reference to the limits, which must outlive the archive.
TZipArchive::TZipArchive(const QString &fileName, const TSheetLimits &limits)
    : d(std::make_unique<Impl>()), FLimits(limits)
{
    int error = 0;
    d->archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!d->archive)
        ThrowBroken();
}

TZipArchive::~TZipArchive()
{
    // Closes the archive without writing anything back.
    if (d->archive)
        zip_discard(d->archive);
}

bool TZipArchive::Contains(const QString &name) const
{
    return zip_name_locate(d->archive, name.toUtf8().constData(), 0) >= 0;
}

QByteArray TZipArchive::Read(const QString &name, bool optional)
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        if (optional)
            return {};
        ThrowBroken();
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d->archive, zip_uint64_t(index), 0, &st) != 0)
        ThrowBroken();
    // -1 stands for an unknown packed size and switches the ratio check off; the two size limits
    // still hold.
    const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : -1;
    zip_file_t *file = zip_fopen_index(d->archive, zip_uint64_t(index), 0);
    if (!file)
        ThrowBroken();
    QByteArray bytes;
    char buffer[64 * 1024];
    const qint64 mb = FLimits.MaxFileBytes >> 20;
    try {
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0)
                ThrowBroken();
            if (n == 0)
                break;
            // Refused as the bytes come, so that a bomb never unpacks further than the limit.
            if (bytes.size() + n > FLimits.MaxFileBytes || FUnpacked + n > FLimits.MaxUnpackedBytes)
                ThrowSheetError(Tr(TCaption::SHEET_ERR_TOO_BIG).arg(mb));
            bytes.append(buffer, qsizetype(n));
            // Adds up over all calls on this archive, so a member read twice counts twice towards
            // MaxUnpackedBytes.
            FUnpacked += n;
            // Small members may compress well without being suspect, so the ratio matters only
            // past 1 MB. At the default 200, a member packed into 10,000 bytes may reach 2,000,000
            // bytes. The floor of 1 keeps the product above zero for a stated packed size of 0.
            if (bytes.size() > (1 << 20) && packed >= 0 && bytes.size() > std::max<qint64>(packed, 1) * FLimits.MaxRatio)
                ThrowSheetError(Tr(TCaption::SHEET_ERR_RATIO).arg(FLimits.MaxRatio));
        }
    } catch (...) {
        // The handle comes from a C library and has no destructor, so it is closed here before the
        // same exception goes on.
        zip_fclose(file);
        throw;
    }
    zip_fclose(file);
    return bytes;
}

// Defined here, where TSheetReader is complete; the public header only declares it, and deleting
// FReader needs the full type.
TSpreadsheet::TSpreadsheet() = default;
TSpreadsheet::~TSpreadsheet() = default;

void TSpreadsheet::Close()
{
    // The error text, the limits and the chosen separator are kept: Open calls this after setting
    // its message, and the separator applies to the next file too.
    FReader.reset();
    FFormat = TSpreadsheetFormat::None;
    FSheetNames.clear();
    FSheets.clear();
    FFileName.clear();
}

void TSpreadsheet::SetCsvSeparator(QChar separator)
{
    FCsvSeparator = separator;
    if (FReader && FFormat == TSpreadsheetFormat::Csv) {
        FReader->SetSeparator(separator);
        // Drops the cells split with the old separator; the next Sheet call reads them again.
        // Pointers that Sheet gave out before are invalid from here on.
        for (auto &sheet : FSheets)
            sheet.reset();
    }
}

QChar TSpreadsheet::CsvSeparator() const
{
    if (FReader && FFormat == TSpreadsheetFormat::Csv)
        return FReader->Separator();
    return FCsvSeparator;
}

bool TSpreadsheet::Open(const QString &fileName)
{
    Close();
    FError.clear();
    TSpreadsheetFormat format = SpreadsheetFormatOf(fileName);
    if (format == TSpreadsheetFormat::None) {
        FError = Tr(TCaption::MESSAGE_NOT_IMPORT_SUPPORT);
        return false;
    }
    // A file renamed, or saved with another extension than its kind, is read as what it is.
    const TSpreadsheetFormat contents = SpreadsheetFormatOfContents(fileName);
    // When the contents say nothing, the extension's format stands and its reader gives the reason
    // for refusing.
    if (contents != TSpreadsheetFormat::None)
        format = contents;
    switch (format) {
    case TSpreadsheetFormat::Xlsx:
        FReader = MakeXlsxReader(FLimits);
        break;
    case TSpreadsheetFormat::Ods:
        FReader = MakeOdsReader(FLimits);
        break;
    case TSpreadsheetFormat::Xls:
        FReader = MakeXlsReader(FLimits);
        break;
    case TSpreadsheetFormat::Csv:
        FReader = MakeCsvReader(FLimits);
        FReader->SetSeparator(FCsvSeparator);
        break;
    case TSpreadsheetFormat::None:
        FError = Tr(TCaption::MESSAGE_NOT_IMPORT_SUPPORT);
        return false;
    }
    try {
        // Also catches a folder or a missing file; thrown so that the handler below adds the file
        // name.
        if (!QFileInfo(fileName).isFile())
            ThrowSheetError(Tr(TCaption::SHEET_ERR_OPEN));
        FSheetNames = FReader->Open(fileName);
        if (FSheetNames.isEmpty())
            ThrowSheetError(Tr(TCaption::SHEET_ERR_NO_SHEETS));
    } catch (const TSheetError &e) {
        FError = Tr(TCaption::MSG_SHEET_NOT_READ).arg(QFileInfo(fileName).fileName(), e.Reason);
        Close();
        return false;
    } catch (const std::bad_alloc &) {
        FError = Tr(TCaption::MSG_SHEET_NOT_READ)
                     .arg(QFileInfo(fileName).fileName(), Tr(TCaption::SHEET_ERR_TOO_BIG).arg(FLimits.MaxFileBytes >> 20));
        Close();
        return false;
    }
    // Set only after the reader accepted the file, so a failed Open leaves the object closed.
    FFormat = format;
    FFileName = fileName;
    // One empty slot per sheet, filled by Sheet on demand.
    FSheets.resize(FSheetNames.size());
    return true;
}

// The pointer stays valid until Close, another Open or a change of separator. Test the pointer
// rather than the error text: an index out of range sets no message, and a success does not clear
// an old one.
const TSheetData *TSpreadsheet::Sheet(int index)
{
    if (!FReader || index < 0 || index >= FSheets.size())
        return nullptr;
    if (!FSheets[index]) {
        try {
            // If this throws, the slot stays empty, so the next call tries the sheet again.
            FSheets[index] = FReader->ReadSheet(index);
        } catch (const TSheetError &e) {
            FError = Tr(TCaption::MSG_SHEET_NOT_READ).arg(QFileInfo(FFileName).fileName(), e.Reason);
            return nullptr;
        } catch (const std::bad_alloc &) {
            FError = Tr(TCaption::MSG_SHEET_NOT_READ)
                         .arg(QFileInfo(FFileName).fileName(), Tr(TCaption::SHEET_ERR_TOO_BIG).arg(FLimits.MaxFileBytes >> 20));
            return nullptr;
        }
    }
    return &*FSheets[index];
}

} // namespace vellumo
