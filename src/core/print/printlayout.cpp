// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/printlayout.h"

#include "card/units.h"

#include <algorithm>

namespace vellumo {

using Units::RoundHalfEven;

// Turns a paper format into print pixels, finds how many equal cells fit, trims the copy counts to
// that, and gives the card places and cut-mark segments for a sheet. The metrics must be updated
// first, since the fitting and placing read the stored ones. GetMaxCardVal then sets the cell
// size, which Placements refreshes itself but MarkLength takes as it stands.
TSheetMetrics TPrintLayout::ComputeMetrics() const
{
    TSheetMetrics m;
    const TPaperSheet &s = PaperSheetMain;
    // 394 / 10000 rather than 0.0394, so that whole millimetres at whole resolutions give exact products
    // and a value lying on a half is seen as one.
    m.k = 394.0 * printDpi / 10000.0;
    if (s.Measure == 1)
        m.k = 25.4 * 394.0 * printDpi / 10000.0;
    // A4 at 600 dpi: 210 * 394 * 600 / 10000 = 4964.4 gives a width of 4964, and 297 gives
    // 7021.08, so 7021.
    m.STW = RoundHalfEven(s.Width * 394.0 * printDpi / 10000.0 * (s.Measure == 1 ? 25.4 : 1.0));
    m.STH = RoundHalfEven(s.Height * 394.0 * printDpi / 10000.0 * (s.Measure == 1 ? 25.4 : 1.0));
    m.m_left = s.LeftMg * m.k;
    m.m_top = s.TopMg * m.k;
    m.m_right = s.RightMg * m.k;
    m.m_bottom = s.BottomMg * m.k;
    m.SpaceCardV = s.SpaceV * m.k;
    m.SpaceCardH = s.SpaceH * m.k;
    if (s.PortOrient) {
        m.Ws = m.STW;
        m.Hs = m.STH;
    } else {
        // Only the sheet's sides are exchanged. The margins keep their names, so the left margin
        // is on the left of the landscape sheet too.
        m.Ws = m.STH;
        m.Hs = m.STW;
    }
    return m;
}

QList<int> TPrintLayout::UpdateSheetMetrics()
{
    mMetrics = ComputeMetrics();
    return FitCardCounts(Maximize);
}

QSize TPrintLayout::ScaledCardSize(int widthAtDesign, int heightAtDesign) const
{
    // 1500 pixels designed at 600 dpi become 750 at a print resolution of 300. Without a positive
    // design resolution the size is kept.
    const double f = designDpi > 0 ? double(printDpi) / designDpi : 1.0;
    return {RoundHalfEven(widthAtDesign * f), RoundHalfEven(heightAtDesign * f)};
}

namespace {

// The largest n >= 1 with margins + n cells + (n - 1) gaps strictly inside the length; 0 when one does
// not fit.
int CellsThatFit(double margins, int cell, double gap, double length)
{
    // A cell of size 0 with no gap would never use up the length, and the loop below would not
    // end.
    if (cell <= 0)
        return 0;
    int n = 0;
    // Tests whether one cell more than n, with the n gaps between them, still fits. With margins
    // 142, cell 1500, gap 118 and length 4964, three cells need 4878 and four need 6496, so n ends
    // at 3.
    while (margins + (n + 1) * double(cell) + n * gap < length)
        ++n;
    return n;
}

} // namespace

QPoint TPrintLayout::GetMaxCardVal()
{
    if (PrintCardArr.empty())
        return {0, 0};
    // The widest and the highest size are taken separately and may come from different cards: 750
    // × 1050 and 1050 × 750 give a cell of 1050 × 1050. Cards with no copies count as well.
    mCardMW = 0;
    mCardMH = 0;
    for (const TPrintCardInfo &c : PrintCardArr) {
        const QSize size = ScaledCardSize(c.CardWMax, c.CardHMax);
        mCardMW = std::max(mCardMW, size.width());
        mCardMH = std::max(mCardMH, size.height());
    }
    const TSheetMetrics &m = mMetrics;
    const int columns = CellsThatFit(m.m_left + m.m_right, mCardMW, m.SpaceCardH, m.Ws);
    const int rows = CellsThatFit(m.m_top + m.m_bottom, mCardMH, m.SpaceCardV, m.Hs);
    return {columns, rows};
}

int TPrintLayout::Capacity()
{
    const QPoint cells = GetMaxCardVal();
    // Nine cells with a start position of 5 leave 4. A negative start position counts as 0.
    return std::max(0, cells.x() * cells.y() - std::max(0, startCell));
}

QList<int> TPrintLayout::FitCardCounts(bool maximize)
{
    QList<int> changed;
    const int capacity = Capacity();
    // This both raises and lowers the count of a lone card, and reports it only when it really
    // changes.
    if (maximize && PrintCardArr.size() == 1 && PrintCardArr[0].CardCount != capacity) {
        PrintCardArr[0].CardCount = capacity;
        changed.append(0);
    }
    int total = 0;
    for (std::size_t i = 0; i < PrintCardArr.size(); ++i) {
        TPrintCardInfo &c = PrintCardArr[i];
        // Earlier cards keep their copies and later ones lose them: with capacity 9, counts of 4,
        // 4 and 4 become 4, 4 and 1, and a further card would get 0.
        if (total + c.CardCount > capacity) {
            c.CardCount = std::max(0, capacity - total);
            if (!changed.contains(int(i)))
                changed.append(int(i));
        }
        total += c.CardCount;
    }
    // Maximizing works once per request. Later updates only trim, so a count the user lowers is
    // not raised again.
    Maximize = false;
    return changed;
}

int TPrintLayout::TotalCount() const
{
    int total = 0;
    for (const TPrintCardInfo &c : PrintCardArr)
        total += c.CardCount;
    return total;
}

bool TPrintLayout::MustAddCard(int *changed)
{
    BeforeChangeAdd = false;
    if (changed)
        *changed = -1;
    if (TotalCount() < Capacity())
        return true;
    // Searching from the end and passing over single copies means that no card loses its last one.
    // The two BeforeChange fields record which card gave a copy.
    for (int i = int(PrintCardArr.size()) - 1; i >= 0; --i) {
        if (PrintCardArr[std::size_t(i)].CardCount > 1) {
            --PrintCardArr[std::size_t(i)].CardCount;
            BeforeChangeAdd = true;
            BeforeChangeAddNum = i;
            if (changed)
                *changed = i;
            return true;
        }
    }
    return false;
}

bool TPrintLayout::LimitCardErr()
{
    return TotalCount() > Capacity();
}

bool TPrintLayout::IsDoubleSided() const
{
    return std::any_of(PrintCardArr.begin(), PrintCardArr.end(), [](const TPrintCardInfo &c) {
        return !c.CardBImg.trimmed().isEmpty() && c.CardCount > 0;
    });
}

QSize TPrintLayout::SheetSize() const
{
    return {RoundHalfEven(mMetrics.Ws), RoundHalfEven(mMetrics.Hs)};
}

int TPrintLayout::BleedInset() const
{
    return bleedMm != 0 ? Units::CardMmToPixels(bleedMm, printDpi) : 0;
}

int TPrintLayout::MarkLength() const
{
    return RoundHalfEven(mCardMH * 0.03);
}

QList<TCellPlacement> TPrintLayout::Placements(TSheetSide side)
{
    QList<TCellPlacement> result;
    const QPoint cells = GetMaxCardVal();
    const int columns = cells.x();
    const int rows = cells.y();
    if (columns * rows == 0)
        return result;
    const int start = std::max(0, startCell);
    // Start position 4 with three columns begins at column 1 of row 1, both counted from 0.
    int col = start % columns;
    int row = start / columns;
    const int sheetWidth = SheetSize().width();
    const TSheetMetrics &m = mMetrics;
    for (std::size_t i = 0; i < PrintCardArr.size() && row < rows; ++i) {
        const TPrintCardInfo &card = PrintCardArr[i];
        const QSize own = ScaledCardSize(card.CardWMax, card.CardHMax);
        for (int copy = 0; copy < card.CardCount && row < rows; ++copy) {
            TCellPlacement p;
            p.card = int(i);
            int left = RoundHalfEven(col * double(mCardMW) + m.m_left + col * m.SpaceCardH);
            // The front cell's right edge, measured from the left, becomes the distance from the
            // right edge of the sheet. On a 4964 wide sheet with a left margin of 70.92, column 0
            // of width 1500 starts at 4964 - 1571 = 3393, leaving the same 71 pixels on its right.
            if (side == TSheetSide::Reverse)
                left = sheetWidth - RoundHalfEven((col + 1) * double(mCardMW) + m.m_left + col * m.SpaceCardH);
            const int top = RoundHalfEven(row * double(mCardMH) + m.m_top + row * m.SpaceCardV);
            p.cell = QRect(left, top, mCardMW, mCardMH);
            p.cardRect = p.cell;
            if (own.width() > 0 && own.height() > 0) {
                // The smaller ratio keeps the proportions and fits both ways. A 750 × 1050 card in
                // a 1050 × 1050 cell gets scale 1 and is moved 150 pixels to the right to stand in
                // the middle.
                const double scale =
                    std::min(double(mCardMW) / own.width(), double(mCardMH) / own.height());
                const int w = std::min(mCardMW, RoundHalfEven(own.width() * scale));
                const int h = std::min(mCardMH, RoundHalfEven(own.height() * scale));
                p.cardRect = QRect(left + (mCardMW - w) / 2, top + (mCardMH - h) / 2, w, h);
            }
            result.append(p);
            if (col + 1 < columns) {
                ++col;
            } else {
                col = 0;
                ++row;
            }
        }
    }
    return result;
}

bool TPrintLayout::ReverseTurnedOver() const
{
    const bool landscape = !PaperSheetMain.PortOrient;
    return (flipEdge == TFlipEdge::Short) != landscape;
}

QTransform TPrintLayout::SheetTransform(TSheetSide side) const
{
    if (side != TSheetSide::Reverse || !ReverseTurnedOver())
        return {};
    const QSize size = SheetSize();
    // Maps (x, y) to (width - x, height - y), which is half a turn about the sheet's centre.
    return QTransform(-1, 0, 0, -1, size.width(), size.height());
}

QList<TMarkSegment> TPrintLayout::CutMarkSegments(const QRect &cardRect) const
{
    QList<TMarkSegment> s;
    const int L = cardRect.left();
    const int T = cardRect.top();
    // QRect::right() and bottom() give the last pixel inside, so the exclusive edges are worked
    // out from the size.
    const int R = cardRect.left() + cardRect.width();
    const int B = cardRect.top() + cardRect.height();
    const int p = MarkLength();
    const int q = BleedInset();
    auto vertical = [&s](int x, int y1, int y2, bool dashed = false) {
        s.append({QPoint(x, y1), QPoint(x, y2), dashed});
    };
    auto horizontal = [&s](int y, int x1, int x2, bool dashed = false) {
        s.append({QPoint(x1, y), QPoint(x2, y), dashed});
    };
    switch (marks) {
    case TCutMarks::None:
        break;
    case TCutMarks::Marks:
        // Each corner gets two strokes that run outward from the trim edge. With T = 71, p = 63
        // and no bleed, the upper ones cover rows 7 to 70 and stop just above the card.
        for (int x : {L + q + 1, R - q - 1}) {
            vertical(x, T + q - 1 - p, T + q - 1);
            vertical(x, B - q, B - q + p);
        }
        for (int y : {T + q - 1, B - q}) {
            horizontal(y, L + q - p, L + q);
            horizontal(y, R - q, R - q + p);
        }
        break;
    case TCutMarks::Crosses:
        // Here the strokes run p pixels to both sides of the trim corner, so they also reach into
        // the card's rectangle.
        for (int x : {L + q - 1, R - q}) {
            vertical(x, T + q - 1 - p, T + q - 1 + p);
            vertical(x, B - q + 1 - p, B - q + 1 + p);
        }
        for (int y : {T + q - 1, B - q}) {
            horizontal(y, L + q - 1 - p, L + q - 1 + p);
            horizontal(y, R - q - 1 - p, R - q - 1 + p);
        }
        break;
    case TCutMarks::Lines:
        if (q == 0) {
            // Without a bleed the lines stand just outside the card's rectangle, where the image
            // does not cover them, and run p pixels past its corners.
            vertical(L - 1, T - p, B + p, true);
            vertical(R + 1, T - p, B + p, true);
            horizontal(T - 1, L - p, R + p, true);
            horizontal(B + 1, L - p, R + p, true);
        } else {
            // With a bleed the lines run along the trim edges; the card covers their inner part, so what
            // shows outside it points at the cut.
            vertical(L + q - 1, T - p, B + p, true);
            vertical(R - q, T - p, B + p, true);
            horizontal(T + q - 1, L - p, R + p, true);
            horizontal(B - q, L - p, R + p, true);
        }
        break;
    }
    return s;
}

} // namespace vellumo
