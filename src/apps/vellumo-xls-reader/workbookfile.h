// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook stream inside an .xls file (a compound file, read with libgsf) and the code pages of its
// texts. Used by vellumo-xls-reader and its fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vellumo::biff {

// The largest workbook stream read; the program refuses larger files before it starts the reader.
inline constexpr std::size_t kMaxStream = std::size_t(512) << 20;

// Replaces `bytes` (a whole file) by the workbook stream of the compound file, or keeps them when they are a
// bare workbook stream. False when they are neither; `encrypted` is then set when the compound file holds a
// password-protected workbook of the newer kind. libgsf must have been initialised (gsf_init).
bool WorkbookStream(std::vector<unsigned char> &bytes, bool &encrypted);

// Text of a workbook's code page as UTF-8; empty when the code page is unknown or the bytes do not fit it.
std::string DecodeCodePage(const char *bytes, std::size_t length, int codePage);

} // namespace vellumo::biff
