// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the shipped content: template categories, galleries and colour schemes. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_LIBRARY(X)
