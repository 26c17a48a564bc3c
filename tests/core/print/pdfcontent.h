// SPDX-License-Identifier: GPL-3.0-or-later
// Reads back what a PDF written by Qt draws: the page size and where each image lands, in millimetres from
// the page's top-left corner. Enough of PDF for the print tests: inflated content streams, q/Q/cm/Do.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <zlib.h>

namespace vellumo::testpdf {

// Turns the bytes of a PDF into a PdfPage whose numbers a test can compare. ReadPdfPage walks the
// streams, unpacks each body with Inflate and follows the tokens of those that contain a cm
// operator, so that each Do becomes one PlacedImage. The page size has to be known before that
// walk, because the flip to a top-left origin subtracts from the page height.
struct PlacedImage
{
    QString name;
    // Millimetres, top-left origin.
    QRectF rectMm;
};

struct PdfPage
{
    QSizeF sizePt;
    QList<PlacedImage> images;
    // Counts pictures stored, not drawn: one picture drawn nine times adds one here and nine
    // entries to images.
    int imageObjects = 0;
    // Stroked path segments ("m" then "l"), in millimetres from the top-left corner.
    QList<QLineF> linesMm;
};

// Unpacks zlib data 64 KiB at a time. Input that is cut short or is not zlib ends the loop with
// another status than Z_STREAM_END and gives an empty array, which ReadPdfPage then skips.
inline QByteArray Inflate(const QByteArray &data)
{
    QByteArray out;
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return {};
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        s.next_out = reinterpret_cast<Bytef *>(buffer);
        s.avail_out = sizeof buffer;
        status = inflate(&s, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - s.avail_out));
    }
    inflateEnd(&s);
    return status == Z_STREAM_END ? out : QByteArray();
}

// The first page's size and drawing, from a single-page PDF.
inline PdfPage ReadPdfPage(const QByteArray &pdf)
{
    PdfPage page;
    const QRegularExpression box(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    const auto m = box.match(QString::fromLatin1(pdf));
    if (m.hasMatch())
        page.sizePt = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    page.imageObjects = int(QString::fromLatin1(pdf).count(QStringLiteral("/Subtype /Image")));
    // A point is 1/72 inch and y grows upwards: on a page 842 pt high, y = 770 becomes (842 - 770)
    // / 72 * 25.4 = 25.4 mm from the top.
    auto toMm = [&page](QPointF pt) {
        return QPointF(pt.x() / 72.0 * 25.4, (page.sizePt.height() - pt.y()) / 72.0 * 25.4);
    };
    qsizetype from = 0;
    while (true) {
        const qsizetype start = pdf.indexOf("stream", from);
        if (start < 0)
            break;
        qsizetype body = start + 6;
        if (pdf.mid(body, 2) == "\r\n")
            body += 2;
        else if (pdf.mid(body, 1) == "\n")
            body += 1;
        const qsizetype end = pdf.indexOf("endstream", body);
        if (end < 0)
            break;
        // Going on after the nine letters of "endstream" keeps its last six from being taken for
        // the start of another stream.
        from = end + 9;
        if (pdf.mid(start - 3, 3) == "end")
            continue;
        const QByteArray content = Inflate(pdf.mid(body, end - body));
        if (!content.contains(" cm"))
            continue;
        QList<QTransform> stack;
        QTransform ctm;
        QList<double> operands;
        QPointF pathStart;
        QString lastName;
        const QList<QByteArray> tokens = content.simplified().split(' ');
        for (const QByteArray &t : tokens) {
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (ok) {
                operands.append(v);
                continue;
            }
            if (t.startsWith('/')) {
                lastName = QString::fromLatin1(t.mid(1));
                continue;
            }
            if (t == "q") {
                stack.append(ctm);
            } else if (t == "Q") {
                if (!stack.isEmpty())
                    ctm = stack.takeLast();
            } else if (t == "cm" && operands.size() >= 6) {
                const qsizetype n = operands.size();
                const QTransform m(operands[n - 6], operands[n - 5], operands[n - 4], operands[n - 3],
                                   operands[n - 2], operands[n - 1]);
                // The newest matrix stands on the left, so it acts on a point first: after a scale
                // by 0.5, a move by 10 shifts the drawing by 5.
                ctm = m * ctm;
            } else if (t == "Do") {
                // PDF draws an image into the unit square, so two opposite corners give its place;
                // normalized() is needed because the flip of y puts the second corner above the
                // first.
                const QPointF a = toMm(ctm.map(QPointF(0, 0)));
                const QPointF b = toMm(ctm.map(QPointF(1, 1)));
                page.images.append({lastName, QRectF(a, b).normalized()});
            } else if (t == "m" && operands.size() >= 2) {
                pathStart = ctm.map(QPointF(operands[operands.size() - 2], operands.last()));
            } else if (t == "l" && operands.size() >= 2) {
                const QPointF to = ctm.map(QPointF(operands[operands.size() - 2], operands.last()));
                page.linesMm.append(QLineF(toMm(pathStart), toMm(to)));
                pathStart = to;
            }
            operands.clear();
        }
    }
    return page;
}

} // namespace vellumo::testpdf
