// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

namespace vellumo {

class TCardDocument;
class TTempManager;

// The sides of one card as they enter a print list: flattened once at the design resolution.
struct TPrintSides
{
    bool ok = false;
    QString error;
    QImage face;
    // Null for a one-sided card.
    QImage reverse;
    double bleedMm = 0;
    int designDpi = 600;
};

// The open card's sides, flattened without the grid.
TPrintSides RenderDocumentForPrint(const TCardDocument &document);
// A project file's sides, read into a scratch document and flattened; the open card is not involved.
TPrintSides RenderProjectForPrint(const QString &projectFile, TTempManager *tempManager);

} // namespace vellumo
