// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pieces of the card schema that the card file and the undo records share: one layer element, the
// background's picture adjustments, the stacking order. Used only by the card writer, the card reader and
// the undo-record format.

#include "base/colors.h"
#include "card/bcbackground.h"
#include "card/cardids.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QImage;
class QTemporaryDir;

namespace vellumo {

class TBitmapLayer;
class TElementDocXML;
class TMapLayer;
class TPageBC;
class TPicturesLayer;
class TProjectFile;
class TShapesLayer;
class TShapesLine;
class TTextLayer;
struct TCreateSideOptions;

namespace CardElements {

inline QString S(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The contact fields in the order "Data" stores them, with the ids of their texts.
struct ContactTag
{
    const char16_t *name;
    int id;
};
inline constexpr std::array<ContactTag, 11> kDataOrder = {{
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

// "Kind" of the background, by `BGType` 0 to 4.
inline constexpr std::array<const char16_t *, 5> kKindNames = {u"Solid", u"Two", u"Texture", u"Picture",
                                                               u"File"};

inline const QString kTexturesFolder = QStringLiteral("Data/Images/Textures/");
inline const QString kPicturesFolder = QStringLiteral("Data/Images/Pictures/");

// The canvas a side's elements are measured on.
// The longest text a file may give a text object or a contact field. The text page types at most 150
// characters; a thousand hold any card, and more would only cost memory and time when the text is drawn.
inline constexpr int kMaxStoredTextLength = 1000;

struct SideFrame
{
    int W = 0;
    int H = 0;
    int m = 0;
    // An undo record rather than a file: see HistorySchema.
    bool history = false;
};

// Stores a bitmap that has no file of its own (the map) and returns the path that names it.
using TKeepBitmap = std::function<QString(const QImage &)>;

bool isGrid(const TBitmapLayer &layer);

TColor readColor(const TProjectFile &file, const TElementDocXML *element, const QString &tag,
                 TColor fallback);
int readInt(const TProjectFile &file, const TElementDocXML *element, const QString &tag, int fallback);

// The picture adjustments and flips of the three picture kinds, kept whatever the fill mode.
void writeAdjustments(TProjectFile &file, TElementDocXML *back, const TBCBackground &bg);
void readAdjustments(const TProjectFile &file, const TElementDocXML *back, TBCBackground &bg);

// A file is embedded only when it is a picture.
bool worthStoring(const QString &fileName);

// ---------------------------------------------------------------- writing one layer

// "PosX", "PosY", "PosX2", "PosY2", "Position" and "LayerIndex".
void writeCommon(TProjectFile &file, TElementDocXML *e, const TBitmapLayer &layer, int index,
                 const SideFrame &f);
void writeText(TProjectFile &file, TElementDocXML *e, const TTextLayer &layer, const SideFrame &f);
void writeShape(TProjectFile &file, TElementDocXML *e, const TShapesLayer &shape);
void writePicture(TProjectFile &file, TElementDocXML *e, const TPicturesLayer &picture, const SideFrame &f);
// The map's bitmap is embedded from a copy written into `scratch` (made when first needed), or, in undo
// records, kept by `keep`.
void writeMap(TProjectFile &file, TElementDocXML *e, const TMapLayer &map,
              std::unique_ptr<QTemporaryDir> &scratch, const TKeepBitmap &keep = {});

// ---------------------------------------------------------------- reading one layer

// A path stored as a plain string: program-relative (or an absolute path inside the program folder);
// anything else, and anything that climbs out of the program folder, is missing.
QString programPath(const QString &stored);
// A picture layer's plain path ("Image"): as programPath, or an absolute path of this computer when the
// file there is a picture by its header (old files and converted templates name the user's pictures so).
QString plainPicturePath(const QString &stored);
// A file the container hands back: an extracted copy in its private temporary folder or a file of the
// program folder; empty otherwise.
QString storedFile(TProjectFile &file, const TElementDocXML *element, const QString &tag);

double storedPosition(const TProjectFile &file, const TElementDocXML *e, const char16_t *tag, int length,
                      const SideFrame &f);

// The element of a shape or picture id, when it carries the "LayID" of its kind.
const TElementDocXML *layerElement(const TProjectFile &file, const TElementDocXML *parent, int id, int layId);

void applyLine(const TProjectFile &file, const TElementDocXML *e, TShapesLine &line, const SideFrame &f);
// Rectangles and ellipses.
void applyFilledShape(const TProjectFile &file, const TElementDocXML *e, TShapesLayer &shape,
                      const SideFrame &f);
// Sets every value of a picture layer from its element but its bitmap. True when the bitmap is to be read:
// the picture names a file and its location is not a single point.
bool preparePicture(TProjectFile &file, const TElementDocXML *e, TPicturesLayer &picture, const SideFrame &f);
// Reads the bitmap of a prepared picture from its file. It touches the layer alone, so it may run on another
// thread while the layer belongs to no side.
void readPictureBitmap(TPicturesLayer &picture, const QString &programFolder);
// Both, one after the other.
void applyPicture(TProjectFile &file, const TElementDocXML *e, TPicturesLayer &picture, const SideFrame &f);
void applyMap(TProjectFile &file, const TElementDocXML *e, TMapLayer &map, const SideFrame &f);
// inset: the side's text inset in pixels, where texts pinned left or right go.
void applyText(TProjectFile &file, const TElementDocXML *e, TTextLayer &layer, const SideFrame &f,
               int version, double dpi, int inset, const TCreateSideOptions &options);

// Puts every layer that has a valid, unshared "LayerIndex" at that index; the others fill the
// remaining places in their present order. The grid goes to the back.
void restoreStacking(TProjectFile &file, TPageBC &side,
                     const std::map<TBitmapLayer *, const TElementDocXML *> &stored);

} // namespace CardElements

} // namespace vellumo
