// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/backgroundpainter.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QImage;

namespace vellumo {

class TBitmapLayer;
class TElementDocXML;
class TPageBC;
class TProjectFile;
struct CardGeometry;
struct TCardInfo;

// The card inside a ".prgi" container. A project holds the face's elements under the root "DataBase"
// and, when two-sided, "DoubleSided" and "DataBaseReverse" with the reverse's elements; a template
// holds one side's elements without the project-only ones. Geometry is stored independently of the
// design resolution (see CardUnits).
namespace CardSchema {

inline constexpr int kVersion = 815;
// Files below this version placed texts 0.2 font heights higher.
inline constexpr int kFirstVersionWithoutTextOffset = 601;

inline const QString kRoot = QStringLiteral("DataBase");
inline const QString kReverse = QStringLiteral("DataBaseReverse");
inline const QString kDoubleSided = QStringLiteral("DoubleSided");

// The "LayID" each layer element must carry to be read.
inline constexpr int kLineLayId = 800;
inline constexpr int kRectangleLayId = 900;
inline constexpr int kOvalLayId = 500;
inline constexpr int kPictureLayId = 300;

} // namespace CardSchema

// Conversions between canvas pixels and the units of the file. L is the canvas width or height, m the
// bleed of one side in pixels; the trimmed length is L - 2m.
namespace CardUnits {

// Stroke measures (line width, dash, arrow and outline sizes) are stored over this length: 90 mm at
// 600 pixels per inch, 25.4 mm to the inch.
inline constexpr double kStrokeBase = 2126;

// 1/300 of the trimmed length, from the trimmed area's edge.
int PositionToUnits(double pixel, int length, int m);
int UnitsToPosition(double units, int length, int m);

// Font height in 1/10000 of the trimmed height; reading also undoes a design resolution above 600.
int TextSizeToUnits(double fontHeight, int height, int m);
int UnitsToTextSize(double units, int height, int m, double dpi);

// round(value / 2126 * L).
int StrokeFromUnits(double units, int length);

} // namespace CardUnits

enum class TCardFileKind
{
    Project,
    Template
};

// What WriteSideXML needs beyond the side.
struct TSideWriteSource
{
    const TPageBC *side = nullptr;
    // The side's own record: background mode, colours, picture names, frame, margin.
    const TCardInfo *card = nullptr;
    // The face's record: the card size is always the face's.
    const TCardInfo *faceCard = nullptr;
    // The contact values written into "Data" (the same on both sides of a project).
    const TCardInfo *contacts = nullptr;
    // Bleed and design resolution of the card.
    const CardGeometry *geometry = nullptr;
    bool reverse = false;
};

// Writes one side's elements into `parent` (the root "DataBase"). For the reverse of a project it first
// adds "DoubleSided" to the root and writes into a new "DataBaseReverse". The container must be open for
// writing: the user's pictures are embedded as they are written. Only a picture file that loads as a
// picture is embedded; a missing or unreadable one is left out. The grid is never written. Throws
// TFileError when the container cannot be written.
void WriteSideXML(TProjectFile &file, TElementDocXML *parent, const TSideWriteSource &source,
                  TCardFileKind kind);

struct TCreateSideOptions
{
    // Loading into the editor: the kind hides its contact texts (table of card kinds).
    bool loadForEditing = true;
    // When set, these contact values replace the record's before the texts are built (offscreen
    // previews render a file with the user's current contacts).
    const TCardInfo *editorContacts = nullptr;
    // A template applied by the new-card wizard at the wizard's size: the stored size only decides the
    // orientation.
    std::optional<QSizeF> wizardCardSize;
    // The folder the file lies in; with wizardCardSize and no stored size, a folder named "Vertical"
    // means portrait.
    QString fileFolder;
    // Temporary sides paint pictures without flips and adjustments.
    TSideRole role = TSideRole::Editor;
    // The text of a free text stored without one (the localised "Текст").
    QString defaultText = QStringLiteral("Текст");
};

struct TCreateSideResult
{
    int version = 0;
    // "Data" was present (a project): the record's contact values were replaced from it.
    bool contactsRead = false;
};

// Reads side 1 (the face, from the root) or side 2 (the reverse, from "DataBaseReverse") of an open
// container into an empty side and its record: card size, bleed and margin go into `geometry`, the
// canvas is sized and its background painted, then shapes, pictures and texts are created and stacked
// as stored. Missing values take their defaults; elements whose "LayID" does not match their number
// are ignored. Program-relative picture paths that would lead out of the program folder are treated
// as missing. Throws TFileError only for a container that cannot be read.
TCreateSideResult CreateSide(int sideNumber, TProjectFile &file, TPageBC &side, TCardInfo &card,
                             CardGeometry &geometry, const TCreateSideOptions &options = {});

// Whether the open container's root says the card has a reverse.
bool IsDoubleSided(const TProjectFile &file);

// The place of a texture or ready picture named in a file: its file name in the program's gallery
// folder ("Data/Images/Textures/" or "Data/Images/Pictures/"), whatever folder the file named. Empty
// for a name without a usable file name part.
QString GalleryPicturePath(const QString &galleryFolder, const QString &storedName);

// Undo records: one side of the card in the card schema, with what undo needs and a file does not. The
// page element holds "Project" (the side's card size and logo type), "Back" with every background value
// whatever the fill mode, "PageTxtEnable", then one element per layer in stacking order, the grid
// included ("LayID" 700). Texts carry "LayID" 100 and their text, contact texts too; pictures name their
// file by path ("Image") instead of embedding it, so the files must stay while the program runs;
// positions keep their fractions. Layer ids passed here carry the reverse's 1000.
namespace HistorySchema {

// Stores a bitmap that has no file of its own (the map) and returns the path that names it.
using TKeepBitmap = std::function<QString(const QImage &)>;

void WritePage(TProjectFile &file, TElementDocXML *page, const TPageBC &side, const TCardInfo &card,
               const CardGeometry &geometry, const TKeepBitmap &keepBitmap);

int ReadLogoType(const TProjectFile &file, const TElementDocXML *page, int fallback);

// Creates the layer with this id from its element and puts it at its recorded stacking place. Null when
// the page has no such element, its "LayID" names no class for the id, or the side already has the id.
TBitmapLayer *RebuildLayer(TProjectFile &file, const TElementDocXML *page, TPageBC &side,
                           const TCardInfo &card, const CardGeometry &geometry, int id);

// Sets every property and the stacking place of the existing layer with this id from its element.
bool ReapplyLayer(TProjectFile &file, const TElementDocXML *page, TPageBC &side, const TCardInfo &card,
                  const CardGeometry &geometry, int id);

// part 0: fill mode, colours, style, pictures, adjustments and flips; 1: the frame; 2: the margin (on
// the face also the card's safe margin). The side's background is repainted.
void RestoreBackground(const TProjectFile &file, const TElementDocXML *page, TPageBC &side, TCardInfo &card,
                       CardGeometry &geometry, bool reverse, int part);

// Rebuilds the side from the page: card size and logo type, canvas and background, text flags, every
// object and its stacking. The grid layer, which follows the view, stays as it is.
void LoadSide(TProjectFile &file, const TElementDocXML *page, TPageBC &side, TCardInfo &card,
              CardGeometry &geometry, bool reverse);

} // namespace HistorySchema

} // namespace vellumo
