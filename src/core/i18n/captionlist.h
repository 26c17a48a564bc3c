// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide texts with their language-file section and built-in Russian text. Included only by
// captions.h and captions.cpp, which expand it.
//
// X(section, key, built-in text)

#include "i18n/captions_textpage.h"
#include "i18n/captions_objectpages.h"
#include "i18n/captions_background.h"
#include "i18n/captions_contacts.h"
#include "i18n/captions_print.h"
#include "i18n/captions_database.h"
#include "i18n/captions_library.h"
#include "i18n/captions_help.h"
#include "i18n/captions_templates.h"
#include "i18n/captions_pictures.h"
#include "i18n/captions_map.h"
#include "i18n/captions_sides.h"
#include "i18n/captions_mapview.h"
#include "i18n/captions_contrast.h"
#include "i18n/captions_firststart.h"
#include "i18n/captions_files.h"
#include "i18n/captions_cli.h"
#include "i18n/captions_recovery.h"

// Expands to one X(...) per text, so whoever includes it can define X differently and generate
// matching declarations and tables from one list; the closing lines pull in the lists of the
// included headers with the same X. Every line but the last needs its backslash, and notes inside
// must use the block form, since a line comment would swallow the joined lines after it. Adjacent
// literals merge into one text. Numbered marks such as %1 may stand in another order (%1, %4, %2,
// %3), and outer spaces matter where a text is a fragment, as in MSG_COMPANY_FOUND1 and
// MSG_COMPANY_FOUND2.
#define VELLUMO_PROGRAM_CAPTIONS(X)                                                                       \
    X(Version500, CAPTION_IMAGE, u"Картинка")                                                             \
    X(Version500, CAPTION_SHAPE, u"Фигура")                                                               \
    X(Version500, CAPTION_LINE, u"Линия")                                                                 \
    X(Version500, CAPTION_TEXT, u"Текст")                                                                 \
    X(Version500, CAPTION_STATUS_BC, u"Визитная карта")                                                   \
    X(Version500, CAPTION_STATUS_CONTACT, u"Контактная карта")                                            \
    X(Version500, CAPTION_STATUS_COMPANY, u"Карта компании")                                              \
    X(Version500, CAPTION_STATUS_BADGE, u"Бейдж")                                                         \
    X(Version500, CAPTION_DEFAULT_TEXT, u"Текст")                                                         \
    X(Version500, CAPTION_EXCEPTION,                                                                      \
      u"В процессе работы программы обнаружена ошибка. Просьба сообщить о ней в службу поддержки.")      \
    X(Version500, MSG_FILE_NOT_FOUND, u"Файл не найден.")                                                 \
    X(Version500, MSG_SAVE_PROJECT, u"Сохранить текущий проект?")                                         \
    X(Version500, MSG_TO_MANY_LAYERS, u"Программа позволяет добавлять не более 10 объектов каждого типа.") \
    X(Version500, MSG_DEL_LAYER, u"Удалить выбранный объект?")                                            \
    X(Version500, MSG_DEL_GENERAL, u"Вы действительно хотите удалить ")                                   \
    X(Version500, MSG_COMPANY_FOUND1, u"Найдена компания ")                                               \
    X(Version500, MSG_COMPANY_FOUND2, u" Открыть данные компании?")                                       \
    X(Version500, MSG_SPEC_FOUND1, u"Найден специалист ")                                                 \
    X(Version500, MSG_SPEC_FOUND2, u" Открыть найденную запись?")                                         \
    X(Version600, CAPTION_CLOSE, u"Закрыть")                                                              \
    X(Version900, DEF_PROJ_NAME, u"Новый проект")                                                         \
    X(Version900, CAPTION_ALL_IMAGES, u"Все изображния")                                                  \
    X(Version900, CAPTION_MM, u"мм")                                                                      \
    X(Version900, CAPTION_INCH, u"дюйма")                                                                 \
    X(Version900, MSG_BAD_IMAGE, u"Не удалось открыть изображение.")                                      \
    X(Version900, MSG_CLEEN_RECENTLY, u"Вы действительно хотите очистить список недавних проектов?")     \
    X(Version900, CAPTION_PROJECT_VISITING, u"Визитные")                                                  \
    X(Version900, CAPTION_PROJECT_CONTACT, u"Контактные")                                                 \
    X(Version900, CAPTION_PROJECT_COMPANY, u"Компании")                                                   \
    X(Version900, CAPTION_PROJECT_BADGE, u"Бейджи")                                                       \
    X(Version900, CAPTION_PROJECT_ALL, u"Все")                                                            \
    X(Version900, CAPTION_PROJ_SAVE_DLG, u"Проект визитки (*.prgi)")                                      \
    X(Version900, CAPTION_MAP, u"Карта")                                                                  \
    X(Version900, MSG_ONE_MAP_LAYER, u"Слой карты может быть только один")                                 \
    X(Version900, MSG_NOT_YET, u"Эта возможность появится в следующей версии программы.")                 \
    X(Version900, MSG_SAVE_FAILED, u"Не удалось сохранить проект.")                                       \
    X(Version900, MSG_OPEN_FAILED, u"Не удалось открыть проект \"%1\".")                                   \
    X(Version900, MSG_PICTURES_NOT_COPIED,                                                                \
      u"Картинки, встроенные в файл \"%1\" (%4), не показаны: не удалось записать их копии в папку "      \
      u"\"%2\" (%3). Освободите место в этой папке и откройте файл снова. Картинки остаются в файле "      \
      u"и сохраняются вместе с проектом.")                                                                 \
    X(Version900, CAPTION_MODIFIED, u" (изменён)")                                                        \
    X(Version900, MSG_EXPORT_FAILED, u"Не удалось сохранить изображение \"%1\".")                         \
    X(Version900, CAPTION_EXPORT_DONE, u"Сохранено: %1")                                                  \
    X(Version900, MSG_PICTURES_MISSING,                                                                   \
      u"Не найдены файлы картинок:\n%1\n\nБез них визитка будет неполной. Продолжить?")                     \
    X(Version900, MSG_COPY_FAILED, u"Не удалось скопировать визитку в буфер обмена.")                     \
    X(Version900, CAPTION_CARD_COPIED, u"Визитка скопирована в буфер обмена.") \
    /* Keys of the language files that name texts no window of this program shows yet (the company, */ \
    /* person and specialist records of the older database, the print error boxes); a translation of */ \
    /* them is read and kept, and lang-template and lang-check know them. */ \
    X(Version500, CAPTION_COMPANY, u"Компания") \
    X(Version500, CAPTION_PERSON, u"Ф.И.О.") \
    X(Version500, CAPTION_SLOGAN, u"Слоган") \
    X(Version500, CAPTION_JOB, u"Должность") \
    X(Version500, CAPTION_ADDRESS, u"Адрес") \
    X(Version500, CAPTION_PHONE, u"Телефон") \
    X(Version500, CAPTION_INFORMATION, u"Дополнительная информация") \
    X(Version500, CAPTION_SITE, u"Сайт") \
    X(Version500, ITEM_NEW_SPEC, u"Новый специалист") \
    X(Version500, MSG_DEL_PROJECT, u"Удалить выбранный проект?") \
    X(Version500, MSG_DEL_IMAGE, u"Удалить выбранную картинку?") \
    X(Version500, MSG_VERTICAL_CARD, u"Шаблон предназначен для вертикальной визитки.") \
    X(Version500, MSG_ENTER_COMPANY, u"Введите название компании.") \
    X(Version500, MSG_ENTER_SPEC, u"Введите имя специалиста.") \
    X(Version500, MSG_ENTER_NAME, u"Введите имя.") \
    X(Version500, MSG_DEL_COMPANY, u"Удалить выбранную компанию?") \
    X(Version500, MSG_DEL_PERSON, u"Удалить выбранного сотрудника?") \
    X(Version500, MSG_DEL_SPEC, u"Удалить выбранного специалиста?") \
    X(Version500, MSG_NOT_FOUND, u"Не найдено.") \
    X(Version600, BUTTON_PP_PRINT, u"Печать") \
    X(Version600, MSG_NONE_NEW_VERSION, u"Вы используете самую последнюю версию.") \
    X(Version800, MSG_SAVE_PROJECT_EXSIST, u"Проект с таким именем уже существует. Заменить его?") \
    X(Version800, MSG_PRINT_CRUSH_TITLE, u"Ошибка печати") \
    X(Version800, MSG_PRINT_CRUSH, u"Не удалось напечатать визитки. Проверьте принтер и попробуйте ещё раз.") \
    X(Version900, MSG_NOT_USER_PIC_FOUND, u"Картинка не найдена.") \
    X(Version900, CAPRION_DB_REC_COUNT, u"Записей:") \
    X(Version900, CAPTION_HEADER, u"Заголовок") \
    X(Version900, CAPTION_HEADER_SIDE, u"Сторона") \
    VELLUMO_CAPTIONS_TEXTPAGE(X) \
    VELLUMO_CAPTIONS_OBJECTPAGES(X) \
    VELLUMO_CAPTIONS_BACKGROUND(X) \
    VELLUMO_CAPTIONS_CONTACTS(X) \
    VELLUMO_CAPTIONS_PRINT(X) \
    VELLUMO_CAPTIONS_DATABASE(X) \
    VELLUMO_CAPTIONS_LIBRARY(X) \
    VELLUMO_CAPTIONS_HELP(X) \
    VELLUMO_CAPTIONS_TEMPLATES(X) \
    VELLUMO_CAPTIONS_PICTURES(X) \
    VELLUMO_CAPTIONS_MAP(X) \
    VELLUMO_CAPTIONS_SIDES(X) \
    VELLUMO_CAPTIONS_MAPVIEW(X) \
    VELLUMO_CAPTIONS_CONTRAST(X) \
    VELLUMO_CAPTIONS_FIRSTSTART(X) \
    VELLUMO_CAPTIONS_FILES(X) \
    VELLUMO_CAPTIONS_CLI(X) \
    VELLUMO_CAPTIONS_RECOVERY(X)
