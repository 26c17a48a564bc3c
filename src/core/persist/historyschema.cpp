// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/historyschema.h"

#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "persist/cardelements.h"
#include "persist/cardreader.h"
#include "persist/cardschema.h"
#include "persist/projectfile.h"

#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace vellumo {

namespace HistorySchema {

using namespace CardElements;
using namespace CardSchema;

namespace {

// Records one side of a card as XML elements and brings it back, whole or piece by piece.
// WritePage stores size, background, text flags and layers; on the way back elementOf finds a
// layer's element, createFor picks its class, apply fills in its properties and placeAt restores
// its stacking place. RebuildLayer, ReapplyLayer and RestoreBackground bring back a single object
// or part of the background, while LoadSide replaces everything but the grid. Elements are named
// by face id on both sides, so a record written from one side can be loaded into the other. The
// side's background, the card record and the geometry are updated together and must keep agreeing.
constexpr int kTextLayId = 100;

// createFor has no branch for this value, so a recorded grid is never rebuilt. The mark only tells
// recordedIndex that the grid took up one of the recorded places.
constexpr int kGridLayId = CardIds::kGrid;

// Writing and applying both convert positions through this frame, so they must see the same canvas
// and bleed. It reads the side's current canvas size, which is why LoadSide applies layers only
// after CreateNewProject has received the recorded size.
SideFrame historyFrame(const TPageBC &side, const CardGeometry &geometry)
{
    return SideFrame{side.CanvasSize().width(), side.CanvasSize().height(),
                     Units::CardMmToPixels(geometry.bleedMm, geometry.dpi), true};
}

// The values the painter uses: the side's record where it keeps them, the side's background for the rest.
void writeHistoryBack(TProjectFile &file, TElementDocXML *back, const TPageBC &side, const TCardInfo &card,
                      const CardGeometry &geometry)
{
    const TBCBackground &bg = side.Background();
    file.WriteInteger(back, S(u"BackObrez"), geometry.bleedMm);
    // With the frame off nothing is written about it, and readHistoryBack takes a missing "Frame"
    // as false. The width and colour then keep the values the background already has.
    if (card.UseFrame) {
        file.WriteBoolean(back, S(u"Frame"), true);
        file.WriteInteger(back, S(u"BackFrame"), card.FrameSize);
        file.WriteString(back, S(u"FrameColor"), ColorToString(card.FrameColor));
    }
    // BGColor1 serves two modes: on a solid side it is the fill and goes to "Color", on a
    // two-colour side it is the first colour and goes to "Color1". The tag that the current mode
    // does not take from the card is filled from the background, so that its colour is not lost.
    const bool two = card.BGType == bgTwoColors;
    file.WriteString(back, S(u"Color"), ColorToString(card.BGType == bgSolid ? card.BGColor1 : bg.Color));
    file.WriteString(back, S(u"Color1"), ColorToString(two ? card.BGColor1 : bg.Color1));
    file.WriteString(back, S(u"Color2"), ColorToString(two ? card.BGColor2 : bg.Color2));
    // The mode indexes kKindNames, so it is held within the table: -1 is written as the first name
    // and a number past the end as the last.
    const int mode = std::clamp(card.BGType, 0, int(kKindNames.size()) - 1);
    file.WriteString(back, S(u"Kind"), S(kKindNames[size_t(mode)]));
    if (two)
        file.WriteInteger(back, S(u"GradType"), card.BGStyle);
    file.WriteString(back, S(u"PictureUser"), card.BGPictureUser);
    file.WriteString(back, S(u"PictureTexture"), card.BGPictureTexture);
    file.WriteString(back, S(u"PictureTemplate"), card.BGPictureTemplate);
    writeAdjustments(file, back, bg);
    file.WriteInteger(back, S(u"Polem"), Units::RoundHalfEven(card.Borders));
}

// One part of the recorded background (see RestoreBackground); the side is not repainted here.
void readHistoryBack(const TProjectFile &file, const TElementDocXML *back, TPageBC &side, TCardInfo &card,
                     CardGeometry &geometry, bool reverse, int part)
{
    TBCBackground &bg = side.Background();
    // A negative part, which LoadSide passes, restores all three groups; 0, 1 or 2 restores one of
    // them and leaves the others as they are.
    const bool all = part < 0;
    if (all || part == 0) {
        const QString kindName = file.ReadString(back, S(u"Kind"), QString()).trimmed();
        // The position of a name in kKindNames is the numeric fill mode, as in writeHistoryBack. A
        // name that is not in the table leaves the current mode unchanged.
        for (size_t i = 0; i < kKindNames.size(); ++i) {
            if (SameTextAscii(kindName, kKindNames[i]))
                bg.FillMode = TFillMode(int(i));
        }
        bg.Color = readColor(file, back, S(u"Color"), bg.Color);
        bg.Color1 = readColor(file, back, S(u"Color1"), bg.Color1);
        bg.Color2 = readColor(file, back, S(u"Color2"), bg.Color2);
        bg.ColorFillStyle =
            std::clamp(readInt(file, back, S(u"GradType"), bg.ColorFillStyle), 0, kLastTwoColorStyle);
        // Gallery pictures are found by name in this program's folders; the user's picture is the
        // file this run named.
        bg.PictureUser = file.ReadString(back, S(u"PictureUser"), QString());
        bg.PictureTexture =
            GalleryPicturePath(kTexturesFolder, file.ReadString(back, S(u"PictureTexture"), {}));
        bg.PictureTemplate =
            GalleryPicturePath(kPicturesFolder, file.ReadString(back, S(u"PictureTemplate"), {}));
        readAdjustments(file, back, bg);

        // The card record has to follow the background, because the next WritePage takes most of
        // its values from the card. BGColor1 gets the colour that matters in this mode, the
        // reverse of the choice made when writing.
        card.BGType = bg.FillMode;
        card.BGColor1 = bg.FillMode == bgTwoColors ? bg.Color1 : bg.Color;
        card.BGColor2 = bg.Color2;
        card.BGStyle = bg.ColorFillStyle;
        card.BGPictureUser = bg.PictureUser;
        card.BGPictureTexture = bg.PictureTexture;
        card.BGPictureTemplate = bg.PictureTemplate;
    }
    if (all || part == 1) {
        bg.Frame = file.ReadBoolean(back, S(u"Frame"), false);
        if (bg.Frame) {
            // Width and colour are read only when the frame is on, with the card's own values as
            // fallback and the width held to 0..1000. Afterwards the card copies whatever the
            // background holds, so the two agree in either case.
            bg.FrameWidth = std::clamp(readInt(file, back, S(u"BackFrame"), card.FrameSize), 0, 1000);
            bg.FrameColor = readColor(file, back, S(u"FrameColor"), card.FrameColor);
        }
        card.UseFrame = bg.Frame;
        card.FrameSize = bg.FrameWidth;
        card.FrameColor = bg.FrameColor;
    }
    if (all || part == 2) {
        bg.Margins = std::clamp(readInt(file, back, S(u"Polem"), 3), 0, 1000);
        card.Borders = bg.Margins;
        // Only the face sets the margin of the whole card; the reverse changes just its own
        // record. marginMm is assigned before SafeMarginPixels() is called, so that the call sees
        // the new margin.
        if (!reverse) {
            geometry.marginMm = card.Borders;
            geometry.safeMarginPixels = geometry.SafeMarginPixels();
        }
    }
}

// Takes off the reverse's 1000, since WritePage names elements by face id. A null page must be
// caught here: GetElementXML would take a null parent as the document root and search there
// instead.
const TElementDocXML *elementOf(const TProjectFile &file, const TElementDocXML *page, int id)
{
    return page ? file.GetElementXML(QString::number(FaceId(id)), page) : nullptr;
}

// The class a recorded element names, created and appended to the side; null for the grid and for
// anything the record cannot rebuild.
TBitmapLayer *createFor(const TProjectFile &file, const TElementDocXML *e, TPageBC &side, int id)
{
    // The class is chosen only when "LayID" and the id's own range agree; a missing "LayID" reads
    // as -1 and matches no branch. The map shares kPictureLayId with ordinary pictures, so its id
    // is tested before theirs.
    const qint64 layId = file.ReadInteger(e, S(u"LayID"), -1);
    const int face = FaceId(id);
    TBitmapLayer *layer = nullptr;
    if (layId == kTextLayId && face >= CardIds::kContactFirst && face <= CardIds::kFreeTextLast)
        layer = side.Layers().Create<TTextLayer>();
    else if (layId == kLineLayId && LayerKindOfId(face) == TLayerKind::Line)
        layer = side.Layers().Create<TShapesLine>();
    else if (layId == kRectangleLayId && LayerKindOfId(face) == TLayerKind::Rectangle)
        layer = side.Layers().Create<TShapesRectangle>();
    else if (layId == kOvalLayId && LayerKindOfId(face) == TLayerKind::Oval)
        layer = side.Layers().Create<TShapesOval>();
    else if (layId == kPictureLayId && face == CardIds::kMap)
        layer = side.Layers().Create<TMapLayer>();
    else if (layId == kPictureLayId && LayerKindOfId(face) == TLayerKind::Picture)
        layer = side.Layers().Create<TPicturesLayer>();
    // The tag is the id as passed in, with the reverse's 1000 if it has it, so that FindByTag
    // finds the layer on its side later.
    if (layer)
        layer->setTag(id);
    return layer;
}

// Hands the layer to the reader of the first class that matches, so the line is tested before the
// general shape and the map before the general picture. The contact flags of the side must be set
// before a text is applied, as its visibility is taken from them.
void apply(TProjectFile &file, const TElementDocXML *e, TBitmapLayer &layer, TPageBC &side,
           const TCardInfo &card, const CardGeometry &geometry)
{
    const SideFrame f = historyFrame(side, geometry);
    if (auto *text = dynamic_cast<TTextLayer *>(&layer)) {
        // Texts keep clear of the margin and the bleed together: a margin of 3 mm and a bleed of 2
        // mm at 300 dpi give an inset of 5 mm, about 59 pixels.
        const int inset = Units::MmToPixels(card.Borders + geometry.bleedMm, geometry.dpi);
        applyText(file, e, *text, f, kVersion, geometry.dpi, inset, TCreateSideOptions{});
        const int face = FaceId(text->Tag());
        // Free texts, with ids above the contact range, are shown without asking; a contact text
        // is shown only if the side has its field enabled.
        text->setVisible(face > CardIds::kContactLast || side.TxtEnable(face));
    } else if (auto *line = dynamic_cast<TShapesLine *>(&layer)) {
        applyLine(file, e, *line, f);
    } else if (auto *shape = dynamic_cast<TShapesLayer *>(&layer)) {
        applyFilledShape(file, e, *shape, f);
    } else if (auto *map = dynamic_cast<TMapLayer *>(&layer)) {
        applyMap(file, e, *map, f);
    } else if (auto *picture = dynamic_cast<TPicturesLayer *>(&layer)) {
        applyPicture(file, e, *picture, f);
    }
}

// A negative index means that no place was recorded, and the layer stays where it is. An index
// past the end is cut to the last place: 9 among five layers becomes 4.
void placeAt(TPageBC &side, TBitmapLayer &layer, qint64 index)
{
    TLayerCollection &layers = side.Layers();
    if (index < 0)
        return;
    const int to = int(std::min<qint64>(index, layers.Count() - 1));
    const int from = layers.IndexOf(&layer);
    if (from >= 0 && from != to)
        layers.Move(from, to);
}

// A recorded "LayerIndex" counts the grid of the side the record was written from; the side it is
// applied to may have a grid where the record had none, or none where it had one.
qint64 recordedIndex(TProjectFile &file, const TElementDocXML *page, const TElementDocXML *e, const TPageBC &side)
{
    // The shift follows from which of the two has a grid. Recorded place 3 becomes 2 when only the
    // record had one, 4 when only the side has one, and stays 3 when both or neither do. The
    // result does not go below 0, since placeAt would take a negative number as no place at all.
    const qint64 index = file.ReadInteger(e, S(u"LayerIndex"), -1);
    if (index < 0)
        return index;
    bool sideGrid = false;
    for (const auto &layer : side.Layers())
        sideGrid = sideGrid || isGrid(*layer);
    bool recordGrid = false;
    if (const TElementDocXML *grid = elementOf(file, page, CardIds::kGrid))
        recordGrid = file.ReadInteger(grid, S(u"LayID"), 0) == kGridLayId;
    return std::max<qint64>(0, index + (sideGrid ? 1 : 0) - (recordGrid ? 1 : 0));
}

// Stops at the first grid found, because SendToBack reorders the list that is being walked.
void gridToBack(TPageBC &side)
{
    TLayerCollection &layers = side.Layers();
    for (int i = 0; i < layers.Count(); ++i) {
        if (isGrid(*layers.Items(i))) {
            layers.SendToBack(layers.Items(i));
            break;
        }
    }
}

} // namespace

// The page must not be null, because AddElementXML answers a null parent by creating a new
// document root. Every layer takes one number of the running index, the grid too, and
// recordedIndex and LoadSide allow for that when they read it back.
void WritePage(TProjectFile &file, TElementDocXML *page, const TPageBC &side, const TCardInfo &card,
               const CardGeometry &geometry, const TKeepBitmap &keepBitmap)
{
    TElementDocXML *project = file.AddElementXML(S(u"Project"), page);
    file.WriteInteger(project, S(u"Width"), card.CardW);
    file.WriteInteger(project, S(u"Height"), card.CardH);
    file.WriteInteger(project, S(u"LogoType"), card.LogoType);
    // The side's card kind, which a template applied from the browser's list can change.
    file.WriteInteger(project, S(u"BCkind"), side.Kind());
    writeHistoryBack(file, file.AddElementXML(S(u"Back"), page), side, card, geometry);
    TElementDocXML *flags = file.AddElementXML(S(u"PageTxtEnable"), page);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        file.WriteBoolean(flags, QString::number(id), side.TxtEnable(id));

    const SideFrame f = historyFrame(side, geometry);
    std::unique_ptr<QTemporaryDir> scratch;
    int index = 0;
    for (const auto &layer : side.Layers()) {
        const int faceId = FaceId(layer->Tag());
        TElementDocXML *e = file.AddElementXML(QString::number(faceId), page);
        if (dynamic_cast<const TTextLayer *>(layer.get()))
            file.WriteInteger(e, S(u"LayID"), kTextLayId);
        writeCommon(file, e, *layer, index++, f);
        if (isGrid(*layer))
            file.WriteInteger(e, S(u"LayID"), kGridLayId);
        else if (const auto *shape = dynamic_cast<const TShapesLayer *>(layer.get()))
            writeShape(file, e, *shape);
        else if (const auto *map = dynamic_cast<const TMapLayer *>(layer.get()))
            writeMap(file, e, *map, scratch, keepBitmap);
        else if (const auto *picture = dynamic_cast<const TPicturesLayer *>(layer.get()))
            writePicture(file, e, *picture, f);
        else if (const auto *text = dynamic_cast<const TTextLayer *>(layer.get()))
            writeText(file, e, *text, f);
    }
}

// Reads this one value from the "Project" element that WritePage adds, without touching a side or
// a card record.
int ReadLogoType(const TProjectFile &file, const TElementDocXML *page, int fallback)
{
    const TElementDocXML *project = page ? file.GetElementXML(S(u"Project"), page) : nullptr;
    return readInt(file, project, S(u"LogoType"), fallback);
}

// Everything that can fail is checked before a layer exists, so a null result leaves the side as
// it was. createFor appends the layer at the end; only then can it be filled in and moved to its
// recorded place.
TBitmapLayer *RebuildLayer(TProjectFile &file, const TElementDocXML *page, TPageBC &side,
                           const TCardInfo &card, const CardGeometry &geometry, int id)
{
    const TElementDocXML *e = elementOf(file, page, id);
    if (!e || side.Layers().FindByTag(id))
        return nullptr;
    TBitmapLayer *layer = createFor(file, e, side, id);
    if (!layer)
        return nullptr;
    apply(file, e, *layer, side, card, geometry);
    placeAt(side, *layer, recordedIndex(file, page, e, side));
    return layer;
}

// Unlike RebuildLayer this needs the layer to be there already, and it refuses the grid. False
// means that nothing was changed.
bool ReapplyLayer(TProjectFile &file, const TElementDocXML *page, TPageBC &side, const TCardInfo &card,
                  const CardGeometry &geometry, int id)
{
    const TElementDocXML *e = elementOf(file, page, id);
    TBitmapLayer *layer = side.Layers().FindByTag(id);
    if (!e || !layer || isGrid(*layer))
        return false;
    // A contact-field text's step also brings back whether the side shows its field (hiding it is one).
    if (const int face = FaceId(id); face >= CardIds::kContactFirst && face <= CardIds::kContactLast) {
        // The flag has to be set before apply below, which takes the text's visibility from it. A
        // field without a recorded flag counts as enabled.
        if (const TElementDocXML *flags = file.GetElementXML(S(u"PageTxtEnable"), page))
            side.setTxtEnable(face, file.ReadBoolean(flags, QString::number(face), true));
    }
    apply(file, e, *layer, side, card, geometry);
    placeAt(side, *layer, recordedIndex(file, page, e, side));
    return true;
}

void RestoreBackground(const TProjectFile &file, const TElementDocXML *page, TPageBC &side, TCardInfo &card,
                       CardGeometry &geometry, bool reverse, int part)
{
    const TElementDocXML *back = page ? file.GetElementXML(S(u"Back"), page) : nullptr;
    if (!back)
        return;
    // All values are read first and the side is repainted once after them. A page without "Back"
    // has returned by now, with neither values nor painting touched.
    readHistoryBack(file, back, side, card, geometry, reverse, part);
    SetVisaBack(side, card, geometry);
}

// The order matters: old objects go first, then size and bleed are read, the canvas is made from
// them, the contact flags are set, and only then are layers built, because apply depends on the
// canvas size and the flags. Stacking comes last, when all layers exist.
void LoadSide(TProjectFile &file, const TElementDocXML *page, TPageBC &side, TCardInfo &card,
              CardGeometry &geometry, bool reverse)
{
    if (!page)
        return;
    TLayerCollection &layers = side.Layers();
    // Walks from the end, so that deleting a layer does not shift the ones still to be visited.
    for (int i = layers.Count() - 1; i >= 0; --i) {
        if (!isGrid(*layers.Items(i)))
            layers.Delete(i);
    }

    const TElementDocXML *project = file.GetElementXML(S(u"Project"), page);
    const int w = readInt(file, project, S(u"Width"), 90);
    const int h = readInt(file, project, S(u"Height"), 50);
    // A missing size and a zero or negative one both end as 90 by 50, so the canvas is never made
    // from an empty card.
    card.CardW = w > 0 ? w : 90;
    card.CardH = h > 0 ? h : 50;
    card.LogoType = readInt(file, project, S(u"LogoType"), card.LogoType);
    // A kind that IsValidCardKind refuses leaves the side's present kind in place.
    if (const int kind = readInt(file, project, S(u"BCkind"), 0); IsValidCardKind(kind))
        side.setKind(kind);
    geometry.widthMm = card.CardW;
    geometry.heightMm = card.CardH;

    if (const TElementDocXML *back = file.GetElementXML(S(u"Back"), page)) {
        // The bleed sizes the canvas: a step that changed it (the resize dialog) gives it back.
        geometry.bleedMm = std::clamp(readInt(file, back, S(u"BackObrez"), geometry.bleedMm), 0, 100);
        readHistoryBack(file, back, side, card, geometry, reverse, -1);
    }
    CreateNewProject(side, geometry);
    SetVisaBack(side, card, geometry);

    const TElementDocXML *flags = file.GetElementXML(S(u"PageTxtEnable"), page);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        side.setTxtEnable(id, file.ReadBoolean(flags, QString::number(id), true));

    // Lines, rectangles, ellipses, pictures and texts, in that order, then the recorded stacking.
    std::map<TBitmapLayer *, const TElementDocXML *> stored;
    // Both ends of the range are included, and ids without an element are skipped. The element is
    // looked up by face id while the new layer gets the id of the side being loaded, so a record
    // of the face can fill the reverse.
    const auto rebuildRange = [&](int first, int last) {
        for (int id = first; id <= last; ++id) {
            const TElementDocXML *e = elementOf(file, page, id);
            if (!e)
                continue;
            if (TBitmapLayer *layer = createFor(file, e, side, SideId(id, reverse))) {
                apply(file, e, *layer, side, card, geometry);
                stored[layer] = e;
            }
        }
    };
    // The three shape ranges run one id past their last constant. createFor still builds a layer
    // there only if LayerKindOfId gives that id the matching kind.
    rebuildRange(CardIds::kLineFirst, CardIds::kLineLast + 1);
    rebuildRange(CardIds::kRectangleFirst, CardIds::kRectangleLast + 1);
    rebuildRange(CardIds::kOvalFirst, CardIds::kOvalLast + 1);
    rebuildRange(CardIds::kPictureFirst, CardIds::kPictureLast);
    rebuildRange(CardIds::kMap, CardIds::kMap);
    rebuildRange(CardIds::kContactFirst, CardIds::kFreeTextLast);
    // A record's "LayerIndex" counts the editing grid of the side it was written from, which the side
    // rebuilt here may lack (a copy of the face on the new reverse): the indices are taken as ranks, so
    // the objects keep their order whether a grid lies under them or not.
    std::vector<std::pair<qint64, TBitmapLayer *>> ranked;
    // The grid ranks -1 and comes first; a layer without a recorded index ranks as the layer count
    // and goes after the others. Objects recorded at 1, 2 and 3 above a grid end at 0, 1 and 2 on
    // a side without one.
    for (int i = 0; i < layers.Count(); ++i) {
        TBitmapLayer *layer = layers.Items(i);
        const auto it = stored.find(layer);
        const qint64 rank = isGrid(*layer) ? -1
                            : it != stored.end() ? file.ReadInteger(it->second, S(u"LayerIndex"), layers.Count())
                                                 : layers.Count();
        ranked.emplace_back(rank, layer);
    }
    // The sort is stable, so layers with equal ranks keep the order in which they were built
    // above.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Places are filled from 0 upwards, so each layer still to be moved lies at i or later and the
    // finished places are not disturbed. The index is looked up anew each time because earlier
    // moves shift the rest.
    for (int i = 0; i < int(ranked.size()); ++i)
        layers.Move(layers.IndexOf(ranked[size_t(i)].second), i);
    gridToBack(side);
}

} // namespace HistorySchema

} // namespace vellumo
