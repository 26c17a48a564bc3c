// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/pictureheader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QXmlStreamReader>

#include <zlib.h>

#include <array>
#include <cstring>

namespace vellumo {

namespace {

// Judges by content, not by file name, whether bytes are a picture and whether an SVG can be shown
// on its own. Raster formats are known by their first bytes alone. SVG takes more steps: SvgText
// unpacks gzip data, CheckSvg then walks the XML and refuses links that lead outside the document,
// and EmbeddedPicturesFit looks into the data: links that CheckSvg lets through. The last two
// expect unpacked text, so SvgText has to run first. Nested SVG goes through the same steps again.
bool startsWith(const QByteArray &bytes, const char *magic, qsizetype length, qsizetype at = 0)
{
    return bytes.size() >= at + length && std::memcmp(bytes.constData() + at, magic, size_t(length)) == 0;
}

quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

bool isRasterHeader(const QByteArray &head)
{
    if (IsJpegHeader(head))
        return true;
    if (startsWith(head, "\x89PNG\r\n\x1A\n", 8))
        return true;
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return true;
    // These marks hold a zero byte, which is why startsWith takes a length instead of stopping at
    // the end of a C string.
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4))
        return true;
    if (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8))
        return true;
    // "BM" alone is too weak a mark: the size of the header that follows must be one of the known ones.
    if (startsWith(head, "BM", 2) && head.size() >= 18) {
        constexpr std::array<quint32, 7> kInfoHeaderSizes = {12, 40, 52, 56, 64, 108, 124};
        const quint32 info = littleEndian32(head, 14);
        for (const quint32 size : kInfoHeaderSizes) {
            if (info == size)
                return true;
        }
    }
    return false;
}

bool isGzip(const QByteArray &bytes)
{
    return startsWith(bytes, "\x1F\x8B", 2);
}

// Whether every "url(...)" in CSS or attribute text points inside the document or holds its data.
bool urlsStayInside(QStringView text)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(u"url(", from, Qt::CaseInsensitive);
        if (at < 0)
            return true;
        // Spaces and one opening quote may stand before the target: url( "#a" ) is judged by #a.
        // An empty target counts as leading outside.
        QStringView target = text.mid(at + 4).trimmed();
        if (target.startsWith(u'"') || target.startsWith(u'\''))
            target = target.mid(1).trimmed();
        if (!target.startsWith(u'#') && !target.startsWith(u"data:", Qt::CaseInsensitive))
            return false;
        // Moves past this url( only, not past its closing bracket, so the search cannot stall and
        // the text inside is searched too.
        from = at + 4;
    }
}

bool linkStaysInside(QStringView value)
{
    const QStringView target = value.trimmed();
    return target.startsWith(u'#') || target.startsWith(u"data:", Qt::CaseInsensitive);
}

} // namespace

bool IsJpegHeader(const QByteArray &head)
{
    return startsWith(head, "\xFF\xD8\xFF", 3);
}

QByteArray SvgText(const QByteArray &bytes)
{
    if (!isGzip(bytes))
        return bytes;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // 16 + MAX_WBITS: a gzip wrapper around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray text;
    std::array<char, 64 * 1024> chunk;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        text.append(chunk.data(), qsizetype(chunk.size() - stream.avail_out));
        // Checked after each chunk of at most 64 KB, so a small file that unpacks to a huge one
        // stops soon after the limit.
        if (text.size() > kMaxSvgBytes) {
            status = Z_BUF_ERROR;
            break;
        }
        // A full output chunk may mean that more output is waiting inside zlib, so the end of the
        // input counts as a cut-off only when room was left in the chunk.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            status = Z_DATA_ERROR; // the data ends before the stream does
    }
    inflateEnd(&stream);
    // Only a stream read to its end gives text; a damaged, cut-off or oversized one gives an empty
    // array.
    return status == Z_STREAM_END ? text : QByteArray();
}

TSvgCheck CheckSvg(const QByteArray &svg)
{
    QXmlStreamReader xml(svg);
    bool root = true;
    bool inStyle = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // A doctype that only names the root passes; entity declarations or an external
            // identifier do not.
            if (!xml.entityDeclarations().isEmpty() || !xml.dtdSystemId().isEmpty() ||
                !xml.dtdPublicId().isEmpty())
                return TSvgCheck::NamesOtherFiles;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (xml.processingInstructionTarget().compare(u"xml-stylesheet", Qt::CaseInsensitive) == 0)
                return TSvgCheck::NamesOtherFiles;
            break;
        case QXmlStreamReader::StartElement: {
            if (root && xml.name() != u"svg")
                return TSvgCheck::NotSvg;
            root = false;
            inStyle = xml.name() == u"style";
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                // name() leaves out the prefix, so xlink:href is caught as well as href.
                if (attribute.name() == u"href" && !linkStaysInside(attribute.value()))
                    return TSvgCheck::NamesOtherFiles;
                if (!urlsStayInside(attribute.value()) ||
                    attribute.value().contains(u"@import", Qt::CaseInsensitive))
                    return TSvgCheck::NamesOtherFiles;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            inStyle = false;
            break;
        case QXmlStreamReader::Characters:
            // Text outside style elements is not read as CSS, so a label may contain url( freely.
            if (inStyle &&
                (!urlsStayInside(xml.text()) || xml.text().contains(u"@import", Qt::CaseInsensitive)))
                return TSvgCheck::NamesOtherFiles;
            break;
        case QXmlStreamReader::EntityReference:
            return TSvgCheck::NamesOtherFiles;
        default:
            break;
        }
    }
    // root is still true when no element was seen. An outside link found before a syntax error has
    // already returned NamesOtherFiles.
    return xml.hasError() || root ? TSvgCheck::NotSvg : TSvgCheck::SelfContained;
}

namespace {

// The bytes a "data:" link carries, and whether they are SVG text.
QByteArray dataOfLink(QStringView link, bool &svg)
{
    const qsizetype comma = link.indexOf(u',');
    if (comma < 0)
        return {};
    // The caller has made sure that link starts with the five characters of data:. For
    // data:image/svg+xml;base64, the comma is at 25 and the header is the 20 characters before it.
    const QStringView header = link.mid(5, comma - 5);
    svg = header.contains(u"svg", Qt::CaseInsensitive);
    const QByteArray payload = link.mid(comma + 1).toUtf8();
    if (header.endsWith(u";base64", Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload);
    return QByteArray::fromPercentEncoding(payload);
}

// Whether "data:" stands anywhere in the text, in any letter case (as a link's scheme may be written).
bool mayHoldData(const QByteArray &svg)
{
    for (qsizetype at = svg.indexOf(':'); at >= 0; at = svg.indexOf(':', at + 1)) {
        if (at >= 4 && svg.mid(at - 4, 4).toLower() == "data")
            return true;
    }
    return false;
}

bool embeddedFit(const QByteArray &svg, qint64 maxPixels, int depth)
{
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.name() != u"href")
                continue;
            const QStringView link = attribute.value().trimmed();
            if (!link.startsWith(u"data:", Qt::CaseInsensitive))
                continue;
            bool isSvg = false;
            QByteArray data = dataOfLink(link, isSvg);
            if (isSvg) {
                const QByteArray text = SvgText(data);
                // The outer CheckSvg did not look inside the link, so the inner text is checked
                // here. The top document has depth 0, so four levels of nested SVG pass and a
                // fifth is refused.
                if (depth >= 4 || CheckSvg(text) != TSvgCheck::SelfContained ||
                    !embeddedFit(text, maxPixels, depth + 1))
                    return false;
                continue;
            }
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            // The limit holds for each picture alone, not for their sum. The product needs 64
            // bits: 100000 x 100000 is 10^10. A picture whose size cannot be read is not refused.
            if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
                return false;
        }
    }
    return true;
}

} // namespace

bool EmbeddedPicturesFit(const QByteArray &svg, qint64 maxPixels)
{
    // Most logos carry no picture: they are not read a second time.
    if (!mayHoldData(svg))
        return true;
    return embeddedFit(svg, maxPixels, 0);
}

// A quick test on the first bytes and the size alone: what passes can still turn out to be other
// XML or gzip data. The size limit does not apply to raster pictures.
bool MayBePicture(const QByteArray &head, qint64 size)
{
    if (isRasterHeader(head))
        return true;
    const QByteArray trimmed = (head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head).trimmed();
    return (trimmed.startsWith('<') || isGzip(head)) && size <= kMaxSvgBytes;
}

bool IsPictureFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    if (isRasterHeader(head))
        return true;
    // Anything else can only be SVG text, which starts with markup (after a byte order mark or spaces) or
    // is compressed.
    const QByteArray trimmed = (head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head).trimmed();
    if (!trimmed.startsWith('<') && !isGzip(head))
        return false;
    if (file.size() > kMaxSvgBytes)
        return false;
    // The first 32 bytes have already been read from the file, so they are put back in front.
    const QByteArray text = SvgText(head + file.readAll());
    return !text.isEmpty() && IsSelfContainedSvg(text);
}

} // namespace vellumo
