// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide texts of the picture, line and shape pages of the object tab and the colour swatch. Expanded by captionlist.h.
//
// X(section, key, built-in text)
#define VELLUMO_CAPTIONS_OBJECTPAGES(X)                                                                       \
    X(Version800, MSG_DEL_FIX_LAYER,                                                                      \
      u"Отключить показ слоя? Вы всегда сможете включить его снова, отметив на нижней панели.")
