// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "export/imagewriters.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace vellumo {

class TCardDocument;
class TTempManager;

struct CardExportResult
{
    bool ok = false;
    QString error;
    // Every file written, the face first.
    QStringList files;
};

// The pictures of a card whose files are gone (since they were placed, or a project's pictures moved away):
// picture layers and a background picture of the user's, each path once, face first. Export and print
// would leave them out.
QStringList MissingPictureFiles(const TCardDocument &document);

// The resolutions a card can be exported at.
bool IsExportResolution(int dpi);

// A side of a document as exported: at 600 dpi the side flattened, at 300 flattened and halved. At
// 1200 dpi the document must have been built at 1200 (see ExportProjectFile): the side is then
// flattened as it stands. Null when the side is missing.
QImage RenderSideForExport(const TCardDocument &document, bool reverse, int dpi);

// Exports a project file as the editor's export of that project writes it: the face to fileName and,
// for a two-sided card, the reverse to the same name with "r" before the extension. The card is built
// at the export resolution (at 1200 dpi every size, stroke, radius and font doubles and pictures are
// reloaded, so nothing is enlarged from the 600-dpi picture). Nothing is written when the project
// cannot be read, the extension names no known format or, unless the options allow it, a picture's file
// is missing (the error names the files).
CardExportResult ExportProjectFile(const QString &projectFile, const QString &fileName,
                                   const ExportOptions &options, TTempManager *tempManager);

// The open card's side rendered for export at 300, 600 or 1200 dpi: the same picture the export of the
// card's saved file gives (ExportProjectFile), so the editor's export and the command line agree. The card
// is written into a scratch project in the temporary folder and read back at the export resolution; at
// 1200 dpi every layer is built anew there (sizes, strokes, radii and fonts doubled, pictures reloaded).
// The open card is not changed. Null for a missing reverse, another resolution or a scratch file that
// cannot be written or read. Without a temporary-file manager a private one is used.
QImage GenForPreview(const TCardDocument &document, bool reverse, int dpi,
                     TTempManager *tempManager = nullptr);

// Exports the open card as ExportProjectFile exports its saved file: the face to fileName and, for a
// two-sided card, the reverse to the name with "r" before the extension.
CardExportResult ExportCardDocument(const TCardDocument &document, const QString &fileName,
                                    const ExportOptions &options, TTempManager *tempManager = nullptr);

} // namespace vellumo
