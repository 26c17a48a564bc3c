// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardexport.h"

#include "card/carddocument.h"
#include "base/programfolders.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"
#include "persist/projectio.h"
#include "persist/tempmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vellumo {

namespace {

// A project file read at the resolution its export is built at: 600 dpi for 300 and 600 (the 300-dpi
// picture is the 600-dpi one halved), 1200 dpi anew for 1200, so every size, stroke, radius and font
// doubles and pictures are reloaded instead of enlarging the 600-dpi picture.
TLoadResult loadForExport(const QString &projectFile, int dpi, TTempManager *tempManager,
                          TCardDocument &document)
{
    CardGeometry geometry = document.Geometry();
    geometry.dpi = dpi == 1200 ? 1200 : 600;
    document.setGeometry(geometry);
    TLoadOptions loadOptions;
    loadOptions.tempManager = tempManager;
    return LoadProjectFile(projectFile, document, loadOptions);
}

// The export picture of a side of a card loaded by loadForExport. The card is dropped after the export:
// the side is flattened onto its own canvas, which it gives up.
QImage takeSideForExport(TCardDocument &document, bool reverse, int dpi)
{
    TPageBC *side = document.Side(reverse);
    if (!side)
        return {};
    QImage image = FlattenConsuming(*side);
    return dpi == 300 ? halveSideImage(image) : image;
}

// The open card written into a scratch project file of the temporary folder, removed again with this.
class ScratchProject
{
public:
    ScratchProject(const TCardDocument &document, TTempManager &tempManager)
    {
        const QString path = tempManager.AddFile(QStringLiteral(".prgi"));
        if (path.isEmpty()) {
            mError = QStringLiteral("No temporary folder for the export");
            return;
        }
        try {
            WriteCardContainer(path, document);
            mPath = path;
        } catch (const TFileError &error) {
            mError = error.message();
        }
    }
    ~ScratchProject()
    {
        if (!mPath.isEmpty())
            QFile::remove(mPath);
    }
    ScratchProject(const ScratchProject &) = delete;
    ScratchProject &operator=(const ScratchProject &) = delete;

    QString path() const { return mPath; }
    QString error() const { return mError; }

private:
    QString mPath;
    QString mError;
};

} // namespace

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

namespace {

// What is wrong with the resolution or the file name asked for; empty when both are fine.
QString requestError(const QString &fileName, const ExportOptions &options)
{
    if (!IsExportResolution(options.dpi))
        return QStringLiteral("Resolution must be 300, 600 or 1200 dpi");
    const ExportFormat format = exportFormatForFileName(fileName);
    if (format == ExportFormat::None)
        return QStringLiteral("Unknown picture format: %1").arg(fileName);
    // Only the TIFF writer separates colours; an RGB file where CMYK was asked for would go to the press
    // unnoticed.
    if (options.cmyk && format != ExportFormat::Tiff)
        return QStringLiteral("CMYK is written only into TIFF files (.tif, .tiff): %1").arg(fileName);
    return {};
}

} // namespace

QStringList MissingPictureFiles(const TCardDocument &document)
{
    QStringList missing;
    const QString programFolder = ProgramFolders::programFolder();
    const auto note = [&](const QString &path) {
        if (!path.isEmpty() && !QFileInfo(path).isFile() && !missing.contains(path))
            missing.append(path);
    };
    for (const bool reverse : {false, true}) {
        const TPageBC *side = document.Side(reverse);
        if (!side)
            continue;
        if (document.Card(reverse).BGType == bgPicture && QFileInfo(document.Card(reverse).BGPictureUser).isAbsolute())
            note(document.Card(reverse).BGPictureUser);
        for (const auto &layer : side->Layers()) {
            const auto *picture = dynamic_cast<const TPicturesLayer *>(layer.get());
            // A map keeps its picture in the card itself.
            if (!picture || dynamic_cast<const TMapLayer *>(picture))
                continue;
            if (picture->Image.isEmpty()) {
                // Read from a file that named a picture no longer there.
                if (!picture->MissingImage.isEmpty() && !missing.contains(picture->MissingImage))
                    missing.append(picture->MissingImage);
                continue;
            }
            note(QDir::toNativeSeparators(picture->SourcePath(programFolder)));
        }
    }
    return missing;
}

CardExportResult ExportProjectFile(const QString &projectFile, const QString &fileName,
                                   const ExportOptions &options, TTempManager *tempManager)
{
    CardExportResult result;
    result.error = requestError(fileName, options);
    if (!result.error.isEmpty())
        return result;
    if (!QFileInfo(projectFile).isFile()) {
        result.error = QStringLiteral("File not found: %1").arg(projectFile);
        return result;
    }

    TCardDocument document{TCardDocument::WithoutCanvas{}};
    const TLoadResult loaded = loadForExport(projectFile, options.dpi, tempManager, document);
    if (!loaded.ok) {
        result.error = loaded.error;
        return result;
    }
    // A picture could not be made available: the file would miss it.
    if (!loaded.unextracted.isEmpty()) {
        result.error = UnextractedMessage(projectFile, loaded.unextracted);
        return result;
    }
    if (const QStringList missing = MissingPictureFiles(document); !missing.isEmpty() && !options.allowMissingPictures) {
        result.error = QStringLiteral("Picture files not found: %1").arg(missing.join(QStringLiteral(", ")));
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

    // All or nothing: a face without its reverse would be mistaken for the whole card, and a failed export
    // must not cost the user the files an earlier export wrote there. Each side is flattened and encoded on
    // a thread of its own (the sides share nothing but the read-only options), so a two-sided card takes
    // about as long as one side on a machine with two cores.
    std::vector<TStagedExport> staged(size_t(jobs.size()));
    std::vector<ExportResult> written(size_t(jobs.size()));
    auto run = [&](size_t i) {
        const Job &job = std::as_const(jobs).at(qsizetype(i));
        try {
            const QImage image = takeSideForExport(document, job.reverse, options.dpi);
            written[i] = staged[i].add(image, job.fileName, options);
        } catch (const std::exception &) {
            written[i] = ExportResult{
                false, QStringLiteral("Not enough memory to export %1").arg(QDir::toNativeSeparators(job.fileName))};
        }
    };
    {
        std::vector<std::thread> workers;
        for (size_t i = 1; i < staged.size(); ++i)
            workers.emplace_back(run, i);
        run(0);
        for (std::thread &worker : workers)
            worker.join();
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!written[i].ok) {
            result.error = written[i].error;
            return result;
        }
        if (i > 0)
            staged[0].takeOver(staged[i]);
    }
    const ExportResult moved = staged[0].commit();
    if (!moved.ok) {
        result.error = moved.error;
        return result;
    }
    for (const Job &job : std::as_const(jobs))
        result.files.append(job.fileName);
    result.ok = true;
    return result;
}

QImage GenForPreview(const TCardDocument &document, bool reverse, int dpi, TTempManager *tempManager)
{
    if (!IsExportResolution(dpi) || (reverse && !document.BCReverseCreated()))
        return {};
    std::optional<TTempManager> own;
    if (!tempManager)
        tempManager = &own.emplace();
    const ScratchProject scratch(document, *tempManager);
    if (scratch.path().isEmpty())
        return {};
    TCardDocument card{TCardDocument::WithoutCanvas{}};
    const TLoadResult loaded = loadForExport(scratch.path(), dpi, tempManager, card);
    if (!loaded.ok || !loaded.unextracted.isEmpty())
        return {};
    return takeSideForExport(card, reverse, dpi);
}

CardExportResult ExportCardDocument(const TCardDocument &document, const QString &fileName,
                                    const ExportOptions &options, TTempManager *tempManager)
{
    CardExportResult result;
    result.error = requestError(fileName, options);
    if (!result.error.isEmpty())
        return result;
    std::optional<TTempManager> own;
    if (!tempManager)
        tempManager = &own.emplace();
    const ScratchProject scratch(document, *tempManager);
    if (scratch.path().isEmpty()) {
        result.error = scratch.error();
        return result;
    }
    return ExportProjectFile(scratch.path(), fileName, options, tempManager);
}

} // namespace vellumo
