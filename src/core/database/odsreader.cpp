// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDocument spreadsheets (.ods, what LibreOffice saves): a zip whose "content.xml" holds the tables.
// A cell's paragraphs are the text the cell shows, so numbers and dates come out as displayed.
// Repeated rows and cells are expanded only up to the last one that holds text.
#include "database/xmlsheet_p.h"

#include "i18n/captions.h"

namespace vellumo {

namespace {

const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kDrawNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");

// Compares the namespace and not the prefix, and leaves end tags out so that a table counts once.
bool isTable(const TSafeXml &xml)
{
    return xml.isStartElement() && xml.name() == u"table" && xml.namespaceUri() == kTableNs;
}

class OdsReader final : public TSheetReader
{
public:
    using TSheetReader::TSheetReader;

    QStringList Open(const QString &fileName) override
    {
        FZip = std::make_unique<TZipArchive>(fileName, Limits);
        FContent = FZip->Read(QStringLiteral("content.xml"));
        QStringList names;
        TSafeXml xml(FContent);
        while (xml.NextElement()) {
            if (isTable(xml)) {
                names.append(xml.attributes().value(kTableNs, QLatin1StringView("name")).toString());
                if (names.size() > 10000)
                    ThrowBroken();
                // Skipping the content keeps tables nested in cells out of the list. ReadSheet
                // skips alike, so a position in the list and `index` mean the same table.
                xml.skipCurrentElement();
            }
        }
        return names;
    }

    TSheetData ReadSheet(int index) override
    {
        TSafeXml xml(FContent);
        int table = -1;
        while (xml.NextElement()) {
            if (isTable(xml)) {
                if (++table == index)
                    return ReadTable(xml);
                xml.skipCurrentElement();
            }
        }
        ThrowBroken();
    }

private:
    static qint64 repeat(const QXmlStreamAttributes &a, QStringView name)
    {
        // Attributes are matched by local name: the prefixes are the document's own.
        qint64 n = 0;
        bool ok = false;
        for (const QXmlStreamAttribute &attribute : a) {
            if (attribute.name() == name)
                n = attribute.value().toLongLong(&ok);
        }
        // A missing, unreadable, zero or negative count means one, so the caller still moves
        // forward.
        return ok && n > 0 ? n : 1;
    }

    TSheetData ReadTable(TSafeXml &xml)
    {
        TSheetBuilder sheet(Limits);
        qint64 row = 0;
        // `depth` starts at 1 for the table already entered. Rows are found at whatever depth they
        // lie, so groups around them need no code; the table's own end tag brings it to 0.
        int depth = 1;
        while (depth > 0 && xml.NextElement()) {
            if (xml.isEndElement()) {
                --depth;
                continue;
            }
            ++depth;
            if (xml.name() != u"table-row")
                continue;
            const qint64 rows = repeat(xml.attributes(), u"number-rows-repeated");
            QStringList cells;
            qint64 column = 0;
            // Cells of the row; the row element ends the loop.
            while (xml.NextElement()) {
                if (xml.isEndElement()) {
                    if (xml.name() == u"table-row")
                        break;
                    continue;
                }
                if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell")
                    continue;
                const qint64 columns = repeat(xml.attributes(), u"number-columns-repeated");
                const QString text = CellText(xml);
                if (!text.isEmpty()) {
                    // Only cells with text are expanded and held to the limit. Empty ones just
                    // move `column`: after an empty cell repeated 3 times, "x" repeated twice pads
                    // `cells` with 3 blanks, fills columns 3 and 4 and leaves `column` at 5.
                    if (column + columns > Limits.MaxColumns)
                        ThrowSheetError(Tr(TCaption::SHEET_ERR_COLS).arg(Limits.MaxColumns));
                    while (cells.size() < column)
                        cells.append(QString());
                    for (qint64 k = 0; k < columns; ++k)
                        cells.append(text);
                }
                column += columns;
                if (column > (qint64(1) << 40))
                    ThrowBroken();
            }
            --depth;
            if (!cells.isEmpty()) {
                if (row + rows > Limits.MaxRows)
                    ThrowSheetError(Tr(TCaption::SHEET_ERR_ROWS).arg(Limits.MaxRows));
                for (qint64 r = 0; r < rows; ++r) {
                    for (qsizetype c = 0; c < cells.size(); ++c)
                        sheet.SetCell(row + r, c, cells[c]);
                }
            }
            // Blank rows advance `row` without storing anything, so a long blank tail costs
            // nothing and text after a gap keeps its true row.
            row += rows;
            if (row > (qint64(1) << 40))
                ThrowBroken();
        }
        return sheet.Take();
    }

    // The paragraphs of a cell joined by line breaks, with the spaces, tabs and breaks they mark.
    QString CellText(TSafeXml &xml)
    {
        QString text;
        int paragraphs = 0;
        int depth = 1;
        while (depth > 0) {
            if (xml.atEnd())
                ThrowBroken();
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
                ThrowSheetError(TSafeXml::DoctypeReason());
            if (t == QXmlStreamReader::Invalid)
                ThrowBroken();
            if (t == QXmlStreamReader::EndElement) {
                --depth;
                continue;
            }
            if (t == QXmlStreamReader::Characters) {
                // Only text inside paragraphs shows; annotations keep theirs in their own element.
                if (paragraphs > 0)
                    text += xml.text();
            } else if (t == QXmlStreamReader::StartElement) {
                ++depth;
                const QStringView name = xml.name();
                if (name == u"annotation" || xml.namespaceUri() == kDrawNs) {
                    // Notes, and pictures or shapes anchored in the cell with their titles and
                    // descriptions: none of it is the cell's text.
                    xml.skipCurrentElement();
                    --depth;
                } else if (name == u"p" || name == u"h") {
                    if (paragraphs++ > 0)
                        text += u'\n';
                } else if (name == u"s") {
                    text += QString(int(std::min<qint64>(repeat(xml.attributes(), u"c"), Limits.MaxCellLength + 1)), u' ');
                } else if (name == u"tab") {
                    text += u'\t';
                } else if (name == u"line-break") {
                    text += u'\n';
                }
            }
            CheckCellLength(Limits, text.size());
        }
        return text;
    }

    std::unique_ptr<TZipArchive> FZip;
    QByteArray FContent;
};

} // namespace

std::unique_ptr<TSheetReader> MakeOdsReader(const TSheetLimits &limits)
{
    return std::make_unique<OdsReader>(limits);
}

} // namespace vellumo
