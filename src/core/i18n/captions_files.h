// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of files that cannot be read or written, and of files changed by other programs.
// Expanded by captionlist.h. The reasons ("FILE_ERR_...") end a sentence that names the file.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_FILES(X)                                                                         \
    X(Version900, MSG_FILE_NOT_READ, u"Не удалось прочитать файл \"%1\": %2.")                            \
    X(Version900, MSG_FILE_NOT_WRITTEN, u"Не удалось записать файл \"%1\": %2.")                          \
    X(Version900, FILE_ERR_OPEN, u"файл не открывается (%1)")                                             \
    X(Version900, FILE_ERR_EMPTY, u"файл пуст или слишком короток для файла программы")                   \
    X(Version900, FILE_ERR_NOT_OURS,                                                                      \
      u"это не файл программы или его конец отрезан: описание содержимого не найдено")                    \
    X(Version900, FILE_ERR_DOCUMENT, u"описание содержимого в файле повреждено")                          \
    X(Version900, FILE_ERR_ENTRY, u"вложенный файл выходит за конец файла: файл обрезан или повреждён")   \
    X(Version900, FILE_ERR_CUT, u"файл обрезан: данные кончаются раньше, чем указано в нём")              \
    X(Version900, FILE_ERR_NO_ROOM, u"в папке \"%1\" не хватило места: %2")                               \
    X(Version900, FILE_ERR_FOLDER, u"в папку \"%1\" не удалось записать: %2")                             \
    X(Version900, MSG_FOLDER_NOT_CREATED, u"Не удалось создать папку \"%1\".")                                \
    X(Version900, MSG_TEMPLATE_SAVE_FAILED, u"Не удалось сохранить шаблон.")                              \
    X(Version900, FILE_ERR_NOT_FILE, u"такого файла нет, или это не обычный файл")                        \
    X(Version900, FILE_ERR_TOO_BIG, u"файл больше %1 МБ")                                                 \
    X(Version900, MSG_PAPER_USER_BROKEN,                                                                  \
      u"%1 Пока используется установленный список форматов бумаги; ваш файл оставлен как был.")          \
    X(Version900, FILE_ERR_COLOR, u"цвет \"%1\" не распознан: файл повреждён")                             \
    X(Version900, FILE_ERR_NO_MEMORY, u"для него не хватило памяти")                                      \
    X(Version900, FILE_ERR_WRONG_KIND, u"в файле другое содержимое (главный элемент \"%1\" вместо \"%2\")") \
    X(Version900, DB_ERR_NOT_DATABASE,                                                                    \
      u"это не база контактов (главный элемент файла \"%1\" вместо \"%2\")")                              \
    X(Version900, DB_ERR_BUSY,                                                                            \
      u"её сейчас изменяет другое окно или программа (%1); сохраните или закройте там изменения и "       \
      u"повторите")                                                                                       \
    X(Version900, DB_LOCK_HOLDER, u"%1, процесс %2")                                                      \
    X(Version900, DB_ERR_CHANGED, u"другая программа изменила файл, и его новое содержимое не читается: %1") \
    X(Version900, MSG_FILE_CHANGED_TITLE, u"Файл изменён другой программой")                              \
    X(Version900, MSG_FILE_CHANGED,                                                                       \
      u"Файл \"%1\" изменён другой программой после того, как был открыт здесь. Записать поверх него "    \
      u"текущую визитку (изменения другой программы пропадут), сохранить визитку в другой файл или "      \
      u"отменить сохранение?")                                                                            \
    X(Version900, CAPTION_OVERWRITE, u"Записать поверх")                                                  \
    X(Version900, CAPTION_SAVE_AS_OTHER, u"Сохранить как...")                                            \
    X(Version900, CAPTION_CANCEL_SAVE, u"Отмена")
