// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print/papersheet.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

#include <vector>

namespace vellumo {

// One card on the print list.
struct TPrintCardInfo
{
    // Path of the stored front image; empty when the card has none.
    QString CardAImg;
    // Path of the stored back image; empty when the card has no reverse side.
    QString CardBImg;
    // Size in pixels of the stored front image, at the design resolution.
    int CardHMax = 0;
    int CardWMax = 0;
    // Copies of this card on a sheet.
    int CardCount = 0;
};

enum class TSheetSide
{
    Front,
    Reverse,
};

// The paper edge a duplex printer turns the sheet over. Turning about the sheet's vertical centre line
// mirrors the cells left to right; turning about the horizontal one gives the same reverse sheet turned
// by half a circle, so every back still stands upright behind its front.
enum class TFlipEdge
{
    Long,
    Short,
};

// The sheet in print pixels. Margins and gaps stay fractional; only the sheet and the cells are rounded.
struct TSheetMetrics
{
    // Print pixels per unit of the format (0.0394 per mm, times the resolution).
    double k = 0;
    // Portrait sheet size.
    int STW = 0;
    int STH = 0;
    // Sheet as laid out, after orientation.
    double Ws = 0;
    double Hs = 0;
    double m_top = 0;
    double m_left = 0;
    double m_right = 0;
    double m_bottom = 0;
    double SpaceCardH = 0;
    double SpaceCardV = 0;
};

// One copy of a card on a sheet: the cell it occupies and the card's rectangle centred in it, in sheet
// pixels before the sheet is turned for a short-edge reverse (see SheetTransform).
struct TCellPlacement
{
    int card = 0;
    QRect cell;
    QRect cardRect;
};

// One straight cut-mark segment, both ends included, in sheet pixels.
struct TMarkSegment
{
    QPoint from;
    QPoint to;
    bool dashed = false;
};

// Lays out copies of the cards on one sheet of a paper format at a print resolution: how many cells
// fit, how the copy counts are trimmed to that, where every copy goes on the front and on the reverse
// sheet, and where the cut marks are.
class TPrintLayout
{
public:
    TPaperSheet PaperSheetMain;
    std::vector<TPrintCardInfo> PrintCardArr;
    int printDpi = 600;
    int designDpi = 600;
    // The cards' bleed in mm; the marks move inward by it.
    double bleedMm = 0;
    TCutMarks marks = TCutMarks::Marks;
    TFlipEdge flipEdge = TFlipEdge::Long;
    // Cells of the first sheet already used on a partly printed sheet; copies start after them.
    int startCell = 0;
    // When set, the next fitting gives a single card the whole sheet.
    bool Maximize = true;
    bool BeforeChangeAdd = false;
    int BeforeChangeAddNum = -1;

    // Converts the format to print pixels, then fits the counts (with Maximize). Returns the indices of
    // the cards whose count changed.
    QList<int> UpdateSheetMetrics();
    const TSheetMetrics &metrics() const { return mMetrics; }
    // The metrics alone, without touching the counts.
    TSheetMetrics ComputeMetrics() const;
    void UpdateMetricsOnly() { mMetrics = ComputeMetrics(); }

    // Columns (x) and rows (y) that fit; (0, 0) without cards. Also sets CardMW and CardMH.
    QPoint GetMaxCardVal();
    int CardMW() const { return mCardMW; }
    int CardMH() const { return mCardMH; }
    // Cells free for copies: columns × rows less the start position, never below 0.
    int Capacity();

    // Trims the copy counts to the capacity; with maximize a single card gets all of it. Returns the
    // indices of the changed cards.
    QList<int> FitCardCounts(bool maximize);
    // Makes room for one more card by taking one copy from the last card that has more than one.
    // *changed receives that card's index (-1 when none changed). False when there is no room.
    bool MustAddCard(int *changed = nullptr);
    // The copy counts exceed the capacity.
    bool LimitCardErr();
    int TotalCount() const;
    // Some card with copies on the sheet has a back.
    bool IsDoubleSided() const;

    // The sheet bitmap's size: rounded Ws × Hs.
    QSize SheetSize() const;
    // Bleed inset q and mark length p, in print pixels.
    int BleedInset() const;
    int MarkLength() const;
    // The size a card's stored image is drawn at.
    QSize ScaledCardSize(int widthAtDesign, int heightAtDesign) const;

    // Every copy in placing order: row by row, left to right, each card's copies one after another. The
    // reverse cells mirror the front cells about the sheet's vertical centre line.
    QList<TCellPlacement> Placements(TSheetSide side);
    // Turns the reverse sheet by half a circle when it is flipped about its horizontal centre line
    // (short edge of a portrait sheet, long edge of a landscape one); identity otherwise.
    QTransform SheetTransform(TSheetSide side) const;
    // The reverse sheet is turned about the horizontal centre line rather than the vertical one.
    bool ReverseTurnedOver() const;

    // The segments of the chosen style around a card rectangle (right and bottom exclusive).
    QList<TMarkSegment> CutMarkSegments(const QRect &cardRect) const;

private:
    TSheetMetrics mMetrics;
    int mCardMW = 0;
    int mCardMH = 0;
};

} // namespace vellumo
