// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the map editor. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_MAP(X)                                                                             \
    X(Version900, MAP_BTN_NEXT, u"Далее")                                                                   \
    X(Version900, MAP_BTN_DONE, u"Готово")                                                                  \
    X(Version900, MAP_NOT_FOUND, u"Не найден...")                                                           \
    X(Version900, MAP_LAT, u"lat: ")                                                                        \
    X(Version900, MAP_LNG, u"lng: ")                                                                        \
    X(Version900, MAP_PICTURE_FILES, u"Графические файлы")
