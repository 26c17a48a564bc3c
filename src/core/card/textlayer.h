// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "card/gr32text.h"
#include "card/kdbitmaplayer.h"

#include <QString>

namespace vellumo {

// Fixed place of a text on its side.
enum TTextAlign
{
    taLeft,   // left edge on the left safe-margin line
    taCenter, // centred on the canvas
    taRight,  // right edge on the right safe-margin line
    taNone    // free
};

// A text object: renders its TGR32_Text into its bitmap and sizes itself to the result, one bitmap pixel
// to one canvas pixel. The whole location is clickable.
class TTextLayer : public TKdBitmapLayer
{
public:
    // Arial at 72 pixels, no contour (its length stays 3), left-aligned lines, opaque white solid fill.
    TTextLayer();
    ~TTextLayer() override;

    TGR32_Text &Text() { return mText; }
    const TGR32_Text &Text() const { return mText; }

    // The text before word wrapping (contact-field texts are filled from the contact fields).
    QString OriginalText() const { return mOriginalText; }
    void setOriginalText(const QString &text) { mOriginalText = text; }

    // "Перенос слов": every blank becomes a line break when rendering.
    bool SpaceReplaces() const { return mSpaceReplaces; }
    void setSpaceReplaces(bool on) { mSpaceReplaces = on; }

    TTextAlign PageTextAlign() const { return mPageTextAlign; }
    void setPageTextAlign(TTextAlign align) { mPageTextAlign = align; }

    // Renders the text into the bitmap and resizes the location to the rendered size, keeping its top-left
    // corner. Call after every change of a text attribute. A text larger than its side's canvas (a
    // thousand characters in one line at the largest height) keeps only the part over the canvas and a
    // margin around it in its bitmap, and all texts of a side share a pixel budget of a few canvases: a
    // text beyond it is drawn at a lower resolution.
    void RepaintText();

    // The size the whole text renders to, in canvas pixels: the bitmap's size, unless the bitmap holds only
    // the part of a very large text that can show on the side (see RepaintText).
    QSize RenderedSize() const { return mRenderedSize; }

    // Moving a text whose bitmap holds only a part renders the part that now shows.
    void setLocation(const QRectF &location) override;

    // Scales the font height by the new location's height over the rendered height (rounded), as when a
    // card is resized; call RepaintText afterwards.
    void AdaptiveText(const QRectF &newLocation);

    // From another text layer only: the original text, the text attributes and the opacity; then
    // re-renders unless `noRepaint`.
    void CopyFrom(TBitmapLayer *layer, bool noRepaint) override;

    // A hidden text is never hit; a visible one anywhere inside its location.
    bool HitTest(const QPointF &canvasPoint) const override;

    // The lines RepaintText hands the renderer: with SpaceReplaces one word per line.
    QString RenderedText() const;

private:
    // The part of the rendered text (in its own pixels, at its top-left corner `topLeft` on the canvas)
    // that a bitmap needs to hold; the whole text when that is within the budget.
    QRect WantedPart(const QPointF &topLeft, QSize rendered) const;
    // 1, or the factor by which a part of this size must be drawn smaller to stay within its side's
    // pixel budget for texts.
    double BudgetScale(QSize part) const;

    TGR32_Text mText;
    QSize mRenderedSize;
    QRect mPart;            // the part the bitmap holds, in rendered pixels; null while it holds everything
    bool mRepainting = false;
    QString mOriginalText;
    bool mSpaceReplaces = false;
    TTextAlign mPageTextAlign = taNone;
};

} // namespace vellumo
