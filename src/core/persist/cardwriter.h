// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "persist/cardschema.h"

#include <QLocale>
#include <QString>

namespace vellumo {

class TCardDocument;
class TElementDocXML;
class TFileGroup;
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

// The side a template file holds.
enum class TTemplateSide
{
    Face,
    Reverse
};

// Writes the card into one container, put in place of `fileName` only when complete: for a project the
// face and, on a two-sided card, the reverse; for a template the chosen side (the reverse must exist).
// Stored fractions take the decimal separator of `locale`: the user's by default, QLocale::c() for files
// shipped with the program, so that they do not depend on who generated them. The document is not
// touched (no catalogue entry, preview, path or modified flag). Throws TFileError when the file cannot be
// written.
// With a group, the complete file is left to it, to be moved into place together with its other files.
void WriteCardContainer(const QString &fileName, const TCardDocument &document,
                        TCardFileKind kind = TCardFileKind::Project, const QLocale &locale = QLocale(),
                        TTemplateSide templateSide = TTemplateSide::Face, TFileGroup *staging = nullptr);

} // namespace vellumo
