// SPDX-License-Identifier: GPL-3.0-or-later
// The contact database with 10,000 records: `vellumo-cli import` of an .xlsx, .ods, .xls and .csv sheet of
// 10,000 rows and 11 columns (time and the tool's peak memory, the .xls reader process included), loading
// and saving the database, and one search keystroke over it.
#include "database/vldatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <sys/resource.h>
#include <zip.h>

using namespace vellumo;

namespace {

// Row numbers are written to the .xls sheet as 16-bit values, so this must stay within 65,536.
// BM_LoadDatabase also expects exactly this many records back.
constexpr int kRows = 10'000;
// Must not exceed the eleven entries of the kinds table in cellText, which is indexed without a
// check.
constexpr int kColumns = 11;

// Makes each cell unique by appending the row, counted from 0: row 7, column 0 gives "ООО Компания
// 7". The writers insert these texts without quoting or escaping, so a kind must not contain a
// semicolon, a quote, a line break, "<" or "&".
QString cellText(int row, int column)
{
    static const char *const kinds[] = {"ООО Компания", "Слоган", "Описание", "Адрес", "site", "Иванов Иван",
                                        "Должность", "+7 495", "+7 916", "mail", "Инфо"};
    return QString::fromUtf8(kinds[column]) + u' ' + QString::number(row);
}

QByteArray csvBytes()
{
    QByteArray out;
    // There is no header line: the first line is already record 0.
    for (int r = 0; r < kRows; ++r) {
        QStringList cells;
        for (int c = 0; c < kColumns; ++c)
            cells.append(cellText(r, c));
        out += cells.join(u';').toUtf8() + "\r\n";
    }
    return out;
}

bool addMember(zip_t *z, const char *name, const QByteArray &bytes)
{
    // libzip reads a buffer source only at zip_close, when the temporary QByteArrays passed by the
    // callers are gone. The bytes therefore go into a malloc block, and the last argument, 1,
    // hands it to libzip to free.
    auto *copy = static_cast<char *>(malloc(size_t(bytes.size())));
    memcpy(copy, bytes.constData(), size_t(bytes.size()));
    zip_source_t *source = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
    return source && zip_file_add(z, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
}

bool writeXlsx(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    QByteArray sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                       "spreadsheetml/2006/main\"><sheetData>";
    for (int r = 0; r < kRows; ++r) {
        // Sheet rows count from 1, so record 0 becomes row 1. The cells carry no reference of
        // their own, and their order alone gives the column.
        sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < kColumns; ++c)
            sheet += "<c t=\"inlineStr\"><is><t>" + cellText(r, c).toUtf8() + "</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // The three parts form a chain: the sheet's r:id "rId1" selects the relationship with the same
    // Id, whose Target, relative to xl/, is the member added last. Renaming one link means
    // changing its partner too.
    const bool ok =
        addMember(z, "xl/workbook.xml",
                  "<?xml version=\"1.0\"?><workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                  "2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>") &&
        addMember(z, "xl/_rels/workbook.xml.rels",
                  "<?xml version=\"1.0\"?><Relationships><Relationship Id=\"rId1\" Type=\"http://schemas."
                  "openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet1.xml\"/></Relationships>") &&
        addMember(z, "xl/worksheets/sheet1.xml", sheet);
    // The archive is written here, so success is known only now. zip_close stands first so that it
    // runs even when a member could not be added.
    return zip_close(z) == 0 && ok;
}

bool writeOds(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    QByteArray content = "<?xml version=\"1.0\"?><office:document-content "
                         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                         "<table:table table:name=\"S\">";
    for (int r = 0; r < kRows; ++r) {
        content += "<table:table-row>";
        for (int c = 0; c < kColumns; ++c)
            content += "<table:table-cell office:value-type=\"string\"><text:p>" + cellText(r, c).toUtf8() +
                       "</text:p></table:table-cell>";
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    // The left-to-right && adds mimetype first, the place the OpenDocument package format gives
    // it.
    const bool ok = addMember(z, "mimetype", "application/vnd.oasis.opendocument.spreadsheet") &&
                    addMember(z, "content.xml", content);
    return zip_close(z) == 0 && ok;
}

// Low byte first: 0x0809 becomes the bytes 09 08. Bits above the sixteenth are dropped.
QByteArray u16(int v)
{
    return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff);
}

// Puts a four-byte header, type and body length, before the body. An empty body thus gives a
// record of four bytes, and the length has to fit 16 bits.
QByteArray record(int type, const QByteArray &body)
{
    return u16(type) + u16(int(body.size())) + body;
}

// An Excel 97-2003 workbook: one sheet of LABEL cells in a compound file, written with libgsf.
bool writeXls(const QString &path)
{
    QByteArray sheet = record(0x0809, u16(0x0600) + u16(0x0010) + QByteArray(12, '\0'));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QString text = cellText(r, c);
            QByteArray chars;
            for (QChar ch : text)
                chars += u16(ch.unicode());
            // The length counts UTF-16 units, not bytes, and so agrees with the loop above, which
            // emits two bytes for each unit.
            sheet += record(0x0204, u16(r) + u16(c) + u16(15) + u16(int(text.size())) + char(1) + chars);
        }
    }
    sheet += record(0x000A, {});
    QByteArray globals = record(0x0809, u16(0x0600) + u16(0x0005) + QByteArray(12, '\0'));
    // Header, offset, flags, then name length, name option and the one-letter name: 13 bytes in
    // all. A longer sheet name changes this sum, and with it the offset below.
    const int boundSheetSize = 4 + 4 + 2 + 3;
    const int eofSize = 4;
    // The sheet's position has to be stored in a record that itself lies before the sheet, so it
    // is computed in advance: 20 bytes of globals so far + 13 + 4 = 37, stored low byte first as
    // 25 00 00 00 in hexadecimal.
    const int sheetAt = int(globals.size()) + boundSheetSize + eofSize;
    QByteArray offset;
    for (int i = 0; i < 4; ++i)
        offset += char((sheetAt >> (8 * i)) & 0xff);
    globals += record(0x0085, offset + u16(0) + QByteArray(1, char(1)) + QByteArray(1, char(0)) + 'S');
    globals += record(0x000A, {});
    const QByteArray stream = globals + sheet;
    gsf_init();
    GsfOutput *file = gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr);
    if (!file)
        return false;
    GsfOutfile *ole = gsf_outfile_msole_new(file);
    // The compound file keeps its own reference to the output, so ours is dropped at once, also
    // when creating it failed.
    g_object_unref(file);
    if (!ole)
        return false;
    GsfOutput *book = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const bool ok = book && gsf_output_write(book, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    // The child stream has to be closed before its container, which writes the directory of the
    // compound file when it is closed.
    if (book) {
        gsf_output_close(book);
        g_object_unref(book);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    return ok;
}

// Writes all input once for the whole run. The paths are initialised from dir, so dir must stay
// declared before them.
struct Setup
{
    QTemporaryDir dir;
    QString xlsx = dir.filePath(QStringLiteral("contacts.xlsx"));
    QString csv = dir.filePath(QStringLiteral("contacts.csv"));
    QString ods = dir.filePath(QStringLiteral("contacts.ods"));
    QString xls = dir.filePath(QStringLiteral("contacts.xls"));
    QString folder = dir.path() + u'/';
    bool ok = false;

    Setup()
    {
        QFile f(csv);
        // Stops at the first sheet that fails, leaving ok false.
        ok = writeXlsx(xlsx) && writeOds(ods) && writeXls(xls) && f.open(QIODevice::WriteOnly) &&
             f.write(csvBytes()) > 0;
        f.close();
        // A database of 10,000 records with nine values each (eleven would not fit the file's limits).
        TVLDataBase db(folder);
        db.LoadNewDB();
        for (int r = 0; r < kRows; ++r) {
            TBDRecord rec;
            for (int c = 0; c < 9; ++c)
                rec.Values[size_t(c)] = cellText(r, c);
            // The call stands before "&& ok" so that a record is still added after an earlier
            // failure, while ok remembers that failure.
            ok = db.AddNewRec(rec) && ok;
        }
        ok = db.SaveDB() && ok;
    }
};

// Built on the first call. The benchmarks call it ahead of their timing loops, so writing the
// files is not measured.
Setup &setup()
{
    static Setup s;
    return s;
}

void runImport(benchmark::State &state, const QString &file)
{
    if (!setup().ok) {
        state.SkipWithError("could not write the sheets");
        return;
    }
    for (auto _ : state) {
        // A fresh folder for each run, so an import never meets the database of the previous one.
        QTemporaryDir out;
        QProcess cli;
        // Nine of the eleven columns: a record of all eleven would not let 10,000 fit into the file.
        cli.start(QStringLiteral(VELLUMO_CLI),
                  {QStringLiteral("import"), file, QStringLiteral("--map"),
                   QStringLiteral("1=Company,2=Slogan,3=Desc,4=Adres,5=Site,6=Person,7=Job,8=Phone1,9=Phone2"),
                   QStringLiteral("--db"), out.filePath(QStringLiteral("All.bcdb"))});
        if (!cli.waitForFinished(120000) || cli.exitCode() != 0) {
            state.SkipWithError("import failed");
            return;
        }
    }
    // For waited-for children ru_maxrss is the size of the largest process, not a sum, and it
    // includes descendants those children waited for. Linux gives it in KiB: 102,400 becomes 100.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_CliImportXlsx(benchmark::State &state)
{
    runImport(state, setup().xlsx);
}
BENCHMARK(BM_CliImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CliImportOds(benchmark::State &state)
{
    runImport(state, setup().ods);
}
BENCHMARK(BM_CliImportOds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CliImportXls(benchmark::State &state)
{
    runImport(state, setup().xls);
}
BENCHMARK(BM_CliImportXls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CliImportCsv(benchmark::State &state)
{
    runImport(state, setup().csv);
}
BENCHMARK(BM_CliImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadDatabase(benchmark::State &state)
{
    TVLDataBase db(setup().folder);
    // One object is loaded again and again, so the count also shows that a load replaces the
    // records: appending would give 20,000 on the second pass.
    for (auto _ : state) {
        if (!db.LoadNewDB() || db.Count() != kRows)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

void BM_SaveDatabase(benchmark::State &state)
{
    TVLDataBase db(setup().folder);
    // Loading stays outside the loop, so only the save is timed.
    db.LoadNewDB();
    for (auto _ : state) {
        if (!db.SaveDB())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State &state)
{
    TVLDataBase db(setup().folder);
    db.LoadNewDB();
    // The upper-case form of the person column's text in record 99, which is stored as "Иванов
    // Иван 99".
    const QString text = QStringLiteral("ИВАНОВ ИВАН 99");
    for (auto _ : state)
        benchmark::DoNotOptimize(db.ReloadMem(text).size());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

// No QCoreApplication is created. The imports manage without an event loop because runImport
// blocks in waitForFinished.
BENCHMARK_MAIN();
