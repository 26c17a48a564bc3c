// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: changing, moving and stacking objects.

#include "editing/cardeditor_p.h"

namespace vellumo {

// Changing objects ----------------------------------------------------------------------------------

void TCardEditor::Delete(TBitmapLayer *layer)
{
    // A negative page means the layer is on neither side; the commands here then leave the card as
    // it is.
    const int page = PageOf(layer);
    if (page < 0)
        return;
    // Read before the removal, because the side's collection owns the layer and it must not be
    // used afterwards.
    const int id = layer->Tag();
    Side(page)->Layers().Remove(layer);
    // A side without pictures has no logo.
    const TLayerCollection &left = Side(page)->Layers();
    if (std::none_of(left.begin(), left.end(),
                     [](const auto &l) { return LayerKindOfId(l->Tag()) == TLayerKind::Picture; }))
        mDoc.Card(page == 1).LogoType = 1;
    Emit(TCardChange::What::LayerRemoved, page, id);
    Record(asLayerDelete, id);
}

// An unchanged rectangle is neither announced nor recorded, so a drag that ends where it began
// leaves no undo step.
void TCardEditor::SetLocation(TBitmapLayer *layer, const QRectF &location)
{
    const int page = PageOf(layer);
    if (page < 0 || layer->Location() == location)
        return;
    layer->setLocation(location);
    Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

// Moves the object by a small distance and joins quick repeats into one undo step, so that a
// series of nudges is undone at once.
void TCardEditor::Nudge(TBitmapLayer *layer, QPointF delta)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    // An object with a fixed horizontal place can only move up or down. A purely sideways nudge is
    // thereby reduced to nothing and ends at the next check.
    if (FixedPositionOf(*layer) != TFixedPosition::None)
        delta.setX(0);
    if (delta.isNull())
        return;
    layer->setLocation(layer->Location().translated(delta));
    Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    // While the history is loading, the move is made and announced but must not create a record of
    // its own.
    if (mHistoryLoad)
        return;
    // Inside a gesture the nudge goes through Record like any other change and does not take part
    // in the joining below.
    if (mGestureDepth > 0) {
        Record(asLayerChange, layer->Tag());
        return;
    }
    const qint64 now = Now();
    // A nudge joins the last one when it moves the same object, follows soon enough, and the
    // history still stands at the record that nudge made. Any other record or an undo in between
    // moves the current step, so an unrelated record is not amended.
    const bool joins = mNudgeTag == layer->Tag() && now - mNudgeTime < kNudgeMergeMs &&
                       mHistory->CurrentStep() == mNudgeRecord && mHistory->CanUndo();
    // When the record cannot be amended, a new one is made and becomes the one later nudges may
    // join.
    if (!joins || !mHistory->AmendRecord()) {
        mHistory->NewRecord(asLayerChange, layer->Tag(), mShownPage);
        mNudgeRecord = mHistory->CurrentStep();
    }
    mNudgeTag = layer->Tag();
    // Set on joined nudges as well, so the time limit runs from the last nudge and not from the
    // first of the series.
    mNudgeTime = now;
}

// Adjusts what depends on the object's size once a drag is over. The drag's new location is not
// recorded here, only the corrections.
void TCardEditor::FinishDrag(TBitmapLayer *layer, bool resized)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    if (auto *rect = dynamic_cast<TShapesRectangle *>(layer); rect && rect->Rounded()) {
        // The corner radius follows the width at 5 percent: a rectangle 200 wide gets a radius of
        // 10. A plain move keeps the width, and so normally the radius.
        const qreal radius = rect->Location().width() * 0.05;
        if (rect->Radius() != radius) {
            rect->setRadius(radius);
            Emit(TCardChange::What::LayerProperties, page, layer->Tag());
            Record(asLayerChange, layer->Tag());
        }
    } else if (auto *text = dynamic_cast<TTextLayer *>(layer); text && resized) {
        const int bitmapWidth = text->RenderedSize().width();
        // How far the text was stretched from its painted width: 200 pixels pulled to 300 give
        // 1.5. Without a painted bitmap the factor is 0, which avoids dividing by zero.
        const double f = bitmapWidth > 0 ? text->Location().width() / bitmapWidth : 0;
        // The stretch is turned into a font height and the text painted again at that size.
        // Without a resulting size the font stays and nothing is recorded.
        if (auto size = Selection::TextSizeAfterStretch(text->Text().FontHeight(), f)) {
            text->Text().setFontHeight(*size);
            text->RepaintText();
            Emit(TCardChange::What::LayerProperties, page, layer->Tag());
            Record(asLayerChange, layer->Tag());
        }
    }
}

void TCardEditor::SetFixedPosition(TBitmapLayer *layer, TFixedPosition position)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    SetFixedPositionOf(*layer, position);
    // Choosing no fixed position only frees the object; it stays where it is.
    if (position != TFixedPosition::None)
        layer->setLocation(Selection::PlaceFixed(layer->Location(), Side(page)->CanvasSize().width(),
                                                 SideMargin(page), TextAlignOf(position)));
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

void TCardEditor::Align(TBitmapLayer *layer, int vertical, int horizontal)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    // The new place is set and recorded without comparing it with the old one, unlike in
    // SetLocation.
    layer->setLocation(Selection::AlighRect(layer->Location(), Side(page)->CanvasSize(),
                                            SideMargin(page), vertical, horizontal));
    Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

namespace {

// The lowest index an object may take: the grid, when there is one, stays beneath everything.
int LowestObjectIndex(const TLayerCollection &layers)
{
    // Index 0 is the bottom of the stack. With a grid there the lowest place is 1; without one, or
    // on an empty side, it is 0.
    int lowest = 0;
    while (lowest < layers.Count() && LayerKindOfId(layers.Items(lowest)->Tag()) == TLayerKind::Grid)
        ++lowest;
    return lowest;
}

// Gives the index the object would move to, or its present one when it cannot go further. With a
// grid and four objects the range is 1 to 4, so lowering the object at 1 gives max(0, 1), which is
// 1 again.
int RestackTarget(const TLayerCollection &layers, const TBitmapLayer *layer, TCardEditor::Restack how)
{
    const int index = layers.IndexOf(layer);
    const int lowest = LowestObjectIndex(layers);
    const int highest = layers.Count() - 1;
    switch (how) {
    case TCardEditor::Restack::BringToFront:
        return highest;
    case TCardEditor::Restack::Raise:
        return std::min(index + 1, highest);
    case TCardEditor::Restack::SendToBack:
        return lowest;
    case TCardEditor::Restack::Lower:
        return std::max(index - 1, lowest);
    }
    return index;
}

} // namespace

bool TCardEditor::CanRestack(const TBitmapLayer *layer, Restack how) const
{
    const int page = PageOf(layer);
    if (page < 0)
        return false;
    const TLayerCollection &layers = Side(page)->Layers();
    // Uses the same target as ChangeOrder, so the answer is true exactly when that command would
    // move the object.
    return RestackTarget(layers, layer, how) != layers.IndexOf(layer);
}

void TCardEditor::ChangeOrder(TBitmapLayer *layer, Restack how)
{
    const int page = PageOf(layer);
    if (page < 0)
        return;
    TLayerCollection &layers = Side(page)->Layers();
    const int from = layers.IndexOf(layer);
    const int to = RestackTarget(layers, layer, how);
    if (from == to)
        return;
    layers.Move(from, to);
    Emit(TCardChange::What::LayerOrder, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

// Runs the caller's edit on the layer itself, then announces and records it. Nothing is repainted
// here and the edit is taken as a change whatever it did.
void TCardEditor::ChangeLayer(TBitmapLayer *layer, const std::function<void(TBitmapLayer &)> &edit)
{
    const int page = PageOf(layer);
    if (page < 0 || !edit)
        return;
    edit(*layer);
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
}

// Object pages and layer commands ---------------------------------------------------------------------

void TCardEditor::StackLayer(TBitmapLayer *layer, Restack how)
{
    // Differs from ChangeOrder in its records: an object that is already at the top still gets
    // one, while lowering the lowest object returns without any.
    const int page = PageOf(layer);
    if (page < 0)
        return;
    TLayerCollection &layers = Side(page)->Layers();
    const int from = layers.IndexOf(layer);
    const int top = layers.Count() - 1;
    int to = from;
    switch (how) {
    case Restack::BringToFront:
        to = top;
        break;
    case Restack::Raise:
        to = std::min(from + 1, top);
        break;
    case Restack::SendToBack:
        to = LowestObjectIndex(layers);
        break;
    case Restack::Lower:
        // Nothing lies under the lowest object but the grid, when it is shown.
        if (from <= LowestObjectIndex(layers))
            return;
        to = std::max(from - 1, LowestObjectIndex(layers));
        break;
    }
    if (to != from) {
        layers.Move(from, to);
        Emit(TCardChange::What::LayerOrder, page, layer->Tag());
    }
    Record(asLayerChange, layer->Tag());
}

// Works only for contact texts and returns false for other objects, so the caller can treat those
// differently. The layer and the side's flag are switched off together.
bool TCardEditor::HideContactText(TBitmapLayer *layer)
{
    const int page = PageOf(layer);
    if (page < 0 || ContactFieldIndex(layer->Tag()) < 0)
        return false;
    layer->setVisible(false);
    Side(page)->setTxtEnable(layer->Tag(), false);
    Emit(TCardChange::What::LayerProperties, page, layer->Tag());
    Record(asLayerChange, layer->Tag());
    return true;
}

} // namespace vellumo
