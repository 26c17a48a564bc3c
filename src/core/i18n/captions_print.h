// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of paper formats, the print window and its preview. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_PRINT(X) \
    X(Version600, MSG_ERROR_TITLE, u"Превышен размер бумаги.") \
    X(Version600, MSG_ERROR, u"Превышен размер бумаги: ") \
    X(Version600, MSG_ERROR1, u"Сумма полей превышает размер бумаги: ") \
    X(Version600, NEW_PAPER, u"Новый формат") \
    X(Version600, MEASURE_MM, u"Поля (мм)") \
    X(Version600, MEASURE_INCH, u"Поля (дюймы)") \
    X(Version600, BUTTON_PP_SAVE, u"Сохранить") \
    X(Version900, CAPTION_TMP_LBL1, u"Визитка") \
    X(Version900, CAPTION_TMP_LBL2, u"копий") \
    X(Version900, MSG_ERR_ADD_CARD, u"Для добавления новых визиток, нужно что то удалить, уменьшить количество визиток или изменить параметры печати.") \
    X(Version900, MSG_ERR_OPEN_BUT_USE, u"Не удалось открыть файл, так как он занят, возможно он используется в другой программе") \
    X(Version900, MSG_ERR_ADD_COUNT_CARD, u"Для данного типа бумаги уже добавлено максимальное количество визиток. Для увеличения количества данных визиток, уменьшите количество других визиток или измените параметры печати.") \
    X(Version900, MSG_ERR_NOT_PRINT_ALL_DEL, u"Вы пытаетесь удалить последнюю визитку. Для ее удаления добавьте другую визитку.") \
    X(Version800, PRINT_PAGE_ONE, u"Сторона 1 из 2 (Лицевая)") \
    X(Version800, PRINT_PAGE_ONE_ONE, u"Сторона 1 из 1 (Лицевая)") \
    X(Version800, PRINT_PAGE_TWO, u"Сторона 2 из 2 (Оборотная)") \
    X(Version900, MSG_PRINT_SAVE_FAILED, u"Не удалось сохранить макет \"%1\".") \
    X(Version900, MSG_PRINT_FAILED, u"Не удалось напечатать макет.") \
    X(Version900, MSG_PAPER_LIST_FAILED, u"Не удалось прочитать список форматов бумаги.") \
    X(Version900, MSG_PAPER_SAVE_FAILED, u"Не удалось сохранить список форматов бумаги.") \
    X(Version900, MSG_TURN_SHEET, u"Переверните лист бумаги для печати Оборотной стороны визитки и нажмите ") \
    X(Version900, CAPTION_CALIBRATION, u"Калибровка принтера: линейки начинаются точно в 10 мм от левого и верхнего края листа. Измерьте на отпечатке, где они начались, и введите в поля смещения разницу с обратным знаком: если линейка начинается на 2 мм правее (в 12 мм от края), введите по X: -2; если на 2 мм ниже, введите по Y: -2.") \
    X(Version900, MSG_PRINTABLE_AREA, u"Принтер \"%1\" не печатает у краёв листа (поля: слева %2 мм, сверху %3 мм, справа %4 мм, снизу %5 мм). За пределами области печати окажутся:") \
    X(Version900, MSG_PRINTABLE_CARDS, u"визитки в ячейках %1") \
    X(Version900, MSG_PRINTABLE_MARKS, u"метки обреза") \
    X(Version900, MSG_PRINTABLE_GO_ON, u"Нажмите OK, чтобы печатать так (эти места не пропечатаются), или Отмена, чтобы изменить поля листа.") \
    X(Version900, PRINT_SIDE_FRONT, u"Лицевая сторона") \
    X(Version900, MSG_STOCK_MISMATCH, u"Визитка %1 x %2 мм, а карточки этой бумаги %3 x %4 мм: визитки лягут мимо надсечек.") \
    X(Version900, MSG_STOCK_GO_ON, u"Нажмите OK, чтобы печатать так, или Отмена, чтобы вернуться и изменить размер визитки.") \
    X(Version900, PRINT_SIDE_REVERSE, u"Оборотная сторона") \
    X(Version900, CAPTION_BUILDING_CARD, u"Идёт построение визитки...")
