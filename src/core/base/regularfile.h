// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading files that other people name (a project, a list, a preview, the contact database) without being
// held up by something that is not a file: a named pipe, whose opening waits for a writer that may never
// come; a device such as /dev/zero, which never ends; a folder. Only regular files (or links to them) are
// opened, and the opening itself never waits.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace vellumo {

// Whether |path| names a regular file, following links.
bool IsRegularFile(const QString &path);

// Opens |path| read-only into |file| when it is a regular file. A named pipe is opened without waiting and
// refused; so is anything else that is not a regular file. On failure |file| stays closed and |error|, when
// given, receives the reason in the user's words.
bool OpenRegularFile(QFile &file, const QString &path, QString *error = nullptr);

// The bytes of a regular file of at most |maxBytes|; nothing when it is not a regular file, cannot be read
// or is larger (then only |maxBytes| + 1 bytes were read).
std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes, QString *error = nullptr);

} // namespace vellumo
