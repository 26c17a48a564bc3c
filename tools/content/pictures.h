// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The procedural pictures of the library: seamless texture tiles and card backgrounds. Everything is
// drawn from integer hashes of the pixel lattice and a seed, so the same seed gives the same picture on
// every machine and with every compiler (no library random generator is used).
namespace library {

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed);
// A value in [0, 1) from the hash.
double Unit(std::uint32_t x, std::uint32_t y, std::uint32_t seed);

struct TextureSpec
{
    QString name;     // file name without extension
    QString category; // shown in the catalogue list
};

struct BackgroundSpec
{
    QString name;
    QString category;
};

// Writes the 40 texture tiles (512 x 512 JPEG) into `folder`; returns what was written.
std::vector<TextureSpec> WriteTextures(const QString &folder);

// Writes the 60 backgrounds (2400 x 1334 JPEG) into `folder`; returns what was written.
std::vector<BackgroundSpec> WriteBackgrounds(const QString &folder);

// WCAG 2 contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor &a, const QColor &b);

} // namespace library
