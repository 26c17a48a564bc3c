// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/cardwriter.h"

#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "persist/cardelements.h"
#include "persist/cardschema.h"
#include "persist/projectfile.h"

#include <QTemporaryDir>

#include <cmath>

namespace vellumo {

using namespace CardElements;
using namespace CardSchema;

namespace {

// Fills a "Back" element that WriteSideXML has already created and stamped with "Ver". Colours,
// frame and pictures come from the side's card record, while the adjustments come from the page's
// background object, so the two must agree before saving.
void writeBack(TProjectFile &file, TElementDocXML *back, const TSideWriteSource &source, TCardFileKind kind)
{
    const TCardInfo &card = *source.card;
    const TBCBackground &bg = source.side->Background();
    // A template leaves these two out, so reading one gives a bleed of 0 mm unless the wizard
    // supplies its own.
    if (kind == TCardFileKind::Project) {
        file.WriteInteger(back, S(u"BackObrez"), source.geometry->bleedMm);
        file.WriteInteger(back, S(u"BCkind"), source.side->Kind());
    }
    // The size comes from the face's record for both sides, so a reverse cannot be stored with a
    // different size.
    file.WriteInteger(back, S(u"Width"), source.faceCard->CardW);
    file.WriteInteger(back, S(u"Height"), source.faceCard->CardH);
    // The absence of "FrameColor" is itself the stored value: readBack takes a missing one as no
    // frame.
    if (card.UseFrame) {
        file.WriteInteger(back, S(u"BackFrame"), card.FrameSize);
        file.WriteString(back, S(u"FrameColor"), ColorToString(card.FrameColor));
    }
    // The range check guards the table index. Without "Kind" the reader falls back to solid white.
    if (card.BGType >= 0 && card.BGType < int(kKindNames.size()))
        file.WriteString(back, S(u"Kind"), S(kKindNames[size_t(card.BGType)]));
    if (card.BGType == bgSolid) {
        file.WriteString(back, S(u"Color"), ColorToString(card.BGColor1));
    } else if (card.BGType == bgTwoColors) {
        file.WriteString(back, S(u"Color1"), ColorToString(card.BGColor1));
        file.WriteString(back, S(u"Color2"), ColorToString(card.BGColor2));
        file.WriteInteger(back, S(u"GradType"), card.BGStyle);
    }
    // Both gallery names are written whatever the fill mode, so a picture chosen earlier survives
    // a save made while a plain colour is showing.
    file.WriteString(back, S(u"PictureTemplate"), card.BGPictureTemplate);
    file.WriteString(back, S(u"PictureTexture"), card.BGPictureTexture);
    if (!card.BGPictureUser.isEmpty() && worthStoring(card.BGPictureUser))
        file.WriteFile(back, S(u"PictureUser"), card.BGPictureUser);
    writeAdjustments(file, back, bg);
    // Margins are stored in whole millimetres, halves rounding away from zero: 2.5 is written as 3
    // and read back as 3.
    file.WriteDouble(back, S(u"Polem"), std::round(card.Borders));
}

} // namespace

void WriteSideXML(TProjectFile &file, TElementDocXML *parent, const TSideWriteSource &source,
                  TCardFileKind kind)
{
    const TPageBC &side = *source.side;
    const CardGeometry &geometry = *source.geometry;
    // From here on the reverse's elements go under their own node, while the "DoubleSided" flag
    // stays on the parent passed in, where IsDoubleSided looks for it.
    if (kind == TCardFileKind::Project && source.reverse) {
        file.WriteBoolean(parent, kDoubleSided, true);
        parent = file.AddElementXML(kReverse, parent);
    }

    TElementDocXML *back = file.AddElementXML(S(u"Back"), parent);
    file.WriteInteger(back, S(u"Ver"), kVersion);
    // CreateSide replaces the record's contact values when it finds "Data", so a template must not
    // carry it or applying one would overwrite the user's contacts.
    if (kind == TCardFileKind::Project) {
        TElementDocXML *data = file.AddElementXML(S(u"Data"), parent);
        const TCardInfo &contacts = *source.contacts;
        for (const ContactTag &tag : kDataOrder) {
            // Each side keeps its own values: the reverse's are the texts it shows, which the user may
            // have typed apart from the face's.
            QString value = *contacts.ContactText(tag.id);
            // If the reverse has no text layer for this contact, the value from the contacts
            // record stands.
            if (source.reverse) {
                if (const auto *text = dynamic_cast<const TTextLayer *>(
                        side.Layers().FindByTag(SideId(tag.id, true))))
                    value = text->OriginalText();
            }
            file.WriteString(data, S(tag.name), value);
            if (tag.id == CardIds::kCompany)
                file.WriteBoolean(data, S(u"cbCompany"), side.TxtEnable(CardIds::kCompany));
        }
        file.AddElementXML(S(u"Project"), parent);
    }
    writeBack(file, back, source, kind);

    const SideFrame f{side.CanvasSize().width(), side.CanvasSize().height(),
                      Units::CardMmToPixels(geometry.bleedMm, geometry.dpi)};
    TElementDocXML *flags = file.AddElementXML(S(u"PageTxtEnable"), parent);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        file.WriteBoolean(flags, QString::number(id), side.TxtEnable(id));

    // Map pictures are embedded from a copy written here.
    std::unique_ptr<QTemporaryDir> scratch;
    // Counts only the layers written, so a skipped grid leaves no gap in the stored stacking
    // order.
    int index = 0;
    for (const auto &layer : side.Layers()) {
        if (isGrid(*layer))
            continue;
        // Both sides use the face's numbers as element names; the reader turns them back into
        // side-specific tags with SideId.
        const int faceId = FaceId(layer->Tag());
        TElementDocXML *e = file.AddElementXML(QString::number(faceId), parent);
        writeCommon(file, e, *layer, index, f);
        // The map test must come before the picture test, because a map layer is also a
        // TPicturesLayer and would otherwise be written as an ordinary picture.
        if (const auto *shape = dynamic_cast<const TShapesLayer *>(layer.get()))
            writeShape(file, e, *shape);
        else if (const auto *map = dynamic_cast<const TMapLayer *>(layer.get()))
            writeMap(file, e, *map, scratch);
        else if (const auto *picture = dynamic_cast<const TPicturesLayer *>(layer.get()))
            writePicture(file, e, *picture, f);
        else if (const auto *text = dynamic_cast<const TTextLayer *>(layer.get());
                 text && faceId >= 1 && faceId <= CardIds::kFreeTextLast)
            writeText(file, e, *text, f);
        ++index;
    }
}

void WriteCardContainer(const QString &fileName, const TCardDocument &document, TCardFileKind kind,
                        const QLocale &locale, TTemplateSide templateSide, TFileGroup *staging)
{
    TProjectFile file;
    file.SetStaging(staging);
    file.SetLocale(locale);
    file.SetFileName(fileName);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML(kRoot);
    const bool project = kind == TCardFileKind::Project;
    // A template holds one side only, so the face is skipped when the reverse is asked for.
    const bool reverseOnly = !project && templateSide == TTemplateSide::Reverse;
    TSideWriteSource source;
    source.faceCard = &document.CardA();
    source.contacts = &document.CardA();
    source.geometry = &document.Geometry();
    if (!reverseOnly) {
        source.side = &document.Imaga();
        source.card = &document.CardA();
        WriteSideXML(file, root, source, kind);
    }
    if (document.BCReverseCreated() && (project || reverseOnly)) {
        source.side = document.Imagb();
        source.card = &document.CardB();
        // False for a reverse template: its elements then go straight under the root, where
        // CreateSide reads side 1, so the design can be applied like any face.
        source.reverse = project;
        WriteSideXML(file, root, source, kind);
    }
    file.FlushXML();
    file.CloseFile();
}

} // namespace vellumo
