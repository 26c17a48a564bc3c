// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbookfile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>

#include <cstdint>
#include <cstring>

namespace vellumo::biff {

namespace {

// Gets the workbook stream out of a whole .xls file held in memory and turns code-page text into
// UTF-8. WorkbookStream leaves a bare stream as it is; otherwise it opens the buffer as a compound
// file, looks through its top-level entries and swaps the chosen stream into the caller's buffer.
// DecodeCodePage works apart from that: it maps the number to a charset name for g_convert.
std::string codePageName(int codePage)
{
    switch (codePage) {
    case 367:
        return "ASCII";
    case 1200:
        return "UTF-16LE";
    case 10000:
    case 32768:
        return "MACINTOSH";
    case 10007:
        return "MAC-CYRILLIC";
    case 32769:
        return "CP1252";
    // 1251 becomes "CP1251"; a name the converter does not know makes g_convert fail, and the text
    // comes out empty.
    default:
        return "CP" + std::to_string(codePage);
    }
}

bool sameName(const char *a, const char *b)
{
    return a && b && g_ascii_strcasecmp(a, b) == 0;
}

} // namespace

std::string DecodeCodePage(const char *bytes, std::size_t length, int codePage)
{
    if (length == 0 || codePage <= 0 || codePage > 65535)
        return {};
    gsize written = 0;
    gchar *text = g_convert(bytes, gssize(length), "UTF-8", codePageName(codePage).c_str(), nullptr, &written, nullptr);
    if (!text)
        return {};
    std::string out(text, written);
    g_free(text);
    return out;
}

bool WorkbookStream(std::vector<unsigned char> &bytes, bool &encrypted)
{
    static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (bytes.size() >= 4 && bytes[0] == 0x09 && bytes[1] == 0x08)
        return true;
    if (bytes.size() < 512 || std::memcmp(bytes.data(), compound, sizeof compound) != 0)
        return false;
    // FALSE leaves the memory with `bytes`, so the vector must not change before the last read
    // through libgsf.
    GsfInput *input = gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE);
    if (!input)
        return false;
    GsfInfile *ole = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!ole)
        return false;
    GsfInput *stream = nullptr;
    const int children = gsf_infile_num_children(ole);
    // `encrypted` is never cleared here and a true value stops both loops, so it must come in as
    // false.
    for (int i = 0; i < children && !stream && !encrypted; ++i) {
        const char *name = gsf_infile_name_by_index(ole, i);
        if (sameName(name, "EncryptedPackage") || sameName(name, "EncryptionInfo"))
            encrypted = true; // a password-protected workbook of the newer kind
        else if (sameName(name, "Workbook") || sameName(name, "Book"))
            stream = gsf_infile_child_by_index(ole, i);
    }
    // Excel 97-2003 names the stream "Workbook", Excel 5.0 and 95 "Book"; a file may carry both.
    for (int i = 0; i < children && stream && !encrypted; ++i) {
        if (sameName(gsf_infile_name_by_index(ole, i), "Workbook") &&
            !sameName(gsf_input_name(stream), "Workbook")) {
            g_object_unref(stream);
            stream = gsf_infile_child_by_index(ole, i);
        }
    }
    bool ok = false;
    if (stream && !encrypted) {
        const gsf_off_t size = gsf_input_size(stream);
        // The size is the file's own claim, so it is bounded before memory is allocated: a file of
        // 10000 bytes may hold a stream of at most 24096.
        if (size > 0 && std::uint64_t(size) <= kMaxStream && std::uint64_t(size) <= bytes.size() * 2 + 4096) {
            std::vector<unsigned char> book(static_cast<std::size_t>(size));
            if (gsf_input_read(stream, std::size_t(size), book.data())) {
                bytes.swap(book);
                ok = true;
            }
        }
    }
    if (stream)
        g_object_unref(stream);
    g_object_unref(ole);
    return ok;
}

} // namespace vellumo::biff
