// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the template browser, the new-card wizard and saving templates. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_TEMPLATES(X)
