// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/vldatabase.h"

#include "i18n/captions.h"
#include "persist/projectfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <optional>

#include <algorithm>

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

// The values of a record as one text, to tell records apart by what they hold.
QString recordKey(const TBDRecord &r)
{
    QString key = QString::number(r.IsLogo) + u'\x1f' + r.ImageFile;
    for (const QString &v : r.Values)
        key += u'\x1f' + v;
    return key;
}

} // namespace

TVLDataBase::TVLDataBase(const QString &userDataFolder)
    : FUserDataFolder(userDataFolder), FFileName(DefaultFileName(userDataFolder))
{
    Recount();
}

TVLDataBase::~TVLDataBase() = default;

void TVLDataBase::SetChanged(bool changed)
{
    if (changed)
        MarkChanged();
    else
        FDBChanged = false;
}

void TVLDataBase::MarkChanged()
{
    FDBChanged = true;
    // Another program that is writing now keeps its lock for a moment: the next change tries again,
    // and the save waits for it.
    if (FHoldWhileChanged && !HoldsLock())
        TakeLock(0);
}

bool TVLDataBase::HoldsLock() const
{
    return FLock && FLock->isLocked();
}

void TVLDataBase::ReleaseLock()
{
    if (FLock)
        FLock->unlock();
}

bool TVLDataBase::TakeLock(int waitMs)
{
    if (HoldsLock())
        return true;
    if (!FLock || FLock->fileName() != FFileName + QStringLiteral(".lock")) {
        FLock = std::make_unique<QLockFile>(FFileName + QStringLiteral(".lock"));
        // Only a lock whose program is gone is stale: a window may hold it for as long as it has edits.
        FLock->setStaleLockTime(0);
    }
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    return FLock->tryLock(waitMs);
}

QString TVLDataBase::LockHolder() const
{
    qint64 pid = 0;
    QString host;
    QString app;
    if (FLock && FLock->getLockInfo(&pid, &host, &app))
        return Tr(TCaption::DB_LOCK_HOLDER).arg(app.isEmpty() ? QStringLiteral("?") : app).arg(pid);
    return Tr(TCaption::DB_LOCK_HOLDER).arg(QStringLiteral("?")).arg(QStringLiteral("?"));
}

bool TVLDataBase::ChangedOnDisk() const
{
    return TFileStamp::Of(FFileName) != FStamp;
}

QString TVLDataBase::DefaultFileName(const QString &userDataFolder)
{
    return userDataFolder + QStringLiteral("Data/Base/All.bcdb");
}

void TVLDataBase::SetFileName(const QString &fileName)
{
    ReleaseLock();
    FLock.reset();
    FFileName = fileName;
    FBase.clear();
    FStamp = {};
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
    // The records in memory are dropped: so are their edits, and the lock that kept them.
    ReleaseLock();
    if (!QFileInfo::exists(FFileName))
        ConvertDB();
    FDBRecords.clear();
    FBase.clear();
    FDBChanged = false;
    FUnreadable = false;
    Recount();
    QString reason;
    QList<TBDRecord> records;
    if (!ReadRecords(records, FStamp, reason)) {
        FUnreadable = true;
        FDBIsLoad = false;
        FLastError = Tr(TCaption::MSG_DB_NOT_READ).arg(FFileName, reason);
        return false;
    }
    FDBRecords = records;
    FBase = std::move(records);
    Recount();
    FDBIsLoad = true;
    return true;
}

bool TVLDataBase::ReadRecords(QList<TBDRecord> &records, TFileStamp &stamp, QString &reason) const
{
    records.clear();
    // Another program may put a new file in place while this one reads: the stamp must belong to the
    // bytes that were read.
    for (int attempt = 0;; ++attempt) {
        stamp = TFileStamp::Of(FFileName);
        if (!stamp.Exists)
            return true; // nothing to read: an empty database that the first save creates
        TProjectFile file;
        file.SetFileName(FFileName);
        try {
            file.OpenFile(true);
            file.CloseFile();
        } catch (const TFileError &e) {
            if (attempt < 3 && TFileStamp::Of(FFileName) != stamp)
                continue;
            reason = e.reason();
            return false;
        }
        if (attempt < 3 && TFileStamp::Of(FFileName) != stamp)
            continue;
        const TElementDocXML *root = file.GetRoot();
        if (!root) {
            // The document did not parse (or is larger than the reader takes): never write over it.
            reason = Tr(TCaption::FILE_ERR_DOCUMENT);
            return false;
        }
        if (root->Name != kRoot) {
            // Some other container of the program (a project, a template): saving would replace it.
            reason = Tr(TCaption::DB_ERR_NOT_DATABASE).arg(root->Name, kRoot);
            return false;
        }
        // The count comes from the file: it never goes beyond the elements that are really there.
        const qint64 stored = file.ReadInteger(root, kItemCount, 0);
        const qint64 count = std::clamp<qint64>(stored, 0, qint64(root->Elements().size()));
        QHash<QString, const TElementDocXML *> items;
        items.reserve(root->Elements().size());
        for (const auto &e : root->Elements()) {
            if (!items.contains(e->Name))
                items.insert(e->Name, e.get());
        }
        records.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            const TElementDocXML *item = items.value(kItem + QString::number(i));
            TBDRecord record;
            // A record's number is its position, whatever the file says: edits find records by it.
            record.IDx = int(records.size());
            if (item) {
                for (int f = 0; f < kContactFieldCount; ++f)
                    record.Values[f] = file.ReadString(item, kValueTags[f], QString());
                readLogo(file, item, record);
            }
            records.append(std::move(record));
        }
        return true;
    }
}

TBDRecord TVLDataBase::LoadNewDBItem(int id) const
{
    for (const TBDRecord &r : FDBRecords) {
        if (r.IDx == id)
            return r;
    }
    return {};
}

namespace {

// Text compared in upper case with "Ё" taken for "Е", as a user types one for the other.
QString searchForm(const QString &text)
{
    QString s = text.toUpper();
    s.replace(QChar(0x0401), QChar(0x0415));
    return s;
}

// A phone number without the spaces, dashes, dots and brackets people write it with.
QString phoneForm(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace() && c != u'-' && c != u'(' && c != u')' && c != u'.' && c != QChar(0x2013) && c != QChar(0x2011))
            s += c;
    }
    return s;
}

} // namespace

const QList<int> &TVLDataBase::ReloadMem(const QString &searchText)
{
    if (!FDBIsLoad)
        LoadNewDB();
    RecListData.clear();
    const bool all = searchText.trimmed().isEmpty();
    const QString needle = searchForm(searchText);
    const QString trimmedNeedle = needle.trimmed();
    // Phones are searched by their digits when the text has any.
    const QString phone = phoneForm(searchText);
    const bool byPhone = std::any_of(phone.cbegin(), phone.cend(), [](QChar c) { return c.isDigit(); });
    for (const TBDRecord &r : FDBRecords) {
        const bool found = all || searchForm(r.Person()).contains(needle) || searchForm(r.Company()).contains(needle) ||
                           (!trimmedNeedle.isEmpty() && searchForm(r.Values[cfEmail]).contains(trimmedNeedle)) ||
                           (byPhone && (phoneForm(r.Values[cfPhone1]).contains(phone) ||
                                        phoneForm(r.Values[cfPhone2]).contains(phone)));
        if (found)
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
    MarkChanged();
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
    MarkChanged();
    if (idx < 0 || idx >= FDBRecords.size())
        return;
    TBDRecord &r = FDBRecords[idx];
    FTokens -= RecordTokens(r);
    FChars -= RecordChars(r);
    CopyItem(itemData, r, false);
    FTokens += RecordTokens(r);
    FChars += RecordChars(r);
}

bool TVLDataBase::AddNewRec(const TBDRecord &newItem)
{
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
    MarkChanged();
    return true;
}

void TVLDataBase::WriteItems(TProjectFile &file, const QList<TBDRecord> &records)
{
    TElementDocXML *root = file.AddElementXML(kRoot);
    for (int i = 0; i < records.size(); ++i) {
        const TBDRecord &r = records[i];
        TElementDocXML *item = file.AddElementXML(kItem + QString::number(i), root);
        file.WriteInteger(item, kIDx, i);
        for (int f = 0; f < kContactFieldCount; ++f)
            file.WriteString(item, kValueTags[f], r.Values[f]);
        writeLogo(file, item, r);
    }
    file.WriteInteger(root, kItemCount, records.size());
}

bool TVLDataBase::WriteRecords(const QList<TBDRecord> &records, QString &reason)
{
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    TProjectFile file;
    file.SetFileName(FFileName);
    try {
        file.OpenFile(false);
        WriteItems(file, records);
        file.FlushXML();
        file.CloseFile();
    } catch (const TFileError &e) {
        file.CloseFile();
        reason = e.reason();
        return false;
    }
    return true;
}

QList<TBDRecord> TVLDataBase::Merge(const QList<TBDRecord> &base, const QList<TBDRecord> &ours,
                                    const QList<TBDRecord> &theirs)
{
    // A record is known by its values and by which of the equal copies it is (the first, the second...).
    using Anchor = QPair<QString, int>;
    QHash<QString, int> inBase;
    for (const TBDRecord &r : base)
        ++inBase[recordKey(r)];
    // The records theirs added go after the base record that precedes them there (their anchor), so that
    // a record they edited keeps its place; those after their last base record go to the end.
    QHash<QString, int> kept;
    QHash<Anchor, QList<const TBDRecord *>> after;
    QList<Anchor> anchors; // in theirs' order
    QList<const TBDRecord *> atStart;
    QList<const TBDRecord *> pending;
    std::optional<Anchor> last;
    for (const TBDRecord &r : theirs) {
        const QString key = recordKey(r);
        int &k = kept[key];
        if (k >= inBase.value(key)) {
            pending.append(&r);
            continue;
        }
        if (!pending.isEmpty()) {
            if (last) {
                after[*last] += pending;
                anchors.append(*last);
            } else {
                atStart += pending;
            }
            pending.clear();
        }
        last = Anchor(key, k++);
    }
    // Theirs kept nothing of a base: what it holds replaces the base, in front of what this side added.
    if (!last && !base.isEmpty())
        atStart += std::exchange(pending, {});
    QHash<QString, int> deleted;
    for (auto it = inBase.cbegin(); it != inBase.cend(); ++it) {
        if (const int lost = it.value() - kept.value(it.key()); lost > 0)
            deleted.insert(it.key(), lost);
    }

    QList<TBDRecord> merged;
    merged.reserve(ours.size() + theirs.size());
    for (const TBDRecord *r : atStart)
        merged.append(*r);
    QHash<QString, int> seen;
    for (const TBDRecord &r : ours) {
        const QString key = recordKey(r);
        const int occurrence = seen[key]++;
        if (const auto it = deleted.find(key); it != deleted.end() && it.value() > 0) {
            --it.value();
            continue;
        }
        merged.append(r);
        if (!after.isEmpty()) {
            for (const TBDRecord *added : after.take(Anchor(key, occurrence)))
                merged.append(*added);
        }
    }
    // Records whose anchor this side deleted, then those theirs appended.
    for (const Anchor &a : anchors) {
        for (const TBDRecord *added : after.take(a))
            merged.append(*added);
    }
    for (const TBDRecord *r : pending)
        merged.append(*r);
    for (int i = 0; i < merged.size(); ++i)
        merged[i].IDx = i;
    return merged;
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
    if (!TakeLock(FLockWaitMs)) {
        FLastError = Tr(TCaption::MSG_DB_NOT_SAVED).arg(FFileName, Tr(TCaption::DB_ERR_BUSY).arg(LockHolder()));
        return false;
    }
    // Nobody else writes the file from here on.
    struct Unlock
    {
        TVLDataBase *db;
        // Edits that could not be saved stay unsaved: a window keeps them locked.
        ~Unlock()
        {
            if (!(db->FHoldWhileChanged && db->FDBChanged))
                db->ReleaseLock();
        }
    } unlock{this};

    if (TFileStamp::Of(FFileName) != FStamp) {
        QList<TBDRecord> theirs;
        TFileStamp stamp;
        QString reason;
        if (!ReadRecords(theirs, stamp, reason)) {
            FLastError = Tr(TCaption::MSG_DB_NOT_SAVED).arg(FFileName, Tr(TCaption::DB_ERR_CHANGED).arg(reason));
            return false;
        }
        if (theirs != FBase) {
            FDBRecords = Merge(FBase, FDBRecords, theirs);
            Recount();
        }
        FBase = std::move(theirs);
        FStamp = stamp;
    }
    if (FDBRecords == FBase && FStamp.Exists) {
        // The file already holds these records: writing them again could only lose someone's work.
        FDBChanged = false;
        return true;
    }
    if (FTokens > MaxTokens() || FChars > kMaxChars) {
        FLastError = Tr(TCaption::MSG_DB_NOT_SAVED).arg(FFileName, Tr(TCaption::MSG_DB_FULL));
        return false;
    }
    QString reason;
    if (!WriteRecords(FDBRecords, reason)) {
        FLastError = Tr(TCaption::MSG_DB_NOT_SAVED).arg(FFileName, reason);
        return false;
    }
    FBase = FDBRecords;
    FStamp = TFileStamp::Of(FFileName);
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

bool TVLDataBase::ConvertDB()
{
    const QString base = FUserDataFolder + QStringLiteral("Data/Base/");
    const QString privateDir = base + QStringLiteral("Private");
    const QString companyDir = base + QStringLiteral("Company");
    if (!QFileInfo(privateDir).isDir() && !QFileInfo(companyDir).isDir())
        return false;

    const QString missing = Tr(TCaption::ITEM_NEW);
    QList<TBDRecord> records;
    TProjectFile old;
    auto value = [&](const TElementDocXML *main, int field) {
        return old.ReadString(main, kValueTags[field], missing);
    };
    auto append = [&](TBDRecord r) {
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
        const QString staff = base + QStringLiteral("Person/") + QFileInfo(path).completeBaseName();
        for (const QString &personPath : oldFiles(staff)) {
            const TElementDocXML *person = openOld(old, personPath);
            if (!person)
                continue;
            TBDRecord r;
            for (int f : {cfCompany, cfSlogan, cfDesc, cfAdres, cfSite})
                r.Values[f] = company.Values[f];
            for (int f : {cfPerson, cfJob, cfPhone1, cfPhone2, cfEmail, cfInfo2})
                r.Values[f] = value(person, f);
            append(std::move(r));
        }
    }

    const bool held = HoldsLock();
    if (!TakeLock(FLockWaitMs))
        return false;
    // Another program may have built the file meanwhile: it is never replaced by a second conversion.
    const bool built = !QFileInfo::exists(FFileName) && [&] {
        QString reason;
        return WriteRecords(records, reason);
    }();
    if (!held)
        ReleaseLock();
    return built;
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
