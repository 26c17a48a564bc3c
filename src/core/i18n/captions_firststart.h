// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of first-start set-up and own templates. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_FIRSTSTART(X)
