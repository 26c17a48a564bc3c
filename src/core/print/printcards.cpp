// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printcards.h"

#include "export/cardexport.h"

#include "card/carddocument.h"
#include "card/pagebc.h"
#include "card/rendercontext.h"
#include "card/siderenderer.h"
#include "persist/projectio.h"

namespace vellumo {

// Turns a card into the flattened face and reverse images that a print list takes.
// RenderProjectForPrint loads a project file into its own document without a canvas, refuses it
// when loading fails or pictures are unextracted or missing, and hands it to
// RenderDocumentForPrint, which does the drawing. A failure comes back with ok still false and a
// message in error, so test ok before using the images.
TPrintSides RenderDocumentForPrint(const TCardDocument &document)
{
    TPrintSides sides;
    RenderContext context;
    context.geometry = document.Geometry();
    if (!FlattenSave(document.Imaga(), context)) {
        sides.error = QStringLiteral("The card's face could not be drawn");
        return sides;
    }
    // The back is flattened into the same context, so the face is taken out as a deep copy before
    // sideImage is replaced.
    sides.face = context.sideImage.copy();
    if (const TPageBC *back = document.Imagb()) {
        if (FlattenSave(*back, context))
            sides.reverse = context.sideImage.copy();
    }
    // Bleed and resolution travel with the images because the print layout needs both to size the
    // card.
    sides.bleedMm = document.Geometry().bleedMm;
    sides.designDpi = int(document.Geometry().dpi);
    sides.ok = true;
    return sides;
}

TPrintSides RenderProjectForPrint(const QString &projectFile, TTempManager *tempManager)
{
    TCardDocument document(TCardDocument::WithoutCanvas{});
    TLoadOptions options;
    options.tempManager = tempManager;
    const TLoadResult loaded = LoadProjectFile(projectFile, document, options);
    if (!loaded.ok) {
        TPrintSides sides;
        sides.error = loaded.error.isEmpty() ? QStringLiteral("Cannot read \"%1\"").arg(projectFile) : loaded.error;
        return sides;
    }
    // A sheet without a picture the card has would be printed wrong.
    if (!loaded.unextracted.isEmpty()) {
        TPrintSides sides;
        sides.error = UnextractedMessage(projectFile, loaded.unextracted);
        return sides;
    }
    // A card printed without a picture would be taken for the card: the missing files are named instead.
    if (const QStringList missing = MissingPictureFiles(document); !missing.isEmpty()) {
        TPrintSides sides;
        sides.error = QStringLiteral("Picture files not found: %1").arg(missing.join(QStringLiteral(", ")));
        return sides;
    }
    return RenderDocumentForPrint(document);
}

} // namespace vellumo
