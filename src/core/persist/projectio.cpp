// SPDX-License-Identifier: GPL-3.0-or-later
#include "projectio.h"

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/pagebc.h"
#include "card/siderenderer.h"
#include "card/units.h"
#include "i18n/captions.h"
#include "persist/cardreader.h"
#include "persist/cardschema.h"
#include "persist/projectfile.h"

#include <QDir>
#include <QFileInfo>

#include <new>

namespace vellumo {

namespace {

// Builds the whole card from an open container into `into`.
TLoadResult readCard(TProjectFile &file, TCardDocument &into, const TLoadOptions &options)
{
    // ok stays false until the last statement, so a result that comes out early by an exception
    // can never pass for a success. The version reported is the face's; what CreateSide returns
    // for the reverse is dropped.
    TLoadResult result;
    TCreateSideOptions sideOptions;
    sideOptions.defaultText = options.defaultText;
    sideOptions.loadForEditing = true;
    const TCreateSideResult face =
        CreateSide(1, file, into.Imaga(), into.CardA(), into.Geometry(), sideOptions);
    result.version = face.version;
    result.doubleSided = IsDoubleSided(file);
    if (result.doubleSided) {
        TPageBC &reverse = into.CreateReverse(false);
        // A reverse without a valid kind of its own is of the face's kind.
        reverse.setKind(into.Imaga().Kind());
        // This copy has to sit between the two CreateSide calls. Made earlier, it would miss what
        // the file put into the face's record; made later, it would overwrite what side 2 put into
        // its own. For a one-sided file it does not run, and CardB keeps the contact values
        // LoadProjectFile gave it.
        into.CardB() = into.CardA();
        CreateSide(2, file, reverse, into.CardB(), into.Geometry(), sideOptions);
    }
    result.ok = true;
    return result;
}

// Opens a container for reading. A document that does not read (broken, or nested deeper than the reader
// allows) is refused like a bad header: no card is built from it, not even a blank one.
void openForReading(TProjectFile &file, const QString &fileName)
{
    file.SetFileName(fileName);
    file.OpenFile(true);
    if (!file.GetRoot())
        throw TFileError::Read(fileName, Tr(TCaption::FILE_ERR_DOCUMENT));
}

// The message of a refusal always names the file, also when the fault was found deep inside the card.
template <class F> TLoadResult guarded(const QString &fileName, F &&work)
{
    // Turns the two expected failures, TFileError and lack of memory, into a result with ok false
    // and an error text. Other exceptions pass through to the caller. The work therefore has to
    // leave its changes to the caller's data until nothing more can throw.
    try {
        return work();
    } catch (const TFileError &error) {
        TLoadResult failed;
        // An error raised without a file name is rebuilt from its reason and the name of the file
        // being read; one that already names a file keeps its own message.
        failed.error = error.fileName().isEmpty() ? TFileError::Read(fileName, error.reason()).message()
                                                  : error.message();
        return failed;
    } catch (const std::bad_alloc &) {
        TLoadResult failed;
        failed.error = TFileError::Read(fileName, Tr(TCaption::FILE_ERR_NO_MEMORY)).message();
        return failed;
    }
}

} // namespace

TLoadResult LoadProjectFile(const QString &fileName, TCardDocument &document, const TLoadOptions &options)
{
    TLoadResult result = guarded(fileName, [&] {
        TCardDocument fresh{TCardDocument::WithoutCanvas{}};
        CardGeometry geometry;
        // Only the resolution is taken over. The other geometry fields start at their defaults, so
        // no size or bleed of the open card mixes with the file's.
        geometry.dpi = document.Geometry().dpi;
        fresh.setGeometry(geometry);
        // A file without contact values (a template or blank card) keeps the ones the user has.
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
            *fresh.CardA().ContactText(id) = *document.CardA().ContactText(id);
            *fresh.CardB().ContactText(id) = *document.CardA().ContactText(id);
        }
        // The container belongs to this lambda, so an exception on the way destroys it together
        // with the half-built card.
        TProjectFile file(options.tempManager);
        openForReading(file, fileName);
        TLoadResult read = readCard(file, fresh, options);
        read.unextracted = file.Unextracted();
        file.CloseFile();
        // The first change to the caller's document. Everything that reads the file comes before
        // it, so a failure up to here leaves the open card alone.
        document.SwapCard(fresh);
        return read;
    });
    if (result.ok) {
        // The name loses only its last extension: "cards/anna.v2.prgi" becomes "anna.v2". A failed
        // load skips both calls, so the document keeps its old name, path and modified flag.
        document.setCurrentProject(QFileInfo(fileName).completeBaseName(), fileName);
        document.setProjectModified(false);
    }
    return result;
}

TLoadResult ApplyTemplateFile(const QString &fileName, TCardDocument &document, bool reverse,
                              const TLoadOptions &options)
{
    // Checked before the file is opened, since the code below addresses the chosen side's record
    // directly.
    if (reverse && !document.BCReverseCreated()) {
        TLoadResult failed;
        failed.error = QStringLiteral("The card has no reverse side");
        return failed;
    }
    return guarded(fileName, [&] {
        TPageBC side;
        // A chosen kind of 3 gives 3; no choice, or one outside 1 to 4 such as 7, gives the kind
        // of the document's face, also when the reverse is being replaced. It is set before
        // CreateSide so that a kind named by the template can still override it.
        side.setKind(options.cardKind && IsValidCardKind(*options.cardKind) ? *options.cardKind
                                                                             : document.Imaga().Kind());
        // Record and geometry are edited as copies. The record brings the side's present contact
        // values with it, and the document sees neither copy until the whole template has been
        // read.
        TCardInfo card = document.Card(reverse);
        CardGeometry geometry = document.Geometry();
        TProjectFile file(options.tempManager);
        openForReading(file, fileName);
        TCreateSideOptions sideOptions;
        sideOptions.defaultText = options.defaultText;
        if (options.templateCardSize) {
            sideOptions.wizardCardSize = options.templateCardSize;
            sideOptions.fileFolder = QFileInfo(fileName).path();
        }
        sideOptions.wizardBleedMm = options.templateBleedMm;
        TLoadResult result;
        // Side 1 is read even when the target is the reverse, because a template holds one side.
        // The reverse flag only decides where the result goes.
        result.version = CreateSide(1, file, side, card, geometry, sideOptions).version;
        result.unextracted = file.Unextracted();
        file.CloseFile();
        // Side, record and geometry are put in together once the file is read and closed, so the
        // document never holds a new side with an old size.
        document.SwapSide(reverse, side);
        document.Card(reverse) = card;
        document.setGeometry(geometry);
        result.ok = true;
        return result;
    });
}

bool DrawCard(const QString &fileName, QImage *face, QImage *reverse, const TCardInfo *editorContacts,
              TTempManager *tempManager)
{
    // A folder or a missing path ends here, before either image is touched.
    if (!QFileInfo(fileName).isFile())
        return false;
    const TLoadResult result = guarded(fileName, [&] {
        TProjectFile file(tempManager);
        openForReading(file, fileName);
        TCreateSideOptions sideOptions;
        sideOptions.loadForEditing = false;
        sideOptions.editorContacts = editorContacts;
        sideOptions.role = TSideRole::Offscreen;
        TLoadResult drawn;
        drawn.doubleSided = IsDoubleSided(file);
        // One pass for a one-sided file, two for a two-sided one. Each pass starts with its own
        // side, cleaned record and default geometry, so nothing of the face carries over to the
        // reverse, unlike in readCard.
        for (int number = 1; number <= (drawn.doubleSided ? 2 : 1); ++number) {
            TPageBC side;
            TCardInfo card;
            CleanCard(card);
            CardGeometry geometry;
            CreateSide(number, file, side, card, geometry, sideOptions);
            side.ApplyKindVisibility();
            RenderContext context;
            context.geometry = geometry;
            QImage *target = number == 1 ? face : reverse;
            // copy() detaches the pixels from the context, which ends with this pass. A null
            // target still has its side built and flattened; only the result is dropped.
            if (FlattenSave(side, context) && target)
                *target = context.sideImage.copy();
        }
        file.CloseFile();
        drawn.ok = true;
        return drawn;
    });
    return result.ok;
}

namespace {

// The folders and reasons of the pictures, each once, and their names.
struct UnextractedParts
{
    QStringList names;
    QStringList folders;
    QStringList reasons;
};

// Keeps the order of first appearance. Pictures a.png, b.png and a.png that failed in one folder
// for one reason give two names, one folder and one reason. All pictures without a name share a
// single "?".
UnextractedParts unextractedParts(const QList<TUnextractedFile> &unextracted)
{
    UnextractedParts parts;
    for (const TUnextractedFile &u : unextracted) {
        const QString name = u.name.isEmpty() ? QStringLiteral("?") : u.name;
        if (!parts.names.contains(name))
            parts.names << name;
        const QString folder = QDir::toNativeSeparators(u.folder);
        if (!parts.folders.contains(folder))
            parts.folders << folder;
        if (!parts.reasons.contains(u.reason))
            parts.reasons << u.reason;
    }
    return parts;
}

} // namespace

QString UnextractedMessage(const QString &fileName, const QList<TUnextractedFile> &unextracted)
{
    if (unextracted.isEmpty())
        return {};
    const UnextractedParts parts = unextractedParts(unextracted);
    // The folders are joined with quote, comma, quote because the text already quotes %2: two
    // folders come out as "C:\a", "D:\b". All four values go into one arg() call, so a "%1" inside
    // a file name is not replaced in its turn.
    return QStringLiteral("The pictures embedded in \"%1\" cannot be copied out into \"%2\" (%3): %4")
        .arg(QDir::toNativeSeparators(fileName), parts.folders.join(QStringLiteral("\", \"")),
             parts.reasons.join(QStringLiteral("; ")), parts.names.join(QStringLiteral(", ")));
}

QString UnextractedWarning(const QString &fileName, const QList<TUnextractedFile> &unextracted)
{
    if (unextracted.isEmpty())
        return {};
    const UnextractedParts parts = unextractedParts(unextracted);
    // The translated caption receives the same four values in the same order: file, folders,
    // reasons, names.
    return Tr(TCaption::MSG_PICTURES_NOT_COPIED)
        .arg(QDir::toNativeSeparators(fileName), parts.folders.join(QStringLiteral("\", \"")),
             parts.reasons.join(QStringLiteral("; ")), parts.names.join(QStringLiteral(", ")));
}

QString SaveBaseName(const QString &path, bool project, double cardWidthMm, double cardHeightMm)
{
    const QFileInfo info(path);
    // For "cards/anna.prgi", a project or a 90 x 50 template gives "cards/anna", and a 50 x 90
    // template gives "cards/Vertical/anna". The negated comparison below puts a square card with
    // the portrait ones.
    QString folder = info.path() + u'/';
    if (!project && !(cardWidthMm > cardHeightMm))
        folder += QStringLiteral("Vertical/");
    return folder + info.completeBaseName();
}

QImage ProjectPreview(const QImage &sideImage)
{
    if (sideImage.isNull() || sideImage.width() <= 0)
        return {};
    QImage rgb = sideImage.convertToFormat(QImage::Format_RGB888);
    // A side of 1063 x 591 pixels gives 150 * 591 / 1063 = 83.4, so 83 rows. A very flat one of
    // 2000 x 3 would round to 0, which the lower limit lifts to 1. Since the height already
    // carries the proportions, the scaling below may ignore the aspect ratio.
    const int height = std::max(1, Units::RoundHalfEven(150.0 * rgb.height() / rgb.width()));
    return rgb.scaled(150, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace vellumo
