// SPDX-License-Identifier: GPL-3.0-or-later
#include "biff.h"

#include <algorithm>
#include <cstring>

namespace vellumo::biff {

namespace {

// Turns a workbook stream held in memory into a sheet list and cell values, without copying the
// record bodies. Open must run first: it reads the globals and fills the tables of sheets, shared
// strings, XFs and format codes, which ReadSheet then uses to resolve the indexes found in cell
// records. Both walk the stream with NextRecord, which joins a record with its CONTINUE records,
// and read the fields through a Reader that crosses those joins. A read past the end gives zeros
// and sets a lasting flag, so a group of fields can be read first and checked once. Both count BOF
// and EOF records to tell nested parts from their own.
enum : std::uint16_t
{
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// More XF and FORMAT records than any writer makes; the file format itself allows 4,050 XFs.
constexpr std::size_t kMaxXfs = 65'536;
constexpr std::size_t kMaxFormats = 65'536;
// Stray CONTINUE records after one record: more than the longest string could need.
constexpr std::size_t kMaxContinues = 1'000'000;

// Surrogates are not checked here: Characters pairs or replaces them before it calls this, and
// Decode passes single bytes. For example, U+20AC takes the three-byte branch and becomes E2 82
// AC.
void appendUtf8(std::string &out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Bit 1 chooses between a signed 30-bit integer and the top 30 bits of a double whose other bits
// are zero; bit 0 then divides by 100. For example, 0xC0E7 has both bits set: shifted right by two
// it is 12345, so the result is 123.45. 0x3FF00000 has neither and is the upper half of the double
// 1.0.
double rkValue(std::uint32_t rk)
{
    double v = 0;
    if (rk & 0x02) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

} // namespace

// The parts point into the workbook's stream and own nothing. NextRecord clears and refills them,
// so a Reader made for a record must not be used after the next call with the same Record.
struct Workbook::Record
{
    std::uint16_t Type = 0;
    // The record's body, then the bodies of the CONTINUE records that follow it.
    std::vector<std::pair<const unsigned char *, std::size_t>> Parts;
};

// Reads a record's bytes across its CONTINUE parts. Reading past the end sets Failed and gives zeros.
class Workbook::Reader
{
public:
    explicit Reader(const Record &record) : FParts(record.Parts) {}

    bool Failed() const { return FFailed; }
    // Counts what is left in the current part and in all later ones, including the option bytes
    // that start continued string parts. It is therefore an upper bound on the characters still to
    // come.
    std::size_t Remaining() const
    {
        std::size_t n = 0;
        for (std::size_t p = FPart; p < FParts.size(); ++p)
            n += FParts[p].second - (p == FPart ? FAt : 0);
        return n;
    }
    // Settling first lets a value of several bytes straddle two parts, as the wider reads are all
    // built from this one.
    std::uint8_t U8()
    {
        if (!Settle()) {
            FFailed = true;
            return 0;
        }
        return FParts[FPart].first[FAt++];
    }
    std::uint16_t U16()
    {
        // The low byte is read in a statement of its own because the order in which operands of |
        // are evaluated is not fixed.
        const std::uint16_t lo = U8();
        return std::uint16_t(lo | (std::uint16_t(U8()) << 8));
    }
    std::uint32_t U32()
    {
        const std::uint32_t lo = U16();
        return lo | (std::uint32_t(U16()) << 16);
    }
    double F64()
    {
        std::uint64_t bits = U32();
        bits |= std::uint64_t(U32()) << 32;
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void Skip(std::size_t n)
    {
        while (n > 0) {
            if (!Settle()) {
                FFailed = true;
                return;
            }
            const std::size_t take = std::min(n, FParts[FPart].second - FAt);
            FAt += take;
            n -= take;
        }
    }
    std::string Bytes(std::size_t n)
    {
        std::string out;
        // Checked before the reserve, so that a length taken from the file cannot cause an
        // allocation larger than the record.
        if (n > Remaining()) {
            FFailed = true;
            return out;
        }
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(char(U8()));
        return out;
    }
    // `count` characters of a BIFF8 string as UTF-8. A string continued in the next part starts that
    // part with a new option byte that says whether its characters take one byte or two.
    std::string Characters(std::size_t count, bool wide)
    {
        std::string out;
        // Each character takes at least one byte of the record.
        if (count > Remaining()) {
            FFailed = true;
            return out;
        }
        out.reserve(count);
        std::uint32_t high = 0; // the first half of a surrogate pair
        for (std::size_t i = 0; i < count && !FFailed; ++i) {
            // The move to the next part is made here and not left to Settle, which would hand out
            // the option byte as if it were text. The new width holds until the next part begins,
            // so one string can mix one-byte and two-byte stretches.
            if (FPart < FParts.size() && FAt >= FParts[FPart].second && FPart + 1 < FParts.size()) {
                ++FPart;
                FAt = 0;
                wide = (U8() & 0x01) != 0;
            }
            const std::uint32_t c = wide ? U16() : U8();
            if (c >= 0xD800 && c < 0xDC00) {
                // A first half still waiting when another arrives has no partner, so it becomes
                // U+FFFD and the new one waits instead.
                if (high)
                    appendUtf8(out, 0xFFFD);
                high = c;
                continue;
            }
            if (c >= 0xDC00 && c < 0xE000) {
                // For example, D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
                // second half with nothing waiting becomes U+FFFD.
                appendUtf8(out, high ? 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00) : 0xFFFD);
                high = 0;
                continue;
            }
            if (high)
                appendUtf8(out, 0xFFFD);
            high = 0;
            appendUtf8(out, c);
        }
        if (high)
            appendUtf8(out, 0xFFFD);
        return out;
    }

private:
    // Moves past finished parts; false at the end of the record.
    bool Settle()
    {
        // A loop, since a CONTINUE record may have an empty body and several finished parts can
        // follow one another.
        while (FPart < FParts.size() && FAt >= FParts[FPart].second) {
            ++FPart;
            FAt = 0;
        }
        return FPart < FParts.size();
    }

    const std::vector<std::pair<const unsigned char *, std::size_t>> &FParts;
    std::size_t FPart = 0;
    std::size_t FAt = 0;
    // Never reset: once a read has failed, the Reader stays failed.
    bool FFailed = false;
};

// The stream is kept as a pointer, so the caller must keep the bytes alive and unchanged while the
// workbook is in use.
Workbook::Workbook(const unsigned char *stream, std::size_t size, Decoder decode, std::size_t maxSheets,
                   std::size_t maxStrings, std::size_t maxText)
    : FData(stream), FSize(size), FDecode(std::move(decode)), FMaxSheets(maxSheets), FMaxStrings(maxStrings),
      FMaxText(maxText)
{
}

// A record is a two-byte type, a two-byte length and the body, low bytes first. For example, 42 00
// 02 00 E4 04 is a CODEPAGE record holding 1252, and `at` moves on by 6. When the header or body
// does not fit, the result is false and `at` stays put. Sizes are compared by subtracting from
// what is left, so the sums cannot overflow.
bool Workbook::NextRecord(std::size_t &at, Record &record) const
{
    record.Parts.clear();
    if (at > FSize || FSize - at < 4)
        return false;
    record.Type = std::uint16_t(FData[at] | (FData[at + 1] << 8));
    std::size_t length = std::size_t(FData[at + 2] | (FData[at + 3] << 8));
    if (FSize - at - 4 < length)
        return false;
    record.Parts.emplace_back(FData + at + 4, length);
    at += 4 + length;
    while (FSize - at >= 4 && (FData[at] | (FData[at + 1] << 8)) == kContinue) {
        length = std::size_t(FData[at + 2] | (FData[at + 3] << 8));
        // A CONTINUE that runs past the end of the stream is not consumed: the record before it is
        // still returned, and the next call fails at this place.
        if (FSize - at - 4 < length || record.Parts.size() >= kMaxContinues)
            break;
        record.Parts.emplace_back(FData + at + 4, length);
        at += 4 + length;
    }
    return true;
}

// An empty result for non-empty input counts as a failed conversion; each byte then becomes the
// character of the same number, so the text is not lost. The code page is the one known so far,
// 1252 until a CODEPAGE record is read.
std::string Workbook::Decode(const std::string &bytes) const
{
    std::string out;
    if (FDecode)
        out = FDecode(bytes.data(), bytes.size(), FCodePage);
    if (out.empty() && !bytes.empty()) {
        for (unsigned char c : bytes)
            appendUtf8(out, c);
    }
    return out;
}

// A BIFF8 string has its count, flags and the optional sizes of formatting runs and extension
// first, then the characters, then the runs and extension themselves. Those last two must be
// skipped although they are not used, because in the shared string table the next string starts
// right after them. Before BIFF8 there is just a count and code page bytes. Callers must check
// Failed before they use the text.
std::string Workbook::ReadString(Reader &r, bool longLength, bool biff8) const
{
    const std::size_t count = longLength ? r.U16() : r.U8();
    if (!biff8)
        return Decode(r.Bytes(count));
    const std::uint8_t flags = r.U8();
    const std::size_t runs = (flags & 0x08) ? r.U16() : 0;
    const std::size_t ext = (flags & 0x04) ? r.U32() : 0;
    std::string text = r.Characters(count, (flags & 0x01) != 0);
    r.Skip(runs * 4);
    if (ext > r.Remaining())
        r.Skip(r.Remaining()); // a broken extension ends the record, not the text before it
    else
        r.Skip(ext);
    if (text.size() > FMaxText)
        text.resize(FMaxText);
    return text;
}

// False makes Open report the workbook as broken; that happens when the counts cannot be read or
// the table exceeds the limit. After a cut, cells that refer to missing strings are dropped by the
// index check in ReadSheet.
bool Workbook::ReadSst(Reader &r)
{
    r.U32(); // references in the workbook
    const std::uint32_t unique = r.U32();
    if (r.Failed() || unique > FMaxStrings)
        return false;
    // Every string takes at least three bytes; the count alone reserves nothing beyond that.
    FStrings.reserve(std::min<std::size_t>(unique, r.Remaining() / 3));
    for (std::uint32_t i = 0; i < unique; ++i) {
        std::string s = ReadString(r, true, true);
        if (r.Failed())
            break; // a table cut short keeps the strings before the cut
        FStrings.push_back(std::move(s));
    }
    return true;
}

// Meant to be called once, since the tables are appended to and not cleared.
Status Workbook::Open()
{
    std::size_t at = 0;
    Record record;
    if (!NextRecord(at, record) || record.Type != kBof)
        return Status::Broken;
    {
        Reader r(record);
        const std::uint16_t version = r.U16();
        const std::uint16_t kind = r.U16();
        if (r.Failed() || kind != 0x0005)
            return Status::Broken;
        if (version == 0x0600)
            FBiff8 = true;
        else if (version == 0x0500 || version == 0x0400 || version == 0)
            FBiff8 = false; // Excel 5.0 and 95; some writers leave the version at 0
        else
            return Status::Broken;
    }
    // The first BOF has been consumed already, so the loop ends at its matching EOF. Formats, XFs,
    // sheets and strings count at depth 1 alone, which keeps those of a nested part out of the
    // tables.
    int depth = 1;
    while (depth > 0) {
        if (!NextRecord(at, record))
            return FSheets.empty() ? Status::Broken : Status::Ok; // a globals part cut short
        Reader r(record);
        switch (record.Type) {
        case kBof:
            ++depth;
            break;
        case kEof:
            --depth;
            break;
        case kFilePass:
            return Status::Encrypted;
        case kCodePage:
            FCodePage = r.U16();
            break;
        case kDateMode:
            FDate1904 = r.U16() == 1;
            break;
        case kFormat: {
            if (depth != 1 || FFormats.size() >= kMaxFormats)
                break;
            const std::uint16_t id = r.U16();
            std::string code = FBiff8 ? ReadString(r, true, true) : ReadString(r, false, false);
            if (!r.Failed())
                FFormats[id] = std::move(code); // the last definition holds
            break;
        }
        case kXf:
            if (depth == 1 && FXfFormats.size() < kMaxXfs) {
                r.U16(); // font
                const std::uint16_t format = r.U16();
                // An unreadable XF still takes a place, because cells refer to XFs by position and
                // a gap would shift all later ones.
                FXfFormats.push_back(r.Failed() ? 0 : format);
            }
            break;
        case kBoundSheet: {
            if (depth != 1)
                break;
            // Counted from the start of the stream. It is not checked here: ReadSheet passes it to
            // NextRecord, which refuses a position beyond the end.
            const std::uint32_t offset = r.U32();
            r.U8(); // visibility: hidden sheets hold data too
            const std::uint8_t type = r.U8();
            std::string name = FBiff8 ? ReadString(r, false, true) : ReadString(r, false, false);
            if (r.Failed())
                return Status::Broken;
            // Skipped sheets get no entry, so the index given to ReadSheet counts cell sheets and
            // not all BOUNDSHEET records.
            if (type != 0)
                break; // chart, macro and module sheets hold no cells
            if (FSheets.size() >= FMaxSheets)
                return Status::TooManySheets;
            FSheets.push_back({std::move(name), offset});
            break;
        }
        case kSst:
            if (depth == 1 && FBiff8 && FStrings.empty() && !ReadSst(r))
                return Status::Broken;
            break;
        default:
            break;
        }
    }
    return Status::Ok;
}

// An XF outside the table falls back to format 0. The code has to be cleared when none is defined,
// since the same Cell is reused and would keep the previous cell's.
void Workbook::FillFormat(Cell &cell, unsigned xf) const
{
    cell.FormatId = xf < FXfFormats.size() ? FXfFormats[xf] : 0;
    const auto code = FFormats.find(std::uint16_t(cell.FormatId));
    if (code == FFormats.end())
        cell.FormatCode.clear();
    else
        cell.FormatCode = code->second;
}

// Broken means a bad index or no BOF at the sheet's offset; a cut stream and a stop asked for by
// `emit` both give Ok, so a caller that stops must remember it did.
Status Workbook::ReadSheet(std::size_t index, const std::function<bool(const Cell &)> &emit)
{
    if (index >= FSheets.size())
        return Status::Broken;
    std::size_t at = FSheets[index].Offset;
    Record record;
    if (!NextRecord(at, record) || record.Type != kBof)
        return Status::Broken;
    int depth = 1;
    // A formula whose text result is in the STRING record that follows it.
    bool pendingString = false;
    Cell pending;
    // One object serves all cells, so `emit` must copy what it wants to keep. Fields that do not
    // belong to the current kind may hold values from earlier cells.
    Cell cell;
    auto number = [&](std::uint32_t row, std::uint32_t column, unsigned xf, double value) {
        cell.kind = Cell::NumberValue;
        cell.Row = row;
        cell.Column = column;
        cell.Value = value;
        cell.Text.clear();
        FillFormat(cell, xf);
        return emit(cell);
    };
    auto text = [&](std::uint32_t row, std::uint32_t column, std::string value) {
        // True here means carry on: an empty text is left out but must not end the sheet.
        if (value.empty())
            return true;
        cell.kind = Cell::TextValue;
        cell.Row = row;
        cell.Column = column;
        cell.Text = std::move(value);
        return emit(cell);
    };
    auto code = [&](std::uint32_t row, std::uint32_t column, bool error, int value) {
        cell.kind = error ? Cell::ErrorValue : Cell::BooleanValue;
        cell.Row = row;
        cell.Column = column;
        cell.Code = value;
        cell.Text.clear();
        return emit(cell);
    };
    while (depth > 0) {
        if (!NextRecord(at, record))
            return Status::Ok; // a sheet cut short keeps the cells before the cut
        if (record.Type == kBof) {
            ++depth; // a chart's own part inside the sheet
            continue;
        }
        if (record.Type == kEof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        Reader r(record);
        bool go = true;
        switch (record.Type) {
        case kNumber: {
            // Declarators in one statement are initialised from left to right, so the fields are
            // read in file order.
            const std::uint16_t row = r.U16(), column = r.U16(), xf = r.U16();
            const double v = r.F64();
            if (!r.Failed())
                go = number(row, column, xf, v);
            break;
        }
        case kRk: {
            const std::uint16_t row = r.U16(), column = r.U16(), xf = r.U16();
            const std::uint32_t rk = r.U32();
            if (!r.Failed())
                go = number(row, column, xf, rkValue(rk));
            break;
        }
        case kMulRk: {
            const std::uint16_t row = r.U16();
            std::uint32_t column = r.U16();
            // Pairs of XF and value, then the last column.
            while (go && r.Remaining() >= 6 + 2) {
                const std::uint16_t xf = r.U16();
                const std::uint32_t rk = r.U32();
                go = number(row, column++, xf, rkValue(rk));
            }
            break;
        }
        case kLabelSst: {
            const std::uint16_t row = r.U16(), column = r.U16();
            r.U16();
            const std::uint32_t i = r.U32();
            if (!r.Failed() && i < FStrings.size())
                go = text(row, column, FStrings[i]);
            break;
        }
        case kLabel:
        case kRString: {
            const std::uint16_t row = r.U16(), column = r.U16();
            r.U16();
            std::string s = ReadString(r, true, FBiff8);
            if (!r.Failed())
                go = text(row, column, std::move(s));
            break;
        }
        case kBoolErr: {
            const std::uint16_t row = r.U16(), column = r.U16();
            r.U16();
            const std::uint8_t value = r.U8();
            const std::uint8_t isError = r.U8();
            if (!r.Failed())
                go = code(row, column, isError != 0, value);
            break;
        }
        case kFormula: {
            // Keeps a text formula that never got its STRING record from claiming the one of a
            // later formula.
            pendingString = false;
            const std::uint16_t row = r.U16(), column = r.U16(), xf = r.U16();
            unsigned char result[8];
            for (unsigned char &b : result)
                b = r.U8();
            if (r.Failed())
                break;
            // Both top bytes at FF would make the double a NaN, so this pattern is free to mark a
            // result that is not a number. Byte 0 then gives the kind and byte 2 the value: 01 00
            // 01 00 00 00 FF FF is a Boolean true.
            if (result[6] == 0xFF && result[7] == 0xFF) {
                switch (result[0]) {
                case 0: // text, in the STRING record next
                    pendingString = true;
                    pending.Row = row;
                    pending.Column = column;
                    break;
                case 1:
                    go = code(row, column, false, result[2] ? 1 : 0);
                    break;
                case 2:
                    go = code(row, column, true, result[2]);
                    break;
                default: // an empty text
                    break;
                }
            } else {
                double v = 0;
                std::memcpy(&v, result, sizeof v);
                go = number(row, column, xf, v);
            }
            break;
        }
        case kString: {
            // The text goes to the cell remembered from the formula. Other records may stand
            // between the two, as they leave the flag set; a STRING with no formula waiting is
            // ignored.
            if (!pendingString)
                break;
            pendingString = false;
            std::string s = ReadString(r, true, FBiff8);
            if (!r.Failed())
                go = text(pending.Row, pending.Column, std::move(s));
            break;
        }
        default:
            break;
        }
        if (!go)
            return Status::Ok;
    }
    return Status::Ok;
}

} // namespace vellumo::biff
