// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/programfonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace vellumo {

namespace {

struct KnownFont
{
    const char *file;
    const char *face;
};

// Font files that earlier releases shipped and the faces they hold, so that a face the system has
// already is not added a second time.
constexpr KnownFont kKnownFonts[] = {
    {"AA Futured.ttf", "AA Futured"},
    {"DsMoster.ttf", "DS Moster"},
    {"Durandal Cyrillic Light.ttf", "Durandal Cyrillic Light"},
    {"FreeStyle.ttf", "FreeStyle"},
    {"Good Vibes Pro.ttf", "Good Vibes Pro"},
    {"Merriweather.ttf", "Merriweather"},
    {"NeSkid.ttf", "NeSkid (Comica BD) ID120055769"},
    {"PT Serif Caption.ttf", "PT Serif Caption"},
    {"Simpleiriska.ttf", "simpleiriska"},
    {"TrixiePro_Heavy.otf", "TrixiePro-Heavy"},
    {"Majestic.ttf", "Majestic"},
    {"Arial Narrow.ttf", "Arial Narrow"},
};

// The font files of the configuration's set of added fonts that lie in `folder` (a path without a slash at
// the end), sorted, and the family of the first of them.
QStringList addedFontFiles(const QByteArray &folder, QString *firstFamily)
{
    QStringList files;
    FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    const QByteArray prefix = folder + '/';
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        const QByteArray path(reinterpret_cast<const char *>(file));
        if (!path.startsWith(prefix) || path.indexOf('/', prefix.size()) >= 0)
            continue;
        FcChar8 *family = nullptr;
        if (firstFamily && firstFamily->isEmpty() &&
            FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
            *firstFamily = QString::fromUtf8(reinterpret_cast<const char *>(family));
        if (!files.contains(QFile::decodeName(path)))
            files << QFile::decodeName(path);
    }
    files.sort();
    return files;
}

bool addFolderToConfiguration(const QByteArray &folder)
{
    return FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8 *>(folder.constData()));
}

// Makes Qt read the system's font list anew when next asked: a font file added and removed again resets
// its font database.
void rereadFontList(const QString &fontFile)
{
    const int id = QFontDatabase::addApplicationFont(fontFile);
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}

// Whether Qt lists the family (as it is, or with a foundry in brackets after it).
bool listed(const QString &family)
{
    const QStringList families = QFontDatabase::families();
    for (const QString &f : families) {
        if (f.compare(family, Qt::CaseInsensitive) == 0 ||
            (f.startsWith(family, Qt::CaseInsensitive) && f.mid(family.size()).startsWith(u" [")))
            return true;
    }
    return false;
}

// The set-up started by SetUpInBackground, if any.
std::mutex gPendingMutex;
std::shared_future<void> gPending;

} // namespace

TProgramFonts::~TProgramFonts()
{
    WaitForSetUp();
    RemoveAll();
}

QString TProgramFonts::KnownFace(const QString &fileName)
{
    for (const KnownFont &font : kKnownFonts) {
        if (fileName == QLatin1String(font.file))
            return QString::fromLatin1(font.face);
    }
    return QStringLiteral("none");
}

bool TProgramFonts::FaceInstalled(const QString &face)
{
    const QStringList families = QFontDatabase::families();
    return families.contains(face, Qt::CaseInsensitive);
}

QStringList TProgramFonts::Add(const QString &fontsFolder, const InstalledCheck &installed)
{
    const InstalledCheck has = installed ? installed : InstalledCheck(&TProgramFonts::FaceInstalled);
    QStringList added;
    const QDir folder(fontsFolder);
    for (const QString &pattern : {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}) {
        for (const QString &name : folder.entryList({pattern}, QDir::Files | QDir::Readable, QDir::Name)) {
            // The extension is compared as written.
            if (!name.endsWith(pattern.mid(1)))
                continue;
            const QString face = KnownFace(name);
            if (face != u"none" && has(face))
                continue;
            const QString path = folder.absoluteFilePath(name);
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0)
                continue;
            mAdded.append({path, id});
            added << path;
        }
    }
    return added;
}

bool TProgramFonts::AddFolder(const QString &fontsFolder)
{
    if (!mFolder.isEmpty() || !qGuiApp)
        return false;
    const QDir dir(fontsFolder);
    const QStringList names = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
    // The configuration would take the fonts of subfolders as well, which Add leaves out.
    if (!dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return false;
    for (const QString &name : names) {
        if (KnownFace(name) != u"none")
            return false;
    }
    const QByteArray folder = QFile::encodeName(dir.absolutePath());
    if (names.isEmpty() || folder.isEmpty() || !addFolderToConfiguration(folder))
        return false;
    QString family;
    const QStringList files = addedFontFiles(folder, &family);
    if (files.isEmpty() || family.isEmpty())
        return false;
    // Qt empties the configuration's set whenever an application font comes or goes, and reads the list
    // again when next asked: the folder goes back into the set first.
    mReAdd = QObject::connect(
        qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [folder] { addFolderToConfiguration(folder); },
        Qt::DirectConnection);
    mFolder = folder;
    for (const QString &file : files)
        mAdded.append({file, -1});
    // Qt sees the fonts when it reads the system's list, which it may have read already.
    rereadFontList(files.first());
    if (!listed(family)) {
        RemoveAll();
        return false;
    }
    return true;
}

QStringList TProgramFonts::Added() const
{
    QStringList paths;
    for (const auto &font : mAdded)
        paths << font.first;
    return paths;
}

void TProgramFonts::RemoveAll()
{
    const bool hadFolder = !mFolder.isEmpty();
    const QString folderFile = mAdded.isEmpty() ? QString() : mAdded.first().first;
    if (hadFolder) {
        QObject::disconnect(mReAdd);
        mFolder.clear();
        FcConfigAppFontClear(nullptr);
    }
    for (const auto &font : std::as_const(mAdded)) {
        if (font.second >= 0)
            QFontDatabase::removeApplicationFont(font.second);
    }
    mAdded.clear();
    // Qt forgets the folder's fonts when it reads the list again.
    if (hadFolder && qGuiApp && !folderFile.isEmpty())
        rereadFontList(folderFile);
}

QList<QPair<QString, QString>> TProgramFonts::FaceSubstitutions()
{
    return {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow")},
    };
}

void TProgramFonts::InstallFaceSubstitutions()
{
    for (const auto &[face, family] : FaceSubstitutions())
        QFont::insertSubstitutions(face, {family});
}

void TProgramFonts::SetUp(const QString &programFolder, const InstalledCheck &installed)
{
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    if (!AddFolder(folder + QStringLiteral("Fonts/")))
        Add(folder + QStringLiteral("Fonts/"), installed);
    InstallFaceSubstitutions();
}

void TProgramFonts::SetUpInBackground(const QString &programFolder, const InstalledCheck &installed)
{
    WaitForSetUp();
    const std::lock_guard lock(gPendingMutex);
    gPending =
        std::async(std::launch::async, [this, programFolder, installed] { SetUp(programFolder, installed); }).share();
}

void TProgramFonts::WaitForSetUp()
{
    std::shared_future<void> pending;
    {
        const std::lock_guard lock(gPendingMutex);
        pending = gPending;
    }
    if (pending.valid())
        pending.wait();
}

} // namespace vellumo
