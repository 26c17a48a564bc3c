// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of paper formats, the print window and its preview. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_PRINT(X)
