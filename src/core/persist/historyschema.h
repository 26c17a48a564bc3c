// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QImage;

namespace vellumo {

class TBitmapLayer;
class TElementDocXML;
class TPageBC;
class TProjectFile;
struct CardGeometry;
struct TCardInfo;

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
