// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the answer of a Nominatim-compatible address search ("format=jsonv2"): a JSON array of places,
// each with "lat" and "lon" (text or number) and "display_name". The answer comes from outside, so its size,
// the number of places and the length of an address are bounded.

#include "map/tilemapview.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace vellumo {

// Largest answer read, in bytes; a longer one is refused.
inline constexpr qint64 kMaxMapSearchAnswerBytes = 1024 * 1024;
// Places taken from one answer; the rest are ignored.
inline constexpr int kMaxMapSearchResults = 50;
// Characters kept of an address.
inline constexpr int kMaxMapAddressLength = 500;

// The places of an answer in its order; places without a usable position are left out. Nothing when the
// answer is too long or is not a JSON array.
std::optional<QList<TMapSearchResult>> ParseMapSearchAnswer(const QByteArray &answer);

} // namespace vellumo
