// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cards built in code for the card-file tests, and comparisons of what survives a file.

#include "card/carddocument.h"
#include "card/cardids.h"
#include "card/gradient.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"
#include "card/units.h"
#include "persist/cardschema.h"
#include "persist/cardunits.h"
#include "persist/cardwriter.h"
#include "persist/projectfile.h"

#include "programfolderguard.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

namespace cardfixtures {

using namespace vellumo;
using vellumo::testing::ProgramFolderGuard;

// The helpers build cards in memory and compare a card that was written to a file with the card
// read back from it. A text enters through addText, is styled by the test and is then settled by
// finishText, which renders again before anchoring because the anchored left edge depends on the
// rendered width. compareSide walks two sides layer by layer and hands shapes, pictures and texts
// to the comparison for their kind. QVERIFY and QCOMPARE return just from the helper they fail in,
// so callers have to ask QTest::currentTestFailed() before going on.
inline void writePicture(const QString &path, QRgb color, QSize size = QSize(8, 8))
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path));
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a caller that
    // compares two results should know that the files exist.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The left edge a text gets for its anchoring, as the reader places it.
inline void anchor(TTextLayer &text, const TPageBC &side, int inset)
{
    // The size is kept and the left edge alone is worked out anew, so the text must already have
    // its rendered size here.
    const QSizeF size = text.Location().size();
    const int W = side.CanvasSize().width();
    double left = text.Location().left();
    switch (text.PageTextAlign()) {
    case taCenter:
        // An odd remainder ends in .5 and goes to the even pixel: on a 2122-pixel canvas a text
        // 301 wide gets 1821 / 2 = 910.5, so its left edge is 910.
        left = Units::RoundHalfEven((W - size.width()) / 2.0);
        break;
    case taLeft:
        left = inset;
        break;
    case taRight:
        // The inset is measured from the canvas edge on both sides: with an inset of 71, a text
        // 400 wide on 2122 pixels starts at 2122 - 71 - 400 = 1651.
        left = W - inset - size.width();
        break;
    // A text without page alignment stays at the left edge it was given.
    case taNone:
        break;
    }
    text.setLocation(QRectF(QPointF(left, text.Location().top()), size));
}

// A text placed on whole file units, so that it comes back exactly where it was.
inline TTextLayer *addText(TCardDocument &doc, bool reverse, int faceId, const QString &text, int posX,
                           int posY, double fontHeight)
{
    // Side() gives null for a reverse that has not been created, so CreateReverse has to come
    // before any text is added there.
    TPageBC &side = *doc.Side(reverse);
    auto *layer = side.Layers().Create<TTextLayer>();
    // Face ids are given for both sides; on the reverse the tag is a thousand higher, so 21
    // becomes 1021.
    layer->setTag(SideId(faceId, reverse));
    layer->setOriginalText(text);
    layer->Text().setFontHeight(fontHeight);
    layer->Text().setFillSolid(0xFF000000);
    const int m = Units::CardMmToPixels(doc.Geometry().bleedMm, doc.Geometry().dpi);
    const QSize c = side.CanvasSize();
    // Positions count 300ths of the trimmed card, measured from the trim edge: 30 on a 2122-pixel
    // side without bleed is 212.2 pixels. The 1 x 1 box is a placeholder until RepaintText has
    // rendered the text.
    layer->setLocation(
        QRectF(m + (c.width() - 2 * m) * posX / 300.0, m + (c.height() - 2 * m) * posY / 300.0, 1, 1));
    layer->RepaintText();
    return layer;
}

// Re-renders after attribute changes and puts the text where the reader will anchor it.
inline void finishText(TCardDocument &doc, bool reverse, TTextLayer *layer)
{
    // Font, style or angle may have changed since addText, so the box has to be rendered again
    // before its width is used for anchoring.
    layer->RepaintText();
    const TCardInfo &card = doc.Card(reverse);
    // The reader's inset is the card's margin plus the bleed, converted in one step; converting
    // the two separately could round to another pixel.
    anchor(*layer, *doc.Side(reverse),
           Units::MmToPixels(card.Borders + doc.Geometry().bleedMm, doc.Geometry().dpi));
}

// The eleven contact texts every card read from a file has, in the reader's places, with the record's
// values.
inline void addContactTexts(TCardDocument &doc, bool reverse)
{
    TCardInfo &card = doc.Card(reverse);
    // Indexed by id - 10. All values are multiples of 5, so the integer division by 5 below loses
    // nothing: 85 becomes position 17 and 140 becomes 28.
    const int y[11] = {10, 10, 50, 60, 70, 85, 85, 100, 115, 130, 140};
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        // Font heights run from 50 to 60, one for each id, so a file that mixed up two contact
        // texts would show it in the size.
        auto *layer = addText(doc, reverse, id, *card.ContactText(id), 0, 0, 40 + id);
        const int m = Units::CardMmToPixels(doc.Geometry().bleedMm, doc.Geometry().dpi);
        const QSize c = doc.Side(reverse)->CanvasSize();
        // The text is placed only after addText has rendered it, so that width and height are the
        // real ones; the top left corner lands on whole file units, with the left edge at unit 20.
        layer->setLocation(QRectF(m + (c.width() - 2 * m) * 20 / 300.0,
                                  m + (c.height() - 2 * m) * (y[id - 10] / 5) / 300.0,
                                  layer->Location().width(), layer->Location().height()));
    }
}

inline void setContacts(TCardInfo &card)
{
    card.text_CompanyName = QStringLiteral("ООО «Вектор»");
    card.text_Slogan = QStringLiteral("Печать за час");
    card.text_Description = QStringLiteral("Визитки, бланки");
    card.text_Adress = QStringLiteral("Москва, ул. Тверская, 1");
    card.text_Site = QStringLiteral("vektor.example");
    card.text_FIO = QStringLiteral("Иван Петров");
    card.text_Job = QStringLiteral("Директор");
    card.text_Phone1 = QStringLiteral("+7 495 000-00-01");
    card.text_Phone2 = QStringLiteral("+7 495 000-00-02");
    card.text_EMail = QStringLiteral("ivan@vektor.example");
    card.text_Info = QStringLiteral("Пн–Пт 9–18");
}

// Sets a new geometry and sizes the face (and the reverse, when there is one) for it.
inline void resize(TCardDocument &doc, double widthMm, double heightMm, int bleedMm)
{
    // Changing a copy keeps the dpi and the other values of the geometry that are not named here.
    CardGeometry g = doc.Geometry();
    g.widthMm = widthMm;
    g.heightMm = heightMm;
    g.bleedMm = bleedMm;
    doc.setGeometry(g);
    // The geometry must be set first because the canvas is made from it. Texts and layers are
    // placed by canvas size, so resize belongs before them.
    CreateNewProject(doc.Imaga(), doc.Geometry());
    if (doc.Imagb())
        CreateNewProject(*doc.Imagb(), doc.Geometry());
    // The records hold whole millimetres, so a fraction is cut off: 85.5 would be stored as 85.
    doc.CardA().CardW = int(widthMm);
    doc.CardA().CardH = int(heightMm);
    doc.CardB().CardW = int(widthMm);
    doc.CardB().CardH = int(heightMm);
}

// Position of a layer edge in file units.
inline int units(double pixel, int length, const CardGeometry &g)
{
    // The bleed is taken off first, so two pixels that would be stored as the same unit count as
    // equal.
    return CardUnits::PositionToUnits(pixel, length, Units::CardMmToPixels(g.bleedMm, g.dpi));
}

// The first argument is the expected text and the second the one read back. Values that a file
// rounds or drops are rounded or dropped on the expected side before comparing.
inline void compareText(const TTextLayer &a, const TTextLayer &b)
{
    QCOMPARE(b.OriginalText(), a.OriginalText());
    QCOMPARE(b.SpaceReplaces(), a.SpaceReplaces());
    QCOMPARE(b.PageTextAlign(), a.PageTextAlign());
    const TGR32_Text &ta = a.Text();
    const TGR32_Text &tb = b.Text();
    QCOMPARE(tb.FontName(), ta.FontName());
    // The reader gives whole pixels, so an expected height of 117.6 has to come back as 118.
    QCOMPARE(tb.FontHeight(), std::round(ta.FontHeight()));
    // Bold and italic are the styles compared; other bits of the set are masked out on both sides.
    QCOMPARE(int(tb.FontStyle() & (fsBold | fsItalic)), int(ta.FontStyle() & (fsBold | fsItalic)));
    QCOMPARE(tb.FillMode(), ta.FillMode());
    if (ta.FillMode() == tfmSolid)
        QCOMPARE(tb.FillSolid(), ta.FillSolid() | 0xFF000000u);
    if (ta.FillMode() == tfmGradient) {
        QCOMPARE(tb.FillGradient().Color1(), ta.FillGradient().Color1() | 0xFF000000u);
        QCOMPARE(tb.FillGradient().Color2(), ta.FillGradient().Color2() | 0xFF000000u);
    }
    if (ta.FillMode() == tfmTexture)
        QCOMPARE(tb.FillTextureName(), ta.FillTextureName());
    QCOMPARE(tb.ContureEnable(), ta.ContureEnable());
    // Length and colour of a contour that is switched off may differ without failing the
    // comparison.
    if (ta.ContureEnable()) {
        QCOMPARE(tb.ContureLength(), std::round(ta.ContureLength()));
        QCOMPARE(tb.ContureColor(), ta.ContureColor() | 0xFF000000u);
    }
    QCOMPARE(tb.ShadowEnable(), ta.ShadowEnable());
    QCOMPARE(tb.CoreHAlign(), ta.CoreHAlign());
    QCOMPARE(tb.CoreAngle(), std::round(ta.CoreAngle()));
}

inline void compareShape(const TShapesLayer &a, const TShapesLayer &b)
{
    QCOMPARE(b.Opacity(), a.Opacity());
    QCOMPARE(b.FShapeFix, a.FShapeFix);
    QCOMPARE(b.OutlineWidth(), a.OutlineWidth());
    QCOMPARE(b.OutlineColor(), a.OutlineColor() | 0xFF000000u);
    // A line has no fill to compare, so after its own attributes the function returns and skips
    // the fill, outline switch and bitmap size below.
    if (const auto *la = dynamic_cast<const TShapesLine *>(&a)) {
        const auto *lb = dynamic_cast<const TShapesLine *>(&b);
        QVERIFY(lb);
        QCOMPARE(lb->Angle(), la->Angle());
        QCOMPARE(lb->OutlineType(), la->OutlineType());
        QCOMPARE(lb->DashLength(), la->DashLength());
        QCOMPARE(int(lb->Arrows()), int(la->Arrows()));
        QCOMPARE(lb->ArrowSize(), la->ArrowSize());
        return;
    }
    QCOMPARE(b.FillType(), a.FillType());
    // Only the colours of the fill in use are compared; a solid shape may come back with other
    // gradient colours.
    if (a.FillType() == ftSolid) {
        QCOMPARE(b.FillColor(), a.FillColor() | 0xFF000000u);
    } else {
        QCOMPARE(b.GradientColor1(), a.GradientColor1() | 0xFF000000u);
        QCOMPARE(b.GradientColor2(), a.GradientColor2() | 0xFF000000u);
        QCOMPARE(b.GradientType(), a.GradientType());
    }
    QCOMPARE(b.Outline(), a.Outline());
    if (const auto *ra = dynamic_cast<const TShapesRectangle *>(&a)) {
        const auto *rb = dynamic_cast<const TShapesRectangle *>(&b);
        QVERIFY(rb);
        QCOMPARE(rb->Rounded(), ra->Rounded());
        // The radius counts only while the corners are rounded.
        if (ra->Rounded())
            QCOMPARE(rb->Radius(), ra->Radius());
    }
    if (const auto *oa = dynamic_cast<const TShapesOval *>(&a)) {
        const auto *ob = dynamic_cast<const TShapesOval *>(&b);
        QVERIFY(ob);
        QCOMPARE(ob->Circle(), oa->Circle());
    }
    QCOMPARE(b.Bitmap().size(), a.Bitmap().size());
}

inline void comparePicture(const TPicturesLayer &a, const TPicturesLayer &b)
{
    QCOMPARE(bool(dynamic_cast<const TMapLayer *>(&b)), bool(dynamic_cast<const TMapLayer *>(&a)));
    // A map layer is also a picture layer, but its image name, crop, flips and fixed position are
    // left out; its pixels are compared below.
    if (!dynamic_cast<const TMapLayer *>(&a)) {
        QCOMPARE(b.Image, a.Image);
        QCOMPARE(b.IsCat, a.IsCat);
        QCOMPARE(b.CatGroup, a.CatGroup);
        QCOMPARE(b.IsCrop, a.IsCrop);
        if (a.IsCrop)
            QCOMPARE(b.CropRect, a.CropRect);
        QCOMPARE(b.IsGrayscale, a.IsGrayscale);
        QCOMPARE(b.IsFlipH, a.IsFlipH);
        QCOMPARE(b.IsFlipV, a.IsFlipV);
        QCOMPARE(b.AspectProp, a.AspectProp);
        QCOMPARE(b.Fixa, a.Fixa);
    }
    QCOMPARE(b.Bitmap().size(), a.Bitmap().size());
    // QImage treats images of different formats as unequal even when the pixels match, so both are
    // converted to one format first.
    QCOMPARE(b.Bitmap().convertToFormat(QImage::Format_ARGB32),
             a.Bitmap().convertToFormat(QImage::Format_ARGB32));
}

// Everything of a side that a file keeps.
inline void compareSide(const TCardDocument &expectedDoc, const TCardDocument &actualDoc, bool reverse)
{
    // Both documents must have the side asked for; with a one-sided card, true would dereference
    // null.
    const TPageBC &expected = *expectedDoc.Side(reverse);
    const TPageBC &actual = *actualDoc.Side(reverse);
    const CardGeometry &g = expectedDoc.Geometry();
    QCOMPARE(actual.CanvasSize(), expected.CanvasSize());
    QCOMPARE(actual.Kind(), expected.Kind());
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id)
        QCOMPARE(actual.TxtEnable(id), expected.TxtEnable(id));

    // These are copies, so the picture path can be replaced below without touching either
    // document.
    TBCBackground eb = expected.Background();
    TBCBackground ab = actual.Background();
    // An embedded picture comes back as a temporary copy.
    if (!eb.PictureUser.isEmpty()) {
        QVERIFY(!ab.PictureUser.isEmpty());
        QCOMPARE(readBytes(ab.PictureUser), readBytes(eb.PictureUser));
        // Once the bytes are known to match, the expected path is put in so that the whole
        // structures can be compared at once, without the differing path failing them.
        ab.PictureUser = eb.PictureUser;
    }
    QCOMPARE(ab, eb);

    TCardInfo ec = expectedDoc.Card(reverse);
    TCardInfo ac = actualDoc.Card(reverse);
    if (!ec.BGPictureUser.isEmpty())
        ac.BGPictureUser = ec.BGPictureUser;
    QCOMPARE(ac, ec);

    // Layers are compared by place in the stack. The count comes first because Items(i) is then
    // asked of both sides with the same index.
    QCOMPARE(actual.Layers().Count(), expected.Layers().Count());
    for (int i = 0; i < expected.Layers().Count(); ++i) {
        const TBitmapLayer &a = *expected.Layers().Items(i);
        const TBitmapLayer &b = *actual.Layers().Items(i);
        QCOMPARE(b.Tag(), a.Tag());
        QCOMPARE(b.Visible(), a.Visible());
        QCOMPARE(b.MasterAlpha(), a.MasterAlpha());
        const QSize c = expected.CanvasSize();
        // Edges are compared in file units because reading can move them by part of a unit; 212.2
        // and 212 pixels on a 2122-pixel side are both unit 30.
        QCOMPARE(units(b.Location().left(), c.width(), g), units(a.Location().left(), c.width(), g));
        QCOMPARE(units(b.Location().top(), c.height(), g), units(a.Location().top(), c.height(), g));
        QCOMPARE(units(b.Location().right(), c.width(), g), units(a.Location().right(), c.width(), g));
        QCOMPARE(units(b.Location().bottom(), c.height(), g), units(a.Location().bottom(), c.height(), g));
        const auto *sa = dynamic_cast<const TShapesLayer *>(&a);
        const auto *sb = dynamic_cast<const TShapesLayer *>(&b);
        // Both casts must agree before *sb is used; a failed comparison returns here, so a null
        // pointer is never dereferenced below.
        QCOMPARE(sb != nullptr, sa != nullptr);
        if (sa) {
            compareShape(*sa, *sb);
            if (QTest::currentTestFailed())
                return;
        }
        const auto *pa = dynamic_cast<const TPicturesLayer *>(&a);
        const auto *pb = dynamic_cast<const TPicturesLayer *>(&b);
        QCOMPARE(pb != nullptr, pa != nullptr);
        if (pa) {
            comparePicture(*pa, *pb);
            if (QTest::currentTestFailed())
                return;
        }
        const auto *ta = dynamic_cast<const TTextLayer *>(&a);
        const auto *tb = dynamic_cast<const TTextLayer *>(&b);
        QCOMPARE(tb != nullptr, ta != nullptr);
        if (ta) {
            compareText(*ta, *tb);
            if (QTest::currentTestFailed())
                return;
            // Unlike the position, the size of a text has to match exactly, since both boxes come
            // from rendering the same text with the same attributes.
            QCOMPARE(b.Location().size(), a.Location().size());
        }
    }
}

} // namespace cardfixtures
