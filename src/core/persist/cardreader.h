// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/cardlimits.h"

#include "card/backgroundpainter.h"
#include "i18n/captions.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace vellumo {

class TPageBC;
class TProjectFile;
struct CardGeometry;
struct TCardInfo;

// The sides of a card in millimetres, as the new-card and resize dialogs allow them; a file's stored size is
// kept within them (CardLimits).
inline constexpr int kMinCardMm = CardLimits::kMinMm;
inline constexpr int kMaxCardMm = CardLimits::kMaxLongMm;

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
    // A template applied to a card that keeps its bleed: the stored bleed is not read.
    std::optional<int> wizardBleedMm;
    // The folder the file lies in; with wizardCardSize and no stored size, a folder named "Vertical"
    // means portrait.
    QString fileFolder;
    // Temporary sides paint pictures without flips and adjustments.
    TSideRole role = TSideRole::Editor;
    // The text of a free text stored without one.
    QString defaultText = Tr(TCaption::CAPTION_DEFAULT_TEXT);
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

} // namespace vellumo
