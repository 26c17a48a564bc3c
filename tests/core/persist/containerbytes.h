// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builders of container files byte by byte, little-endian as the format stores them, so that tests state
// the bytes they expect instead of reusing the writer under test.

#include <QByteArray>
#include <QString>

namespace vellumo::ContainerBytes {

inline QByteArray i32(qint32 v)
{
    QByteArray b;
    for (int k = 0; k < 4; ++k)
        b += char((quint32(v) >> (8 * k)) & 0xFF);
    return b;
}

inline QByteArray i64(qint64 v)
{
    QByteArray b;
    for (int k = 0; k < 8; ++k)
        b += char((quint64(v) >> (8 * k)) & 0xFF);
    return b;
}

// UTF-16 code units, low byte first, without a terminator.
inline QByteArray u16(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        b += char(c.unicode() & 0xFF), b += char(c.unicode() >> 8);
    return b;
}

// One embedded file: the length-prefixed name, the 64-bit size and the content.
inline QByteArray entry(const QString &name, const QByteArray &content)
{
    return i32(qint32(name.size())) + u16(name) + i64(content.size()) + content;
}

// A whole container: the entries, the length-prefixed document and the trailer naming where it starts.
inline QByteArray container(const QByteArray &entries, const QString &xml)
{
    return entries + i32(qint32(xml.size())) + u16(xml) + i64(entries.size());
}

} // namespace vellumo::ContainerBytes
