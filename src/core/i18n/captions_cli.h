// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the command-line tool: its refusals speak of its options, not of the windows'
// steps and buttons. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_CLI(X)                                                                           \
    X(Version900, CLI_IMPORT_SKIP_TOO_MANY, u"--skip-rows %1: в листе \"%2\" меньше строк (%3)")          \
    X(Version900, CLI_IMPORT_NO_DATA,                                                                     \
      u"в листе \"%1\" не осталось данных после пропущенных строк и столбцов (--skip-rows, --skip-cols)") \
    X(Version900, CLI_IMPORT_NO_FIELD, u"--map: ни одному столбцу не назначено поле")                     \
    X(Version900, CLI_IMPORT_NO_KEY, u"--map: назначьте какому-нибудь столбцу поле Company (Компания) или Person (Ф.И.О.)")
