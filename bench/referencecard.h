// SPDX-License-Identifier: GPL-3.0-or-later
// The reference business card of the export comparison: one card drawn twice, as a Vellumo project and as
// an SVG document of the same content, so that the export of both can be timed side by side.
#pragma once

#include <QString>

namespace vellumo::bench {

struct ReferenceCardFiles
{
    bool ok = false;
    QString error;
    QString project; // card.prgi
    QString twoSidedProject; // card2.prgi: the same card with the same reverse
    QString svg;     // card.svg (refers to photo.jpg beside it, the logo is inline)
    QString photo;   // photo.jpg, about 1.9 MB
    QString logo;    // logo.svg
};

// Writes the reference card into folder (created when missing): a 90 x 50 mm card whose background is a
// photo stretched over the whole side, twelve texts (gradient fills, outlines and soft shadows among them,
// one turned), a gradient-filled rounded rectangle, an ellipse, a dashed double-headed arrow and a vector
// logo. Every file is generated here from fixed numbers, so each run writes the same bytes.
ReferenceCardFiles WriteReferenceCard(const QString &folder);

} // namespace vellumo::bench
