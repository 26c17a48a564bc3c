// SPDX-License-Identifier: GPL-3.0-or-later
// Office Open XML workbooks (.xlsx): a zip of XML parts. Cells come from the sheet parts, texts from the
// shared strings or the cell itself, and numbers whose style is a date, a time or a fixed number of
// decimals are shown as the cell shows them.
#include "database/xmlsheet_p.h"

#include "i18n/captions.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <cmath>

namespace vellumo {

// Turns the sheets of an .xlsx workbook into tables of display texts. Open follows the
// relationships from the archive's root to the workbook part and lists the sheet names and, in the
// same order, the parts that hold them; ReadSheet takes an index into that list, so Open must run
// first. The first ReadSheet also loads styles and shared strings, which later sheets reuse.
// ReadCell picks each cell's text by its type, and plain numbers go on to Number, which applies
// the NumberStyle that styleOf derived from the format code.
QString TSafeXml::DoctypeReason()
{
    return Tr(TCaption::SHEET_ERR_DOCTYPE);
}

namespace {

// Compared with the end of a relationship type only, because the address before it differs between
// the transitional and strict variants of the format.
const QString kOfficeDocument = QStringLiteral("/officeDocument");

// "xl/worksheets/../x.xml" → "xl/x.xml"; a target starting with "/" is from the archive's root.
QString resolvePart(const QString &folder, const QString &target)
{
    QStringList parts;
    const QString joined = target.startsWith(u'/') ? target.mid(1) : folder + target;
    for (const QString &p : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u"..") {
            // A ".." with nothing left to remove is dropped, so a path cannot climb above the
            // archive's root: "a/../../b" gives "b".
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != u".") {
            parts.append(p);
        }
    }
    return parts.join(u'/');
}

QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // The slash is kept, so a name can be appended directly: "xl/workbook.xml" gives "xl/", and a
    // part at the root gives an empty text.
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
    // No relationships is a valid answer; the callers then fall back on the usual part names.
    if (bytes.isEmpty())
        return rels;
    TSafeXml xml(bytes);
    while (xml.NextElement()) {
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const auto a = xml.attributes();
            const QString target = a.value(QLatin1StringView("Target")).toString();
            // An external target is an address outside the archive and must not be resolved as a
            // part name.
            if (a.value(QLatin1StringView("TargetMode")) == u"External")
                continue;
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
        // Letters count in base 26 with A as 1, so "BC" is 2 * 26 + 3 = 55, returned as 54. A
        // fourth letter is refused, which keeps the number small.
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (++i > 3)
            ThrowBroken();
    }
    if (i == 0)
        return -1;
    bool ok = false;
    // The row is set only when there are letters: "BC12" gives 11, and "BC" gives -1, which
    // ReadCell replaces by the row it is in.
    row = ref.mid(i).toLongLong(&ok) - 1;
    if (!ok)
        row = -1;
    return column - 1;
}

// A number format code without its quoted texts, escaped characters and bracketed parts.
QString plainCode(const QString &code)
{
    QString plain;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == u'[') {
            // Bracketed parts hold colours and conditions; the "d" in "[Red]0.00" would otherwise
            // make a number look like a date.
            const qsizetype end = code.indexOf(u']', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Each of these characters applies to the one after it, so both are skipped.
            ++i;
        } else {
            plain += c;
        }
    }
    // Only the first section, the one for positive numbers, is kept. Cutting after the cleaning
    // means that a semicolon inside quotes does not end it.
    return plain.section(u';', 0, 0);
}

bool isDateCode(const QString &code)
{
    const QString plain = plainCode(code).toLower();
    if (plain == u"general")
        return false;
    for (QChar c : plain) {
        // Expects quoted and bracketed texts to be gone, since one of these letters anywhere is
        // enough to make the code a date.
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's')
            return true;
    }
    return false;
}

// A date or time format code turned into a QDateTime format.
QString qtDateFormat(const QString &code)
{
    const QString src = code.section(u';', 0, 0);
    const bool ampm = src.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive) ||
                      src.contains(QStringLiteral("A/P"), Qt::CaseInsensitive);
    QString out;
    QChar lastKind; // 'h' after hours, so that "mm" next is minutes
    // Moves i past a run of the same letter, in either case, and returns its length.
    auto run = [&](qsizetype &i, QChar ch) {
        qsizetype n = 0;
        while (i < src.size() && src[i].toLower() == ch) {
            ++n;
            ++i;
        }
        return n;
    };
    for (qsizetype i = 0; i < src.size();) {
        const QChar c = src[i].toLower();
        if (c == u'y') {
            const qsizetype n = run(i, u'y');
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c == u'd') {
            const qsizetype n = run(i, u'd');
            out += QString(std::min<qsizetype>(n, 4), u'd');
        } else if (c == u'h') {
            const qsizetype n = run(i, u'h');
            // Qt counts "H" from 0 to 23, while "h" together with "AP" gives the 12-hour clock.
            out += QString(std::min<qsizetype>(n, 2), ampm ? u'h' : u'H');
            lastKind = u'h';
            continue;
        } else if (c == u's') {
            const qsizetype n = run(i, u's');
            out += QString(std::min<qsizetype>(n, 2), u's');
        } else if (c == u'm') {
            const qsizetype n = run(i, u'm');
            qsizetype k = i;
            while (k < src.size() && !src[k].isLetter())
                ++k;
            // "m" means months or minutes depending on its neighbours. In "h:mm" the hours before
            // it decide, in "mm:ss" the seconds after it; in "dd.mm.yyyy" neither is there, so it
            // becomes "MM". Three or more are a month in any place.
            const bool minutes = n <= 2 && (lastKind == u'h' || (k < src.size() && src[k].toLower() == u's'));
            out += minutes ? QString(n, u'm') : QString(std::min<qsizetype>(n, 4), u'M');
        } else if (src.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 5;
        } else if (src.mid(i, 3).compare(QStringLiteral("A/P"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 3;
        } else if (src[i] == u'"') {
            const qsizetype end = src.indexOf(u'"', i + 1);
            const QString lit = src.mid(i + 1, (end < 0 ? src.size() : end) - i - 1);
            // Quoted text becomes a Qt literal in single quotes, with quotes inside it doubled, so
            // that its letters are not taken for date fields.
            out += u'\'' + QString(lit).replace(u'\'', QStringLiteral("''")) + u'\'';
            i = end < 0 ? src.size() : end + 1;
        } else if (src[i] == u'[') {
            const qsizetype end = src.indexOf(u']', i + 1);
            i = end < 0 ? src.size() : end + 1;
        } else if (src[i] == u'\\' && i + 1 < src.size()) {
            out += u'\'' + QString(src[i + 1]) + u'\'';
            i += 2;
        } else if (src[i].isLetter()) {
            ++i; // other letters (era, fraction marks) are left out
        } else if (src[i] == u'\'') {
            out += QStringLiteral("''");
            ++i;
        } else {
            out += src[i];
            ++i;
        }
        // Punctuation leaves lastKind alone, so the colon in "h:mm" does not hide the hours. Any
        // other letter replaces it, and in "h:mm dd.mm" the second "mm" is a month again.
        if (c != u'h' && c.isLetter())
            lastKind = c;
    }
    return out;
}

// How numbers of one cell style are shown: dateFormat counts only for Date, decimals only for
// Percent and Fixed. The default is General, used wherever no style is known.
struct NumberStyle
{
    enum Kind
    {
        General,
        Date,
        Percent,
        Fixed,
    } kind = General;
    QString dateFormat;
    int decimals = 0;
};

NumberStyle styleOf(int id, const QString &code)
{
    NumberStyle s;
    // The built-in formats of the ids, in the form a Russian installation shows them.
    static const QHash<int, QString> builtIn = {
        {1, QStringLiteral("0")},           {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},       {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},          {10, QStringLiteral("0.00%")},
        {14, QStringLiteral("dd.mm.yyyy")}, {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},      {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")}, {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},       {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("dd.mm.yyyy h:mm")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("h:mm:ss")},    {47, QStringLiteral("mm:ss")},
    };
    // A code from the workbook wins over the built-in one with the same id; an id unknown to both
    // leaves the style General.
    const QString c = code.isEmpty() ? builtIn.value(id) : code;
    if (c.isEmpty())
        return s;
    if (isDateCode(c)) {
        s.kind = NumberStyle::Date;
        s.dateFormat = qtDateFormat(c);
        return s;
    }
    const QString plain = plainCode(c);
    const qsizetype dot = plain.indexOf(u'.');
    if (dot >= 0) {
        qsizetype k = dot + 1;
        // Counts the digit places after the point: in "0.00" the point is at 1 and k stops at 4,
        // which gives 2 decimals.
        while (k < plain.size() && (plain[k] == u'0' || plain[k] == u'#'))
            ++k;
        s.decimals = int(std::min<qsizetype>(k - dot - 1, 15));
    }
    // Tested before the plain digits, because "0.00%" contains zeros as well.
    if (plain.contains(u'%'))
        s.kind = NumberStyle::Percent;
    else if (plain.contains(u'0') || plain.contains(u'#'))
        s.kind = NumberStyle::Fixed;
    return s;
}

QString generalNumber(double v)
{
    // From 1e15 on, a whole number takes the second form and is shown as "1e+15".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

class XlsxReader final : public TSheetReader
{
public:
    using TSheetReader::TSheetReader;

    QStringList Open(const QString &fileName) override
    {
        FZip = std::make_unique<TZipArchive>(fileName, Limits);
        // Used when the package's relationships name no main document.
        QString workbook = QStringLiteral("xl/workbook.xml");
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
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QLatin1StringView("date1904"));
                // Moves the day from which Number counts dates, for all sheets of the workbook.
                FDate1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    // Matched by local name, because the prefix is up to the file; the sheet's own
                    // "sheetId" is a different attribute.
                    if (a.name() == u"id")
                        id = a.value().toString();
                }
                const auto r = rels.constFind(id);
                // A sheet without a known part is left out of both lists, so a name and its part
                // keep the same index.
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
        // Has to come before the cells, which refer to shared strings and styles by index.
        LoadShared();
        TSafeXml xml(FZip->Read(FSheetParts.value(index)));
        TSheetBuilder sheet(Limits);
        qint64 row = -1;
        // Rows and cells count only inside "sheetData"; elements of the same name elsewhere are
        // ignored.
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
                // The number is optional: after row "5" (index 4), a row without one gets index 5.
                row = ok ? r - 1 : row + 1;
                // Makes a first cell without a reference land in column 0.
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
        const QXmlStreamAttributes a = xml.attributes();
        qint64 cellRow = row;
        const qint64 column = columnOf(a.value(QLatin1StringView("r")), cellRow);
        // A cell without a reference sits to the right of the one before it: after "C4" (column 2)
        // comes column 3.
        FColumn = column >= 0 ? column : FColumn + 1;
        if (cellRow < 0)
            cellRow = row;
        const QString type = a.value(QLatin1StringView("t")).toString();
        bool ok = false;
        const int style = a.value(QLatin1StringView("s")).toInt(&ok);
        QString value;
        QString inlineText;
        bool hasInline = false;
        // Reads up to the end of this cell even when it is empty, so ReadSheet goes on with the
        // next one.
        while (xml.NextElement()) {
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
            // For type "s" the value is a position in the shared strings; one out of range leaves
            // the cell empty.
            if (isIndex && i >= 0 && i < FShared.size())
                text = FShared[i];
        } else if (type == u"inlineStr" || hasInline) {
            text = inlineText;
        } else if (type == u"b") {
            text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"str" || type == u"e" || type == u"d") {
            // Formula texts, error values such as "#N/A" and ISO dates are already readable and
            // are shown as stored.
            text = value;
        } else if (!value.isEmpty()) {
            // A cell without a style attribute uses the first cell style, index 0.
            text = Number(value, ok ? style : 0);
        }
        sheet.SetCell(cellRow, FColumn, std::move(text));
    }

    QString Number(const QString &value, int style)
    {
        bool ok = false;
        const double v = value.trimmed().toDouble(&ok);
        // A value that is no number is shown as it stands, so nothing the file holds is lost.
        if (!ok)
            return value;
        // An index outside the list, or a workbook without styles, falls back to General.
        const NumberStyle s = style >= 0 && style < FStyles.size() ? FStyles[style] : NumberStyle();
        switch (s.kind) {
        case NumberStyle::General:
            return generalNumber(v);
        case NumberStyle::Percent:
            // The cell stores the fraction: 0.125 with one decimal is shown as "12.5%".
            return QString::number(v * 100, 'f', s.decimals) + u'%';
        case NumberStyle::Fixed:
            return QString::number(v, 'f', s.decimals);
        case NumberStyle::Date: {
            // Values that cannot be used as a day count are shown as plain numbers.
            if (!std::isfinite(v) || v < 0 || v > 2958466)
                return generalNumber(v);
            // Excel's default calendar has a 29 February 1900, so serial 61 is 1 March 1900; that
            // day is 61 days after 30 December 1899.
            const QDateTime base = FDate1904 ? QDateTime(QDate(1904, 1, 1), QTime(0, 0))
                                             : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
            // The serial counts days and its fraction is the time of day: 0.5 is 43,200,000 ms.
            // Rounding stops a binary fraction from falling just short of a full second.
            const qint64 ms = qint64(std::llround(v * 86400000.0));
            return QLocale::system().toString(base.addMSecs(ms), s.dateFormat);
        }
        }
        return generalNumber(v);
    }

    // The text of a rich string up to the end of element `end`, phonetic runs left out.
    QString RichText(TSafeXml &xml, QStringView end)
    {
        QString text;
        // Depth of open "rPh" elements. They hold reading aids for East Asian text in "t" elements
        // of their own, which would otherwise be mixed into the cell's text.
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
                text += xml.ElementText(Limits);
                // Checked after each run, so a string made of many short runs stops at the limit
                // instead of growing until its end.
                CheckCellLength(Limits, text.size());
            }
        }
        return text;
    }

    void LoadShared()
    {
        if (FSharedLoaded)
            return;
        FSharedLoaded = true;
        // The usual name serves when the workbook's relationships do not mention the part; the
        // same goes for the shared strings below.
        if (FStylesPart.isEmpty())
            FStylesPart = QStringLiteral("xl/styles.xml");
        LoadStyles(FZip->Read(FStylesPart, true));
        if (FSharedPart.isEmpty())
            FSharedPart = QStringLiteral("xl/sharedStrings.xml");
        const QByteArray bytes = FZip->Read(FSharedPart, true);
        // A workbook whose cells hold numbers or inline texts needs no shared strings.
        if (bytes.isEmpty())
            return;
        TSafeXml xml(bytes);
        while (xml.NextElement()) {
            if (xml.isStartElement() && xml.name() == u"si") {
                if (FShared.size() >= Limits.MaxSharedStrings)
                    ThrowSheetError(Tr(TCaption::SHEET_ERR_STRINGS).arg(Limits.MaxSharedStrings));
                // Empty strings are added too, because cells refer to a string by its position.
                FShared.append(RichText(xml, u"si"));
            }
        }
    }

    void LoadStyles(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        QHash<int, QString> codes;
        TSafeXml xml(bytes);
        // Other lists in the styles part, such as "cellStyleXfs", also contain "xf" elements; only
        // those in "cellXfs" are what a cell's style index counts.
        bool inCellXfs = false;
        while (xml.NextElement()) {
            if (xml.isEndElement()) {
                if (xml.name() == u"cellXfs")
                    inCellXfs = false;
                continue;
            }
            const auto a = xml.attributes();
            if (xml.name() == u"numFmt") {
                // Codes beyond this number are ignored rather than refused; their styles then get
                // the built-in format of the id or General.
                if (codes.size() < 10000)
                    codes.insert(a.value(QLatin1StringView("numFmtId")).toInt(), a.value(QLatin1StringView("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                if (FStyles.size() >= 100000)
                    ThrowBroken();
                const int id = a.value(QLatin1StringView("numFmtId")).toInt();
                // The format codes precede "cellXfs" in a styles part, so they are known by now.
                // Each "xf" adds one entry, whatever its format, to keep positions equal to style
                // indexes.
                FStyles.append(styleOf(id, codes.value(id)));
            }
        }
    }

    std::unique_ptr<TZipArchive> FZip;
    // Runs parallel to the names Open returns; ReadSheet's index points into it.
    QStringList FSheetParts;
    QString FSharedPart;
    QString FStylesPart;
    bool FSharedLoaded = false;
    bool FDate1904 = false;
    QStringList FShared;
    QList<NumberStyle> FStyles;
    // Column of the last cell read in the current row, -1 before the first; ReadSheet resets it
    // and ReadCell moves it on.
    qint64 FColumn = -1;
};

} // namespace

std::unique_ptr<TSheetReader> MakeXlsxReader(const TSheetLimits &limits)
{
    return std::make_unique<XlsxReader>(limits);
}

} // namespace vellumo
