// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the text page of the object tab. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_TEXTPAGE(X)
