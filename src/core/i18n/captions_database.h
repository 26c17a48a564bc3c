// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the contact database and the spreadsheet import. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_DATABASE(X)                                                                      \
    X(Version500, ITEM_NEW, u"Новая")                                                                     \
    X(Version500, ITEM_NEW_COMPANY, u"Новая компания")                                                    \
    X(Version500, ITEM_NEW_PERSON, u"Новый сотрудник")                                                    \
    X(Version500, MSG_SAVE_CHANGES, u"Сохранить изменения данных?")                                       \
    X(Version900, MESSAGE_DELETE_NEW_DB_ITEM, u"Вы действительно хотите удалить выбранную запись?")       \
    X(Version900, MSG_DB_NOT_READ, u"Не удалось прочитать базу данных \"%1\": %2. Файл оставлен как был.") \
    X(Version900, MSG_DB_NOT_SAVED, u"Не удалось сохранить базу данных \"%1\": %2")                       \
    X(Version900, MSG_DB_FULL, u"База данных заполнена: новые записи в неё больше не поместятся.")        \
    X(Version900, MESSAGE_EXCEL_NOT_FOUND, u"Приложение Excel не найдено.")                               \
    X(Version900, MESSAGE_NOT_IMPORT_SUPPORT,                                                             \
      u"Данный формат для импорта не поддерживается. Выберите другой файл.")                              \
    X(Version900, MESSAGE_NOT_IMPORT_FILE_SEL, u"Для продолжения выберите файл для импорта.")             \
    X(Version900, MESSAGE_EXCEL_ROW_NOT_DATA,                                                             \
      u"Указанное число для пропуска строк превышает количество строк документа.")                        \
    X(Version900, MESSAGE_IMPORT_FILE_NOT_LOAD,                                                           \
      u"Не удалось перейти на следующий шаг, возможно список данных пуст.")                               \
    X(Version900, MESSAGE_IMPORT_TYPE_BAD, u"Для продолжения установите типы полей")                      \
    X(Version900, MESSAGE_IMPORT_TYPE_COPER, u"Для продолжения выберите поле компании или ФИО")           \
    X(Version900, MESSAGE_IMPORT_FINISHED, u"Процесс импорта завершен.")                                  \
    X(Version900, MESSAGE_CLOSE_BD_IMPORT_PROGRESS, u"Импорт не завершен. Хотите прервать импорт данных?") \
    X(Version900, CAPTION_XLS1, u"Все файлы Excel")                                                       \
    X(Version900, CAPTION_XLS2, u"Книга Excel")                                                           \
    X(Version900, CAPTION_XLS3, u"Книга Excel 97-2003")                                                   \
    X(Version900, CAPTION_ODS, u"Таблица OpenDocument")                                                   \
    X(Version900, CAPTION_CSV, u"CSV файлы")                                                              \
    X(Version900, CAPTION_ROWS_1, u"строка")                                                              \
    X(Version900, CAPTION_ROWS_2, u"строки")                                                              \
    X(Version900, CAPTION_ROWS_3, u"строк")                                                               \
    X(Version900, CAPTION_COLS_1, u"столбец")                                                             \
    X(Version900, CAPTION_COLS_2, u"столбца")                                                             \
    X(Version900, CAPTION_COLS_3, u"столбцов")                                                            \
    X(Version900, CAPTION_IMPORT_PROGRESS1, u"Обработано записей: ")                                      \
    X(Version900, CAPTION_IMPORT_PROGRESS2, u" из ")                                                      \
    X(Version900, CAPTION_SEPARATOR_TAB, u"Табуляция")                                                    \
    X(Version900, CAPTION_SEPARATOR_AUTO, u"как в файле")                                                 \
    X(Version900, DB_FIELD_COMPANY, u"Компания")                                                          \
    X(Version900, DB_FIELD_SLOGAN, u"Слоган")                                                             \
    X(Version900, DB_FIELD_DESC, u"Описание")                                                             \
    X(Version900, DB_FIELD_ADRES, u"Адрес")                                                               \
    X(Version900, DB_FIELD_SITE, u"Сайт")                                                                 \
    X(Version900, DB_FIELD_PERSON, u"Ф.И.О.")                                                             \
    X(Version900, DB_FIELD_JOB, u"Должность")                                                             \
    X(Version900, DB_FIELD_PHONE1, u"Телефон 1")                                                          \
    X(Version900, DB_FIELD_PHONE2, u"Телефон 2")                                                          \
    X(Version900, DB_FIELD_EMAIL, u"E-mail")                                                              \
    X(Version900, DB_FIELD_INFO2, u"Инфо")                                                                \
    X(Version900, DB_FIELD_NONE, u"Не выбран")                                                            \
    X(Version900, MSG_SHEET_NOT_READ, u"Не удалось прочитать файл \"%1\": %2")                            \
    X(Version900, SHEET_ERR_OPEN, u"файл не открывается")                                                 \
    X(Version900, SHEET_ERR_BROKEN, u"файл повреждён или не является таблицей")                           \
    X(Version900, SHEET_ERR_DOCTYPE, u"в книге есть объявление DOCTYPE, такие файлы не читаются")         \
    X(Version900, SHEET_ERR_TOO_BIG, u"данные файла больше %1 МБ")                                        \
    X(Version900, SHEET_ERR_RATIO, u"часть книги сжата слишком сильно (больше чем в %1 раз)")             \
    X(Version900, SHEET_ERR_ROWS, u"в листе больше %1 строк")                                             \
    X(Version900, SHEET_ERR_COLS, u"в листе больше %1 столбцов")                                          \
    X(Version900, SHEET_ERR_CELLS, u"в листе больше %1 ячеек")                                            \
    X(Version900, SHEET_ERR_CELL_LENGTH, u"в ячейке больше %1 знаков")                                    \
    X(Version900, SHEET_ERR_STRINGS, u"в книге больше %1 строк текста")                                   \
    X(Version900, SHEET_ERR_NO_SHEETS, u"в книге нет ни одного листа")                                    \
    X(Version900, SHEET_ERR_NO_READER, u"не найдена программа чтения файлов .xls (%1)")                   \
    X(Version900, SHEET_ERR_TIMEOUT, u"чтение файла длилось дольше %1 с")                                  \
    X(Version900, CLI_IMPORT_DONE, u"Добавлено записей: %1; база данных: %2; прочитано строк: %3")        \
    X(Version900, CLI_IMPORT_SHEETS, u"--sheet: листов в файле: %1")                                      \
    X(Version900, CLI_IMPORT_SHEET_NUMBER, u"--sheet: укажите число от 1 до 9999")                        \
    X(Version900, CLI_IMPORT_SKIP_NUMBER, u"--skip-rows и --skip-cols: укажите числа от 0 до 9999")       \
    X(Version900, CLI_IMPORT_MAP_REQUIRED, u"Укажите --map: какое поле заполняет каждый столбец")         \
    X(Version900, CLI_IMPORT_MAP_PAIR, u"--map: \"%1\" не имеет вида СТОЛБЕЦ=ПОЛЕ")                       \
    X(Version900, CLI_IMPORT_MAP_COLUMN, u"--map: столбца %1 нет, столбцов в данных: %2")                 \
    X(Version900, CLI_IMPORT_MAP_FIELD, u"--map: \"%1\" не поле контакта; поля: %2")                      \
    X(Version900, CLI_IMPORT_SEPARATOR, u"--separator: один из \";\", \",\", \"tab\", \"|\"")                 \
    X(Version900, SHEET_ERR_ENCRYPTED, u"книга защищена паролем; снимите пароль в программе, в которой она создана, и импортируйте её снова")
