// SPDX-License-Identifier: GPL-3.0-or-later
// Office Open XML workbooks (.xlsx): a zip of XML parts. Cells come from the sheet parts, texts from the
// shared strings or the cell itself (with the workbook's "_xHHHH_" escapes undone), and numbers with their
// cell's number format, as the cell shows them.
#include "database/numberformat.h"
#include "database/xmlsheet_p.h"

#include "i18n/captions.h"

#include <QHash>


namespace vellumo {

// Turns a workbook into sheets of cell texts in two stages. Open follows the relationships from
// the archive's root to the workbook and keeps the sheet parts, the names of the string and style
// parts and the date system; ReadSheet then streams one sheet part into a TSheetBuilder. The
// shared strings and styles are parsed on the first ReadSheet and kept for later sheets. Open has
// to run first, since it creates the archive the other steps read from. The nested readers share
// one XML stream: ReadCell and RichText consume their element up to its end tag, so the calling
// loop resumes after it.
QString TSafeXml::DoctypeReason()
{
    return Tr(TCaption::SHEET_ERR_DOCTYPE);
}

namespace {

// Compared as the end of a relationship type, so the transitional and the strict spelling both
// match.
const QString kOfficeDocument = QStringLiteral("/officeDocument");

// "xl/worksheets/../x.xml" → "xl/x.xml"; a target starting with "/" is from the archive's root.
QString resolvePart(const QString &folder, const QString &target)
{
    QStringList parts;
    // The folder is joined as it stands, so it has to end in "/" or be empty, as folderOf returns
    // it.
    const QString joined = target.startsWith(u'/') ? target.mid(1) : folder + target;
    for (const QString &p : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..") {
            // A ".." above the root is dropped: "../../x.xml" from "xl/" gives "x.xml".
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != u".") {
            parts.append(p);
        }
    }
    return parts.join(u'/');
}

// Keeps the closing slash: "xl/workbook.xml" gives "xl/", and a part in the root gives an empty
// folder.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

struct Relationship
{
    QString Target;
    QString Type;
};

// The relationships of a part (its "_rels/<name>.rels"), by id.
QHash<QString, Relationship> readRelationships(TZipArchive &zip, const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; an empty part gives "_rels/.rels", the
    // relationships of the package itself.
    const QString relsName = folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) +
                             QStringLiteral(".rels");
    QHash<QString, Relationship> rels;
    const QByteArray bytes = zip.Read(relsName, true);
    if (bytes.isEmpty())
        return rels;
    TSafeXml xml(bytes);
    while (xml.NextElement()) {
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const auto a = xml.attributes();
            const QString target = a.value(QLatin1StringView("Target")).toString();
            // An external target is no part of the archive, so it must not be resolved as a path
            // in it.
            if (a.value(QLatin1StringView("TargetMode")) == u"External")
                continue;
            // For a repeated id the later relationship replaces the earlier one.
            rels.insert(a.value(QLatin1StringView("Id")).toString(),
                        {resolvePart(folderOf(part), target), a.value(QLatin1StringView("Type")).toString()});
            if (rels.size() > 100000)
                ThrowBroken();
        }
    }
    return rels;
}

// Column letters of a cell reference ("BC12") as a column from 0; -1 without letters.
qint64 columnOf(QStringView ref, qint64 &row)
{
    qint64 column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        // Letters are digits from 1 to 26, so there is no zero: "BC" is 2 * 26 + 3 = 55, returned
        // as column 54.
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        // A fourth letter is refused, which also bounds the number: "ZZZ" is column 18277.
        if (++i > 3)
            ThrowBroken();
    }
    // The row is left untouched here, so the caller's preset row stays in force.
    if (i == 0)
        return -1;
    bool ok = false;
    // References count rows from 1: "BC12" gives row 11. An unreadable number and row 0 both end
    // as -1, which ReadCell replaces with the row of the enclosing element.
    row = ref.mid(i).toLongLong(&ok) - 1;
    if (!ok)
        row = -1;
    return column - 1;
}

const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kStrictNs = QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main");

// An element of the workbook's own namespace (transitional or strict, or none in a writer that leaves it
// out), not one of an extension's such as x15:workbookPr.
bool isMain(const TSafeXml &xml, QStringView name)
{
    const QStringView ns = xml.namespaceUri();
    // name() is the local name without its prefix, so the namespace alone tells an extension's
    // element apart.
    return xml.name() == name && (ns.isEmpty() || ns == kMainNs || ns == kStrictNs);
}

// The value of a hexadecimal digit in either case ("b" is 11), or -1, by which unescape knows that
// a sequence is ordinary text.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Text with the workbook's escapes "_xHHHH_" turned into their characters ("_x000D_" a carriage
// return); "_x005F_" escapes the underscore of a text that only looks like an escape.
QString unescape(const QString &text)
{
    // A carriage return needs the slow path even without an escape, because line breaks are
    // unified at the end.
    if (!text.contains(QStringLiteral("_x")) && !text.contains(u'\r'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is seven characters long: underscores at offsets 0 and 6, "x" at 1 and the
        // digits at 2 to 5.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k) {
                const int d = hexDigit(text[i + k]);
                ok = ok && d >= 0;
                // A bad digit counts as 0 just to keep the sum in range; ok is false by then and
                // the code is not used.
                code = code * 16 + std::max(d, 0);
            }
            if (ok) {
                out += QChar(char16_t(code));
                // With the loop's own step this passes all seven characters. The decoded character
                // is not scanned again, so "_x005F_x000D_" becomes the literal text "_x000D_".
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    // A carriage return with its line feed is one line break, as in the other formats.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Has to follow the replacement of the pairs, or a pair would become two line breaks.
    out.replace(u'\r', u'\n');
    return out;
}

// The number format of one cell style. The code is empty when the styles part defines none for the
// id; the defaults serve cells whose style index is out of range.
struct NumberStyle
{
    int id = 0;
    QString code;
};

class XlsxReader final : public TSheetReader
{
public:
    using TSheetReader::TSheetReader;

    QStringList Open(const QString &fileName) override
    {
        FZip = std::make_unique<TZipArchive>(fileName, Limits);
        QString workbook = QStringLiteral("xl/workbook.xml");
        // The empty part name asks for the package's own relationships; the usual path above stays
        // when none of them names a workbook.
        for (const Relationship &r : readRelationships(*FZip, QString())) {
            if (r.Type.endsWith(kOfficeDocument))
                workbook = r.Target;
        }
        const QHash<QString, Relationship> rels = readRelationships(*FZip, workbook);
        for (const Relationship &r : rels) {
            if (r.Type.endsWith(u"/sharedStrings"))
                FSharedPart = r.Target;
            else if (r.Type.endsWith(u"/styles"))
                FStylesPart = r.Target;
        }
        QStringList names;
        TSafeXml xml(FZip->Read(workbook));
        while (xml.NextElement()) {
            if (!xml.isStartElement())
                continue;
            if (isMain(xml, u"workbookPr")) {
                const QStringView v = xml.attributes().value(QLatin1StringView("date1904"));
                // A missing attribute leaves the flag false. Number passes it on, since the same
                // serial number is another date in each system.
                FDate1904 = v == u"1" || v == u"true";
            } else if (isMain(xml, u"sheet")) {
                QString id;
                // Looked up by local name, so the prefix bound to the relationships namespace does
                // not matter.
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    if (a.name() == u"id")
                        id = a.value().toString();
                }
                const auto r = rels.constFind(id);
                // Skipping before both appends keeps the names and FSheetParts in step: the index
                // of a name is the index for ReadSheet.
                if (r == rels.cend())
                    continue;
                names.append(xml.attributes().value(QLatin1StringView("name")).toString());
                FSheetParts.append(r->Target);
                if (names.size() > 10000)
                    ThrowBroken();
            }
        }
        return names;
    }

    TSheetData ReadSheet(int index) override
    {
        // Has to come before the cells, which look up their texts in FShared and their formats in
        // FStyles.
        LoadShared();
        TSafeXml xml(FZip->Read(FSheetParts.value(index)));
        TSheetBuilder sheet(Limits);
        qint64 row = -1;
        // Rows and cells count only inside sheetData; elements of the same name elsewhere in the
        // part are passed over.
        bool inData = false;
        while (xml.NextElement()) {
            const QStringView name = xml.name();
            if (!xml.isStartElement()) {
                if (name == u"sheetData")
                    inData = false;
                continue;
            }
            if (name == u"sheetData") {
                inData = true;
            } else if (inData && name == u"row") {
                bool ok = false;
                const qint64 r = xml.attributes().value(QLatin1StringView("r")).toLongLong(&ok);
                // The attribute counts from 1. A row without it follows the one before: after
                // r="5" (row 4) comes row 5.
                row = ok ? r - 1 : row + 1;
                // The first cell without a reference then lands in column 0.
                FColumn = -1;
            } else if (inData && name == u"c") {
                ReadCell(xml, sheet, row);
            }
        }
        return sheet.Take();
    }

private:
    void ReadCell(TSafeXml &xml, TSheetBuilder &sheet, qint64 row)
    {
        // The attributes belong to the current start tag, so they are read before the loop below
        // moves the reader on.
        const QXmlStreamAttributes a = xml.attributes();
        qint64 cellRow = row;
        const qint64 column = columnOf(a.value(QLatin1StringView("r")), cellRow);
        // A reference sets the position, and a cell without one goes to the right of the last:
        // after "C7" (column 2) comes column 3.
        FColumn = column >= 0 ? column : FColumn + 1;
        if (cellRow < 0)
            cellRow = row;
        const QString type = a.value(QLatin1StringView("t")).toString();
        bool ok = false;
        const int style = a.value(QLatin1StringView("s")).toInt(&ok);
        QString value;
        QString inlineText;
        bool hasInline = false;
        while (xml.NextElement()) {
            // The end tags of "v" and "is" are consumed by ElementText and RichText, so this one
            // closes the cell itself.
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v") {
                value = xml.ElementText(Limits);
            } else if (xml.name() == u"is") {
                inlineText = RichText(xml, u"is");
                hasInline = true;
            }
        }
        QString text;
        if (type == u"s") {
            bool isIndex = false;
            const qint64 i = value.trimmed().toLongLong(&isIndex);
            // An index that is unreadable or outside the table leaves the text empty, and the cell
            // is still set.
            if (isIndex && i >= 0 && i < FShared.size())
                text = FShared[i];
        } else if (type == u"inlineStr" || hasInline) {
            text = inlineText;
        } else if (type == u"b") {
            text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"str") {
            // Escapes are undone here because the value comes raw from ElementText; shared and
            // inline texts had theirs undone in RichText.
            text = unescape(value);
        } else if (type == u"e" || type == u"d") {
            text = value;
        } else if (!value.isEmpty()) {
            // A cell without a style attribute uses style 0, the first entry of FStyles.
            text = Number(value, ok ? style : 0);
        }
        sheet.SetCell(cellRow, FColumn, std::move(text));
    }

    QString Number(const QString &value, int style)
    {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        if (!ok)
            return value;
        const NumberStyle s = style >= 0 && style < FStyles.size() ? FStyles[style] : NumberStyle();
        return FormatNumber(v, s.id, s.code, FDate1904);
    }

    // The text of a rich string up to the end of element `end`, phonetic runs left out.
    QString RichText(TSafeXml &xml, QStringView end)
    {
        QString text;
        // Above 0 while inside a phonetic run, whose "t" elements must not join the text.
        int phonetic = 0;
        while (xml.NextElement()) {
            if (xml.isEndElement()) {
                if (xml.name() == end)
                    break;
                if (xml.name() == u"rPh")
                    --phonetic;
                continue;
            }
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0) {
                text += unescape(xml.ElementText(Limits));
                // ElementText bounds a single run; this bounds the sum of the runs.
                CheckCellLength(Limits, text.size());
            }
        }
        return text;
    }

    void LoadShared()
    {
        // The tables are shared by the sheets, and a second pass would append their entries again.
        if (FSharedLoaded)
            return;
        FSharedLoaded = true;
        // The usual part names stand in when the workbook's relationships give none.
        if (FStylesPart.isEmpty())
            FStylesPart = QStringLiteral("xl/styles.xml");
        LoadStyles(FZip->Read(FStylesPart, true));
        if (FSharedPart.isEmpty())
            FSharedPart = QStringLiteral("xl/sharedStrings.xml");
        const QByteArray bytes = FZip->Read(FSharedPart, true);
        if (bytes.isEmpty())
            return;
        TSafeXml xml(bytes);
        while (xml.NextElement()) {
            if (xml.isStartElement() && xml.name() == u"si") {
                if (FShared.size() >= Limits.MaxSharedStrings)
                    ThrowSheetError(Tr(TCaption::SHEET_ERR_STRINGS).arg(Limits.MaxSharedStrings));
                // Appended even when the text is empty, since cells refer to the entries by
                // position.
                FShared.append(RichText(xml, u"si"));
            }
        }
    }

    // Works in one pass: an "xf" takes its code from the formats read so far, which relies on the
    // number formats standing before cellXfs, as the format's schema orders them.
    void LoadStyles(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        QHash<int, QString> codes;
        TSafeXml xml(bytes);
        // Other lists in this part, such as cellStyleXfs, hold "xf" elements too, but a cell's
        // style index counts those of cellXfs.
        bool inCellXfs = false;
        while (xml.NextElement()) {
            if (xml.isEndElement()) {
                if (xml.name() == u"cellXfs")
                    inCellXfs = false;
                continue;
            }
            const auto a = xml.attributes();
            if (xml.name() == u"numFmt") {
                if (codes.size() < 10000)
                    codes.insert(a.value(QLatin1StringView("numFmtId")).toInt(), a.value(QLatin1StringView("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                if (FStyles.size() >= 100000)
                    ThrowBroken();
                const int id = a.value(QLatin1StringView("numFmtId")).toInt();
                // Built-in formats have no "numFmt" element, so their code stays empty and
                // FormatNumber has the id to go by.
                FStyles.append({id, codes.value(id)});
            }
        }
    }

    std::unique_ptr<TZipArchive> FZip;
    // Parallel to the names returned by Open.
    QStringList FSheetParts;
    QString FSharedPart;
    QString FStylesPart;
    bool FSharedLoaded = false;
    bool FDate1904 = false;
    QStringList FShared;
    QList<NumberStyle> FStyles;
    // The column of the last cell read in the current row, -1 at the start of a row.
    qint64 FColumn = -1;
};

} // namespace

std::unique_ptr<TSheetReader> MakeXlsxReader(const TSheetLimits &limits)
{
    return std::make_unique<XlsxReader>(limits);
}

} // namespace vellumo
