// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardschema.h"

#include "base/programfolders.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/gradient.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "persist/projectfile.h"
#include "persist/tempmanager.h"
#include "pictures/pictureloader.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace vellumo {

namespace CardUnits {

// Maps a canvas pixel to 1/300 of the trimmed length, counted from the trim edge at m. With length
// 640 and m 20 the trimmed length is 600, so pixel 320 gives 300 / 600 * 300 = 150. A pixel inside
// the bleed gives a negative result: 18 becomes -1.
int PositionToUnits(double pixel, int length, int m)
{
    const int trimmed = length - 2 * m;
    // A bleed that takes up the whole length would make the division below run on zero or flip the
    // sign, so such a canvas yields 0.
    if (trimmed <= 0)
        return 0;
    return Units::RoundHalfEven((pixel - m) / trimmed * 300.0);
}

// Inverse of PositionToUnits for the same length and m, up to rounding: 150 units at length 640
// and m 20 give 600 * 150 / 300 + 20 = 320. The offset m is whole, so adding it after the rounding
// changes nothing.
int UnitsToPosition(double units, int length, int m)
{
    return Units::RoundHalfEven((length - 2 * m) * units / 300.0) + m;
}

// A font height is a length and not a place, so m is taken off the canvas height but not off the
// value itself. At height 640 and m 20, a font height of 30 becomes 30 / 600 * 10000 = 500 units.
int TextSizeToUnits(double fontHeight, int height, int m)
{
    const int trimmed = height - 2 * m;
    if (trimmed <= 0)
        return 0;
    return Units::RoundHalfEven(fontHeight / trimmed * 10000.0);
}

// Inverse of TextSizeToUnits: 500 units at height 640 and m 20 give 600 * 500 / 10000 = 30. A
// trimmed height of zero or less gives no positive result, which applyText tests for before it
// sets the font.
int UnitsToTextSize(double units, int height, int m, double dpi)
{
    // The size is a share of the trimmed height, so it already scales with the canvas: a card read at
    // 1200 dpi gets twice the font height of the same card at 600. Dividing again by the resolution, as
    // files read only at 600 dpi could afford, would halve every text of a 1200-dpi export.
    Q_UNUSED(dpi);
    return Units::RoundHalfEven((height - 2 * m) * units / 10000.0);
}

// Unlike positions, strokes are scaled by the full canvas length, with the bleed included. The
// caller picks which side that is: applyLine passes the longer one for the outline and the dashes,
// applyFilledShape the width.
int StrokeFromUnits(double units, int length)
{
    return Units::RoundHalfEven(units / kStrokeBase * length);
}

} // namespace CardUnits

namespace {

using namespace CardSchema;

// Turns a tag literal into a QString. The text has to end in a zero character, because no length
// is passed; each call builds a new string.
QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The contact fields in the order "Data" stores them, with the ids of their texts.
struct ContactTag
{
    const char16_t *name;
    int id;
};
// Both WriteSideXML and CreateSide walk this table, so a field added here is written and read
// under the same tag. Each id must be one for which TCardInfo::ContactText has a text, since both
// loops dereference the result without a test.
constexpr std::array<ContactTag, 11> kDataOrder = {{
    {u"vnCompany", CardIds::kCompany},
    {u"vnSlogan", CardIds::kSlogan},
    {u"vnAdres", CardIds::kAddress},
    {u"vnSite", CardIds::kSite},
    {u"vnDesc", CardIds::kDescription},
    {u"vnPerson", CardIds::kPerson},
    {u"vnJob", CardIds::kJob},
    {u"vnPhone1", CardIds::kPhone1},
    {u"vnPhone2", CardIds::kPhone2},
    {u"vnEmail", CardIds::kEmail},
    {u"vnInfo2", CardIds::kInfo},
}};

// Where a contact text is put before its stored values are applied (canvas pixels).
constexpr int kContactTextX = 120;
// Indexed by id - kContactFirst in readTexts, so the order is that of the ids and not that of
// kDataOrder. The contact id range may not grow past these 11 entries.
constexpr std::array<int, 11> kContactTextY = {10, 10, 50, 60, 70, 85, 85, 100, 115, 130, 140};
// A text position files of the old program leave out; newer files store every position, -1 included.
constexpr qint64 kPositionNotGiven = -1;

// The index is the fill mode number itself: writers look a name up by BGType, and readers turn a
// matching index back into bgSolid, bgTwoColors and so on. Reordering the names or the enumeration
// alone would make stored cards open with another fill.
constexpr std::array<const char16_t *, 5> kKindNames = {u"Solid", u"Two", u"Texture", u"Picture", u"File"};

// Joins a tag prefix to the background field it describes, so that writeAdjustments and
// readAdjustments can loop over the three picture kinds and build tags such as
// "BCSPictureUserBrightness" from one table.
struct PictureKindNames
{
    const char16_t *bcs;
    TBCS TBCBackground::*member;
};
constexpr std::array<PictureKindNames, 3> kBcsKinds = {{
    {u"BCSPictureUser", &TBCBackground::BCSPictureUser},
    {u"BCSPictureTexture", &TBCBackground::BCSPictureTexture},
    {u"BCSPictureTemplate", &TBCBackground::BCSPictureTemplate},
}};

// Pairs a tag with the flag it stores through a pointer to member; the writer and the reader share
// the table and so cannot drift apart in their tag names.
struct FlipName
{
    const char16_t *name;
    bool TBCBackground::*member;
};
constexpr std::array<FlipName, 6> kFlips = {{
    {u"FlipPicTextureH", &TBCBackground::FlipPicTextureH},
    {u"FlipPicTextureV", &TBCBackground::FlipPicTextureV},
    {u"FlipPicTemplateH", &TBCBackground::FlipPicTemplateH},
    {u"FlipPicTemplateV", &TBCBackground::FlipPicTemplateV},
    {u"FlipPicUserH", &TBCBackground::FlipPicUserH},
    {u"FlipPicUserV", &TBCBackground::FlipPicUserV},
}};

// Relative to the program folder. The closing slash is needed because GalleryPicturePath appends
// the picture name directly.
const QString kTexturesFolder = QStringLiteral("Data/Images/Textures/");
const QString kPicturesFolder = QStringLiteral("Data/Images/Pictures/");

// The tag is reduced to its face id first, so the grid is recognised on the reverse side as well.
bool isGrid(const TBitmapLayer &layer)
{
    return FaceId(layer.Tag()) == CardIds::kGrid;
}

// A file is embedded only when it is a picture; a missing or broken file would otherwise be stored as an
// empty entry or as junk that no reader can show. Files of the program folder are only referred to.
bool worthStoring(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    // The path is made absolute and its ".." parts are resolved before the prefix test. Otherwise
    // a relative path into the program folder would be missed, and one that starts there but
    // climbs out would match.
    const QString absolute = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    if (absolute.startsWith(ProgramFolders::programFolder()))
        return true;
    // A picture whose header names its size is one; decoding a large photo only to know that would cost
    // more than the whole rest of the save.
    QImageReader reader(fileName);
    // The format is taken from the bytes and not from the suffix, so a picture saved under the
    // wrong extension still counts as one.
    reader.setDecideFormatFromContent(true);
    if (reader.canRead() && reader.size().isValid() && !reader.size().isEmpty())
        return true;
    // Some image handlers cannot tell the size before decoding, and the picture loader may read
    // what QImageReader does not. Only those files pay for a trial load.
    return !LoadPicture(fileName, 16, 16).Bitmap.isNull();
}

// The fallback covers two cases: the tag is absent, or its text does not parse as a colour.
// Callers choose it by use, such as white for a background and black for text and strokes.
TColor readColor(const TProjectFile &file, const TElementDocXML *element, const QString &tag, TColor fallback)
{
    if (!file.TagExists(element, tag))
        return fallback;
    return TryStringToColor(file.ReadString(element, tag, QString())).value_or(fallback);
}

// Narrows the 64-bit value of the container to int. A number outside the int range gives the
// fallback and is not cut to the nearest limit: 3000000000 in "Opas" reads as 255 because that is
// the fallback there, not because of the clamp around the call.
int readInt(const TProjectFile &file, const TElementDocXML *element, const QString &tag, int fallback)
{
    const qint64 v = file.ReadInteger(element, tag, fallback);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fallback;
    return int(v);
}

// The picture adjustments and flips of the three picture kinds, kept whatever the fill mode.
void writeAdjustments(TProjectFile &file, TElementDocXML *back, const TBCBackground &bg)
{
    for (const PictureKindNames &k : kBcsKinds) {
        const TBCS &bcs = bg.*(k.member);
        const QString prefix = S(k.bcs);
        file.WriteInteger(back, prefix + S(u"Brightness"), bcs.Brightness);
        file.WriteInteger(back, prefix + S(u"Contrast"), bcs.Contrast);
        file.WriteInteger(back, prefix + S(u"Saturation"), bcs.Saturation);
        file.WriteInteger(back, prefix + S(u"Transparent"), bcs.Transparent);
    }
    for (const FlipName &flip : kFlips)
        file.WriteBoolean(back, S(flip.name), bg.*(flip.member));
}

// Counterpart of writeAdjustments. A missing value becomes 50, the middle of the range, and a
// stored one is limited to 0..100, so 140 is read as 100. A missing flip is off.
void readAdjustments(const TProjectFile &file, const TElementDocXML *back, TBCBackground &bg)
{
    for (const PictureKindNames &k : kBcsKinds) {
        TBCS &bcs = bg.*(k.member);
        const QString prefix = S(k.bcs);
        bcs.Brightness = std::clamp(readInt(file, back, prefix + S(u"Brightness"), 50), 0, 100);
        bcs.Contrast = std::clamp(readInt(file, back, prefix + S(u"Contrast"), 50), 0, 100);
        bcs.Saturation = std::clamp(readInt(file, back, prefix + S(u"Saturation"), 50), 0, 100);
        bcs.Transparent = std::clamp(readInt(file, back, prefix + S(u"Transparent"), 50), 0, 100);
    }
    for (const FlipName &flip : kFlips)
        bg.*(flip.member) = file.ReadBoolean(back, S(flip.name), false);
}

// ---------------------------------------------------------------- writing

struct SideFrame
{
    int W = 0;
    int H = 0;
    int m = 0;
    // An undo record rather than a file: see HistorySchema.
    bool history = false;
};

// Undo records keep positions in the file's unit without rounding them to whole units: a unit is some
// seven canvas pixels, and undoing a one-pixel nudge must give the pixel back.
double exactUnits(double pixel, int length, int m)
{
    const int trimmed = length - 2 * m;
    return trimmed > 0 ? (pixel - m) / trimmed * 300.0 : 0.0;
}

// Inverse of exactUnits. The result is rounded to 1/1024 pixel, a step that a double holds
// exactly, so a left edge of 20 or 20.5 comes back as that very number and compares equal to the
// original.
double exactPosition(double units, int length, int m)
{
    // Fifteen significant digits leave a residue of 1e-12 pixels; snap it away.
    return std::round(((length - 2 * m) * units / 300.0 + m) * 1024.0) / 1024.0;
}

// The tag is the same in both forms, but a record holds a fractional number and a file a whole
// one. The reader must therefore be told by the same history flag which form to expect;
// storedPosition does that.
void writePosition(TProjectFile &file, TElementDocXML *e, const char16_t *tag, double pixel, int length,
                   const SideFrame &f)
{
    if (f.history)
        file.WriteDouble(e, S(tag), exactUnits(pixel, length, f.m));
    else
        file.WriteInteger(e, S(tag), CardUnits::PositionToUnits(pixel, length, f.m));
}

// Stores the rectangle as four edges and not as a place with a size, since right and bottom go
// through the same conversion as left and top. The index goes out twice: "Position" is read into
// FShapePosit of shapes, and "LayerIndex" drives the stacking on load.
void writeCommon(TProjectFile &file, TElementDocXML *e, const TBitmapLayer &layer, int index,
                 const SideFrame &f)
{
    const QRectF r = layer.Location();
    writePosition(file, e, u"PosX", r.left(), f.W, f);
    writePosition(file, e, u"PosY", r.top(), f.H, f);
    writePosition(file, e, u"PosX2", r.right(), f.W, f);
    writePosition(file, e, u"PosY2", r.bottom(), f.H, f);
    file.WriteInteger(e, S(u"Position"), index);
    file.WriteInteger(e, S(u"LayerIndex"), index);
}

// The solid name stands after the switch, so a value outside the enumeration is also stored as
// solid. applyText applies the same rule to names it does not know.
QString fillModeName(TGR32_TextFillMode mode)
{
    switch (mode) {
    case tfmGradient:
        return S(u"tfmGradient");
    case tfmTexture:
        return S(u"tfmTexture");
    case tfmSolid:
        break;
    }
    return S(u"tfmSolid");
}

QString hAlignName(TGR32_TextHAlign align)
{
    switch (align) {
    case tahCenter:
        return S(u"tahCenter");
    case tahRight:
        return S(u"tahRight");
    case tahLeft:
        break;
    }
    return S(u"tahLeft");
}

// "Pos_fixa" numbers the anchoring differently from TTextAlign.
int posFixaOf(TTextAlign align)
{
    switch (align) {
    case taCenter:
        return 0;
    case taLeft:
        return 1;
    case taRight:
        return 2;
    case taNone:
        break;
    }
    return 3;
}

// Numbers outside 0..2 mean no anchoring, so a text with an unknown value keeps its stored place
// instead of jumping to an edge.
TTextAlign alignOfPosFixa(int value)
{
    switch (value) {
    case 0:
        return taCenter;
    case 1:
        return taLeft;
    case 2:
        return taRight;
    default:
        return taNone;
    }
}

// Stores the properties of a text. In a file the wording of a contact text is left out, because it
// is already under "Data" and readTexts takes it from the card. The box size is stored by
// writeCommon, but applyText measures it afresh.
void writeText(TProjectFile &file, TElementDocXML *e, const TTextLayer &layer, const SideFrame &f)
{
    const TGR32_Text &t = layer.Text();
    // Undo gives contact texts back with the text they showed, so the record holds every text.
    if (f.history || FaceId(layer.Tag()) > CardIds::kContactLast)
        file.WriteString(e, S(u"Text"), layer.OriginalText());
    file.WriteInteger(e, S(u"Opas"), layer.MasterAlpha());
    // Rounding is harmless here even in undo records: at a trimmed height of 600 a unit is 0.06
    // pixels. A font height of 31 is stored as 517, which gives 31.02 and so 31 again.
    file.WriteInteger(e, S(u"Size"), CardUnits::TextSizeToUnits(t.FontHeight(), f.H, f.m));
    // The style tags are written only when the style is on; applyText takes a missing tag as 0 and
    // tests for exactly 1.
    if (t.FontStyle().testFlag(fsBold))
        file.WriteInteger(e, S(u"Font_bold"), 1);
    if (t.FontStyle().testFlag(fsItalic))
        file.WriteInteger(e, S(u"Font_italic"), 1);
    file.WriteString(e, S(u"Font_name"), t.FontName());
    // One number carries both the switch and the length: 0 means no contour, and the reader turns
    // the contour on for anything above 0.
    file.WriteInteger(e, S(u"Cont"), t.ContureEnable() ? Units::RoundHalfEven(t.ContureLength()) : 0);
    file.WriteString(e, S(u"Cont_color"), ColorToString(WinColor(t.ContureColor())));
    file.WriteInteger(e, S(u"Pos_fixa"), posFixaOf(layer.PageTextAlign()));
    file.WriteString(e, S(u"FillMode"), fillModeName(t.FillMode()));
    // Only the colours or the texture name of the current mode are stored. On reading, colours
    // that are absent become black.
    switch (t.FillMode()) {
    case tfmSolid:
        file.WriteString(e, S(u"Font_color"), ColorToString(WinColor(t.FillSolid())));
        break;
    case tfmGradient:
        file.WriteString(e, S(u"Font_color1"), ColorToString(WinColor(t.FillGradient().Color1())));
        file.WriteString(e, S(u"Font_color2"), ColorToString(WinColor(t.FillGradient().Color2())));
        break;
    case tfmTexture:
        file.WriteString(e, S(u"FillTextureName"), t.FillTextureName());
        break;
    }
    file.WriteBoolean(e, S(u"Shadow"), t.ShadowEnable());
    file.WriteBoolean(e, S(u"SpaceReplaces"), layer.SpaceReplaces());
    file.WriteString(e, S(u"CoreHAlign"), hAlignName(t.CoreHAlign()));
    file.WriteInteger(e, S(u"CoreAngle"), Units::RoundHalfEven(t.CoreAngle()));
}

// Stroke measures are stored as canvas pixels; reading scales them by the card (see CardUnits).
int strokePixels(qreal value)
{
    return Units::RoundHalfEven(value);
}

// The class of the shape decides which properties are stored. "LayID" has to fit the id range of
// the element, because layerElement and createFor both skip an element whose LayID belongs to
// another kind.
void writeShape(TProjectFile &file, TElementDocXML *e, const TShapesLayer &shape)
{
    const int face = FaceId(shape.Tag());
    file.WriteInteger(e, S(u"Opas"), shape.Opacity());
    if (const auto *line = dynamic_cast<const TShapesLine *>(&shape)) {
        file.WriteInteger(e, S(u"Width"), strokePixels(line->OutlineWidth()));
        file.WriteInteger(e, S(u"Angle"), Units::RoundHalfEven(line->Angle()));
        file.WriteString(e, S(u"Color"), ColorToString(WinColor(line->OutlineColor())));
        file.WriteBoolean(e, S(u"Outype"), line->OutlineType() == otSolid);
        file.WriteInteger(e, S(u"Length"), strokePixels(line->DashLength()));
        // Two bits in one number: 1 for the tail, 2 for the origin, so 3 means arrows at both
        // ends. applyLine decodes these values.
        int arrow = 0;
        if (line->Arrows().testFlag(akTail))
            arrow |= 1;
        if (line->Arrows().testFlag(akOrigin))
            arrow |= 2;
        file.WriteInteger(e, S(u"Arrow"), arrow);
        file.WriteInteger(e, S(u"ArrowSoze"), strokePixels(line->ArrowSize()));
        file.WriteInteger(e, S(u"LayID"), kLineLayId);
        // Lines have no fill, no separate outline and no gradient, so none of the tags below may
        // be written for them.
        return;
    }
    // "Fill" false means a gradient to the reader, which tells the two apart by this flag alone.
    // It decides whether "Color" or the pair "Color1" and "Color2" takes effect.
    file.WriteBoolean(e, S(u"Fill"), shape.FillType() == ftSolid);
    if (shape.FillType() == ftGradient) {
        file.WriteString(e, S(u"Color1"), ColorToString(WinColor(shape.GradientColor1())));
        file.WriteString(e, S(u"Color2"), ColorToString(WinColor(shape.GradientColor2())));
        file.WriteInteger(e, S(u"Grados"), int(shape.GradientType()));
    } else {
        file.WriteString(e, S(u"Color"), ColorToString(WinColor(shape.FillColor())));
    }
    file.WriteBoolean(e, S(u"Outline"), shape.Outline());
    file.WriteInteger(e, S(u"OutWidth"), strokePixels(shape.OutlineWidth()));
    file.WriteString(e, S(u"OutColor"), ColorToString(WinColor(shape.OutlineColor())));
    if (const auto *rect = dynamic_cast<const TShapesRectangle *>(&shape))
        file.WriteBoolean(e, S(u"Rounded"), rect->Rounded());
    if (const auto *oval = dynamic_cast<const TShapesOval *>(&shape))
        file.WriteBoolean(e, S(u"Circle"), oval->Circle());
    // The kind is told from the id and not from the class, which relies on the ellipse ids lying
    // below kRectangleFirst.
    file.WriteInteger(e, S(u"LayID"), face >= CardIds::kRectangleFirst ? kRectangleLayId : kOvalLayId);
}

// The same picture is stored in one of two ways: an undo record gets the path under "Image", a
// file gets the picture itself, or its reference, under "ImageLayer". When the source is not worth
// storing, the element is written without a picture but keeps its place and settings.
void writePicture(TProjectFile &file, TElementDocXML *e, const TPicturesLayer &picture, const SideFrame &f)
{
    file.WriteInteger(e, S(u"LayID"), kPictureLayId);
    file.WriteBoolean(e, S(u"IsCrop"), picture.IsCrop);
    file.WriteBoolean(e, S(u"IsGray"), picture.IsGrayscale);
    file.WriteBoolean(e, S(u"IsFlipH"), picture.IsFlipH);
    file.WriteBoolean(e, S(u"IsFlipV"), picture.IsFlipV);
    file.WriteBoolean(e, S(u"IsCat"), picture.IsCat);
    file.WriteBoolean(e, S(u"IsProps"), picture.AspectProp);
    file.WriteInteger(e, S(u"Opas"), picture.MasterAlpha());
    file.WriteInteger(e, S(u"Fixa"), picture.Fixa);
    // A catalogue logo is referred to by its place in the program folder.
    const QString source = picture.SourcePath(ProgramFolders::programFolder());
    // An undo record names the file the picture came from; it stays on disk while the program runs.
    if (f.history)
        file.WriteString(e, S(u"Image"), source);
    else if (worthStoring(source))
        file.WriteFile(e, S(u"ImageLayer"), source);
    file.WriteString(e, S(u"CatGroup"), picture.CatGroup);
    if (picture.IsCrop) {
        const QRect r = picture.CropRect;
        file.WriteInteger(e, S(u"CropLeft"), r.left());
        // The right edge is left plus width, because QRect::right() is one less. A crop at left 10
        // with width 100 is stored as 10 and 110, and applyPicture gets 110 - 10 = 100 back;
        // right() would give 109 and shrink the crop by a pixel with each save.
        file.WriteInteger(e, S(u"CropRight"), r.left() + r.width());
        file.WriteInteger(e, S(u"CropTop"), r.top());
        file.WriteInteger(e, S(u"CropBottom"), r.top() + r.height());
    }
}

// The map editor's picture has no file of its own: its bitmap is embedded as a PNG, so the card shows the
// same map after reopening (the map itself, its centre and markers, cannot be stored).
void writeMap(TProjectFile &file, TElementDocXML *e, const TMapLayer &map,
              std::unique_ptr<QTemporaryDir> &scratch, const HistorySchema::TKeepBitmap &keep = {})
{
    file.WriteInteger(e, S(u"LayID"), kPictureLayId);
    file.WriteBoolean(e, S(u"IsCrop"), false);
    file.WriteBoolean(e, S(u"IsGray"), false);
    file.WriteBoolean(e, S(u"IsFlipH"), false);
    file.WriteBoolean(e, S(u"IsFlipV"), false);
    file.WriteBoolean(e, S(u"IsCat"), false);
    file.WriteBoolean(e, S(u"IsProps"), map.AspectProp);
    file.WriteInteger(e, S(u"Opas"), map.MasterAlpha());
    file.WriteInteger(e, S(u"Fixa"), map.Fixa);
    // A map that has not been drawn yet leaves its element without a picture; applyMap then
    // creates the layer without setting a bitmap.
    if (map.Bitmap().isNull())
        return;
    if (keep) {
        file.WriteString(e, S(u"Image"), keep(map.Bitmap()));
        return;
    }
    // The folder is made only when a side really holds a map, and the caller owns it. It is
    // deleted with the caller's pointer, so the PNG must have been taken into the file before
    // that.
    if (!scratch)
        scratch = std::make_unique<QTemporaryDir>();
    const QString copy = scratch->filePath(S(u"map.png"));
    // If the folder could not be created or the bitmap could not be saved, the entry is left out
    // and the rest of the side is still written.
    if (scratch->isValid() && map.Bitmap().save(copy, "PNG"))
        file.WriteFile(e, S(u"ImageLayer"), copy);
}

// Stores the background and the measures of a side. The size comes from faceCard and the fill from
// card, so a reverse side repeats the size of the front while keeping its own fill. Bleed and card
// kind go only into projects; for other files CreateSide reads a bleed of 0.
void writeBack(TProjectFile &file, TElementDocXML *back, const TSideWriteSource &source, TCardFileKind kind)
{
    const TCardInfo &card = *source.card;
    const TBCBackground &bg = source.side->Background();
    if (kind == TCardFileKind::Project) {
        file.WriteInteger(back, S(u"BackObrez"), source.geometry->bleedMm);
        file.WriteInteger(back, S(u"BCkind"), source.side->Kind());
    }
    file.WriteInteger(back, S(u"Width"), source.faceCard->CardW);
    file.WriteInteger(back, S(u"Height"), source.faceCard->CardH);
    // The frame has no flag of its own in files: readBack takes the presence of "FrameColor" as
    // the sign that there is one. Writing the colour of a frame that is off would switch it on at
    // the next load.
    if (card.UseFrame) {
        file.WriteInteger(back, S(u"BackFrame"), card.FrameSize);
        file.WriteString(back, S(u"FrameColor"), ColorToString(card.FrameColor));
    }
    // A BGType outside the table leaves "Kind" out, and readBack then falls back to a solid white
    // background.
    if (card.BGType >= 0 && card.BGType < int(kKindNames.size()))
        file.WriteString(back, S(u"Kind"), S(kKindNames[size_t(card.BGType)]));
    if (card.BGType == bgSolid) {
        file.WriteString(back, S(u"Color"), ColorToString(card.BGColor1));
    } else if (card.BGType == bgTwoColors) {
        file.WriteString(back, S(u"Color1"), ColorToString(card.BGColor1));
        file.WriteString(back, S(u"Color2"), ColorToString(card.BGColor2));
        file.WriteInteger(back, S(u"GradType"), card.BGStyle);
    }
    file.WriteString(back, S(u"PictureTemplate"), card.BGPictureTemplate);
    file.WriteString(back, S(u"PictureTexture"), card.BGPictureTexture);
    if (!card.BGPictureUser.isEmpty() && worthStoring(card.BGPictureUser))
        file.WriteFile(back, S(u"PictureUser"), card.BGPictureUser);
    writeAdjustments(file, back, bg);
    // Rounded to whole millimetres but written as a double, the type readBack reads it with. A
    // border of 3.4 is therefore 3 after reopening.
    file.WriteDouble(back, S(u"Polem"), std::round(card.Borders));
}

// ---------------------------------------------------------------- reading

// A path stored as a plain string: program-relative (or an absolute path inside the program folder);
// anything else, and anything that climbs out of the program folder, is missing.
QString programPath(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    const QString program = ProgramFolders::programFolder();
    QString path = stored;
    // Paths stored with backslashes are unified first, as the prefix test compares with forward
    // slashes.
    path.replace(u'\\', u'/');
    const QString cleanAbsolute = QDir::cleanPath(path);
    // The test runs on the cleaned path: one that starts in the program folder and leaves it
    // through ".." no longer has the prefix and goes through resolveProgramRelative instead.
    const QString resolved =
        cleanAbsolute.startsWith(program) ? cleanAbsolute : ProgramFolders::resolveProgramRelative(stored);
    return QFileInfo(resolved).isFile() ? resolved : QString();
}

// A file the container hands back: a copy it extracted into the private temporary folder, or a file
// of the program folder. An empty embedded entry gives back its bare stored name, which names nothing
// the file may point at.
QString storedFile(TProjectFile &file, const TElementDocXML *element, const QString &tag)
{
    const QString path = file.ReadFile(element, tag, QString());
    if (path.isEmpty())
        return {};
    // A bare name would be a relative path; made absolute, it has to pass the folder tests below
    // like any other.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const TTempManager *temp = file.TempManager();
    // The test for an empty folder name is essential: startsWith with an empty string is true for
    // any path, so without it every file on the disk would count as extracted.
    const bool extracted =
        temp && !temp->PrivateFolder().isEmpty() && clean.startsWith(temp->PrivateFolder());
    if (!extracted && !clean.startsWith(ProgramFolders::programFolder()))
        return {};
    return QFileInfo(clean).isFile() ? clean : QString();
}

// A missing tag reads as 0 units, which is the trim edge at pixel m and not the canvas edge.
double storedPosition(const TProjectFile &file, const TElementDocXML *e, const char16_t *tag, int length,
                      const SideFrame &f)
{
    if (f.history)
        return exactPosition(file.ReadDouble(e, S(tag), 0), length, f.m);
    return CardUnits::UnitsToPosition(double(file.ReadInteger(e, S(tag), 0)), length, f.m);
}

// Builds the rectangle from two corners. If all four tags are missing, both corners fall on (m, m)
// and the rectangle has no size, the case applyPicture leaves early for.
QRectF storedLocation(const TProjectFile &file, const TElementDocXML *e, const SideFrame &f)
{
    const auto at = [&](const char16_t *tag, int length) { return storedPosition(file, e, tag, length, f); };
    return QRectF(QPointF(at(u"PosX", f.W), at(u"PosY", f.H)), QPointF(at(u"PosX2", f.W), at(u"PosY2", f.H)));
}

// The element of a shape or picture id, when it carries the "LayID" of its kind.
const TElementDocXML *layerElement(const TProjectFile &file, const TElementDocXML *parent, int id, int layId)
{
    const TElementDocXML *e = file.GetElementXML(QString::number(id), parent);
    if (!e || file.ReadInteger(e, S(u"LayID"), -1) != layId)
        return nullptr;
    return e;
}

// Sets what lines and filled shapes share. The location must be in place before applyFilledShape
// works out the corner radius from it.
void applyShapeCommon(const TProjectFile &file, const TElementDocXML *e, TShapesLayer &shape,
                      const SideFrame &f)
{
    shape.setLocation(storedLocation(file, e, f));
    shape.FShapePosit = readInt(file, e, S(u"Position"), 0);
    shape.setOpacity(std::clamp(readInt(file, e, S(u"Opas"), 255), 0, 255));
}

// Stroke measures beyond a tenth of the card are no stroke; they are kept within that.
qreal strokeOf(const TProjectFile &file, const TElementDocXML *e, const char16_t *tag, int fallback,
               int length)
{
    const int value = std::clamp(readInt(file, e, S(tag), fallback), 0, int(CardUnits::kStrokeBase));
    return CardUnits::StrokeFromUnits(value, length);
}

void applyLine(const TProjectFile &file, const TElementDocXML *e, TShapesLine &line, const SideFrame &f)
{
    // A named local lives until the function returns, so it spans all the setters below. Written
    // as an unnamed temporary, it would end on this very line.
    const TShapeUpdate once(line);
    // Taking the longer side gives a card and its copy turned by 90 degrees the same outline width
    // and dash length for the same stored values.
    const int longSide = f.W > f.H ? f.W : f.H;
    applyShapeCommon(file, e, line, f);
    line.setOutlineWidth(strokeOf(file, e, u"Width", 2, longSide));
    line.setAngle(std::clamp(readInt(file, e, S(u"Angle"), 0), -360, 360));
    line.setOutlineColor(Color32(readColor(file, e, S(u"Color"), 0x000000)));
    line.setOutlineType(file.ReadBoolean(e, S(u"Outype"), true) ? otSolid : otDashed);
    line.setDashLength(strokeOf(file, e, u"Length", 23, longSide));
    const int arrow = readInt(file, e, S(u"Arrow"), 0);
    TArrows arrows;
    // Only 1, 2 and 3 are understood. Any other number, such as 5, gives no arrows although its
    // lowest bit is set.
    if (arrow == 1 || arrow == 3)
        arrows |= akTail;
    if (arrow == 2 || arrow == 3)
        arrows |= akOrigin;
    line.setArrows(arrows);
    line.setArrowSize(strokeOf(file, e, u"ArrowSoze", 20, f.W));
}

// Rectangles and ellipses.
void applyFilledShape(const TProjectFile &file, const TElementDocXML *e, TShapesLayer &shape,
                      const SideFrame &f)
{
    const TShapeUpdate once(shape);
    applyShapeCommon(file, e, shape, f);
    const bool solid = file.ReadBoolean(e, S(u"Fill"), true);
    shape.setFillType(solid ? ftSolid : ftGradient);
    shape.setGradientColor1(Color32(readColor(file, e, S(u"Color1"), 0x000000)));
    shape.setGradientColor2(Color32(readColor(file, e, S(u"Color2"), 0x000000)));
    const int grados = readInt(file, e, S(u"Grados"), 0);
    // Numbers other than 1 and 2 mean the horizontal gradient, so an unknown value still gives a
    // valid type.
    shape.setGradientType(grados == 1 ? gtVertical : grados == 2 ? gtRadial : gtHorisontal);
    shape.setFillColor(Color32(readColor(file, e, S(u"Color"), 0x000000)));
    shape.setOutline(file.ReadBoolean(e, S(u"Outline"), true));
    shape.setOutlineWidth(strokeOf(file, e, u"OutWidth", 3, f.W));
    shape.setOutlineColor(Color32(readColor(file, e, S(u"OutColor"), 0x000000)));
    if (auto *rect = dynamic_cast<TShapesRectangle *>(&shape)) {
        rect->setRounded(file.ReadBoolean(e, S(u"Rounded"), true));
        if (rect->Rounded())
            rect->setRadius(0.05 * rect->Location().width());
    }
    if (auto *oval = dynamic_cast<TShapesOval *>(&shape))
        oval->setCircle(file.ReadBoolean(e, S(u"Circle"), true));
}

// Creates the shapes in a fixed order: lines, rectangles, ellipses. That order matters only for
// layers without a usable "LayerIndex". Each new layer is entered in stored with its element, so
// that restoreStacking can look up its place later.
void readShapes(TProjectFile &file, const TElementDocXML *parent, TPageBC &side, bool reverse,
                const SideFrame &f, std::map<TBitmapLayer *, const TElementDocXML *> &stored)
{
    // The range includes one id past kLineLast, as the matching loop in LoadSide does; an element
    // of another kind under that id is turned away by its LayID. The same holds for rectangles and
    // ellipses below.
    for (int id = CardIds::kLineFirst; id <= CardIds::kLineLast + 1; ++id) {
        const TElementDocXML *e = layerElement(file, parent, id, kLineLayId);
        if (!e)
            continue;
        auto *line = side.Layers().Create<TShapesLine>();
        line->setTag(SideId(id, reverse));
        applyLine(file, e, *line, f);
        stored[line] = e;
    }
    for (int id = CardIds::kRectangleFirst; id <= CardIds::kRectangleLast + 1; ++id) {
        const TElementDocXML *e = layerElement(file, parent, id, kRectangleLayId);
        if (!e)
            continue;
        auto *rect = side.Layers().Create<TShapesRectangle>();
        rect->setTag(SideId(id, reverse));
        applyFilledShape(file, e, *rect, f);
        stored[rect] = e;
    }
    for (int id = CardIds::kOvalFirst; id <= CardIds::kOvalLast + 1; ++id) {
        const TElementDocXML *e = layerElement(file, parent, id, kOvalLayId);
        if (!e)
            continue;
        auto *oval = side.Layers().Create<TShapesOval>();
        oval->setTag(SideId(id, reverse));
        applyFilledShape(file, e, *oval, f);
        stored[oval] = e;
    }
}

// The picture file of a picture element: the stored file, else the old plain path.
QString pictureSource(TProjectFile &file, const TElementDocXML *e, const SideFrame &f)
{
    // Undo records are the program's own, made in this run: their paths are taken as they stand.
    if (f.history) {
        const QString path = file.ReadString(e, S(u"Image"), QString());
        return QFileInfo(path).isFile() ? path : QString();
    }
    if (file.TagExists(e, S(u"ImageLayer"))) {
        const QString stored = storedFile(file, e, S(u"ImageLayer"));
        if (!stored.isEmpty())
            return stored;
    }
    return programPath(file.ReadString(e, S(u"Image"), QString()));
}

void applyPicture(TProjectFile &file, const TElementDocXML *e, TPicturesLayer &picture, const SideFrame &f)
{
    picture.setLocation(storedLocation(file, e, f));
    picture.IsCrop = file.ReadBoolean(e, S(u"IsCrop"), false);
    picture.IsGrayscale = file.ReadBoolean(e, S(u"IsGray"), false);
    picture.IsFlipH = file.ReadBoolean(e, S(u"IsFlipH"), false);
    picture.IsFlipV = file.ReadBoolean(e, S(u"IsFlipV"), false);
    picture.IsCat = file.ReadBoolean(e, S(u"IsCat"), false);
    picture.AspectProp = file.ReadBoolean(e, S(u"IsProps"), true);
    picture.setMasterAlpha(std::clamp(readInt(file, e, S(u"Opas"), 255), 0, 255));
    picture.Fixa = readInt(file, e, S(u"Fixa"), 4);
    picture.CatGroup = file.ReadString(e, S(u"CatGroup"), QString());
    // Without stored values the crop covers the first 100 x 100 picture pixels.
    const int left = readInt(file, e, S(u"CropLeft"), 0);
    const int right = readInt(file, e, S(u"CropRight"), 100);
    const int top = readInt(file, e, S(u"CropTop"), 0);
    const int bottom = readInt(file, e, S(u"CropBottom"), 100);
    // Right and bottom are stored one past the last pixel, so plain differences give the size: 0
    // and 100 make a crop 100 pixels wide. See writePicture.
    picture.CropRect = QRect(QPoint(left, top), QSize(right - left, bottom - top));

    const QString source = pictureSource(file, e, f);
    // IsCat, CatGroup and the file name must be set before SourcePath is asked, since the path of
    // a logo is put together from them and not taken from the file.
    if (picture.IsCat) {
        // A catalogue logo is found by its group and name in the program's logo folder, and only there.
        picture.Image = QFileInfo(source).fileName();
        const QString program = ProgramFolders::programFolder();
        const QString path = QDir::cleanPath(picture.SourcePath(program));
        // The path is cleaned before this test, so a group name with ".." in it cannot lead out of
        // the logo folder. A logo that fails loses its name but keeps its layer and place.
        if (picture.Image.isEmpty() || !path.startsWith(program + S(u"Data/Logo/")))
            picture.Image.clear();
    } else {
        picture.Image = source;
    }
    const QRectF r = picture.Location();
    // Only a rectangle with neither width nor height is left without a bitmap. The layer itself
    // stays, with the settings read above.
    if (r.width() == 0 && r.height() == 0)
        return;
    TPictureSources sources;
    sources.ProgramFolder = ProgramFolders::programFolder();
    // Done last, because the bitmap depends on the crop, the flips, the grey setting and the size
    // set above.
    if (!picture.Image.isEmpty())
        picture.RebuildBitmap(sources);
}

// The bitmap is replaced only when a source exists and loads. An existing map to which a record is
// reapplied therefore keeps its present picture when the recorded one cannot be read.
void applyMap(TProjectFile &file, const TElementDocXML *e, TMapLayer &map, const SideFrame &f)
{
    map.setLocation(storedLocation(file, e, f));
    map.setMasterAlpha(std::clamp(readInt(file, e, S(u"Opas"), 255), 0, 255));
    const QString source = pictureSource(file, e, f);
    if (!source.isEmpty()) {
        const TPictureLoadResult loaded = LoadPicture(source);
        if (!loaded.Bitmap.isNull())
            map.setBitmap(loaded.Bitmap);
    }
}

// Pictures come after the shapes and before the texts, the order that counts when no stacking is
// stored. The map has a single id and is read after the others, through the same LayID.
void readPictures(TProjectFile &file, const TElementDocXML *parent, TPageBC &side, bool reverse,
                  const SideFrame &f, std::map<TBitmapLayer *, const TElementDocXML *> &stored)
{
    for (int id = CardIds::kPictureFirst; id <= CardIds::kPictureLast; ++id) {
        const TElementDocXML *e = layerElement(file, parent, id, kPictureLayId);
        if (!e)
            continue;
        auto *picture = side.Layers().Create<TPicturesLayer>();
        picture->setTag(SideId(id, reverse));
        applyPicture(file, e, *picture, f);
        stored[picture] = e;
    }
    // The map picture: the format keeps no map to rebuild, but the picture it showed stays.
    if (const TElementDocXML *e = layerElement(file, parent, CardIds::kMap, kPictureLayId)) {
        auto *map = side.Layers().Create<TMapLayer>();
        map->setTag(SideId(CardIds::kMap, reverse));
        applyMap(file, e, *map, f);
        stored[map] = e;
    }
}

// Fills three things from one element: the card record, the background the painter uses, and the
// kind and text flags of the side. Each value is checked or limited for the card first and then
// copied to the background, so the two agree. It runs before the canvas exists and paints nothing
// itself.
void readBack(TProjectFile &file, const TElementDocXML *parent, TPageBC &side, TCardInfo &card,
              CardGeometry &geometry, const TCreateSideOptions &options)
{
    const TElementDocXML *back = file.GetElementXML(S(u"Back"), parent);
    TBCBackground &bg = side.Background();

    card.Borders = file.ReadDouble(back, S(u"Polem"), 3);
    // The finiteness test is needed besides the limits, because comparisons with a NaN are false
    // and it would slip through both.
    if (!std::isfinite(card.Borders) || card.Borders < 0 || card.Borders > 1000)
        card.Borders = 3;
    bg.Margins = Units::RoundHalfEven(card.Borders);

    const bool hasFrameColor = file.TagExists(back, S(u"FrameColor"));
    const QString frameColor = file.ReadString(back, S(u"FrameColor"), S(u"None"));
    // A frame exists when "FrameColor" is present and is not "None" in any case of letters. A
    // colour that is present but unreadable still means a frame, drawn in black.
    card.UseFrame = hasFrameColor && !SameTextAscii(frameColor.trimmed(), u"None");
    if (card.UseFrame) {
        card.FrameColor = TryStringToColor(frameColor).value_or(0x000000);
        const double backFrame = double(file.ReadInteger(back, S(u"BackFrame"), 1));
        // Millimetres, whatever the resolution the card is read at (the painter converts them).
        card.FrameSize = std::clamp(Units::RoundHalfEven(backFrame), 0, 1000);
    }
    bg.Frame = card.UseFrame;
    bg.FrameColor = card.FrameColor;
    bg.FrameWidth = card.FrameSize;

    const QString kindName = file.ReadString(back, S(u"Kind"), S(u"None")).trimmed();
    // Stays -1 when the name is missing or unknown, which leads to the default branch of the
    // switch below and a white card.
    int mode = -1;
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (SameTextAscii(kindName, kKindNames[i]))
            mode = int(i);
    }
    const QString legacyFile = file.ReadString(back, S(u"File"), QString());
    // Every picture name is kept, so switching the fill mode back later finds the earlier picture.
    QString texture = file.ReadString(back, S(u"PictureTexture"), QString());
    QString ready = file.ReadString(back, S(u"PictureTemplate"), QString());
    // In older files the single tag "File" named the picture of whichever mode was active, so it
    // is used only for that mode and only when the newer tag is empty.
    if (mode == bgTexture && texture.isEmpty())
        texture = legacyFile;
    if (mode == bgPictureIn && ready.isEmpty())
        ready = legacyFile;
    card.BGPictureTexture = GalleryPicturePath(kTexturesFolder, texture);
    card.BGPictureTemplate = GalleryPicturePath(kPicturesFolder, ready);
    // Cleared first, because the card record passed in may still hold the picture of an earlier
    // card.
    card.BGPictureUser.clear();
    if (file.TagExists(back, S(u"PictureUser")))
        card.BGPictureUser = storedFile(file, back, S(u"PictureUser"));
    // The old plain path is accepted only inside the program folder, so a user picture that was
    // stored merely by its path elsewhere is treated as missing.
    if (card.BGPictureUser.isEmpty() && mode == bgPicture)
        card.BGPictureUser = programPath(legacyFile);
    bg.PictureTexture = card.BGPictureTexture;
    bg.PictureTemplate = card.BGPictureTemplate;
    bg.PictureUser = card.BGPictureUser;

    switch (mode) {
    case bgSolid:
        card.BGType = bgSolid;
        card.BGColor1 = readColor(file, back, S(u"Color"), 0xFFFFFF);
        bg.Color = card.BGColor1;
        break;
    case bgTwoColors:
        card.BGType = bgTwoColors;
        card.BGColor1 = readColor(file, back, S(u"Color1"), 0xFFFFFF);
        card.BGColor2 = readColor(file, back, S(u"Color2"), 0xFFFFFF);
        card.BGStyle = readInt(file, back, S(u"GradType"), 0);
        // A style outside the known ones becomes the first style instead of being cut to the
        // nearest: 99 gives 0 and not kLastTwoColorStyle.
        if (card.BGStyle < 0 || card.BGStyle > kLastTwoColorStyle)
            card.BGStyle = 0;
        bg.Color1 = card.BGColor1;
        bg.Color2 = card.BGColor2;
        bg.ColorFillStyle = card.BGStyle;
        break;
    case bgTexture:
    case bgPictureIn:
    case bgPicture:
        card.BGType = mode;
        break;
    default:
        card.BGType = bgSolid;
        card.BGColor1 = 0xFFFFFF;
        bg.Color = card.BGColor1;
        break;
    }
    // After the switch BGType is one of the five modes in each branch, so the cast cannot produce
    // a value outside the enumeration.
    bg.FillMode = TFillMode(card.BGType);

    readAdjustments(file, back, bg);

    const int kind = readInt(file, back, S(u"BCkind"), 0);
    // An invalid kind is ignored and the side keeps the kind it came with.
    if (IsValidCardKind(kind))
        side.setKind(kind);

    const TElementDocXML *flags = file.GetElementXML(S(u"PageTxtEnable"), parent);
    // Texts without a flag are shown. The flags must be set before readTexts, which hides the
    // layers of those that are off.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        side.setTxtEnable(id, file.ReadBoolean(flags, QString::number(id), true));
    (void)options;
}

// The card size the side is built for.
QSizeF readCardSize(const TProjectFile &file, const TElementDocXML *back, const TCreateSideOptions &options)
{
    const qint64 storedW = file.ReadInteger(back, S(u"Width"), -1);
    const qint64 storedH = file.ReadInteger(back, S(u"Height"), -1);
    if (options.wizardCardSize) {
        bool portrait;
        // If neither measure is stored, the name of the template's folder tells the orientation.
        // Otherwise a card is upright only when its width is smaller, so a square one counts as
        // landscape.
        if (storedW == -1 && storedH == -1)
            portrait = QFileInfo(options.fileFolder).fileName().trimmed().toUpper() == S(u"VERTICAL");
        else
            portrait = storedW < storedH;
        const double large = std::max(options.wizardCardSize->width(), options.wizardCardSize->height());
        const double small = std::min(options.wizardCardSize->width(), options.wizardCardSize->height());
        return portrait ? QSizeF(small, large) : QSizeF(large, small);
    }
    // Sizes beyond a poster are no card; they would only make the canvas allocation fail.
    constexpr qint64 kMaxCardMm = 2000;
    const qint64 w = storedW > 0 && storedW <= kMaxCardMm ? storedW : 90;
    const qint64 h = storedH > 0 && storedH <= kMaxCardMm ? storedH : 50;
    return QSizeF(double(w), double(h));
}

// Works in two stages: first everything that shapes the text, then a repaint, then the place. Only
// the left and top edges are taken from the element; "PosX2" and "PosY2" are not used, as the size
// comes from the repainted text.
void applyText(TProjectFile &file, const TElementDocXML *e, TTextLayer &layer, const SideFrame &f,
               int version, double dpi, int inset, const TCreateSideOptions &options)
{
    TGR32_Text &t = layer.Text();
    if (FaceId(layer.Tag()) > CardIds::kContactLast)
        layer.setOriginalText(file.ReadString(e, S(u"Text"), options.defaultText));
    else if (f.history && file.TagExists(e, S(u"Text")))
        layer.setOriginalText(file.ReadString(e, S(u"Text"), QString()));
    if (file.TagExists(e, S(u"Size"))) {
        const double units = double(file.ReadInteger(e, S(u"Size"), 0));
        const int height = CardUnits::UnitsToTextSize(units, f.H, f.m, dpi);
        // A size that is missing, zero or negative leaves the font height the layer already has.
        if (height > 0)
            t.setFontHeight(height);
    }
    const QString fillMode = file.ReadString(e, S(u"FillMode"), S(u"tfmSolid")).trimmed();
    if (SameTextAscii(fillMode, u"tfmGradient")) {
        t.setFillMode(tfmGradient);
        t.FillGradient().setColor1(Color32(readColor(file, e, S(u"Font_color1"), 0x000000)));
        t.FillGradient().setColor2(Color32(readColor(file, e, S(u"Font_color2"), 0x000000)));
    } else if (SameTextAscii(fillMode, u"tfmTexture")) {
        t.setFillMode(tfmTexture);
        const QString fallback = S(u"sky.jpg");
        const QString stored = file.ReadString(e, S(u"FillTextureName"), fallback);
        // Only the file name of the stored texture is used, looked up in the program's texture
        // folder. The default "sky.jpg" takes the same route.
        t.setFillTextureName(GalleryPicturePath(kTexturesFolder, stored));
    } else {
        t.setFillMode(tfmSolid);
    }
    // The solid colour is kept whatever the mode, as the panel shows it.
    t.setFillSolid(Color32(readColor(file, e, S(u"Font_color"), 0x000000)));

    TFontStyles style;
    if (file.ReadInteger(e, S(u"Font_bold"), 0) == 1)
        style |= fsBold;
    if (file.ReadInteger(e, S(u"Font_italic"), 0) == 1)
        style |= fsItalic;
    t.setFontStyle(style);
    t.setFontName(file.ReadString(e, S(u"Font_name"), TGR32_Text::kDefaultFontName));

    const int contour = readInt(file, e, S(u"Cont"), 0);
    t.setContureEnable(contour > 0);
    t.setContureLength(contour > 0 ? std::min(contour, 100) : 0);
    t.setContureColor(Color32(readColor(file, e, S(u"Cont_color"), 0x000000)));

    layer.setMasterAlpha(std::clamp(readInt(file, e, S(u"Opas"), 255), 0, 255));
    t.setShadowEnable(file.ReadBoolean(e, S(u"Shadow"), false));
    layer.setSpaceReplaces(file.ReadBoolean(e, S(u"SpaceReplaces"), false));
    const QString hAlign = file.ReadString(e, S(u"CoreHAlign"), S(u"tahLeft")).trimmed();
    t.setCoreHAlign(SameTextAscii(hAlign, u"tahCenter")  ? tahCenter
                    : SameTextAscii(hAlign, u"tahRight") ? tahRight
                                                         : tahLeft);
    t.setCoreAngle(std::clamp(readInt(file, e, S(u"CoreAngle"), 0), -360, 360));
    layer.setPageTextAlign(alignOfPosFixa(readInt(file, e, S(u"Pos_fixa"), 3)));

    // Must come after the text, font, contour and angle are set and before the size is read.
    // Centring and right alignment below use the width, and a new contact layer starts with a box
    // of only 1 x 1.
    layer.RepaintText();
    const QSizeF size = layer.Location().size();
    // In files of the old program (converted old-format templates) -1 is a position that was not given:
    // the text stays where it was created. Newer files mean -1 as a place just outside the trim.
    const bool oldFile = !f.history && version < kFirstVersionWithoutTextOffset;
    const qint64 posX = file.ReadInteger(e, S(u"PosX"), 0);
    const qint64 posY = file.ReadInteger(e, S(u"PosY"), 0);
    const bool givenX = !(oldFile && posX == kPositionNotGiven);
    const bool givenY = !(oldFile && posY == kPositionNotGiven);
    // The place is left unrounded here, unlike in UnitsToPosition. With W 640, m 20 and posX 150
    // the left edge is 20 + 600 * 150 / 300 = 320.
    double left = givenX ? f.m + (f.W - 2 * f.m) * double(posX) / 300.0 : layer.Location().left();
    double top = givenY ? f.m + (f.H - 2 * f.m) * double(posY) / 300.0 : layer.Location().top();
    // The whole-number reads above cannot hold the fractions of an undo record, so both edges are
    // read again as doubles.
    if (f.history) {
        left = storedPosition(file, e, u"PosX", f.W, f);
        top = storedPosition(file, e, u"PosY", f.H, f);
    }
    // Old files need the text moved down by a fifth of its font height, 6 pixels for a height of
    // 30. A place that was not given comes from the layer and not from the file, so it is not
    // shifted.
    if (oldFile && givenY)
        top += 0.2 * t.FontHeight();
    // An anchored text ignores its stored left edge but keeps its top. With W 640, an inset of 40
    // and a text 200 wide, right alignment gives 640 - 40 - 200 = 400, so the place follows the
    // real width even if the font measures differently here.
    switch (layer.PageTextAlign()) {
    case taCenter:
        left = Units::RoundHalfEven((f.W - size.width()) / 2.0);
        break;
    case taLeft:
        left = inset;
        break;
    case taRight:
        left = f.W - inset - size.width();
        break;
    case taNone:
        break;
    }
    layer.setLocation(QRectF(QPointF(left, top), size));
}

// Contact texts get a layer even when the file has no element for them, with the wording from the
// card; free texts need an element. The contacts must therefore be in the card before this runs,
// as CreateSide arranges.
void readTexts(TProjectFile &file, const TElementDocXML *parent, TPageBC &side, const TCardInfo &card,
               bool reverse, const SideFrame &f, int version, double dpi, int inset,
               const TCreateSideOptions &options, std::map<TBitmapLayer *, const TElementDocXML *> &stored)
{
    for (int id = CardIds::kContactFirst; id <= CardIds::kFreeTextLast; ++id) {
        const TElementDocXML *e = file.GetElementXML(QString::number(id), parent);
        const bool contact = id <= CardIds::kContactLast;
        if (!contact && !e)
            continue;
        auto *layer = side.Layers().Create<TTextLayer>();
        layer->setTag(SideId(id, reverse));
        if (contact) {
            const QString *value = card.ContactText(id);
            layer->setOriginalText(value ? *value : QString());
            const int y = kContactTextY[size_t(id - CardIds::kContactFirst)];
            // This start place matters: when an old file gives no position, applyText takes the
            // left or top edge from here.
            layer->setLocation(QRectF(kContactTextX, y, 1, 1));
        }
        if (e) {
            applyText(file, e, *layer, f, version, dpi, inset, options);
            stored[layer] = e;
        } else {
            layer->RepaintText();
        }
        // A text that is switched off is still created and only hidden, so it keeps its properties
        // and its place in the stacking.
        if (contact && !side.TxtEnable(id))
            layer->setVisible(false);
    }
}

// Puts every layer that has a valid, unshared "LayerIndex" at that index; the others fill the
// remaining places in their present order.
void restoreStacking(TProjectFile &file, TPageBC &side,
                     const std::map<TBitmapLayer *, const TElementDocXML *> &stored)
{
    TLayerCollection &layers = side.Layers();
    const int count = layers.Count();
    // Counts how many layers ask for each place. With A, B, C, D wanting 2, 0, 2 and nothing,
    // place 2 is claimed twice and so given to neither: B goes to 0 and A, C, D fill 1, 2, 3 in
    // order.
    std::map<int, int> claims;
    std::vector<int> wanted(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        TBitmapLayer *layer = layers.Items(i);
        const auto it = stored.find(layer);
        if (it == stored.end() || !file.TagExists(it->second, S(u"LayerIndex")))
            continue;
        const qint64 place = file.ReadInteger(it->second, S(u"LayerIndex"), -1);
        if (place < 0 || place >= count)
            continue;
        wanted[size_t(i)] = int(place);
        ++claims[int(place)];
    }
    std::vector<TBitmapLayer *> order(size_t(count), nullptr);
    std::vector<TBitmapLayer *> rest;
    for (int i = 0; i < count; ++i) {
        const int place = wanted[size_t(i)];
        if (place >= 0 && claims[place] == 1)
            order[size_t(place)] = layers.Items(i);
        else
            rest.push_back(layers.Items(i));
    }
    size_t next = 0;
    for (TBitmapLayer *&slot : order) {
        // There are exactly as many free slots as layers in rest, since each layer is either in a
        // slot of its own or in rest; the index cannot run past the end.
        if (!slot)
            slot = rest[next++];
    }
    // Places are filled from 0 upwards, so the ones before i are final. The current index is
    // looked up in each round because earlier moves shift the layers.
    for (int i = 0; i < count; ++i)
        layers.Move(layers.IndexOf(order[size_t(i)]), i);
    // Files hold no grid, so their indexes count without it: two texts at 0 and 1 plus the grid
    // make three layers, and the grid lands at 2. It has to be put behind the rest afterwards.
    for (int i = 0; i < layers.Count(); ++i) {
        if (isGrid(*layers.Items(i))) {
            layers.SendToBack(layers.Items(i));
            break;
        }
    }
}

} // namespace

// Keeps only the last part of a stored path, so a gallery picture is found wherever the program
// was installed when the file was made: "D:\Cards\sky.jpg" becomes the program folder, the gallery
// folder and "sky.jpg". An empty name, "." and ".." give an empty path. Whether the file exists is
// not checked.
QString GalleryPicturePath(const QString &galleryFolder, const QString &storedName)
{
    QString name = storedName.trimmed();
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return ProgramFolders::programFolder() + galleryFolder + name;
}

// Writes one side: background, contacts for projects, text flags, then one element per layer in
// stacking order. In a project the reverse goes into a nested element and marks the file as
// double-sided; in other files a side goes straight into the parent it is given.
void WriteSideXML(TProjectFile &file, TElementDocXML *parent, const TSideWriteSource &source,
                  TCardFileKind kind)
{
    const TPageBC &side = *source.side;
    const CardGeometry &geometry = *source.geometry;
    if (kind == TCardFileKind::Project && source.reverse) {
        file.WriteBoolean(parent, kDoubleSided, true);
        parent = file.AddElementXML(kReverse, parent);
    }

    TElementDocXML *back = file.AddElementXML(S(u"Back"), parent);
    // CreateSide reads this number back, and applyText uses it to tell files whose text positions
    // follow the old rules.
    file.WriteInteger(back, S(u"Ver"), kVersion);
    if (kind == TCardFileKind::Project) {
        TElementDocXML *data = file.AddElementXML(S(u"Data"), parent);
        const TCardInfo &contacts = *source.contacts;
        for (const ContactTag &tag : kDataOrder) {
            file.WriteString(data, S(tag.name), *contacts.ContactText(tag.id));
            if (tag.id == CardIds::kCompany)
                file.WriteBoolean(data, S(u"cbCompany"), side.TxtEnable(CardIds::kCompany));
        }
        file.AddElementXML(S(u"Project"), parent);
    }
    writeBack(file, back, source, kind);

    const SideFrame f{side.CanvasSize().width(), side.CanvasSize().height(),
                      Units::CardMmToPixels(geometry.bleedMm, geometry.dpi)};
    // The flags are stored apart from the layers, because a switched-off text still has an element
    // of its own.
    TElementDocXML *flags = file.AddElementXML(S(u"PageTxtEnable"), parent);
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        file.WriteBoolean(flags, QString::number(id), side.TxtEnable(id));

    // Map pictures are embedded from a copy written here.
    std::unique_ptr<QTemporaryDir> scratch;
    int index = 0;
    for (const auto &layer : side.Layers()) {
        // The grid is skipped before the index is raised, so the stored places run without a gap
        // from 0.
        if (isGrid(*layer))
            continue;
        const int faceId = FaceId(layer->Tag());
        // The name is the face id without the side, so front and reverse use the same names and
        // are told apart only by their parent element.
        TElementDocXML *e = file.AddElementXML(QString::number(faceId), parent);
        writeCommon(file, e, *layer, index, f);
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

// Tells whether WriteSideXML stored a reverse side; files without the flag have only a front.
bool IsDoubleSided(const TProjectFile &file)
{
    return file.ReadBoolean(nullptr, kDoubleSided, false);
}

// The order of the steps matters. Contacts and sizes come first, then the background, whose
// borders go into the geometry, then the canvas, and only then the layers, whose pixel places
// depend on the canvas size. The stacking comes last, when all layers exist. The result tells the
// caller the version and whether the side had contacts of its own.
TCreateSideResult CreateSide(int sideNumber, TProjectFile &file, TPageBC &side, TCardInfo &card,
                             CardGeometry &geometry, const TCreateSideOptions &options)
{
    TCreateSideResult result;
    const bool reverse = sideNumber == 2;
    const TElementDocXML *parent = reverse ? file.GetElementXML(kReverse) : file.GetRoot();
    const TElementDocXML *back = file.GetElementXML(S(u"Back"), parent);

    if (const TElementDocXML *data = file.GetElementXML(S(u"Data"), parent)) {
        // A contact missing from an existing "Data" element becomes "Test". Without the element
        // the card's present contacts stay and contactsRead remains false.
        for (const ContactTag &tag : kDataOrder)
            *card.ContactText(tag.id) = file.ReadString(data, S(tag.name), S(u"Test"));
        result.contactsRead = true;
    }
    // The editor's contacts replace the ones just read, while contactsRead still tells whether the
    // file had any.
    if (options.editorContacts) {
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
            *card.ContactText(id) = *options.editorContacts->ContactText(id);
    }

    const QSizeF size = readCardSize(file, back, options);
    // The card record holds whole millimetres and the geometry the exact size: a wizard width of
    // 85.6 gives CardW 85 but widthMm 85.6.
    card.CardW = int(size.width());
    card.CardH = int(size.height());
    geometry.widthMm = size.width();
    geometry.heightMm = size.height();
    // The bleed decides the canvas size, so it is read before the canvas is made.
    geometry.bleedMm = std::clamp(readInt(file, back, S(u"BackObrez"), 0), 0, 100);
    result.version = readInt(file, back, S(u"Ver"), 0);

    readBack(file, parent, side, card, geometry, options);
    // Both sides share one geometry, so only the front sets its margin; the reverse keeps its own
    // border in its card record.
    if (!reverse)
        geometry.marginMm = card.Borders;
    CreateNewProject(side, geometry);
    // Has to stand between readBack, which sets the flags from the file, and readTexts, which
    // hides layers by them. Earlier it would be overwritten, later it would have no effect on the
    // layers.
    if (options.loadForEditing) {
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
            if (CardKindHidesContactText(side.Kind(), id))
                side.setTxtEnable(id, false);
        }
    }
    SetVisaBack(side, card, geometry, options.role);

    const SideFrame f{side.CanvasSize().width(), side.CanvasSize().height(),
                      Units::CardMmToPixels(geometry.bleedMm, geometry.dpi)};
    // Distance of anchored texts from the canvas edge. Border and bleed are added before the
    // conversion, so they are rounded once and not separately.
    const int inset = Units::MmToPixels(card.Borders + geometry.bleedMm, geometry.dpi);
    std::map<TBitmapLayer *, const TElementDocXML *> stored;
    readShapes(file, parent, side, reverse, f, stored);
    readPictures(file, parent, side, reverse, f, stored);
    readTexts(file, parent, side, card, reverse, f, result.version, geometry.dpi, inset, options, stored);
    restoreStacking(file, side, stored);
    return result;
}

// ---------------------------------------------------------------- undo records

namespace HistorySchema {

namespace {

// Texts carry no LayID in files, where their id range is enough. Undo records add one so that
// createFor can choose the class by the same kind of check for all layers.
constexpr int kTextLayId = 100;
constexpr int kGridLayId = 700;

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
    if (card.UseFrame) {
        file.WriteBoolean(back, S(u"Frame"), true);
        file.WriteInteger(back, S(u"BackFrame"), card.FrameSize);
        file.WriteString(back, S(u"FrameColor"), ColorToString(card.FrameColor));
    }
    const bool two = card.BGType == bgTwoColors;
    file.WriteString(back, S(u"Color"), ColorToString(card.BGType == bgSolid ? card.BGColor1 : bg.Color));
    file.WriteString(back, S(u"Color1"), ColorToString(two ? card.BGColor1 : bg.Color1));
    file.WriteString(back, S(u"Color2"), ColorToString(two ? card.BGColor2 : bg.Color2));
    // A type outside the table is limited to it, so a record has a "Kind" in any case: -1 is
    // recorded as "Solid".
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
    const bool all = part < 0;
    if (all || part == 0) {
        const QString kindName = file.ReadString(back, S(u"Kind"), QString()).trimmed();
        // If no name matches, the present fill mode stays, whereas readBack turns an unknown name
        // into white.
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

        card.BGType = bg.FillMode;
        // The card keeps one field for the solid colour and the first gradient colour, while the
        // background has two; the restored mode decides which of them goes into it.
        card.BGColor1 = bg.FillMode == bgTwoColors ? bg.Color1 : bg.Color;
        card.BGColor2 = bg.Color2;
        card.BGStyle = bg.ColorFillStyle;
        card.BGPictureUser = bg.PictureUser;
        card.BGPictureTexture = bg.PictureTexture;
        card.BGPictureTemplate = bg.PictureTemplate;
    }
    if (all || part == 1) {
        bg.Frame = file.ReadBoolean(back, S(u"Frame"), false);
        // Without a frame in the record, width and colour keep their present values, ready for
        // when it is switched on again.
        if (bg.Frame) {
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
        if (!reverse) {
            geometry.marginMm = card.Borders;
            // Computed after marginMm has been set, so that the pixel value belongs to the
            // restored margin and not to the one before the undo.
            geometry.safeMarginPixels = geometry.SafeMarginPixels();
        }
    }
}

// The id may carry the side, but elements are named by the face id alone, so it is reduced first.
// Without a page there is no element.
const TElementDocXML *elementOf(const TProjectFile &file, const TElementDocXML *page, int id)
{
    return page ? file.GetElementXML(QString::number(FaceId(id)), page) : nullptr;
}

// The class a recorded element names, created and appended to the side; null for the grid and for
// anything the record cannot rebuild.
TBitmapLayer *createFor(const TProjectFile &file, const TElementDocXML *e, TPageBC &side, int id)
{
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
    if (layer)
        layer->setTag(id);
    return layer;
}

// Chooses the reader by the class of the layer. Lines are tested before shapes in general because
// they are shapes too and would otherwise be read as filled ones. The frame is taken from the
// present canvas, so the canvas must already have its restored size.
void apply(TProjectFile &file, const TElementDocXML *e, TBitmapLayer &layer, TPageBC &side,
           const TCardInfo &card, const CardGeometry &geometry)
{
    const SideFrame f = historyFrame(side, geometry);
    if (auto *text = dynamic_cast<TTextLayer *>(&layer)) {
        const int inset = Units::MmToPixels(card.Borders + geometry.bleedMm, geometry.dpi);
        // Passing the current version keeps the rules for old files, such as the downward shift,
        // out of undo.
        applyText(file, e, *text, f, kVersion, geometry.dpi, inset, TCreateSideOptions{});
        const int face = FaceId(text->Tag());
        // The visibility comes from the flags of the side and not from the element, so those must
        // be restored before the layers are.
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

// Moves a layer to its recorded place. An index past the end means the last place: 7 among 5
// layers becomes 4. A negative index, which also stands for a missing one, leaves the layer where
// it is.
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

// Takes down the whole side, so that one layer, the background or everything can be restored from
// it later. Text flags are kept beside the layers, as in files, because visibility is derived from
// them.
void WritePage(TProjectFile &file, TElementDocXML *page, const TPageBC &side, const TCardInfo &card,
               const CardGeometry &geometry, const TKeepBitmap &keepBitmap)
{
    TElementDocXML *project = file.AddElementXML(S(u"Project"), page);
    file.WriteInteger(project, S(u"Width"), card.CardW);
    file.WriteInteger(project, S(u"Height"), card.CardH);
    file.WriteInteger(project, S(u"LogoType"), card.LogoType);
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
        // The index is raised for the grid too, unlike in WriteSideXML, so it equals the real
        // position in the collection and placeAt can use it directly.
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

int ReadLogoType(const TProjectFile &file, const TElementDocXML *page, int fallback)
{
    const TElementDocXML *project = page ? file.GetElementXML(S(u"Project"), page) : nullptr;
    return readInt(file, project, S(u"LogoType"), fallback);
}

// Brings back a deleted layer. If one with this id still exists, nothing is done, since two layers
// with one tag could not be told apart. A new layer is appended at the end, so it is filled first
// and then moved to its recorded place.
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
    placeAt(side, *layer, file.ReadInteger(e, S(u"LayerIndex"), -1));
    return layer;
}

// Sets an existing layer back to its recorded state and place without creating it anew, so
// pointers to it stay valid. Returns false when the record or the layer is missing, or when the id
// is that of the grid.
bool ReapplyLayer(TProjectFile &file, const TElementDocXML *page, TPageBC &side, const TCardInfo &card,
                  const CardGeometry &geometry, int id)
{
    const TElementDocXML *e = elementOf(file, page, id);
    TBitmapLayer *layer = side.Layers().FindByTag(id);
    if (!e || !layer || isGrid(*layer))
        return false;
    apply(file, e, *layer, side, card, geometry);
    placeAt(side, *layer, file.ReadInteger(e, S(u"LayerIndex"), -1));
    return true;
}

void RestoreBackground(const TProjectFile &file, const TElementDocXML *page, TPageBC &side, TCardInfo &card,
                       CardGeometry &geometry, bool reverse, int part)
{
    const TElementDocXML *back = page ? file.GetElementXML(S(u"Back"), page) : nullptr;
    if (!back)
        return;
    readHistoryBack(file, back, side, card, geometry, reverse, part);
    // The restored values only reach the canvas through this call, so it must follow
    // readHistoryBack.
    SetVisaBack(side, card, geometry);
}

// Replaces the whole content of a side with a record. The order follows CreateSide: size and
// background first, then the canvas, the text flags, the layers and at last the stacking. Without
// a page the side stays as it is.
void LoadSide(TProjectFile &file, const TElementDocXML *page, TPageBC &side, TCardInfo &card,
              CardGeometry &geometry, bool reverse)
{
    if (!page)
        return;
    TLayerCollection &layers = side.Layers();
    // Runs backwards, because a deletion shifts the layers behind it; going forwards would skip
    // the one after each deleted layer.
    for (int i = layers.Count() - 1; i >= 0; --i) {
        if (!isGrid(*layers.Items(i)))
            layers.Delete(i);
    }

    const TElementDocXML *project = file.GetElementXML(S(u"Project"), page);
    const int w = readInt(file, project, S(u"Width"), 90);
    const int h = readInt(file, project, S(u"Height"), 50);
    // Sizes of zero or less would leave no canvas, so they are replaced by 90 x 50, each measure
    // by itself.
    card.CardW = w > 0 ? w : 90;
    card.CardH = h > 0 ? h : 50;
    card.LogoType = readInt(file, project, S(u"LogoType"), card.LogoType);
    geometry.widthMm = card.CardW;
    geometry.heightMm = card.CardH;

    if (const TElementDocXML *back = file.GetElementXML(S(u"Back"), page))
        readHistoryBack(file, back, side, card, geometry, reverse, -1);
    CreateNewProject(side, geometry);
    SetVisaBack(side, card, geometry);

    const TElementDocXML *flags = file.GetElementXML(S(u"PageTxtEnable"), page);
    // Set before the layers are rebuilt, as apply looks at these flags to show or hide each
    // contact text.
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        side.setTxtEnable(id, file.ReadBoolean(flags, QString::number(id), true));

    // Lines, rectangles, ellipses, pictures and texts, in that order, then the recorded stacking.
    std::map<TBitmapLayer *, const TElementDocXML *> stored;
    // Tries each id of the range; those without an element are left out. The element is found by
    // the face id, while the layer gets the id of its side, so the same loop serves front and
    // reverse.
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
    rebuildRange(CardIds::kLineFirst, CardIds::kLineLast + 1);
    rebuildRange(CardIds::kRectangleFirst, CardIds::kRectangleLast + 1);
    rebuildRange(CardIds::kOvalFirst, CardIds::kOvalLast + 1);
    rebuildRange(CardIds::kPictureFirst, CardIds::kPictureLast);
    rebuildRange(CardIds::kMap, CardIds::kMap);
    rebuildRange(CardIds::kContactFirst, CardIds::kFreeTextLast);
    // Records count the grid, but it is not in stored and so claims no place. If it was recorded
    // at 0 and the others at 1 to n, slot 0 stays free and the grid takes it.
    restoreStacking(file, side, stored);
    gridToBack(side);
}

} // namespace HistorySchema

} // namespace vellumo
