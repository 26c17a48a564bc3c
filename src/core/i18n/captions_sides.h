// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the card sides. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_SIDES(X)                                                                         \
    X(Version800, MSG_DEL_TITLE, u"Удаление")                                                             \
    X(Version800, MSG_DEL_FRONT, u"Удалить лицевую сторону?")                                             \
    X(Version800, MSG_DEL_REVERSE, u"Удалить оборотную сторону?")
