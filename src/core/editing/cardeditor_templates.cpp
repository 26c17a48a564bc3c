// SPDX-License-Identifier: GPL-3.0-or-later
// The card editor: templates and resizing the card.

#include "editing/cardeditor_p.h"

namespace vellumo {

// Templates and new cards: resizing the card ----------------------------------------------------------

namespace {

// The largest rectangle with the proportions of `size` (whole pixels) inside `box`, centred in it.
QRectF FitCentred(QSizeF size, const QRectF &box)
{
    // Sizes are compared in whole pixels, so 100.4 x 50.3 counts as 100 x 50. A side below half a
    // pixel rounds to 0 and has no proportions to keep; the box is then the result, which also
    // avoids dividing by zero.
    const double w = std::round(size.width());
    const double h = std::round(size.height());
    if (w <= 0 || h <= 0 || box.width() <= 0 || box.height() <= 0)
        return box;
    // The tighter direction decides: 200 x 100 in a 300 x 300 box gives min(1.5, 3) = 1.5, so 300
    // x 150 with 75 left free above and below.
    const double scale = std::min(box.width() / w, box.height() / h);
    const QSizeF fit(w * scale, h * scale);
    return QRectF(box.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
}

// Left edge for a pinned or aligned object: 0 centred on the canvas, 1 on the left margin line,
// 2 right edge on the right margin line; nothing for any other place.
std::optional<double> PinnedLeft(int place, double objectWidth, int canvasWidth, int margin)
{
    switch (place) {
    case 0:
        return (canvasWidth - objectWidth) / 2.0;
    case 1:
        return double(margin);
    case 2:
        // With a canvas of 1000, a margin of 50 and an object 200 wide the left edge is 750, which
        // puts the right edge at 950.
        return canvasWidth - margin - objectWidth;
    default:
        return std::nullopt;
    }
}

} // namespace

// The new size is worked out on a copy of the geometry and tested first, so a return of
// kResizeNoCanvas leaves the card, the selection and the history as they were. After that both
// sides are laid out again and one history step covers them together.
int TCardEditor::ResizeCard(double widthMm, double heightMm, std::optional<int> bleedMm)
{
    CardGeometry geometry = mDoc.Geometry();
    // A new bleed widens the canvas on every side: the objects keep their place on the card.
    const int oldBleed = Units::CardMmToPixels(geometry.bleedMm, geometry.dpi);
    if (bleedMm)
        geometry.bleedMm = std::clamp(*bleedMm, 0, 100);
    // The growth of the bleed in pixels, negative when it shrinks and 0 when no bleed is passed.
    // With the card size unchanged sx and sy are 1, so going from 24 to 60 pixels moves each
    // object by exactly 36 right and down.
    const double shift = Units::CardMmToPixels(geometry.bleedMm, geometry.dpi) - oldBleed;
    // A stored size of zero or less counts as 1 mm, which keeps the divisions below defined.
    const double oldW = geometry.widthMm > 0 ? geometry.widthMm : 1;
    const double oldH = geometry.heightMm > 0 ? geometry.heightMm : 1;
    const double sx = widthMm / oldW;
    const double sy = heightMm / oldH;
    geometry.widthMm = widthMm;
    geometry.heightMm = heightMm;
    const QSize canvasSize = geometry.CanvasSize();
    // A trial image of the canvas is made and dropped at once: QImage is null when its memory
    // cannot be had. This has to come before the first change to the document, as nothing here
    // rolls one back.
    if (canvasSize.width() <= 0 || canvasSize.height() <= 0
        || QImage(canvasSize, QImage::Format_ARGB32_Premultiplied).isNull()) {
        return kResizeNoCanvas;
    }
    Q_EMIT deselectRequested();
    mDoc.setGeometry(geometry);
    for (int page = 0; page < 2; ++page) {
        TPageBC *side = Side(page);
        if (!side)
            continue;
        TCardInfo &card = mDoc.Card(page == 1);
        // The card record takes whole millimetres, so 85.6 becomes 86, while the scale factors
        // above use the unrounded size.
        card.CardW = qRound(widthMm);
        card.CardH = qRound(heightMm);
        CreateNewProject(*side, mDoc.Geometry());
        SetVisaBack(*side, card, mDoc.Geometry());
        // Each side has its own Borders, so the margin is computed on a copy and the document's
        // geometry keeps its own value.
        CardGeometry sideGeometry = mDoc.Geometry();
        sideGeometry.marginMm = card.Borders;
        const int margin = sideGeometry.SafeMarginPixels();
        const int canvasWidth = side->CanvasSize().width();
        for (const auto &item : side->Layers()) {
            TBitmapLayer *layer = item.get();
            // A grid layer is neither moved nor reported by this loop.
            if (LayerKindOfId(layer->Tag()) == TLayerKind::Grid)
                continue;
            // Swapped edges would give a negative size, which FitCentred treats as having no
            // proportions.
            const QRectF old = layer->Location().normalized();
            // Each axis is scaled by itself, so the box may be distorted. When only the height
            // doubles, a 200 x 100 object gets a 200 x 200 box, and FitCentred places it there at
            // 200 x 100 again.
            const QRectF box(QPointF(old.left() * sx + shift, old.top() * sy + shift),
                             QPointF(old.right() * sx + shift, old.bottom() * sy + shift));
            auto *text = dynamic_cast<TTextLayer *>(layer);
            auto *shape = dynamic_cast<TShapesLayer *>(layer);
            auto *picture = dynamic_cast<TPicturesLayer *>(layer);
            // Layers of other kinds fill the whole box and take on its distortion.
            if (!text && !shape && !picture) {
                layer->setLocation(box);
                Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
                continue;
            }
            QRectF fit = FitCentred(old.size(), box);
            if (text) {
                text->AdaptiveText(fit);
                text->setLocation(fit);
                text->RepaintText();
                // The location is read back after the repaint and centred on the fitted place, so
                // a text drawn at another size keeps its middle. The alignment below then changes
                // only the horizontal position.
                QRectF placed = text->Location();
                placed.moveCenter(fit.center());
                // Alignments are translated to the place codes of PinnedLeft; -1 matches none of
                // them, so such a text stays centred in its box.
                const int aligned = text->PageTextAlign() == taCenter ? 0
                                    : text->PageTextAlign() == taLeft ? 1
                                    : text->PageTextAlign() == taRight ? 2
                                                                       : -1;
                if (auto left = PinnedLeft(aligned, placed.width(), canvasWidth, margin))
                    placed.moveLeft(*left);
                text->setLocation(placed);
            } else {
                // The test above let only texts, shapes and pictures through, so picture is not
                // null when shape is.
                const int place = shape ? shape->FShapeFix : picture->Fixa;
                if (auto left = PinnedLeft(place, fit.width(), canvasWidth, margin))
                    fit.moveLeft(*left);
                layer->setLocation(fit);
            }
            Emit(TCardChange::What::LayerGeometry, page, layer->Tag());
        }
        side->CanvasChanged();
        Emit(TCardChange::What::Background, page, 0);
    }
    Emit(TCardChange::What::Card, mShownPage, 0);
    Record(asSideFullDouble, 0);
    return kResizeDone;
}

// Layer events and the history step follow only a successful load, so a file that cannot be read
// adds no step.
bool TCardEditor::ApplyTemplate(int page, const QString &fileName, TTempManager *tempFiles, int cardKind)
{
    if (!Side(page) || !QFileInfo(fileName).isFile())
        return false;
    Q_EMIT deselectRequested();
    TLoadOptions options;
    options.tempManager = tempFiles;
    if (IsValidCardKind(cardKind))
        options.cardKind = cardKind;
    // One side of a two-sided card keeps the card's size and bleed, so that both sides stay one size.
    if (Side(1)) {
        // The check is for a reverse, whichever page is being replaced; for a one-sided card both
        // options keep their defaults.
        options.templateCardSize = QSizeF(mDoc.CardA().CardW, mDoc.CardA().CardH);
        options.templateBleedMm = mDoc.Geometry().bleedMm;
    }
    if (!ApplyTemplateFile(fileName, mDoc, page == 1, options).ok)
        return false;
    for (const auto &layer : Side(page)->Layers())
        Emit(TCardChange::What::LayerAdded, page, layer->Tag());
    Emit(TCardChange::What::Background, page, 0);
    Emit(TCardChange::What::Card, page, 0);
    Record(asSideFull, page == 1 ? 1 : 0);
    return true;
}

// Needs an existing reverse. The same file is loaded once for each side, and a single history step
// covers both.
bool TCardEditor::ApplyTemplateBothSides(const QString &fileName, TTempManager *tempFiles, int cardKind)
{
    if (!Side(1) || !QFileInfo(fileName).isFile())
        return false;
    Q_EMIT deselectRequested();
    TLoadOptions options;
    options.tempManager = tempFiles;
    if (IsValidCardKind(cardKind))
        options.cardKind = cardKind;
    // The template turns the card; its size and bleed stay those the user chose.
    options.templateCardSize = QSizeF(mDoc.CardA().CardW, mDoc.CardA().CardH);
    options.templateBleedMm = mDoc.Geometry().bleedMm;
    // The face is read first: a file that cannot be read leaves the card as it was.
    if (!ApplyTemplateFile(fileName, mDoc, false, options).ok)
        return false;
    ApplyTemplateFile(fileName, mDoc, true, options);
    // The events wait until both loads are done, so a listener is not told of one side's new
    // layers while the other is still to be loaded.
    for (const int page : {0, 1}) {
        for (const auto &layer : Side(page)->Layers())
            Emit(TCardChange::What::LayerAdded, page, layer->Tag());
        Emit(TCardChange::What::Background, page, 0);
    }
    Emit(TCardChange::What::Card, mShownPage, 0);
    Record(asSideFullDouble, 0);
    return true;
}

bool TCardEditor::NewCardFromTemplate(const QString &fileName, QSizeF sizeMm, int bleedMm, int cardKind,
                                      const QStringList &contactValues, TTempManager *tempFiles)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    // The card is built aside and replaces the open one only once the template was read.
    TCardDocument fresh;
    // The open card's geometry, dpi included, is carried over with the caller's bleed, and is in
    // place before the blank card is made.
    CardGeometry geometry = mDoc.Geometry();
    geometry.bleedMm = bleedMm;
    fresh.setGeometry(geometry);
    fresh.NewBlankCard(sizeMm.width(), sizeMm.height());
    for (int id = CardIds::kContactFirst; id <= CardIds::kContactLast; ++id) {
        const int index = id - CardIds::kContactFirst;
        // Values are matched by position: with three given, the first three fields use them and
        // the others keep the open card's texts. An empty string in the list counts as given.
        const QString value = index < contactValues.size() ? contactValues.at(index) : *mDoc.CardA().ContactText(id);
        *fresh.CardA().ContactText(id) = value;
        *fresh.CardB().ContactText(id) = value;
    }
    if (IsValidCardKind(cardKind))
        fresh.setFaceKind(cardKind);
    TLoadOptions options;
    options.tempManager = tempFiles;
    if (IsValidCardKind(cardKind))
        options.cardKind = cardKind;
    options.templateCardSize = sizeMm;
    options.templateBleedMm = bleedMm;
    // On failure only the local card is lost; the open one has not been touched and no signal has
    // gone out.
    if (!ApplyTemplateFile(fileName, fresh, false, options).ok)
        return false;
    // The selection is dropped while the open card is still in place, before its layers are
    // exchanged.
    Q_EMIT deselectRequested();
    mDoc.SwapCard(fresh);
    setShownPage(0);
    for (const auto &layer : mDoc.Imaga().Layers())
        Emit(TCardChange::What::LayerAdded, 0, layer->Tag());
    Emit(TCardChange::What::Background, 0, 0);
    Emit(TCardChange::What::Card, 0, 0);
    NewHistory();
    return true;
}

} // namespace vellumo
