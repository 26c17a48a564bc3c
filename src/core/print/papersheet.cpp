// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/papersheet.h"

#include "base/appsettings.h"
#include "base/filestamp.h"
#include "base/programfolders.h"
#include "i18n/captions.h"
#include "persist/projectfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace vellumo {

double TPaperSheet::laidOutWidthMm() const
{
    return (PortOrient ? Width : Height) * mmPerUnit();
}

double TPaperSheet::laidOutHeightMm() const
{
    return (PortOrient ? Height : Width) * mmPerUnit();
}

// The size test comes first, so a sheet that fails both tests reports pcTooLarge.
TPaperCheck CheckPaperSheet(const TPaperSheet &sheet)
{
    // The limit is in the format's own unit, like the sides it is compared with. A4 gives 210 +
    // 297 = 507 and passes; a sum of exactly 850 passes too.
    const double limit = sheet.Measure == 0 ? 850.0 : 34.0;
    if (sheet.Width + sheet.Height > limit)
        return TPaperCheck::pcTooLarge;
    // Margins that add up to exactly the side are refused as well, since they leave no printable
    // strip: on a height of 297, 150 + 147 fails and 150 + 146 passes.
    if (sheet.TopMg + sheet.BottomMg >= sheet.Height || sheet.LeftMg + sheet.RightMg >= sheet.Width)
        return TPaperCheck::pcMarginsTooLarge;
    return TPaperCheck::pcOk;
}

// Stops at the first failure, so why belongs to the format at the returned index. why may be null,
// and it is set to pcOk when every format passes or the list is empty.
int FirstFailingPaperSheet(const TPaperList &list, TPaperCheck *why)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TPaperCheck check = CheckPaperSheet(list[i]);
        if (check != TPaperCheck::pcOk) {
            if (why)
                *why = check;
            return int(i);
        }
    }
    if (why)
        *why = TPaperCheck::pcOk;
    return -1;
}

// The A4 size, margins and gaps are the member defaults of TPaperSheet, so changing those changes
// what this makes.
TPaperSheet NewPaperSheet(const QString &name)
{
    TPaperSheet sheet;
    sheet.Name = name;
    return sheet;
}

// Stricter than CheckPaperSheet, because one gap counts along with the margins. With the default
// values the height test is 3 + 3 + 5 = 11 < 297; a sum equal to the side is refused.
bool PaperFieldsLeaveRoom(const TPaperSheet &sheet)
{
    return sheet.TopMg + sheet.BottomMg + sheet.SpaceH < sheet.Height
        && sheet.LeftMg + sheet.RightMg + sheet.SpaceV < sheet.Width;
}

namespace {

// Finiteness is tested first, so infinity becomes 0 and not most, and NaN never reaches std::min.
// With most = 850, a value of 1200 gives 850 and -5 gives 0.
double SaneLength(double value, double most)
{
    return std::isfinite(value) && value > 0 ? std::min(value, most) : 0.0;
}

// The cap is the same number in millimetres and inches, unlike the caps for the sides.
double SaneSpacing(double value)
{
    return SaneLength(value, kMaxPaperSpacing);
}

// Reader and writer both build element names here, counting from 0 (PF0, PF1, ...); changing the
// form makes existing files unreadable.
QString FormatTag(int index)
{
    return QStringLiteral("PF") + QString::number(index);
}

} // namespace

double CardStockMismatchMm(const TPaperSheet &sheet, double widthMm, double heightMm)
{
    if (!sheet.isCardStock())
        return 0;
    const double w = sheet.CellWidth * sheet.mmPerUnit();
    const double h = sheet.CellHeight * sheet.mmPerUnit();
    const double asIs = std::max(std::abs(widthMm - w), std::abs(heightMm - h));
    const double turned = std::max(std::abs(widthMm - h), std::abs(heightMm - w));
    return std::min(asIs, turned);
}

TPaperListResult ReadPaperFormats(const QString &fileName)
{
    TPaperListResult result;
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        result.error = TFileError::Read(fileName, Tr(TCaption::FILE_ERR_NOT_FILE)).message();
        return result;
    }
    // Tested before the file is opened, so an oversized one is never parsed. A file of exactly the
    // limit is still read.
    if (info.size() > kMaxPaperFileBytes) {
        result.error =
            TFileError::Read(fileName, Tr(TCaption::FILE_ERR_TOO_BIG).arg(kMaxPaperFileBytes / (1024 * 1024)))
                .message();
        return result;
    }
    try {
        TProjectFile file;
        file.SetFileName(fileName);
        file.OpenFile(true);
        const TElementDocXML *root = file.GetRoot();
        if (!root || root->Name != u"PaperFormat") {
            file.CloseFile();
            result.error = TFileError::Read(fileName, Tr(TCaption::FILE_ERR_WRONG_KIND)
                                                          .arg(root ? root->Name : QString(), u"PaperFormat"))
                               .message();
            return result;
        }
        // The count comes from the file and is not trusted: a negative one reads as 0, and 5000
        // reads only the first 1000 formats. A missing count gives an empty list with ok = true,
        // which callers have to handle.
        const qint64 count = std::clamp<qint64>(file.ReadInteger(root, QStringLiteral("PFCount"), 0), 0,
                                                kMaxPaperFormats);
        for (int i = 0; i < count; ++i) {
            const TElementDocXML *e = file.GetElementXML(FormatTag(i), root);
            TPaperSheet s;
            s.Name = file.ReadString(e, QStringLiteral("Name"), QStringLiteral("error")).left(kMaxPaperNameLength);
            // The unit has to be known before the sides, because it picks their cap: a width of
            // 100 stays 100 in millimetres but becomes 34 in inches. Any value but 1 counts as
            // millimetres.
            s.Measure = file.ReadInteger(e, QStringLiteral("Measure"), 0) == 1 ? 1 : 0;
            const double side = s.isInches() ? kMaxPaperSideInches : kMaxPaperSideMm;
            s.Height = SaneLength(file.ReadDouble(e, QStringLiteral("Height"), 0), side);
            s.Width = SaneLength(file.ReadDouble(e, QStringLiteral("Width"), 0), side);
            s.PortOrient = file.ReadBoolean(e, QStringLiteral("PortOrient"), true);
            s.LandOrient = file.ReadBoolean(e, QStringLiteral("LandOrient"), true);
            s.TopMg = SaneSpacing(file.ReadDouble(e, QStringLiteral("TopMg"), 0));
            s.LeftMg = SaneSpacing(file.ReadDouble(e, QStringLiteral("LeftMg"), 0));
            s.BottomMg = SaneSpacing(file.ReadDouble(e, QStringLiteral("BottomMg"), 0));
            s.RightMg = SaneSpacing(file.ReadDouble(e, QStringLiteral("RightMg"), 0));
            s.SpaceV = SaneSpacing(file.ReadDouble(e, QStringLiteral("SpaceV"), 0));
            s.SpaceH = SaneSpacing(file.ReadDouble(e, QStringLiteral("SpaceH"), 0));
            // Older lists have no cells: every format is a plain sheet.
            s.CellWidth = SaneLength(file.ReadDouble(e, QStringLiteral("CellWidth"), 0), side);
            s.CellHeight = SaneLength(file.ReadDouble(e, QStringLiteral("CellHeight"), 0), side);
            result.list.push_back(s);
        }
        file.CloseFile();
    } catch (const TFileError &e) {
        result.error = e.message();
        // Formats read before the error are dropped, so a failed read never hands back part of a
        // list.
        result.list.clear();
        return result;
    }
    result.ok = true;
    return result;
}

QString WritePaperFormats(const QString &fileName, const TPaperList &list)
{
    try {
        TProjectFile file;
        // The C locale has a point as its decimal sign, whatever language the user runs.
        file.SetLocale(QLocale::c());
        file.SetFileName(fileName);
        file.OpenFile(false);
        TElementDocXML *root = file.AddElementXML(QStringLiteral("PaperFormat"));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const TPaperSheet &s = list[i];
            TElementDocXML *e = file.AddElementXML(FormatTag(int(i)), root);
            file.WriteString(e, QStringLiteral("Name"), s.Name);
            file.WriteDouble(e, QStringLiteral("Height"), s.Height);
            file.WriteDouble(e, QStringLiteral("Width"), s.Width);
            file.WriteInteger(e, QStringLiteral("Measure"), s.Measure);
            file.WriteBoolean(e, QStringLiteral("PortOrient"), s.PortOrient);
            file.WriteBoolean(e, QStringLiteral("LandOrient"), s.LandOrient);
            file.WriteDouble(e, QStringLiteral("TopMg"), s.TopMg);
            file.WriteDouble(e, QStringLiteral("LeftMg"), s.LeftMg);
            file.WriteDouble(e, QStringLiteral("BottomMg"), s.BottomMg);
            file.WriteDouble(e, QStringLiteral("RightMg"), s.RightMg);
            file.WriteDouble(e, QStringLiteral("SpaceV"), s.SpaceV);
            file.WriteDouble(e, QStringLiteral("SpaceH"), s.SpaceH);
            // A plain sheet gets no cell entries; the reader's default of 0 brings it back as
            // plain.
            if (s.isCardStock()) {
                file.WriteDouble(e, QStringLiteral("CellWidth"), s.CellWidth);
                file.WriteDouble(e, QStringLiteral("CellHeight"), s.CellHeight);
            }
        }
        // ReadPaperFormats goes by this number, not by the elements present, so it must match the
        // tags written above.
        file.WriteInteger(root, QStringLiteral("PFCount"), qint64(list.size()));
        file.FlushXML();
        file.CloseFile();
    } catch (const TFileError &e) {
        return e.message();
    }
    return {};
}

// The folder may come with or without its final slash.
QString UserPaperFormatsPath(const QString &userDataFolder)
{
    QString folder = userDataFolder.isEmpty() ? ProgramFolders::userDataFolder() : userDataFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("PFSave.data");
}

// No separator is added, so programFolder() has to end in one.
QString InstalledPaperFormatsPath()
{
    return ProgramFolders::programFolder() + QStringLiteral("Data/PFSave.data");
}

namespace {

// Rounds to the nearest float and widens again, so 0.1 becomes about 0.1000000015.
double Single(double value)
{
    return double(float(value));
}

} // namespace

TPrintSettings ReadPrintSettings(const AppSettings &settings)
{
    TPrintSettings v;
    v.PaperN = settings.readInteger(QStringLiteral("PaperN"), 0);
    v.PaperMeasure = settings.readInteger(QStringLiteral("PaperMeasure"), 0);
    v.PaperPort = settings.readBool(QStringLiteral("PaperPort"), true);
    v.PaperLand = settings.readBool(QStringLiteral("PaperLand"), false);
    v.PaperTop = settings.readFloat(QStringLiteral("PaperTop"), 3);
    v.PaperLeft = settings.readFloat(QStringLiteral("PaperLeft"), 3);
    v.PaperBottom = settings.readFloat(QStringLiteral("PaperBottom"), 3);
    v.PaperRight = settings.readFloat(QStringLiteral("PaperRight"), 3);
    v.PaperMezH = settings.readFloat(QStringLiteral("PaperMezH"), 5);
    v.PaperMezV = settings.readFloat(QStringLiteral("PaperMezV"), 5);
    // The style is kept as separate flags, and the first one set wins in this order. With none of
    // the three set, Marks is taken.
    if (settings.readBool(QStringLiteral("PaperNoPMark"), false))
        v.marks = TCutMarks::None;
    else if (settings.readBool(QStringLiteral("PaperStLine"), false))
        v.marks = TCutMarks::Lines;
    else if (settings.readBool(QStringLiteral("PaperKres"), false))
        v.marks = TCutMarks::Crosses;
    else
        v.marks = TCutMarks::Marks;
    return v;
}

void WritePrintSettings(AppSettings &settings, const TPrintSettings &v)
{
    settings.writeInteger(QStringLiteral("PaperN"), v.PaperN);
    settings.writeInteger(QStringLiteral("PaperMeasure"), v.PaperMeasure);
    settings.writeBool(QStringLiteral("PaperPort"), v.PaperPort);
    settings.writeBool(QStringLiteral("PaperLand"), v.PaperLand);
    settings.writeFloat(QStringLiteral("PaperTop"), Single(v.PaperTop));
    settings.writeFloat(QStringLiteral("PaperLeft"), Single(v.PaperLeft));
    settings.writeFloat(QStringLiteral("PaperBottom"), Single(v.PaperBottom));
    settings.writeFloat(QStringLiteral("PaperRight"), Single(v.PaperRight));
    settings.writeFloat(QStringLiteral("PaperMezH"), Single(v.PaperMezH));
    settings.writeFloat(QStringLiteral("PaperMezV"), Single(v.PaperMezV));
    // All four flags are written each time, exactly one of them true, so the flag of an earlier
    // style cannot linger and win in ReadPrintSettings.
    settings.writeBool(QStringLiteral("PaperNoPMark"), v.marks == TCutMarks::None);
    settings.writeBool(QStringLiteral("PaperStLine"), v.marks == TCutMarks::Lines);
    settings.writeBool(QStringLiteral("PaperStandartMark"), v.marks == TCutMarks::Marks);
    settings.writeBool(QStringLiteral("PaperKres"), v.marks == TCutMarks::Crosses);
}

TPaperListResult LoadUserPaperList(AppSettings &settings, int *selected, bool *firstUse,
                                   const QString &userDataFolder)
{
    const QString userPath = UserPaperFormatsPath(userDataFolder);
    bool copied = false;
    if (!QFileInfo::exists(userPath)) {
        // The user's copy starts as the installed list, written whole so a failed copy leaves nothing.
        const TPaperListResult installed = ReadPaperFormats(InstalledPaperFormatsPath());
        // Leaves before any folder, file or setting is touched, and before selected or firstUse is
        // set.
        if (!installed.ok)
            return installed;
        // QSaveFile does not create missing folders. If the copy does not land, the read of
        // userPath below fails and the installed list stands in.
        QDir().mkpath(QFileInfo(userPath).absolutePath());
        QFile source(InstalledPaperFormatsPath());
        QSaveFile target(userPath);
        if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)) {
            target.write(source.read(kMaxPaperFileBytes));
            target.commit();
        }
        // The defaults hold PaperN = 1, so the second format is selected after a first copy, or
        // the only one when the list has just one.
        WritePrintSettings(settings, TPrintSettings{});
        copied = true;
    }
    if (firstUse)
        *firstUse = copied;
    TPaperListResult result = ReadPaperFormats(userPath);
    // An empty list counts as broken too, since the clamp below needs at least one format.
    if (!result.ok || result.list.empty()) {
        // A broken user file is left as it is for the user to look at; the installed list stands in.
        const QString why = result.error.isEmpty()
                                ? TFileError::Read(userPath, Tr(TCaption::FILE_ERR_DOCUMENT)).message()
                                : result.error;
        // The reason was taken above because assigning installed to result replaces the user
        // file's error.
        const TPaperListResult installed = ReadPaperFormats(InstalledPaperFormatsPath());
        if (installed.ok && !installed.list.empty())
            result = installed;
        // Reached with the user's own result when the installed list is unusable too. An empty
        // list that read well still has ok = true, so it is cleared here.
        if (!result.ok || result.list.empty()) {
            result.ok = false;
            return result;
        }
        // Said once for each broken version of the file, not every time the print window opens.
        const TFileStamp stamp = TFileStamp::Of(userPath);
        // A change in any of the three numbers makes a new key, so an edited file that is still
        // broken is reported again.
        const QString seen = QStringLiteral("%1:%2:%3")
                                 .arg(stamp.Inode)
                                 .arg(stamp.Size)
                                 .arg(stamp.Modified);
        if (settings.readString(QStringLiteral("PaperListBroken"), QString()) != seen) {
            settings.writeString(QStringLiteral("PaperListBroken"), seen);
            result.warning = Tr(TCaption::MSG_PAPER_USER_BROKEN).arg(why);
        }
    }
    const TPrintSettings v = ReadPrintSettings(settings);
    // PaperN may be left over from a longer list: 7 with five formats gives 4, and a negative
    // number gives 0.
    const int index = std::clamp(v.PaperN, 0, int(result.list.size()) - 1);
    // A reference, so the settings change the list entry itself. Its name, sides and cell stay as
    // the file has them, and the other formats are untouched.
    TPaperSheet &s = result.list[std::size_t(index)];
    s.Measure = v.PaperMeasure == 1 ? 1 : 0;
    s.PortOrient = v.PaperPort;
    s.LandOrient = v.PaperLand;
    // Exactly one orientation must be left for printing; both set or both clear falls back to
    // portrait.
    if (s.PortOrient == s.LandOrient) {
        s.PortOrient = true;
        s.LandOrient = false;
    }
    // Settings get the same treatment as file values: a stored 250 becomes 100, a negative margin
    // 0.
    s.TopMg = SaneSpacing(v.PaperTop);
    s.LeftMg = SaneSpacing(v.PaperLeft);
    s.BottomMg = SaneSpacing(v.PaperBottom);
    s.RightMg = SaneSpacing(v.PaperRight);
    s.SpaceH = SaneSpacing(v.PaperMezH);
    s.SpaceV = SaneSpacing(v.PaperMezV);
    if (selected)
        *selected = index;
    return result;
}

} // namespace vellumo
