// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/projectio.h"

#include "base/safefile.h"

#include "card/carddocument.h"
#include "i18n/captions.h"
#include "card/pagebc.h"
#include "card/siderenderer.h"
#include "persist/cardschema.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"
#include "persist/projectmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace vellumo {

namespace {

const QString kExtension = QStringLiteral(".prgi");

} // namespace

QImage SidePreview(const TPageBC &side, const CardGeometry &geometry)
{
    RenderContext context;
    context.geometry = geometry;
    if (!FlattenSave(side, context))
        return {};
    return ProjectPreview(context.sideImage);
}

TSaveResult SaveMyCardXML(const QString &path, TCardDocument &document, const TSaveOptions &options)
{
    TSaveResult result;
    // The face's size decides the folder for both sides, so the two files of a two-sided template
    // always land together.
    const QString base = SaveBaseName(path, options.project, document.CardA().CardW, document.CardA().CardH);
    // The folder is taken from the base name, not from the given path, so that "Vertical" is
    // created too when a template needs it.
    if (!QDir().mkpath(QFileInfo(base).path())) {
        result.error = Tr(TCaption::MSG_FOLDER_NOT_CREATED).arg(QDir::toNativeSeparators(QFileInfo(base).path()));
        return result;
    }
    try {
        if (options.project) {
            result.projectPath = base + kExtension;
            // A failure here throws past everything below: no catalogue entry is made, and the
            // document keeps its path and modified flag.
            WriteCardContainer(result.projectPath, document);
            result.files << result.projectPath;
            result.written = true;

            if (options.catalogue) {
                TProjectManager &catalogue = *options.catalogue;
                // Reloading replaces the whole list, so it has to come before the index is looked
                // up.
                catalogue.ReloadProjects();
                qsizetype index = catalogue.IndexOf(result.projectPath);
                if (index < 0) {
                    // An empty entry goes in first because ReplacePreview needs a valid index to
                    // store the new picture's path. Its other fields are filled in below.
                    catalogue.Projects().append(TProjInfo());
                    index = catalogue.Projects().size() - 1;
                }
                const QString preview =
                    catalogue.ReplacePreview(index, SidePreview(document.Imaga(), document.Geometry()));
                // An empty path means that no preview was made. The project still counts as saved,
                // and the entry is written without a new picture.
                if (!preview.isEmpty()) {
                    result.previewPath = preview;
                    result.files << preview;
                }
                TProjInfo &entry = catalogue.Projects()[index];
                entry.ProjName = QFileInfo(result.projectPath).completeBaseName();
                entry.ProjPathA = result.projectPath;
                entry.LastOpen = QDateTime::currentDateTime();
                entry.ProjectType = document.Imaga().Kind();
                catalogue.SaveRecently();
            }
            document.setCurrentProject(QFileInfo(result.projectPath).completeBaseName(), result.projectPath);
        } else {
            // A template's files are written together: all of them or none, never a container without
            // its preview or one side without the other.
            TFileGroup group;
            // Stages one side's container and picture under the same base name. Nothing is moved
            // into place here; a throw leaves the lambda before commit, so neither side's files
            // replace the old ones.
            const auto stage = [&](const QString &side, TTemplateSide which) {
                WriteCardContainer(side + kExtension, document, TCardFileKind::Template, QLocale(), which,
                                   &group);
                const QImage preview =
                    SidePreview(*document.Side(which == TTemplateSide::Reverse), document.Geometry());
                // A side that cannot be flattened has no preview; the template is still usable.
                if (!preview.isNull() && !SavePreviewJpeg(preview, side + QStringLiteral(".jpg"), &group))
                    throw TFileError(
                        group.error().isEmpty()
                            ? QStringLiteral("Cannot write file \"%1\"").arg(side + QStringLiteral(".jpg"))
                            : group.error());
            };
            // A one-sided card is written without a letter and whatever the two side options say.
            // With a reverse, "anna" and both sides chosen give annaA.prgi, annaA.jpg, annaB.prgi
            // and annaB.jpg.
            if (!document.BCReverseCreated()) {
                stage(base, TTemplateSide::Face);
            } else {
                for (const bool reverse : {false, true}) {
                    if (!(reverse ? options.templateReverse : options.templateFace))
                        continue;
                    stage(base + (reverse ? QStringLiteral("B") : QStringLiteral("A")),
                          reverse ? TTemplateSide::Reverse : TTemplateSide::Face);
                }
            }
            const QStringList files = group.targets();
            if (!group.commit())
                throw TFileError(group.error());
            // Filled only after the commit succeeded, so a failed save lists no template files.
            result.files << files;
            // With both sides of a two-sided card deselected nothing is staged, and written stays
            // false.
            result.written = !files.isEmpty();
        }
    } catch (const TFileError &error) {
        result.error = error.message();
        return result;
    }
    // Template files leave the card unsaved: closing must still offer to save it.
    if (result.written && options.project)
        document.setProjectModified(false);
    return result;
}

} // namespace vellumo
