// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of help, about and updates. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_HELP(X)                                                                         \
    X(Version600, MSG_NOT_CHECK_UPDATES,                                                                 \
      u"Программа не проверяет обновления сама: новые версии приходят через менеджер пакетов вашей "      \
      u"системы. Чтобы обновить программу, обновите её пакет, например командой «sudo apt upgrade».")   \
    X(Version900, CAPTION_ABOUT_VERSION, u"Версия %1")                                                   \
    X(Version900, MSG_HELP_NOT_FOUND, u"Справка не найдена в папке программы: \"%1\".")          \
    X(Version900, CAPTION_DESKTOP_COMMENT, u"Создание и печать визиток, бейджей и карточек компаний")
