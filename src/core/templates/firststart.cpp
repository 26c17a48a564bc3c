// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/firststart.h"

#include "base/appsettings.h"
#include "base/inifile.h"
#include "persist/legacyimport.h"
#include "persist/projectfile.h"
#include "persist/simploxml.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vellumo {

namespace FirstStart {

namespace {

// Prepares the user data folder: SetUp copies the listed folders from the program folder,
// ConvertAllVdf turns ".vdf" files into ".bcdb" projects, and CopyWorkingCopies supplies each
// "MyTemp.prgi". Folders is the one list that the first-start test, the copying and the moving
// into place all share. SetUp builds its copy in a staging folder and then renames it, so the
// listed folders appear under their real names only once copying has ended. Settings found in a
// "Confyg.ini" on the way go to AppSettings instead of being copied.
const QString kConfyg = QStringLiteral("Confyg.ini");
// Files of this name are not copied, but the folder that holds one is still created in the target.
const QString kPlaceholder = QStringLiteral(".keep");
// The hidden folder below the user data folder in which a first start builds the copy.
const QString kStaging = QStringLiteral(".firststart/");
// Larger files are not parsed at all: StoreConfyg then leaves the settings alone and ConvertVdf
// returns false.
constexpr qint64 kMostVdfBytes = 16 * 1024 * 1024;

// An empty folder stays empty, since adding a slash would turn a relative path into one from the
// root.
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Copies the source folder's content into the target (created), recursively; "Confyg.ini" goes to the
// settings instead. Symbolic links are passed over. False when a file could not be copied.
bool copyFolder(const QString &source, const QString &target, AppSettings &settings)
{
    if (!QDir().mkpath(target))
        return false;
    bool ok = true;
    // Hidden entries are listed too, which on Unix includes names starting with a dot, so the
    // placeholder has to be excluded by name below.
    const QFileInfoList entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // A link to a parent folder would otherwise make the recursion go round without end.
        if (entry.isSymLink())
            continue;
        const QString to = target + u'/' + entry.fileName();
        if (entry.isDir()) {
            // The call stands left of &&, so the remaining folders are still copied after an
            // earlier failure has set ok to false.
            ok = copyFolder(entry.filePath(), to, settings) && ok;
        } else if (entry.fileName() == kConfyg) {
            StoreConfyg(entry.filePath(), settings);
        } else if (entry.fileName() != kPlaceholder) {
            // QFile::copy fails when the target exists, so an older file of that name has to go
            // first.
            QFile::remove(to);
            const bool done = QFile::copy(entry.filePath(), to);
            // Copies of read-only installed files stay the user's to change and delete.
            if (done)
                QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
            ok = done && ok;
        }
    }
    return ok;
}

// An element name of the program's XML: no markup characters, no white space.
bool usableName(const QString &name)
{
    if (name.isEmpty() || name.size() > 200)
        return false;
    for (const QChar c : name) {
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'/' || c == u'&' || c == u'"' || c == u'\'' ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

QStringList Folders()
{
    return {QStringLiteral("Data/Base"),
            QStringLiteral("Data/Projects"),
            QStringLiteral("Data/Templates/Z-Custom"),
            QStringLiteral("Data/Temp_badge/Z-Custom"),
            QStringLiteral("Data/Temp_comp/Z-Custom"),
            QStringLiteral("Data/Temp_pers/Z-Custom")};
}

// One existing folder from the list is enough to answer false, which keeps SetUp from touching
// data the user already has.
bool IsFirstStart(const QString &userDataFolder)
{
    const QString user = withSlash(userDataFolder);
    for (const QString &folder : Folders()) {
        if (QFileInfo::exists(user + folder))
            return false;
    }
    return true;
}

void StoreConfyg(const QString &iniFile, AppSettings &settings)
{
    if (QFileInfo(iniFile).size() > kMostVdfBytes)
        return;
    const IniFile ini = IniFile::load(iniFile);
    const QString main = QStringLiteral("Main");
    // A missing key takes the default given here: 1 for the first three values and 0 for the
    // index.
    settings.writeInteger(QStringLiteral("Base/Company"), ini.readInteger(main, QStringLiteral("Comp"), 1));
    settings.writeInteger(QStringLiteral("Base/Person"), ini.readInteger(main, QStringLiteral("Defa"), 1));
    settings.writeInteger(QStringLiteral("Base/Private"), ini.readInteger(main, QStringLiteral("Priva"), 1));
    settings.writeInteger(QStringLiteral("Base/BaseIndex"), ini.readInteger(main, QStringLiteral("DefComp"), 0));
}

// Returns true only when this call found a first start and at least one listed folder stands in
// place afterwards. It returns false when the user already has data, the user folder cannot be
// made, or the program folder has none of the listed folders.
bool SetUp(const QString &programFolder, const QString &userDataFolder, AppSettings &settings)
{
    const QString program = withSlash(programFolder);
    const QString user = withSlash(userDataFolder);
    if (!IsFirstStart(user) || !QDir().mkpath(user))
        return false;
    // A copy left by an interrupted start is thrown away and made again.
    const QString staging = user + kStaging;
    QDir(staging).removeRecursively();
    bool copied = false;
    for (const QString &folder : Folders()) {
        const QString source = program + folder;
        if (!QFileInfo(source).isDir())
            continue;
        copyFolder(source, staging + folder, settings);
        copied = true;
    }
    if (!copied) {
        QDir(staging).removeRecursively();
        return false;
    }
    // Into place: the whole "Data" folder at once when the user has none, else folder by folder.
    const QString data = QStringLiteral("Data");
    // Staging lies inside the user folder, so a rename is enough. Until it happens no listed
    // folder exists there, and an interrupted run is still seen as a first start next time.
    if (!QFileInfo::exists(user + data)) {
        QDir().rename(staging + data, user + data);
    } else {
        for (const QString &folder : Folders()) {
            if (!QFileInfo(staging + folder).isDir())
                continue;
            // A rename does not create parents: "Data/Templates/Z-Custom" needs "Data/Templates"
            // to exist first.
            QDir().mkpath(QFileInfo(user + folder).path());
            QDir().rename(staging + folder, user + folder);
        }
    }
    QDir(staging).removeRecursively();
    // The renames are not checked one by one; the answer comes from what is on disk now.
    return !IsFirstStart(user);
}

// Searches "Data" with all its subfolders, hidden files included. The suffix is matched by case,
// so "A.VDF" is not listed, and sorting gives a fixed order where the iterator promises none.
QStringList VdfFiles(const QString &userDataFolder)
{
    QStringList files;
    QDirIterator it(withSlash(userDataFolder) + QStringLiteral("Data"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral(".vdf"), Qt::CaseSensitive))
            files << path;
    }
    files.sort();
    return files;
}

// Writes the sections of the INI-style file as elements under "DataBase", with their keys as
// string values. The source file stays where it is, and false means it was missing, too large or
// the project file raised a TFileError.
bool ConvertVdf(const QString &vdfFile)
{
    const QFileInfo info(vdfFile);
    if (!info.isFile() || info.size() > kMostVdfBytes)
        return false;
    const IniFile ini = IniFile::load(vdfFile);
    TProjectFile file;
    // Only the last suffix is replaced: "my.base.vdf" becomes "my.base.bcdb" in the same folder.
    file.SetFileName(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".bcdb"));
    try {
        file.OpenFile(false);
        TElementDocXML *root = file.AddElementXML(QStringLiteral("DataBase"));
        QStringList done;
        for (const QString &section : ini.sections()) {
            // A section named twice is read as its first occurrence, once.
            if (!usableName(section) || done.contains(section, Qt::CaseInsensitive))
                continue;
            done << section;
            TElementDocXML *element = file.AddElementXML(section, root);
            for (const QString &key : ini.keys(section)) {
                // A key that cannot serve as an element name is dropped, and the rest of its
                // section is still written.
                if (usableName(key))
                    file.WriteString(element, key, ini.readString(section, key, QString()));
            }
        }
        file.FlushXML();
        file.CloseFile();
    } catch (const TFileError &) {
        file.CloseFile();
        return false;
    }
    return true;
}

void ConvertAllVdf(const QString &userDataFolder, const std::function<void(int, int)> &progress)
{
    const QStringList files = VdfFiles(userDataFolder);
    int done = 0;
    for (const QString &file : files) {
        ConvertVdf(file);
        // Failed files are counted too, so progress always ends at the total; with no files it is
        // never called.
        ++done;
        if (progress)
            progress(done, int(files.size()));
    }
}

// For each of the two folders an existing "MyTemp.prgi" is kept. Otherwise the program folder's
// "MyTemp.vlt" is imported, and its "MyTemp.prgi" is copied only when there is no such file or the
// import throws.
void CopyWorkingCopies(const QString &programFolder, const QString &userDataFolder)
{
    const QString program = withSlash(programFolder);
    const QString user = withSlash(userDataFolder);
    for (const QString &folder : {QStringLiteral("Data/Blank/"), QStringLiteral("Data/Temp/")}) {
        QDir().mkpath(user + folder);
        const QString target = user + folder + QStringLiteral("MyTemp.prgi");
        if (QFileInfo::exists(target))
            continue;
        const QString old = program + folder + QStringLiteral("MyTemp.vlt");
        if (QFileInfo(old).isFile()) {
            try {
                ImportLegacyFile(old, target);
                // A successful import ends the work for this folder, so the shipped copy is not
                // tried.
                continue;
            } catch (const TFileError &) {
                // Then the program folder's own copy, when there is one.
            }
        }
        const QString shipped = program + folder + QStringLiteral("MyTemp.prgi");
        if (QFileInfo(shipped).isFile())
            QFile::copy(shipped, target);
    }
}

} // namespace FirstStart

} // namespace vellumo
