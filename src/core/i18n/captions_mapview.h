// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the map view (tiles and address search). Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_MAPVIEW(X)                                                                             \
    X(Version900, MSG_MAP_LOAD_FAILED, u"Не удалось загрузить карту. Проверьте подключение к интернету.")       \
    X(Version900, MSG_MAP_SERVER_SLOW,                                                                          \
      u"Сервер карт отвечает слишком медленно или недоступен. Попробуйте позже или выберите другой вид карты.") \
    X(Version900, MSG_MAP_SEARCH_SLOW, u"Служба поиска адресов отвечает слишком медленно или недоступна. Попробуйте позже.")
