// SPDX-License-Identifier: GPL-3.0-or-later
#include "templates/programfonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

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

QStringList TProgramFonts::Added() const
{
    QStringList paths;
    for (const auto &font : mAdded)
        paths << font.first;
    return paths;
}

void TProgramFonts::RemoveAll()
{
    for (const auto &font : std::as_const(mAdded))
        QFontDatabase::removeApplicationFont(font.second);
    mAdded.clear();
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
