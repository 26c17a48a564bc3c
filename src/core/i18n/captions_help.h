// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of help, about and updates. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_HELP(X)
