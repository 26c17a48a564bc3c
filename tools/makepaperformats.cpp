// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the installed paper list, data/Data/PFSave.data (run by hand; its output is committed):
//     vellumo-make-paper-formats data/Data/PFSave.data
//
// The first seven formats are the program's fixed list, in the picker's order, width before height as
// their names give them. The rest are stock layouts of pre-cut business-card sheets and generic ten-up
// layouts. Every size below is a fact taken from the source named beside it; margins of a pre-cut sheet are
// the distances from the paper edge to the first card, gaps the space between neighbouring cards.
#include "print/papersheet.h"

#include <QCoreApplication>
#include <QTextStream>

using vellumo::TPaperSheet;

namespace {

TPaperSheet Format(const char16_t *name, double width, double height, int measure, double top, double left,
                   double bottom, double right, double spaceH, double spaceV)
{
    TPaperSheet s;
    s.Name = QString::fromUtf16(name);
    s.Width = width;
    s.Height = height;
    s.Measure = measure;
    s.PortOrient = true;
    s.LandOrient = false;
    s.TopMg = top;
    s.LeftMg = left;
    s.BottomMg = bottom;
    s.RightMg = right;
    s.SpaceH = spaceH;
    s.SpaceV = spaceV;
    return s;
}

// A card-stock sheet: the format with the size of its pre-cut cards.
TPaperSheet Stock(TPaperSheet s, double cellWidth, double cellHeight)
{
    s.CellWidth = cellWidth;
    s.CellHeight = cellHeight;
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "Usage: vellumo-make-paper-formats OUT.data\n";
        return 2;
    }
    const vellumo::TPaperList list = {
        // ISO 216 A3, A4, A5, A6 and ANSI Letter (8.5 x 11 in); ISO 217 SRA4 (225 x 320 mm) and SRA3
        // (320 x 450 mm). Margins 3 and gaps 5 are the program's defaults.
        Format(u"A3 - 297 x 420 мм", 297, 420, 0, 3, 3, 3, 3, 5, 5),
        Format(u"A4 - 210 x 297 мм", 210, 297, 0, 3, 3, 3, 3, 5, 5),
        Format(u"A5 - 148 x 210 мм", 148, 210, 0, 3, 3, 3, 3, 5, 5),
        Format(u"Letter - 8.5 x 11 дюймов", 8.5, 11, 1, 0.12, 0.12, 0.12, 0.12, 0.2, 0.2),
        Format(u"A6 - 148 x 105 мм", 148, 105, 0, 3, 3, 3, 3, 5, 5),
        Format(u"Обрезной SRA4", 225, 320, 0, 3, 3, 3, 3, 5, 5),
        Format(u"Обрезной SRA3", 320, 450, 0, 3, 3, 3, 3, 5, 5),

        // Avery 5371 (laser) and 8371 (inkjet), US Letter, ten 3.5 x 2 in cards, 2 across and 5 down,
        // no gaps: Avery's template for 5371/8371 ("Business Cards 2" x 3-1/2", 10 per sheet") puts the
        // first card 0.75 in from the left and 0.5 in from the top edge, with a pitch of 3.5 x 2 in; gLabels'
        // avery-us-templates.xml part 5371 agrees (x0 0.75in, y0 0.5in, dx 3.5in, dy 2in).
        Stock(Format(u"Avery 5371 / 8371 - Letter, 10 x 3.5 x 2 дюйма", 8.5, 11, 1, 0.5, 0.75, 0.5, 0.75, 0, 0), 3.5, 2),
        // Avery Zweckform C32010 (laser) and C32011 (inkjet, "Quick&Clean"), A4, ten 85 x 54 mm cards, 2 x 5:
        // Avery Zweckform's product sheet gives the card 85 x 54 mm, top margin 13.5 mm, side margins 15 mm,
        // horizontal pitch 95 mm (10 mm between the columns) and vertical pitch 54 mm (rows touching).
        Stock(Format(u"Avery Zweckform C32010 - A4, 10 x 85 x 54 мм", 210, 297, 0, 13.5, 15, 13.5, 15, 10, 0), 85, 54),
        Stock(Format(u"Avery Zweckform C32011 - A4, 10 x 85 x 54 мм", 210, 297, 0, 13.5, 15, 13.5, 15, 10, 0), 85, 54),
        // Avery J8414 (inkjet business cards, A4, ten cards 2 x 5): gLabels' avery-iso-templates.xml lists
        // J8414 as equivalent to its part 8414, "Business Cards, 50.8 x 87.0 mm": card 246.6 x 144 pt
        // (87.0 x 50.8 mm), first card at x0 42 pt (14.82 mm) and y0 57.89 pt (20.42 mm), pitch dx 264 pt
        // (93.13 mm, so 6.14 mm between the columns) and dy 144 pt (rows touching). Right and bottom margins
        // are what the A4 sheet leaves: 210 - 14.82 - 2 x 87 - 6.14 = 15.04 mm, 297 - 20.42 - 5 x 50.8 =
        // 22.58 mm. (Avery's own product sheet for J8414 was not at hand to compare.)
        Stock(Format(u"Avery J8414 - A4, 10 x 87 x 50.8 мм", 210, 297, 0, 20.42, 14.82, 22.58, 15.04, 6.14, 0), 87, 50.8),

        // Generic ten-up layouts (2 x 5) centred on the sheet, for cards cut with a guillotine. The card
        // sizes are the common ones: 90 x 50 mm (Russia and Eastern Europe), 85 x 55 mm (Western Europe),
        // 3.5 x 2 in (North America); A4 is ISO 216 (210 x 297 mm), Letter ANSI (8.5 x 11 in = 215.9 x
        // 279.4 mm). Margins are (sheet - cards - gaps) / 2 on each axis.
        Format(u"10 визиток 90 x 50 мм - A4", 210, 297, 0, 13.5, 12.5, 13.5, 12.5, 5, 5),
        Format(u"10 визиток 85 x 55 мм - A4", 210, 297, 0, 7, 17.5, 7, 17.5, 5, 2),
        Format(u"10 визиток 3.5 x 2 дюйма - A4", 210, 297, 0, 11.5, 13.6, 11.5, 13.6, 5, 5),
        Format(u"10 визиток 90 x 50 мм - Letter", 215.9, 279.4, 0, 10.7, 15.45, 10.7, 15.45, 5, 2),
        Format(u"10 визиток 85 x 55 мм - Letter", 215.9, 279.4, 0, 2.2, 20.45, 2.2, 20.45, 5, 0),
        Format(u"10 визиток 3.5 x 2 дюйма - Letter", 8.5, 11, 1, 0.25, 0.625, 0.25, 0.625, 0.25, 0.125),
    };
    const QString error = vellumo::WritePaperFormats(args.at(1), list);
    if (!error.isEmpty()) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    return 0;
}
