// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/vldatabase.h"

#include "i18n/captions.h"
#include "persist/projectfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace vellumo {

namespace {

// Element names of the values, in the order of the fields.
const std::array<QString, kContactFieldCount> kValueTags = {
    QStringLiteral("Company"), QStringLiteral("Slogan"), QStringLiteral("Desc"),
    QStringLiteral("Adres"),   QStringLiteral("Site"),   QStringLiteral("Person"),
    QStringLiteral("Job"),     QStringLiteral("Phone1"), QStringLiteral("Phone2"),
    QStringLiteral("Email"),   QStringLiteral("Info2")};

// Names and words of the saved document: a root holding "Item0", "Item1" and so on, then
// "ItemCount". They are also what loading looks for, so a changed word is no longer found in
// existing files.
const QString kRoot = QStringLiteral("DataBase");
const QString kItem = QStringLiteral("Item");
const QString kItemCount = QStringLiteral("ItemCount");
const QString kIDx = QStringLiteral("IDx");
const QString kIsLogo = QStringLiteral("IsLogo");
const QString kFile = QStringLiteral("File");
const QString kCat = QStringLiteral("Cat");
const QString kNo = QStringLiteral("No");
const QString kCustom = QStringLiteral("Custom");
const QString kMain = QStringLiteral("Main");

// Whether the document reader keeps a text (it drops character data of blanks and control characters).
bool keptText(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() > u' ')
            return true;
    }
    return false;
}

// Tokens of an element holding a text: its two tags and the text when it is kept.
qint64 valueTokens(const QString &s)
{
    return keptText(s) ? 3 : 2;
}

// Reads the logo of an item or an old record into the record.
void readLogo(const TProjectFile &file, const TElementDocXML *item, TBDRecord &record)
{
    // An absent or unknown kind leaves the record's logo fields as they were. "Cat" serves twice,
    // as the kind and as the name of the element holding the file.
    const QString kind = file.ReadString(item, kIsLogo, kNo);
    if (kind == kCustom) {
        record.IsLogo = 1;
        record.ImageFile = file.ReadString(item, kFile, QString());
    } else if (kind == kCat) {
        record.IsLogo = 2;
        record.ImageFile = file.ReadString(item, kCat, QString());
    }
}

// Mirrors readLogo, and RecordTokens counts what is written here, so the three change together.
// Without kind 1 or 2 the ImageFile is not written.
void writeLogo(TProjectFile &file, TElementDocXML *item, const TBDRecord &record)
{
    if (record.IsLogo == 1) {
        file.WriteString(item, kIsLogo, kCustom);
        file.WriteString(item, kFile, record.ImageFile);
    } else if (record.IsLogo == 2) {
        file.WriteString(item, kIsLogo, kCat);
        file.WriteString(item, kCat, record.ImageFile);
    } else {
        file.WriteString(item, kIsLogo, kNo);
    }
}

// The old record files of a folder, in name order.
QStringList oldFiles(const QString &folder)
{
    QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*.bcdb")}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    return paths;
}

// The "Main" element of an old record file, read into `file`; nullptr when the file does not read.
const TElementDocXML *openOld(TProjectFile &file, const QString &path)
{
    // ConvertDB passes the same `file` again and again, so values must be copied out of the
    // element before the next call.
    try {
        file.SetFileName(path);
        file.OpenFile(true);
        file.CloseFile();
    } catch (const TFileError &) {
        return nullptr;
    }
    return file.GetElementXML(kMain);
}

} // namespace

TVLDataBase::TVLDataBase(const QString &userDataFolder)
    : FUserDataFolder(userDataFolder), FFileName(DefaultFileName(userDataFolder))
{
    Recount();
}

TVLDataBase::~TVLDataBase() = default;

QString TVLDataBase::DefaultFileName(const QString &userDataFolder)
{
    return userDataFolder + QStringLiteral("Data/Base/All.bcdb");
}

// Drops the records in memory, unsaved changes included, and lifts the write block left by an
// unreadable file. The new file is read later, on demand.
void TVLDataBase::SetFileName(const QString &fileName)
{
    FFileName = fileName;
    FDBRecords.clear();
    RecListData.clear();
    FDBIsLoad = false;
    FDBChanged = false;
    FUnreadable = false;
    Recount();
}

qint64 TVLDataBase::MaxTokens()
{
    return TSimploXML::kTagCapacity;
}

// Must match what WriteItems writes. Eleven empty values without a logo give 8 + 11 × 2 = 30;
// eleven filled ones with a logo file give 8 + 33 + 3 = 44.
qint64 TVLDataBase::RecordTokens(const TBDRecord &record)
{
    // "Item<n>" open and close, "IDx" with its number, the values, "IsLogo" with its word.
    qint64 n = 2 + 3 + 3;
    for (const QString &v : record.Values)
        n += valueTokens(v);
    if (record.IsLogo == 1 || record.IsLogo == 2)
        n += valueTokens(record.ImageFile);
    return n;
}

qint64 TVLDataBase::RecordChars(const TBDRecord &record)
{
    // Tags of an item take fewer than 200 characters; "<" and ">" in values become four characters.
    qint64 n = 200 + record.ImageFile.size() * 4;
    for (const QString &v : record.Values)
        n += v.size() * 4;
    return n;
}

// Needed after changes to the whole list; UpdateItem and AddNewRec adjust the totals by one record
// instead. An empty list gives 5 tokens and 100 characters.
void TVLDataBase::Recount()
{
    // The root's two tags and "ItemCount" with its number.
    FTokens = 2 + 3;
    FChars = 100;
    for (const TBDRecord &r : FDBRecords) {
        FTokens += RecordTokens(r);
        FChars += RecordChars(r);
    }
}

// AddNewRec asks this before it appends. UpdateItem does not, so an edit can push the totals past
// a limit, and SaveDB compares them again.
bool TVLDataBase::CanHold(const TBDRecord &item) const
{
    return FTokens + RecordTokens(item) <= MaxTokens() && FChars + RecordChars(item) <= kMaxChars;
}

bool TVLDataBase::LoadNewDB()
{
    FLastError.clear();
    RecListData.clear();
    // The conversion writes FFileName, so its records come in through the normal read below.
    if (!QFileInfo::exists(FFileName))
        ConvertDB();
    FDBRecords.clear();
    FDBChanged = false;
    FUnreadable = false;
    Recount();
    if (!QFileInfo::exists(FFileName)) {
        // Nothing to read: an empty database that the first save creates.
        FDBIsLoad = true;
        return true;
    }
    TProjectFile file;
    file.SetFileName(FFileName);
    try {
        file.OpenFile(true);
        file.CloseFile();
    } catch (const TFileError &e) {
        FUnreadable = true;
        FDBIsLoad = false;
        FLastError = Tr(TCaption::MSG_DB_NOT_READ).arg(FFileName, e.message());
        return false;
    }
    const TElementDocXML *root = file.GetRoot();
    if (!root) {
        // The document did not parse (or is larger than the reader takes): never write over it.
        FUnreadable = true;
        FDBIsLoad = false;
        FLastError = Tr(TCaption::MSG_DB_NOT_READ).arg(FFileName, kInvalidFileHeader.toString());
        return false;
    }
    // The count comes from the file: it never goes beyond the elements that are really there.
    const qint64 stored = file.ReadInteger(root, kItemCount, 0);
    // A stored -3 becomes 0, and 1000000 over 13 elements becomes 13, so a bad count cannot drive
    // the reserve or the loop.
    const qint64 count = std::clamp<qint64>(stored, 0, qint64(root->Elements().size()));
    // Looking items up by name makes their order in the file irrelevant and avoids searching the
    // elements for each one. The first of two equal names wins.
    QHash<QString, const TElementDocXML *> items;
    items.reserve(root->Elements().size());
    for (const auto &e : root->Elements()) {
        if (!items.contains(e->Name))
            items.insert(e->Name, e.get());
    }
    FDBRecords.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const TElementDocXML *item = items.value(kItem + QString::number(i));
        TBDRecord record;
        // A record's number is its position, whatever the file says: edits find records by it.
        record.IDx = int(FDBRecords.size());
        // A missing item still yields an empty record, so the later ones keep their places:
        // without "Item1", record 1 is blank and "Item2" stays record 2.
        if (item) {
            for (int f = 0; f < kContactFieldCount; ++f)
                record.Values[f] = file.ReadString(item, kValueTags[f], QString());
            readLogo(file, item, record);
        }
        FDBRecords.append(std::move(record));
    }
    Recount();
    FDBIsLoad = true;
    return true;
}

TBDRecord TVLDataBase::LoadNewDBItem(int id) const
{
    for (const TBDRecord &r : FDBRecords) {
        if (r.IDx == id)
            return r;
    }
    return {};
}

// The returned list is a member that the next call, LoadNewDB or SetFileName rewrites, so copy it
// to keep it. It holds record numbers, not records.
const QList<int> &TVLDataBase::ReloadMem(const QString &searchText)
{
    if (!FDBIsLoad)
        LoadNewDB();
    RecListData.clear();
    const bool all = searchText.trimmed().isEmpty();
    const QString needle = searchText.toUpper();
    for (const TBDRecord &r : FDBRecords) {
        if (all || r.Person().toUpper().contains(needle) || r.Company().toUpper().contains(needle))
            RecListData.append(r.IDx);
    }
    return RecListData;
}

QString TVLDataBase::ListEntry(const TBDRecord &record)
{
    if (record.Person().isEmpty())
        return record.Company();
    return record.Company() + QStringLiteral(" | ") + record.Person();
}

bool TVLDataBase::DeleteItem(int id, const std::function<bool()> &confirm)
{
    if (id < 0)
        return false;
    FDBChanged = true;
    // The order matters: `confirm` is asked only for an existing record, and without a `confirm`
    // the deletion goes ahead.
    if (id >= FDBRecords.size() || (confirm && !confirm()))
        return false;
    FDBRecords.removeAt(id);
    Renumber(id);
    Recount();
    return true;
}

// Restores the rule that IDx equals the position. Deleting record 2 of 0 to 4 turns 3 and 4 into 2
// and 3, so numbers held elsewhere for later records are then out of date.
void TVLDataBase::Renumber(int from)
{
    for (int i = from; i < FDBRecords.size(); ++i)
        FDBRecords[i].IDx = i;
}

void TVLDataBase::CopyItem(const TBDRecord &from, TBDRecord &to, bool copyIDx)
{
    to.Values = from.Values;
    to.IsLogo = from.IsLogo;
    to.ImageFile = from.ImageFile;
    if (copyIDx)
        to.IDx = from.IDx;
}

void TVLDataBase::UpdateItem(int idx, const TBDRecord &itemData)
{
    if (!FDBIsLoad)
        return;
    FDBChanged = true;
    if (idx < 0 || idx >= FDBRecords.size())
        return;
    TBDRecord &r = FDBRecords[idx];
    // The old record's share has to come off before CopyItem overwrites it.
    FTokens -= RecordTokens(r);
    FChars -= RecordChars(r);
    CopyItem(itemData, r, false);
    FTokens += RecordTokens(r);
    FChars += RecordChars(r);
}

bool TVLDataBase::AddNewRec(const TBDRecord &newItem)
{
    // Loads first, since a later load would clear a record added before it. After a failed load it
    // does not try again.
    if (!FDBIsLoad && !FUnreadable)
        LoadNewDB();
    if (newItem.IsBlank())
        return false;
    if (!CanHold(newItem)) {
        FLastError = Tr(TCaption::MSG_DB_FULL);
        return false;
    }
    TBDRecord r;
    CopyItem(newItem, r, false);
    r.IDx = int(FDBRecords.size());
    FTokens += RecordTokens(r);
    FChars += RecordChars(r);
    FDBRecords.append(std::move(r));
    FDBChanged = true;
    return true;
}

// LoadNewDB finds everything by these names. Each value is written even when empty, as
// RecordTokens counts, and items are named by position, so their numbers run without gaps.
void TVLDataBase::WriteItems(TProjectFile &file) const
{
    TElementDocXML *root = file.AddElementXML(kRoot);
    for (int i = 0; i < FDBRecords.size(); ++i) {
        const TBDRecord &r = FDBRecords[i];
        TElementDocXML *item = file.AddElementXML(kItem + QString::number(i), root);
        file.WriteInteger(item, kIDx, i);
        for (int f = 0; f < kContactFieldCount; ++f)
            file.WriteString(item, kValueTags[f], r.Values[f]);
        writeLogo(file, item, r);
    }
    file.WriteInteger(root, kItemCount, FDBRecords.size());
}

bool TVLDataBase::SaveDB()
{
    if (FUnreadable) {
        // The message of the failed load says why, and that the file stays as it was.
        return false;
    }
    FLastError.clear();
    if (!FDBIsLoad)
        return false;
    // Checked before the file is opened for writing, so a list that is too large leaves the old
    // file as it was.
    if (FTokens > MaxTokens() || FChars > kMaxChars) {
        FLastError = Tr(TCaption::MSG_DB_NOT_SAVED).arg(FFileName, Tr(TCaption::MSG_DB_FULL));
        return false;
    }
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    TProjectFile file;
    file.SetFileName(FFileName);
    try {
        file.OpenFile(false);
        WriteItems(file);
        file.FlushXML();
        file.CloseFile();
    } catch (const TFileError &e) {
        // A failure in any step above ends here, so the file is closed here as well. FDBChanged is
        // not reset, as the records are still unsaved.
        file.CloseFile();
        FLastError = Tr(TCaption::MSG_DB_NOT_SAVED).arg(FFileName, e.message());
        return false;
    }
    FDBChanged = false;
    return true;
}

// The match is exact, letter case included, and the first one wins; 0 is returned when nothing
// matches.
int TVLDataBase::FindID(const QString &companyName, const QString &fio) const
{
    for (int i = 0; i < FDBRecords.size(); ++i) {
        if (FDBRecords[i].Company() == companyName && FDBRecords[i].Person() == fio)
            return i;
    }
    return 0;
}

// Builds one list from the old folders and saves it as FFileName. A private file gives one record;
// a company file gives one for itself and one for each file in its staff folder, so a company with
// two people gives three. Files that do not read are passed over. The result is false when neither
// folder exists or the save fails.
bool TVLDataBase::ConvertDB()
{
    const QString base = FUserDataFolder + QStringLiteral("Data/Base/");
    const QString privateDir = base + QStringLiteral("Private");
    const QString companyDir = base + QStringLiteral("Company");
    if (!QFileInfo(privateDir).isDir() && !QFileInfo(companyDir).isDir())
        return false;

    // Stands in for an element the old file lacks, so such fields come out with this caption and
    // not empty.
    const QString missing = Tr(TCaption::ITEM_NEW);
    QList<TBDRecord> records;
    TProjectFile old;
    auto value = [&](const TElementDocXML *main, int field) {
        return old.ReadString(main, kValueTags[field], missing);
    };
    auto append = [&](TBDRecord r) {
        // Leaves out further records near the token limit, at an estimate of 40 tokens each;
        // SaveDB compares the exact count.
        if (records.size() * 40 + 5 >= MaxTokens())
            return;
        r.IDx = int(records.size());
        records.append(std::move(r));
    };

    for (const QString &path : oldFiles(privateDir)) {
        const TElementDocXML *main = openOld(old, path);
        if (!main)
            continue;
        TBDRecord r;
        for (int f : {cfPerson, cfJob, cfSlogan, cfDesc, cfAdres, cfSite, cfPhone1, cfPhone2, cfEmail, cfInfo2})
            r.Values[f] = value(main, f);
        readLogo(old, main, r);
        append(std::move(r));
    }
    for (const QString &path : oldFiles(companyDir)) {
        const TElementDocXML *main = openOld(old, path);
        if (!main)
            continue;
        TBDRecord company;
        for (int f : {cfCompany, cfSlogan, cfDesc, cfAdres, cfSite})
            company.Values[f] = value(main, f);
        readLogo(old, main, company);
        append(company);
        // A staff folder carries the company file's name without its last extension: "a.b.bcdb"
        // leads to "Person/a.b".
        const QString staff = base + QStringLiteral("Person/") + QFileInfo(path).completeBaseName();
        for (const QString &personPath : oldFiles(staff)) {
            const TElementDocXML *person = openOld(old, personPath);
            if (!person)
                continue;
            TBDRecord r;
            // Taken from the `company` copy, since `old` now holds the person's file.
            for (int f : {cfCompany, cfSlogan, cfDesc, cfAdres, cfSite})
                r.Values[f] = company.Values[f];
            for (int f : {cfPerson, cfJob, cfPhone1, cfPhone2, cfEmail, cfInfo2})
                r.Values[f] = value(person, f);
            append(std::move(r));
        }
    }

    // SaveDB works on the members and refuses an unloaded or unreadable database. The converted
    // list and fitting flags are therefore put in place for the call, with the totals recounted,
    // and the previous state is put back whether the save succeeds or not.
    const QList<TBDRecord> kept = std::exchange(FDBRecords, records);
    const bool wasLoaded = std::exchange(FDBIsLoad, true);
    const bool wasUnreadable = std::exchange(FUnreadable, false);
    Recount();
    const bool saved = SaveDB();
    FDBRecords = kept;
    FDBIsLoad = wasLoaded;
    FUnreadable = wasUnreadable;
    Recount();
    return saved;
}

// The steps change just after 100, 1000 and 10000: 100 gives 15 and 101 gives 25. Zero and
// negative counts fall through to 55.
int TVLDataBase::UpdateIDxPaintSize(int count)
{
    if (count >= 1 && count <= 100)
        return 15;
    if (count >= 101 && count <= 1000)
        return 25;
    if (count >= 1001 && count <= 10000)
        return 35;
    return 55;
}

} // namespace vellumo
