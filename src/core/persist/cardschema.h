// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vellumo {

// The card inside a ".prgi" container. A project holds the face's elements under the root "DataBase"
// and, when two-sided, "DoubleSided" and "DataBaseReverse" with the reverse's elements; a template
// holds one side's elements without the project-only ones. Geometry is stored independently of the
// design resolution (cardunits.h). The writer is cardwriter.h, the reader cardreader.h, the undo
// records historyschema.h.
namespace CardSchema {

inline constexpr int kVersion = 815;
// Files below this version placed texts 0.2 font heights higher.
inline constexpr int kFirstVersionWithoutTextOffset = 601;

inline const QString kRoot = QStringLiteral("DataBase");
inline const QString kReverse = QStringLiteral("DataBaseReverse");
inline const QString kDoubleSided = QStringLiteral("DoubleSided");

// The "LayID" each layer element must carry to be read.
inline constexpr int kLineLayId = 800;
inline constexpr int kRectangleLayId = 900;
inline constexpr int kOvalLayId = 500;
inline constexpr int kPictureLayId = 300;

} // namespace CardSchema

enum class TCardFileKind
{
    Project,
    Template
};

} // namespace vellumo
