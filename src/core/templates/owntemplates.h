// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "persist/projectio.h"

#include <QString>

namespace vellumo {

class TCardDocument;

// The user's own templates: the category "Z-Custom" of the card's kind below the user data folder,
// landscape cards in the folder itself, portrait and square ones in its "Vertical/" subfolder, each
// template numbered 0, 1, 2, ... ("n.prgi", or "nA.prgi" and "nB.prgi" for the sides of a two-sided card,
// each with its ".jpg" preview).
namespace OwnTemplates {

// "Data/<root>/Z-Custom/" below the user data folder (ending in '/') for card kind 1 business, 2 personal,
// 3 company, 4 badge; any other kind counts as a business card.
QString KindFolder(const QString &userDataFolder, int cardKind);
// The folder a card of that size goes into: the kind folder when wider than tall, else its "Vertical/".
QString TargetFolder(const QString &kindFolder, double cardWidthMm, double cardHeightMm);
// The first n = 0, 1, 2, ... for which none of "n.prgi", "nA.prgi" and "nB.prgi" exists in the folder.
int NextNumber(const QString &targetFolder);

// Saves the card as the next own template of its face's kind. A two-sided card writes the sides asked
// for (neither writes nothing). The card's modified flag stays as it was: the card itself was not saved.
TSaveResult Save(const QString &userDataFolder, TCardDocument &document, bool face = true, bool reverse = true);

} // namespace OwnTemplates

} // namespace vellumo
