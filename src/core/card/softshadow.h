// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/colors.h"

#include <QImage>

namespace vellumo {

// Blurs an 8-bit coverage plane in place with three box passes per direction, whose radii add up to
// `radius`: close to a Gaussian, and the blur never reaches more than `radius` pixels from the ink.
// Costs the same per pixel whatever the radius.
void BoxBlurAlpha(QByteArray &plane, int width, int height, int radius);

// Adds a soft drop shadow under `image` (any format; returned as ARGB32_Premultiplied). The shadow is the
// image's alpha, blurred by `radius` pixels, moved `offset` pixels right and down and drawn in `color`
// at full intensity under the image. The image grows so that the whole shadow fits; the original keeps
// its top-left corner unless the blur reaches further left or up than the offset moves it.
// Returns where the original's top-left corner now lies.
QPoint AddSoftShadow(QImage &image, int radius, int offset, TColor32 color = 0xFF000000);

} // namespace vellumo
