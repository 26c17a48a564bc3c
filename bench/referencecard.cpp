// SPDX-License-Identifier: GPL-3.0-or-later
#include "referencecard.h"

#include "card/backgroundpainter.h"
#include "card/cardids.h"
#include "card/carddocument.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "persist/projectio.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace vellumo::bench {

namespace {

// The card in 600-dpi pixels: 90 x 50 mm.
constexpr int kCardW = 2126;
// 50 / 25.4 * 600 is 1181.1 and 90 mm gives 2125.98, both rounded to whole pixels. Only cardSvg
// reads these two constants; fillSide works from the context's geometry instead.
constexpr int kCardH = 1181;

// A landscape photo of 3264 x 1836 pixels (a 6-megapixel camera's 16:9 picture): sky, sun, hills and a
// fine grain that makes it as costly to store and decode as a real photo (about 1.9 MB at quality 92).
bool writePhoto(const QString &path)
{
    QImage img(3264, 1836, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(0x4A, 0x7E, 0xC8));
    sky.setColorAt(0.55, QColor(0xE8, 0xD8, 0xC0));
    sky.setColorAt(1, QColor(0x70, 0x90, 0x50));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x90));
    p.drawEllipse(QPointF(2500, 420), 180, 180);
    p.setBrush(QColor(0x50, 0x78, 0x40));
    // Both hills are ellipses centred below the picture's lower edge, so only their caps show:
    // 2300 - 900 and 2400 - 1000 both put the top at y = 1400 of 1836.
    p.drawEllipse(QPointF(800, 2300), 1500, 900);
    p.setBrush(QColor(0x3C, 0x60, 0x30));
    p.drawEllipse(QPointF(2700, 2400), 1400, 1000);
    // The painter has to be finished before the loop below writes to the same pixels through
    // scanLine.
    p.end();
    // Grain from a fixed linear congruential sequence.
    quint32 seed = 12345u;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The unsigned product wraps modulo 2^32, which is part of the sequence. With the
            // fixed seed the grain is the same on every run, so the photo's content does not vary
            // between comparisons.
            seed = seed * 1664525u + 1013904223u;
            // The top byte modulo 21, less 10, gives a step from -10 to 10. The first pixel's seed
            // becomes 87628868, whose top byte is 5, so n is -5.
            const int n = int((seed >> 24) % 21) - 10;
            const QRgb c = line[x];
            // One n goes to all three channels, so the grain changes brightness rather than hue;
            // the bounds keep a channel near 0 or 255 from spilling into its neighbour.
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    return writer.write(img);
}

// The logo's shapes in a 300 x 300 box: a ring, a leaf and a bar.
const char *const kLogoShapes =
    R"~(<circle cx="150" cy="150" r="130" fill="none" stroke="#1A4C8C" stroke-width="22"/>)~"
    R"~(<path d="M150 50 C230 90 240 190 150 250 C60 190 70 90 150 50 Z" fill="#2E9E5B"/>)~"
    R"~(<rect x="140" y="120" width="20" height="150" rx="6" fill="#F4F1E8"/>)~";

// Replaces an existing file and counts a short write as a failure.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// Wraps the shared shapes as a file of their own for the project's picture layer. cardSvg embeds
// the same shapes directly, so a change to kLogoShapes reaches both cards.
QByteArray logoSvg()
{
    return QByteArray(R"~(<?xml version="1.0" encoding="UTF-8"?>)~"
                      "\n"
                      R"~(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300" viewBox="0 0 300 300">)~") +
           kLogoShapes + "</svg>\n";
}

// One text of the card, placed and styled the same in both documents.
struct CardText
{
    // The face's tag; fillSide adds the side's offset to it. The SVG does not use it.
    int tag;
    const char *text;
    double x, y; // top left, 600-dpi pixels
    const char *font;
    double height; // pixels
    bool bold;
    quint32 fill; // 0xAARRGGBB
    // Because 0 marks a solid fill, fully transparent black cannot be a gradient's end colour.
    quint32 gradientTo; // 0 for a solid fill, else the horizontal gradient's right colour
    double outline;     // outline width in pixels, 0 for none
    quint32 outlineColor;
    bool shadow;
    double angle; // degrees, counter-clockwise
};

// Both documents take the texts in this order. It also numbers the SVG gradients: the company,
// description and site lines have one and become t0, t1 and t2.
const CardText kTexts[] = {
    {CardIds::kCompany, "Орвейн Принт", 110, 70, "Liberation Serif", 140, true, 0xFFB01818, 0xFF1830A0, 3,
     0xFFFFFFFF, true, 0},
    {CardIds::kSlogan, "Печать, которая говорит за вас", 110, 230, "DejaVu Sans", 52, false, 0xFF203060, 0, 2,
     0xFFFFFFFF, false, 0},
    {CardIds::kPerson, "Анна Петрова", 110, 360, "DejaVu Sans", 96, true, 0xFF102040, 0, 0, 0, true, 0},
    {CardIds::kJob, "арт-директор", 110, 480, "DejaVu Sans", 60, false, 0xFF304070, 0, 0, 0, true, 0},
    {CardIds::kDescription, "Визитки, буклеты, каталоги", 110, 580, "Liberation Sans", 50, false, 0xFF1A1A1A,
     0xFF7A2A10, 0, 0, false, 0},
    {CardIds::kPhone1, "+7 495 010-02-00", 110, 680, "Liberation Sans", 60, true, 0xFF202020, 0, 2, 0xFFFFFFFF,
     false, 0},
    {CardIds::kPhone2, "+7 916 555-12-34", 110, 760, "Liberation Sans", 60, false, 0xFF202020, 0, 2,
     0xFFFFFFFF, false, 0},
    {CardIds::kEmail, "anna@orvane.example", 110, 840, "DejaVu Sans", 54, false, 0xFF0A3A8A, 0, 0, 0, true, 0},
    {CardIds::kSite, "www.orvane.example", 110, 915, "DejaVu Sans", 54, false, 0xFF0A3A8A, 0xFF6A1A8A, 0, 0,
     false, 0},
    {CardIds::kAddress, "Москва, ул. Полиграфистов, 7", 1250, 1030, "Liberation Sans", 48, false, 0xFF202020, 0,
     2, 0xFFFFFFFF, false, 0},
    {CardIds::kInfo, "Пн–Пт 9:00–19:00", 1250, 1100, "Liberation Sans", 44, false, 0xFF404040, 0, 0, 0, true,
     0},
    {CardIds::kFreeTextFirst, "Скидка 10 %", 1380, 180, "Liberation Sans", 80, true, 0xFFFFFFFF, 0, 0, 0, true,
     15},
};

// Drops the alpha byte, so a translucent colour would come out opaque. The padding keeps leading
// zeros: 0xFF0A3A8A gives #0a3a8a, where an unpadded number would lose a digit.
QString cssColor(quint32 argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QChar(u'0'));
}

// Fills a side with the card; tags of the reverse are 1000 above the face's.
void fillSide(TPageBC &side, TCardInfo &card, RenderContext &context, const ReferenceCardFiles &files,
              int tagOffset)
{
    CreateNewProject(side, context.geometry);
    // The coordinates below are written for 600 dpi and scaled by k: at 1200 dpi k is 2, and the
    // rectangle at (1250, 120) sized 700 x 380 moves to (2500, 240) sized 1400 x 760.
    const double k = context.geometry.dpi / 600.0;
    auto at = [k](double x, double y, double w, double h) { return QRectF(x * k, y * k, w * k, h * k); };

    // The card data and the side's background each hold the fill mode and the picture path, so
    // both are set to the same values before SetVisaBack gets them.
    card.BGType = bgPicture;
    card.BGPictureUser = files.photo;
    side.Background().FillMode = bgPicture;
    side.Background().PictureUser = files.photo;
    SetVisaBack(side, card, context);

    // The layers are created in the order in which cardSvg writes its elements: rectangle, oval,
    // line, logo, then texts. Keep the two orders alike when adding a shape.
    auto *rect = side.Layers().Create<TShapesRectangle>();
    rect->setTag(CardIds::kRectangleFirst + tagOffset);
    rect->setFillType(ftGradient);
    rect->setGradientColor1(0xFF2050A0);
    rect->setGradientColor2(0xFFA0D0FF);
    rect->setGradientType(gtVertical);
    rect->setOutlineColor(0xFF102040);
    rect->setOutlineWidth(4 * k);
    rect->setRounded(true);
    rect->setRadius(40 * k);
    rect->setLocation(at(1250, 120, 700, 380));

    auto *oval = side.Layers().Create<TShapesOval>();
    oval->setTag(CardIds::kOvalFirst + tagOffset);
    oval->setFillColor(0xFFE0A020);
    oval->setOutlineWidth(6 * k);
    oval->setOutlineColor(0xFF804000);
    oval->setLocation(at(1720, 600, 300, 300));

    auto *arrow = side.Layers().Create<TShapesLine>();
    arrow->setTag(CardIds::kLineFirst + tagOffset);
    arrow->setOutlineType(otDashed);
    arrow->setOutlineWidth(6 * k);
    arrow->setDashLength(24 * k);
    arrow->setOutlineColor(0xFF202020);
    arrow->setArrows(akOrigin | akTail);
    arrow->setArrowSize(40 * k);
    arrow->setLocation(at(110, 990, 1000, 80));

    auto *logo = side.Layers().Create<TPicturesLayer>();
    logo->setTag(CardIds::kPictureFirst + tagOffset);
    logo->Image = files.logo;
    logo->IsLogo = true;
    logo->IsVector = true;
    logo->setLocation(at(1330, 600, 300, 300));
    // Called once the image path, the flags and the location are in place. The path points to the
    // logo file that WriteReferenceCard has written beforehand.
    logo->RebuildBitmap(TPictureSources{});
    card.LogoType = 2;

    for (const CardText &t : kTexts) {
        auto *layer = side.Layers().Create<TTextLayer>();
        layer->setTag(t.tag + tagOffset);
        const QString content = QString::fromUtf8(t.text);
        // ContactText returns null for a tag without a contact field; such a text lives in its
        // layer only. For the others the card data gets the same words as the layer, so the two
        // agree.
        if (QString *contact = card.ContactText(t.tag + tagOffset))
            *contact = content;
        layer->setOriginalText(content);
        layer->Text().setFontName(QString::fromLatin1(t.font));
        layer->Text().setFontHeight(t.height * k);
        if (t.bold)
            layer->Text().setFontStyle(fsBold);
        if (t.gradientTo) {
            layer->Text().setFillMode(tfmGradient);
            // In a gradient the fill colour serves as the left end, matching the first stop of the
            // SVG gradient.
            layer->Text().FillGradient().setColor1(t.fill);
            layer->Text().FillGradient().setColor2(t.gradientTo);
            layer->Text().FillGradient().setStyle(gsLinearH);
        } else {
            layer->Text().setFillSolid(t.fill);
        }
        if (t.outline > 0) {
            layer->Text().setContureEnable(true);
            layer->Text().setContureLength(t.outline);
            layer->Text().setContureColor(t.outlineColor);
        }
        layer->Text().setShadowEnable(t.shadow);
        if (t.angle != 0)
            layer->Text().setCoreAngle(t.angle);
        // The table holds just a corner and no extent, so the size is a nominal 1 x 1. The repaint
        // comes last, after all the attributes it has to draw are set.
        layer->setLocation(at(t.x, t.y, 1, 1));
        layer->RepaintText();
    }
}

// Saves one document twice. The one-sided project must be written before CreateReverse adds the
// second side, or both files would hold two sides. The offset gives the reverse's layers tags
// different from the face's. A failed first save ends the work before the reverse is made.
bool writeProjects(const ReferenceCardFiles &files)
{
    TCardDocument document;
    RenderContext context;
    fillSide(document.Imaga(), document.CardA(), context, files, 0);
    if (!SaveMyCardXML(files.project, document, TSaveOptions{}).written)
        return false;
    fillSide(document.CreateReverse(), document.CardB(), context, files, CardIds::kReverseIdOffset);
    return SaveMyCardXML(files.twoSidedProject, document, TSaveOptions{}).written;
}

// The same card for a vector editor: 600-dpi pixels as user units on a 90 x 50 mm page. A text's y is its
// baseline there, about 0.8 of the font height below the top the card stores.
QByteArray cardSvg()
{
    QString s;
    s += QStringLiteral(R"~(<?xml version="1.0" encoding="UTF-8"?>)~"
                        "\n"
                        R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )~"
                        R"~(width="90mm" height="50mm" viewBox="0 0 %1 %2">)~"
                        "\n<defs>\n")
             .arg(kCardW)
             .arg(kCardH);
    // Definitions that later elements refer to by id: the rectangle's vertical gradient, a
    // half-opaque black shadow blurred and moved by 5 units, and the arrow head. With
    // auto-start-reverse one marker serves both ends of the line, turned round at the start.
    s += QStringLiteral(
        R"~(<linearGradient id="rect" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2050A0"/>)~"
        R"~(<stop offset="1" stop-color="#A0D0FF"/></linearGradient>)~"
        "\n"
        R"~(<filter id="shadow" x="-10%" y="-20%" width="130%" height="160%"><feGaussianBlur in="SourceAlpha" )~"
        R"~(stdDeviation="4"/><feOffset dx="5" dy="5" result="b"/><feFlood flood-color="#000" flood-opacity="0.5"/>)~"
        R"~(<feComposite in2="b" operator="in"/><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>)~"
        R"~(</filter>)~"
        "\n"
        R"~(<marker id="arrow" viewBox="0 0 10 10" refX="5" refY="5" markerWidth="6" markerHeight="6" )~"
        R"~(orient="auto-start-reverse"><path d="M0 0 L10 5 L0 10 Z" fill="#202020"/></marker>)~"
        "\n");
    // Counts only the texts that have a gradient. The loop that writes the texts counts again in
    // the same way, so both must keep the same condition and order, or a text would refer to
    // another's gradient.
    int gradient = 0;
    for (const CardText &t : kTexts) {
        if (t.gradientTo)
            s += QStringLiteral(R"~(<linearGradient id="t%1"><stop offset="0" stop-color="%2"/>)~"
                                R"~(<stop offset="1" stop-color="%3"/></linearGradient>)~"
                                "\n")
                     .arg(gradient++)
                     .arg(cssColor(t.fill), cssColor(t.gradientTo));
    }
    s += QStringLiteral("</defs>\n");
    // The photo's sides are in the ratio 1.778 and the card's 1.800, so preserveAspectRatio="none"
    // stretches it slightly to fill the page. The link is relative: the SVG needs photo.jpg beside
    // it, under the name WriteReferenceCard gives it.
    s += QStringLiteral(R"~(<image x="0" y="0" width="%1" height="%2" preserveAspectRatio="none" )~"
                        R"~(xlink:href="photo.jpg"/>)~"
                        "\n")
             .arg(kCardW)
             .arg(kCardH);
    // SVG centres a stroke on the edge, so the shapes are drawn in by half the outline to stay
    // within the project's boxes: 1250 becomes 1252 and 700 becomes 696, and the oval's radius is
    // (300 - 6) / 2 = 147. The line runs at the middle of its box, 990 + 80 / 2 = 1030, and is
    // shortened at each end by 20, half the arrow size. Changing a box in fillSide means working
    // out these numbers again.
    s += QStringLiteral(R"~(<rect x="1252" y="122" width="696" height="376" rx="40" fill="url(#rect)" )~"
                        R"~(stroke="#102040" stroke-width="4"/>)~"
                        "\n"
                        R"~(<ellipse cx="1870" cy="750" rx="147" ry="147" fill="#E0A020" stroke="#804000" )~"
                        R"~(stroke-width="6"/>)~"
                        "\n"
                        R"~(<line x1="130" y1="1030" x2="1090" y2="1030" stroke="#202020" stroke-width="6" )~"
                        R"~(stroke-dasharray="24 24" marker-start="url(#arrow)" marker-end="url(#arrow)"/>)~"
                        "\n"
                        R"~(<g transform="translate(1330 600)">)~") +
         QString::fromLatin1(kLogoShapes) + QStringLiteral("</g>\n");
    // Starts over so that the ids match the ones defined above.
    gradient = 0;
    for (const CardText &t : kTexts) {
        // For the company name this is 70 + 140 * 0.8 = 182.
        const double baseline = t.y + t.height * 0.8;
        QString style = QStringLiteral("font-family:%1;font-size:%2px;font-weight:%3;")
                            .arg(QString::fromLatin1(t.font))
                            .arg(t.height)
                            .arg(t.bold ? QStringLiteral("bold") : QStringLiteral("normal"));
        style += t.gradientTo ? QStringLiteral("fill:url(#t%1);").arg(gradient++)
                              : QStringLiteral("fill:%1;").arg(cssColor(t.fill));
        // Half of a centred stroke lies inside the letters, and paint-order draws the fill over
        // it. The width is therefore doubled to leave the wanted outline visible: 3 pixels need a
        // stroke of 6.
        if (t.outline > 0)
            style += QStringLiteral("stroke:%1;stroke-width:%2;paint-order:stroke;")
                         .arg(cssColor(t.outlineColor))
                         .arg(2 * t.outline);
        QString attributes;
        if (t.shadow)
            attributes += QStringLiteral(R"~( filter="url(#shadow)")~");
        // SVG turns clockwise for positive angles, since y points down, while the table counts
        // counter-clockwise; hence the minus. The discount text turns about the start of its
        // baseline with rotate(-15 1380 244).
        if (t.angle != 0)
            attributes += QStringLiteral(R"~( transform="rotate(%1 %2 %3)")~").arg(-t.angle).arg(t.x).arg(baseline);
        // The last three values go in with one arg call, which replaces them in a single pass, so
        // a percent sign and digit within a text are not taken for a placeholder. Escaping keeps
        // characters such as & and < from breaking the XML.
        s += QStringLiteral(R"~(<text x="%1" y="%2" style="%3"%4>%5</text>)~"
                            "\n")
                 .arg(t.x)
                 .arg(baseline)
                 .arg(style, attributes, QString::fromUtf8(t.text).toHtmlEscaped());
    }
    s += QStringLiteral("</svg>\n");
    // The encoding must agree with the one named in the XML declaration, as the texts are
    // Cyrillic.
    return s.toUtf8();
}

} // namespace

// Writes the photo and the logo first because the projects refer to them, then both projects, then
// the SVG. The first failure stops the work and returns with a message in error; files already
// written stay in the folder.
ReferenceCardFiles WriteReferenceCard(const QString &folder)
{
    ReferenceCardFiles files;
    const QDir dir(folder);
    // mkpath also succeeds when the folder already exists, so a repeated run writes over the
    // earlier files.
    if (!QDir().mkpath(folder)) {
        files.error = QStringLiteral("Cannot create %1").arg(folder);
        return files;
    }
    // The paths are made absolute, so the photo and logo paths handed to the layers do not depend
    // on the current directory.
    files.project = dir.absoluteFilePath(QStringLiteral("card.prgi"));
    files.twoSidedProject = dir.absoluteFilePath(QStringLiteral("card2.prgi"));
    files.svg = dir.absoluteFilePath(QStringLiteral("card.svg"));
    files.photo = dir.absoluteFilePath(QStringLiteral("photo.jpg"));
    files.logo = dir.absoluteFilePath(QStringLiteral("logo.svg"));
    if (!writePhoto(files.photo) || !writeText(files.logo, logoSvg())) {
        files.error = QStringLiteral("Cannot write the photo or the logo into %1").arg(folder);
        return files;
    }
    if (!writeProjects(files)) {
        files.error = QStringLiteral("Cannot write %1 or %2").arg(files.project, files.twoSidedProject);
        return files;
    }
    if (!writeText(files.svg, cardSvg())) {
        files.error = QStringLiteral("Cannot write %1").arg(files.svg);
        return files;
    }
    // Set only once every file has been written; callers should check it before using the paths,
    // which are filled in even when a later step fails.
    files.ok = true;
    return files;
}

} // namespace vellumo::bench
