// SPDX-License-Identifier: GPL-3.0-or-later
// The paper formats file "PFSave.data" in the user data folder, which people copy between machines and
// which the format editor rewrites: read as the print window reads it (with the settings of the selected
// format), checked as the editor checks it, written back and read again, and every format laid out with a
// 90 x 50 mm card.
#include "base/appsettings.h"
#include "fuzzharness.h"
#include "print/papersheet.h"
#include "print/printlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace vellumo;

namespace {

// Lengths come back as written, up to the text form of a double.
bool SameLength(double a, double b)
{
    return a == b || std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
}

bool SameSheet(const TPaperSheet &a, const TPaperSheet &b)
{
    return a.Name == b.Name && a.Measure == b.Measure && a.PortOrient == b.PortOrient &&
           a.LandOrient == b.LandOrient && SameLength(a.Height, b.Height) && SameLength(a.Width, b.Width) &&
           SameLength(a.TopMg, b.TopMg) && SameLength(a.LeftMg, b.LeftMg) && SameLength(a.BottomMg, b.BottomMg) &&
           SameLength(a.RightMg, b.RightMg) && SameLength(a.SpaceV, b.SpaceV) && SameLength(a.SpaceH, b.SpaceH);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Every input is written and rewritten several times, each write synced to disk; in memory those
    // syncs cost nothing, so the target runs many times faster.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    fuzz::StartHarness(argc, argv, false);
    QDir(fuzz::harness().dir->path()).mkpath(QStringLiteral("user"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = fuzz::harness().dir->path() + QStringLiteral("/user");
    if (fuzz::WriteInput(QStringLiteral("user/PFSave.data"), data, size).isEmpty())
        return 0;

    // The print window's reading: the user's file, then the selected format's settings over it.
    AppSettings settings(fuzz::harness().dir->filePath(QStringLiteral("settings.ini")));
    TPrintSettings values;
    values.PaperN = int(size % 5);
    WritePrintSettings(settings, values);
    int selected = -1;
    const TPaperListResult loaded = LoadUserPaperList(settings, &selected, nullptr, folder);
    if (loaded.ok && (selected < 0 || selected >= int(loaded.list.size())))
        std::abort();

    const TPaperListResult read = ReadPaperFormats(folder + QStringLiteral("/PFSave.data"));
    if (!read.ok)
        return 0;
    if (read.list.size() > std::size_t(kMaxPaperFormats))
        std::abort();
    for (const TPaperSheet &sheet : read.list) {
        const double side = sheet.isInches() ? kMaxPaperSideInches : kMaxPaperSideMm;
        for (double length : {sheet.Width, sheet.Height}) {
            if (!(length >= 0 && length <= side))
                std::abort();
        }
        for (double spacing : {sheet.TopMg, sheet.LeftMg, sheet.BottomMg, sheet.RightMg, sheet.SpaceH, sheet.SpaceV}) {
            if (!(spacing >= 0 && spacing <= kMaxPaperSpacing))
                std::abort();
        }
    }
    TPaperCheck why = TPaperCheck::pcOk;
    const int failing = FirstFailingPaperSheet(read.list, &why);
    if ((failing < 0) != (why == TPaperCheck::pcOk))
        std::abort();

    // What the editor saves must read back as it was, or the user's formats are lost on the next start.
    const QString copy = fuzz::harness().dir->filePath(QStringLiteral("copy.data"));
    if (WritePaperFormats(copy, read.list).isEmpty()) {
        const TPaperListResult again = ReadPaperFormats(copy);
        if (!again.ok || again.list.size() != read.list.size())
            std::abort();
        for (std::size_t i = 0; i < read.list.size(); ++i) {
            if (!SameSheet(read.list[i], again.list[i]))
                std::abort();
        }
    }
    QFile::remove(copy);

    // Every format laid out with one 90 x 50 mm card at 300 dpi, as the print window does before it draws.
    const std::size_t laidOut = std::min<std::size_t>(read.list.size(), 8);
    for (std::size_t i = 0; i < laidOut; ++i) {
        TPrintLayout layout;
        layout.PaperSheetMain = read.list[i];
        layout.printDpi = 300;
        TPrintCardInfo card;
        card.CardWMax = 2126;
        card.CardHMax = 1181;
        layout.PrintCardArr.push_back(card);
        layout.UpdateSheetMetrics();
        const int capacity = layout.Capacity();
        if (capacity < 0 || layout.TotalCount() > capacity)
            std::abort();
        const QSize sheet = layout.SheetSize();
        if (sheet.width() < 0 || sheet.height() < 0)
            std::abort();
        for (TSheetSide side : {TSheetSide::Front, TSheetSide::Reverse}) {
            const QList<TCellPlacement> cells = layout.Placements(side);
            if (cells.size() != layout.TotalCount())
                std::abort();
        }
    }
    return 0;
}
