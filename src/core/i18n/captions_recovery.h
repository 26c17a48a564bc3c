// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of autosave, recovery and backups. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_RECOVERY(X)                                                                      \
    X(Version900, CAPTION_RECOVERY_ITEM, u"%1 — сохранено %2")                                           \
    X(Version900, CAPTION_RECOVERY_PATH, u"Файл проекта: %1")                                               \
    X(Version900, CAPTION_RECOVERY_NO_PATH, u"Проект ещё не был сохранён.")                                 \
    X(Version900, MSG_RECOVERY_FAILED, u"Не удалось восстановить проект.")                                  \
    X(Version900, MSG_NO_BACKUPS, u"Резервных копий пока нет.")                                             \
    X(Version900, CAPTION_BACKUP_DLG, u"Резервная копия проекта (*.prgi)")
