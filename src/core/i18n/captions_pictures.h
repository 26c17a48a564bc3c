// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of picture cropping, galleries, brightness and contrast, logos. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_PICTURES(X)                                                                         \
    X(Version900, MSG_NO_IMAGE, u"Изображение отсутствует")                                                   \
    X(Version900, CAPTION_OTHER_IMAGES, u"Другие изображения")                                                \
    X(Version900, CAPTION_SCHEME_CHOOSE, u"Выбрать")
