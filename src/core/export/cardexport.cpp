// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardexport.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "persist/projectio.h"

#include <QFile>
#include <QFileInfo>

namespace vellumo {

bool IsExportResolution(int dpi)
{
    return dpi == 300 || dpi == 600 || dpi == 1200;
}

QImage RenderSideForExport(const TCardDocument &document, bool reverse, int dpi)
{
    const TPageBC *side = document.Side(reverse);
    if (!side)
        return {};
    RenderContext context;
    context.geometry = document.Geometry();
    if (!FlattenSave(*side, context))
        return {};
    if (dpi == 300)
        return halveSideImage(context.sideImage);
    return context.sideImage;
}

CardExportResult ExportProjectFile(const QString &projectFile, const QString &fileName,
                                   const ExportOptions &options, TTempManager *tempManager)
{
    CardExportResult result;
    if (!IsExportResolution(options.dpi)) {
        result.error = QStringLiteral("Resolution must be 300, 600 or 1200 dpi");
        return result;
    }
    if (exportFormatForFileName(fileName) == ExportFormat::None) {
        result.error = QStringLiteral("Unknown picture format: %1").arg(fileName);
        return result;
    }
    if (!QFileInfo(projectFile).isFile()) {
        result.error = QStringLiteral("File not found: %1").arg(projectFile);
        return result;
    }

    // The 300-dpi picture is the 600-dpi one halved; 1200 dpi builds the card anew at that resolution.
    TCardDocument document;
    CardGeometry geometry = document.Geometry();
    geometry.dpi = options.dpi == 1200 ? 1200 : 600;
    document.setGeometry(geometry);
    TLoadOptions loadOptions;
    loadOptions.tempManager = tempManager;
    const TLoadResult loaded = LoadProjectFile(projectFile, document, loadOptions);
    if (!loaded.ok) {
        result.error = loaded.error;
        return result;
    }

    struct Job
    {
        bool reverse;
        QString fileName;
    };
    QList<Job> jobs{{false, fileName}};
    if (document.BCReverseCreated())
        jobs.append({true, reverseSideFileName(fileName)});

    for (const Job &job : std::as_const(jobs)) {
        const QImage image = RenderSideForExport(document, job.reverse, options.dpi);
        const ExportResult written = writeSideImage(image, job.fileName, options);
        if (!written.ok) {
            // All or nothing: a face without its reverse would be mistaken for the whole card.
            for (const QString &f : std::as_const(result.files))
                QFile::remove(f);
            result.files.clear();
            result.error = written.error;
            return result;
        }
        result.files.append(job.fileName);
    }
    result.ok = true;
    return result;
}

} // namespace vellumo
