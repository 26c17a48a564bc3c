// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: contact fields and designs.

#include "editing/cardeditor_p.h"

namespace vellumo {

// Contact fields and the design dialog ------------------------------------------------------------------

namespace {

// Renders a contact text again and puts it back at its fixed horizontal place, as its width changed;
// its top stays.
void RepaintContactText(TTextLayer &text, int canvasWidth, int safeMarginPixels)
{
    text.RepaintText();
    text.setLocation(Selection::PlaceFixed(text.Location(), canvasWidth, safeMarginPixels,
                                           TextAlignOf(FixedPositionOf(text))));
}

} // namespace

// Accepts the id of either side: FaceId brings the tag back to its face id and SideId turns that
// into the id used on the given page. The result is null when the side is missing, the tag is no
// contact field, or no text layer carries the id.
TTextLayer *TCardEditor::ContactText(int page, int tag) const
{
    const TPageBC *side = Side(page);
    if (!side || ContactFieldIndex(tag) < 0)
        return nullptr;
    return dynamic_cast<TTextLayer *>(side->Layers().FindByTag(SideId(FaceId(tag), page == 1)));
}

// Returns false when the text is not on the side or already reads the same, so retyping the same
// words adds no record. Otherwise the layer, the card's own copy and the placement are all brought
// up to date before the change is announced and recorded.
bool TCardEditor::SetContactText(int page, int tag, const QString &text)
{
    TTextLayer *layer = ContactText(page, tag);
    if (!layer || layer->OriginalText() == text)
        return false;
    layer->setOriginalText(text);
    if (QString *value = mDoc.Card(page == 1).ContactText(layer->Tag()))
        *value = text;
    RepaintContactText(*layer, Side(page)->CanvasSize().width(), SideMargin(page));
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
    return true;
}

// The side must exist, as it is not checked here. The text itself may still be hidden, since only
// the other layers are tested for being visible.
void TCardEditor::PlaceShownText(int page, TTextLayer &text)
{
    TPageBC *side = Side(page);
    const QSize canvas = side->CanvasSize();
    const int margin = SideMargin(page);
    // The canvas less the margin on every edge: 1000 by 600 with a margin of 40 gives 920 by 520,
    // starting at 40, 40.
    const QRectF safe(margin, margin, canvas.width() - 2.0 * margin, canvas.height() - 2.0 * margin);
    const auto overlaps = [&](const QRectF &r) {
        for (const auto &other : side->Layers()) {
            // The text must not count as its own obstacle. Hidden layers and the grid do not take
            // up a place either.
            if (other.get() != &text && other->Visible() && LayerKindOfId(other->Tag()) != TLayerKind::Grid
                && other->Location().normalized().intersects(r))
                return true;
        }
        return false;
    };
    const QRectF r = text.Location().normalized();
    // A text the template placed inside the safe area, clear of the rest, goes back where it was.
    if (safe.contains(r) && !overlaps(r))
        return;
    // Otherwise the first free place down the left margin line, in steps of the text's height.
    const double step = std::max(1.0, r.height());
    // With the safe area from 40 to 560 and a text 100 high, the tops tried are 40, 140, 240, 340
    // and 440. The step is at least 1, so a text without height cannot keep the loop from ending.
    for (double top = safe.top(); top + r.height() <= safe.bottom(); top += step) {
        const QRectF place(QPointF(safe.left(), top), r.size());
        if (!overlaps(place)) {
            text.setLocation(place);
            return;
        }
    }
    // A card with no free place: at least inside the safe area.
    text.setLocation(QRectF(safe.topLeft(), r.size()));
}

bool TCardEditor::SetContactVisible(int page, int tag, bool visible)
{
    TTextLayer *layer = ContactText(page, tag);
    if (!layer)
        return false;
    TPageBC *side = Side(page);
    // The layer's visibility and the side's flag are two separate settings; the call is skipped
    // only when both already have the wanted value.
    if (layer->Visible() == visible && side->TxtEnable(layer->Tag()) == visible)
        return false;
    // Only a text that was hidden looks for a place. One already on view stays where it is, even
    // if just its flag changes.
    if (visible && !layer->Visible())
        PlaceShownText(page, *layer);
    layer->setVisible(visible);
    side->setTxtEnable(layer->Tag(), visible);
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    // A record of the whole side: restoring a single text would not restore the side's flag.
    Record(asSideFull, page == 1 ? 1 : 0);
    return true;
}

// Takes the values in the order of the contact ids. Surplus values are ignored, and fields beyond
// the end of a short list keep their text. It makes no record; ApplyContactValues adds one for the
// whole batch.
void TCardEditor::UpdateVisData(int page, const QStringList &values)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    TCardInfo &card = mDoc.Card(page == 1);
    for (int i = 0; i < CardIds::kContactCount && i < values.size(); ++i) {
        const int tag = SideId(CardIds::kContactFirst + i, page == 1);
        *card.ContactText(tag) = values.at(i);
        TTextLayer *layer = ContactText(page, tag);
        // A field without a layer on this side still has its value kept in the card by the
        // assignment above.
        if (!layer)
            continue;
        layer->setOriginalText(values.at(i));
        RepaintContactText(*layer, side->CanvasSize().width(), SideMargin(page));
        Emit(TCardChange::What::LayerProperties, page, tag);
    }
}

void TCardEditor::ApplyContactValues(int page, const QStringList &values)
{
    if (!Side(page))
        return;
    UpdateVisData(page, values);
    Record(asSideFull, page == 1 ? 1 : 0);
}

// Shows or hides each contact text as the side's kind demands. The flag is set even for a field
// that has no layer. Texts stay where they are, and no record is made here.
void TCardEditor::SetVisKind(int page)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const int tag = SideId(id, page == 1);
        const bool shown = !CardKindHidesContactText(side->Kind(), id);
        side->setTxtEnable(tag, shown);
        if (TTextLayer *layer = ContactText(page, tag)) {
            layer->setVisible(shown);
            Emit(TCardChange::What::LayerProperties, page, tag);
        }
    }
}

// Copies from the layers to the card, the opposite way to UpdateVisData. A field without a layer
// keeps what the card holds.
void TCardEditor::SyncContactRecords()
{
    for (int page = 0; page < 2; ++page) {
        if (!Side(page))
            continue;
        TCardInfo &card = mDoc.Card(page == 1);
        for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
            if (const TTextLayer *layer = ContactText(page, id))
                *card.ContactText(id) = layer->OriginalText();
        }
    }
}

void TCardEditor::ApplyDesign(int page, const TDesignStyle &style)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    if (style.applyBackground) {
        TCardInfo &card = mDoc.Card(page == 1);
        card.BGType = bgSolid;
        // Drops the top byte and keeps the three colour bytes: 0xFF336699 becomes 0x336699. The
        // card and the side's background are given the same value.
        card.BGColor1 = style.background & 0xFFFFFF;
        side->Background().FillMode = bgSolid;
        side->Background().Color = card.BGColor1;
        SetVisaBack(*side, card, mDoc.Geometry());
        side->CanvasChanged();
        Emit(TCardChange::What::Background, page, 0);
    }
    // Hidden contact texts are styled too, so they match the design when shown later. Other texts
    // on the side are left alone.
    for (const auto &item : side->Layers()) {
        auto *text = dynamic_cast<TTextLayer *>(item.get());
        if (!text || ContactFieldIndex(text->Tag()) < 0)
            continue;
        // Compared by face id, so the company and the person on the reverse also get the main font
        // and colour.
        const int face = FaceId(text->Tag());
        const bool main = face == CardIds::kCompany || face == CardIds::kPerson;
        TGR32_Text &t = text->Text();
        const QString &font = main ? style.mainFont : style.otherFont;
        if (style.applyFont && !font.isEmpty())
            t.setFontName(font);
        if (style.applyTextColor)
            t.setFillSolid(main ? style.mainColor : style.otherColor);
        t.setFillMode(tfmSolid);
        // A new font can change the width of the text, so each one is placed again after its style
        // is set.
        RepaintContactText(*text, side->CanvasSize().width(), SideMargin(page));
        Emit(TCardChange::What::LayerProperties, page, text->Tag());
    }
    // One record covers the background and all the texts, so a design is undone in a single step.
    Record(asSideFull, page == 1 ? 1 : 0);
}

} // namespace vellumo
