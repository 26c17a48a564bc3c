// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vellumo {

class TPageBC;
struct TCardInfo;
struct RenderContext;

// Fills a side with one object of every kind, laid out for a 90 x 50 mm card at the context's resolution:
// a gradient background with a frame, texts in several fonts (one turned, one shadowed, one gradient
// filled with a contour), a gradient-filled rounded rectangle, an ellipse, a dashed double-headed arrow
// and a cropped grey picture. The side's record receives the background and the contact values the
// contact texts show. Pictures it needs are written into workFolder (ends in '/').
void BuildSampleSide(TPageBC &side, TCardInfo &card, RenderContext &context, const QString &workFolder);

} // namespace vellumo
