// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace vellumo {

// Decodes a text file's bytes the way files made on either system are read: a byte-order mark selects
// UTF-8 or UTF-16 (LE or BE); without one, valid UTF-8 is UTF-8 and anything else is taken as the Windows
// Cyrillic code page (1251), the encoding of text files brought over from older installations.
QString decodeText(const QByteArray &bytes);

// The Windows Cyrillic code page (1251) decoded character by character.
QString decodeWindows1251(QByteArrayView bytes);

} // namespace vellumo
