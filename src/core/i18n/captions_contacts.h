// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the contact fields, the card sides and the design dialog. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_CONTACTS(X)
