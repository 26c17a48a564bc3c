// SPDX-License-Identifier: GPL-3.0-or-later
// A project file for the print tests: a 90 x 50 mm card of one colour, with a reverse of another when given.
#pragma once

#include "persist/projectfile.h"

#include <QString>

namespace vellumo::testpdf {

inline void WriteProject(const QString &path, const QString &face, const QString &reverse = {})
{
    TProjectFile file;
    file.SetFileName(path);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML(QStringLiteral("DataBase"));
    TElementDocXML *back = file.AddElementXML(QStringLiteral("Back"), root);
    file.WriteString(back, QStringLiteral("Kind"), QStringLiteral("Solid"));
    file.WriteString(back, QStringLiteral("Color"), face);
    if (!reverse.isEmpty()) {
        file.WriteBoolean(root, QStringLiteral("DoubleSided"), true);
        TElementDocXML *side = file.AddElementXML(QStringLiteral("DataBaseReverse"), root);
        TElementDocXML *backB = file.AddElementXML(QStringLiteral("Back"), side);
        file.WriteString(backB, QStringLiteral("Kind"), QStringLiteral("Solid"));
        file.WriteString(backB, QStringLiteral("Color"), reverse);
    }
    file.FlushXML();
    file.CloseFile();
}

} // namespace vellumo::testpdf
