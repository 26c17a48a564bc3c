// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the contact fields, the card sides and the design dialog. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_CONTACTS(X) \
    X(Version900, SAMPLE_COMPANY, u"ООО «Северный ветер»") \
    X(Version900, SAMPLE_SLOGAN, u"Тепло в каждый дом") \
    X(Version900, SAMPLE_DESC, u"Проектирование и монтаж систем отопления") \
    X(Version900, SAMPLE_ADDRESS, u"ул. Лесная, д. 12, офис 305, г. Москва, 125047") \
    X(Version900, SAMPLE_SITE, u"www.severveter.ru") \
    X(Version900, SAMPLE_PERSON, u"Иванов Сергей Петрович") \
    X(Version900, SAMPLE_JOB, u"Генеральный директор") \
    X(Version900, SAMPLE_PHONE1, u"495-123-4567") \
    X(Version900, SAMPLE_PHONE2, u"916-765-4321") \
    X(Version900, SAMPLE_EMAIL, u"E-mail: info@severveter.ru") \
    X(Version900, SAMPLE_INFO, u"Пн–Пт: 9:00–18:00, Сб: 10:00–15:00")
