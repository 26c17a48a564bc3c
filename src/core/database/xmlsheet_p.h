// SPDX-License-Identifier: GPL-3.0-or-later
// What the zip workbook readers share; used only by the files of this folder.
#pragma once

#include "database/sheetreader_p.h"

#include <QXmlStreamReader>

namespace vellumo {

// A reader over one unpacked part that refuses a document type declaration (the door to entity
// expansion) and reports broken XML as a broken file.
class TSafeXml : public QXmlStreamReader
{
public:
    explicit TSafeXml(const QByteArray &bytes) : QXmlStreamReader(bytes) {}
    // The next start or end element (other tokens are passed over); false at the end of the document.
    bool NextElement()
    {
        while (!atEnd()) {
            const TokenType t = readNext();
            if (t == DTD || t == EntityReference)
                ThrowSheetError(DoctypeReason());
            if (t == StartElement || t == EndElement)
                return true;
        }
        if (hasError())
            ThrowBroken();
        return false;
    }
    // The text of the current element up to its end, children's text included, bounded in length.
    QString ElementText(const TSheetLimits &limits)
    {
        QString text;
        int depth = 1;
        while (depth > 0) {
            if (atEnd())
                ThrowBroken();
            const TokenType t = readNext();
            if (t == DTD || t == EntityReference)
                ThrowSheetError(DoctypeReason());
            if (t == StartElement)
                ++depth;
            else if (t == EndElement)
                --depth;
            else if (t == Characters) {
                text.append(this->text());
                CheckCellLength(limits, text.size());
            } else if (t == Invalid)
                ThrowBroken();
        }
        return text;
    }
    static QString DoctypeReason();
};

} // namespace vellumo
