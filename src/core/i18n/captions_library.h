// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the shipped content: template categories, galleries and colour schemes. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_LIBRARY(X) \
    X(Version500, CAPTION_BOX_WITH_PHOTO, u"Визитки с фото") \
    X(Version500, CAPTION_BOX_PHOTO, u"Примеры фото") \
    X(Version500, CAPTION_BOX_ANIMAL, u"Животные") \
    X(Version500, CAPTION_BOX_AUTO, u"Транспорт") \
    X(Version500, CAPTION_BOX_BEAUTY, u"Красота, стиль") \
    X(Version500, CAPTION_BOX_COMPUTER, u"Компьютеры") \
    X(Version500, CAPTION_BOX_CUSTOM_TEMPLATES, u"Мои шаблоны") \
    X(Version500, CAPTION_BOX_CUSTOM, u"Мои картинки") \
    X(Version500, CAPTION_BOX_FLOWER, u"Цветы") \
    X(Version500, CAPTION_BOX_FOOD, u"Питание") \
    X(Version500, CAPTION_BOX_GOVERMENT, u"Государство") \
    X(Version500, CAPTION_BOX_MEDICAL, u"Медицина") \
    X(Version500, CAPTION_BOX_TOURIZM, u"Туризм и отдых") \
    X(Version500, CAPTION_BOX_TECHNIK, u"Техника") \
    X(Version500, CAPTION_BOX_EDUCATION, u"Образование") \
    X(Version500, CAPTION_BOX_SPORT, u"Спорт и фитнес") \
    X(Version900, CAPTION_BOX_Design, u"Дизайн") \
    X(Version900, CAPTION_BOX_Law, u"Закон") \
    X(Version500, CAPTION_BOX_SIMPLE, u"Простые") \
    X(Version500, CAPTION_BOX_UNIVERSAL, u"Универсальные") \
    X(Version500, CAPTION_BOX_MISC, u"Разное") \
    X(Version500, CAPTION_BOX_PHOTO_AND_VIDEO, u"Фото и видео") \
    X(Version500, CAPTION_BOX_CONSTRUCTION, u"Стройка и ремонт") \
    X(Version500, CAPTION_BOX_REALTY, u"Недвижимость") \
    X(Version900, CAPTION_BOX_Baby, u"Детские") \
    X(Version900, CAPTION_BOX_Entertainment, u"Развлечения") \
    X(Version900, CAPTION_BOX_Clothing, u"Одежда и обувь") \
    X(Version500, CAPTION_BOX_DOCTOR, u"Врачи") \
    X(Version500, CAPTION_BOX_LAWYER, u"Юристы") \
    X(Version500, CAPTION_BOX_PSYCHOLOGIST, u"Психологи") \
    X(Version500, CAPTION_BOX_THEMED, u"Тематические") \
    X(Version900, CAPTION_BOX_Finance, u"Финансы") \
    X(Version900, CAPTION_BOX_ICONS, u"Иконки, Интернет") \
    X(Version900, CAPTION_BOX_DECOR, u"Декор и орнаменты")
