// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: the grid, a side's background and margin.

#include "editing/cardeditor_p.h"

namespace vellumo {

// The grid --------------------------------------------------------------------------------------------

TldGridLayer *TCardEditor::GridLayer(int page) const
{
    const TPageBC *side = Side(page);
    // The grid is found by its tag, which differs between face and reverse. The cast also gives
    // null when the layer under that tag is of another type.
    return side ? dynamic_cast<TldGridLayer *>(side->Layers().FindByTag(SideId(CardIds::kGrid, page == 1)))
                : nullptr;
}

TldGridLayer *TCardEditor::ShowGrid(int page, int count, bool vertical, bool horizontal, QSizeF area)
{
    TPageBC *side = Side(page);
    if (!side)
        return nullptr;
    TldGridLayer *grid = GridLayer(page);
    // Only the first call for a page creates the layer; later calls find it again by the tag set
    // here and just update it, so a side keeps one grid.
    if (!grid) {
        auto owned = std::make_unique<TldGridLayer>();
        owned->setTag(SideId(CardIds::kGrid, page == 1));
        grid = static_cast<TldGridLayer *>(side->Layers().Insert(0, std::move(owned)));
    }
    // Needed for a reused grid too, since other layers may have been placed beneath it since the
    // last call.
    side->Layers().SendToBack(grid);
    // Out-of-range counts are pulled in: 0 becomes 1 and 80 becomes 50.
    grid->setGridCount(std::clamp(count, 1, 50));
    grid->setShown(vertical, horizontal);
    grid->setLocation(QRectF(QPointF(0, 0), area));
    return grid;
}

void TCardEditor::SetGridArea(int page, QSizeF area)
{
    if (TldGridLayer *grid = GridLayer(page))
        grid->setLocation(QRectF(QPointF(0, 0), area));
}

void TCardEditor::RemoveGrid(int page)
{
    if (TldGridLayer *grid = GridLayer(page))
        Side(page)->Layers().Remove(grid);
}

// Sides ---------------------------------------------------------------------------------------------

void TCardEditor::ChangeBackground(int page, int part,
                                   const std::function<void(TCardInfo &, TBCBackground &)> &edit)
{
    TPageBC *side = Side(page);
    if (!side || !edit)
        return;
    TCardInfo &card = mDoc.Card(page == 1);
    // The edit writes straight into the document's record through the reference, so the margin
    // steps below already read the new Borders.
    edit(card, side->Background());
    if (page == 0 && part == 2) {
        // The face's margin is the card's safe margin: pinned and aligned objects follow it.
        CardGeometry geometry = mDoc.Geometry();
        geometry.marginMm = card.Borders;
        mDoc.setGeometry(geometry);
    }
    // Runs after the edit because it takes the margin from the page's record, and before Record so
    // that the moved texts belong to the same step.
    if (part == 2)
        AlignTextsToMargin(page);
    SetVisaBack(*side, card, mDoc.Geometry());
    side->CanvasChanged();
    Emit(TCardChange::What::Background, page, 0);
    Record(asSideChange, std::clamp(part, 0, 2));
}

// Background tab: the margin --------------------------------------------------------------------------

void TCardEditor::ChangeMargin(int page, const std::function<void(TCardInfo &, TBCBackground &)> &edit)
{
    if (!Side(page) || !edit)
        return;
    // Comes before the edit moves any text, but after the check, so a page that does not exist
    // leaves the selection alone.
    Q_EMIT deselectRequested();
    ChangeBackground(page, 2, edit);
}

void TCardEditor::AlignTextsToMargin(int page)
{
    TPageBC *side = Side(page);
    if (!side)
        return;
    CardGeometry geometry = mDoc.Geometry();
    // Only this local copy gets the page's own margin; the reverse may differ from the face, whose
    // margin the document's geometry carries.
    geometry.marginMm = mDoc.Card(page == 1).Borders;
    const int margin = geometry.SafeMarginPixels();
    const int width = side->CanvasSize().width();
    for (const auto &layer : side->Layers()) {
        auto *text = dynamic_cast<TTextLayer *>(layer.get());
        if (!text)
            continue;
        const int textWidth = text->RenderedSize().width();
        QRectF location = text->Location();
        switch (text->PageTextAlign()) {
        case taCenter:
            location.moveLeft(Units::RoundHalfEven((width - textWidth) / 2.0));
            break;
        case taLeft:
            location.moveLeft(margin);
            break;
        case taRight:
            // With a canvas 1000 wide, a margin of 50 and a text bitmap of 300, the left edge
            // lands at 650.
            location.moveLeft(width - margin - textWidth);
            break;
        case taNone:
            // Continues the layer loop, not just the switch, so a free text is neither moved,
            // repainted nor announced.
            continue;
        }
        text->setLocation(location);
        text->RepaintText();
        Emit(TCardChange::What::LayerGeometry, page, text->Tag());
    }
}

// Brightness and contrast ----------------------------------------------------------------------------

void TCardEditor::PreviewBackground(int page, const std::function<void(TBCBackground &)> &edit,
                                    RenderContext *context)
{
    TPageBC *side = Side(page);
    if (!side || !edit)
        return;
    // Changes the live background without keeping a copy; a caller that may cancel must hold the
    // earlier values itself.
    edit(side->Background());
    const TCardInfo &card = mDoc.Card(page == 1);
    if (context) {
        // Refreshed on each call because the context outlives a single repaint.
        context->geometry = mDoc.Geometry();
        SetVisaBack(*side, card, *context);
    } else {
        SetVisaBack(*side, card, mDoc.Geometry());
    }
    side->CanvasChanged();
    Emit(TCardChange::What::Background, page, 0);
}

} // namespace vellumo
