// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplecard.h"

#include "card/backgroundpainter.h"
#include "card/cardids.h"
#include "card/cardinfo.h"
#include "card/pagebc.h"
#include "card/picturelayer.h"
#include "card/rendercontext.h"
#include "card/shapeslayer.h"
#include "card/textlayer.h"

#include <QImage>
#include <QPainter>

namespace vellumo {

namespace {

// A 400 x 300 photo-like picture: a sky gradient, a sun and a hill, so cropping and grey levels show.
QString writeSamplePicture(const QString &workFolder)
{
    // The sky runs the full 300 pixels of height, from blue at the top to sand at the bottom. The
    // sun spans x 235 to 325 and y 45 to 135. The hill's centre lies below the lower edge, at y =
    // 330, so only its cap shows, with the top at 330 - 130 = 200.
    QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0x30, 0x70, 0xD0));
    sky.setColorAt(1, QColor(0xF0, 0xC0, 0x80));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFF, 0xD0, 0x20));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(280, 90), 45, 45);
    p.setBrush(QColor(0x20, 0x80, 0x30));
    p.drawEllipse(QPointF(120, 330), 260, 130);
    p.end();
    // The name is appended directly, so a folder "tmp" without its slash would give
    // "tmpsample-photo.png". The name is also fixed, so a second call with the same folder writes
    // over the first picture.
    const QString path = workFolder + QStringLiteral("sample-photo.png");
    img.save(path);
    return path;
}

} // namespace

// The caller sets context.geometry first, since its dpi drives the scaling. Layers stack in the
// order they are created: shapes, then the picture, then the texts on top.
void BuildSampleSide(TPageBC &side, TCardInfo &card, RenderContext &context, const QString &workFolder)
{
    CreateNewProject(side, context.geometry);
    // Everything below is laid out in 600-dpi pixels and scaled to the context's resolution.
    const double k = context.geometry.dpi / 600.0;
    // At 300 dpi k is 0.5, so the box (1250, 120, 700, 380) becomes (625, 60, 350, 190). Lengths
    // set outside this helper need their own factor k.
    auto at = [k](double x, double y, double w, double h) { return QRectF(x * k, y * k, w * k, h * k); };

    card.BGType = bgTwoColors;
    card.BGColor1 = 0xF8F0E8; // 0x00BBGGRR
    card.BGColor2 = 0xC08040;
    card.BGStyle = 5;
    card.UseFrame = true;
    card.FrameColor = 0x603010;
    card.FrameSize = 1;
    // The background settings live both in the card record and on the side. Colours and style are
    // copied from the record so that the two agree, but the fill mode is written out twice and has
    // to be changed in both places.
    side.Background().FillMode = bgTwoColors;
    side.Background().Color1 = card.BGColor1;
    side.Background().Color2 = card.BGColor2;
    side.Background().ColorFillStyle = card.BGStyle;
    // Takes the side and the record together, so it follows the assignments to both. The frame
    // settings exist in the record only.
    SetVisaBack(side, card, context);

    auto *rect = side.Layers().Create<TShapesRectangle>();
    rect->setTag(CardIds::kRectangleFirst);
    rect->setFillType(ftGradient);
    rect->setGradientColor1(0xFF2050A0);
    rect->setGradientColor2(0xFFA0D0FF);
    rect->setGradientType(gtVertical);
    rect->setOutlineColor(0xFF102040);
    // Outline and radius scale with the box; a fixed 4 pixels would look twice as heavy at 300 dpi
    // as at 600.
    rect->setOutlineWidth(4 * k);
    rect->setRounded(true);
    rect->setRadius(40 * k);
    rect->setLocation(at(1250, 120, 700, 380));

    auto *oval = side.Layers().Create<TShapesOval>();
    oval->setTag(CardIds::kOvalFirst);
    oval->setFillColor(0xFFE0A020);
    oval->setOutlineType(otDouble);
    oval->setOutlineWidth(6 * k);
    oval->setOutlineColor(0xFF804000);
    oval->setOpacity(200);
    oval->setLocation(at(1700, 700, 300, 300));

    auto *arrow = side.Layers().Create<TShapesLine>();
    arrow->setTag(CardIds::kLineFirst);
    arrow->setOutlineType(otDashed);
    arrow->setOutlineWidth(6 * k);
    arrow->setDashLength(23 * k);
    arrow->setOutlineColor(0xFF202020);
    arrow->setArrows(akOrigin | akTail);
    arrow->setArrowSize(40 * k);
    arrow->setLocation(at(120, 1000, 1300, 80));

    auto *picture = side.Layers().Create<TPicturesLayer>();
    picture->setTag(CardIds::kPictureFirst);
    picture->Image = writeSamplePicture(workFolder);
    picture->IsCrop = true;
    // Measured on the 400 x 300 picture, this keeps the whole sun and the top 20 rows of the hill.
    // Its proportions, 260:200 = 1.3, nearly match the 340 x 262 box below, so the crop fills it
    // with hardly any distortion.
    picture->CropRect = QRect(100, 20, 260, 200);
    picture->IsGrayscale = true;
    picture->setLocation(at(1300, 600, 340, 262));
    // Comes last, when the path, crop, grey flag and box are all in place.
    picture->RebuildBitmap(TPictureSources{});

    // The contact layers below take their strings from these fields, so the record and the drawn
    // side show the same values.
    card.text_CompanyName = QStringLiteral("Орвейн Принт");
    card.text_FIO = QStringLiteral("Анна Петрова\nарт-директор");
    card.text_Phone1 = QStringLiteral("+7 495 010-02-00\nanna@orvane.example");

    // The 1 x 1 box only fixes the position; RepaintText gives the layer its real size. The side
    // keeps the layer, and the returned pointer is for styling it further.
    auto text = [&](int tag, const QString &content, double x, double y, const QString &font, double height) {
        auto *layer = side.Layers().Create<TTextLayer>();
        layer->setTag(tag);
        layer->setOriginalText(content);
        layer->Text().setFontName(font);
        layer->Text().setFontHeight(height * k);
        layer->setLocation(at(x, y, 1, 1));
        return layer;
    };
    TTextLayer *company =
        text(CardIds::kCompany, card.text_CompanyName, 110, 90, QStringLiteral("Liberation Serif"), 150);
    company->Text().setFontStyle(fsBold);
    company->Text().setFillMode(tfmGradient);
    company->Text().FillGradient().setColor1(0xFFB01818);
    company->Text().FillGradient().setColor2(0xFF1830A0);
    company->Text().FillGradient().setStyle(gsLinearH);
    company->Text().setContureEnable(true);
    company->Text().setContureLength(3);
    company->Text().setContureColor(0xFFFFFFFF);

    TTextLayer *person = text(CardIds::kPerson, card.text_FIO, 110, 380, QStringLiteral("DejaVu Sans"), 90);
    person->Text().setFillSolid(0xFF203060);
    person->Text().setShadowEnable(true);

    TTextLayer *phone = text(CardIds::kPhone1, card.text_Phone1, 110, 690, QStringLiteral("Arial"), 64);
    phone->Text().setFillSolid(0xFF303030);

    // This text has no field in the card record. It starts inside the blue rectangle (x 1250 to
    // 1950, y 120 to 500) and is created after it, so the white letters lie on top.
    TTextLayer *turned = text(CardIds::kFreeTextFirst, QStringLiteral("Скидка 10 %"), 1380, 180,
                              QStringLiteral("Liberation Sans"), 80);
    turned->Text().setFontStyle(fsBold);
    turned->Text().setCoreAngle(15);
    turned->Text().setFillSolid(0xFFFFFFFF);
    turned->Text().setShadowEnable(true);

    // Repainting waits until all styling is done. The cast back to TTextLayer holds because all
    // four pointers began as that type; a layer of another kind in this list would make it
    // undefined behaviour. A new text has to be added here to be repainted.
    for (TBitmapLayer *layer : {static_cast<TBitmapLayer *>(company), static_cast<TBitmapLayer *>(person),
                                static_cast<TBitmapLayer *>(phone), static_cast<TBitmapLayer *>(turned)})
        static_cast<TTextLayer *>(layer)->RepaintText();
}

} // namespace vellumo
