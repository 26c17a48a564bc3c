// SPDX-License-Identifier: GPL-3.0-or-later
#include "projectfile.h"

#include "base/programfolders.h"
#include "base/safefile.h"
#include "base/regularfile.h"
#include "i18n/captions.h"
#include "persist/tempmanager.h"
#include "pictures/pictureheader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/sendfile.h>
#include <sys/statvfs.h>
#endif

namespace vellumo {

namespace {

const QString kBeginPos = QStringLiteral("BeginPos");

// A fault found in the bytes of a file, before the file is named: the container's entry points add the
// name (namedError).
[[noreturn]] void invalidHeader(TCaption why = TCaption::FILE_ERR_CUT)
{
    const QString reason = Tr(why);
    throw TFileError(reason, reason, QString());
}

// The error tied to the file it came from.
TFileError namedError(const TFileError &e, const QString &fileName)
{
    // An error that already names its file passes through unchanged; wrapping it again would put
    // one message inside another.
    if (!e.fileName().isEmpty())
        return e;
    return TFileError::Read(fileName, e.reason());
}

// A short read counts as a failure, though the device may have moved by then.
bool readExact(QIODevice &device, void *into, qint64 size)
{
    return device.read(static_cast<char *>(into), size) == size;
}

// Assembles the number from bytes in a fixed order, so containers read the same on any processor.
// A file that ends too early throws instead of giving a partial value.
template <typename T> T readLE(QIODevice &device)
{
    std::array<uchar, sizeof(T)> bytes;
    if (!readExact(device, bytes.data(), sizeof(T)))
        invalidHeader();
    return qFromLittleEndian<T>(bytes.data());
}

template <typename T> QByteArray bytesLE(T value)
{
    QByteArray b(sizeof(T), Qt::Uninitialized);
    qToLittleEndian<T>(value, b.data());
    return b;
}

// Two bytes for each UTF-16 code unit, with no byte order mark and no terminator. The count
// written before it is therefore in code units: a character outside the basic plane counts as two
// and takes four bytes.
QByteArray utf16LE(const QString &s)
{
    QByteArray b(s.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(s.utf16(), s.size(), b.data());
    return b;
}

// Reads count UTF-16LE code units, count having been checked against the bytes that remain.
QString readUtf16LE(QIODevice &device, qint32 count)
{
    QByteArray b(qsizetype(count) * 2, Qt::Uninitialized);
    if (!readExact(device, b.data(), b.size()))
        invalidHeader();
    QString s(count, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(b.constData(), count, s.data());
    return s;
}

// A length-prefixed string at the device position, which must end at or before limit.
QString readCountedString(QIODevice &device, qint64 limit, TCaption why = TCaption::FILE_ERR_CUT)
{
    const qint64 remaining = limit - device.pos();
    if (remaining < 4)
        invalidHeader(why);
    const qint32 count = readLE<qint32>(device);
    // The count is widened before it is doubled, so a huge one cannot overflow and pass. It is
    // checked against the bytes that remain after its own four, before readUtf16LE allocates
    // anything.
    if (count < 0 || qint64(count) * 2 > remaining - 4)
        invalidHeader(why);
    return readUtf16LE(device, count);
}

// The entry starting at offset, which must end at or before limit; contentPos receives where its bytes are.
TContainerEntry readEntry(QIODevice &device, qint64 offset, qint64 limit, qint64 &contentPos)
{
    if (offset < 0 || offset > limit || !device.seek(offset))
        invalidHeader(TCaption::FILE_ERR_ENTRY);
    TContainerEntry entry;
    entry.Offset = offset;
    entry.Name = readCountedString(device, limit, TCaption::FILE_ERR_ENTRY);
    if (limit - device.pos() < 8)
        invalidHeader(TCaption::FILE_ERR_ENTRY);
    entry.Size = readLE<qint64>(device);
    contentPos = device.pos();
    // Compares the size with the space left instead of adding it to the position, since a size
    // near the 64-bit maximum would overflow the sum. On success the device stands at the first
    // content byte.
    if (entry.Size < 0 || entry.Size > limit - contentPos)
        invalidHeader(TCaption::FILE_ERR_ENTRY);
    return entry;
}

// Writes all of bytes, following up a write the system takes only in part, so that a refusal leaves the
// system's reason ("File too large") in the file's error string.
bool writeWhole(QFile &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero bytes taken is a failure too, otherwise the loop would never end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether the entry of |size| bytes at |offset| is worth a temporary copy: it fits both what a card's file
// can be and |room|, and a picture begins like one.
bool worthCopying(QIODevice &device, qint64 offset, qint64 size, qint64 room, TEntryUse use)
{
    if (size > kMaxCopiedEntryBytes || size > room)
        return false;
    if (use != TEntryUse::Picture)
        return true;
    // The check of the first bytes moves the device, so whoever copies the entry afterwards must
    // give the offset again or seek.
    if (!device.seek(offset))
        return false;
    return MayBePicture(device.read(std::min<qint64>(size, 32)), size);
}

// Copies size bytes at offset of `from` to the start of `to` without passing them through this process (a
// photo of several megabytes is copied in a fraction of the time). False, with `to` possibly half written,
// when the system cannot do it; the caller then copies the bytes itself.
bool copyInKernel(QIODevice &from, qint64 offset, QFile &to, qint64 size)
{
#ifdef Q_OS_LINUX
    auto *file = qobject_cast<QFileDevice *>(&from);
    // A device that is not a file, or has no descriptor, gives -1 and leaves the work to the
    // caller's own loop.
    const int in = file ? file->handle() : -1;
    const int out = to.handle();
    if (in < 0 || out < 0)
        return false;
    // With an offset of its own, sendfile leaves the read position of the source file alone.
    off_t at = off_t(offset);
    for (qint64 left = size; left > 0;) {
        constexpr qint64 kMaxStep = 1 << 30;
        // One call may send less than asked, so the loop goes on with what is left; an entry of
        // 2.5 GiB needs at least three calls. A result of 0 means that the source ended early and
        // counts as failure.
        const ssize_t n = ::sendfile(out, in, &at, size_t(std::min(left, kMaxStep)));
        if (n <= 0)
            return false;
        left -= n;
    }
    return true;
#else
    Q_UNUSED(from);
    Q_UNUSED(offset);
    Q_UNUSED(to);
    Q_UNUSED(size);
    return false;
#endif
}

// The extension a temporary copy of an embedded file gets: a short run of ASCII letters and digits after
// the last dot of the stored name, else none. The name comes from the file, so nothing else of it may
// reach a path.
QString safeExtension(const QString &name)
{
    // Only the part after the last dot counts: "photo.tar.gz" gives ".gz". A name without a dot,
    // or with anything but letters and digits after it, gives no extension at all.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QStringView ext = QStringView(name).mid(dot + 1);
    if (ext.isEmpty() || ext.size() > 8)
        return {};
    for (QChar c : ext) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return {};
    }
    return u'.' + ext.toString();
}

// Plain colours have red in the lowest byte: clRed is 0x0000FF and clBlue is 0xFF0000.
struct NamedColor
{
    QStringView name;
    quint32 value;
};

// The top byte is part of the value, and ColorToString compares all 32 bits: 0xFF000005 is written
// as clWindow, while 0x000005 is written as a number.
constexpr NamedColor kNamedColors[] = {
    {u"clBlack", 0x000000},
    {u"clMaroon", 0x000080},
    {u"clGreen", 0x008000},
    {u"clOlive", 0x008080},
    {u"clNavy", 0x800000},
    {u"clPurple", 0x800080},
    {u"clTeal", 0x808000},
    {u"clGray", 0x808080},
    {u"clSilver", 0xC0C0C0},
    {u"clRed", 0x0000FF},
    {u"clLime", 0x00FF00},
    {u"clYellow", 0x00FFFF},
    {u"clBlue", 0xFF0000},
    {u"clFuchsia", 0xFF00FF},
    {u"clAqua", 0xFFFF00},
    {u"clWhite", 0xFFFFFF},
    {u"clMoneyGreen", 0xC0DCC0},
    {u"clSkyBlue", 0xF0CAA6},
    {u"clCream", 0xF0FBFF},
    {u"clMedGray", 0xA4A0A0},
    {u"clScrollBar", 0xFF000000},
    {u"clBackground", 0xFF000001},
    {u"clActiveCaption", 0xFF000002},
    {u"clInactiveCaption", 0xFF000003},
    {u"clMenu", 0xFF000004},
    {u"clWindow", 0xFF000005},
    {u"clWindowFrame", 0xFF000006},
    {u"clMenuText", 0xFF000007},
    {u"clWindowText", 0xFF000008},
    {u"clCaptionText", 0xFF000009},
    {u"clActiveBorder", 0xFF00000A},
    {u"clInactiveBorder", 0xFF00000B},
    {u"clAppWorkSpace", 0xFF00000C},
    {u"clHighlight", 0xFF00000D},
    {u"clHighlightText", 0xFF00000E},
    {u"clBtnFace", 0xFF00000F},
    {u"clBtnShadow", 0xFF000010},
    {u"clGrayText", 0xFF000011},
    {u"clBtnText", 0xFF000012},
    {u"clInactiveCaptionText", 0xFF000013},
    {u"clBtnHighlight", 0xFF000014},
    {u"cl3DDkShadow", 0xFF000015},
    {u"cl3DLight", 0xFF000016},
    {u"clInfoText", 0xFF000017},
    {u"clInfoBk", 0xFF000018},
    {u"clHotLight", 0xFF00001A},
    {u"clGradientActiveCaption", 0xFF00001B},
    {u"clGradientInactiveCaption", 0xFF00001C},
    {u"clMenuHighlight", 0xFF00001D},
    {u"clMenuBar", 0xFF00001E},
    {u"clNone", 0x1FFFFFFF},
    {u"clDefault", 0x20000000},
};

} // namespace

TFileError::TFileError(const QString &message)
    : std::runtime_error(message.toStdString()), FMessage(message), FReason(message)
{}

// Keeps the bare reason apart from the full message, so that namedError can build a new message
// around the same reason once the file is known.
TFileError::TFileError(const QString &message, const QString &reason, const QString &fileName)
    : std::runtime_error(message.toStdString()), FMessage(message), FReason(reason), FFileName(fileName)
{}

TFileError TFileError::Read(const QString &fileName, const QString &reason)
{
    return TFileError(Tr(TCaption::MSG_FILE_NOT_READ).arg(fileName, reason), reason, fileName);
}

TFileError TFileError::Write(const QString &fileName, const QString &reason)
{
    return TFileError(Tr(TCaption::MSG_FILE_NOT_WRITTEN).arg(fileName, reason), reason, fileName);
}

QString WriteFailureReason(const QString &path, const QString &systemReason)
{
    // errno is saved before anything else, because the calls below may overwrite it. Callers set
    // it to 0 just before the write, so a value other than 0 comes from that attempt and not from
    // an older one.
    const int saved = errno;
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // A failed buffered write often leaves Qt with "Unknown error": the system's own words are better.
    QString reason = systemReason;
    if (reason.isEmpty() || reason.contains(QStringLiteral("Unknown error"), Qt::CaseInsensitive))
        reason = saved != 0 ? QString::fromLocal8Bit(std::strerror(saved)) : QString();
    bool full = saved == ENOSPC || saved == EDQUOT || saved == EFBIG;
    // errno may have been lost while the text survived, so the reason is also compared with the
    // system's words for a full disk, an exceeded quota and a file that is too large.
    for (int e : {ENOSPC, EDQUOT, EFBIG})
        full = full || reason == QString::fromLocal8Bit(std::strerror(e));
#ifdef Q_OS_LINUX
    struct statvfs fs = {};
    // No blocks left for ordinary users means a full disk, even if neither the number nor the text
    // said so.
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) == 0 &&
        fs.f_bavail == 0) {
        full = true;
        if (reason.isEmpty() || reason.contains(QStringLiteral("Unknown error"), Qt::CaseInsensitive))
            reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    }
#endif
    // The message must give some reason, so a general input/output error stands in when nothing
    // else is known.
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(EIO));
    return Tr(full ? TCaption::FILE_ERR_NO_ROOM : TCaption::FILE_ERR_FOLDER).arg(folder, reason);
}

// The manager may be null: entries with content then cannot be copied out, and ReadFile returns
// the default for them.
TProjectFile::TProjectFile(TTempManager *tempManager) : FTempManager(tempManager) {}

// Closing does not write the XML. A container opened for writing has to go through FlushXML first,
// or what was added to it is dropped.
TProjectFile::~TProjectFile()
{
    CloseFile();
}

// Setting the same name again keeps an open file open; a different one closes it, since offsets
// and cached copies belong to the old file.
void TProjectFile::SetFileName(const QString &fileName)
{
    if (fileName == FFileName)
        return;
    CloseFile();
    FFileName = fileName;
}

void TProjectFile::OpenFile(bool readOnly, qint64 offsetFromEnd)
{
    CloseFile();
    if (!readOnly) {
        // Written beside the target and renamed over it by FlushXML only when complete, so a failed or
        // interrupted save leaves the previous file as it was.
        auto out = std::make_unique<TSafeFile>(FFileName);
        // Cleared so that WriteFailureReason does not blame this attempt for an earlier error.
        errno = 0;
        if (!out->open(QIODevice::WriteOnly))
            throw TFileError::Write(FFileName, WriteFailureReason(FFileName, out->reason()));
        FStoredXML.clear();
        FHeldMoves.clear();
        FFileStream = std::move(out);
        FFileState = TProjectFileState::pfsOpen;
        return;
    }
    auto file = std::make_unique<QFile>();
    // Only a regular file: a named pipe given as a project or database would keep the opening waiting.
    QString why;
    if (!OpenRegularFile(*file, FFileName, &why))
        throw TFileError::Read(FFileName, Tr(TCaption::FILE_ERR_OPEN).arg(why));
    QString text;
    qint64 xmlPos = -1;
    try {
        const qint64 size = file->size();
        // offsetFromEnd skips bytes that follow the container. In a file of 1000 bytes the trailer
        // starts at 992, or at 892 when 100 bytes come after it.
        const qint64 trailer = size - offsetFromEnd - 8;
        if (offsetFromEnd < 0 || trailer < 0 || !file->seek(trailer))
            invalidHeader(TCaption::FILE_ERR_EMPTY);
        xmlPos = readLE<qint64>(*file);
        if (xmlPos < 0 || xmlPos > trailer || !file->seek(xmlPos))
            invalidHeader(TCaption::FILE_ERR_NOT_OURS);
        // The document lies between its position and the trailer; entries lie before it.
        try {
            // A bad length here means that the trailer did not point at a document, so the error
            // is turned from a cut file into one that is not a container.
            text = readCountedString(*file, trailer);
        } catch (const TFileError &) {
            invalidHeader(TCaption::FILE_ERR_NOT_OURS);
        }
        if (!text.startsWith(u"<?xml"))
            invalidHeader(TCaption::FILE_ERR_NOT_OURS);
    } catch (const TFileError &e) {
        throw namedError(e, FFileName);
    }
    // The members are set only after every check above has passed. A refused file leaves the
    // object closed, as CloseFile left it.
    FSimploXML.LoadFromString(text);
    FStoredXML = std::move(text);
    FUnextracted.clear();
    FXMLPos = xmlPos;
    FFileStream = std::move(file);
    FFileState = TProjectFileState::pfsOpen;
}

void TProjectFile::FlushXML()
{
    if (!FFileStream)
        return;
    const QString text = FSimploXML.AsString();
    // The position is taken before the XML goes out and becomes the trailer. With entries ending
    // at 5000 and a text of 300 code units, the count takes 4 bytes and the text 600, and the
    // trailer at 5604 holds 5000.
    const qint64 pos = FFileStream->pos();
    const QByteArray bytes = bytesLE<qint32>(qint32(text.size())) + utf16LE(text) + bytesLE<qint64>(pos);
    errno = 0;
    // Flushing here brings out a failure of buffered bytes while it can still be reported, before
    // the new file replaces the old one.
    if (FFileStream->write(bytes) != bytes.size() || !FFileStream->flush())
        throw TFileError::Write(FFileName, WriteFailureReason(FFileName, FFileStream->errorString()));
    auto *out = dynamic_cast<TSafeFile *>(FFileStream.get());
    if (!out)
        return;
    errno = 0;
    if (FStaging) {
        // Moved into place together with the other files of the group.
        if (!out->finish())
            throw TFileError::Write(FFileName, WriteFailureReason(FFileName, out->reason()));
        // Ownership passes to the group, which leaves this object without a stream. finish() has
        // to succeed first, as the group takes over complete files only.
        FStaging->adopt(std::unique_ptr<TSafeFile>(static_cast<TSafeFile *>(FFileStream.release())));
        FFileState = TProjectFileState::pfsClosed;
        return;
    }
    if (!out->commit())
        throw TFileError::Write(FFileName, WriteFailureReason(FFileName, out->reason()));
    const QFileInfo written(FFileName);
    for (auto &[standIn, source] : FHeldMoves) {
        source.containerSize = written.size();
        source.containerModified = written.lastModified();
        TTempManager::MoveHeld(standIn, source);
    }
    FHeldMoves.clear();
}

// Drops what is tied to offsets in the open file. The XML tree and the list of unextracted files
// stay, so they can still be asked for after closing; the list is emptied when the next file has
// been read.
void TProjectFile::CloseFile()
{
    FFileStream.reset();
    FEntryCopies.clear();
    FEntryHeld.clear();
    FCopiedBytes = 0;
    FXMLPos = -1;
    FFileState = TProjectFileState::pfsClosed;
}

// Steps from one entry to the next, from the start of the file to the XML. Each entry takes at
// least 12 bytes for its two lengths, so the walk always moves on, and readEntry refuses one that
// would run into the document.
QList<TContainerEntry> TProjectFile::Entries()
{
    if (!FFileStream || FXMLPos < 0)
        throw TFileError(QStringLiteral("The container is not open for reading"));
    QList<TContainerEntry> entries;
    qint64 pos = 0;
    try {
        while (pos < FXMLPos) {
            qint64 contentPos = 0;
            const TContainerEntry entry = readEntry(*FFileStream, pos, FXMLPos, contentPos);
            entries.append(entry);
            pos = contentPos + entry.Size;
        }
    } catch (const TFileError &e) {
        throw namedError(e, FFileName);
    }
    return entries;
}

// Without a parent this creates the root of the document, so a null passed by mistake does not add
// to the existing root.
TElementDocXML *TProjectFile::AddElementXML(const QString &elementName, TElementDocXML *root)
{
    if (root)
        return root->AddElement(elementName);
    return FSimploXML.CreateRoot(elementName);
}

// Matches the exact spelling and returns the first element of that name, whereas findTag, which
// serves the values, ignores ASCII case. A null root means the document's root.
TElementDocXML *TProjectFile::GetElementXML(const QString &elementName, const TElementDocXML *root) const
{
    if (!root)
        root = GetRoot();
    if (!root || elementName.isEmpty())
        return nullptr;
    for (const auto &e : root->Elements()) {
        if (e->Name == elementName)
            return e.get();
    }
    return nullptr;
}

TElementDocXML *TProjectFile::parentOrRoot(TElementDocXML *element)
{
    return element ? element : GetRoot();
}

// The first match wins when a tag occurs twice. As with GetElementXML, a null element stands for
// the root.
const TElementDocXML *TProjectFile::findTag(const TElementDocXML *element, const QString &tagName) const
{
    if (!element)
        element = GetRoot();
    if (!element)
        return nullptr;
    for (const auto &e : element->Elements()) {
        if (SameTextAscii(e->Name, tagName))
            return e.get();
    }
    return nullptr;
}

// Adds an element on every call and never replaces one. Writing a tag twice therefore leaves both,
// and the readers see the first. Without a root the value is dropped.
void TProjectFile::WriteString(TElementDocXML *element, const QString &tagName, const QString &value)
{
    if (TElementDocXML *parent = parentOrRoot(element))
        parent->AddElement(tagName)->Text = value;
}

void TProjectFile::WriteInteger(TElementDocXML *element, const QString &tagName, qint64 value)
{
    WriteString(element, tagName, QString::number(value));
}

// The separator follows the locale of this file object. ParseDouble takes both comma and point, so
// the file can be read back under any setting that uses either.
void TProjectFile::WriteDouble(TElementDocXML *element, const QString &tagName, double value)
{
    WriteString(element, tagName, FormatDouble(value, FLocale.decimalPoint()));
}

// True is stored as -1. ReadBoolean takes any number other than zero as true, so 1 works as well.
void TProjectFile::WriteBoolean(TElementDocXML *element, const QString &tagName, bool value)
{
    WriteString(element, tagName, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TProjectFile::WriteDateTime(TElementDocXML *element, const QString &tagName, const QDateTime &value)
{
    QString text;
    if (value.isValid()) {
        const QDate d = value.date();
        const QTime t = value.time();
        // Day, month and the rest go out without leading zeros, for instance "5.3.2024 9:7:0",
        // which the pattern in ReadDateTime allows for. An invalid date gives an empty text, which
        // reads back as the default.
        text = QStringLiteral("%1.%2.%3 %4:%5:%6")
                   .arg(d.day())
                   .arg(d.month())
                   .arg(d.year())
                   .arg(t.hour())
                   .arg(t.minute())
                   .arg(t.second());
    }
    WriteString(element, tagName, text);
}

// The default is for a missing tag only; a tag with empty text gives the empty text.
QString TProjectFile::ReadString(const TElementDocXML *element, const QString &tagName,
                                 const QString &defaultValue) const
{
    const TElementDocXML *e = findTag(element, tagName);
    return e ? e->Text : defaultValue;
}

qint64 TProjectFile::ReadInteger(const TElementDocXML *element, const QString &tagName,
                                 qint64 defaultValue) const
{
    const TElementDocXML *e = findTag(element, tagName);
    if (!e)
        return defaultValue;
    bool ok = false;
    // The whole text must be a decimal integer: "3.5" or an empty text gives the default, not a
    // rounded or partial number.
    const qint64 v = e->Text.trimmed().toLongLong(&ok, 10);
    return ok ? v : defaultValue;
}

double TProjectFile::ReadDouble(const TElementDocXML *element, const QString &tagName,
                                double defaultValue) const
{
    const TElementDocXML *e = findTag(element, tagName);
    if (!e)
        return defaultValue;
    return ParseDouble(e->Text).value_or(defaultValue);
}

bool TProjectFile::ReadBoolean(const TElementDocXML *element, const QString &tagName, bool defaultValue) const
{
    const TElementDocXML *e = findTag(element, tagName);
    if (!e)
        return defaultValue;
    const QString text = e->Text.trimmed();
    if (SameTextAscii(text, u"true"))
        return true;
    if (SameTextAscii(text, u"false"))
        return false;
    // Words are tried first, then numbers: "-1" is true and "0,0" is false. Anything else gives
    // the default.
    if (const std::optional<double> v = ParseDouble(text))
        return *v != 0;
    return defaultValue;
}

QDateTime TProjectFile::ReadDateTime(const TElementDocXML *element, const QString &tagName,
                                     const QDateTime &defaultValue) const
{
    const TElementDocXML *e = findTag(element, tagName);
    if (!e)
        return defaultValue;
    const QString text = e->Text.trimmed();
    if (text.size() <= 2)
        return defaultValue;
    // The time may be missing, and so may its seconds. Groups that did not match convert to 0, so
    // "5.3.2024" means midnight of that day.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return defaultValue;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only the number of digits; 31.2.2024 gets past it and is refused here.
    if (!date.isValid() || !time.isValid())
        return defaultValue;
    return QDateTime(date, time);
}

bool TProjectFile::TagExists(const TElementDocXML *element, const QString &tagName) const
{
    return findTag(element, tagName) != nullptr;
}

void TProjectFile::WriteFile(TElementDocXML *element, const QString &tagName, const QString &fileName)
{
    TElementDocXML *parent = parentOrRoot(element);
    // Without a container open for writing nothing is added, not even the tag.
    if (!FFileStream || !FFileStream->isWritable() || !parent)
        return;
    const QString absolute = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
    QString folder = QFileInfo(absolute).path();
    // The closing slash keeps a neighbour such as "/opt/app2/" from passing as a folder inside
    // "/opt/app/".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString program = AsciiLowered(ProgramFolders::programFolder());
    TElementDocXML *e = parent->AddElement(tagName);
    if (AsciiLowered(folder).startsWith(program)) {
        // Pictures of the program's own galleries are referred to, in the form "\Data\Images\x.jpg".
        e->Text = absolute.mid(program.size() - 1).replace(u'/', u'\\');
        // -1 marks a file that is named but not embedded; ReadFile then resolves the text against
        // the program folder.
        WriteInteger(e, kBeginPos, -1);
        return;
    }
    e->Text = fileName;
    // Taken before the header is written, because readEntry expects the offset of the name's
    // length, not of the content.
    WriteInteger(e, kBeginPos, FFileStream->pos());
    if (const std::optional<TEmbeddedSource> held = TTempManager::HeldSource(fileName)) {
        copyHeld(fileName, *held);
        return;
    }
    QByteArray content;
    QFile source(fileName);
    if (source.open(QIODevice::ReadOnly)) {
        content = source.readAll();
        // A file that fails halfway is embedded as an empty entry and not as a cut picture.
        // ReadFile answers an entry of size 0 with its stored name.
        if (source.error() != QFileDevice::NoError)
            content.clear();
    }
    const QString name = QFileInfo(fileName).fileName();
    // The header and the bytes go out separately: a picture of several megabytes is not copied once more.
    const QByteArray header =
        bytesLE<qint32>(qint32(name.size())) + utf16LE(name) + bytesLE<qint64>(content.size());
    errno = 0;
    if (FFileStream->write(header) != header.size() || FFileStream->write(content) != content.size())
        throw TFileError::Write(FFileName, WriteFailureReason(FFileName, FFileStream->errorString()));
}

void TProjectFile::copyHeld(const QString &standIn, const TEmbeddedSource &held)
{
    const auto cannotCopy = [&](const QString &reason) {
        throw TFileError(
            QStringLiteral("The picture \"%1\" embedded in \"%2\" cannot be copied into \"%3\": %4")
                .arg(held.name, held.container, FFileName, reason));
    };
    // The source may be the very file being saved. It can still be read, because the new container
    // is written beside it and takes its place only on commit.
    QFile from(held.container);
    const QFileInfo info(held.container);
    // The stored position means something only in the file it was taken from, so a changed size or
    // time stops the save instead of copying unrelated bytes.
    if (!info.isFile() || info.size() != held.containerSize || info.lastModified() != held.containerModified)
        cannotCopy(QStringLiteral("that file has changed since it was opened"));
    if (!from.open(QIODevice::ReadOnly) || held.contentPos < 0 || held.size < 0 ||
        held.contentPos + held.size > from.size() || !from.seek(held.contentPos))
        cannotCopy(from.errorString());
    const QString name = held.name;
    const QByteArray header =
        bytesLE<qint32>(qint32(name.size())) + utf16LE(name) + bytesLE<qint64>(held.size);
    if (FFileStream->write(header) != header.size())
        throw TFileError::Write(FFileName, WriteFailureReason(FFileName, FFileStream->errorString()));
    TEmbeddedSource moved = held;
    moved.contentPos = FFileStream->pos();
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer;
    // Copies at most 1 MiB at a time, so that a large picture is not held in memory whole: 2.5 MiB
    // goes in pieces of 1, 1 and 0.5.
    for (qint64 left = held.size; left > 0;) {
        buffer.resize(qMin(left, kChunk));
        if (!readExact(from, buffer.data(), buffer.size()))
            cannotCopy(from.errorString());
        if (FFileStream->write(buffer) != buffer.size())
            throw TFileError::Write(FFileName, WriteFailureReason(FFileName, FFileStream->errorString()));
        left -= buffer.size();
    }
    // A save over the container itself replaces the file the bytes were in: they are in the new one then.
    if (QFileInfo(FFileName).absoluteFilePath() == held.container)
        FHeldMoves.append({standIn, moved});
}

QString TProjectFile::ReadFile(const TElementDocXML *element, const QString &tagName,
                               const QString &defaultValue, TEntryUse use)
{
    const TElementDocXML *e = findTag(element, tagName);
    if (!e || !QFileInfo::exists(FFileName))
        return defaultValue;
    const qint64 begin = ReadInteger(e, kBeginPos, -1);
    if (begin == -1)
        return ProgramFolders::resolveProgramRelative(e->Text);
    if (!FFileStream || !FFileStream->isReadable())
        return defaultValue;
    qint64 contentPos = 0;
    const qint64 limit = FXMLPos >= 0 ? FXMLPos : FFileStream->size();
    TContainerEntry entry;
    try {
        entry = readEntry(*FFileStream, begin, limit, contentPos);
    } catch (const TFileError &e) {
        throw namedError(e, FFileName);
    }
    if (entry.Size == 0)
        return entry.Name;
    if (!FTempManager)
        return defaultValue;
    // Another element naming the same entry gets the same copy: a large picture used twice is not
    // copied twice.
    if (const auto known = FEntryCopies.constFind(begin); known != FEntryCopies.cend()) {
        // The copy may have been removed or cut short since it was made; if its size no longer
        // matches, the entry is copied again.
        if (QFileInfo(*known).size() == entry.Size)
            return *known;
    }
    if (const auto held = FEntryHeld.constFind(begin); held != FEntryHeld.cend())
        return *held;
    // A copy that cannot be made leaves the picture where it is: the card keeps a stand-in that a save
    // copies across from this file, and the reader learns which picture and which folder.
    // warn: the reader is told (Unextracted); an entry not worth copying stays silent.
    const auto holdInContainer = [&](const QString &folder, const QString &reason, bool warn = true) {
        TEmbeddedSource source;
        const QFileInfo container(FFileName);
        source.container = container.absoluteFilePath();
        // Size and time are kept with the position so that copyHeld and ReadHeldPicture can tell
        // whether the container is still the same file.
        source.containerSize = container.size();
        source.containerModified = container.lastModified();
        source.contentPos = contentPos;
        source.size = entry.Size;
        source.name = entry.Name;
        const QString stand = FTempManager->HoldInContainer(safeExtension(entry.Name), source);
        FEntryHeld.insert(begin, stand);
        if (warn)
            FUnextracted.append({entry.Name, folder, reason, stand});
        return stand;
    };
    // An entry too large for a card or for what this open may still copy, or a "picture" that is none by
    // its first bytes, is not copied; it stays where it is for a save to copy across, and the card shows
    // no picture there.
    if (!worthCopying(*FFileStream, contentPos, entry.Size, FCopyLimit - FCopiedBytes, use))
        return holdInContainer({}, {}, false);
    const QString path = FTempManager->AddFile(safeExtension(entry.Name));
    if (path.isEmpty())
        return holdInContainer(FTempManager->CopyFolder(), FTempManager->LastError().isEmpty()
                                                               ? QStringLiteral("no folder can be made there")
                                                               : FTempManager->LastError());
    const QString folder = FTempManager->CopyFolder();
    QFile copy(path);
    // NewOnly refuses to write over a file that is already there. Unbuffered keeps Qt's position
    // in step with the descriptor that sendfile writes to, and lets a refused write show at once.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return holdInContainer(folder, copy.errorString());
    if (copyInKernel(*FFileStream, contentPos, copy, entry.Size)) {
        // Entered only after the copy is complete, so that a partial file is never handed to
        // another element.
        FEntryCopies.insert(begin, path);
        FCopiedBytes += entry.Size;
        return path;
    }
    // sendfile may have written part of the entry before it gave up, so the copy is emptied and
    // the container set back to the first content byte.
    if (!copy.resize(0) || !FFileStream->seek(contentPos)) {
        const QString reason = copy.errorString();
        copy.remove();
        return holdInContainer(folder, reason);
    }
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer;
    for (qint64 left = entry.Size; left > 0;) {
        buffer.resize(qMin(left, kChunk));
        // A failed read is the container's fault and ends the opening with an error. A failed
        // write further down is the temporary folder's fault, and the picture can still be held
        // where it is.
        if (!readExact(*FFileStream, buffer.data(), buffer.size())) {
            copy.remove();
            throw TFileError::Read(FFileName, Tr(TCaption::FILE_ERR_ENTRY));
        }
        if (!writeWhole(copy, buffer)) {
            const QString reason = copy.errorString();
            copy.remove();
            return holdInContainer(folder, reason);
        }
        left -= buffer.size();
    }
    FEntryCopies.insert(begin, path);
    FCopiedBytes += entry.Size;
    return path;
}

void TProjectFile::MarkAvailable(const QString &standIn)
{
    FUnextracted.removeIf([&](const TUnextractedFile &u) { return u.standIn == standIn; });
}

QImage ReadHeldPicture(const TEmbeddedSource &held)
{
    const QFileInfo info(held.container);
    // Makes the same check of size and time as copyHeld, but answers a changed container with an
    // empty image instead of an error, as it does every other failure here.
    if (!info.isFile() || info.size() != held.containerSize ||
        info.lastModified() != held.containerModified || held.size <= 0 || held.size > kMaxHeldPictureBytes ||
        held.contentPos < 0)
        return {};
    QFile from(held.container);
    if (!from.open(QIODevice::ReadOnly) || held.contentPos + held.size > from.size() ||
        !from.seek(held.contentPos))
        return {};
    QByteArray bytes = from.read(held.size);
    if (bytes.size() != held.size)
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Naming the format limits decoding to PNG, so content of another kind gives an empty image.
    // The allocation limit is in megabytes and counts decoded pixels: 10000 by 10000 at four bytes
    // each would need about 400 and is refused.
    QImageReader reader(&buffer, "png");
    reader.setAllocationLimit(256);
    return reader.read();
}

// Writes up to 15 significant digits without trailing zeros, using an exponent only for very large
// or very small values. Zero, negative zero included, is a plain "0". The words for NaN and
// infinity do not come back as numbers, since ParseDouble accepts finite values only.
QString FormatDouble(double value, QStringView decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    // "-d.dddddddddddddde+XX": 15 significant digits, correctly rounded.
    const QByteArray e = QByteArray::number(value, 'e', 14);
    const bool negative = e.startsWith('-');
    const qsizetype mark = e.indexOf('e');
    QByteArray digits = e.mid(negative ? 1 : 0, mark - (negative ? 1 : 0));
    // Removes the point after the first digit, leaving bare digits and an exponent: 1234.5 becomes
    // "12345" with exponent 3.
    digits.remove(1, 1);
    const int exponent = e.mid(mark + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    const QString d = QString::fromLatin1(digits);
    // From 1E15 upwards and below 0.00001 the exponent form is used: 0.000001 is written as
    // "1E-6", while 0.00001 still appears in full.
    if (exponent >= 15 || exponent < -5) {
        out += d.left(1);
        if (d.size() > 1)
            out += decimalSeparator + d.mid(1);
        out += u'E' + QString::number(exponent);
    } else if (exponent >= 0) {
        // The exponent gives the digits before the separator. "12345" with exponent 3 is split
        // after four digits into 1234 and 5; "12" with exponent 3 is filled up with zeros to 1200.
        const qsizetype intDigits = exponent + 1;
        out += d.left(intDigits);
        if (d.size() > intDigits)
            out += decimalSeparator + d.mid(intDigits);
        else
            out += QString(intDigits - d.size(), u'0');
    } else {
        // Zeros fill the gap after the separator: 0.05 has the digit 5 and exponent -2, so one
        // zero goes in front of it.
        out += u'0' + decimalSeparator.toString() + QString(-exponent - 1, u'0') + d;
    }
    return out;
}

std::optional<double> ParseDouble(const QString &text)
{
    QString t = text.trimmed();
    // Comma and point both count as the decimal separator and neither groups digits: "1,234" is
    // 1.234, and "1,234.5" turns into "1.234.5" and is refused.
    t.replace(u',', u'.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString ColorToString(TColor color)
{
    const quint32 v = quint32(color);
    for (const NamedColor &n : kNamedColors) {
        if (n.value == v)
            return n.name.toString();
    }
    // Unnamed values are written with all eight hexadecimal digits, so 0x123456 becomes
    // "$00123456", which TryStringToColor reads back.
    return u'$' + QStringLiteral("%1").arg(v, 8, 16, QChar(u'0')).toUpper();
}

std::optional<TColor> TryStringToColor(const QString &text)
{
    const QString t = text.trimmed();
    for (const NamedColor &n : kNamedColors) {
        if (SameTextAscii(t, n.name))
            return TColor(n.value);
    }
    bool ok = false;
    if (t.startsWith(u'$')) {
        // One to eight digits may follow the sign, which is what fits in 32 bits.
        if (t.size() < 2 || t.size() > 9)
            return std::nullopt;
        // ASCII hexadecimal digits only: text is UTF-16, and the C library's tests are not defined
        // beyond 255 (nor do they reject other scripts' digits).
        for (QChar c : QStringView(t).mid(1)) {
            const char16_t lower = AsciiLower(c.unicode());
            if (!(c.isDigit() && c.unicode() < 0x80) && !(lower >= u'a' && lower <= u'f'))
                return std::nullopt;
        }
        return TColor(t.mid(1).toUInt(&ok, 16));
    }
    const qint64 v = t.toLongLong(&ok, 10);
    // Decimal text is taken as a signed 32-bit number, so system colours appear as negative
    // values: -16777211 has the same bits as $FF000005.
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return TColor(v);
}

TColor StringToColor(const QString &text)
{
    if (const std::optional<TColor> c = TryStringToColor(text))
        return *c;
    // Only the first 40 characters are quoted, to keep a damaged value from filling the message.
    // The file name stays empty here, because this function does not know which file the text came
    // from.
    const QString reason = Tr(TCaption::FILE_ERR_COLOR).arg(text.left(40));
    throw TFileError(reason, reason, QString());
}

} // namespace vellumo
