// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo {

class AppSettings;

// Setting up the user data folder on the first start of a user: six folders copied from the program
// folder, the settings of a "Confyg.ini" among them stored, old contact files (".vdf") converted and the
// two working copies "MyTemp.prgi" placed.
namespace FirstStart {

// The six folders, relative to both folders, in the order they are copied.
QStringList Folders();

// True when none of the six folders exists below the user data folder. A folder that holds only some of
// them is not a first start and is left as it is.
bool IsFirstStart(const QString &userDataFolder);

// Creates the user data folder and copies the six folders into it. The copy is made in a hidden folder
// beside the target and moved into place only when complete, so after an interruption the folders are
// either absent (and the next start copies again) or whole. A "Confyg.ini" is not copied: its "Main"
// values go into the settings (subkey "Base"). Hidden placeholder files (".keep") are not copied. Nothing
// happens when it is not a first start. True when the folders were set up.
bool SetUp(const QString &programFolder, const QString &userDataFolder, AppSettings &settings);

// Stores the "Main" section of a "Confyg.ini" as the settings "Base/Company", "Base/Person",
// "Base/Private" and "Base/BaseIndex".
void StoreConfyg(const QString &iniFile, AppSettings &settings);

// Every old contact file (extension ".vdf", letter case included) anywhere below the user data folder's
// "Data/", in a stable order.
QStringList VdfFiles(const QString &userDataFolder);

// Writes the converted contact file beside an old one: the same name with ".bcdb", a container whose
// root "DataBase" has one element per section, each with one string value per key, in the file's
// order. The old file is kept. Files larger than 16 MB, and sections or keys whose names cannot be
// element names, are passed over. False when nothing could be written.
bool ConvertVdf(const QString &vdfFile);

// Converts every old contact file; `progress` (may be empty) is told after each file (1..n of n).
void ConvertAllVdf(const QString &userDataFolder, const std::function<void(int done, int total)> &progress);

// The working copies "Data/Blank/MyTemp.prgi" and "Data/Temp/MyTemp.prgi": each folder is created below
// the user data folder, an old "MyTemp.vlt" of the program folder is converted straight into the user's
// folder, or else the program folder's "MyTemp.prgi" is copied; a file the user already has is kept.
void CopyWorkingCopies(const QString &programFolder, const QString &userDataFolder);

} // namespace FirstStart

} // namespace vellumo
