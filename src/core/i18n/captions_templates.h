// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the template browser, the new-card wizard and saving templates. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_TEMPLATES(X)                                                                               \
    X(Version500, CAPTION_CREATE_CARD, u"Создать визитку")                                                          \
    X(Version500, CAPTION_NEXT, u"Далее >>")                                                                        \
    X(Version900, MSG_ZEROSIZE, u"Некорректный размер")                                                             \
    X(Version500, MSG_OBREZ,                                                                                        \
      u"Выпуск под обрез используется для того, чтобы компенсировать сдвиг листов в пачке при резке в "             \
      u"типографии. Точный размер зависит от оборудования.")                                                        \
    X(Version900, MSG_NOT_CHANGE_ORIENT1,                                                                           \
      u"Невозможно применить указанный размер, так как он приводит к изменению ориентации визитки.\n\rЧтобы "       \
      u"изменить ориентацию, создайте новую визитку с нуля или выберите ")                                          \
    X(Version900, MSG_NOT_CHANGE_ORIENT2_V, u"вертикальный")                                                        \
    X(Version900, MSG_NOT_CHANGE_ORIENT2_H, u"горизонтальный")                                                      \
    X(Version900, MSG_NOT_CHANGE_ORIENT3, u" шаблон оформления.")                                                   \
    X(Version900, MSG_BIG_PIC_CANT_CREATE,                                                                          \
      u"Не удалось создать изображдение такого размера. Уменьшите размер и попробуйте снова.")                     \
    X(Version900, TEXT_NEWVIS_EDIT, u"Выбирается в окне редактора")                                                \
    X(Version900, CAPTION_TEMPLATES_COUNT1, u"Всего шаблонов:")                                                     \
    X(Version900, CAPTION_TEMPLATES_NOT_SHOWN,                                                                     \
      u"Показано шаблонов: %1, не показано: %2. Уточните поиск или выберите ориентацию.")                     \
    X(Version900, CAPTION_TEMPLATES_COUNT2, u"более %1")                                                            \
    X(Version900, CAPTION_NOT_FOUND_TEMPLATE, u"Тематических визиток по запросу \"%1\" не найдено.")                \
    X(Version900, MSG_CHANGE_ORIENT_ALL_SIDE,                                                                       \
      u"Вы хотите применить шаблон с изменением ориентации. Шаблон будет применен к обеим сторонам, продолжить?")   \
    X(Version900, MESSAGE_DELETE_MYTEMPLATE, u"Вы действительно хотите удалить шаблон?")                           \
    X(Version900, MESSAGE_NO_SELECT_DEL_TEMPLATE, u"Не выбран шаблон для удаления")                                \
    X(Version900, MSG_TEMLATE_GOODSAVE,                                                                             \
      u"Сохранение успешно выполнено в категорию \"Мои шаблоны\" в каталоге визиток.")                              \
    X(Version900, MSG_NOT_A_FILE,                                                                                   \
      u"\"%1\" не обычный файл, а канал, устройство или папка: программа его не открывает")                       \
    X(Version900, MSG_FILE_TOO_LARGE, u"Файл \"%1\" больше %2 КБ, программа его не читает")                        \
    X(Version900, MSG_LIST_TOO_LONG, u"В списке \"%1\" больше %2 строк, программа его не читает")
