// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vellumo {

// Converts a template or blank card of the old INI format (".vlt") into a project container written
// beside it under the same name with the extension ".prgi", replacing any file of that name. The old file
// is left unchanged; a missing or unreadable one gives a card made entirely of defaults. Returns the path
// written. Throws TFileError when the container cannot be written.
QString ImportLegacyFile(const QString &oldFilePath);
// The same, written to `targetPath` instead (a program folder may be read-only: converted copies then go
// below the user data folder).
QString ImportLegacyFile(const QString &oldFilePath, const QString &targetPath);

} // namespace vellumo
