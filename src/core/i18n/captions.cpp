// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/captions.h"

#include "i18n/language.h"

#include <array>
#include <iterator>

namespace vellumo {

namespace {

// Holds the built-in Russian texts in static tables and answers lookups on them, letting an
// installed language override the result. Program-wide texts are reached by using the numeric
// value of a `TCaption` as an index into one table, while window texts are found by scanning
// another for window, component and property. `Tr`, `WindowText` and `WindowLine` ask
// `InstalledLanguage()` first; the remaining functions read the tables alone, so their answers do
// not change with the language. The tables are compile-time constants, and the functions return
// their own `QString` copies of the rows.
struct ProgramRow
{
    const char *section;
    const char *key;
    // UTF-16, unlike the two names above, because the texts are Cyrillic; the names are widened
    // with `fromLatin1` and so must stay within Latin-1.
    const char16_t *text;
};

// Expands the same list as `TCaption`, so row N belongs to the id with value N; that match is what
// makes plain indexing correct. For example, X(Version500, ITEM_NEW, u"Новая") becomes
// {"Version500", "ITEM_NEW", u"Новая"} here and the enumerator `ITEM_NEW` there. A row added by
// hand outside the list would shift the texts after it against their ids. Inserting a key in the
// list renumbers the later ones on both sides together, so the key name is the stable identity,
// not the number.
constexpr ProgramRow kProgram[] = {
#define VELLUMO_CAPTION_ROW(section, key, text) {#section, #key, text},
    VELLUMO_PROGRAM_CAPTIONS(VELLUMO_CAPTION_ROW)
#undef VELLUMO_CAPTION_ROW
};

// Captions and hints of the windows, by window, component (its object name; empty for the window's
// own caption) and property.
struct WindowRow
{
    const char *window;
    // Must be "" and not null for the window's own caption: `WindowKey` dereferences it to test
    // for emptiness.
    const char *component;
    // Matched as a plain string, so an indexed property is spelled out in full, as in "lines[0]".
    const char *property;
    const char16_t *text;
};

// The three names together identify a row. `BuiltInWindowText` returns the first match, so a
// second row with the same names would never be found by lookup, though `AllCaptions` would still
// list it. The .inc files are pasted into this initializer, so their rows need the same braces and
// trailing commas as the ones here.
constexpr WindowRow kWindows[] = {
    // The main window.
    {"Form1", "mnuFile", "Caption", u"Файл"},
    {"Form1", "actNewCard", "Caption", u"Новая визитка"},
    {"Form1", "actOpen", "Caption", u"Открыть проект"},
    {"Form1", "actRecent", "Caption", u"Недавние проекты"},
    {"Form1", "actSave", "Caption", u"Сохранить проект"},
    {"Form1", "actSaveAs", "Caption", u"Сохранить проект как..."},
    {"Form1", "actQuit", "Caption", u"Выход"},
    {"Form1", "mnuEdit", "Caption", u"Правка"},
    {"Form1", "actUndo", "Caption", u"Отменить"},
    {"Form1", "actRedo", "Caption", u"Повторить"},
    {"Form1", "actOriginal", "Caption", u"Вернуться к исходному"},
    {"Form1", "actDelete", "Caption", u"Удалить"},
    {"Form1", "mnuDesign", "Caption", u"Дизайн"},
    {"Form1", "actAddText", "Caption", u"Добавить текст"},
    {"Form1", "mnuShapes", "Caption", u"Добавить фигуру"},
    {"Form1", "actAddRect", "Caption", u"Прямоугольник"},
    {"Form1", "actAddOval", "Caption", u"Овал"},
    {"Form1", "actAddLine", "Caption", u"Линия"},
    {"Form1", "actAddDashed", "Caption", u"Пунктир"},
    {"Form1", "actAddArrow", "Caption", u"Стрелка"},
    {"Form1", "mnuPictures", "Caption", u"Добавить картинку"},
    {"Form1", "actPictureFromCatalogue", "Caption", u"Картинка из каталога"},
    {"Form1", "actPictureFromFile", "Caption", u"Картинка из файла"},
    {"Form1", "mnuObject", "Caption", u"Объект"},
    {"Form1", "actFixRight", "Caption", u"Правый край"},
    {"Form1", "actFixLeft", "Caption", u"Левый край"},
    {"Form1", "actFixCenter", "Caption", u"Посередине"},
    {"Form1", "actAlignTop", "Caption", u"По верхнему краю"},
    {"Form1", "actAlignBottom", "Caption", u"По нижнему краю"},
    {"Form1", "actAlignMiddle", "Caption", u"По центру"},
    {"Form1", "actAlignCentre", "Caption", u"Центр холста"},
    {"Form1", "actBringToFront", "Caption", u"Поместить наверх"},
    {"Form1", "actRaise", "Caption", u"На один уровень вверх"},
    {"Form1", "actSendToBack", "Caption", u"Поместить вниз"},
    {"Form1", "actLower", "Caption", u"На один уровень вниз"},
    {"Form1", "actDuplicate", "Caption", u"Дублировать"},
    {"Form1", "actCentreScreen", "Caption", u"Центр экрана"},
    {"Form1", "mnuView", "Caption", u"Вид"},
    {"Form1", "actZoomIn", "Caption", u"Увеличить"},
    {"Form1", "actZoomOut", "Caption", u"Уменьшить"},
    {"Form1", "actFit", "Caption", u"Уместить в окне"},
    {"Form1", "actZoom100", "Caption", u"Масштаб 100%"},
    {"Form1", "actGrid", "Caption", u"Сетка"},
    {"Form1", "mnuSkins", "Caption", u"Тема окна"},
    {"Form1", "actSkinDefault", "Caption", u"Office 2007 (По умолчанию)"},
    {"Form1", "actSkinMetro", "Caption", u"AlterMetro"},
    {"Form1", "mnuLanguage", "Caption", u"Язык"},
    {"Form1", "actLanguageBuiltIn", "Caption", u"Русский (встроенный)"},
    {"Form1", "mainToolBar", "Caption", u"Панель инструментов"},
    {"Form1", "tabBackground", "Caption", u"Фон"},
    {"Form1", "lblDesignHeader", "Caption", u"Дизайн проекта"},
    {"Form1", "tabObject", "Caption", u"Объект"},
    {"Form1", "tabGrid", "Caption", u"Сетка"},
    {"Form1", "pageText", "Caption", u"Текст"},
    {"Form1", "pagePicture", "Caption", u"Картинка"},
    {"Form1", "pageShape", "Caption", u"Фигура"},
    {"Form1", "pageLine", "Caption", u"Линия"},
    {"Form1", "pageMap", "Caption", u"Карта"},
    {"Form1", "chkFixPosition", "Caption", u"Фиксировать положение"},
    {"Form1", "rbFixLeft", "Caption", u"Слева"},
    {"Form1", "rbFixCenter", "Caption", u"По центру"},
    {"Form1", "rbFixRight", "Caption", u"Справа"},
    {"Form1", "lblGridCount", "Caption", u"Размер линий сетки"},
    {"Form1", "grpGridHorizontal", "Caption", u"Горизонтальные линии"},
    {"Form1", "chkShowHorizontal", "Caption", u"Показывать"},
    {"Form1", "chkSnapHorizontal", "Caption", u"Привязка к сетке"},
    {"Form1", "lblAlignHorizontal", "Caption", u"Выровнять"},
    {"Form1", "rbSnapTop", "Caption", u"Сверху"},
    {"Form1", "rbSnapBottom", "Caption", u"Снизу"},
    {"Form1", "grpGridVertical", "Caption", u"Вертикальные линии"},
    {"Form1", "chkShowVertical", "Caption", u"Показывать"},
    {"Form1", "chkSnapVertical", "Caption", u"Привязка к сетке"},
    {"Form1", "lblAlignVertical", "Caption", u"Выровнять"},
    {"Form1", "rbSnapLeft", "Caption", u"Слева"},
    {"Form1", "rbSnapRight", "Caption", u"Справа"},
    {"Form1", "btnGridOn", "Caption", u"Включить сетку"},
    {"Form1", "btnGridOff", "Caption", u"Выключить сетку"},
    {"Form1", "dlgPictureFilter", "Caption",
     u"Изображения (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp *.svg)"},
    {"Form1", "mnuSaveAsImage", "Caption", u"Сохранить как изображение"},
    {"Form1", "actExport300", "Caption", u"Экономичное 300 dpi"},
    {"Form1", "actExport600", "Caption", u"Оптимальное 600 dpi"},
    {"Form1", "actExport1200", "Caption", u"Максимальное 1200 dpi"},
    {"Form1", "actExportPdf", "Caption", u"Сохранить визитку в PDF"},
    {"Form1", "mnuSaveFormats", "Caption", u"Сохранить в формате"},
    {"Form1", "actSaveJpeg", "Caption", u"Сохранить как JPEG"},
    {"Form1", "actSavePdf", "Caption", u"Сохранить как PDF"},
    {"Form1", "actSavePng", "Caption", u"Сохранить как PNG"},
    {"Form1", "mnuSaveTiff", "Caption", u"Сохранить как TIFF"},
    {"Form1", "actSaveTiffRgb", "Caption", u"RGB"},
    {"Form1", "actSaveTiffCmyk", "Caption", u"CMYK (для типографии)"},
    {"Form1", "actCopyCard", "Caption", u"Копировать визитку"},
    {"Form1", "dlgExportJpegFilter", "Caption", u"JPEG (*.jpg)"},
    {"Form1", "dlgExportTiffRgbFilter", "Caption", u"TIFF (RGB) (*.tif)"},
    {"Form1", "dlgExportTiffCmykFilter", "Caption", u"TIFF (CMYK) (*.tif)"},
    {"Form1", "dlgExportPngFilter", "Caption", u"PNG (*.png)"},
    {"Form1", "dlgExportPdfFilter", "Caption", u"PDF (*.pdf)"},

    // The start window.
    {"StartForm", "", "Caption", u"Начало работы"},
    {"StartForm", "lblQuestion", "Caption", u"Что вы хотите сделать?"},
    {"StartForm", "btnNewCard", "Caption", u"Новая визитка"},
    {"StartForm", "btnNewCard", "Hint", u"Создание новой визитки с нуля"},
    {"StartForm", "btnTemplates", "Caption", u"Шаблоны визиток"},
    {"StartForm", "btnTemplates", "Hint", u"Создание новой визитки на основе готовых шаблонов"},
    {"StartForm", "btnOpen", "Caption", u"Открыть визитку"},
    {"StartForm", "btnOpen", "Hint", u"Открытие ранее созданной визитки"},
    {"StartForm", "btnRecent", "Caption", u"Недавние визитки"},
    {"StartForm", "btnRecent", "Hint", u"Открытие визитки из списка недавних визиток"},
    {"StartForm", "lnkHelp", "Caption", u"Открыть справку"},
    {"StartForm", "lnkTutorial", "Caption", u"Он-лайн учебник"},

    // The recent projects.
    {"FormRecentlyProj", "", "Caption", u"Недавние проекты"},
    {"FormRecentlyProj", "btnClear", "Caption", u"Очистить список"},
    {"FormRecentlyProj", "btnLoad", "Caption", u"Загрузить"},
    {"FormRecentlyProj", "btnClose", "Caption", u"Закрыть"},

    // The error report.
    {"ExceptionForm", "", "Caption", u"Ошибка"},
    {"ExceptionForm", "lblCopy", "Caption", u"Пожалуйста, скопируйте и отправьте сообщение:"},
    {"ExceptionForm", "btnSupport", "Caption", u"Служба поддержки"},
    {"ExceptionForm", "btnClose", "Caption", u"Закрыть"},
#include "i18n/windowrows_textpage.inc"
#include "i18n/windowrows_objectpages.inc"
#include "i18n/windowrows_background.inc"
#include "i18n/windowrows_contacts.inc"
#include "i18n/windowrows_print.inc"
#include "i18n/windowrows_database.inc"
#include "i18n/windowrows_library.inc"
#include "i18n/windowrows_help.inc"
#include "i18n/windowrows_templates.inc"
#include "i18n/windowrows_pictures.inc"
#include "i18n/windowrows_map.inc"
#include "i18n/windowrows_sides.inc"
#include "i18n/windowrows_mapview.inc"
#include "i18n/windowrows_contrast.inc"
#include "i18n/windowrows_firststart.inc"
#include "i18n/windowrows_recovery.inc"
};

// Links a component to one further name for it; a component with several such names takes one row
// for each.
struct AliasRow
{
    const char *window;
    const char *component;
    const char *alias;
};

constexpr AliasRow kAliases[] = {
    {"Form1", "actNewCard", "N5"},
};

// Joins the names with dots, giving "Form1.actNewCard.Caption".
QString WindowKey(const WindowRow &row)
{
    QString key = QString::fromLatin1(row.window) + u'.';
    // An empty component is left out together with its dot, so the start window's own caption gets
    // "StartForm.Caption" and not "StartForm..Caption".
    if (*row.component)
        key += QString::fromLatin1(row.component) + u'.';
    return key + QString::fromLatin1(row.property);
}

} // namespace

// With a language installed, its answer is returned as it is: unlike `WindowText`, there is no
// second step here to the built-in table. That table is consulted here when no language is
// installed.
QString Tr(TCaption id)
{
    if (const auto language = InstalledLanguage())
        return language->text(id);
    return BuiltInText(id);
}

QString BuiltInText(TCaption id)
{
    // The conversion to an unsigned type lets one comparison reject every bad id: a negative value
    // turns into a very large index and fails the test below just as one past the end does. The
    // result is then a null `QString`, not a read outside the table.
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(kProgram) ? QString::fromUtf16(kProgram[index].text) : QString();
}

// Taken from the table's size, so it follows the caption list without a constant to maintain.
// Casting 0 up to this minus 1 to `TCaption` gives ids that the accessors here accept.
int ProgramCaptionCount()
{
    return int(std::size(kProgram));
}

// Goes from id to name by the same bounds-checked indexing as `BuiltInText`; an id outside the
// table gives a null string.
QString CaptionKey(TCaption id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(kProgram) ? QString::fromLatin1(kProgram[index].key) : QString();
}

QString CaptionSection(TCaption id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < std::size(kProgram) ? QString::fromLatin1(kProgram[index].section) : QString();
}

// The fallback works per property: a language that lacks this one text still leaves the built-in
// one in use.
std::optional<QString> WindowText(QStringView window, QStringView component, QStringView property)
{
    if (const auto language = InstalledLanguage()) {
        // Tests whether a value is present, not whether it has characters, so an empty text from
        // the language counts as an answer and stops the search.
        if (auto text = language->windowText(window, component, property))
            return text;
    }
    return BuiltInWindowText(window, component, property);
}

std::optional<QString> WindowLine(QStringView window, QStringView component, int line)
{
    if (const auto language = InstalledLanguage()) {
        if (auto text = language->windowLine(window, component, line))
            return text;
    }
    return BuiltInWindowText(window, component, QStringLiteral("lines[%1]").arg(line));
}

// Scans the table from the top and compares exactly, including case, so "form1" does not find the
// rows of "Form1". The cost grows with the number of rows, on each call.
std::optional<QString> BuiltInWindowText(QStringView window, QStringView component, QStringView property)
{
    for (const WindowRow &row : kWindows) {
        if (window == QLatin1StringView(row.window) && component == QLatin1StringView(row.component) &&
            property == QLatin1StringView(row.property))
            return QString::fromUtf16(row.text);
    }
    // `nullopt` means that no row exists, which callers can tell apart from a row whose text is
    // empty.
    return std::nullopt;
}

// Ignores case in both names, unlike the table lookups above: "form1" with "ACTNEWCARD" still
// yields "N5". Matches are collected in table order, and a component without aliases gives an
// empty list.
QStringList ComponentAliases(QStringView window, QStringView component)
{
    QStringList names;
    for (const AliasRow &row : kAliases) {
        if (window.compare(QLatin1StringView(row.window), Qt::CaseInsensitive) == 0 &&
            component.compare(QLatin1StringView(row.component), Qt::CaseInsensitive) == 0)
            names.append(QString::fromLatin1(row.alias));
    }
    return names;
}

// Lists built-in texts whatever language is installed. Since the program rows are copied first and
// in table order, entry N is the caption with id N for N below `ProgramCaptionCount()`; window
// rows follow from there.
QList<TCaptionEntry> AllCaptions()
{
    QList<TCaptionEntry> rows;
    // The final size is known in advance, so the list does not have to grow while it is filled.
    rows.reserve(std::size(kProgram) + std::size(kWindows));
    for (const ProgramRow &row : kProgram)
        rows.append(
            {QString::fromLatin1(row.section), QString::fromLatin1(row.key), QString::fromUtf16(row.text)});
    // Window rows have no section of their own, so the window name fills that field and also
    // starts the key: section "Form1", key "Form1.actNewCard.Caption".
    for (const WindowRow &row : kWindows)
        rows.append({QString::fromLatin1(row.window), WindowKey(row), QString::fromUtf16(row.text)});
    return rows;
}

// Builds entries in the same form as `AllCaptions`, in table order. The window name must match
// exactly, including case; an unknown one gives an empty list, not an error.
QList<TCaptionEntry> WindowCaptions(QStringView window)
{
    QList<TCaptionEntry> rows;
    for (const WindowRow &row : kWindows) {
        if (window == QLatin1StringView(row.window))
            rows.append({QString::fromLatin1(row.window), WindowKey(row), QString::fromUtf16(row.text)});
    }
    return rows;
}

} // namespace vellumo
