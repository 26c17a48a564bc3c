// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the contact database and the spreadsheet import. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_DATABASE(X)
