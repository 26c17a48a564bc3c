// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "persist/cardschema.h"

namespace vellumo {

class TElementDocXML;
class TPageBC;
class TProjectFile;
struct CardGeometry;
struct TCardInfo;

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

} // namespace vellumo
