// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/projectio.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/siderenderer.h"
#include "persist/cardschema.h"
#include "persist/projectfile.h"
#include "persist/projectmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace vellumo {

namespace {

const QString kExtension = QStringLiteral(".prgi");
const QString kPreviewFolder = QStringLiteral("Data/Projects/Pic/");

// Writes a picture whole or not at all.
bool saveJpeg(const QImage &image, const QString &fileName)
{
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&out, "jpg");
    writer.setQuality(100);
    if (!writer.write(image)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// The flattened side, as the preview shows it.
QImage flattenedPreview(const TPageBC &side, const CardGeometry &geometry)
{
    RenderContext context;
    context.geometry = geometry;
    if (!FlattenSave(side, context))
        return {};
    return ProjectPreview(context.sideImage);
}

// Writes one side (or both sides of a project) into a container committed only when complete.
void writeContainer(const QString &fileName, TCardDocument &document, bool project, bool reverseOnly)
{
    TProjectFile file;
    file.SetFileName(fileName);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML(CardSchema::kRoot);
    TSideWriteSource source;
    source.faceCard = &document.CardA();
    source.contacts = &document.CardA();
    source.geometry = &document.Geometry();
    if (!reverseOnly) {
        source.side = &document.Imaga();
        source.card = &document.CardA();
        WriteSideXML(file, root, source, project ? TCardFileKind::Project : TCardFileKind::Template);
    }
    if (document.BCReverseCreated() && (project || reverseOnly)) {
        source.side = document.Imagb();
        source.card = &document.CardB();
        source.reverse = project;
        WriteSideXML(file, root, source, project ? TCardFileKind::Project : TCardFileKind::Template);
    }
    file.FlushXML();
    file.CloseFile();
}

// Only previews the program made itself are ever deleted: the catalogue file names the path.
bool isOwnPreview(const QString &path, const QString &userDataFolder)
{
    if (path.isEmpty() || userDataFolder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString folder = QDir::cleanPath(userDataFolder + kPreviewFolder) + u'/';
    return clean.startsWith(folder) && clean.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
}

} // namespace

TSaveResult SaveMyCardXML(const QString &path, TCardDocument &document, const TSaveOptions &options)
{
    TSaveResult result;
    const QString base = SaveBaseName(path, options.project, document.CardA().CardW, document.CardA().CardH);
    if (!QDir().mkpath(QFileInfo(base).path())) {
        result.error = QStringLiteral("Cannot create the folder \"%1\"").arg(QFileInfo(base).path());
        return result;
    }
    try {
        if (options.project) {
            result.projectPath = base + kExtension;
            writeContainer(result.projectPath, document, true, false);
            result.files << result.projectPath;
            result.written = true;

            if (options.catalogue) {
                TProjectManager &catalogue = *options.catalogue;
                catalogue.ReloadProjects();
                qsizetype index = -1;
                for (qsizetype i = 0; i < catalogue.Projects().size(); ++i) {
                    if (catalogue.Projects()[i].ProjPathA == result.projectPath) {
                        index = i;
                        break;
                    }
                }
                if (index >= 0) {
                    const QString old = catalogue.Projects()[index].ProjPrewPathA;
                    if (isOwnPreview(old, options.userDataFolder))
                        QFile::remove(old);
                } else {
                    catalogue.Projects().append(TProjInfo());
                    index = catalogue.Projects().size() - 1;
                }
                TProjInfo &entry = catalogue.Projects()[index];
                const QString folder = options.userDataFolder + kPreviewFolder;
                if (!options.userDataFolder.isEmpty() && QDir().mkpath(folder)) {
                    qsizetype n = index;
                    while (QFileInfo::exists(folder + QString::number(n) + QStringLiteral(".jpg")))
                        ++n;
                    const QString preview = folder + QString::number(n) + QStringLiteral(".jpg");
                    if (saveJpeg(flattenedPreview(document.Imaga(), document.Geometry()), preview)) {
                        entry.ProjPrewPathA = preview;
                        result.previewPath = preview;
                        result.files << preview;
                    }
                }
                entry.ProjName = QFileInfo(result.projectPath).completeBaseName();
                entry.ProjPathA = result.projectPath;
                entry.LastOpen = QDateTime::currentDateTime();
                entry.ProjectType = document.Imaga().Kind();
                catalogue.SaveRecently();
            }
            document.setCurrentProject(QFileInfo(result.projectPath).completeBaseName(), result.projectPath);
        } else if (!document.BCReverseCreated()) {
            writeContainer(base + kExtension, document, false, false);
            result.files << base + kExtension;
            result.written = true;
            if (saveJpeg(flattenedPreview(document.Imaga(), document.Geometry()),
                         base + QStringLiteral(".jpg")))
                result.files << base + QStringLiteral(".jpg");
        } else {
            for (const bool reverse : {false, true}) {
                if (!(reverse ? options.templateReverse : options.templateFace))
                    continue;
                const QString side = base + (reverse ? QStringLiteral("B") : QStringLiteral("A"));
                writeContainer(side + kExtension, document, false, reverse);
                result.files << side + kExtension;
                result.written = true;
                if (saveJpeg(flattenedPreview(*document.Side(reverse), document.Geometry()),
                             side + QStringLiteral(".jpg")))
                    result.files << side + QStringLiteral(".jpg");
            }
        }
    } catch (const TFileError &error) {
        result.error = error.message();
        return result;
    }
    if (result.written)
        document.setProjectModified(false);
    return result;
}

} // namespace vellumo
