// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the map editor. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_MAP(X)
