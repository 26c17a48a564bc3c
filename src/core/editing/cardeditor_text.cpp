// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: a text's properties.

#include "editing/cardeditor_p.h"

namespace vellumo {

// Text page: the properties of a text -------------------------------------------------------------------

TCardEditor::TTextProperties TCardEditor::TextPropertiesOf(const TTextLayer &layer)
{
    // Heights, contour and angle are rounded to whole numbers here, and ApplyTextProperties
    // compares against this result to detect a change, so a property added to one has to be added
    // to the other.
    const TGR32_Text &t = layer.Text();
    TTextProperties p;
    p.text = layer.OriginalText();
    p.fontName = t.FontName();
    p.fontHeight = int(std::nearbyint(t.FontHeight()));
    p.bold = t.FontStyle().testFlag(fsBold);
    p.italic = t.FontStyle().testFlag(fsItalic);
    p.hAlign = t.CoreHAlign();
    p.spaceReplaces = layer.SpaceReplaces();
    p.shadow = t.ShadowEnable();
    // A contour shorter than one step shows as none, as on the contour bar.
    p.contour = t.ContureEnable() && t.ContureLength() >= 1 ? int(std::nearbyint(t.ContureLength())) : 0;
    p.contourColor = t.ContureColor();
    p.angle = int(std::nearbyint(t.CoreAngle()));
    p.opacity = layer.MasterAlpha();
    p.fillMode = t.FillMode();
    p.fillSolid = t.FillSolid();
    p.gradientColor1 = t.FillGradient().Color1();
    p.gradientColor2 = t.FillGradient().Color2();
    p.textureName = t.FillTextureName();
    p.textureScale = t.TextureScale();
    return p;
}

// Returns false, with nothing repainted, reported or recorded, when the layer is on neither side
// or nothing would change.
bool TCardEditor::ApplyTextProperties(TTextLayer *layer, const TTextProperties &properties, bool record)
{
    const int page = PageOf(layer);
    if (page < 0)
        return false;
    // Limits are applied before the comparison, so asking for opacity 300 on a text already at 255
    // is no change.
    TTextProperties p = properties;
    p.fontHeight = std::clamp(p.fontHeight, kTextSizeMin, kTextSizeMax);
    p.hAlign = std::clamp(p.hAlign, int(tahLeft), int(tahRight));
    p.contour = std::clamp(p.contour, 0, 8);
    p.angle = std::clamp(p.angle, -180, 180);
    p.opacity = std::clamp(p.opacity, 0, 255);
    p.fillMode = std::clamp(p.fillMode, int(tfmSolid), int(tfmTexture));
    p.textureScale = std::clamp(p.textureScale, 10, 50);
    if (p.fontName.isEmpty())
        p.fontName = layer->Text().FontName();
    if (ContactFieldIndex(layer->Tag()) >= 0) {
        // A contact-field text shows its field, whatever the page holds.
        const QString *value = mDoc.Card(page == 1).ContactText(layer->Tag());
        p.text = value ? *value : layer->OriginalText();
    }
    if (p == TextPropertiesOf(*layer))
        return false;

    TGR32_Text &t = layer->Text();
    layer->setOriginalText(p.text);
    t.setFontName(p.fontName);
    t.setFontHeight(p.fontHeight);
    TFontStyles style;
    if (p.bold)
        style |= fsBold;
    if (p.italic)
        style |= fsItalic;
    t.setFontStyle(style);
    t.setCoreHAlign(TGR32_TextHAlign(p.hAlign));
    t.setShadowEnable(p.shadow);
    layer->setSpaceReplaces(p.spaceReplaces);
    t.setContureColor(p.contourColor);
    // Contour 0 only switches the contour off and leaves its stored length alone; TextPropertiesOf
    // checks the switch first and so still reads 0.
    t.setContureEnable(p.contour > 0);
    if (p.contour > 0)
        t.setContureLength(p.contour);
    t.setFillMode(TGR32_TextFillMode(p.fillMode));
    t.setFillSolid(p.fillSolid);
    t.FillGradient().setColor1(p.gradientColor1);
    t.FillGradient().setColor2(p.gradientColor2);
    if (p.textureName != t.FillTextureName())
        t.setFillTextureName(p.textureName);
    t.setTextureScale(p.textureScale);
    layer->setMasterAlpha(p.opacity);
    // Rounded angles are compared, so a stored 44.6 is not overwritten with 45 when only another
    // property changes.
    if (p.angle != int(std::nearbyint(t.CoreAngle()))) {
        // The text turns about the middle of what it shows on the card.
        const QRectF before = layer->Location();
        // The middle comes from the rendered size, not the width of the location: left 100 and 80
        // rendered give 140. It must be taken before the repaint, which can change both.
        const QPointF centre(before.left() + layer->RenderedSize().width() / 2.0,
                             before.top() + layer->RenderedSize().height() / 2.0);
        t.setCoreAngle(p.angle);
        layer->RepaintText();
        QRectF turned = layer->Location();
        turned.moveCenter(centre);
        layer->setLocation(turned);
    } else {
        layer->RepaintText();
    }
    // A fixed place is applied last, because it depends on the size after the repaint, and so it
    // wins over the centre kept above.
    if (layer->PageTextAlign() != taNone)
        layer->setLocation(Selection::PlaceFixed(layer->Location(), Side(page)->CanvasSize().width(),
                                                 SideMargin(page), layer->PageTextAlign()));
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    // Without record the change is still applied and reported, but adds no history step.
    if (record)
        Record(asLayerChange, layer->Tag());
    return true;
}

// The font size that matches a stretched text: size 20 with a 200-pixel bitmap pulled to 300 gives
// 1.5 x 20 = 30. There is no result when either width is zero or negative.
std::optional<int> TCardEditor::TextSizeForStretch(int size, double locationWidth, int bitmapWidth)
{
    const double stretch = bitmapWidth > 0 ? locationWidth / bitmapWidth : 0;
    if (stretch <= 0 || !std::isfinite(stretch))
        return std::nullopt;
    const double scaled = std::nearbyint(size * stretch);
    // The cap is applied before the conversion, so a huge stretch cannot overflow int. No minimum
    // is applied here; ApplyTextProperties raises a size that is too small to kTextSizeMin.
    return int(std::min<double>(scaled, kTextSizeMax));
}

} // namespace vellumo
