// SPDX-License-Identifier: GPL-3.0-or-later
#include "persist/cardelements.h"

#include "base/programfolders.h"
#include "card/fixedposition.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "map/mapparams.h"
#include "persist/cardreader.h"
#include "persist/cardschema.h"
#include "persist/cardunits.h"
#include "persist/projectfile.h"
#include "persist/tempmanager.h"
#include "pictures/pictureheader.h"
#include "pictures/pictureloader.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vellumo {

namespace CardElements {

using namespace CardSchema;

namespace {

// A text position files of the old program leave out; newer files store every position, -1 included.
constexpr qint64 kPositionNotGiven = -1;

// The largest crop edge read, in picture pixels: far beyond any picture the loader accepts.
constexpr int kMaxCropEdge = 1 << 20;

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

} // namespace

bool isGrid(const TBitmapLayer &layer)
{
    return FaceId(layer.Tag()) == CardIds::kGrid;
}

// A file is embedded only when it is a picture; a missing or broken file would otherwise be stored as an
// empty entry or as junk that no reader can show. Files of the program folder are only referred to.
bool worthStoring(const QString &fileName)
{
    // A picture still in the container it came from is copied across from there.
    if (TTempManager::HeldSource(fileName))
        return true;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    if (absolute.startsWith(ProgramFolders::programFolder()))
        return true;
    // A picture whose header names its size is one; decoding a large photo only to know that would cost
    // more than the whole rest of the save.
    // SVG goes to the loader, which checks that it names no other file before anything draws it.
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead() && !reader.format().startsWith("svg") && reader.size().isValid() &&
        !reader.size().isEmpty())
        return true;
    return !LoadPicture(fileName, 16, 16).Bitmap.isNull();
}

TColor readColor(const TProjectFile &file, const TElementDocXML *element, const QString &tag, TColor fallback)
{
    if (!file.TagExists(element, tag))
        return fallback;
    return TryStringToColor(file.ReadString(element, tag, QString())).value_or(fallback);
}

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

namespace {

// Undo records keep positions in the file's unit without rounding them to whole units: a unit is some
// seven canvas pixels, and undoing a one-pixel nudge must give the pixel back.
double exactUnits(double pixel, int length, int m)
{
    const int trimmed = length - 2 * m;
    return trimmed > 0 ? (pixel - m) / trimmed * 300.0 : 0.0;
}

double exactPosition(double units, int length, int m)
{
    // Fifteen significant digits leave a residue of 1e-12 pixels; snap it away.
    return std::round(((length - 2 * m) * units / 300.0 + m) * 1024.0) / 1024.0;
}

void writePosition(TProjectFile &file, TElementDocXML *e, const char16_t *tag, double pixel, int length,
                   const SideFrame &f)
{
    if (f.history)
        file.WriteDouble(e, S(tag), exactUnits(pixel, length, f.m));
    else
        file.WriteInteger(e, S(tag), CardUnits::PositionToUnits(pixel, length, f.m));
}

} // namespace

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

namespace {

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

} // namespace

void writeText(TProjectFile &file, TElementDocXML *e, const TTextLayer &layer, const SideFrame &f)
{
    const TGR32_Text &t = layer.Text();
    // Undo gives contact texts back with the text they showed, so the record holds every text.
    if (f.history || FaceId(layer.Tag()) > CardIds::kContactLast)
        file.WriteString(e, S(u"Text"), layer.OriginalText());
    file.WriteInteger(e, S(u"Opas"), layer.MasterAlpha());
    file.WriteInteger(e, S(u"Size"), CardUnits::TextSizeToUnits(t.FontHeight(), f.H, f.m));
    if (t.FontStyle().testFlag(fsBold))
        file.WriteInteger(e, S(u"Font_bold"), 1);
    if (t.FontStyle().testFlag(fsItalic))
        file.WriteInteger(e, S(u"Font_italic"), 1);
    file.WriteString(e, S(u"Font_name"), t.FontName());
    file.WriteInteger(e, S(u"Cont"), t.ContureEnable() ? Units::RoundHalfEven(t.ContureLength()) : 0);
    file.WriteString(e, S(u"Cont_color"), ColorToString(WinColor(t.ContureColor())));
    file.WriteInteger(
        e, S(u"Pos_fixa"),
        FileCodeOf(FixedPositionOfTextAlign(layer.PageTextAlign()), FixedPositionCodes::kFileFreeText));
    file.WriteString(e, S(u"FillMode"), fillModeName(t.FillMode()));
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
        // The texture's scale ("Масштаб"); files written before it lack the element and read the default.
        file.WriteInteger(e, S(u"TextureScale"), t.TextureScale());
        break;
    }
    file.WriteBoolean(e, S(u"Shadow"), t.ShadowEnable());
    file.WriteBoolean(e, S(u"SpaceReplaces"), layer.SpaceReplaces());
    file.WriteString(e, S(u"CoreHAlign"), hAlignName(t.CoreHAlign()));
    file.WriteInteger(e, S(u"CoreAngle"), Units::RoundHalfEven(t.CoreAngle()));
}

namespace {

// Stroke measures are stored as canvas pixels; reading scales them by the card (see CardUnits).
int strokePixels(qreal value)
{
    return Units::RoundHalfEven(value);
}

} // namespace

void writeShape(TProjectFile &file, TElementDocXML *e, const TShapesLayer &shape)
{
    const int face = FaceId(shape.Tag());
    file.WriteInteger(e, S(u"Opas"), shape.Opacity());
    // Only a pinned shape says so: files of free shapes stay as they always were.
    if (FixedPositionOfFileCode(shape.FShapeFix) != TFixedPosition::None)
        file.WriteInteger(e, S(u"Fixa"), shape.FShapeFix);
    if (const auto *line = dynamic_cast<const TShapesLine *>(&shape)) {
        file.WriteInteger(e, S(u"Width"), strokePixels(line->OutlineWidth()));
        file.WriteInteger(e, S(u"Angle"), Units::RoundHalfEven(line->Angle()));
        file.WriteString(e, S(u"Color"), ColorToString(WinColor(line->OutlineColor())));
        file.WriteBoolean(e, S(u"Outype"), line->OutlineType() == otSolid);
        file.WriteInteger(e, S(u"Length"), strokePixels(line->DashLength()));
        int arrow = 0;
        if (line->Arrows().testFlag(akTail))
            arrow |= 1;
        if (line->Arrows().testFlag(akOrigin))
            arrow |= 2;
        file.WriteInteger(e, S(u"Arrow"), arrow);
        file.WriteInteger(e, S(u"ArrowSoze"), strokePixels(line->ArrowSize()));
        file.WriteInteger(e, S(u"LayID"), kLineLayId);
        return;
    }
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
    file.WriteInteger(e, S(u"LayID"), face >= CardIds::kRectangleFirst ? kRectangleLayId : kOvalLayId);
}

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
    else if (!picture.IsCat && !picture.Image.isEmpty())
        // A picture whose file has gone keeps its name, so that export and print can say what is missing.
        file.WriteString(e, S(u"Image"), picture.Image);
    else if (!picture.MissingImage.isEmpty())
        file.WriteString(e, S(u"Image"), picture.MissingImage);
    file.WriteString(e, S(u"CatGroup"), picture.CatGroup);
    if (picture.IsCrop) {
        const QRect r = picture.CropRect;
        file.WriteInteger(e, S(u"CropLeft"), r.left());
        file.WriteInteger(e, S(u"CropRight"), r.left() + r.width());
        file.WriteInteger(e, S(u"CropTop"), r.top());
        file.WriteInteger(e, S(u"CropBottom"), r.top() + r.height());
    }
}

// The map editor's picture has no file of its own: its bitmap is embedded as a PNG, so the card shows the
// same map after reopening, with the map's centre and zoom; the route drawn on it is part of the picture.
void writeMap(TProjectFile &file, TElementDocXML *e, const TMapLayer &map,
              std::unique_ptr<QTemporaryDir> &scratch, const TKeepBitmap &keep)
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
    // Where the map was, so that the map editor opens there again.
    file.WriteDouble(e, S(u"MapLocationX"), map.MapLocationX);
    file.WriteDouble(e, S(u"MapLocationY"), map.MapLocationY);
    file.WriteInteger(e, S(u"MapZoom"), map.MapZoom);
    if (map.Bitmap().isNull())
        return;
    if (keep) {
        file.WriteString(e, S(u"Image"), keep(map.Bitmap()));
        return;
    }
    if (!scratch)
        scratch = std::make_unique<QTemporaryDir>();
    const QString copy = scratch->filePath(S(u"map.png"));
    if (scratch->isValid() && map.Bitmap().save(copy, "PNG"))
        file.WriteFile(e, S(u"ImageLayer"), copy);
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
    path.replace(u'\\', u'/');
    const QString cleanAbsolute = QDir::cleanPath(path);
    const QString resolved =
        cleanAbsolute.startsWith(program) ? cleanAbsolute : ProgramFolders::resolveProgramRelative(stored);
    return QFileInfo(resolved).isFile() ? resolved : QString();
}

// A picture layer's plain path ("Image" of old files and converted templates): a program-relative path as
// programPath; else an absolute path of this computer, used only when the file is a picture by its header.
QString plainPicturePath(const QString &stored)
{
    if (const QString inProgram = programPath(stored); !inProgram.isEmpty())
        return inProgram;
    QString path = stored.trimmed();
    path.replace(u'\\', u'/');
    if (!QDir::isAbsolutePath(path))
        return {};
    const QString clean = QDir::cleanPath(path);
    return QFileInfo(clean).isFile() && IsPictureFile(clean) ? clean : QString();
}

// A file the container hands back: a copy it extracted into the private temporary folder, or a file
// of the program folder. An empty embedded entry gives back its bare stored name, which names nothing
// the file may point at.
QString storedFile(TProjectFile &file, const TElementDocXML *element, const QString &tag)
{
    const QString path = file.ReadFile(element, tag, QString(), TEntryUse::Picture);
    if (path.isEmpty())
        return {};
    if (TTempManager::HeldSource(path))
        return path;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const TTempManager *temp = file.TempManager();
    const bool extracted =
        temp && !temp->PrivateFolder().isEmpty() && clean.startsWith(temp->PrivateFolder());
    if (!extracted && !clean.startsWith(ProgramFolders::programFolder()))
        return {};
    return QFileInfo(clean).isFile() ? clean : QString();
}

double storedPosition(const TProjectFile &file, const TElementDocXML *e, const char16_t *tag, int length,
                      const SideFrame &f)
{
    if (f.history)
        return exactPosition(file.ReadDouble(e, S(tag), 0), length, f.m);
    return CardUnits::UnitsToPosition(double(file.ReadInteger(e, S(tag), 0)), length, f.m);
}

namespace {

QRectF storedLocation(const TProjectFile &file, const TElementDocXML *e, const SideFrame &f)
{
    // A shape or picture is drawn into a bitmap of its own size. What lies more than a card's width or
    // height beyond the card never shows, so a stored corner is kept within that reach: a file cannot make
    // one object cost more than nine canvases.
    const auto at = [&](const char16_t *tag, int length) {
        return std::clamp(storedPosition(file, e, tag, length, f), -double(length), 2.0 * length);
    };
    return QRectF(QPointF(at(u"PosX", f.W), at(u"PosY", f.H)), QPointF(at(u"PosX2", f.W), at(u"PosY2", f.H)));
}

} // namespace

// The element of a shape or picture id, when it carries the "LayID" of its kind.
const TElementDocXML *layerElement(const TProjectFile &file, const TElementDocXML *parent, int id, int layId)
{
    const TElementDocXML *e = file.GetElementXML(QString::number(id), parent);
    if (!e || file.ReadInteger(e, S(u"LayID"), -1) != layId)
        return nullptr;
    return e;
}

namespace {

// The fixed-position code of a shape or picture ("Fixa"); free when missing or not a code of a place.
int fixedPositionCode(const TProjectFile &file, const TElementDocXML *e)
{
    return FileCodeOf(FixedPositionOfFileCode(readInt(file, e, S(u"Fixa"), FixedPositionCodes::kFileFree)));
}

void applyShapeCommon(const TProjectFile &file, const TElementDocXML *e, TShapesLayer &shape,
                      const SideFrame &f)
{
    shape.setLocation(storedLocation(file, e, f));
    shape.FShapeFix = fixedPositionCode(file, e);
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

} // namespace

void applyLine(const TProjectFile &file, const TElementDocXML *e, TShapesLine &line, const SideFrame &f)
{
    const TShapeUpdate once(line);
    const int longSide = f.W > f.H ? f.W : f.H;
    applyShapeCommon(file, e, line, f);
    line.setOutlineWidth(strokeOf(file, e, u"Width", 2, longSide));
    line.setAngle(std::clamp(readInt(file, e, S(u"Angle"), 0), -360, 360));
    line.setOutlineColor(Color32(readColor(file, e, S(u"Color"), 0x000000)));
    line.setOutlineType(file.ReadBoolean(e, S(u"Outype"), true) ? otSolid : otDashed);
    line.setDashLength(strokeOf(file, e, u"Length", 23, longSide));
    const int arrow = readInt(file, e, S(u"Arrow"), 0);
    TArrows arrows;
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

namespace {

// The picture file of a picture element: the stored file, else the old plain path.
QString pictureSource(TProjectFile &file, const TElementDocXML *e, const SideFrame &f)
{
    // Undo records are the program's own, made in this run: their paths are taken as they stand.
    if (f.history) {
        const QString path = file.ReadString(e, S(u"Image"), QString());
        return QFileInfo(path).isFile() || TTempManager::HeldSource(path) ? path : QString();
    }
    if (file.TagExists(e, S(u"ImageLayer"))) {
        const QString stored = storedFile(file, e, S(u"ImageLayer"));
        if (!stored.isEmpty())
            return stored;
    }
    return plainPicturePath(file.ReadString(e, S(u"Image"), QString()));
}

} // namespace

bool preparePicture(TProjectFile &file, const TElementDocXML *e, TPicturesLayer &picture, const SideFrame &f)
{
    picture.setLocation(storedLocation(file, e, f));
    picture.IsCrop = file.ReadBoolean(e, S(u"IsCrop"), false);
    picture.IsGrayscale = file.ReadBoolean(e, S(u"IsGray"), false);
    picture.IsFlipH = file.ReadBoolean(e, S(u"IsFlipH"), false);
    picture.IsFlipV = file.ReadBoolean(e, S(u"IsFlipV"), false);
    picture.IsCat = file.ReadBoolean(e, S(u"IsCat"), false);
    picture.AspectProp = file.ReadBoolean(e, S(u"IsProps"), true);
    picture.setMasterAlpha(std::clamp(readInt(file, e, S(u"Opas"), 255), 0, 255));
    picture.Fixa = fixedPositionCode(file, e);
    picture.CatGroup = file.ReadString(e, S(u"CatGroup"), QString());
    // Edges are written only for a cropped picture; missing ones read as left 0, right 0, top 100,
    // bottom 100. They are kept within what a picture can measure, so that their differences stay
    // numbers.
    const auto edge = [&](const char16_t *tag, int fallback) {
        return std::clamp(readInt(file, e, S(tag), fallback), -kMaxCropEdge, kMaxCropEdge);
    };
    const int left = edge(u"CropLeft", 0);
    const int right = edge(u"CropRight", 0);
    const int top = edge(u"CropTop", 100);
    const int bottom = edge(u"CropBottom", 100);
    picture.CropRect = QRect(QPoint(left, top), QSize(right - left, bottom - top));

    const QString source = pictureSource(file, e, f);
    if (picture.IsCat) {
        // A catalogue logo is found by its group and name in the program's logo folder, and only there.
        picture.Image = QFileInfo(source).fileName();
        const QString program = ProgramFolders::programFolder();
        const QString path = QDir::cleanPath(picture.SourcePath(program));
        if (picture.Image.isEmpty() || !path.startsWith(program + S(u"Data/Logo/")))
            picture.Image.clear();
    } else {
        picture.Image = source;
        if (source.isEmpty() && !f.history)
            picture.MissingImage = file.ReadString(e, S(u"Image"), QString()).trimmed().left(4096);
    }
    const QRectF r = picture.Location();
    return !(r.width() == 0 && r.height() == 0) && !picture.Image.isEmpty();
}

void readPictureBitmap(TPicturesLayer &picture, const QString &programFolder)
{
    TPictureSources sources;
    sources.ProgramFolder = programFolder;
    picture.RebuildBitmap(sources);
}

void applyPicture(TProjectFile &file, const TElementDocXML *e, TPicturesLayer &picture, const SideFrame &f)
{
    if (preparePicture(file, e, picture, f))
        readPictureBitmap(picture, ProgramFolders::programFolder());
}

void applyMap(TProjectFile &file, const TElementDocXML *e, TMapLayer &map, const SideFrame &f)
{
    map.setLocation(storedLocation(file, e, f));
    map.setMasterAlpha(std::clamp(readInt(file, e, S(u"Opas"), 255), 0, 255));
    map.Fixa = fixedPositionCode(file, e);
    map.MapLocationX = MapBounds::Lat(file.ReadDouble(e, S(u"MapLocationX"), 0));
    map.MapLocationY = MapBounds::Lng(file.ReadDouble(e, S(u"MapLocationY"), 0));
    map.MapZoom = MapBounds::Zoom(file.ReadInteger(e, S(u"MapZoom"), 0));
    map.AspectProp = file.ReadBoolean(e, S(u"IsProps"), true);
    const QString source = pictureSource(file, e, f);
    if (const std::optional<TEmbeddedSource> held = TTempManager::HeldSource(source)) {
        // The map's picture has no file of its own to fall back on: it is read from the container.
        const QImage bitmap = ReadHeldPicture(*held);
        if (!bitmap.isNull()) {
            map.setBitmap(bitmap);
            file.MarkAvailable(source);
        }
    } else if (!source.isEmpty()) {
        const TPictureLoadResult loaded = LoadPicture(source);
        if (!loaded.Bitmap.isNull())
            map.setBitmap(loaded.Bitmap);
    }
}

void applyText(TProjectFile &file, const TElementDocXML *e, TTextLayer &layer, const SideFrame &f,
               int version, double dpi, int inset, const TCreateSideOptions &options)
{
    TGR32_Text &t = layer.Text();
    if (FaceId(layer.Tag()) > CardIds::kContactLast)
        layer.setOriginalText(file.ReadString(e, S(u"Text"), options.defaultText).left(kMaxStoredTextLength));
    else if (f.history && file.TagExists(e, S(u"Text")))
        layer.setOriginalText(file.ReadString(e, S(u"Text"), QString()).left(kMaxStoredTextLength));
    if (file.TagExists(e, S(u"Size"))) {
        const double units = double(file.ReadInteger(e, S(u"Size"), 0));
        const int height = CardUnits::UnitsToTextSize(units, f.H, f.m, dpi);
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
        t.setFillTextureName(GalleryPicturePath(kTexturesFolder, stored));
        t.setTextureScale(int(std::clamp<qint64>(file.ReadInteger(e, S(u"TextureScale"), 15), 10, 50)));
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
    layer.setPageTextAlign(TextAlignOf(
        FixedPositionOfFileCode(readInt(file, e, S(u"Pos_fixa"), FixedPositionCodes::kFileFreeText))));

    layer.RepaintText();
    const QSizeF size = layer.Location().size();
    // In files of the old program (converted old-format templates) -1 is a position that was not given:
    // the text stays where it was created. Newer files mean -1 as a place just outside the trim.
    const bool oldFile = !f.history && version < kFirstVersionWithoutTextOffset;
    const qint64 posX = file.ReadInteger(e, S(u"PosX"), 0);
    const qint64 posY = file.ReadInteger(e, S(u"PosY"), 0);
    const bool givenX = !(oldFile && posX == kPositionNotGiven);
    const bool givenY = !(oldFile && posY == kPositionNotGiven);
    double left = givenX ? f.m + (f.W - 2 * f.m) * double(posX) / 300.0 : layer.Location().left();
    double top = givenY ? f.m + (f.H - 2 * f.m) * double(posY) / 300.0 : layer.Location().top();
    if (f.history) {
        left = storedPosition(file, e, u"PosX", f.W, f);
        top = storedPosition(file, e, u"PosY", f.H, f);
    }
    if (oldFile && givenY)
        top += 0.2 * t.FontHeight();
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

// Puts every layer that has a valid, unshared "LayerIndex" at that index; the others fill the
// remaining places in their present order.
void restoreStacking(TProjectFile &file, TPageBC &side,
                     const std::map<TBitmapLayer *, const TElementDocXML *> &stored)
{
    TLayerCollection &layers = side.Layers();
    const int count = layers.Count();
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
        if (!slot)
            slot = rest[next++];
    }
    for (int i = 0; i < count; ++i)
        layers.Move(layers.IndexOf(order[size_t(i)]), i);
    for (int i = 0; i < layers.Count(); ++i) {
        if (isGrid(*layers.Items(i))) {
            layers.SendToBack(layers.Items(i));
            break;
        }
    }
}

} // namespace CardElements

} // namespace vellumo
