// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vellumo {

class AppSettings;

// One kind of sheet the cards are printed on. Every length is in the format's unit (Measure); Height and
// Width are those of the portrait sheet and never change with the orientation.
struct TPaperSheet
{
    QString Name;
    double Height = 297;
    double Width = 210;
    // 0 millimetres, 1 inches.
    int Measure = 0;
    bool PortOrient = true;
    bool LandOrient = false;
    double TopMg = 3;
    double LeftMg = 3;
    double BottomMg = 3;
    double RightMg = 3;
    // Gap between two rows of cards.
    double SpaceV = 5;
    // Gap between two columns of cards.
    double SpaceH = 5;
    // A card-stock sheet's cell (the pre-cut card), in the format's unit, as the portrait sheet holds it;
    // 0 for a plain sheet, which takes cards of any size.
    double CellWidth = 0;
    double CellHeight = 0;

    bool isCardStock() const { return CellWidth > 0 && CellHeight > 0; }

    bool isInches() const { return Measure == 1; }
    // The sheet's size in millimetres as laid out (landscape exchanges width and height).
    double laidOutWidthMm() const;
    double laidOutHeightMm() const;
    // Millimetres per unit of this format.
    double mmPerUnit() const { return isInches() ? 25.4 : 1.0; }
    bool operator==(const TPaperSheet &other) const = default;
};

using TPaperList = std::vector<TPaperSheet>;

// Why the format editor refuses to save a format.
enum class TPaperCheck
{
    pcOk,
    // Width + height above 850 mm (34 in).
    pcTooLarge,
    // Top + bottom margin reach the height, or left + right margin the width.
    pcMarginsTooLarge,
};

// How far a card of widthMm × heightMm is from the cell of a card-stock sheet, in mm (the larger of the two
// differences, the card taken as it is or turned); 0 for a plain sheet.
double CardStockMismatchMm(const TPaperSheet &sheet, double widthMm, double heightMm);
// A card more than this far from the stock's cell does not fit the pre-cut cards.
inline constexpr double kCardStockToleranceMm = 0.5;

// The save check of one format, on its stored (portrait) height and width.
TPaperCheck CheckPaperSheet(const TPaperSheet &sheet);
// The first format of the list that fails the check, or -1 when all pass.
int FirstFailingPaperSheet(const TPaperList &list, TPaperCheck *why = nullptr);

// A new format as the editor's "add" makes it: A4 portrait in mm, margins 3 and gaps 5.
TPaperSheet NewPaperSheet(const QString &name);

// The format picker's room test for a margin or gap entry: refused when top + bottom margin + horizontal
// gap reach the stored height, or left + right margin + vertical gap the stored width.
bool PaperFieldsLeaveRoom(const TPaperSheet &sheet);

struct TPaperListResult
{
    bool ok = false;
    QString error;
    TPaperList list;
    // Something the user should hear about although the list is usable (the user's own list did not
    // read and the installed one stands in); said once for each broken version of the file.
    QString warning;
};

// Most formats a paper file may hold and longest name kept; more are not read.
inline constexpr int kMaxPaperFormats = 1000;
inline constexpr int kMaxPaperNameLength = 200;
// Largest paper file read at all.
inline constexpr qint64 kMaxPaperFileBytes = 8 * 1024 * 1024;
// Largest side kept from a file, in the format's unit: the editor takes no sheet whose width and height
// together pass 850 mm (34 in), so no side of a sheet can be longer. Larger numbers (a sheet metres wide
// would have the print window lay out and draw millions of cells) are cut down to these.
inline constexpr double kMaxPaperSideMm = 850;
inline constexpr double kMaxPaperSideInches = 34;
// Largest margin or gap kept from a file or the settings, as in the editor's fields.
inline constexpr double kMaxPaperSpacing = 100;

// Reads a paper formats file ("PFSave.data"). A file that is missing, too large or not a container gives
// ok = false with a message; a format with absent values takes the defaults "error", 0, 0, mm, portrait and
// landscape both set, margins and gaps 0. Numbers that are not finite or negative read as 0; sides above
// kMaxPaperSideMm (kMaxPaperSideInches) and margins or gaps above kMaxPaperSpacing read as those.
TPaperListResult ReadPaperFormats(const QString &fileName);
// Writes the list as a paper formats file, replacing the earlier file only when complete. Empty on success,
// else the reason.
QString WritePaperFormats(const QString &fileName, const TPaperList &list);

// "PFSave.data" in the user data folder (the program's when empty), and the installed copy under the
// program folder's "Data".
QString UserPaperFormatsPath(const QString &userDataFolder = {});
QString InstalledPaperFormatsPath();

// The cut-mark styles of a sheet.
enum class TCutMarks
{
    None,
    Lines,
    Marks,
    Crosses,
};

// The print settings kept for the format in use.
struct TPrintSettings
{
    int PaperN = 1;
    int PaperMeasure = 0;
    bool PaperPort = true;
    bool PaperLand = false;
    double PaperTop = 3;
    double PaperLeft = 3;
    double PaperBottom = 3;
    double PaperRight = 3;
    double PaperMezH = 5;
    double PaperMezV = 5;
    TCutMarks marks = TCutMarks::Marks;
};

// Reads the values; each missing one takes its default.
TPrintSettings ReadPrintSettings(const AppSettings &settings);
// Writes every value (floats narrowed to single precision, as they are kept).
void WritePrintSettings(AppSettings &settings, const TPrintSettings &values);

// The paper list the print window starts with: the user's file, first copied from the installed one when
// missing (then the print settings are reset to their defaults). The format at "PaperN" takes its unit,
// orientation, margins and gaps from the settings. *selected receives the index to select (clamped to the
// list). ok = false, with nothing changed, when neither file can be read.
TPaperListResult LoadUserPaperList(AppSettings &settings, int *selected, bool *firstUse = nullptr,
                                   const QString &userDataFolder = {});

} // namespace vellumo
